#pragma once
// The layouts of the templates that ship in report/: the document forms, the barcode label and
// the price tag. The files are written from these by orv_make_report_templates; the sales form
// is also the built-in layout used when no sales template can be read.
#include "platform/report/reporttemplate.h"

#include <QStringList>

// cgjh.fr3 ... kcpdd.fr3, txm.fr3, goodsprice.fr3
QStringList shippedReportFiles();
// The layout of a shipped file; false for a name that is not shipped.
bool shippedReportTemplate(const QString& file, TRptTemplate* out);
