#pragma once
// What the parts of the document window (docwindow*.cpp) include: the frame itself and the widgets
// and core calls its tabs and panels use.
#include "forms/docwindow.h"

#include "core/reports/inboundstats.h"
#include "core/basicdata/prices.h"
#include "core/common/prompt.h"
#include "core/admin/rights.h"
#include "core/admin/session.h"
#include "core/ui/columnformat.h"
#include "core/ui/keyedcombo.h"
#include "forms/docprint.h"
#include "widgets/dateedit.h"
#include "widgets/message.h"
#include "widgets/smallbutton.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
