#pragma once
// Year-end settlement: the books are closed up to a date. One summary row per document kind goes
// into jxc_nj; every document, line, log entry and registration dated on or before the date is
// deleted; the stock ledger keeps one carried-forward opening row ('qc') per goods item and the
// partner ledger one carried-forward row per partner with a balance, so that stock, average
// costs and balances after the date stay exactly as they were.
//
// The whole settlement is one transaction: a failure anywhere leaves the database as it was.
#include "core/pagedquery.h"

#include <QDate>
#include <QString>

// The end of the settled day as the text every date is compared with: "yyyy-MM-dd 23:59:59".
QString settlementLimit(const QString& date);
// The date the window proposes: 31 December of the year before today's.
QDate defaultSettlementDate(const QDate& today = QDate::currentDate());
// True when some settlement already reached the date or a later one.
bool isAlreadySettled(const QString& date);

// Runs the settlement for the date ("yyyy-MM-dd") in one transaction; throws DbError (after
// rolling back) on any failure. today is written as the day the settlement was run.
void runSettlement(const QString& date, const QDate& today = QDate::currentDate());

// The summary rows of every settlement made (jxc_nj), the latest year first.
TSelect settlementSummaryList();
