#include "inbound/cgth.h"

#include "basicdata/partnerwin.h"
#include "core/prompt.h"
#include "core/schema.h"
#include "core/session.h"
#include "core/unpost.h"
#include "forms/docprint.h"
#include "widgets/dateedit.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {
using F = TDocColumn::Format;
using FK = TGrid::FooterKind;

AuditResult auditOneReturn(const QString& number)
{
    return auditPurchaseReturnList({number}).value == QLatin1String("1") ? AuditResult::Posted : AuditResult::Refused;
}
} // namespace

// ---- the window ---------------------------------------------------------------------------------

namespace {
// the core calls of the query views
const TDocQueryCalls kQueryCalls = {&openPurchaseReturnDocList, &openPurchaseReturnSummary, &openPurchaseReturnDetail, &openPurchaseReturnDocLines, &openPurchaseReturnGoodsRows};
} // namespace

TDocWindowSpec TF_Cgth::makeSpec()
{
    TDocWindowSpec s;
    s.queryCalls = &kQueryCalls;
    // the supplier list of a return has no order choice
    s.calls.openPartners = [](bool, const QString& filter, TSharedQuery* q) { openReturnSuppliers(filter, q); };
    s.calls.openPending = &openPurchaseReturnPending;
    s.calls.openPendingLines = &openPurchaseReturnPendingLines;
    s.calls.recomputePending = &updateReturnPendingAmounts;
    s.calls.auditAll = [](const QStringList& numbers) { return auditDocumentList(numbers, &auditOneReturn); };
    s.calls.unpost = &unpostPurchaseReturn;
    // the pending list prints without variables; the query lists get their range
    s.calls.listPrintVariables = [](const QString& tpl, const QString& from, const QString& to) {
        return tpl == QLatin1String("cgthdsh") ? QMap<QString, QString>{}
                                               : QMap<QString, QString>{{QStringLiteral("date1"), from}, {QStringLiteral("date2"), to}};
    };
    s.calls.entryTotal = &purchaseReturnEntryTotal;
    s.calls.previewJob = [](const QString& number) { return purchaseReturnPrintJob(number); };
    s.calls.auditDialog = &execAuditDialog<TF_Cgth_Check>;
    s.objectName = QStringLiteral("F_Cgth");
    s.caption = QStringLiteral("采购退货");
    s.tabCaptions = {QStringLiteral("采购退货"), QStringLiteral("退货审核"), QStringLiteral("退货查询")};
    s.listModeEntry = QStringLiteral("cgth");
    s.listModePending = QStringLiteral("cgth_wsh");
    s.partnerCaption = QStringLiteral("供货商：");
    s.partnerAll = QStringLiteral("全部供货商");
    s.partnerCurrent = QStringLiteral("当前供货商");
    s.qEntry = QStringLiteral("Q_Thsp");
    s.qPending = QStringLiteral("Q_Shdj");
    s.qPendingLines = QStringLiteral("Q_Shsp");
    s.qDocList = QStringLiteral("Q_Thd");
    s.qSummary = QStringLiteral("Q_GoodsHZ");
    s.qDetail = QStringLiteral("Q_GoodsList");
    s.qLower = QStringLiteral("Q_Thsp2");
    s.qLowerSummary = QStringLiteral("Q_GoodsListTh");
    s.qPartners = QStringLiteral("Q_Ghsxx");
    s.partnerSource = {QStringLiteral("jxc_ghsxx"), QStringLiteral("ghs_name"), QStringLiteral("ghs_sn"),
                       QStringLiteral("where ghs_forbid=0"), QStringLiteral("供货商名称："), QStringLiteral("comGhs"),
                       QStringLiteral("F_ModiDateJh")};
    s.tplPending = QStringLiteral("cgthdsh");
    s.tplDocList = QStringLiteral("cgthdjb");
    s.tplSummary = QStringLiteral("cgthhzb");
    s.tplDetail = QStringLiteral("cgthmxb");
    s.docListNumberField = QStringLiteral("gl_djh");
    // rights of column cggl; 0: not guarded
    s.rightOldGoods = 3;
    s.rightAudit = 4;
    s.rightUnpost = 13;
    s.rightDeleteDoc = 0;
    s.rightPendingAdd = 0;
    s.rightQueryTab = 0;
    s.barcodeEntry = false;
    s.newGoodsButton = false;
    s.importButton = false;
    s.externalNumber = false;
    s.inPlaceEdit = false;
    s.queryPartnerOnTyping = false;
    s.partnerOrderChoice = false;
    s.settlementText = QStringLiteral("余款记入应付帐款");
    s.partnerLockedWithLines = true;
    s.keepsLastDate = false;
    s.rangeFromLastMonth = true;
    s.f2RunsQuery = true;
    s.f5AlwaysSaves = true;
    s.pendingMenu = {QStringLiteral("miView"), QStringLiteral("miAuditOne")};
    s.modifyPartner = &execSupplierModifyDialog;
    s.objectNames = {{QStringLiteral("btnOldGoods"), QStringLiteral("btnAddOld")},
                     {QStringLiteral("btnDele"), QStringLiteral("btnDel")},
                     {QStringLiteral("btnPrint"), QStringLiteral("btnPrin")},
                     {QStringLiteral("btnExit"), QStringLiteral("btnCancel")},
                     {QStringLiteral("btnGhs"), QStringLiteral("btnSeleGhs")},
                     {QStringLiteral("pnlGhs"), QStringLiteral("RzPanelGhs")},
                     {QStringLiteral("tGhsKey"), QStringLiteral("tkey")},
                     {QStringLiteral("tkey"), QStringLiteral("tSptxt")},
                     {QStringLiteral("tghs2"), QStringLiteral("tGhsName")},
                     {QStringLiteral("tghs3"), QStringLiteral("tchkKey")},
                     {QStringLiteral("tyfje"), QStringLiteral("yfje")}};
    s.captions = {{QStringLiteral("btnOldGoods"), QStringLiteral("添加商品(F2)")},
                  {QStringLiteral("dateCg"), QStringLiteral("退货日期：")},
                  {QStringLiteral("tnote"), QStringLiteral("备         注：")},
                  {QStringLiteral("tyfje"), QStringLiteral("应收金额：")},
                  {QStringLiteral("tsfje"), QStringLiteral("实收金额：")},
                  {QStringLiteral("miAdd"), QStringLiteral("增加商品(&V)")},
                  {QStringLiteral("miModi"), QStringLiteral("修改商品(&W)")},
                  {QStringLiteral("miDele"), QStringLiteral("删除商品(&X)")},
                  {QStringLiteral("miAuditOne"), QStringLiteral("审核单据(&Z)")},
                  {QStringLiteral("btnChange"), QStringLiteral("更改")},
                  {QStringLiteral("tghs2"), QStringLiteral("供货商信息：")},
                  {QStringLiteral("tkey"), QStringLiteral("请输入单据相关信息进行查询：")},
                  {QStringLiteral("tghs3"), QStringLiteral("供货商/单据号：")},
                  {QStringLiteral("gname"), QStringLiteral("  ")},
                  {QStringLiteral("lowerDocList"), QStringLiteral("单据的详细信息：")},
                  {QStringLiteral("lowerSummary"), QStringLiteral("商品退货明细：")}};
    const QList<TDocColumn> lines = {
        {QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100, F::None, FK::Count, QStringLiteral("记录数：")},
        {QStringLiteral("g_name"), QStringLiteral("商品名称"), 180},
        {QStringLiteral("dw_name"), QStringLiteral("单位"), 50},
        {QStringLiteral("gg_name"), QStringLiteral("规格型号"), 100},
        {QStringLiteral("color_name"), QStringLiteral("颜色"), 60},
        {QStringLiteral("th_dj"), QStringLiteral("单价"), 80, F::Money, FK::None, {}, false, {}, true},
        {QStringLiteral("th_sl"), QStringLiteral("数量"), 70, F::Qty, FK::Sum},
        {QStringLiteral("th_zje"), QStringLiteral("总金额"), 90, F::Money, FK::Sum, {}, false, {}, true},
        {QStringLiteral("t_ph"), QStringLiteral("备注"), 100}};
    s.entryColumns = lines;
    s.pendingLineColumns = QList<TDocColumn>{{QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130}} + lines
        + QList<TDocColumn>{{QStringLiteral("a_name"), QStringLiteral("操作员"), 70}};
    s.lowerColumns = lines;
    s.pendingColumns = {
        {QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130, F::None, FK::Count, QStringLiteral("记录数：")},
        {QStringLiteral("th_thrq"), QStringLiteral("开单日期"), 90},
        {QStringLiteral("th_yfje"), QStringLiteral("应收金额"), 90, F::Money, FK::Sum, {}, false, {}, true},
        {QStringLiteral("th_sfje"), QStringLiteral("实收金额"), 90, F::Money, FK::Sum, {}, false, {}, true},
        {QStringLiteral("wfje"), QStringLiteral("未付金额"), 80, F::Money, FK::Sum, {}, false, {}, true},
        {QStringLiteral("ghs_name"), QStringLiteral("供货商名称"), 180},
        {QStringLiteral("a_name"), QStringLiteral("操作员"), 70},
        {QStringLiteral("th_note"), QStringLiteral("备注"), 160}};
    s.docListColumns = {
        {QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130, F::None, FK::Count, QStringLiteral("记录数：")},
        {QStringLiteral("th_thrq"), QStringLiteral("开单日期"), 90},
        {QStringLiteral("ghs_name"), QStringLiteral("供货商名称"), 170},
        {QStringLiteral("yfje"), QStringLiteral("应付金额"), 90, F::Money, FK::Sum, {}, false, {}, true},
        {QStringLiteral("sfje"), QStringLiteral("实付金额"), 90, F::Money, FK::Sum, {}, false, {}, true},
        {QStringLiteral("wfje"), QStringLiteral("欠款金额"), 80, F::Money, FK::Sum, {}, false, {}, true},
        {QStringLiteral("a_name"), QStringLiteral("操作员"), 70},
        {QStringLiteral("th_note"), QStringLiteral("备注"), 150},
        {QStringLiteral("th_checker"), QStringLiteral("审核人"), 70},
        {QStringLiteral("th_chkrq"), QStringLiteral("审核日期"), 90}};
    s.summaryColumns = {
        {QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100, F::None, FK::Count, QStringLiteral("品种合计：")},
        {QStringLiteral("g_name"), QStringLiteral("商品名称"), 180},
        {QStringLiteral("dw_name"), QStringLiteral("单位"), 50},
        {QStringLiteral("sl"), QStringLiteral("数量"), 80, F::Qty, FK::Sum},
        {QStringLiteral("zje"), QStringLiteral("总金额"), 90, F::Money, FK::Sum, {}, false, {}, true},
        {QStringLiteral("g_kc"), QStringLiteral("库存数量"), 80, F::Qty},
        {QStringLiteral("gg_name"), QStringLiteral("规格型号"), 100},
        {QStringLiteral("color_name"), QStringLiteral("颜色"), 60},
        {QStringLiteral("g_sccs"), QStringLiteral("生产厂商"), 120},
        {QStringLiteral("g_bz"), QStringLiteral("备注"), 100}};
    const QList<TDocColumn> ledger = {
        {QStringLiteral("gl_kdrq"), QStringLiteral("开单日期"), 90, F::None, FK::Count, QStringLiteral("记录数：")},
        {QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130},
        {QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100},
        {QStringLiteral("g_name"), QStringLiteral("商品名称"), 170},
        {QStringLiteral("gl_dj"), QStringLiteral("单价"), 80, F::Money, FK::None, {}, false, {}, true},
        {QStringLiteral("sl"), QStringLiteral("数量"), 70, F::Qty, FK::Sum},
        {QStringLiteral("zje"), QStringLiteral("总金额"), 90, F::Money, FK::Sum, {}, false, {}, true},
        {QStringLiteral("dw_name"), QStringLiteral("单位"), 50},
        {QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90},
        {QStringLiteral("color_name"), QStringLiteral("颜色"), 60},
        {QStringLiteral("ghs_name"), QStringLiteral("供货商名称"), 150},
        {QStringLiteral("gl_checker"), QStringLiteral("审核人"), 70},
        {QStringLiteral("gl_chkrq"), QStringLiteral("审核日期"), 90},
        {QStringLiteral("t_ph"), QStringLiteral("备注"), 100}};
    s.detailColumns = ledger;
    s.lowerSummaryColumns = ledger;
    s.partnerColumns = {{QStringLiteral("ghs_sn"), QStringLiteral("编号"), 70},
                        {QStringLiteral("ghs_name"), QStringLiteral("供货商名称"), 200},
                        {QStringLiteral("ghs_lxr"), QStringLiteral("联系人"), 70},
                        {QStringLiteral("ghs_tele"), QStringLiteral("联系电话"), 100},
                        {QStringLiteral("ghs_address"), QStringLiteral("联系地址"), 160}};
    return s;
}

TF_Cgth::TF_Cgth(QWidget* parent) : TDocWindow(purchaseReturnKind(), makeSpec(), parent)
{
    build();
}

void TF_Cgth::runPicker(const QString& pendingNumber)
{
    if (pendingNumber.isEmpty() && m_partner->text().trimmed().isEmpty()) {
        showMsg(QStringLiteral("请选择供货商！"));
        return;
    }
    const QString supplier = pendingNumber.isEmpty() ? gHandOff.ghs_sn : pendingReturnSupplier(pendingNumber);
    TF_Cgth_Add picker(&entryDoc(), pendingNumber, supplier, this);
    picker.init();
    execDialog(&picker);
    if (pendingNumber.isEmpty())
        openGridViewData();
}

void TF_Cgth::runLineDialog(qint64 lineId, const QString& goods, bool pending)
{
    gHandOff.mode = pending ? QStringLiteral("cgth_modish") : QStringLiteral("cgth");
    gHandOff.g_sn = goods;
    const QString supplier = pending ? pendingReturnSupplier(currentPendingNumber()) : gHandOff.ghs_sn;
    TF_Cgth_Sele dlg(pending ? TLineTarget::PendingLine : TLineTarget::EntryLine, goods, lineId, supplier, this);
    dlg.init();
    execDialog(&dlg);
    gHandOff.mode.clear();
    gHandOff.g_sn.clear();
}

void TF_Cgth::saveDocument()
{
    TPurchaseReturnSaveInput in;
    in.supplierName = m_partner->text().trimmed();
    in.supplier = m_partnerCode;
    in.note = m_note->text().trimmed();
    in.received = m_paid->value();
    m_btnSave->setEnabled(false);
    const TPurchaseReturnSaveResult r = savePurchaseReturn(entryDoc(), in);
    saveFinished(r.outcome, r.number);
}

void TF_Cgth::printEntry(bool preview)
{
    if (entryGrid()->rowCount() == 0)
        return;
    TReturnWindowPrint w;
    w.supplierName = m_partner->text().trimmed();
    w.supplier = m_partnerCode;
    w.date = m_date->dateText();
    w.note = m_note->text();
    w.payable = m_payable->value();
    w.received = m_paid->value();
    runDocPrintJob(purchaseReturnPrintJob(entryNumber(), &w), preview ? TPrintMode::Preview : TPrintMode::PrintDialog,
                   this);
    updateButtons();
}

void TF_Cgth::entryLineDeleted()
{
    // after a delete the received amount follows the total whatever cs_cgje says
    m_paid->setValue(m_payable->value());
}

bool TF_Cgth::takeOver()
{
    const TReturnTakeover t = takeOverWholeReturn(entryDoc());
    if (!t.found)
        return false;
    m_payable->setValue(t.payable);
    m_paid->setValue(t.paid);
    m_note->setText(t.note);
    m_partner->setText(t.supplierName);
    m_partnerCode = t.supplier;
    gHandOff.ghs_sn = t.supplier;
    return true;
}

void TF_Cgth::closeEvent(QCloseEvent* e)
{
    TDocWindow::closeEvent(e);
    gHandOff.returnDjh.clear();
}

// ---- line dialog ------------------------------------------------------------------------------------

TF_Cgth_Sele::TF_Cgth_Sele(TLineTarget target, const QString& goods, qint64 rowId, const QString& supplier,
                           QWidget* parent)
    : TLineDialog(QStringLiteral("F_Cgth_Sele"), QStringLiteral("商品信息(采购退货)"), QStringLiteral("退货单价："), parent),
      m_target(target), m_goods(goods), m_rowId(rowId), m_supplier(supplier)
{
    setPlainEntry();
}

TLineDialogValues TF_Cgth_Sele::load()
{
    return lineValuesOf(purchaseReturnLineInit(m_target, m_goods, m_rowId), m_goods);
}

TDocOutcome TF_Cgth_Sele::save(const TLineDialogValues& v)
{
    TReturnLineInput in;
    in.goods = m_goods;
    in.price = v.price;
    in.qty = v.qty;
    in.unit = v.unit;
    in.remark = v.remark;
    return savePurchaseReturnLine(m_target, m_rowId, in);
}

void TF_Cgth_Sele::openHistory(TSharedQuery* q)
{
    openPurchaseHistory(m_goods, m_supplier, q);
}

std::optional<double> TF_Cgth_Sele::priceForUnit(const QString& unit)
{
    return purchasePriceOf(m_goods, unit);
}

// ---- goods picker -------------------------------------------------------------------------------------

TF_Cgth_Add::TF_Cgth_Add(TEntryDoc* entry, const QString& pendingNumber, const QString& supplier, QWidget* parent)
    : TGoodsPicker(QStringLiteral("F_Cgth_Add"), QStringLiteral("增加商品(采购退货)"), QString(), parent),
      m_entry(entry), m_pending(pendingNumber), m_supplier(supplier)
{
    TPickerOptions o;
    o.defaultQty = false;
    o.newGoods = false;
    o.partnerOnly = false;
    o.batchLimit = false;
    o.basketEdit = false;
    o.pageSize = 100;
    setOptions(o);
    goodsGrid()->setFooter(QStringLiteral("g_sn"), TGrid::FooterKind::Text, QStringLiteral("合计数量"));
}

TGoodsPickFilter TF_Cgth_Add::filter(const QString& search, const QString& category) const
{
    return purchaseReturnPickFilter(m_supplier, category, search);
}

QList<QVariantList> TF_Cgth_Add::goodsPage(const QString& search, bool, const QString& category, const QString& sortField,
                                           bool desc, int offset, int limit)
{
    TGoodsPickFilter f = filter(search, category);
    f.sortField = sortField;
    f.sortDescending = desc;
    QList<QVariantList> out;
    for (const TGoodsPickRow& r : inboundGoodsPage(f, offset, limit))
        out << QVariantList{r.g_sn, r.g_name, r.dw_name, r.gg_name, r.color_name, r.g_jj, r.g_kc, r.g_sptm};
    return out;
}

int TF_Cgth_Add::goodsCount(const QString& search, bool, const QString& category)
{
    return inboundGoodsCount(filter(search, category));
}

void TF_Cgth_Add::runLineDialog(const QString& goods, qint64 rowId)
{
    gHandOff.mode = rowId ? QStringLiteral("cgth_modi") : QStringLiteral("cgth_add");
    gHandOff.g_sn = goods;
    TF_Cgth_Sele dlg(rowId ? TLineTarget::BasketRow : TLineTarget::NewBasketRow, goods, rowId, m_supplier, this);
    dlg.init();
    execDialog(&dlg);
    gHandOff.mode.clear();
    gHandOff.g_sn.clear();
}

// ---- audit confirmation -----------------------------------------------------------------------------

TF_Cgth_Check::TF_Cgth_Check(const QString& number, QWidget* parent)
    : TAuditDialog(QStringLiteral("F_Cgth_Check"), QStringLiteral("供  货  商："), QStringLiteral("应收金额："),
                   QStringLiteral("实收金额："), QString(), parent),
      m_number(number)
{
    setFixedSettlement(QStringLiteral("余款记入应付帐款"));
}

TAuditValues TF_Cgth_Check::load()
{
    return purchaseReturnAuditView(m_number);
}
