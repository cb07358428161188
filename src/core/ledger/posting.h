#pragma once
// Posting of audited purchase receipts, purchase returns, sales and sales returns into the partner
// ledger and the stock ledger, the audit that sets a document to audited and posts it, and the
// settlement of a paid amount that differs from the amount due.
//
// Every routine runs in one transaction (a savepoint inside a caller's): a failure anywhere,
// including a line whose unit factor is 0 or less (LedgerRefusal), leaves the database as it was.
#include <QString>
#include <vector>

struct TShortageConsent;

// Each writes the partner-ledger row and recomputes the partner's balances from the document
// date, copies the lines into the stock ledger, updates the goods and recomputes each goods
// item's ledger from the new row on, and writes the log. The header must exist (LedgerRefusal
// otherwise); the caller has set it to audited.
void postPurchaseReceipt(const QString& djh);
void postPurchaseReturn(const QString& djh);
void postSale(const QString& djh);
void postSalesReturn(const QString& djh);

// The largest id of the stock ledger (0 when it is empty): the rows a posting writes next have
// larger ids.
qint64 lastLedgerId();
// A stock-ledger row a posting has just written, as the goods' update after it reads it.
struct TNewLedgerRow
{
    qint64 id;
    QString goods;
    double qty;
    double amount;
    double price;
};
// The document's ledger rows after id afterId, the pseudo goods left out, by id.
std::vector<TNewLedgerRow> newLedgerRows(const QString& djh, qint64 afterId);

// Amounts of a document whose paid amount may differ from the amount due. Named members, so that
// callers write {.payable = .., .paid = ..} and cannot swap the two by mistake.
struct PurchaseAmounts
{
    double payable = 0;
    double paid = 0;
};
struct SaleAmounts
{
    double receivable = 0;
    double received = 0;
};

// Settlement mode 0 with a paid amount other than the amount due: with cs_xsjgts "1" the
// difference goes onto the document's line of goods "00000000" (added when missing); with "0" it
// is spread over the lines with a quantity above 0 (gift lines excepted for sales): an equal share
// off each line that can carry it, the rounding remainder and the shares of smaller lines off the
// largest line, so that the lines add up exactly to the paid amount; their prices are recomputed
// and the header's amounts set to that total. Nothing when the amounts are equal.
void applyPurchasePaidDifference(const QString& djh, const PurchaseAmounts& amounts);
void applySalePaidDifference(const QString& djh, const SaleAmounts& amounts);

enum class AuditResult {
    Posted,         // set to audited and posted
    AlreadyAudited, // was audited already: only pending leftovers of the number were removed
    NoLines,        // the document has no lines: nothing done
    Refused,        // rolled back; the outcome carries the reason
    Busy,           // other operators held the database and the user chose not to wait on: nothing
                    // was written, the document stays as it was entered (the outcome says why)
};

// What an audit did; a refusal carries its reason, which the window shows (title "系统提示").
struct [[nodiscard]] TAuditOutcome
{
    AuditResult result = AuditResult::Refused;
    QString reason;
    operator AuditResult() const { return result; }
};

// The audit of a saved document, in one transaction: renumbers clashing pending documents of
// other operators (fixDuplicateDjh), sets the header to audited with the current operator as
// checker and today as check date (in settlement mode 0 the discount becomes due − paid for
// receipts and sales), removes leftover pending headers of the number and posts the document.
// Questions the window asks first (the shortage check, the prepaid-balance warning) come before
// this call, after the window's own fixDuplicateDjh.
TAuditOutcome auditPurchaseReceipt(const QString& djh);
TAuditOutcome auditPurchaseReturn(const QString& djh);
TAuditOutcome auditSale(const QString& djh);
// The same after the shortage question (askStockShortageBefore): inside the transaction the stock
// is checked against what the operator accepted, and a goods item short since throws TNewShortage.
TAuditOutcome auditPurchaseReturn(const QString& djh, const TShortageConsent& consent);
TAuditOutcome auditSale(const QString& djh, const TShortageConsent& consent);
TAuditOutcome auditSalesReturn(const QString& djh);
