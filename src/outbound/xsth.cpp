#include "outbound/xsth.h"

#include "basicdata/partnerwin.h"
#include "outbound/spxs.h"

#include "core/prices.h"
#include "core/rounding.h"
#include "core/sales.h"
#include "core/saleprice.h"
#include "core/schema.h"
#include "core/session.h"
#include "core/unpost.h"
#include "forms/docprint.h"
#include "widgets/dateedit.h"
#include "widgets/message.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {
using F = TDocColumn::Format;
using FK = TGrid::FooterKind;

// The controls whose names differ from the frame's.
void rename(QWidget* root, const QString& from, const QString& to, const QString& text = QString())
{
    if (QWidget* w = root->findChild<QWidget*>(from)) {
        w->setObjectName(to);
        if (!text.isEmpty()) {
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                b->setText(text);
        }
    }
}
} // namespace

// ---- the window ---------------------------------------------------------------------------------

namespace {
// the core calls of the query views
const TDocQueryCalls kQueryCalls = {&openReturnDocList, &openReturnSummary, &openReturnDetail, &openReturnDocLines, &openReturnGoodsRows};
} // namespace

TDocWindowSpec TF_Xsth::makeSpec()
{
    TDocWindowSpec s;
    s.queryCalls = &kQueryCalls;
    s.calls.openPartners = &openCustomerPanel;
    s.calls.openPending = &openReturnPending;
    s.calls.openPendingLines = &openReturnPendingLines;
    s.calls.recomputePending = &updateReturnCheckShdjYfje;
    s.calls.auditAll = &auditSalesReturnList;
    s.calls.unpost = &unpostSalesReturn;
    s.calls.listPrintVariables = &returnListPrintVariables;
    s.calls.entryTotal = &returnEntryPayable;
    s.calls.previewJob = [](const QString& number) { return salesReturnPrintJob(number); };
    s.calls.auditDialog = &execAuditDialog<TF_Xsth_Check>;
    s.objectName = QStringLiteral("F_Xsth");
    s.caption = QStringLiteral("顾客退货");
    s.tabCaptions = {QStringLiteral("销售退货"), QStringLiteral("待审核退货单"), QStringLiteral("退货查询")};
    s.numberLabel = QStringLiteral("gldjh");
    s.listModeEntry = QStringLiteral("xsth");
    s.listModePending = QStringLiteral("xsth_wsh");
    s.partnerCaption = QStringLiteral("客户名称：");
    s.partnerAll = QStringLiteral("全部客户");
    s.partnerCurrent = QStringLiteral("当前客户");
    s.barcodeEntry = false;
    s.newGoodsButton = false;
    s.importButton = false;
    s.externalNumber = false;
    s.settlementText = QStringLiteral("余款记入应付帐款");
    s.partnerLockedWithLines = true;
    s.salePrices = true;
    s.docListNumberField = QStringLiteral("gl_djh");
    s.docListPartnerField = QStringLiteral("kh_name");
    s.objectNames = {{QStringLiteral("tghs"), QStringLiteral("tkh")},
                     {QStringLiteral("btnGhs"), QStringLiteral("btnSeleGhs")},
                     {QStringLiteral("pnlGhs"), QStringLiteral("RzPanelKh")},
                     {QStringLiteral("btnOldGoods"), QStringLiteral("btnAddOld")},
                     {QStringLiteral("btnDele"), QStringLiteral("btnDel")},
                     {QStringLiteral("btnPrint"), QStringLiteral("btnPrin")},
                     {QStringLiteral("btnExit"), QStringLiteral("btnCancel")},
                     {QStringLiteral("tyfje"), QStringLiteral("lysje")},
                     {QStringLiteral("tsfje"), QStringLiteral("tssje")}};
    s.captions = {{QStringLiteral("tGhsKey"), QStringLiteral("查找客户(F2)：")},
                  {QStringLiteral("dateCg"), QStringLiteral("收货日期：")},
                  {QStringLiteral("btnOldGoods"), QStringLiteral("添加商品(F2)")},
                  {QStringLiteral("miAdd"), QStringLiteral("增加商品(&V)")},
                  {QStringLiteral("miModi"), QStringLiteral("修改商品(&W)")},
                  {QStringLiteral("miDele"), QStringLiteral("删除商品(&X)")},
                  {QStringLiteral("miAuditOne"), QStringLiteral("审核单据(&Z)")},
                  {QStringLiteral("btnChange"), QStringLiteral("更改")},
                  {QStringLiteral("tghs2"), QStringLiteral("客户信息：")},
                  {QStringLiteral("tkey"), QStringLiteral("请输入单据相关信息进行查询：")},
                  {QStringLiteral("tghs3"), QStringLiteral("客户/单据号：")}};
    s.pendingPartnerField = QStringLiteral("kh_name");
    // the pending list's menu views and audits; its lines change through the buttons only
    s.pendingMenu = {QStringLiteral("miView"), QStringLiteral("miAuditOne")};
    s.pendingLinesMenu = false;
    // the customer panel has 修改(F9), and no add button
    s.modifyPartner = &execCustomerModifyDialog;
    s.modifyPartnerKeyNeedsPanel = true;
    s.partnerSource = {QStringLiteral("jxc_khxx"), QStringLiteral("kh_name"), QStringLiteral("kh_sn"),
                       QStringLiteral("where kh_forbid=0"), QStringLiteral("客户名称："), QStringLiteral("comKh"),
                       QStringLiteral("F_ModiDateXs")};
    // xsgl: 3 add goods, 4 audit, 13 cancel of audit; nothing else is guarded
    s.rightOldGoods = 3;
    s.rightNewGoods = 3;
    s.rightAudit = 4;
    s.rightUnpost = 13;
    // a pending return is changed or deleted with the return entry right
    s.rightDeleteDoc = 3;
    s.rightPendingAdd = 3;
    s.rightPendingEdit = 3;
    s.rightQueryTab = 0;
    s.qEntry = QStringLiteral("Q_Xsth");
    s.qPending = QStringLiteral("Q_Shdj");
    s.qPendingLines = QStringLiteral("Q_Shsp");
    s.qDocList = QStringLiteral("Q_Xsthd");
    s.qSummary = QStringLiteral("Q_GoodsKhHZ");
    s.qDetail = QStringLiteral("Q_GoodsList");
    s.qLower = QStringLiteral("Q_Xsth2");
    s.qPartners = QStringLiteral("Q_Khxx");
    s.tplPending = QStringLiteral("xsthdsh");
    s.tplDocList = QStringLiteral("xsthdjb");
    s.tplSummary = QStringLiteral("xsthhzb");
    s.tplDetail = QStringLiteral("xsthmxb");
    s.entryColumns = {
        {QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100, F::None, FK::Count, QStringLiteral("记录数：")},
        {QStringLiteral("g_name"), QStringLiteral("商品名称"), 180},
        {QStringLiteral("dw_name"), QStringLiteral("单位"), 50},
        {QStringLiteral("gg_name"), QStringLiteral("规格型号"), 100},
        {QStringLiteral("color_name"), QStringLiteral("颜色"), 60},
        {QStringLiteral("th_dj"), QStringLiteral("单价"), 80, F::Money, FK::None, {}, false, {}, true},
        {QStringLiteral("th_sl"), QStringLiteral("数量"), 70, F::Qty, FK::Sum},
        {QStringLiteral("th_zje"), QStringLiteral("总金额"), 90, F::Money, FK::Sum, {}, false, {}, true},
        {QStringLiteral("t_ph"), QStringLiteral("备注"), 100}};
    s.pendingLineColumns = {
        {QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130, F::None, FK::Count, QStringLiteral("记录数：")},
        {QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100},
        {QStringLiteral("g_name"), QStringLiteral("商品名称"), 170},
        {QStringLiteral("dw_name"), QStringLiteral("单位"), 50},
        {QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90},
        {QStringLiteral("color_name"), QStringLiteral("颜色"), 60},
        {QStringLiteral("th_dj"), QStringLiteral("单价"), 80, F::Money, FK::None, {}, false, {}, true},
        {QStringLiteral("th_sl"), QStringLiteral("数量"), 70, F::Qty, FK::Sum},
        {QStringLiteral("th_zje"), QStringLiteral("总金额"), 90, F::Money, FK::Sum, {}, false, {}, true},
        {QStringLiteral("t_ph"), QStringLiteral("备注"), 100},
        {QStringLiteral("a_name"), QStringLiteral("操作员"), 70}};
    // the audited document's lines under the document list
    s.lowerColumns = {
        {QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130, F::None, FK::Count, QStringLiteral("记录数：")},
        {QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100},
        {QStringLiteral("g_name"), QStringLiteral("商品名称"), 170},
        {QStringLiteral("dw_name"), QStringLiteral("单位"), 50},
        {QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90},
        {QStringLiteral("color_name"), QStringLiteral("颜色"), 60},
        {QStringLiteral("gl_dj"), QStringLiteral("单价"), 80, F::Money, FK::None, {}, false, {}, true},
        {QStringLiteral("sl"), QStringLiteral("数量"), 70, F::Qty, FK::Sum, {}, false, {}, false, QStringLiteral("th_zsl")},
        {QStringLiteral("zje"), QStringLiteral("总金额"), 90, F::Money, FK::Sum, {}, false, {}, true},
        {QStringLiteral("t_ph"), QStringLiteral("备注"), 100}};
    // the goods' ledger rows under the summary
    s.qLowerSummary = QStringLiteral("Q_GoodsXsth");
    s.lowerSummaryColumns = {
        {QStringLiteral("ghs_name"), QStringLiteral("客户名称"), 150, F::None, FK::Count, QStringLiteral("记录数：")},
        {QStringLiteral("gl_kdrq"), QStringLiteral("开单日期"), 90},
        {QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130},
        {QStringLiteral("gl_dj"), QStringLiteral("单价"), 80, F::Money, FK::None, {}, false, {}, true},
        {QStringLiteral("sl"), QStringLiteral("数量"), 70, F::Qty, FK::Sum},
        {QStringLiteral("zje"), QStringLiteral("总金额"), 90, F::Money, FK::Sum, {}, false, {}, true},
        {QStringLiteral("dw_name"), QStringLiteral("单位"), 50},
        {QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90},
        {QStringLiteral("color_name"), QStringLiteral("颜色"), 60},
        {QStringLiteral("gl_checker"), QStringLiteral("审核人"), 70},
        {QStringLiteral("gl_chkrq"), QStringLiteral("审核日期"), 90},
        {QStringLiteral("t_ph"), QStringLiteral("备注"), 100}};
    s.pendingColumns = {
        {QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130, F::None, FK::Count, QStringLiteral("记录数：")},
        {QStringLiteral("th_xsrq"), QStringLiteral("开单日期"), 90},
        {QStringLiteral("th_yfje"), QStringLiteral("应付金额"), 90, F::Money, FK::Sum, {}, false, {}, true},
        {QStringLiteral("th_sfje"), QStringLiteral("实付金额"), 90, F::Money, FK::Sum, {}, false, {}, true},
        {QStringLiteral("wfje"), QStringLiteral("未付金额"), 90, F::Money, FK::Sum, {}, false, {}, true},
        {QStringLiteral("kh_name"), QStringLiteral("客户名称"), 180},
        {QStringLiteral("a_name"), QStringLiteral("操作员"), 70},
        {QStringLiteral("th_note"), QStringLiteral("备注"), 160}};
    s.docListColumns = {
        {QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130, F::None, FK::Count, QStringLiteral("记录数：")},
        {QStringLiteral("th_xsrq"), QStringLiteral("开单日期"), 90},
        {QStringLiteral("kh_name"), QStringLiteral("客户名称"), 170},
        {QStringLiteral("yfje"), QStringLiteral("应付金额"), 90, F::Money, FK::Sum, {}, false, {}, true},
        {QStringLiteral("sfje"), QStringLiteral("实付金额"), 90, F::Money, FK::Sum, {}, false, {}, true},
        {QStringLiteral("wfje"), QStringLiteral("欠款金额"), 90, F::Money, FK::Sum, {}, false, {}, true},
        {QStringLiteral("a_name"), QStringLiteral("操作员"), 70},
        {QStringLiteral("th_note"), QStringLiteral("备注"), 150},
        {QStringLiteral("th_checker"), QStringLiteral("审核人"), 70},
        {QStringLiteral("th_chkrq"), QStringLiteral("审核日期"), 90}};
    s.summaryColumns = {
        {QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100, F::None, FK::Count, QStringLiteral("记录数：")},
        {QStringLiteral("g_name"), QStringLiteral("商品名称"), 180},
        {QStringLiteral("dw_name"), QStringLiteral("单位"), 50},
        {QStringLiteral("sl"), QStringLiteral("数量"), 80, F::Qty, FK::Sum},
        {QStringLiteral("zje"), QStringLiteral("总金额"), 90, F::Money, FK::Sum, {}, false, {}, true},
        {QStringLiteral("g_kc"), QStringLiteral("库存数量"), 80, F::Qty},
        {QStringLiteral("gg_name"), QStringLiteral("规格型号"), 100},
        {QStringLiteral("color_name"), QStringLiteral("颜色"), 60},
        {QStringLiteral("g_bz"), QStringLiteral("备注"), 120}};
    s.detailColumns = {
        {QStringLiteral("gl_kdrq"), QStringLiteral("销售日期"), 90, F::None, FK::Count, QStringLiteral("记录数：")},
        {QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130},
        {QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100},
        {QStringLiteral("g_name"), QStringLiteral("商品名称"), 170},
        {QStringLiteral("dw_name"), QStringLiteral("单位"), 50},
        {QStringLiteral("gl_dj"), QStringLiteral("单价"), 80, F::Money, FK::None, {}, false, {}, true},
        {QStringLiteral("sl"), QStringLiteral("数量"), 70, F::Qty, FK::Sum},
        {QStringLiteral("zje"), QStringLiteral("总金额"), 90, F::Money, FK::Sum, {}, false, {}, true},
        {QStringLiteral("ghs_name"), QStringLiteral("客户名称"), 150},
        {QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90},
        {QStringLiteral("color_name"), QStringLiteral("颜色"), 60},
        {QStringLiteral("t_ph"), QStringLiteral("备注"), 100}};
    s.partnerColumns = {{QStringLiteral("kh_sn"), QStringLiteral("编号"), 70},
                        {QStringLiteral("kh_name"), QStringLiteral("客户名称"), 180},
                        {QStringLiteral("kh_lxr"), QStringLiteral("联系人"), 70},
                        {QStringLiteral("kh_tele"), QStringLiteral("联系电话"), 100},
                        {QStringLiteral("kh_address"), QStringLiteral("联系地址"), 160},
                        {QStringLiteral("ktname"), QStringLiteral("客户类型"), 80},
                        {QStringLiteral("z_name"), QStringLiteral("所属地区"), 80}};
    return s;
}

TF_Xsth::TF_Xsth(QWidget* parent) : TDocWindow(salesReturnKind(), makeSpec(), parent)
{
    build();
}

bool TF_Xsth::takeOver()
{
    if (gHandOff.returnDjh.isEmpty())
        return false;
    const TWholeSaleReturn r = takeOverWholeSaleReturn(entryDoc());
    if (!r.found)
        return false;
    m_partner->setText(r.customerName);
    m_partnerCode = r.customer;
    setPartnerSlot(r.customer);
    m_note->setText(r.note);
    m_payable->setValue(r.owed);
    m_paid->setValue(r.paid);
    return true;
}

bool TF_Xsth::paidFollowsOwed()
{
    return gParams.value(QStringLiteral("cs_xsje")) == QLatin1String("0");
}

void TF_Xsth::entryLineDeleted()
{
    // a deleted line pays back the new payable whatever cs_xsje says
    m_paid->setValue(m_payable->value());
}

void TF_Xsth::resetEntryFields()
{
    m_partner->setText(getDefaultKhName());
    m_partnerCode = getDefaultKhSn();
    setPartnerSlot(m_partnerCode);
    m_note->clear();
    m_payable->setValue(0);
    m_paid->setValue(0);
}

void TF_Xsth::runPicker(const QString& pendingNumber)
{
    if (pendingNumber.isEmpty() && m_partner->text().trimmed().isEmpty()) {
        showMsg(QStringLiteral("请选择客户！"));
        return;
    }
    // a pending return prices its goods for its own customer; the entry's customer stays
    const QString customer = pendingNumber.isEmpty() ? m_partnerCode : pendingGrid()->currentText(QStringLiteral("kh_sn"));
    const QString date = pendingNumber.isEmpty() ? m_date->dateText() : pendingGrid()->currentText(QStringLiteral("th_xsrq"));
    TF_Xsth_Add picker(&entryDoc(), pendingNumber, customer, date, this);
    picker.init();
    execDialog(&picker);
    if (pendingNumber.isEmpty())
        openGridViewData();
}

void TF_Xsth::runLineDialog(qint64 lineId, const QString& goods, bool pending)
{
    gHandOff.mode = pending ? QStringLiteral("xsth_modish") : QStringLiteral("xsth");
    gHandOff.g_sn = goods;
    const QString customer = pending ? pendingGrid()->currentText(QStringLiteral("kh_sn")) : m_partnerCode;
    const QString date = pending ? pendingGrid()->currentText(QStringLiteral("th_xsrq")) : m_date->dateText();
    TF_Xsth_Sele dlg(pending ? TReturnLineMode::Pending : TReturnLineMode::Entry, goods, lineId, customer, date, this);
    dlg.init();
    execDialog(&dlg);
    gHandOff.mode.clear();
    gHandOff.g_sn.clear();
}

void TF_Xsth::saveDocument()
{
    TReturnSaveInput in;
    in.customerName = m_partner->text().trimmed();
    in.customer = m_partnerCode;
    in.note = m_note->text().trimmed();
    in.paidBack = m_paid->value();
    m_btnSave->setEnabled(false);
    const TReturnSaveResult r = saveSalesReturn(entryDoc(), in);
    saveFinished(r.outcome, r.number);
}

void TF_Xsth::printEntry(bool preview)
{
    if (entryGrid()->rowCount() == 0)
        return;
    TSalesReturnWindowPrint w;
    w.customerName = m_partner->text().trimmed();
    w.customer = m_partnerCode;
    w.date = m_date->dateText();
    w.note = m_note->text();
    w.payable = m_payable->value();
    w.paidBack = m_paid->value();
    if (!preview)
        setPrintMarker();
    runDocPrintJob(salesReturnPrintJob(entryNumber(), &w), preview ? TPrintMode::Preview : TPrintMode::PrintDirect, this);
    updateButtons();
}

// ---- line dialog ------------------------------------------------------------------------------------

TF_Xsth_Sele::TF_Xsth_Sele(TReturnLineMode mode, const QString& goods, qint64 rowId, const QString& customer,
                           const QString& date, QWidget* parent)
    : TLineDialog(QStringLiteral("F_Xsth_Sele"), QStringLiteral("商品信息(销售退货)"), QStringLiteral("退货单价："), parent),
      m_mode(mode), m_goods(goods), m_rowId(rowId), m_customer(customer), m_date(date)
{
    setHistoryColumns({QStringLiteral("ls_xsrq"), QStringLiteral("销售日期"), QStringLiteral("ls_dj"),
                       QStringLiteral("销售单价"), QStringLiteral("ls_sl"), QStringLiteral("ls_zje")});
    // a return line has no amount field, part number or pick from the history
    setPlainEntry();
    rename(this, QStringLiteral("tgpjjj"), QStringLiteral("tgsj"));
    m_chooser = addPriceChooser(this, fieldGrid(), priceEdit());
    connect(m_chooser, &QPushButton::clicked, this, &TF_Xsth_Sele::btnPriceClick);
}

void TF_Xsth_Sele::shown(const TLineDialogValues&)
{
    showPriceChooser(m_chooser, priceEdit());
}

void TF_Xsth_Sele::btnPriceClick()
{
    if (const auto price = runPriceChooser(m_chooser, priceEdit(), m_goods, m_goodsName, QStringLiteral("xsth"))) {
        priceEdit()->setValue(*price);
        priceOrQtyChanged();
    }
}

bool TF_Xsth_Sele::pricesVisible() const
{
    return gSession.canSeeSj;
}

std::optional<double> TF_Xsth_Sele::priceForUnit(const QString& unit)
{
    return unitLevelPrice(m_goods, unit, getKhType(m_customer));
}

TLineDialogValues TF_Xsth_Sele::load()
{
    const TReturnLineInit i = returnLineInit(m_mode, m_goods, m_customer, m_rowId);
    TLineDialogValues v = lineGoodsOf(i, m_goods);
    m_goodsName = i.g_name;
    v.units = i.units;
    v.price = i.price;
    v.qty = i.qty;
    v.unit = i.unit;
    v.remark = i.remark;
    v.amount = amountOf(i.price, i.qty);
    return v;
}

double TF_Xsth_Sele::amountOf(double price, double qty) const
{
    return roundTo(price * qty, gParams.moneyDecimals());
}

TDocOutcome TF_Xsth_Sele::save(const TLineDialogValues& v)
{
    TReturnLineInput in;
    in.goods = m_goods;
    in.price = v.price;
    in.qty = v.qty;
    in.unit = v.unit;
    in.remark = v.remark;
    return saveReturnLine(m_mode, m_rowId, m_date, in);
}

void TF_Xsth_Sele::openHistory(TSharedQuery* q)
{
    openSaleHistory(m_goods, m_customer, q);
}

// ---- goods picker -------------------------------------------------------------------------------------

TF_Xsth_Add::TF_Xsth_Add(TEntryDoc* entry, const QString& pendingNumber, const QString& customer, const QString& date,
                         QWidget* parent)
    : TGoodsPicker(QStringLiteral("F_Xsth_Add"), QStringLiteral("增加商品(销售退货)"), QString(), parent),
      m_entry(entry), m_pending(pendingNumber), m_customer(customer), m_date(date)
{
    // no customer check box and no default quantity in a return
    TPickerOptions o;
    o.partnerOnly = false;
    o.defaultQty = false;
    o.batchLimit = false;
    o.basketEdit = false;
    o.newGoods = false;
    o.salePrices = true;
    o.priceCaption = QStringLiteral("预设售价");
    o.pageSize = 100;
    o.categoryHistory = true;
    setOptions(o);
    rename(this, QStringLiteral("btnAdd"), QStringLiteral("btnSele"));
    basketGrid()->setColumnCaption(QStringLiteral("ts_dj"), QStringLiteral("价格"));
}

QList<QVariantList> TF_Xsth_Add::goodsPage(const QString& search, bool, const QString& category, const QString&, bool,
                                           int offset, int limit)
{
    const QList<TSalePickerRow> rows = returnPickerGoods(m_customer, category, search);
    QList<QVariantList> out;
    for (int i = offset; i < rows.size() && i < offset + limit; ++i) {
        const TSalePickerRow& r = rows.at(i);
        out << QVariantList{r.g_sn, r.g_name, r.dw_name, r.gg_name, r.color_name, r.g_sj, r.kc_sl, r.g_sptm};
    }
    return out;
}

int TF_Xsth_Add::goodsCount(const QString& search, bool, const QString& category)
{
    return int(returnPickerGoods(m_customer, category, search).size());
}

TDocOutcome TF_Xsth_Add::addDirect(const QStringList& goods, double)
{
    return returnPickerAddDirect(goods, m_customer, m_date);
}

void TF_Xsth_Add::runLineDialog(const QString& goods, qint64 rowId)
{
    gHandOff.mode = rowId ? QStringLiteral("xsth_modi") : QStringLiteral("xsth_add");
    gHandOff.g_sn = goods;
    TF_Xsth_Sele dlg(rowId ? TReturnLineMode::BasketModify : TReturnLineMode::BasketAdd, goods, rowId, m_customer,
                     m_date, this);
    dlg.init();
    execDialog(&dlg);
    gHandOff.mode.clear();
    gHandOff.g_sn.clear();
}

TDocOutcome TF_Xsth_Add::commit()
{
    return m_pending.isEmpty() ? commitReturnBasket(m_entry) : commitReturnBasket(nullptr, m_pending);
}

// ---- audit confirmation -----------------------------------------------------------------------------

TF_Xsth_Check::TF_Xsth_Check(const QString& number, QWidget* parent)
    : TAuditDialog(QStringLiteral("F_Xsth_Check"), QStringLiteral("客户名称："), QStringLiteral("应付金额："),
                   QStringLiteral("实付金额："), QString(), parent),
      m_number(number)
{
    // a return has no settlement choice: the rest always goes to the customer's balance
    setFixedSettlement(QStringLiteral("余款记入应收帐款"));
    rename(this, QStringLiteral("tsfje"), QStringLiteral("tssje"));
}

TAuditValues TF_Xsth_Check::load()
{
    return salesReturnAuditView(m_number);
}

TDocOutcome TF_Xsth_Check::audit(double paid, int, const QString& note)
{
    return auditSalesReturnWithPaid(m_number, paid, note);
}
