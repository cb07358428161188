#include "core/ledger.h"

#include "core/rounding.h"
#include "core/session.h"

#include <QHash>
#include <QSqlError>
#include <cmath>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Stock ledger

namespace {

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

struct WalkRow
{
    qint64 id = 0;
    QString flag;
    double qty = 0;
    double amount = 0;
    double price = 0;
    QVariant before[5]; // gl_sqsl, gl_sqje, gl_pjjj, gl_kc, gl_kczje as stored
};

bool sameValue(const QVariant& stored, double value)
{
    return !stored.isNull() && stored.toDouble() == value;
}

int totalsDecimals()
{
    return gParams.on(QStringLiteral("cs_zjews")) ? gParams.cs_jews.toInt() : gParams.cs_xsws;
}

const QString kWalkColumns = QStringLiteral(
    "select id,gl_flag,gl_sl,gl_zje,gl_dj,gl_sqsl,gl_sqje,gl_pjjj,gl_kc,gl_kczje from jxc_goodslist ");

} // namespace

int stockLedgerSign(const QString& flag)
{
    const int bits = kindBits(flag);
    return (bits & Inbound) ? 1 : (bits & Outbound) ? -1 : 0;
}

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

    const int qd = gParams.cs_cbjs;
    const int md = gParams.cs_xsws;
    const int td = totalsDecimals();

    // State just before the entry's date: only rows of strictly earlier dates count, so every
    // row of that day is walked again.
    double S = 0;
    double V = 0;
    double A = 0;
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
        // Nothing dated earlier: the walk starts at the goods' first row, from the goods record's
        // average. Once that row has been walked, the record holds the ledger's own result (the
        // last row's average), and starting from it again would give the first row another cost
        // on every recompute: a first row already walked (its stock after it is what it moves)
        // keeps the opening it was given. A row that sets the average does not depend on it.
        A = m_goodsAvg.value({goods}).toDouble();
        if (!rows.empty()) {
            const WalkRow& first = rows.front();
            const int bits = kindBits(first.flag);
            const double moved = (bits & Inbound) ? first.qty : (bits & Outbound) ? -first.qty : 0.0;
            const double after = roundTo(moved, qd);
            // An opening row of no stock (a goods item sold out when the books were settled)
            // carries the average it had; with nothing moved, nothing else can give it back.
            const bool emptyOpening = after == 0 && first.flag == QLatin1String("qc") && sameValue(first.before[3], 0);
            if ((emptyOpening || (after != 0 && sameValue(first.before[3], after))) && !first.before[2].isNull())
                A = first.before[2].toDouble();
        }
    }

    for (const WalkRow& r : rows) {
        const double beforeS = S;
        const double beforeV = V;
        const double x = r.qty;
        const int bits = kindBits(r.flag);
        double S2 = 0; // averaging quantity
        if (bits & Inbound) {
            S2 = S;
            double V2 = V;
            double x2 = x;
            double z2 = r.amount;
            if ((x > 0 && S < 0) || (x < 0 && S > 0)) {
                S2 = std::fabs(S2);
                V2 = std::fabs(V2);
                x2 = std::fabs(x2);
                z2 = std::fabs(z2);
            }
            S = S + x;
            S2 = S2 + x2;
            V2 = V2 + z2;
            const bool fromValue = (bits & AvgFromValue) || ((bits & ValueIfPositive) && x > 0);
            if (fromValue && S != 0 && S2 != 0) {
                S = roundTo(S, qd);
                if (S != 0)
                    A = std::fabs(V2 / S2);
            }
            const bool fromPrice = (bits & AvgFromPrice) || ((bits & PriceIfPositive) && x > 0);
            if (fromPrice && S == 0 && S2 != 0)
                A = std::fabs(r.price);
        } else if (bits & Outbound) {
            S = S - x;
        }
        A = roundTo(A, md);
        S = roundTo(S, qd);
        V = (S == 0) ? 0.0 : roundTo(A * S, td);

        ++m_walked;
        if (sameValue(r.before[0], beforeS) && sameValue(r.before[1], beforeV) && sameValue(r.before[2], A)
            && sameValue(r.before[3], S) && sameValue(r.before[4], V))
            continue; // already right: nothing to write
        m_update.run(beforeS, beforeV, A, S, V, r.id);
        ++m_written;
    }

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
    m_goodsSet.exec({stock, A, stock * A, goods});
}

void recalcStockLedger(const QString& entryId, const QString& removeEntry)
{
    bool ok = false;
    const qint64 id = entryId.trimmed().toLongLong(&ok);
    if (!ok)
        return; // no row can match
    TransactionGuard tx;
    StockLedgerRecalc engine;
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
        B = r.qc + B + r.yf - r.sf;
        if (sameValue(r.stored, B))
            continue;
        m_update.run(B, r.id);
        ++m_written;
    }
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
    return numberText(v.toDouble());
}

QString getBalance(const QString& partnerSn, const QString& kind)
{
    const QVariant v = getSqlVariant(QStringLiteral("select k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? "
                                                    "order by k_rq desc,id desc limit 1"),
                                     {kind, partnerSn});
    if (v.isNull() || !v.isValid())
        return QStringLiteral("0");
    return numberText(roundTo(v.toDouble(), totalsDecimals()));
}
