#pragma once
// The purchase return road ("CT", "采购退货"): the takeover of a whole audited receipt, the line
// dialog and the goods picker with their stock tests, saving, the audit (one by one through the
// confirmation dialog, all at once, or at save) with its shortage question, the pending amounts,
// the pending and query lists and the print jobs. The parts every document window shares
// (provisional number, entry lines, deleting entry lines and pending documents, the change of date,
// supplier and note) are in core/documents/docentry.h with purchaseReturnKind(); the basket's own calls
// (openBasket, deleteBasketRow, clearBasket, basketRowCount) and the purchase history of the line
// dialog (openPurchaseHistory) are those of core/documents/purchase.h.
//
// Lines are stored positive; the header's amounts are stored negative. Every renumbering moves
// the current operator's lines only. Refusals come back as TDocOutcome::refused with the exact
// text; questions go through the prompt seam.
#include "core/documents/docentry.h"
#include "core/basicdata/goodspick.h"
#include "core/documents/inboundrules.h"
#include "core/documents/purchase.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class TSharedQuery;

const TDocKind& purchaseReturnKind();

// ---- Entry tab -------------------------------------------------------------------------------

// The supplier panel (Q_Ghsxx): enabled suppliers by id whose name, short code, code, telephone or
// address contains filterText ("" for all).
void openReturnSuppliers(const QString& filterText = QString(), TSharedQuery* q = nullptr);

// What the entry tab shows after the takeover of a whole receipt.
struct TReturnTakeover
{
    bool found = false; // false: no number in hand, or it names no purchase receipt
    QString receipt;    // the receipt's number
    QString supplier, supplierName, note;
    double payable = 0; // the receipt's j_yfje ("应收金额")
    double paid = 0;    // its j_sfje ("实收金额")
    int lines = 0;      // lines copied
};
// Activation step "整单退货": when gHandOff.returnDjh names a purchase receipt, all its lines (the
// pseudo goods' line included) are copied under the entry document's number as the current
// operator's (moved off a number another operator's lines use). The slot is cleared in every case.
TReturnTakeover takeOverWholeReturn(TEntryDoc& doc);

// The label "应收金额：": the operator's lines of the number, rounded to the totals decimals when
// cs_zjews is on.
double purchaseReturnEntryTotal(const QString& number);

struct TPurchaseReturnSaveInput
{
    QString supplierName; // the supplier field (empty is refused)
    QString supplier;     // its code
    QString note;
    double received = 0;  // "实收金额：" as shown (positive)
};
using TPurchaseReturnSaveResult = TDocSaveResult;
// "保存(F5)": refuses no lines ("单据中没有业务发生，不能保存！") and no supplier ("请选择供货商！"),
// asks the save or save-and-audit confirmation (cs_shdj, empty counting as on), takes a number no
// saved document and no other operator's lines use, writes the header (th_yfje = −the operator's
// lines, th_sfje = −received, th_jsfs 1) and audits at once (hook, shortage question) or logs.
TPurchaseReturnSaveResult savePurchaseReturn(TEntryDoc& doc, const TPurchaseReturnSaveInput& in);

// ---- Line dialog -------------------------------------------------------------------------------

// The dialog's modes (gHandOff.mode) name what it writes (core/documents/inboundrules.h):
// lineTargetFromMode(mode, "cgth", "_modish", &target): "cgth" EntryLine, "cgth_add" NewBasketRow,
// "cgth_modi" BasketRow, "cgth_modish" PendingLine.
// Initial values (partNo unused; the dialog has no amount field): the goods' price by cs_cgdj and
// quantity 1 for NewBasketRow, the stored values of the line or basket row of rowId otherwise. The
// unit's price (a change of unit) is purchasePriceOf(goods, unit); the history openPurchaseHistory.
TPurchaseLineInit purchaseReturnLineInit(TLineTarget mode, const QString& goods, qint64 rowId = 0);
// The supplier whose purchases the history shows: the entry's (listMode "cgth") or the pending
// return's (listMode "cgth_wsh", its number given).
QString pendingReturnSupplier(const QString& number);

// "确定(F5)": refuses a quantity of 0 or below ("退货数量不能为0或负数！"); when quantity x factor is
// more than the stock: refused with "库存数量小于退货数量，不能退货！" (cs_kc off) or asked
// "库存数量小于退货数量，退货后将产生负库存，继续退货吗?" (on; No stops). Price rounded to the money
// decimals, amount = price x quantity (totals decimals with cs_zjews). EntryLine and PendingLine
// rewrite line rowId (PendingLine makes it the current operator's and recomputes the return's
// amounts), NewBasketRow appends a basket row, BasketRow rewrites basket row rowId. value = the row's id.
TDocOutcome savePurchaseReturnLine(TLineTarget mode, qint64 rowId, const TReturnLineInput& in);

// ---- Goods picker ------------------------------------------------------------------------------

// The picker's list filter for the return's supplier: with cs_ct on only goods on a purchase receipt
// of the supplier, with cs_kc off only goods in stock. Read pages with inboundGoodsPage.
TGoodsPickFilter purchaseReturnPickFilter(const QString& supplier, const QString& categoryCode = QString(),
                                          const QString& searchText = QString());
// Several rows, or a double-click with cs_tmzdsc on: one basket row per goods, one unit at its price
// by cs_cgdj. A goods with less than one unit in stock is refused once for the batch (cs_kc off) or
// asked about once for the batch (on; No skips those goods). value = the rows added.
TDocOutcome purchaseReturnPickerAdd(const QStringList& goods);
// "确定(F5)": the basket becomes lines of the entry document (the operator's lines moved off a number
// another operator's lines use) or, with pendingNumber, of that pending return (its amounts
// recomputed); the basket is emptied. value = the lines written.
TDocOutcome commitPurchaseReturnBasket(TEntryDoc* entry, const QString& pendingNumber = QString());

// ---- Audit ----------------------------------------------------------------------------------------

// checkDj: no lines: NoLines; already audited: only pending leftovers of the number go; a shortage
// is asked (cs_kc on, No stops) or shown (off); then audited and posted in one transaction.
AuditResult checkPurchaseReturn(const QString& number);
// "审核数据": the hook, then checkPurchaseReturn, for every number in order; a refused return does
// not stop the others. value = the number posted.
TDocOutcome auditPurchaseReturnList(const QStringList& numbers);

// The audit-confirmation dialog "单据审核确认" (returnAuditView: amounts shown positive, paid is
// the amount received back).
TDocAuditView purchaseReturnAuditView(const QString& number);
// "审核通过(F5)": stores th_sfje = −received and the note (safeTextLite, 200) and audits, all in one
// transaction. No lines: stopped; the hook's refusal: refused with its text; a shortage as
// checkPurchaseReturn. value "posted" or "already".
TDocOutcome auditPurchaseReturnWithDialog(const QString& number, double received, const QString& note);

// After a change of a pending return's lines: th_yfje = −(all its lines), and th_sfje the same unless
// cs_cgje is on.
void updateReturnPendingAmounts(const QString& number);

// ---- Lists --------------------------------------------------------------------------------------------

// Pending tab (Q_Shdj, Q_Shsp): pending returns whose supplier matches supplierText and whose
// number or note matches keyText; the lines of one pending return.
void openPurchaseReturnPending(const QString& supplierText, const QString& keyText, TSharedQuery* q = nullptr);
void openPurchaseReturnPendingLines(const QString& number, TSharedQuery* q = nullptr);
// Query tab over audited returns dated from .. to; key: number or supplier ("供货商/单据号：").
// Document list Q_Thd (amounts as stored, negative) and its lines Q_Thsp2; summary per goods
// Q_GoodsHZ (base quantities) and the goods' "ct" ledger rows Q_GoodsListTh; detail Q_GoodsList.
// Ledger rows carry sl = −gl_sl and zje = −gl_zje (positive).
void openPurchaseReturnDocList(const QString& from, const QString& to, const QString& key, TSharedQuery* q = nullptr);
void openPurchaseReturnDocLines(const QString& number, TSharedQuery* q = nullptr);
void openPurchaseReturnSummary(const QString& from, const QString& to, const QString& key, TSharedQuery* q = nullptr);
void openPurchaseReturnGoodsRows(const QString& goods, const QString& from, const QString& to, const QString& key,
                                 TSharedQuery* q = nullptr);
void openPurchaseReturnDetail(const QString& from, const QString& to, const QString& key, TSharedQuery* q = nullptr);

// ---- Printing ------------------------------------------------------------------------------------------

struct TReturnWindowPrint
{
    QString supplierName, supplier, date, note;
    double payable = 0;  // "应收金额：" as shown
    double received = 0; // "实收金额："
};
// The entry print (cgth.fr3 with the purchase-price right, else cgth2.fr3) from the window's fields,
// or a saved return's (setPrinPara3) when window is null.
TDocPrintJob purchaseReturnPrintJob(const QString& number, const TReturnWindowPrint* window = nullptr);
