/*
 * Builds the filter row that the stock summary and the movement detail share, and leaves the
 * search itself to the subclass: the date menu, the category panel's choice, btnSearch1, F2 and
 * Enter in tkey all call search(). The constructor also asks the grid for Sum footers.
 * resetFilters, applyNumberFormats and printList are helpers the subclass calls.
 */
#include "stock/stockreportwindow.h"

#include "core/reports/inboundstats.h"
#include "core/admin/session.h"
#include "core/reports/stocksummary.h"
#include "forms/daterange.h"
#include "forms/docprint.h"
#include "stock/categorypanel.h"
#include "widgets/dateedit.h"
#include "core/ui/screenfit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TStockReportWindow::TStockReportWindow(const TListSpec& spec, const QString& searchCaption,
                                       const QList<TReportNumber>& numbers, QWidget* parent)
    : TListWindow(spec, parent), m_numbers(numbers)
{
    // Picking a range from the bar's menu searches at once; the bar's widgets are then kept under
    // the program's object names.
    const TDateRangeBar dates = makeDateRangeBar(
        this,
        &menuDates,
        [this] { search(); });
    tdate1 = dates.from;
    tdate1->setObjectName(QStringLiteral("tdate1"));
    tdate2 = dates.to;
    tdate2->setObjectName(QStringLiteral("tdate2"));
    btnMenu = dates.menuButton;
    btnMenu->setObjectName(QStringLiteral("btnMenu"));
    PopupMenu_Date = dates.menu;
    m_category = new TCategoryPanel(this, QStringLiteral("btnGClassOK"), QStringLiteral("btnGClassExit"));
    m_category->addDropButton(QStringLiteral("btnSplb"));
    // A category chosen in the panel searches at once.
    connect(m_category, &TCategoryPanel::chosen, this, [this] { search(); });
    tkey = namedEdit(this, QStringLiteral("tkey"), 50);
    tkey->setMinimumWidth(110);
    filterTypedChars(tkey);
    btnSearch1 = namedButton(this, QStringLiteral("btnSearch1"), searchCaption);
    btnSearch1->setMinimumWidth(kButtonMinWidth);

    m_filter = new QHBoxLayout;
    m_filter->addWidget(new QLabel(QStringLiteral("查询日期："), this));
    m_filter->addWidget(tdate1);
    m_filter->addWidget(new QLabel(QStringLiteral("至"), this));
    m_filter->addWidget(tdate2);
    m_filter->addWidget(btnMenu);
    m_filter->addSpacing(10);
    m_filter->addWidget(new QLabel(QStringLiteral("商品类别："), this));
    m_filter->addWidget(m_category->box(), 1);
    m_filter->addWidget(m_category->dropButton());
    m_filter->addSpacing(10);
    m_filter->addWidget(new QLabel(QStringLiteral("商品相关信息："), this));
    m_filter->addWidget(tkey, 1);
    m_filter->addWidget(btnSearch1);
    // The root's first layout is kept as the check row, and the filter row goes in right after it,
    // below the button row.
    m_checks = qobject_cast<QHBoxLayout*>(m_root->itemAt(0)->layout());
    m_root->insertLayout(1, m_filter);

    // the grid tells the list its Sum footers: they are read with the count, once a search
    for (const TReportNumber& n : m_numbers) {
        if (n.sum)
            grid()->setFooter(n.field, TGrid::FooterKind::Sum);
    }
    TKeyPreview::of(this)->bind(Qt::Key_F2, btnSearch1);
    // Esc closes the category panel first, then the window
    TKeyPreview::of(this)->bind(Qt::Key_Escape, [this] {
        if (m_category->isVisible())
            m_category->hide();
        else
            close();
    });
    connect(btnSearch1, &QPushButton::clicked, this, [this] { search(); });
    connect(tkey, &QLineEdit::returnPressed, this, [this] { search(); });
    fitWindowToScreen(*this, 1200, 640);
}

void TStockReportWindow::resetFilters()
{
    tkey->clear();
    const QDate today = QDate::currentDate();
    // On the 17th of a month, the range runs from the 1st to the 17th of that month.
    tdate1->setDate(QDate(today.year(), today.month(), 1));
    tdate2->setDate(today);
    m_category->reset();
}

void TStockReportWindow::applyNumberFormats()
{
    for (const TReportNumber& n : m_numbers) {
        // Each number column gets two formats, one for its cells and one for its footer, money or
        // quantity by the column's flag.
        grid()->applyFormat(n.field, n.money ? setMoneyBandedColumnFormat : setQtyBandedColumnFormat);
        grid()->applyFormat(n.field, n.money ? setMoneyBandedFooterFormat : setQtyBandedFooterFormat);
    }
}

QString TStockReportWindow::fromText() const
{
    // Both ends use kDateFormat, so the print variables get yyyy-MM-dd text.
    return tdate1->date().toString(kDateFormat);
}

QString TStockReportWindow::toText() const
{
    return tdate2->date().toString(kDateFormat);
}

void TStockReportWindow::printList(const QString& listTemplate)
{
    // Without both price rights, or with no rows counted, nothing is previewed and no message is
    // shown.
    if (!gSession.canSeeJj || !gSession.canSeeSj || totalRowCount() == 0)
        return;
    previewGridList(listTemplate, grid(), stockReportPrintVariables(fromText(), toText()), this);
}

