#include "core/costsync.h"

#include "core/dbo.h"
#include "core/rounding.h"
#include "core/sqlquery.h"
#include "core/stockcheck.h"

#include <map>
#include <memory>

namespace {

const QString kPseudoGoods = QStringLiteral("00000000");

// A source-document line table and how its cost is written. Lines carry their price per line
// unit and their quantity in line units: the base-unit cost is multiplied by the line's factor,
// so that a line in an extra unit gets its own price and the amount of its base quantity.
struct SourceLines
{
    const char* kind;
    const char* table;
    const char* price;
    const char* amount;
    const char* qty;
    const char* goods;  // the column matched with the goods
    bool hasFactor;     // g_zhxs on the line
};

// Sales and sales returns hold the cost beside the sale price; the others hold it as the price.
// The tables without a window here exist only in books brought over from elsewhere.
const SourceLines kSourceLines[] = {
    {"xs", "jxc_lsxssp", "ls_cbj", "ls_zcb", "ls_sl", "g_sn", true},
    {"xt", "jxc_xsthsp", "th_cbj", "th_zcb", "th_sl", "g_sn", true},
    {"ly", "jxc_bmlysp", "ly_dj", "ly_zje", "ly_sl", "g_sn", true},
    {"lt", "jxc_bmlysp", "ly_dj", "ly_zje", "ly_sl", "g_sn", true},
    {"bs", "jxc_bssp", "bs_dj", "bs_zje", "bs_sl", "g_sn", false},
    {"by", "jxc_bysp", "by_dj", "by_zje", "by_sl", "g_sn", false},
    {"jh", "jxc_khjhsp", "jh_dj", "jh_zje", "jh_sl", "g_sn", false},
    {"hh", "jxc_khjhsp", "jh_dj", "jh_zje", "jh_sl", "g_sn", false},
    {"pl", "jxc_scjgdpl", "pl_dj", "pl_zcb", "pl_zsl", "pl_gsn", false},
    {"wp", "jxc_wfjgdpl", "pl_dj", "pl_zcb", "pl_zsl", "pl_gsn", false},
    {"wt", "jxc_wftzdpl", "pl_dj", "pl_zcb", "pl_zsl", "pl_gsn", false},
};

QString kindCondition()
{
    QStringList marks;
    for (int i = 0; i < costSyncKinds().size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("gl_flag in (") + marks.join(u',') + QStringLiteral(")");
}

SqlArgs kindArgs()
{
    SqlArgs a;
    for (const QString& k : costSyncKinds())
        a << k;
    return a;
}

// One synchronisation: its statements are prepared once and serve every goods item and row.
class CostSync
{
public:
    explicit CostSync(bool rewriteDocuments) : m_rewrite(rewriteDocuments) {}
    void goods(const QString& goods, const QString& fromDate);

private:
    struct Row
    {
        qint64 id = 0;
        QString flag, djh, date;
        bool flagNull = false;
        double price = 0, cost = 0;
        QVariant average; // gl_pjjj as stored (NULL stays NULL)
    };
    // The cost just before row i, as the ledger stands: the walk's answer to
    // getCostPriceExcluding(goods, date, id), read from the rows in memory.
    QString costBefore(const QList<Row>& rows, int i, int groupStart, int groupEnd, const QVariant& nonQcBefore,
                       bool hasNonQcBefore) const;
    void rewriteSourceLine(const QString& kind, const QString& goods, const QString& djh, double cost);

    bool m_rewrite;
    PreparedSql m_lastDay{QStringLiteral("select gl_kdrq from jxc_goodslist where g_sn=? and gl_kdrq<? "
                                         "order by gl_kdrq desc,id desc limit 1")};
    PreparedSql m_lastNonQc{QStringLiteral("select gl_pjjj from jxc_goodslist where g_sn=? and gl_kdrq<? "
                                           "and gl_flag<>'qc' order by gl_kdrq desc,id desc limit 1")};
    PreparedSql m_rows{QStringLiteral("select id,gl_flag,gl_djh,gl_kdrq,gl_dj,gl_cbj,gl_pjjj from jxc_goodslist "
                                      "where g_sn=? and gl_kdrq>=? order by gl_kdrq,id")};
    PreparedSql m_setPrice{QStringLiteral("update jxc_goodslist set gl_dj=?,gl_zje=gl_sl*? where id=?")};
    // department issues and returns carry their cost in the cost columns too
    PreparedSql m_setDeptCost{
        QStringLiteral("update jxc_goodslist set gl_dj=?,gl_zje=gl_sl*?,gl_cbj=?,gl_zcb=gl_sl*? where id=?")};
    PreparedSql m_setCost{QStringLiteral("update jxc_goodslist set gl_cbj=?,gl_zcb=gl_sl*?,gl_lr=gl_zje-gl_sl*? where id=?")};
    PreparedSql m_setAverage{QStringLiteral("update jxc_goodslist set gl_pjjj=?,gl_kczje=gl_kc*? where id=?")};
    // per line table: its update (and an issue's header total), absent when the table is not there
    std::map<QString, std::unique_ptr<PreparedSql>> m_lineUpdates;
    std::unique_ptr<PreparedSql> m_issueTotal;
};

QString CostSync::costBefore(const QList<Row>& rows, int i, int groupStart, int groupEnd, const QVariant& nonQcBefore,
                             bool hasNonQcBefore) const
{
    const Row& r = rows.at(i);
    // the latest other row up to its date: on its own date when it shares it, else the day before
    int dayStart = -1;
    int dayEnd = -1;
    if (groupEnd - groupStart > 1) {
        dayStart = groupStart;
        dayEnd = groupEnd;
    } else if (groupStart > 0) {
        dayEnd = groupStart;
        dayStart = dayEnd - 1;
        while (dayStart > 0 && rows.at(dayStart - 1).date == rows.at(dayEnd - 1).date)
            --dayStart;
    }
    // the last row of that day entered before this one
    for (int j = dayEnd - 1; j >= dayStart && dayStart >= 0; --j) {
        if (rows.at(j).id < r.id) {
            const QString v = variantText(rows.at(j).average);
            if (!v.isEmpty())
                return v;
            break;
        }
    }
    // the last earlier row that is not an opening row
    bool found = false;
    for (int j = groupStart - 1; j >= 0; --j) {
        if (!rows.at(j).flagNull && rows.at(j).flag != QLatin1String("qc")) {
            const QString v = variantText(rows.at(j).average);
            if (!v.isEmpty())
                return v;
            found = true;
            break;
        }
    }
    if (!found && hasNonQcBefore) {
        const QString v = variantText(nonQcBefore);
        if (!v.isEmpty())
            return v;
    }
    // the last earlier row, the last row up to the date, the first later row
    for (const int j : {groupStart - 1, groupEnd - 1, groupEnd}) {
        if (j >= 0 && j < rows.size()) {
            const QString v = variantText(rows.at(j).average);
            if (!v.isEmpty())
                return v;
        }
    }
    return {};
}

void CostSync::goods(const QString& goods, const QString& fromDate)
{
    if (goods == kPseudoGoods)
        return;
    const std::optional<double> fixed = fixedCostPrice(goods);
    // the walk starts on the last day before the period: its rows answer the first rows' cost
    const std::optional<QString> lastDay = m_lastDay.optional<QString>({goods, fromDate});
    const QString start = lastDay ? *lastDay : fromDate;
    const std::optional<QVariant> nonQc = m_lastNonQc.optional<QVariant>({goods, start});
    QList<Row> rows = m_rows.rows<Row>({goods, start}, [](const TSqlRow& r) {
        Row row;
        row.id = r.get<qint64>(0);
        row.flag = r.get<QString>(1);
        row.flagNull = r.raw(1).isNull();
        row.djh = r.get<QString>(2);
        row.date = r.get<QString>(3);
        row.price = r.get<double>(4);
        row.cost = r.get<double>(5);
        row.average = r.raw(6);
        return row;
    });
    const QStringList& kinds = costSyncKinds();
    std::optional<QString> ownAverage; // the goods' g_pjjj, read when first needed
    int groupStart = 0;
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0 && rows.at(i).date != rows.at(i - 1).date)
            groupStart = i;
        Row& r = rows[i];
        if (r.date < fromDate || !kinds.contains(r.flag))
            continue;
        double c = 0;
        if (fixed) {
            c = *fixed;
        } else {
            int groupEnd = i + 1;
            while (groupEnd < rows.size() && rows.at(groupEnd).date == r.date)
                ++groupEnd;
            QString v = costBefore(rows, i, groupStart, groupEnd, nonQc.value_or(QVariant()), nonQc.has_value());
            if (v.isEmpty()) {
                if (!ownAverage)
                    ownAverage = goodsAverageText(goods);
                v = *ownAverage;
            }
            c = roundMoney(v.toDouble());
        }
        const bool sale = r.flag == QLatin1String("xs") || r.flag == QLatin1String("xt");
        const double stored = sale ? r.cost : r.price;
        if (c != stored) {
            if (sale)
                m_setCost.run(c, c, c, r.id);
            else if (r.flag == QLatin1String("ly") || r.flag == QLatin1String("lt"))
                m_setDeptCost.run(c, c, c, c, r.id);
            else
                m_setPrice.run(c, c, r.id);
        }
        if (m_rewrite)
            rewriteSourceLine(r.flag, goods, r.djh, c);
        // a row without an average takes the cost it kept: later rows read it
        if (c == stored && r.average.toDouble() == 0) {
            m_setAverage.run(c, c, r.id);
            r.average = c;
        }
    }
}

void CostSync::rewriteSourceLine(const QString& kind, const QString& goods, const QString& djh, double cost)
{
    for (const SourceLines& s : kSourceLines) {
        if (kind != QLatin1String(s.kind))
            continue;
        const QString table = QLatin1String(s.table);
        auto it = m_lineUpdates.find(table);
        if (it == m_lineUpdates.end()) {
            std::unique_ptr<PreparedSql> update;
            if (tableExists(table)) {
                const QString factor = s.hasFactor ? QStringLiteral("*coalesce(nullif(g_zhxs,0),1)") : QString();
                update = std::make_unique<PreparedSql>(
                    QStringLiteral("update %1 set %2=?%5,%3=%4%5*? where %6=? and gl_djh=?")
                        .arg(table, QLatin1String(s.price), QLatin1String(s.amount), QLatin1String(s.qty), factor,
                             QLatin1String(s.goods)));
            }
            it = m_lineUpdates.emplace(table, std::move(update)).first;
        }
        if (!it->second)
            return;
        it->second->run(cost, cost, goods, djh);
        // An issue's or return's header carries the total of its lines, a return's negative.
        if (table == QLatin1String("jxc_bmlysp")) {
            if (!m_issueTotal)
                m_issueTotal = std::make_unique<PreparedSql>(QStringLiteral(
                    "update jxc_bmlyd set ly_zje=(select coalesce(sum(l.ly_zje),0) from jxc_bmlysp l "
                    "where l.gl_djh=jxc_bmlyd.gl_djh)*(case when ly_flag=-1 then -1 else 1 end) where gl_djh=?"));
            m_issueTotal->run(djh);
        }
        return;
    }
}

} // namespace

const QStringList& costSyncKinds()
{
    static const QStringList kinds = {QStringLiteral("bs"), QStringLiteral("by"), QStringLiteral("pl"), QStringLiteral("wp"),
                                      QStringLiteral("wt"), QStringLiteral("hh"), QStringLiteral("xt"), QStringLiteral("lt"),
                                      QStringLiteral("xs"), QStringLiteral("ly"), QStringLiteral("dh"), QStringLiteral("jh")};
    return kinds;
}

QStringList costSyncGoods(const QString& fromDate)
{
    SqlArgs args{kPseudoGoods, fromDate};
    args << kindArgs();
    return PreparedSql(QStringLiteral("select distinct g_sn from jxc_goodslist where g_sn<>? and gl_kdrq>=? and ")
                       + kindCondition() + QStringLiteral(" order by g_sn"))
        .column<QString>(args);
}

void updateglist(const QString& goods, const QString& fromDate, bool rewriteDocuments)
{
    CostSync(rewriteDocuments).goods(goods, fromDate);
}

void syncOutboundCosts(const QStringList& goods, const QString& fromDate, bool rewriteDocuments,
                       const TCostSyncProgress& progress)
{
    QStringList tables{QStringLiteral("jxc_goodslist")};
    if (rewriteDocuments)
        tables << QStringLiteral("jxc_lsxssp") << QStringLiteral("jxc_xsthsp") << QStringLiteral("jxc_bmlysp")
               << QStringLiteral("jxc_bmlyd");
    TWriteUnit w(tables);
    CostSync sync(rewriteDocuments);
    for (int i = 0; i < goods.size(); ++i) {
        if (progress)
            progress(i, goods.size());
        sync.goods(goods[i], fromDate);
    }
    w.commit();
    if (progress)
        progress(goods.size(), goods.size());
}

QStringList goodsWithDifference(const QList<TSummaryDifference>& rows)
{
    QStringList out;
    for (const TSummaryDifference& r : rows) {
        if (r.goods == kPseudoGoods || out.contains(r.goods))
            continue;
        // the sums of the summary carry the float noise of many rows: compare at the books' 8 places
        const double d = roundTo(r.difference, 8);
        if (d > 1 || d < -1)
            out << r.goods;
    }
    return out;
}
