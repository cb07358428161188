/*
 * Configures the purchase-receipt document window and its dialogs: a line editor, a goods picker,
 * a line importer and an audit confirmation. makeSpec fills a supplier-based window spec with the
 * purchase core calls, captions, query and template names and column layouts, which the base
 * window lays out in build(). The window's overrides pass each user action (scanning, picking
 * goods, editing a line value, saving, printing, importing) to a core purchase function, together
 * with the entry document. The picker and the line dialog work either on the entry document or on
 * a pending document named by its number. New goods created from either pass through the shared
 * gHandOff.newGoods slot.
 */
#include "inbound/cgjh.h"

#include "basicdata/goodsdialogs.h"
#include "basicdata/partnerwin.h"
#include "core/common/prompt.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "core/ledger/unpost.h"
#include "forms/docprint.h"
#include "widgets/dateedit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include "core/ui/columnformat.h"
#include "forms/doccolumns.h"

// ---- the window ---------------------------------------------------------------------------------

namespace {
// the core calls of the query views
const TDocQueryCalls kQueryCalls = {&openPurchaseDocList, &openPurchaseSummary, &openPurchaseDetail, &openDocLedgerRows, &openPurchaseGoodsRows};
} // namespace

// Runs inside the constructor's base initializer, before the window exists, so it uses only the
// shared supplier spec and file-scope constants.
TDocWindowSpec TF_Cgjh::makeSpec()
{
    // Starts from the supplier document spec; the assignments below replace only its
    // purchase-specific parts.
    TDocWindowSpec s = supplierDocSpec();
    // kQueryCalls is a file-scope constant, so the stored pointer stays valid for the window's
    // whole life.
    s.queryCalls = &kQueryCalls;
    s.calls.openPartners = &openSupplierPanel;
    s.calls.openPending = &openPurchasePending;
    s.calls.openPendingLines = &openPurchasePendingLines;
    s.calls.recomputePending = &updateCheckShdjYfje;
    s.calls.auditAll = &auditPurchaseList;
    s.calls.unpost = &unpostPurchaseReceipt;
    s.calls.listPrintVariables = &purchaseListPrintVariables;
    // The audit dialog the window runs is TF_Cgjh_Check, opened through the execAuditDialog
    // template.
    s.calls.auditDialog = &execAuditDialog<TF_Cgjh_Check>;
    s.objectName = QStringLiteral("F_Cgjh");
    s.caption = QStringLiteral("采购入库");
    s.tabCaptions = {QStringLiteral("采购入库"), QStringLiteral("待审核采购单"), QStringLiteral("采购入库查询")};
    s.listModeEntry = QStringLiteral("cgjh");
    s.listModePending = QStringLiteral("cgjh_wsh");
    s.rightsReturn = {3, 4, 13};
    s.qEntry = QStringLiteral("Q_Jhsp");
    s.qDocList = QStringLiteral("Q_GhsDJ");
    s.qLower = QStringLiteral("Q_JhDjDetail");
    s.addPartner = &execSupplierAddDialog;
    s.modifyPartner = &execSupplierModifyDialog;
    s.tplPending = QStringLiteral("cgjhdsh");
    s.tplDocList = QStringLiteral("cgjhdjb");
    s.tplSummary = QStringLiteral("cgjhhzb");
    s.tplDetail = QStringLiteral("cgjhmxb");
    namespace C = DocCols;
    // jh_dj and jh_sl are the editable columns, and they are the only fields setLineValue acts on.
    // The same layout serves the entry and pending line grids, so an edit in either grid arrives
    // with the same field name.
    const TDocColumns lines = C::goodsHead()
        + TDocColumns{C::editable(C::price(QStringLiteral("jh_dj"))), C::editable(C::qty(QStringLiteral("jh_sl"))),
                      C::money(QStringLiteral("jh_zje")), C::partNo(), C::lineNote()};
    s.entryColumns = lines;
    s.pendingLineColumns = lines;
    s.pendingColumns = {C::counted(QStringLiteral("gl_djh"), QStringLiteral("单据编号"), 130),
                        {QStringLiteral("j_jhrq"), QStringLiteral("开单日期"), 90},
                        {QStringLiteral("ghs_name"), QStringLiteral("供货商"), 180},
                        C::money(QStringLiteral("j_yfje"), QStringLiteral("应付金额")),
                        C::money(QStringLiteral("j_sfje"), QStringLiteral("实付金额")),
                        C::money(QStringLiteral("j_yhje"), QStringLiteral("优惠金额"), 80),
                        C::money(QStringLiteral("wfje"), QStringLiteral("未付金额"), 80),
                        {QStringLiteral("gl_djh2"), QStringLiteral("原始单号"), 100},
                        C::operatorName(),
                        {QStringLiteral("j_note"), QStringLiteral("备注"), 160}};
    // The columns from C::checked with prefix "j" sit between the operator and the note.
    s.docListColumns = TDocColumns{C::counted(QStringLiteral("djh"), QStringLiteral("单据编号"), 130),
                                   {QStringLiteral("rq"), QStringLiteral("开单日期"), 90},
                                   {QStringLiteral("ghs_name"), QStringLiteral("供货商"), 170},
                                   C::money(QStringLiteral("yfje"), QStringLiteral("应付金额")),
                                   C::money(QStringLiteral("sfje"), QStringLiteral("实付金额")),
                                   C::money(QStringLiteral("yhje"), QStringLiteral("优惠金额"), 80),
                                   C::money(QStringLiteral("wfje"), QStringLiteral("未付金额"), 80),
                                   {QStringLiteral("gl_djh2"), QStringLiteral("原始单号"), 100},
                                   C::operatorName()}
        + C::checked(QStringLiteral("j")) + TDocColumns{{QStringLiteral("dnote"), QStringLiteral("备注"), 150}};
    // The current-stock column has no footer, so it is not totalled like the quantity and money
    // columns.
    s.summaryColumns = C::goodsHead()
        + TDocColumns{C::qty(QStringLiteral("sl"), QStringLiteral("采购数量"), 80),
                      C::money(QStringLiteral("zje"), QStringLiteral("采购金额")),
                      C::qty(QStringLiteral("g_kc"), QStringLiteral("当前库存"), 80, TGrid::FooterKind::None),
                      {QStringLiteral("g_sccs"), QStringLiteral("生产厂商"), 120}};
    // The same layout serves both the detail view and the lower grid.
    const TDocColumns ledger = TDocColumns{C::counted(QStringLiteral("gl_djh"), QStringLiteral("单据编号"), 130),
                                           {QStringLiteral("gl_kdrq"), QStringLiteral("开单日期"), 90},
                                           C::goodsNumber()}
        + C::goods(170, 90)
        + TDocColumns{C::price(QStringLiteral("gl_dj")), C::qty(QStringLiteral("gl_sl")),
                      C::money(QStringLiteral("gl_zje"), QStringLiteral("金额")),
                      {QStringLiteral("ghs_name"), QStringLiteral("供货商"), 150}, C::partNo(), C::lineNote()};
    s.detailColumns = ledger;
    s.lowerColumns = ledger;
    s.partnerColumns = {{QStringLiteral("ghs_sn"), QStringLiteral("编号"), 70},
                        {QStringLiteral("ghs_name"), QStringLiteral("供货商名称"), 200},
                        {QStringLiteral("ghs_jm"), QStringLiteral("简码"), 70},
                        {QStringLiteral("ghs_tele"), QStringLiteral("电话"), 100},
                        {QStringLiteral("ghs_address"), QStringLiteral("地址"), 160}};
    return s;
}

// build() runs in the derived constructor, where virtual calls already reach this class's
// overrides. They would not reach them from inside the base constructor.
TF_Cgjh::TF_Cgjh(QWidget* parent) : TDocWindow(purchaseReceiptKind(), makeSpec(), parent)
{
    build();
}

TDocOutcome TF_Cgjh::scanBarcode(const QString& code)
{
    return scanPurchaseBarcode(entryDoc(), code);
}

// An empty pending number means the picker fills the entry document, with the entry's supplier
// taken from gHandOff.ghs_sn. Otherwise the supplier comes from the pending grid's current row.
void TF_Cgjh::runPicker(const QString& pendingNumber)
{
    const QString supplier = pendingNumber.isEmpty()
        ? gHandOff.ghs_sn
        : pendingGrid()->currentText(QStringLiteral("ghs_sn"));
    // pendingNumber goes both to execPicker and to TF_Cgjh_Add itself, whose target() and commit()
    // choose the document by it.
    execPicker<TF_Cgjh_Add>(pendingNumber, &entryDoc(), pendingNumber, supplier, this);
}

// gHandOff.newGoods is set to "cgjh" as a marker. If the add dialog leaves it unchanged (for
// example on cancel) or empty, no line dialog opens; any other value is the new goods and opens a
// New line dialog. The slot is cleared at the end, so no later window sees the value.
void TF_Cgjh::runNewGoods()
{
    gHandOff.newGoods = QStringLiteral("cgjh");
    execGoodsAddDialog(this);
    if (gHandOff.newGoods != QLatin1String("cgjh") && !gHandOff.newGoods.isEmpty()) {
        const QString goods = gHandOff.newGoods;
        execLineDialog<TF_Cgjh_Sele>(QStringLiteral("cgjh_new"), goods, TPurchaseLineMode::New, goods, 0, &entryDoc(),
                                     gHandOff.ghs_sn, this);
    }
    gHandOff.newGoods.clear();
}

// For a pending line the supplier comes from the pending grid's current row, the mode is Pending,
// and the key is "cgjh_modish". For an entry line, the entry's supplier and the Entry mode are
// used.
void TF_Cgjh::runLineDialog(qint64 lineId, const QString& goods, bool pending)
{
    const QString supplier = pending ? pendingGrid()->currentText(QStringLiteral("ghs_sn")) : gHandOff.ghs_sn;
    execLineDialog<TF_Cgjh_Sele>(pending ? QStringLiteral("cgjh_modish") : QStringLiteral("cgjh"), goods,
                                 pending ? TPurchaseLineMode::Pending : TPurchaseLineMode::Entry, goods, lineId,
                                 &entryDoc(), supplier, this);
}

// Any field other than jh_dj or jh_sl leaves r as stopped and shows nothing. A message appears
// only when the core refused the change with one.
void TF_Cgjh::setLineValue(qint64 lineId, const QString& field, const QString& typed, bool pending)
{
    TDocOutcome r = TDocOutcome::stopped();
    if (field == QLatin1String("jh_dj"))
        r = setPurchaseLinePrice(lineId, typed, pending);
    else if (field == QLatin1String("jh_sl"))
        r = setPurchaseLineQty(lineId, typed, pending);
    if (r.refusedWithMessage())
        showMsg(r.message);
}

// The header texts are trimmed before the save, and the settlement is passed as the combo's index.
void TF_Cgjh::saveDocument()
{
    TPurchaseSaveInput in;
    in.supplierName = m_partner->text().trimmed();
    in.supplier = m_partnerCode;
    in.note = m_note->text().trimmed();
    in.externalNumber = m_extNumber->text().trimmed();
    in.settlement = m_settlement->currentIndex();
    in.paid = m_paid->value();
    // The save button is disabled before the core call. On a failed save, saveWritten handles the
    // outcome and this method returns at once.
    m_btnSave->setEnabled(false);
    const TPurchaseSaveResult r = savePurchaseReceipt(entryDoc(), in);
    if (!saveWritten(r.outcome, r.number))
        return;
    // When parameter cs_cs016 is on, the saved document is printed straight away under the number
    // the save returned.
    if (gParams.on(QStringLiteral("cs_cs016")))
        runDocPrintJob(purchasePrintJob(r.number), TPrintMode::PrintDirect, this);
    // formActivate re-reads the window after the save.
    formActivate();
}

TDocOutcome TF_Cgjh::wholeReturn(const QString& number)
{
    return handOverWholeReturn(number);
}

// only a purchase receipt's number (CJ) has the receipt's print to preview
void TF_Cgjh::previewDocument(const QString& number)
{
    // A number such as CJ followed by digits is previewed; any other prefix, or an empty number,
    // returns without a preview.
    if (!number.startsWith(QLatin1String("CJ")))
        return;
    runDocPrintJob(purchasePrintJob(number), TPrintMode::Preview, this);
}

// The job is built in a callback, so printEntryJob chooses whether and when to build it. Unlike in
// saveDocument, the note is passed untrimmed here.
void TF_Cgjh::printEntry(bool preview)
{
    printEntryJob(preview, [this] {
        TPurchaseWindowPrint w;
        w.supplierName = m_partner->text().trimmed();
        w.supplier = m_partnerCode;
        w.date = m_date->dateText();
        w.note = m_note->text();
        w.externalNumber = m_extNumber->text().trimmed();
        w.payable = m_payable->value();
        w.paid = m_paid->value();
        return purchasePrintJob(entryNumber(), &w);
    });
}

void TF_Cgjh::importLines()
{
    // The check means a call from a key or menu does nothing while btnImport is disabled.
    if (!btn(QStringLiteral("btnImport"))->isEnabled())
        return;
    TF_Cgjh_Import dlg(&entryDoc(), this);
    // init runs after construction and before the dialog is shown.
    dlg.init();
    execDialog(&dlg);
}

// Passes the dialog's object name, caption, template file name, the table ts_dzl and the query
// name to the shared import dialog, and keeps the entry document the import fills.
TF_Cgjh_Import::TF_Cgjh_Import(TEntryDoc* doc, QWidget* parent)
    : TLineImportDialog(QStringLiteral("F_Cgjh_Import"), QStringLiteral("采购单据导入"), QStringLiteral("采购进货单模板.xlsx"),
                        QStringLiteral("ts_dzl"), QStringLiteral("Q_JhImport"), parent),
      m_doc(doc)
{
}

// ---- line dialog ------------------------------------------------------------------------------------

TF_Cgjh_Sele::TF_Cgjh_Sele(TPurchaseLineMode mode, const QString& goods, qint64 rowId, TEntryDoc* doc,
                           const QString& supplier, QWidget* parent)
    : TLineDialog(QStringLiteral("F_Cgjh_Sele"), QStringLiteral("商品信息(采购进货)"), QStringLiteral("参考进价："), parent),
      m_mode(mode), m_goods(goods), m_rowId(rowId), m_doc(doc), m_supplier(supplier)
{
}

// The mode, goods and row id choose the starting values from the core; lineValuesOf turns them
// into the dialog's fields.
TLineDialogValues TF_Cgjh_Sele::load()
{
    return lineValuesOf(purchaseLineInit(m_mode, m_goods, m_rowId), m_goods);
}

// The goods always come from the dialog's own m_goods, not from the edited values. m_mode decides
// which document and row savePurchaseLine writes.
TDocOutcome TF_Cgjh_Sele::save(const TLineDialogValues& v)
{
    TPurchaseLineInput in;
    in.goods = m_goods;
    in.price = v.price;
    in.qty = v.qty;
    in.amount = v.amount;
    in.unit = v.unit;
    in.remark = v.remark;
    in.partNo = v.partNo;
    return savePurchaseLine(m_mode, m_doc, m_rowId, in);
}

// The history shown is this goods' purchase history with the dialog's supplier.
void TF_Cgjh_Sele::openHistory(TSharedQuery* q)
{
    openPurchaseHistory(m_goods, m_supplier, q);
}

// ---- goods picker -------------------------------------------------------------------------------------

TF_Cgjh_Add::TF_Cgjh_Add(TEntryDoc* entry, const QString& pendingNumber, const QString& supplier, QWidget* parent)
    : TGoodsPicker(QStringLiteral("F_Cgjh_Add"), QStringLiteral("增加商品(采购进货)"),
                   QStringLiteral("只显示当前供货商的商品信息"), parent),
      m_entry(entry), m_pending(pendingNumber), m_supplier(supplier)
{
}

// goodsPage and goodsCount both use this filter, so the page and the total count cover the same
// rows.
TPickerFilter TF_Cgjh_Add::filter(const QString& search, bool partnerOnly, const QString& category) const
{
    TPickerFilter f;
    f.categoryCode = category;
    f.supplierOnly = partnerOnly;
    f.supplier = m_supplier;
    f.searchText = search;
    return f;
}

// With no pending number the picker adds to the entry document's number; with a pending number,
// for example one chosen from the pending list, it adds to that document.
QString TF_Cgjh_Add::target() const
{
    return m_pending.isEmpty() ? m_entry->number : m_pending;
}

// Only the page query gets the sort. Each row is flattened in the fixed order g_sn, g_name,
// dw_name, gg_name, color_name, g_jj, kc_sl, g_sptm, which the picker's columns depend on.
QList<QVariantList> TF_Cgjh_Add::goodsPage(const QString& search, bool partnerOnly, const QString& category,
                                           const QString& sortField, bool desc, int offset, int limit)
{
    TPickerFilter f = filter(search, partnerOnly, category);
    f.sortField = sortField;
    f.sortDescending = desc;
    QList<QVariantList> out;
    for (const TPickerGoodsRow& r : pickerGoodsPage(f, offset, limit))
        out << QVariantList{r.g_sn, r.g_name, r.dw_name, r.gg_name, r.color_name, r.g_jj, r.kc_sl, r.g_sptm};
    return out;
}

int TF_Cgjh_Add::goodsCount(const QString& search, bool partnerOnly, const QString& category)
{
    return pickerGoodsCount(filter(search, partnerOnly, category));
}

// The chosen goods are added with one quantity straight to the target document, with no line
// dialog.
TDocOutcome TF_Cgjh_Add::addDirect(const QStringList& goods, double qty)
{
    return pickerAddDirect(goods, qty, target());
}

bool TF_Cgjh_Add::confirmDuplicate(const QString& goods)
{
    return pickerConfirmDuplicate(goods, target());
}

// A row id of 0 opens a new basket line (BasketAdd, "cgjh_add"); any other id modifies that basket
// row (BasketModify, "cgjh_modi").
void TF_Cgjh_Add::runLineDialog(const QString& goods, qint64 rowId)
{
    execLineDialog<TF_Cgjh_Sele>(rowId ? QStringLiteral("cgjh_modi") : QStringLiteral("cgjh_add"), goods,
                                 rowId ? TPurchaseLineMode::BasketModify : TPurchaseLineMode::BasketAdd, goods, rowId,
                                 m_entry, m_supplier, this);
}

// Uses the same "cgjh" marker handshake as the window: a changed, non-empty slot opens an add line
// dialog for the new goods.
void TF_Cgjh_Add::runNewGoods()
{
    gHandOff.newGoods = QStringLiteral("cgjh");
    execGoodsAddDialog(this);
    if (gHandOff.newGoods != QLatin1String("cgjh") && !gHandOff.newGoods.isEmpty())
        runLineDialog(gHandOff.newGoods, 0);
    gHandOff.newGoods.clear();
}

// Only ts_dj and ts_sl are handled; other fields are ignored, and no outcome is shown.
void TF_Cgjh_Add::setBasketValue(qint64 rowId, const QString& field, const QString& typed)
{
    if (field == QLatin1String("ts_dj"))
        setBasketPrice(rowId, typed);
    else if (field == QLatin1String("ts_sl"))
        setBasketQty(rowId, typed);
}

// With no pending number the basket goes into the entry document. Otherwise no entry document is
// passed, and the basket goes to the pending document by its number.
TDocOutcome TF_Cgjh_Add::commit()
{
    if (m_pending.isEmpty())
        return commitBasket(m_entry);
    const TDocOutcome r = commitBasket(nullptr, m_pending);
    return r;
}

// ---- audit confirmation -----------------------------------------------------------------------------

TF_Cgjh_Check::TF_Cgjh_Check(const QString& number, QWidget* parent)
    : TAuditDialog(QStringLiteral("F_Cgjh_Check"), QStringLiteral("供  货  商："), QStringLiteral("应付金额："),
                   QStringLiteral("实付金额："), QStringLiteral("cg"), parent),
      m_number(number)
{
}

// The audit view is loaded by the document number the dialog was opened with.
TAuditValues TF_Cgjh_Check::load()
{
    return purchaseAuditView(m_number);
}

TDocOutcome TF_Cgjh_Check::audit(double paid, int settlement, const QString& note)
{
    // The paid amount, the settlement and the note typed in the dialog go to the core, together
    // with the same number.
    return auditPurchaseWithSettlement(m_number, paid, settlement, note);
}
