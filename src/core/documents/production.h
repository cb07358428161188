#pragma once
// The production road: production receipts ("SC", sc_flag 1) and production returns ("ST",
// sc_flag -1, "次品返工") in the shared tables jxc_scrkd / jxc_scrksp. Barcode entry, the line
// dialog, the goods picker and its basket, saving, the audit that posts into the stock ledger, the
// pending amounts, the pending and query lists, the change of date, department and note of a pending
// document (shared with the department documents) and the print jobs. The parts every document
// window shares (provisional number, entry lines, deleting pending documents) are in
// core/documents/docentry.h; the basket's own calls (openBasket, deleteBasketRow, clearBasket,
// basketRowCount) are those of core/documents/purchase.h.
//
// Every renumbering moves the current operator's lines only; other operators' lines stay where
// they are. Typed values reach SQL as bound values. Refusals come back as TDocOutcome::refused
// with the exact text to show; questions go through the prompt seam.
#include "core/basicdata/departments.h"
#include "core/documents/deptdocs.h"
#include "core/documents/docentry.h"
#include "core/basicdata/goodspick.h"
#include "core/documents/inboundrules.h"
#include "core/documents/purchase.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class TSharedQuery;

// The descriptor of the receipt ("SC") or the return ("ST").
const TDocKind& productionKind(bool isReturn);
// True for a production return's number ("ST...").
bool isProductionReturnNumber(const QString& number);

// ---- Department panel ------------------------------------------------------------------------

// The department panel (Q_Dept2): departments whose name or code contains filterText, by id.
void openProductionDepartments(const QString& filterText = QString(), TSharedQuery* q = nullptr);
// The entry document's department at activation: the first by id (empty when there is none).
TDepartment defaultDepartment();

// ---- Entry tab -------------------------------------------------------------------------------

// Enter in the barcode field of the receipt window: the text before a full-width comma "，" is the
// code; goods number, main barcode and (cs_fzdw on) a unit's or an extra barcode find the goods.
// The goods' average cost (the unit's own with a unit barcode) is the price. The operator's lines
// move off a number another operator uses; with cs_barcode on a repeated scan raises the line by
// one. value = the line's id. Empty: stopped; unknown: "没有找到与该条码匹配的商品，请检查！".
TDocOutcome scanProductionBarcode(TEntryDoc& doc, const QString& code);

// The entry tab's total field: the sum of the operator's own lines of the number ("总金额：").
double productionEntryTotal(const TDocKind& k, const QString& number);

// "删除" of the entry tab: asks "您确定要删除当前选中的产品吗！", then deletes the line and the
// operator's other lines of the same goods under the number (never another operator's lines).
TDocOutcome deleteProductionEntryLine(const TDocKind& k, qint64 lineId);

using TProductionSaveInput = TDeptDocSaveInput;
using TProductionSaveResult = TDocSaveResult;
// "保存(F5)": refuses no lines ("单据中没有业务发生，不能保存！") and no department ("请选择生产部门！"),
// asks the save or save-and-audit confirmation, takes a number no saved document and no other
// operator's lines use, writes the header (amounts = the operator's own lines, negative for a
// return) and audits at once (cs_shdj, empty counting as on) or logs the pending save.
TProductionSaveResult saveProduction(const TDocKind& k, TEntryDoc& doc, const TProductionSaveInput& in);

// ---- Line dialog -------------------------------------------------------------------------------

// The dialog's modes (gHandOff.mode) name what it writes (core/documents/inboundrules.h):
// lineTargetFromMode(mode, "scrk", "_modi2", &target): "scrk" EntryLine, "scrk_add" NewBasketRow,
// "scrk_modi" BasketRow, "scrk_modi2" PendingLine.

// The caption by the window that opened it ("scrk" or "sctk" in gHandOff.newGoods).
QString productionLineCaption(const QString& newGoods);

// What the dialog shows: the goods panel and units as the purchase line dialog's; price is the
// cost price, partNo is not used.
using TProductionLineInit = TPurchaseLineInit;
TProductionLineInit productionLineInit(TLineTarget mode, const QString& goods, qint64 rowId = 0);
// The cost price of a unit: the goods' g_pjjj for its base unit, the extra unit's own g_pjjj else.
double productionUnitPrice(const QString& goods, const QString& unit);
// Quantity x price, rounded to the totals decimals when cs_zjews is on.
double productionLineAmount(double price, double qty);

struct TProductionLineInput
{
    QString goods;
    double price = 0;
    double qty = 0;
    double amount = 0;
    QString unit; // "" for the base unit
    QString remark;
};
// "确定(F5)": refuses a quantity of 0 or below ("数量不能为0或负数，重新输入！"); the price is stored
// rounded to the money decimals, the amount as typed. EntryLine and PendingLine rewrite line rowId
// (PendingLine makes it the current operator's line and recomputes the document's amounts),
// NewBasketRow appends a basket row, BasketRow rewrites basket row rowId. value = the row's id.
TDocOutcome saveProductionLine(TLineTarget mode, qint64 rowId, const TProductionLineInput& in);

// ---- Goods picker ------------------------------------------------------------------------------

// The goods lists of the picker ("商品清单", "商品列表"): enabled goods but the pseudo goods, most
// often received first; rows carry g_pjjj ("成本价") and g_kc ("库存数"). Use inboundGoodsPage
// with filter.categoryCode for the category tab.
// "加入所选商品" with two or more rows: refuses more than 300 ("批量添加不能超过300行！"); adds one
// basket row of quantity 1 per goods at its rounded average cost. value = the rows added.
TDocOutcome productionPickerAddDirect(const QStringList& goods);
// "确定(F5)": the basket becomes lines (sc_flag 1 or -1) of the entry document (the operator's lines
// moved off a number another operator uses) or, with pendingNumber, of that pending document (its
// amounts recomputed); the basket is emptied. value = the lines written.
TDocOutcome commitProductionBasket(const TDocKind& k, TEntryDoc* entry, const QString& pendingNumber = QString());

// ---- Audit ------------------------------------------------------------------------------------------

// checkDj of both windows. Already audited: nothing (AlreadyAudited). The hook's refusal is shown;
// a return's shortage is asked (cs_kc on) or shown (off). Then, in one transaction: another
// operator's pending document of the number is renumbered (fixDuplicateDjh), the header audited,
// one ledger row per line written, the goods' stock, average and counters updated and each goods
// item's ledger recomputed from its new row, and the log written. Any failure rolls back all.
AuditResult auditProduction(const QString& number);
// "审核数据": audits every number in list order; value = the number posted.
TDocOutcome auditProductionList(const QStringList& numbers);
// "审核单据(&Z)": asks "您确定要审核当前选中的单据吗！" first.
AuditResult auditProductionAsked(const QString& number);

// After a change of a pending document's lines: sc_yfje = sc_sfje = the lines without the pseudo
// goods (negative for a return).
void updateProductionPendingAmounts(const QString& number);

// ---- Lists ----------------------------------------------------------------------------------------

// Pending tab (Q_Scrkdwsh): pending documents of the kind whose number or note contains key.
void openProductionPending(const TDocKind& k, const QString& keyText, TSharedQuery* q = nullptr);
// Its lines (Q_Scrkspwsh), every operator's.
void openProductionPendingLines(const QString& number, TSharedQuery* q = nullptr);

// Query tab over audited documents dated from .. to (inclusive). dept: part of a department name
// ("" for all); key: number (document list) or goods number, name, short code (summary, detail).
// Document list (Q_Scrk11): quantity zsl (receipt: lines' sc_sl as entered; return: −sc_zsl) and
// zje = sc_sfje. Summary (Q_Scrk21): per goods and department, signed base quantities and amounts.
// Detail (Q_Scrk3): the "sc" or "st" ledger rows.
void openProductionDocList(const TDocKind& k, const QString& from, const QString& to, const QString& dept,
                           const QString& key, TSharedQuery* q = nullptr);
void openProductionDocLines(const QString& number, TSharedQuery* q = nullptr); // Q_Scrk12
void openProductionSummary(const TDocKind& k, const QString& from, const QString& to, const QString& dept,
                           const QString& key, TSharedQuery* q = nullptr);
// The summary's lower grid (Q_Scrk22): the goods' lines of the department (deptCode "" for all),
// with scsl = signed base quantity and sczje = the document's sc_sfje.
void openProductionSummaryLines(const TDocKind& k, const QString& goods, const QString& deptCode, const QString& from,
                                const QString& to, TSharedQuery* q = nullptr);
void openProductionDetail(const TDocKind& k, const QString& from, const QString& to, const QString& dept,
                          const QString& key, TSharedQuery* q = nullptr);

// ---- Change of date, department and note (production and department documents) ---------------

struct TModiDateView
{
    bool found = false;
    QString number, kind, date, deptCode, deptName, note;
};
// What the dialog shows for a pending "SC", "ST", "LY" or "LT" document.
TModiDateView modiDateView(const QString& number);
// The number the label shows for the date: the old number for the old date, else the next of the
// line table of the kind.
QString modiDateNumber(const QString& oldNumber, const QString& oldDate, const QString& date);
// "保存(F5)": header and all its lines move to the proposed number (the next one of the line table
// when the date changed and another operator's lines use it), with the department, date and note
// (safeText, at most 100 characters). Refuses a missing department ("请选择部门！") and a document
// audited or deleted meanwhile (pendingDocumentRefusal). value = the number the document has now.
TDocOutcome saveModiDate(const QString& oldNumber, const QString& proposedNumber, const QString& date,
                         const QString& deptCode, const QString& note);

// ---- Printing ----------------------------------------------------------------------------------------

// Entry print (setPrinPara): scrkd.fr3 or sctkd.fr3 with the entry tab's date, department and note.
TDocPrintJob productionEntryPrintJob(const TDocKind& k, const QString& number, const QString& date,
                                     const QString& deptName, const QString& note);
// A saved document (setPrinPara2): the template by the number's prefix, variables of kind "scrk".
TDocPrintJob productionPrintJob(const QString& number);
// The list templates (scrk*, sctk*) take inboundListPrintVariables (core/reports/inboundstats.h).
