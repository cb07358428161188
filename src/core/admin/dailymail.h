#pragma once
// What the daily report mail reads and writes: its settings (jxc_email) and the rows of its four
// sheets.
#include "core/db/sqlquery.h"

#include <QDate>
#include <QList>
#include <optional>

struct TDailyMailSettings
{
    int kind = 0;       // e_lx: 0 none, 1 own server, 2 public mailbox
    QString email;      // trimmed
    QString smtp;
    QString code;       // the mailbox's authorisation code
    QString sentOn;     // e_date: the day the mail went last ("yyyy-MM-dd")
    bool sheets[4] = {false, false, false, false}; // e_fj1..e_fj4
};
// The settings row; nullopt when there is none.
std::optional<TDailyMailSettings> dailyMailSettings();
// The mail went on the day.
void markDailyMailSent(const QString& day);

// The rows of a sheet, by column: 0 the audited sales of known customers per goods item with the
// goods' stock, 1 the issue rows (sales and department issues) and 2 the receipt rows (purchases
// and production) of the stock ledger, newest first, each of the day before today; 3 every enabled
// goods item with its class name, stock values and second-unit stock.
QList<TRecord> dailyMailSheetRows(int sheet, const QDate& today);
