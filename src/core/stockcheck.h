#pragma once
// Stock shortage check of a document and the cost prices of a goods item on a date.
#include <QString>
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
// false stops; *accepted tells whether a shortage was asked and answered Yes.
bool askStockShortageBefore(const QString& djh, const QString& kind, bool* accepted);
// Inside the transaction: "" when the document may go on. A shortage passes only when negative
// stock is allowed and the operator accepted one before; otherwise its text is the refusal (the
// stock changed since the question).
QString stockShortageRefusal(const QString& djh, const QString& kind, bool accepted);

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
