/*
 * Builds the period filter used by the lists and statistics, and turns the core's menu ranges into
 * dates. makeDateRangeBar creates two date fields, a menu button and a menu of eight periods. Each
 * menu action asks the caller's period function for its item's dates, writes them into both
 * fields, then runs the caller's search.
 */
#include "forms/daterange.h"

#include "core/reports/inboundstats.h"
#include "forms/formkit.h"
#include "widgets/dateedit.h"
#include "widgets/smallbutton.h"

#include <QMenu>
#include <QPushButton>

QPair<QDate, QDate> menuDates(int item)
{
    const TDateRange r = dateMenuRange(item);
    // A string that does not match yyyy-MM-dd gives an invalid QDate.
    return qMakePair(QDate::fromString(r.from, QStringLiteral("yyyy-MM-dd")),
                     QDate::fromString(r.to, QStringLiteral("yyyy-MM-dd")));
}

TDateRangeBar makeDateRangeBar(QWidget* parent, std::function<QPair<QDate, QDate>(int item)> period,
                               std::function<void()> search, int menuOffsetY)
{
    TDateRangeBar b;
    b.from = new TDateEdit(parent);
    b.from->setObjectName(QStringLiteral("tdate11"));
    b.to = new TDateEdit(parent);
    b.to->setObjectName(QStringLiteral("tdate12"));
    b.menuButton = namedButton(parent, QStringLiteral("btnMenu1"), QString::fromUtf8(kMenuSign));
    makeSmallButton(b.menuButton);
    makeDateMenuButton(b.menuButton);
    b.menu = new QMenu(parent);
    b.menu->setObjectName(QStringLiteral("PopupMenu_Date"));
    const QStringList items{QStringLiteral("今天(&T)"),   QStringLiteral("昨天(&U)"), QStringLiteral("前天(&V)"),
                            QStringLiteral("最近七天(&W)"), QStringLiteral("最近一月(&X)"), QStringLiteral("本月(&Y)"),
                            QStringLiteral("上月(&Z)"),   QStringLiteral("所有时间(&A)")};
    // Copied into locals so the lambdas capture the widget pointers rather than b, which is
    // returned by value.
    TDateEdit* from = b.from;
    TDateEdit* to = b.to;
    for (int i = 0; i < items.size(); ++i) {
        b.menu->addAction(items[i], parent, [from, to, period, search, i] {
            const QPair<QDate, QDate> p = period(i);
            from->setDate(p.first);
            to->setDate(p.second);
            search();
        });
        // The separators split the menu into items 0-2, 3-4 and 5-7.
        if (i == 2 || i == 4)
            b.menu->addSeparator();
    }
    QPushButton* button = b.menuButton;
    QMenu* menu = b.menu;
    QObject::connect(button, &QPushButton::clicked, parent, [button, menu, menuOffsetY] {
        // A negative offset opens the menu at the button's height, its foot. Any other value is
        // measured down from its top.
        menu->popup(button->mapToGlobal(QPoint(0, menuOffsetY < 0 ? button->height() : menuOffsetY)));
    });
    return b;
}
