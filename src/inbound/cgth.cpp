/*
 * Builds the purchase return window's settings on top of the supplier and return defaults, and
 * points its query, pending, audit, unpost and print steps at the purchase return core. It also
 * implements the window's, line dialog's, goods picker's and audit dialog's hooks. The supplier
 * reaches the dialogs in one of two ways: entry work takes it from the hand-off slot
 * gHandOff.ghs_sn, and work on a pending return looks it up from that return's number. Whether the
 * work is pending also picks the line dialog's mode string and line target. When the window
 * closes, it clears the hand-off slot gHandOff.returnDjh.
 */
#include "inbound/cgth.h"

#include "basicdata/partnerwin.h"
#include "core/common/prompt.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "core/ledger/unpost.h"
#include "forms/doccolumns.h"
#include "forms/docprint.h"
#include "widgets/dateedit.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Turns the core's list audit into a one-number audit so that auditDocumentList can call it once
// per number. Only the result value "1" counts as Posted; any other value, including an empty one,
// counts as Refused.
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

// Starts from supplierDocSpec, then setReturnDocSpec, then assigns its own fields, so each field
// set here replaces what those two set. objectNames and captions are merged with insert instead: a
// key already present takes the value given here, and other keys are kept.
TDocWindowSpec TF_Cgth::makeSpec()
{
    TDocWindowSpec s = supplierDocSpec();
    setReturnDocSpec(s);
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
        // Example: tplPending "cgthdsh" gets an empty map, while "cgthdjb", "cgthhzb" and
        // "cgthmxb" get {date1: from, date2: to}.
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
    s.qEntry = QStringLiteral("Q_Thsp");
    s.qDocList = QStringLiteral("Q_Thd");
    s.qLower = QStringLiteral("Q_Thsp2");
    s.qLowerSummary = QStringLiteral("Q_GoodsListTh");
    s.tplPending = QStringLiteral("cgthdsh");
    s.tplDocList = QStringLiteral("cgthdjb");
    s.tplSummary = QStringLiteral("cgthhzb");
    s.tplDetail = QStringLiteral("cgthmxb");
    // rights of column cggl; 0: not guarded
    s.rightDeleteDoc = 0;
    s.rightPendingAdd = 0;
    s.inPlaceEdit = false;
    s.queryPartnerOnTyping = false;
    s.partnerOrderChoice = false;
    s.keepsLastDate = false;
    s.rangeFromLastMonth = true;
    s.f2RunsQuery = true;
    s.f5AlwaysSaves = true;
    s.modifyPartner = &execSupplierModifyDialog;
    s.objectNames.insert(QHash<QString, QString>{{QStringLiteral("pnlGhs"), QStringLiteral("RzPanelGhs")},
                                                 {QStringLiteral("tGhsKey"), QStringLiteral("tkey")},
                                                 {QStringLiteral("tkey"), QStringLiteral("tSptxt")},
                                                 {QStringLiteral("tghs2"), QStringLiteral("tGhsName")},
                                                 {QStringLiteral("tghs3"), QStringLiteral("tchkKey")},
                                                 {QStringLiteral("tyfje"), QStringLiteral("yfje")}});
    s.captions.insert(QHash<QString, QString>{{QStringLiteral("dateCg"), QStringLiteral("退货日期：")},
                                              {QStringLiteral("tyfje"), QStringLiteral("应收金额：")},
                                              {QStringLiteral("tsfje"), QStringLiteral("实收金额：")},
                                              {QStringLiteral("tghs2"), QStringLiteral("供货商信息：")},
                                              {QStringLiteral("tghs3"), QStringLiteral("供货商/单据号：")},
                                              {QStringLiteral("lowerDocList"), QStringLiteral("单据的详细信息：")},
                                              {QStringLiteral("lowerSummary"), QStringLiteral("商品退货明细：")}});
    namespace C = DocCols;
    // One line column set is shared by three grids: the entry grid, the lower grid, and the
    // pending lines, which add the document number in front and the operator at the end.
    const TDocColumns lines = C::goodsHead()
        + TDocColumns{C::price(QStringLiteral("th_dj")), C::qty(QStringLiteral("th_sl")), C::money(QStringLiteral("th_zje")),
                      C::lineNote()};
    s.entryColumns = lines;
    // The document number goes first because the pending lines of several returns can appear in
    // one grid.
    s.pendingLineColumns = TDocColumns{{QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130}} + lines
        + TDocColumns{C::operatorName()};
    s.lowerColumns = lines;
    s.pendingColumns = {C::counted(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130),
                        {QStringLiteral("th_thrq"), QStringLiteral("开单日期"), 90},
                        C::money(QStringLiteral("th_yfje"), QStringLiteral("应收金额")),
                        C::money(QStringLiteral("th_sfje"), QStringLiteral("实收金额")),
                        C::money(QStringLiteral("wfje"), QStringLiteral("未付金额"), 80),
                        {QStringLiteral("ghs_name"), QStringLiteral("供货商名称"), 180},
                        C::operatorName(),
                        {QStringLiteral("th_note"), QStringLiteral("备注"), 160}};
    // The document list ends with the checked columns built for the "th" prefix; the detail ledger
    // below uses the "gl" prefix for the same kind of columns.
    s.docListColumns = TDocColumns{C::counted(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130),
                                   {QStringLiteral("th_thrq"), QStringLiteral("开单日期"), 90},
                                   {QStringLiteral("ghs_name"), QStringLiteral("供货商名称"), 170},
                                   C::money(QStringLiteral("yfje"), QStringLiteral("应付金额")),
                                   C::money(QStringLiteral("sfje"), QStringLiteral("实付金额")),
                                   C::money(QStringLiteral("wfje"), QStringLiteral("欠款金额"), 80),
                                   C::operatorName(),
                                   {QStringLiteral("th_note"), QStringLiteral("备注"), 150}}
        + C::checked(QStringLiteral("th"));
    // The first column counts the goods kinds under the footer caption "品种合计：". The stock column
    // g_kc has FooterKind::None, so it shows no footer total.
    s.summaryColumns = {C::counted(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100, QStringLiteral("品种合计：")),
                        C::goodsName(),
                        C::unit(),
                        C::qty(QStringLiteral("sl"), QStringLiteral("数量"), 80),
                        C::money(QStringLiteral("zje")),
                        C::qty(QStringLiteral("g_kc"), QStringLiteral("库存数量"), 80, TGrid::FooterKind::None),
                        C::spec(),
                        C::colour(),
                        {QStringLiteral("g_sccs"), QStringLiteral("生产厂商"), 120},
                        {QStringLiteral("g_bz"), QStringLiteral("备注"), 100}};
    // One ledger column set serves both the detail view and the summary's lower rows, so the two
    // grids show the same columns.
    const TDocColumns ledger = TDocColumns{C::counted(QStringLiteral("gl_kdrq"), QStringLiteral("开单日期"), 90),
                                           {QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130},
                                           C::goodsNumber(),
                                           C::goodsName(170),
                                           C::price(QStringLiteral("gl_dj")),
                                           C::qty(QStringLiteral("sl")),
                                           C::money(QStringLiteral("zje")),
                                           C::unit(),
                                           C::spec(90),
                                           C::colour(),
                                           {QStringLiteral("ghs_name"), QStringLiteral("供货商名称"), 150}}
        + C::checked(QStringLiteral("gl")) + TDocColumns{C::lineNote()};
    s.detailColumns = ledger;
    s.lowerSummaryColumns = ledger;
    s.partnerColumns = C::partnerContacts(QStringLiteral("ghs"), QStringLiteral("供货商名称"), 200, 160);
    return s;
}

// The spec is built fresh by makeSpec for each window. build() runs in this body, after TF_Cgth is
// fully constructed, so any virtual hook it calls reaches this class's overrides.
TF_Cgth::TF_Cgth(QWidget* parent) : TDocWindow(purchaseReturnKind(), makeSpec(), parent)
{
    build();
}

// With an empty pendingNumber the picker fills the entry document, so a supplier must be chosen
// first. The check reads the partner edit's text, not the supplier code.
void TF_Cgth::runPicker(const QString& pendingNumber)
{
    if (pendingNumber.isEmpty() && m_partner->text().trimmed().isEmpty()) {
        showMsg(QStringLiteral("请选择供货商！"));
        return;
    }
    // Entry work uses the supplier code in gHandOff.ghs_sn; a pending return uses the supplier
    // stored with that return.
    const QString supplier = pendingNumber.isEmpty() ? gHandOff.ghs_sn : pendingReturnSupplier(pendingNumber);
    // pendingNumber is passed twice: first to execPicker itself, then as the TF_Cgth_Add
    // constructor argument, after the entry document.
    execPicker<TF_Cgth_Add>(pendingNumber, &entryDoc(), pendingNumber, supplier, this);
}

// Example: when pending is true, the dialog gets mode "cgth_modish", target PendingLine and the
// supplier of the current pending return; otherwise it gets "cgth", EntryLine and gHandOff.ghs_sn.
// goods is passed once to execLineDialog and once to the constructor.
void TF_Cgth::runLineDialog(qint64 lineId, const QString& goods, bool pending)
{
    const QString supplier = pending ? pendingReturnSupplier(currentPendingNumber()) : gHandOff.ghs_sn;
    execLineDialog<TF_Cgth_Sele>(pending ? QStringLiteral("cgth_modish") : QStringLiteral("cgth"), goods,
                                 pending ? TLineTarget::PendingLine : TLineTarget::EntryLine, goods, lineId, supplier,
                                 this);
}

void TF_Cgth::saveDocument()
{
    // partnerSaveInput fills the return's save input from the window's partner controls. saveEntry
    // supplies the entry document to save.
    saveEntry([this](TEntryDoc& doc) { return savePurchaseReturn(doc, partnerSaveInput<TPurchaseReturnSaveInput>()); });
}

void TF_Cgth::printEntry(bool preview)
{
    // Besides the entry number, the job gets the window's partner print fields through a pointer
    // to w. w lives inside the lambda, so the pointer is valid only during the
    // purchaseReturnPrintJob call.
    printEntryJob(preview, [this] {
        const auto w = partnerPrintFields<TReturnWindowPrint>();
        return purchaseReturnPrintJob(entryNumber(), &w);
    });
}

// Asks the core to take a whole receipt over into the entry document. Only when one is found does
// it fill the supplier name, code, note, payable and paid amounts. The returned flag tells the
// frame whether anything was taken over.
bool TF_Cgth::takeOver()
{
    const TReturnTakeover t = takeOverWholeReturn(entryDoc());
    if (t.found)
        showTakenOver(t.supplierName, t.supplier, t.note, t.payable, t.paid);
    return t.found;
}

// The base handling runs first; the return number slot is then cleared, so no later reader of
// gHandOff.returnDjh finds this window's number there.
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
    // The core initialises the values from the target, goods and row; lineValuesOf then puts them
    // into the dialog's shape for this goods.
    return lineValuesOf(purchaseReturnLineInit(m_target, m_goods, m_rowId), m_goods);
}

TDocOutcome TF_Cgth_Sele::save(const TLineDialogValues& v)
{
    // The dialog values become a return line input for this goods, which is saved to the same
    // target and row the dialog was opened for.
    return savePurchaseReturnLine(m_target, m_rowId, returnLineInputOf(m_goods, v));
}

void TF_Cgth_Sele::openHistory(TSharedQuery* q)
{
    // The history shows this goods' past purchases from the dialog's supplier.
    openPurchaseHistory(m_goods, m_supplier, q);
}

std::optional<double> TF_Cgth_Sele::priceForUnit(const QString& unit)
{
    // The price lookup is the same as the purchase receipt line dialog's; an empty result is
    // passed on unchanged.
    return purchasePriceOf(m_goods, unit);
}

// ---- goods picker -------------------------------------------------------------------------------------

TF_Cgth_Add::TF_Cgth_Add(TEntryDoc* entry, const QString& pendingNumber, const QString& supplier, QWidget* parent)
    : TGoodsPicker(QStringLiteral("F_Cgth_Add"), QStringLiteral("增加商品(采购退货)"), QString(), parent),
      m_entry(entry), m_pending(pendingNumber), m_supplier(supplier)
{
    // The goods grid's g_sn column gets a text footer reading "合计数量".
    setOptions(TPickerOptions::oneByOne());
    goodsGrid()->setFooter(QStringLiteral("g_sn"), TGrid::FooterKind::Text, QStringLiteral("合计数量"));
}

// goodsPage and goodsCount drop the partnerOnly argument, so the picker's supplier goes into every
// filter.
TGoodsPickFilter TF_Cgth_Add::filter(const QString& search, const QString& category) const
{
    return purchaseReturnPickFilter(m_supplier, category, search);
}

QList<QVariantList> TF_Cgth_Add::goodsPage(const QString& search, bool, const QString& category, const QString& sortField,
                                           bool desc, int offset, int limit)
{
    // The price cell of each row shows the goods' g_jj value.
    return goodsPickPage(filter(search, category), sortField, desc, offset, limit,
                         [](const TGoodsPickRow& r) -> QVariant { return r.g_jj; });
}

int TF_Cgth_Add::goodsCount(const QString& search, bool, const QString& category)
{
    // The count uses the same filter as goodsPage, so the number of pages matches the rows the
    // pages return.
    return inboundGoodsCount(filter(search, category));
}

void TF_Cgth_Add::runLineDialog(const QString& goods, qint64 rowId)
{
    // A rowId of 0 means a new basket row, which opens with mode "cgth_add" and target
    // NewBasketRow. Any other rowId edits that basket row with mode "cgth_modi" and target
    // BasketRow.
    execLineDialog<TF_Cgth_Sele>(rowId ? QStringLiteral("cgth_modi") : QStringLiteral("cgth_add"), goods,
                                 rowId ? TLineTarget::BasketRow : TLineTarget::NewBasketRow, goods, rowId, m_supplier,
                                 this);
}

// ---- audit confirmation -----------------------------------------------------------------------------

TF_Cgth_Check::TF_Cgth_Check(const QString& number, QWidget* parent)
    : TAuditDialog(QStringLiteral("F_Cgth_Check"), QStringLiteral("供  货  商："), QStringLiteral("应收金额："),
                   QStringLiteral("实收金额："), QString(), parent),
      m_number(number)
{
    // The settlement is fixed to one text, so the dialog never offers a choice and audit ignores
    // its settlement argument.
    setFixedSettlement(QStringLiteral("余款记入应付帐款"));
}

TAuditValues TF_Cgth_Check::load()
{
    // The shown values come entirely from the core's audit view of this number.
    return purchaseReturnAuditView(m_number);
}
