#pragma once
// Cancel of audit: each routine returns an audited document to pending and takes every trace of
// its posting out of the stock ledger, the goods records and (purchases and sales) the partner
// ledger. Refusals and questions go through the prompt (core/common/prompt.h). The writes run in one
// transaction: a failure leaves the document audited and the books as they were, and says why.
// gHandOff.unpostResult becomes "ok" only after a completed cancel; gHandOff.context "kcpd"
// (the stocktaking's batch cancel) skips the confirmation question.
#include "core/ledger/stockcheck.h"
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

void unpostPurchaseReceipt(const QString& djh);  // "CJ"
void unpostPurchaseReturn(const QString& djh);   // "CT"
void unpostProductionReceipt(const QString& djh); // "SC"
void unpostProductionReturn(const QString& djh);  // "ST"
void unpostSale(const QString& djh);              // "XS"
void unpostSalesReturn(const QString& djh);       // "XT"
void unpostDeptIssue(const QString& djh);         // "LY"
void unpostDeptReturn(const QString& djh);        // "LT"
void unpostStocktaking(const QString& djh);       // "PD"

// The routine of a document number's prefix (CJ, CT, SC, ST, XS, XT, LY, LT, PD); false when the
// prefix names none.
bool unpostByNumber(const QString& djh);

// The stocktaking batch's cancel of one document of a kind CJ CT SC ST XS XT LY LT, inside the
// batch's transaction: it asks nothing and shows nothing. "" when cancelled, else the refusal (an
// unknown prefix gives one too). shortage: what the operator accepted when the batch asked the
// document's stock shortage before its transaction; a shortage of other goods refuses.
QString unpostInBatch(const QString& djh, const TShortageConsent& shortage);
// The stock shortage question the cancel of djh would ask now ("" when there is none, or the
// kind's cancel asks none); *shortage (when given) takes the goods the question is about.
QString unpostShortageText(const QString& djh, TShortageConsent* shortage = nullptr);

// The stocktaking batch's cancel of many documents (the numbers in their order) inside the batch's
// transaction: each number of a kind CJ CT SC ST XS XT LY LT that is not passed over is cancelled
// as unpostInBatch would cancel it at that point of a one-by-one run (accepted: the consents given
// before the transaction), and the books end as such a run leaves them; the ledgers' later rows
// are worked out in memory and each changed row is written once. A database failure throws (the
// caller's transaction undoes everything). progress(done, total) after each number.
struct TBatchUnpostResult
{
    int cancelled = 0;
    QStringList refusals; // in the order of the numbers
};
TBatchUnpostResult unpostBatch(const QStringList& numbers, const QHash<QString, TShortageConsent>& accepted,
                               const QSet<QString>& passedOver, const std::function<void(int, int)>& progress = {});
