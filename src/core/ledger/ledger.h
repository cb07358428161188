#pragma once
// The two running ledgers: the stock ledger jxc_goodslist (stock, moving-average cost and stock
// value after every movement of a goods item) and the partner ledger jxc_ysyfk (what a customer
// owes or what is owed to a supplier after every row). Every routine here runs inside one
// transaction (a savepoint when the caller already holds one), binds every value, and walks only
// the rows of one goods item or one partner from the given date on.
#include "core/db/dbo.h"
#include "core/db/sqlquery.h"

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <vector>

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

// The decimals a stock-ledger walk rounds to: quantities, money, totals (the parameters).
struct TStockDecimals
{
    int qty = 0;
    int money = 0;
    int total = 0;
    static TStockDecimals current();
};

// The running state of a goods item's stock-ledger walk after a row: stock, stock value, average.
struct TStockRunning
{
    double stock = 0;
    double value = 0;
    double average = 0;
};

// One row of the walk: from the state before the row (kind flag, quantity, amount and price of the
// row) the state after it, as every recompute of the ledger works it out.
void stockLedgerStep(TStockRunning& state, const QString& flag, double qty, double amount, double price,
                     const TStockDecimals& decimals);

// The average a walk starts from when nothing is dated before it: the goods record's average,
// unless the first row walked was walked before (its stored stock is what it moves), whose stored
// average is kept; stock and average are the first row's stored gl_kc and gl_pjjj.
double stockWalkOpeningAverage(double goodsAverage, const QString& flag, double qty, const QVariant& storedStock,
                               const QVariant& storedAverage, const TStockDecimals& decimals);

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


// ---------------------------------------------------------------------------------------------
// Held ledgers: for a batch that takes many rows out of the ledgers in one transaction (the cancel
// of every document after a stocktaking). The rows of the goods items (partners) concerned are
// read once from a date on; each removal recomputes the later rows in memory exactly as
// StockLedgerRecalc::run (PartnerBalanceRecalc::run) would in the books at that moment, and
// write() sends every row that ended up changed once, in sets.

class TStockLedgerHeld
{
public:
    // The goods record as the books would hold it now: g_kc and g_pjjj as read or last written
    // (NULL stays NULL until written).
    struct Goods
    {
        bool exists = false;
        QVariant stock;
        QVariant average;
        bool recomputed = false; // g_kc, g_pjjj and g_hyj are written back
        double hyj = 0;
        int purchaseCount = 0; // added to g_cgpl
        int saleCount = 0;     // added to g_xspl
        bool purchaseCounted = false;
        bool saleCounted = false;
    };

    // Reads the rows of the goods dated from or later, each goods item's last row before from,
    // and the goods records.
    void load(const QStringList& goods, const QString& from);
    // The held record of a goods item (one that load did not name has none).
    Goods& goods(const QString& sn);
    bool holds(qint64 rowId) const { return m_where.contains(rowId); }
    // StockLedgerRecalc::run(rowId, true): the goods item's rows from the row's date on
    // recomputed without it, the row taken away, the goods record set from the last row.
    void removeAndRecompute(qint64 rowId);
    // A row taken away without a recompute (deleted with its document).
    void remove(qint64 rowId);
    // Writes the changed rows' running columns and the goods records recomputed (with their
    // counters). The removed rows are deleted by the caller, with their documents.
    void write();
    qint64 rowsChanged() const;

private:
    // gl_sqsl, gl_sqje, gl_pjjj, gl_kc, gl_kczje with their NULLs (bit i set: column i is NULL)
    struct Running
    {
        double v[5] = {0, 0, 0, 0, 0};
        unsigned char nulls = 0;
        bool same(const Running& o) const;
    };
    struct Row
    {
        qint64 id = 0;
        QString flag, date;
        double qty = 0, amount = 0, price = 0;
        Running now, read; // as the recomputes leave it, as read
        bool removed = false;
    };
    struct Ledger
    {
        std::vector<Row> rows; // from the date on, by gl_kdrq then id
        bool hasBefore = false;
        QVariant before[3]; // gl_kc, gl_pjjj, gl_kczje of the last row before the date
        Goods goods;
    };
    // The state after the last row dated before date, or false when there is none.
    bool openingBefore(const Ledger& l, const QString& date, TStockRunning* state) const;

    QHash<QString, Ledger> m_ledgers;
    QHash<qint64, QString> m_where; // row id -> goods
    TStockDecimals m_decimals;
};

class TPartnerLedgerHeld
{
public:
    // Reads the rows of each partner (kind and code) dated from its date on, and its last row
    // before that date.
    struct Start
    {
        QString kind, partner, from;
    };
    void load(const QList<Start>& partners);
    // The rows of the document number held (of any partner) taken away.
    void removeDocument(const QString& djh);
    // PartnerBalanceRecalc::run(partner, kind, from) on the held rows.
    void recompute(const QString& partner, const QString& kind, const QString& from);
    // Writes the changed balances and the partners' closing balances.
    void write();

private:
    struct Row
    {
        qint64 id = 0;
        QString date, djh;
        double qc = 0, yf = 0, sf = 0;
        QVariant balance, read; // k_ljje as the recomputes leave it, as read
        bool removed = false;
    };
    struct Ledger
    {
        std::vector<Row> rows;
        bool hasBefore = false;
        QVariant before;
        bool recomputed = false;
        double closing = 0;
    };
    static QString keyOf(const QString& kind, const QString& partner) { return kind + QLatin1Char('\x1f') + partner; }

    QHash<QString, Ledger> m_ledgers;
    QHash<QString, QList<QPair<QString, int>>> m_byDocument; // number -> (ledger key, row index)
};
