#pragma once
// Year-end settlement: the books are closed up to a date. One summary row per document kind goes
// into jxc_nj; every document, line, log entry and registration dated on or before the date is
// deleted; the stock ledger keeps one carried-forward opening row ('qc') per goods item and the
// partner ledger one carried-forward row per partner with a balance, so that stock, average
// costs and balances after the date stay exactly as they were.
//
// The whole settlement is one transaction: a failure anywhere leaves the database as it was.
#include "core/db/pagedquery.h"

#include <QDate>
#include <QString>

// The end of the settled day as the text every date is compared with: "yyyy-MM-dd 23:59:59".
QString settlementLimit(const QString& date);
// The date the window proposes: 31 December of the year before today's.
QDate defaultSettlementDate(const QDate& today = QDate::currentDate());
// True when some settlement already reached the date or a later one.
bool isAlreadySettled(const QString& date);

// The date ("yyyy-MM-dd") of the last settlement, "" when the books were never settled. A
// settlement whose summary rows were all empty (and deleted) still shows in its carried-forward
// ledger rows.
QString lastSettlementDate();

// A settled period is closed: a document dated on or before the last settlement date would mix
// into the carried-forward rows. "" when the document with the number in the header table
// (jxc_jhd, jxc_lsxsd, jxc_scrkd ...) may be audited (cancel: have its audit cancelled), else
// the refusal naming the settlement date.
QString closedPeriodRefusal(const QString& header, const QString& djh, bool cancel);
// The same for a document number and its date as the window has them.
QString closedDateRefusal(const QString& djh, const QString& date, bool cancel);

// Runs the settlement for the date ("yyyy-MM-dd") in one transaction; throws DbError (after
// rolling back) on any failure. today is written as the day the settlement was run.
void runSettlement(const QString& date, const QDate& today = QDate::currentDate());

// The summary rows of every settlement made (jxc_nj), the latest year first.
TSelect settlementSummaryList();
