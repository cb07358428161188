#pragma once
// Department returns ("LT", ly_flag -1 in jxc_bmlyd / jxc_bmlysp beside the issues): every return
// line refers to one line of an audited department issue (id2 = the issue line's id, gl_djh2 = the
// issue's number) and comes back into stock at the cost at which it left. Saving, the audit that
// writes the "lt" ledger rows and raises the issue lines' returned quantity (ly_hhsl), the return
// quantity dialog, the picker of open issue lines and its basket, the whole-issue return, the
// write-off of an issue's open remainder as consumed (ly_qxsl), the lists of the window's tabs and
// the prints.
//
// A line is open while ly_sl > ly_hhsl + ly_qxsl. Amounts and quantities of return lines are
// positive; the header's ly_zje and the ledger rows carry the sign. Writes of more than one
// statement run in one transaction; typed values reach SQL as bound values; refusals come back as
// TDocOutcome::refused with the exact text to show, questions go through the prompt seam.
#include "core/documents/deptdocs.h"
#include "core/documents/docentry.h"
#include "core/documents/inboundrules.h"
#include "core/documents/purchase.h"

#include <QList>
#include <QString>
#include <QVariantList>

class TSharedQuery;

const TDocKind& deptReturnKind();

// ---- Entry tab ----------------------------------------------------------------------------------

// The entry total ("总金额：", shown negative by the window): the operator's own lines of the number.
double deptReturnEntryTotal(const QString& number);

using TDeptReturnSaveInput = TDeptDocSaveInput;
using TDeptReturnSaveResult = TDeptDocSaveResult;
// "保存(F5)": refuses no lines ("单据中没有业务发生，不能保存！") and no department ("请选择领用部门！"),
// asks the save or save-and-audit question, takes a number no saved document and no other operator's
// lines use, writes the header (ly_flag -1, ly_zje = -1 x the operator's lines) and audits at once
// (cs_shdj) or logs "增加未审核部门退回单".
TDeptReturnSaveResult saveDeptReturn(TEntryDoc& doc, const TDeptReturnSaveInput& in);

// ---- Audit ----------------------------------------------------------------------------------------

// checkDj: nothing for an audited document (AlreadyAudited) or one without header (NoLines). The
// audit hook's refusal is shown. Then, in one transaction: a settled period is refused, the header
// audited (other pending headers of the number deleted), one "lt" ledger row per line written
// (gl_sl = -ly_zsl, gl_zje = -ly_zje, id2 = the issue line), the goods' stock raised, each row's
// ledger recomputed and the issue lines' ly_hhsl raised by the returned quantity in their unit
// (refused when an issue line would then be returned and written off beyond what was issued),
// and the log written. No stock question: a return only adds stock. Any failure rolls back all.
AuditResult auditDeptReturn(const QString& number);
// "审核单据(&Z)": asks "您确定要审核当前选中的单据吗！" first.
AuditResult auditDeptReturnAsked(const QString& number);

// After a change of a pending return's lines: ly_zje = -1 x the sum of its lines.
void updateDeptReturnPendingAmount(const QString& number);

// ---- Return quantity dialog -------------------------------------------------------------------------

// What the dialog shows: the goods panel, the issue line (its number, quantity, returned quantity,
// unit, factor, barcode, cost) and the quantity and remark of the row the target names (EntryLine,
// PendingLine: line rowId; BasketRow: basket row rowId; NewBasketRow: the issue line's open
// quantity ly_sl - ly_hhsl - ly_qxsl). found false when the issue line or its goods is gone.
struct TDeptReturnLineInit
{
    bool found = false;
    QString g_sn, g_name, gg_name, color_name, g_bz, g_sccs, unit, barcode, issueNumber;
    double g_kc = 0;
    double issueQty = 0;  // ly_sl of the issue line
    double returned = 0;  // its ly_hhsl
    double writtenOff = 0; // its ly_qxsl
    double factor = 1;    // its g_zhxs (0 taken as 1)
    double price = 0;     // its ly_dj
    double qty = 0;
    QString remark;
    // What may still come back: issued less returned less written off as consumed.
    double open() const { return issueQty - returned - writtenOff; }
};
TDeptReturnLineInit deptReturnLineInit(TLineTarget target, qint64 issueLineId, qint64 rowId);

// "确定(F5)": refuses a quantity of 0 or below ("数量不能为0或负数，重新输入！") and more than the
// issue line's ly_sl - ly_hhsl - ly_qxsl ("退回数量不能大于剩余数量！"); writes quantity, cost, amount (cost x
// quantity by the totals rule), remark, base quantity, factor, unit and barcode into the target row
// (a new basket row also gets the goods, ghs_sn = the issue line, t_zp = the issue); a pending line
// becomes the operator's and its document's amount is recomputed. value = the row's id.
TDocOutcome saveDeptReturnLine(TLineTarget target, qint64 issueLineId, qint64 rowId, double qty, double price,
                               const QString& remark);

// ---- Open issue lines picker ----------------------------------------------------------------------

// Open lines of the department's audited issues (category "" for all goods), by issue and goods.
// Fields: id, g_sn, g_name, dw_name, gg_name, ly_sl, ly_hhsl, gl_djh, color_name.
QStringList openIssueLineFields();
QList<QVariantList> openIssueLinesPage(const QString& dept, const QString& category, const QString& search,
                                       const QString& sortField, bool desc, int offset, int limit);
int openIssueLinesCount(const QString& dept, const QString& category, const QString& search);
// "加入所选商品" with two or more rows: refuses more than 300 ("批量添加不能超过300行！"); one basket
// row per issue line with its open quantity ly_sl - ly_hhsl - ly_qxsl at its cost. value = the rows added.
TDocOutcome addOpenIssueLinesToBasket(const QList<qint64>& issueLineIds);
// The issue line a basket row returns (its ghs_sn), 0 for none.
qint64 basketIssueLine(qint64 basketRowId);
// "确定(F5)": the operator's basket becomes return lines (ly_flag -1, gl_djh2 = t_zp, id2 = ghs_sn) of
// the entry document (moved off a number another operator's lines use) or of the pending return
// pendingNumber (its amount recomputed); the basket is emptied. value = the lines written.
TDocOutcome commitDeptReturnBasket(TEntryDoc* entry, const QString& pendingNumber = QString());

// "整单退回": the entry document's lines are replaced by one return line per open line of the audited
// issue (quantity ly_sl - ly_hhsl - ly_qxsl, amount rounded to the totals decimals); value = the issue's
// department code. Refuses an issue without open lines.
TDocOutcome returnWholeIssue(TEntryDoc& entry, const QString& issueNumber);
// The department (code, name) of a document.
struct TDeptOfDoc
{
    QString de_sn, de_name;
};
TDeptOfDoc deptOfDocument(const QString& number);

// "取消退回": asks "您的操作将取消当前单据所有未退回的商品，..." and writes the issue's open remainder
// off as consumed, in one transaction: ly_qxsl = ly_sl - ly_hhsl less what returns not yet audited
// bring back of the line (never below 0), so that their audit still fits. No ledger row.
TDocOutcome writeOffOpenIssue(const QString& issueNumber);

// ---- Lists ----------------------------------------------------------------------------------------

// Pending tab (Q_Scrkdwsh): pending returns whose number or note contains key; zje = ly_zje.
void openDeptReturnPending(const QString& key, TSharedQuery* q = nullptr);
// Its lines (Q_Scrkspwsh), every operator's.
void openDeptReturnPendingLines(const QString& number, TSharedQuery* q = nullptr);
// Query tab over audited returns dated from .. to; dept: part of the department name ("" for all).
// Documents (number contains key; zje = ly_zje as stored, negative), their lines, the summary per
// goods and department (base quantities, key: goods number, name, short code), its lines (rtsl =
// returned base quantity) and the "lt" ledger rows.
void openDeptReturnDocList(const QString& from, const QString& to, const QString& dept, const QString& key,
                           TSharedQuery* q);
void openDeptReturnDocLines(const QString& number, TSharedQuery* q);
void openDeptReturnSummary(const QString& from, const QString& to, const QString& dept, const QString& key,
                           TSharedQuery* q);
void openDeptReturnSummaryLines(const QString& goods, const QString& deptCode, const QString& from,
                                const QString& to, TSharedQuery* q);
void openDeptReturnDetail(const QString& from, const QString& to, const QString& dept, const QString& key,
                          TSharedQuery* q);
// Tab 4 (Q_Bmlycx1): audited issues with open lines dated from .. to, number or note containing key,
// department name containing dept; zsl, hhsl, dtsl = issued, returned and open base quantities of
// the open lines.
void openIssuesWithOpenLines(const QString& from, const QString& to, const QString& dept, const QString& key,
                             TSharedQuery* q = nullptr);
// Their open lines (Q_Bmlycx2).
void openIssueOpenLines(const QString& issueNumber, TSharedQuery* q = nullptr);

// ---- Printing ---------------------------------------------------------------------------------------

// Entry print: bmthd.fr3 with the entry tab's date, department and note.
TDocPrintJob deptReturnEntryPrintJob(const QString& number, const QString& date, const QString& deptName,
                                     const QString& note);
// A stored return: bmthd.fr3 with the variables of kind "bmly".
TDocPrintJob deptReturnPrintJob(const QString& number);
// A stored issue prints through deptIssuePrintJob (core/documents/deptissue.h).

// ---- Small reads of the window -------------------------------------------------------------------

// The issue line a return line returns (its id2), 0 for none.
qint64 returnLineIssueLine(qint64 returnLineId);
