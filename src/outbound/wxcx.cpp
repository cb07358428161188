/*
 * Lists the wallet payment records in a TListWindow. The spec sets the visible columns, nine
 * hidden ones and five buttons. The constructor adds a filter row above the grid: a date range
 * with a preset menu, a key for the number or operator, and the payment kind. It also sets a query
 * that reads those widgets into a TWalletRecordFilter each time the list is reread. Searching
 * rereads the list, deleting removes the current row's record by its key, and export and print
 * work on the rows the grid holds; the print adds the date range as report variables.
 */
#include "outbound/wxcx.h"

#include "core/reports/inboundstats.h"
#include "core/documents/walletpay.h"
#include "forms/daterange.h"
#include "forms/docprint.h"
#include "platform/report/report.h"
#include "platform/report/reportlayouts_lists.h"
#include "widgets/dateedit.h"
#include "core/ui/screenfit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The records hold whole cents: their yuan always show two decimals, whatever the money
// decimals of the parameters.
void setYuanFormat(TColumnFormat& c)
{
    // The first section formats positive values and the second negative ones, each with thousands
    // separators and two decimals.
    c.displayFormat = QStringLiteral(",0.00;-,0.00");
    // The footer sum uses the same format, so totals look like the cells.
    c.footerFormat = c.displayFormat;
    c.decimalPlaces = 2;
}

TListSpec wxcxListSpec()
{
    using K = TGrid::ColumnKind;
    using F = TGrid::FooterKind;
    TListSpec s;
    s.objectName = QStringLiteral("F_Wxcx");
    s.caption = QStringLiteral("微信支付宝业务查询");
    s.size = {1000, 600};
    s.gridName = QStringLiteral("cxGrid1DBTableView1");
    // The number column's footer counts the rows under its caption, and the amount column's footer
    // sums them.
    s.columns = {
        {QStringLiteral("gl_djh"), QStringLiteral("单据号"), 110, K::Text, nullptr, F::Count, QStringLiteral("记录数：")},
        {QStringLiteral("auth_code"), QStringLiteral("授权码"), 145},
        {QStringLiteral("xsje"), QStringLiteral("交易额"), 80, K::Number, &setYuanFormat, F::Sum},
        {QStringLiteral("trade_type"), QStringLiteral("交易类型"), 145},
        {QStringLiteral("wx_flag"), QStringLiteral("业务类型"), 70},
        {QStringLiteral("mch_create_ip"), QStringLiteral("操作员IP"), 110},
        {QStringLiteral("wx_time"), QStringLiteral("时间"), 145},
        {QStringLiteral("a_name"), QStringLiteral("操作员"), 70},
        {QStringLiteral("err_msg"), QStringLiteral("提示信息"), 130},
        {QStringLiteral("transaction_id"), QStringLiteral("机器订单号"), 210},
        {QStringLiteral("out_transaction_id"), QStringLiteral("第三方订单号"), 210},
    };
    // Each pair is a field name and the caption it gets; most captions simply repeat the field
    // name.
    const QList<QPair<const char*, QString>> hidden = {
        {"id", QStringLiteral("id")},
        {"out_trade_no", QStringLiteral("out_trade_no")},
        {"refund_fee", QStringLiteral("refund_fee")},
        {"service", QStringLiteral("service")},
        {"out_refund_no", QStringLiteral("out_refund_no")},
        {"err_code", QStringLiteral("错误代码")},
        {"refund_id", QStringLiteral("refund_id")},
        {"mch_id", QStringLiteral("mch_id")},
        {"time_end", QStringLiteral("time_end")},
    };
    for (const auto& h : hidden) {
        // Hidden columns still come back with the query, so their values stay in the grid's rows.
        TListColumn c{QString::fromLatin1(h.first), h.second, 80};
        c.hidden = true;
        s.columns << c;
    }
    // Only the buttons with the Other role are connected in the constructor; Delete and Exit are
    // left to their roles in TListWindow.
    s.buttons = {{QStringLiteral("btnSearch1"), QStringLiteral("查询(F2)"), TListButton::Role::Other, Qt::Key_F2},
                 {QStringLiteral("btn_Dele"), QStringLiteral("删除"), TListButton::Role::Delete},
                 {QStringLiteral("btn_Export"), QStringLiteral("导出"), TListButton::Role::Other},
                 {QStringLiteral("btn_Prin"), QStringLiteral("打印"), TListButton::Role::Other},
                 {QStringLiteral("btn_Exit"), QStringLiteral("退出"), TListButton::Role::Exit}};
    s.deleteQuestion = QStringLiteral("您确定要删除该信息吗！");
    return s;
}

QString quoted(const QDate& d)
{
    // The date is wrapped in single quotes before it is handed to the report as a variable.
    return QLatin1Char('\'') + d.toString(kDateFormat) + QLatin1Char('\'');
}

} // namespace

// The printed list uses a subset of the grid's columns with its own widths, sums xsje into a
// total, and shows the dates from the variables date1 and date2 in the subheading.
TRptTemplate walletRecordsReport()
{
    TRptListLayout l;
    l.title = QStringLiteral("微信支付宝付款信息表");
    l.heading = QStringLiteral("微信支付宝付款信息表");
    l.columns = {{QStringLiteral("gl_djh"), QStringLiteral("单据号"), 30},
                 {QStringLiteral("xsje"), QStringLiteral("发生金额"), 18, true},
                 {QStringLiteral("trade_type"), QStringLiteral("交易类型"), 26},
                 {QStringLiteral("wx_time"), QStringLiteral("发生时间"), 30},
                 {QStringLiteral("a_name"), QStringLiteral("操作员"), 16},
                 {QStringLiteral("transaction_id"), QStringLiteral("机器订单号"), 42},
                 {QStringLiteral("auth_code"), QStringLiteral("授权码"), 32}};
    l.sumField = QStringLiteral("xsje");
    l.sumCaption = QStringLiteral("金额合计：");
    l.subHeading = QStringLiteral("日期：[date1] 至 [date2]");
    l.printTime = true;
    // Two decimals, to match the whole-cent amounts of the records.
    l.moneyFormat = QStringLiteral("num:2");
    l.variables = {QStringLiteral("date1"), QStringLiteral("date2")};
    return listReportTemplate(l);
}

TF_Wxcx::TF_Wxcx(QWidget* parent) : TListWindow(wxcxListSpec(), parent)
{
    // the menu opens a little below its button's top
    const TDateRangeBar dates = makeDateRangeBar(
        this,
        &menuDates,
        [this] { btnSearch1Click(); }, 26);
    tdate11 = dates.from;
    tdate12 = dates.to;
    btnMenu1 = dates.menuButton;
    PopupMenu_Date = dates.menu;
    tkey = namedEdit(this, QStringLiteral("tkey"), 32);
    tkey->setMinimumWidth(180);
    filterTypedChars(tkey);
    cbZffs = new QComboBox(this);
    cbZffs->setObjectName(QStringLiteral("cbZffs"));
    // The query passes the selected index as walletKind, so the order of these items is what the
    // filter goes by.
    cbZffs->addItems(walletKindItems());

    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("时间："), this));
    filter->addWidget(tdate11);
    filter->addWidget(new QLabel(QStringLiteral("至"), this));
    filter->addWidget(tdate12);
    filter->addWidget(btnMenu1);
    filter->addSpacing(16);
    filter->addWidget(new QLabel(QStringLiteral("单号/操作员："), this));
    filter->addWidget(tkey, 1);
    filter->addSpacing(16);
    filter->addWidget(new QLabel(QStringLiteral("支付方式："), this));
    filter->addWidget(cbZffs);
    // The filter row goes in at position 1 of the root layout, after its first item.
    m_root->insertLayout(1, filter);
    // Numbers, codes and times are read whole: the columns keep their widths and the list
    // scrolls sideways on a small screen.
    grid()->setAutoColumnWidths(false);
    fitWindowToScreen(*this, 1300, 640);

    // The lambda reads the widgets on every reread, so a changed filter takes effect at the next
    // search without rebuilding anything.
    setQuery([this] {
        TWalletRecordFilter f;
        f.from = tdate11->date();
        f.to = tdate12->date();
        f.key = tkey->text();
        f.walletKind = cbZffs->currentIndex();
        return walletRecordList(f);
    });

    connect(button(QStringLiteral("btnSearch1")), &QAbstractButton::clicked, this, &TF_Wxcx::btnSearch1Click);
    connect(button(QStringLiteral("btn_Export")), &QAbstractButton::clicked, this, &TF_Wxcx::btnExportClick);
    connect(button(QStringLiteral("btn_Prin")), &QAbstractButton::clicked, this, &TF_Wxcx::btnPrinClick);
    // Enter in the key field searches just as F2 does.
    connect(tkey, &QLineEdit::returnPressed, this, &TF_Wxcx::btnSearch1Click);
}

void TF_Wxcx::formActivate()
{
    const QDate today = QDate::currentDate();
    // The range runs from the first of the current month to today; on the 17th it covers the 1st
    // to the 17th.
    tdate11->setDate(QDate(today.year(), today.month(), 1));
    tdate12->setDate(today);
    cbZffs->setCurrentIndex(0);
    TListWindow::formActivate();
}

void TF_Wxcx::btnSearch1Click()
{
    reread();
}

void TF_Wxcx::deleteRow()
{
    // QString-to-number conversion gives 0 for a key that is not a number.
    deleteWalletRecord(currentKey().toLongLong());
}

void TF_Wxcx::btnExportClick()
{
    grid()->exportToExcel();
}

void TF_Wxcx::btnPrinClick()
{
    // An empty list prints nothing rather than an empty report.
    if (totalRowCount() == 0)
        return;
    TReport r;
    r.setTemplate(walletRecordsReport());
    TReportDataSet rows;
    // If the rows cannot be collected, no report is shown.
    if (!gridReportRows(grid(), this, &rows))
        return;
    // The rows are taken from the grid, so the printout follows the filter that is currently
    // applied.
    r.setDataSet(QStringLiteral("frxDBDataset1"), rows);
    r.setVariable(QStringLiteral("date1"), quoted(tdate11->date()));
    r.setVariable(QStringLiteral("date2"), quoted(tdate12->date()));
    r.preview(this);
}
