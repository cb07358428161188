#pragma once
// Small rules the production and purchase-return roads share: amounts by the totals decimals, the
// save confirmation, typed search text, the audit of a list, and the writing of a line dialog's
// values into a document line or a basket row.
#include "core/documents/docentry.h"
#include "core/documents/purchase.h"

#include <QString>
#include <QStringList>
#include <functional>

// The amount rounded to the totals decimals when cs_zjews is on, unchanged otherwise.
double amountByTotals(double amount);
QString goodsBaseUnit(const QString& goods);
// The inclusive end of a date range as compared with stored texts.
QString endOfDayText(const QString& to);
// A typed search text as a bound "contains" pattern (safeText applied, wildcards escaped).
QString typedContains(const QString& typed);
// The partner box of a list as a bound "contains" pattern: "全部供货商" and "当前供货商" (the customer
// forms for customers) match every supplier, any other text as typedContains.
QString supplierSearchPattern(const QString& typed);
QString customerSearchPattern(const QString& typed);
// The condition " and <column> like ?" of a list's name filter, with its pattern appended to args
// (typedContains); nothing for an empty text.
QString typedContainsClause(const QString& column, const QString& typed, SqlArgs& args);
// A setting that is off in words: "0" or "False".
bool textParamOff(const QString& column);
// cs_shdj: save and audit at once; an empty text counts as on, only "0" and "False" are off.
bool auditAtSave();
// The confirmation asked before a save; queryTab names the tab where an audit can be cancelled.
QString saveQuestion(bool atOnce, const QString& queryTab);
// The department condition of a list: " and <column> like ?" with part of a department name bound
// into args, nothing for an empty field.
QString deptNameClause(const QString& column, const QString& dept, SqlArgs& args);
// The audit of a pending document of a kind that posts in one step: nothing for no header
// (NoLines) or an audited one (AlreadyAudited); the audit hook's refusal is shown; then post runs in
// one transaction (false: refused, rolled back) and a refusal or failure is shown and rolls all back.
// before (when given) asks its questions ahead of the transaction; false stops (Refused).
AuditResult auditInTransaction(const TDocKind& k, const QString& number, const std::function<bool()>& post,
                               const std::function<bool()>& before = {});
// "审核数据": audit runs for every number in list order; value = the number posted.
TDocOutcome auditEach(const QStringList& numbers, const std::function<AuditResult(const QString&)>& audit);

// Several goods into the operator's basket at once (a picker's multiple choice): one row of one
// base unit per goods at priceOf(goods). Goods with less than one unit in stock are refused once for
// the batch (negativeAllowed false: refusedText shown) or asked about once (askedText; No skips
// them). value = the rows added.
TDocOutcome addBasketRowsTestingStock(const QStringList& goods, bool negativeAllowed, const QString& refusedText,
                                      const QString& askedText, const std::function<double(const QString&)>& priceOf);

// Where a line dialog writes its values.
enum class TLineTarget
{
    EntryLine,    // a line of the entry document
    PendingLine,  // a line of a pending document: it becomes the current operator's
    NewBasketRow, // a new row of the operator's basket
    BasketRow     // a row of the basket
};
// Inside the transaction of a line dialog's write: a pending line whose document was audited or
// deleted meanwhile is refused (pendingLineRefusal, stale), so is an entry line that is a saved
// document's (savedEntryLineRefusal); done otherwise.
TDocOutcome checkLineTarget(const TDocKind& k, TLineTarget target, qint64 rowId);
// The target of a line dialog's mode text: tag ("scrk", "cgth") the entry line, tag + "_add" a new
// basket row, tag + "_modi" a basket row, tag + pendingSuffix a pending line; false for another text.
bool lineTargetFromMode(const QString& mode, const QString& tag, const QString& pendingSuffix, TLineTarget* target);

struct TLineValues
{
    QString goods;
    double price = 0;
    double qty = 0;
    double amount = 0;
    QString remark;
    double factor = 1;
    QString unit;
    QString barcode;
};
// What a line dialog shows for a target: the goods panel and units as the purchase line dialog's
// (partNo unused), the given price and quantity for a new row, else the stored price, quantity,
// remark and unit of line rowId (columns prefix + "_dj", "_sl") or basket row rowId; the amount is
// quantity x price by the totals rule.
TPurchaseLineInit lineDialogInit(TLineTarget target, const QString& goods, const QString& linesTable, const QString& prefix,
                                 qint64 rowId, double newPrice, double newQty);

// Writes the values into row rowId of the line table (columns prefix + "_dj", "_sl", "_zje",
// "_zsl") or of the basket; value: the row's id.
QString writeLineValues(TLineTarget target, const QString& linesTable, const QString& prefix, qint64 rowId,
                        const TLineValues& v);

// "确定(F5)" of a picker: the operator's basket becomes lines of the entry document (the operator's
// lines first moved off a number another operator's lines use) or, with pendingNumber, of that
// pending document, whose amounts recompute then updates; the basket is emptied. lineColumns and
// basketValues name the columns of the line table and what each takes from the basket, the first
// being the number. value = the lines written; stopped for an empty basket. A pending document
// audited or deleted meanwhile is refused (pendingDocumentRefusal) and nothing is written.
TDocOutcome commitBasketLines(const TDocKind& k, TEntryDoc* entry, const QString& pendingNumber, const QString& lineColumns,
                              const QString& basketValues, const std::function<void(const QString&)>& recompute);
