/*
 * Builds the top button row of the statistics windows. The filter drop-down is a QToolButton whose
 * menu gets one action per kind, and each action calls filterKind with that kind's position in the
 * list. The four push buttons are created unconnected, and the caller connects them. The returned
 * layout has no parent until the caller adds it.
 */
#include "forms/statstoprow.h"

#include "forms/formkit.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

TStatsTopRow makeStatsTopRow(QWidget* parent, const QStringList& kinds, std::function<void(int)> filterKind)
{
    TStatsTopRow r;
    r.filter = new QToolButton(parent);
    r.filter->setObjectName(QStringLiteral("btn_GuoLv"));
    r.filter->setText(QStringLiteral("数据过滤"));
    r.filter->setPopupMode(QToolButton::InstantPopup);
    r.filter->setToolButtonStyle(Qt::ToolButtonTextOnly);
    r.filter->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    r.filter->setMinimumWidth(kButtonMinWidth);
    r.filterMenu = new QMenu(r.filter);
    r.filterMenu->setObjectName(QStringLiteral("PopupMenu_Filter"));
    // i is captured by value, so each action reports its own index. With parent as the context
    // object, the action's call ends once the window is destroyed.
    for (int i = 0; i < kinds.size(); ++i)
        r.filterMenu->addAction(kinds[i], parent, [filterKind, i] { filterKind(i); });
    r.filter->setMenu(r.filterMenu);
    r.view = namedButton(parent, QStringLiteral("btn_ChaKan"), QStringLiteral("查看单据"));
    r.print = namedButton(parent, QStringLiteral("btn_Prin"), QStringLiteral("打印"));
    r.exportButton = namedButton(parent, QStringLiteral("btn_Export"), QStringLiteral("导出"));
    r.exit = namedButton(parent, QStringLiteral("btn_Exit"), QStringLiteral("退出"));
    r.layout = new QHBoxLayout;
    r.layout->addWidget(r.filter);
    // The filter button is already in the layout, so only the push buttons get their minimum width
    // here.
    for (QPushButton* b : {r.view, r.print, r.exportButton, r.exit}) {
        b->setMinimumWidth(kButtonMinWidth);
        r.layout->addWidget(b);
    }
    // The stretch keeps the buttons left-aligned and leaves room after it for the window's own
    // controls.
    r.layout->addStretch();
    return r;
}
