/*
 * Recomputes the stock ledger (jxc_goodslist) and the partner ledger (jxc_ysyfk) from a given date
 * on, and keeps the goods, customer and supplier records in step with each ledger's last row. The
 * stock walk is stockLedgerStep. Each row takes the running stock and value before it and the
 * running average, stock and value after it. The partner walk adds opening, due and paid amounts
 * into a running balance. StockLedgerRecalc and PartnerBalanceRecalc read and write the database
 * row by row, inside the transaction that recalcStockLedger and recalcBalances open.
 * TStockLedgerHeld and TPartnerLedgerHeld load many ledgers at once, recompute in memory, and
 * store only what changed when write() is called.
 */
#include "core/ledger/ledger.h"

#include "core/common/rounding.h"
#include "core/admin/session.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <QSqlError>
#include <cmath>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Stock ledger

namespace {

// Each ledger flag maps to a set of these bits through kindBits. A flag found in no list gets 0:
// it neither moves stock nor changes the average.
enum KindBits {
    Inbound = 1,        // quantity added, forms the averaging quantity and value
    Outbound = 2,       // quantity subtracted
    AvgFromValue = 4,   // a non-zero new stock takes |V'/S'|
    AvgFromPrice = 8,   // a new stock of exactly zero takes |price|
    ValueIfPositive = 16, // AvgFromValue only when the quantity is above 0
    PriceIfPositive = 32, // AvgFromPrice only when the quantity is above 0
};

int kindBits(const QString& flag)
{
    // Built once on first use. A flag can appear in several lists and its bits are or-ed together:
    // "cj" ends with Inbound|AvgFromValue|AvgFromPrice, and "bh" with
    // Inbound|ValueIfPositive|PriceIfPositive.
    static const QHash<QString, int> bits = [] {
        QHash<QString, int> h;
        for (const char* k : {"cj", "sc", "pd", "ct", "st", "db", "bh", "cf", "kb", "bs", "by", "jg", "pl", "bf", "wp",
                              "ws", "wt", "qc", "hh"})
            h[QString::fromLatin1(k)] |= Inbound;
        for (const char* k : {"xt", "lt", "xs", "ly", "dh", "jh"})
            h[QString::fromLatin1(k)] |= Outbound;
        for (const char* k : {"cj", "ct", "jg", "sc", "st", "qc", "db", "kb", "ws", "pd"})
            h[QString::fromLatin1(k)] |= AvgFromValue;
        for (const char* k : {"bh", "cf"})
            h[QString::fromLatin1(k)] |= ValueIfPositive;
        for (const char* k : {"cj", "ct", "jg", "sc", "st", "kb", "ws", "pd"})
            h[QString::fromLatin1(k)] |= AvgFromPrice;
        for (const char* k : {"db", "bh", "cf"})
            h[QString::fromLatin1(k)] |= PriceIfPositive;
        return h;
    }();
    return bits.value(flag, 0);
}

// One ledger row as read by StockLedgerRecalc::run. The stored running columns stay QVariant so
// that a NULL is told apart from 0 when deciding whether to write.
struct WalkRow
{
    qint64 id = 0;
    QString flag;
    double qty = 0;
    double amount = 0;
    double price = 0;
    QVariant before[5]; // gl_sqsl, gl_sqje, gl_pjjj, gl_kc, gl_kczje as stored
};

// A partner-ledger row's balance from the balance before it and the row's opening, due and paid
// amounts (added in this order, as every walk of the ledger adds them).
double balanceAfter(double before, double qc, double yf, double sf)
{
    // Example: before 100, qc 0, yf 50 and sf 30 give 120.
    return qc + before + yf - sf;
}

bool sameValue(const QVariant& stored, double value)
{
    // A stored NULL never matches, so a NULL column is always rewritten. Numbers must match
    // exactly, with no tolerance.
    return !stored.isNull() && stored.toDouble() == value;
}

int totalsDecimals()
{
    // With cs_zjews on, totals use cs_jews decimals; otherwise they use the cs_xsws count.
    return gParams.on(QStringLiteral("cs_zjews")) ? gParams.cs_jews.toInt() : gParams.cs_xsws;
}

// Column order is the order in which WalkRow is filled: 0 id, 1–4 flag, quantity, amount and
// price, 5–9 the five stored running columns.
const QString kWalkColumns = QStringLiteral(
    "select id,gl_flag,gl_sl,gl_zje,gl_dj,gl_sqsl,gl_sqje,gl_pjjj,gl_kc,gl_kczje from jxc_goodslist ");

} // namespace

int stockLedgerSign(const QString& flag)
{
    const int bits = kindBits(flag);
    // Inbound is tested first. A flag that is in neither list gives 0.
    return (bits & Inbound) ? 1 : (bits & Outbound) ? -1 : 0;
}

TStockDecimals TStockDecimals::current()
{
    return {gParams.cs_cbjs, gParams.cs_xsws, totalsDecimals()};
}

// Advances the running state over one row. Inbound rows add the quantity and may reset the
// average, either from the value or from the price. Outbound rows only subtract. The value is
// always derived again as average times stock and is never carried forward.
void stockLedgerStep(TStockRunning& state, const QString& flag, double qty, double amount, double price,
                     const TStockDecimals& decimals)
{
    double S = state.stock;
    double V = state.value;
    double A = state.average;
    const double x = qty;
    const int bits = kindBits(flag);
    double S2 = 0; // averaging quantity
    if (bits & Inbound) {
        S2 = S;
        double V2 = V;
        double x2 = x;
        double z2 = amount;
        // When a row moves stock across zero, the averaging uses magnitudes. Example: S=-5, V=-25,
        // x=10 and amount 80 give S2=15 and V2=105, so A=7, the new S=5 and V=35.
        if ((x > 0 && S < 0) || (x < 0 && S > 0)) {
            S2 = std::fabs(S2);
            V2 = std::fabs(V2);
            x2 = std::fabs(x2);
            z2 = std::fabs(z2);
        }
        S = S + x;
        S2 = S2 + x2;
        V2 = V2 + z2;
        // Same-sign example on a "cj" row: S=10 and V=50, plus x=10 with amount 70, give S2=20,
        // V2=120, A=6 and V=120.
        const bool fromValue = (bits & AvgFromValue) || ((bits & ValueIfPositive) && x > 0);
        if (fromValue && S != 0 && S2 != 0) {
            // S is rounded before the zero test, so a residue below the quantity precision counts
            // as zero here and in the price rule below.
            S = roundTo(S, decimals.qty);
            if (S != 0)
                A = std::fabs(V2 / S2);
        }
        const bool fromPrice = (bits & AvgFromPrice) || ((bits & PriceIfPositive) && x > 0);
        // Applies only when stock lands on zero while the averaging quantity does not. Example:
        // S=-10 and x=10 leave S=0 but S2=20, so A=|price|.
        if (fromPrice && S == 0 && S2 != 0)
            A = std::fabs(price);
    } else if (bits & Outbound) {
        // An outbound row leaves the average as it was.
        S = S - x;
    }
    A = roundTo(A, decimals.money);
    S = roundTo(S, decimals.qty);
    // A stock of zero has zero value whatever the average, so the average itself survives a
    // sell-out.
    V = (S == 0) ? 0.0 : roundTo(A * S, decimals.total);
    state = {S, V, A};
}

double stockWalkOpeningAverage(double goodsAverage, const QString& flag, double qty, const QVariant& storedStock,
                               const QVariant& storedAverage, const TStockDecimals& decimals)
{
    // Nothing dated earlier: the walk starts at the goods' first row, from the goods record's
    // average. Once that row has been walked, the record holds the ledger's own result (the last
    // row's average), and starting from it again would give the first row another cost on every
    // recompute: a first row already walked (its stock after it is what it moves) keeps the
    // opening it was given. A row that sets the average does not depend on it.
    const int bits = kindBits(flag);
    // Unknown kinds move nothing, so after is 0. Only a "qc" row with stored stock 0 can then keep
    // its stored average.
    const double moved = (bits & Inbound) ? qty : (bits & Outbound) ? -qty : 0.0;
    const double after = roundTo(moved, decimals.qty);
    // An opening row of no stock (a goods item sold out when the books were settled) carries the
    // average it had; with nothing moved, nothing else can give it back.
    const bool emptyOpening = after == 0 && flag == QLatin1String("qc") && sameValue(storedStock, 0);
    // Example: a first inbound row of qty 10 whose stored gl_kc is 10 and gl_pjjj is 4.5 returns
    // 4.5. If its stored gl_kc were 12 or NULL, the goods record's average is used.
    if ((emptyOpening || (after != 0 && sameValue(storedStock, after))) && !storedAverage.isNull())
        return storedAverage.toDouble();
    return goodsAverage;
}

// Every statement is prepared once, so run can be called for many entries on one connection.
// m_opening and m_walk split the ledger at the entry's date, and rows sharing a date are ordered
// by id.
StockLedgerRecalc::StockLedgerRecalc(const QSqlDatabase& db)
    : m_entry(QStringLiteral("select g_sn,gl_kdrq from jxc_goodslist where id=?"), db),
      m_opening(QStringLiteral("select gl_kc,gl_pjjj,gl_kczje from jxc_goodslist where g_sn=? and gl_kdrq<? "
                               "order by gl_kdrq desc,id desc limit 1"), db),
      m_goodsAvg(QStringLiteral("select g_pjjj from jxc_goods where g_sn=?"), db),
      m_walk(kWalkColumns + QStringLiteral("where g_sn=? and gl_kdrq>=? order by gl_kdrq,id"), db),
      m_walkWithout(kWalkColumns + QStringLiteral("where g_sn=? and gl_kdrq>=? and id<>? order by gl_kdrq,id"), db),
      m_update(QStringLiteral("update jxc_goodslist set gl_sqsl=?,gl_sqje=?,gl_pjjj=?,gl_kc=?,gl_kczje=? where id=?"), db),
      m_delete(QStringLiteral("delete from jxc_goodslist where id=?"), db),
      m_last(QStringLiteral("select gl_kc,gl_pjjj from jxc_goodslist where g_sn=? order by gl_kdrq desc,id desc limit 1"), db),
      m_goodsSet(QStringLiteral("update jxc_goods set g_kc=?,g_pjjj=?,g_hyj=? where g_sn=?"), db)
{
}

// Recomputes one goods item's ledger from the date of the given row on. With removeEntry, the row
// is left out of the walk and deleted afterwards.
void StockLedgerRecalc::run(qint64 entryId, bool removeEntry)
{
    QString goods;
    QString date;
    {
        QSqlQuery& q = m_entry.exec({entryId});
        if (!q.next()) {
            q.finish();
            return; // no such row: nothing to recompute
        }
        goods = q.value(0).toString();
        date = q.value(1).toString();
        q.finish();
    }

    const TStockDecimals decimals = TStockDecimals::current();

    // State just before the entry's date: only rows of strictly earlier dates count, so every
    // row of that day is walked again.
    double S = 0;
    double V = 0;
    double A = 0;
    // With no earlier row, the walk starts from zero stock and value, and the opening average is
    // chosen below.
    bool earlierRow = false;
    {
        QSqlQuery& q = m_opening.exec({goods, date});
        if (q.next()) {
            S = q.value(0).toDouble();
            A = q.value(1).toDouble();
            V = q.value(2).toDouble();
            earlierRow = true;
        }
        q.finish();
    }

    // Read the affected rows once, then write them back.
    std::vector<WalkRow> rows;
    {
        // The entry is filtered out in SQL, so the walk already treats the ledger as if the entry
        // were gone.
        QSqlQuery& q = removeEntry ? m_walkWithout.exec({goods, date, entryId}) : m_walk.exec({goods, date});
        while (q.next()) {
            WalkRow r;
            r.id = q.value(0).toLongLong();
            r.flag = q.value(1).toString();
            r.qty = q.value(2).toDouble();
            r.amount = q.value(3).toDouble();
            r.price = q.value(4).toDouble();
            for (int i = 0; i < 5; ++i)
                r.before[i] = q.value(5 + i);
            rows.push_back(std::move(r));
        }
        q.finish();
    }

    if (!earlierRow) {
        const double goodsAverage = m_goodsAvg.value({goods}).toDouble();
        // With no rows left from the date on, the goods record's average stands. Otherwise the
        // first row decides whether its own stored opening is kept.
        A = rows.empty() ? goodsAverage
                         : stockWalkOpeningAverage(goodsAverage, rows.front().flag, rows.front().qty, rows.front().before[3],
                                                   rows.front().before[2], decimals);
    }

    TStockRunning state{S, V, A};
    for (const WalkRow& r : rows) {
        const double beforeS = state.stock;
        const double beforeV = state.value;
        stockLedgerStep(state, r.flag, r.qty, r.amount, r.price, decimals);
        ++m_walked;
        // gl_sqsl and gl_sqje take the stock and value before the row; the other three columns
        // take the state after it. m_walked counts every row visited, and m_written counts only
        // the rows rewritten.
        if (sameValue(r.before[0], beforeS) && sameValue(r.before[1], beforeV) && sameValue(r.before[2], state.average)
            && sameValue(r.before[3], state.stock) && sameValue(r.before[4], state.value))
            continue; // already right: nothing to write
        m_update.run(beforeS, beforeV, state.average, state.stock, state.value, r.id);
        ++m_written;
    }
    // This value is kept for when no ledger row remains. The goods record then takes the walk's
    // final average with stock 0.
    A = state.average;

    // The delete must come after the walk and before m_last, so that the last-row query no longer
    // sees the removed entry.
    if (removeEntry)
        m_delete.exec({entryId});

    // The goods record follows the last row of its ledger.
    double stock = 0;
    {
        QSqlQuery& q = m_last.exec({goods});
        if (q.next()) {
            stock = q.value(0).toDouble();
            A = q.value(1).toDouble();
        }
        q.finish();
    }
    // g_hyj is stock times average, unrounded: for example 20 × 6 gives 120.
    m_goodsSet.exec({stock, A, stock * A, goods});
}

void recalcStockLedger(const QString& entryId, const QString& removeEntry)
{
    bool ok = false;
    // An id that is not a whole number after trimming leaves the books untouched and opens no
    // transaction.
    const qint64 id = entryId.trimmed().toLongLong(&ok);
    if (!ok)
        return; // no row can match
    TransactionGuard tx;
    StockLedgerRecalc engine;
    // Only the exact text "1" removes the entry. The commit is reached only after run returns.
    engine.run(id, removeEntry == QLatin1String("1"));
    tx.commit();
}

// ---------------------------------------------------------------------------------------------
// Partner ledger

PartnerBalanceRecalc::PartnerBalanceRecalc(const QSqlDatabase& db)
    : m_opening(QStringLiteral("select k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? and k_rq<? "
                               "order by k_rq desc,id desc limit 1"), db),
      m_walk(QStringLiteral("select id,k_qcje,k_yfje,k_sfje,k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? "
                            "and k_rq>=? order by k_rq,id"), db),
      m_update(QStringLiteral("update jxc_ysyfk set k_ljje=? where id=?"), db),
      m_customer(QStringLiteral("update jxc_khxx set kh_lwje=? where kh_sn=?"), db),
      m_supplier(QStringLiteral("update jxc_ghsxx set ghs_lwje=? where ghs_sn=?"), db)
{
}

// Rewalks one partner's balances of one kind from fromDate on. It starts from the balance of the
// last row strictly before fromDate, with rows ordered by date then id, and finally sets the
// partner record to the closing balance.
void PartnerBalanceRecalc::run(const QString& partnerSn, const QString& kind, const QString& fromDate)
{
    double B = m_opening.value({kind, partnerSn, fromDate}).toDouble();

    struct Row
    {
        qint64 id;
        double qc, yf, sf;
        QVariant stored;
    };
    std::vector<Row> rows;
    {
        QSqlQuery& q = m_walk.exec({kind, partnerSn, fromDate});
        while (q.next())
            rows.push_back({q.value(0).toLongLong(), q.value(1).toDouble(), q.value(2).toDouble(),
                            q.value(3).toDouble(), q.value(4)});
        q.finish();
    }
    for (const Row& r : rows) {
        B = balanceAfter(B, r.qc, r.yf, r.sf);
        // Rows whose stored balance already matches exactly are not rewritten; a NULL balance
        // always is.
        if (sameValue(r.stored, B))
            continue;
        m_update.run(B, r.id);
        ++m_written;
    }
    // The partner record is set even when no row falls on or after fromDate; it then gets the
    // opening balance. Kinds other than "kh" and "ghs" update no partner record.
    if (kind == QLatin1String("kh"))
        m_customer.exec({B, partnerSn});
    else if (kind == QLatin1String("ghs"))
        m_supplier.exec({B, partnerSn});
}

void recalcBalances(const QString& partnerSn, const QString& kind, const QString& fromDate)
{
    TransactionGuard tx;
    PartnerBalanceRecalc engine;
    engine.run(partnerSn, kind, fromDate);
    tx.commit();
}

QString getBalanceAt(const QString& partnerSn, const QString& kind, const QString& entryId, const QString& date)
{
    const QString id = entryId.trimmed();
    QVariant v;
    // With no entry id, this is the balance after the last row dated on or before date. With an
    // id, only rows with a smaller id count as well.
    if (id.isEmpty() || id == QLatin1String("0")) {
        v = getSqlVariant(QStringLiteral("select k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? and k_rq<=? "
                                         "order by k_rq desc,id desc limit 1"),
                          {kind, partnerSn, date});
    } else {
        v = getSqlVariant(QStringLiteral("select k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? and k_rq<=? "
                                         "and id<? order by k_rq desc,id desc limit 1"),
                          {kind, partnerSn, date, id.toLongLong()});
    }
    if (v.isNull() || !v.isValid())
        return QStringLiteral("0");
    // Unlike getBalance, this figure is not rounded to the totals decimals.
    return numberText(v.toDouble());
}

QString getBalance(const QString& partnerSn, const QString& kind)
{
    // The balance after the last row of the partner's whole ledger of that kind. With no row, it
    // is "0".
    const QVariant v = getSqlVariant(QStringLiteral("select k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? "
                                                    "order by k_rq desc,id desc limit 1"),
                                     {kind, partnerSn});
    if (v.isNull() || !v.isValid())
        return QStringLiteral("0");
    return numberText(roundTo(v.toDouble(), totalsDecimals()));
}

// ---------------------------------------------------------------------------------------------
// Held ledgers

namespace {

// The same value, bit for bit (a NULL only equals a NULL): what the books hold either way.
bool sameStored(const QVariant& a, const QVariant& b)
{
    // Unlike sameValue, a NULL matches a NULL. The bitwise test also tells 0.0 from -0.0, so a
    // zero whose sign changed is still written.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    const double x = a.toDouble();
    const double y = b.toDouble();
    return std::memcmp(&x, &y, sizeof x) == 0;
}

bool rowBefore(const QString& date, qint64 id, const QString& otherDate, qint64 otherId)
{
    // Dates compare as text, so they must share one fixed format for this to follow the calendar.
    // Rows of one date fall back to id order.
    const int c = QString::compare(date, otherDate);
    return c < 0 || (c == 0 && id < otherId);
}

} // namespace

bool TStockLedgerHeld::Running::same(const Running& o) const
{
    // Bitwise, like sameStored, over the null mask and all five values.
    return nulls == o.nulls && std::memcmp(v, o.v, sizeof v) == 0;
}

// Loads the ledgers of the given goods items from the date on into memory; items loaded already
// are skipped. Later recomputes read and change only these held rows until write.
void TStockLedgerHeld::load(const QStringList& goods, const QString& from)
{
    m_decimals = TStockDecimals::current();
    SqlArgs names;
    QList<SqlArgs> starts;
    for (const QString& g : goods) {
        if (m_ledgers.contains(g))
            continue;
        m_ledgers.insert(g, Ledger());
        names << g;
        starts << SqlArgs{g, from};
    }
    // the rows from the date on: one walk of the date index, sorted out by goods here
    {
        // One query covers every goods item. Rows of items not held are dropped in the loop, and
        // the order comes from the sort afterwards.
        PreparedSql rows(QStringLiteral("select id,g_sn,gl_flag,gl_kdrq,gl_sl,gl_zje,gl_dj,gl_sqsl,gl_sqje,gl_pjjj,gl_kc,"
                                        "gl_kczje from jxc_goodslist where gl_kdrq>=?"));
        QSqlQuery& q = rows.exec({from});
        QString lastDate;
        while (q.next()) {
            const auto it = m_ledgers.find(q.value(1).toString());
            if (it == m_ledgers.end())
                continue;
            Row r;
            r.id = q.value(0).toLongLong();
            r.flag = q.value(2).toString();
            r.date = q.value(3).toString();
            // Assigning the equal earlier string lets the rows of one date share that string's
            // data through Qt's implicit sharing.
            if (r.date == lastDate)
                r.date = lastDate; // one copy of a date for its rows
            lastDate = r.date;
            r.qty = q.value(4).toDouble();
            r.amount = q.value(5).toDouble();
            r.price = q.value(6).toDouble();
            // Bit i of the null mask stands for stored column i (0 gl_sqsl … 4 gl_kczje). So the
            // masks 4, 8 and 16 used later mean gl_pjjj, gl_kc and gl_kczje.
            for (int i = 0; i < 5; ++i) {
                const QVariant v = q.value(7 + i);
                if (v.isNull())
                    r.read.nulls |= (1 << i);
                else
                    r.read.v[i] = v.toDouble();
            }
            // now starts as a copy of read. write stores only rows where the two differ.
            r.now = r.read;
            it->rows.push_back(std::move(r));
        }
        q.finish();
    }
    for (auto it = m_ledgers.begin(); it != m_ledgers.end(); ++it) {
        std::sort(it->rows.begin(), it->rows.end(),
                  [](const Row& a, const Row& b) { return rowBefore(a.date, a.id, b.date, b.id); });
        // m_where lets a row id find its goods item without a search.
        for (const Row& r : it->rows)
            m_where.insert(r.id, it.key());
    }
    // each goods item's last row before the date: one backwards seek each
    readForValueRows(QStringLiteral("select g.column1,x.gl_kc,x.gl_pjjj,x.gl_kczje from (values %1) g join jxc_goodslist x "
                                    "on x.id=(select y.id from jxc_goodslist y where y.g_sn=g.column1 and y.gl_kdrq<g.column2 "
                                    "order by y.gl_kdrq desc,y.id desc limit 1)"),
                     {QMetaType::QString, QMetaType::QString}, starts, [this](const TSqlRow& r) {
                         Ledger& l = m_ledgers[r.get<QString>(0)];
                         // before holds gl_kc, gl_pjjj and gl_kczje as raw values. openingBefore
                         // reads a NULL there as 0.
                         l.hasBefore = true;
                         for (int i = 0; i < 3; ++i)
                             l.before[i] = r.raw(1 + i);
                     });
    // the goods records (the first of a number, as a lookup by number finds it)
    readForSets(QStringLiteral("select g_sn,g_kc,g_pjjj from jxc_goods where g_sn in (%1) order by id"), names,
                [this](const TSqlRow& r) {
                    Goods& g = m_ledgers[r.get<QString>(0)].goods;
                    if (g.exists)
                        return;
                    g.exists = true;
                    g.stock = r.raw(1);
                    g.average = r.raw(2);
                });
}

TStockLedgerHeld::Goods& TStockLedgerHeld::goods(const QString& sn)
{
    // QHash::operator[] inserts an empty ledger for a number that was not loaded.
    return m_ledgers[sn].goods;
}

// Fills state from the nearest earlier row that is not removed, using its in-memory values so that
// earlier recomputes are seen. Failing that, it uses the stored row before the loaded range.
// Returns false when neither exists.
bool TStockLedgerHeld::openingBefore(const Ledger& l, const QString& date, TStockRunning* state) const
{
    // the rows are in date order: the last one not taken away dated before date
    auto it = std::lower_bound(l.rows.begin(), l.rows.end(), date,
                               [](const Row& r, const QString& d) { return QString::compare(r.date, d) < 0; });
    while (it != l.rows.begin()) {
        --it;
        if (it->removed)
            continue;
        // as the books read them: a NULL counts 0
        state->stock = (it->now.nulls & 8) ? 0.0 : it->now.v[3];
        state->average = (it->now.nulls & 4) ? 0.0 : it->now.v[2];
        state->value = (it->now.nulls & 16) ? 0.0 : it->now.v[4];
        return true;
    }
    if (!l.hasBefore)
        return false;
    state->stock = l.before[0].toDouble();
    state->average = l.before[1].toDouble();
    state->value = l.before[2].toDouble();
    return true;
}

// The held counterpart of StockLedgerRecalc::run with removeEntry: the same opening rules and
// walk, on the in-memory rows. The entry is marked removed at the end, and the goods record
// changes only in memory.
void TStockLedgerHeld::removeAndRecompute(qint64 rowId)
{
    const auto where = m_where.constFind(rowId);
    if (where == m_where.constEnd())
        // only such a row is not read
        throw DbError(DbFault::General, QStringLiteral("库存帐记录 %1 没有日期，不能重新计算。").arg(rowId));
    Ledger& l = m_ledgers[*where];
    std::vector<Row>& rows = l.rows;
    const auto entry = std::find_if(rows.begin(), rows.end(), [rowId](const Row& r) { return r.id == rowId; });
    if (entry == rows.end() || entry->removed)
        return; // gone already: the books' recompute finds no row and changes nothing
    const QString date = entry->date;

    TStockRunning state;
    const bool earlierRow = openingBefore(l, date, &state);
    auto first = std::lower_bound(rows.begin(), rows.end(), date,
                                  [](const Row& r, const QString& d) { return QString::compare(r.date, d) < 0; });
    if (!earlierRow) {
        state = TStockRunning();
        // Without a goods record, the opening average is 0.
        const double goodsAverage = l.goods.exists ? l.goods.average.toDouble() : 0.0;
        auto walkFirst = first;
        // The first row the walk will actually step decides the opening average, so removed rows
        // and the entry itself are passed over.
        while (walkFirst != rows.end() && (walkFirst->removed || walkFirst->id == rowId))
            ++walkFirst;
        if (walkFirst == rows.end()) {
            state.average = goodsAverage;
        } else {
            const Running& n = walkFirst->now;
            state.average = stockWalkOpeningAverage(goodsAverage, walkFirst->flag, walkFirst->qty,
                                                    (n.nulls & 8) ? QVariant() : QVariant(n.v[3]),
                                                    (n.nulls & 4) ? QVariant() : QVariant(n.v[2]), m_decimals);
        }
    }
    for (auto r = first; r != rows.end(); ++r) {
        if (r->removed || r->id == rowId)
            continue;
        const double beforeS = state.stock;
        const double beforeV = state.value;
        stockLedgerStep(state, r->flag, r->qty, r->amount, r->price, m_decimals);
        Running& n = r->now;
        // The same test as in run: a NULL column never matches, so it gets filled in.
        const auto same = [&n](int i, double v) { return !(n.nulls & (1 << i)) && n.v[i] == v; };
        if (same(0, beforeS) && same(1, beforeV) && same(2, state.average) && same(3, state.stock) && same(4, state.value))
            continue;
        n.v[0] = beforeS;
        n.v[1] = beforeV;
        n.v[2] = state.average;
        n.v[3] = state.stock;
        n.v[4] = state.value;
        // Every column now holds a number, so a recomputed row never writes NULL.
        n.nulls = 0;
    }
    // The entry is marked only after the walk; during the walk it is skipped by id.
    entry->removed = true;

    // the goods record follows the last row of its ledger
    double stock = 0;
    double average = state.average;
    // The goods record's source, in order: the last row still held, then the stored row before the
    // loaded range, then stock 0 with the walk's final average.
    const auto last = std::find_if(rows.rbegin(), rows.rend(), [](const Row& r) { return !r.removed; });
    if (last != rows.rend()) {
        stock = (last->now.nulls & 8) ? 0.0 : last->now.v[3];
        average = (last->now.nulls & 4) ? 0.0 : last->now.v[2];
    } else if (l.hasBefore) {
        stock = l.before[0].toDouble();
        average = l.before[1].toDouble();
    }
    // No goods record is created for a number without one. Its recompute changes only ledger rows.
    if (l.goods.exists) {
        l.goods.stock = stock;
        l.goods.average = average;
        l.goods.hyj = stock * average;
        l.goods.recomputed = true;
    }
}

// Marks a row removed without recomputing. The rows after it keep their figures until a later
// recompute, and an unknown id is ignored.
void TStockLedgerHeld::remove(qint64 rowId)
{
    const auto where = m_where.constFind(rowId);
    if (where == m_where.constEnd())
        return;
    for (Row& r : m_ledgers[*where].rows) {
        if (r.id == rowId)
            r.removed = true;
    }
}

// Counts the rows write would store, using the same bitwise test.
qint64 TStockLedgerHeld::rowsChanged() const
{
    qint64 n = 0;
    for (const Ledger& l : m_ledgers)
        for (const Row& r : l.rows)
            n += !r.removed && !r.now.same(r.read) ? 1 : 0;
    return n;
}

void TStockLedgerHeld::write()
{
    const QList<QMetaType::Type> d(5, QMetaType::Double);
    // Columns 2–6 take the five running values; a slot still NULL in the mask is written as NULL.
    TSetUpdate rows(QStringLiteral("jxc_goodslist"), QStringLiteral("id"), QList<QMetaType::Type>{QMetaType::LongLong} + d,
                    QStringLiteral("gl_sqsl=v.column2,gl_sqje=v.column3,gl_pjjj=v.column4,gl_kc=v.column5,gl_kczje=v.column6"));
    // Purchase and sale counts are added to g_cgpl and g_xspl only when their flag is 1, with a
    // NULL column taken as 0; otherwise the column stays as it was. Example: g_cgpl NULL, count 3
    // and flag 1 give 3.
    TSetUpdate goods(QStringLiteral("jxc_goods"), QStringLiteral("g_sn"),
                     {QMetaType::QString, QMetaType::Double, QMetaType::Double, QMetaType::Double, QMetaType::LongLong,
                      QMetaType::LongLong, QMetaType::LongLong, QMetaType::LongLong},
                     QStringLiteral("g_kc=v.column2,g_pjjj=v.column3,g_hyj=v.column4,"
                                    "g_cgpl=case when v.column6=1 then coalesce(g_cgpl,0)+v.column5 else g_cgpl end,"
                                    "g_xspl=case when v.column8=1 then coalesce(g_xspl,0)+v.column7 else g_xspl end"));
    for (auto it = m_ledgers.cbegin(); it != m_ledgers.cend(); ++it) {
        for (const Row& r : it->rows) {
            if (r.removed || r.now.same(r.read))
                continue;
            SqlArgs a{r.id};
            for (int i = 0; i < 5; ++i)
                a << ((r.now.nulls & (1 << i)) ? QVariant() : QVariant(r.now.v[i]));
            rows.add(a);
        }
        const Goods& g = it->goods;
        // A goods record that was loaded but never recomputed is not written, and neither are its
        // counts.
        if (g.exists && g.recomputed)
            goods.add({it.key(), g.stock.toDouble(), g.average.toDouble(), g.hyj, qint64(g.purchaseCount),
                       qint64(g.purchaseCounted ? 1 : 0), qint64(g.saleCount), qint64(g.saleCounted ? 1 : 0)});
    }
    rows.write();
    goods.write();
}

// Loads each (kind, partner) ledger from its own start date. Keys loaded already are skipped, so
// their first start date stands.
void TPartnerLedgerHeld::load(const QList<Start>& partners)
{
    QList<SqlArgs> starts;
    for (const Start& p : partners) {
        const QString key = keyOf(p.kind, p.partner);
        if (m_ledgers.contains(key))
            continue;
        m_ledgers.insert(key, Ledger());
        starts << SqlArgs{p.kind, p.partner, p.from};
    }
    readForValueRows(QStringLiteral("select g.column1,g.column2,x.id,x.k_rq,x.gl_djh,x.k_qcje,x.k_yfje,x.k_sfje,x.k_ljje "
                                    "from (values %1) g join jxc_ysyfk x on x.k_type=g.column1 and x.k_ghskh=g.column2 "
                                    "and x.k_rq>=g.column3"),
                     {QMetaType::QString, QMetaType::QString, QMetaType::QString}, starts, [this](const TSqlRow& q) {
                         Row r;
                         r.id = q.get<qint64>(2);
                         r.date = q.raw(3).toString();
                         r.djh = q.raw(4).toString();
                         r.qc = q.raw(5).toDouble();
                         r.yf = q.raw(6).toDouble();
                         r.sf = q.raw(7).toDouble();
                         // balance starts as the stored value, and read keeps that value for write
                         // to compare against.
                         r.balance = r.read = q.raw(8);
                         m_ledgers[keyOf(q.raw(0).toString(), q.raw(1).toString())].rows.push_back(std::move(r));
                     });
    for (auto it = m_ledgers.begin(); it != m_ledgers.end(); ++it) {
        // The sort comes before indexing because m_byDocument stores positions in rows. Nothing
        // reorders rows afterwards, so those positions stay valid.
        std::sort(it->rows.begin(), it->rows.end(),
                  [](const Row& a, const Row& b) { return rowBefore(a.date, a.id, b.date, b.id); });
        for (int i = 0; i < int(it->rows.size()); ++i)
            m_byDocument[it->rows[i].djh] << qMakePair(it.key(), i);
    }
    readForValueRows(QStringLiteral("select g.column1,g.column2,x.k_ljje from (values %1) g join jxc_ysyfk x on x.id="
                                    "(select y.id from jxc_ysyfk y where y.k_type=g.column1 and y.k_ghskh=g.column2 "
                                    "and y.k_rq<g.column3 order by y.k_rq desc,y.id desc limit 1)"),
                     {QMetaType::QString, QMetaType::QString, QMetaType::QString}, starts, [this](const TSqlRow& q) {
                         Ledger& l = m_ledgers[keyOf(q.raw(0).toString(), q.raw(1).toString())];
                         l.hasBefore = true;
                         // before is the balance just before the start date. recompute uses it
                         // when it finds no earlier held row.
                         l.before = q.raw(2);
                     });
}

// Marks every held row of the document number removed, in any loaded ledger. Nothing is
// recomputed, and an unknown number changes nothing.
void TPartnerLedgerHeld::removeDocument(const QString& djh)
{
    for (const auto& [key, i] : m_byDocument.value(djh))
        m_ledgers[key].rows[i].removed = true;
}

// Rewalks one loaded ledger from 'from' on, over rows not removed. The opening is the nearest
// earlier held row's current balance, else the stored balance before the loaded range, else 0.
void TPartnerLedgerHeld::recompute(const QString& partner, const QString& kind, const QString& from)
{
    const auto it = m_ledgers.find(keyOf(kind, partner));
    if (it == m_ledgers.end())
        throw DbError(DbFault::General, QStringLiteral("往来帐 %1 %2 没有读入，不能重新计算。").arg(kind, partner));
    std::vector<Row>& rows = it->rows;
    auto first = std::lower_bound(rows.begin(), rows.end(), from,
                                  [](const Row& r, const QString& d) { return QString::compare(r.date, d) < 0; });
    double B = 0;
    bool opened = false;
    for (auto r = first; r != rows.begin();) {
        --r;
        if (r->removed)
            continue;
        B = r->balance.toDouble();
        opened = true;
        break;
    }
    if (!opened && it->hasBefore)
        B = it->before.toDouble();
    for (auto r = first; r != rows.end(); ++r) {
        if (r->removed)
            continue;
        B = balanceAfter(B, r->qc, r->yf, r->sf);
        // A NULL balance never matches, so it is always filled in.
        if (sameValue(r->balance, B))
            continue;
        r->balance = B;
    }
    it->recomputed = true;
    // closing is set even when no row follows from; it then equals the opening balance. write
    // gives this value to the partner record.
    it->closing = B;
}

// Writes each row whose balance differs bitwise from what was read. For recomputed ledgers it also
// writes the customer ("kh") or supplier ("ghs") record; other kinds write no record.
void TPartnerLedgerHeld::write()
{
    TSetUpdate rows(QStringLiteral("jxc_ysyfk"), QStringLiteral("id"), {QMetaType::LongLong, QMetaType::Double},
                    QStringLiteral("k_ljje=v.column2"));
    TSetUpdate customers(QStringLiteral("jxc_khxx"), QStringLiteral("kh_sn"), {QMetaType::QString, QMetaType::Double},
                         QStringLiteral("kh_lwje=v.column2"));
    TSetUpdate suppliers(QStringLiteral("jxc_ghsxx"), QStringLiteral("ghs_sn"), {QMetaType::QString, QMetaType::Double},
                         QStringLiteral("ghs_lwje=v.column2"));
    for (auto it = m_ledgers.cbegin(); it != m_ledgers.cend(); ++it) {
        for (const Row& r : it->rows) {
            if (!r.removed && !sameStored(r.balance, r.read))
                rows.add({r.id, r.balance});
        }
        if (!it->recomputed)
            continue;
        // The key is split at the '\x1f' character: the kind comes before it and the partner
        // after.
        const QString kind = it.key().section(QLatin1Char('\x1f'), 0, 0);
        const QString partner = it.key().section(QLatin1Char('\x1f'), 1);
        if (kind == QLatin1String("kh"))
            customers.add({partner, it->closing});
        else if (kind == QLatin1String("ghs"))
            suppliers.add({partner, it->closing});
    }
    rows.write();
    customers.write();
    suppliers.write();
}
