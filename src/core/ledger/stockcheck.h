#pragma once
// Stock shortage check of a document and the cost prices of a goods item on a date.
#include <QString>
#include <QStringList>
#include <optional>

// Empty when every goods item of the document is covered by its current stock; otherwise the
// message to show: a Yes/No question (title "信息提醒") when negative stock is allowed (cs_kc on),
// a refusal (title "系统提示") when it is not. Kinds: "CJ", "CT", "XS", "XT", "LY", "LT", "SC",
// "ST"; any other kind gives an empty text.
QString checkStockShortage(const QString& djh, const QString& kind);

// Answers a shortage text the way every caller does: an empty text passes; with cs_kc on the
// text is asked and Yes passes; with it off the text is shown and nothing passes.
bool confirmStockShortage(const QString& shortageText);

// No question waits inside a write transaction: the shortage is asked (or shown) before the
// transaction with askStockShortageBefore, and checked again inside it with stockShortageRefusal.
// The question speaks of the document, so a Yes accepts every goods item short at that moment;
// a goods item that falls short afterwards (another operator took its stock) is a new question.
struct TShortageConsent
{
    QStringList goods; // the goods items short when the operator answered Yes
};
// false stops; a Yes fills *consent (nothing short: it stays empty).
bool askStockShortageBefore(const QString& djh, const QString& kind, TShortageConsent* consent);

// Consent to what is short now: for a caller that asked the question itself.
TShortageConsent shortageConsentNow(const QString& djh, const QString& kind);

// Thrown inside the transaction by stockShortageRefusal when, negative stock allowed, a goods item
// the operator has not accepted is short: not a database error, so the handlers that report one let
// it pass, and the transaction rolls back. askAgainOnNewShortage catches it.
struct TNewShortage
{
};

// Inside the transaction: "" when the document may go on. With negative stock not allowed any
// shortage is the refusal. With it allowed a shortage of accepted goods passes, and another goods
// item short throws TNewShortage, or where nobody can be asked (a batch in one transaction,
// askAgain false) is the refusal ("库存在确认之后发生了变化，…").
QString stockShortageRefusal(const QString& djh, const QString& kind, const TShortageConsent& consent,
                             bool askAgain = true);

// stockShortageRefusal where nobody can be asked (askAgain false), for a caller that worked out
// itself which goods items of the document are short now (shortNow, in goods-number order).
QString stockShortageRefusalFor(const QString& kind, const QStringList& shortNow, const TShortageConsent& consent);

// The question again, about the goods items short now that the operator has not accepted (the
// first of them named); a Yes adds them to *consent. Nothing new short: true without a question.
bool askAboutNewShortage(const QString& djh, const QString& kind, TShortageConsent* consent);

// Runs attempt (the transaction of an audit or cancel that checks with stockShortageRefusal); when
// a new shortage ended it, asks again outside the transaction and on Yes runs it again. A No gives
// stopped.
template <typename R, typename Attempt>
R askAgainOnNewShortage(const QString& djh, const QString& kind, TShortageConsent& consent, const R& stopped,
                        Attempt attempt)
{
    for (;;) {
        try {
            return attempt();
        } catch (const TNewShortage&) {
            if (!askAboutNewShortage(djh, kind, &consent))
                return stopped;
        }
    }
}

// Cost per base unit of the goods on the date: the fixed cost g_jj for fixed-cost goods, else the
// ledger average after the last row on or before the date (else of the first later row; a missing
// or "0" value falls back to the goods' g_pjjj). Rounded to the money decimals.
double getCostPrice(const QString& goodsSn, const QString& date);

// The cost as it stood just before ledger row entryId (used when outbound costs are synchronised).
double getCostPriceExcluding(const QString& goodsSn, const QString& date, const QString& entryId);

// The goods' fixed cost g_jj (rounded) when it is kept at a fixed cost, nullopt otherwise.
std::optional<double> fixedCostPrice(const QString& goodsSn);
// The goods' own average g_pjjj as text ("" when none): the cost when the ledger gives none.
QString goodsAverageText(const QString& goodsSn);
