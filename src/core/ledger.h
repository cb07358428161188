#pragma once
// The two running ledgers: the stock ledger jxc_goodslist (stock, moving-average cost and stock
// value after every movement of a goods item) and the partner ledger jxc_ysyfk (what a customer
// owes or what is owed to a supplier after every row). Every routine here runs inside one
// transaction (a savepoint when the caller already holds one), binds every value, and walks only
// the rows of one goods item or one partner from the given date on.
#include "core/dbo.h"
#include "core/sqlquery.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>

// A business refusal raised in the middle of a write (for example a unit factor of 0 on a line):
// the surrounding transaction is rolled back and message() says why, in the program's words.
class LedgerRefusal : public DbError
{
public:
    explicit LedgerRefusal(const QString& message) : DbError(DbFault::General, message) {}
};

// How a stock-ledger row of kind flag moves the stock: +1 its quantity is added, -1 subtracted,
// 0 the stock stays (a kind the recompute does not know).
int stockLedgerSign(const QString& flag);

// The stock-ledger recompute with its statements prepared once, for callers that recompute many
// rows in a row (posting a document, cancelling one). Use it inside a transaction.
class StockLedgerRecalc
{
public:
    // On the account connection, or on db (a set being moved, say).
    explicit StockLedgerRecalc(const QSqlDatabase& db = accountDb());
    // Recomputes the running columns of the entry's goods from the entry's date on, without the
    // entry and then deleting it when removeEntry is true, and copies the last row's stock and
    // average into the goods record. An id that matches no row changes nothing.
    void run(qint64 entryId, bool removeEntry);
    // Rows rewritten by the calls so far (rows whose values did not change are not written).
    qint64 rowsWritten() const { return m_written; }
    qint64 rowsWalked() const { return m_walked; }

private:
    PreparedSql m_entry;
    PreparedSql m_opening;
    PreparedSql m_goodsAvg;
    PreparedSql m_walk;
    PreparedSql m_walkWithout;
    PreparedSql m_update;
    PreparedSql m_delete;
    PreparedSql m_last;
    PreparedSql m_goodsSet;
    qint64 m_written = 0;
    qint64 m_walked = 0;
};

// The partner-ledger recompute with its statements prepared once.
class PartnerBalanceRecalc
{
public:
    explicit PartnerBalanceRecalc(const QSqlDatabase& db = accountDb());
    // See recalcBalances.
    void run(const QString& partnerSn, const QString& kind, const QString& fromDate);
    qint64 rowsWritten() const { return m_written; }

private:
    PreparedSql m_opening;
    PreparedSql m_walk;
    PreparedSql m_update;
    PreparedSql m_customer;
    PreparedSql m_supplier;
    qint64 m_written = 0;
};

// Recomputes the stock ledger of the goods of ledger row entryId from that row's date on; with
// removeEntry "1" as if the row did not exist, deleting it afterwards (any other text keeps it).
void recalcStockLedger(const QString& entryId, const QString& removeEntry);

// k_ljje of the partner's last row dated on or before date ("0" when none); an entryId other
// than "0" (or empty) counts only rows with a smaller id.
QString getBalanceAt(const QString& partnerSn, const QString& kind, const QString& entryId, const QString& date);
// The partner's latest balance rounded to the totals decimals; "0" when the partner has no row.
QString getBalance(const QString& partnerSn, const QString& kind);
// Rewrites k_ljje of every row of the partner dated fromDate or later (in the order k_rq, id)
// from the balance of the last earlier row, and copies the closing balance into kh_lwje
// (kind "kh") or ghs_lwje (kind "ghs").
void recalcBalances(const QString& partnerSn, const QString& kind, const QString& fromDate);

