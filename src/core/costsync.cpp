#include "core/costsync.h"

#include "core/dbo.h"
#include "core/rounding.h"
#include "core/sqlquery.h"
#include "core/stockcheck.h"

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

void rewriteSourceLine(const QString& kind, const QString& goods, const QString& djh, double cost)
{
    for (const SourceLines& s : kSourceLines) {
        if (kind != QLatin1String(s.kind))
            continue;
        const QString table = QLatin1String(s.table);
        if (!tableExists(table))
            return;
        const QString factor = s.hasFactor ? QStringLiteral("*coalesce(nullif(g_zhxs,0),1)") : QString();
        execSql(QStringLiteral("update %1 set %2=?%5,%3=%4%5*? where %6=? and gl_djh=?")
                    .arg(table, QLatin1String(s.price), QLatin1String(s.amount), QLatin1String(s.qty), factor,
                         QLatin1String(s.goods)),
                {cost, cost, goods, djh});
        // An issue's or return's header carries the total of its lines, a return's negative.
        if (table == QLatin1String("jxc_bmlysp"))
            execSql(QStringLiteral("update jxc_bmlyd set ly_zje=(select coalesce(sum(l.ly_zje),0) from jxc_bmlysp l "
                                   "where l.gl_djh=jxc_bmlyd.gl_djh)*(case when ly_flag=-1 then -1 else 1 end) "
                                   "where gl_djh=?"),
                    {djh});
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
    if (goods == kPseudoGoods)
        return;
    struct Row
    {
        qint64 id;
        QString flag, djh, date;
        double price, cost, average;
    };
    SqlArgs args{goods, fromDate};
    args << kindArgs();
    const QList<Row> rows =
        PreparedSql(QStringLiteral("select id,gl_flag,gl_djh,gl_kdrq,gl_dj,gl_cbj,gl_pjjj from jxc_goodslist "
                                   "where g_sn=? and gl_kdrq>=? and ")
                    + kindCondition() + QStringLiteral(" order by gl_kdrq,id"))
            .rows<Row>(args, [](const TSqlRow& r) {
                return Row{r.get<qint64>(0), r.get<QString>(1), r.get<QString>(2), r.get<QString>(3),
                           r.get<double>(4),  r.get<double>(5),  r.get<double>(6)};
            });
    PreparedSql setPrice(QStringLiteral("update jxc_goodslist set gl_dj=?,gl_zje=gl_sl*? where id=?"));
    // department issues and returns carry their cost in the cost columns too
    PreparedSql setDeptCost(QStringLiteral("update jxc_goodslist set gl_dj=?,gl_zje=gl_sl*?,gl_cbj=?,gl_zcb=gl_sl*? where id=?"));
    PreparedSql setCost(QStringLiteral("update jxc_goodslist set gl_cbj=?,gl_zcb=gl_sl*?,gl_lr=gl_zje-gl_sl*? where id=?"));
    PreparedSql setAverage(QStringLiteral("update jxc_goodslist set gl_pjjj=?,gl_kczje=gl_kc*? where id=?"));
    for (const Row& r : rows) {
        // read now: the rows before this one may just have been rewritten
        const double c = getCostPriceExcluding(goods, r.date, QString::number(r.id));
        const bool sale = r.flag == QLatin1String("xs") || r.flag == QLatin1String("xt");
        const double stored = sale ? r.cost : r.price;
        if (c != stored) {
            if (sale)
                setCost.run(c, c, c, r.id);
            else if (r.flag == QLatin1String("ly") || r.flag == QLatin1String("lt"))
                setDeptCost.run(c, c, c, c, r.id);
            else
                setPrice.run(c, c, r.id);
        }
        if (rewriteDocuments)
            rewriteSourceLine(r.flag, goods, r.djh, c);
        if (c == stored && r.average == 0)
            setAverage.run(c, c, r.id);
    }
}

void syncOutboundCosts(const QStringList& goods, const QString& fromDate, bool rewriteDocuments,
                       const TCostSyncProgress& progress)
{
    QStringList tables{QStringLiteral("jxc_goodslist")};
    if (rewriteDocuments)
        tables << QStringLiteral("jxc_lsxssp") << QStringLiteral("jxc_xsthsp") << QStringLiteral("jxc_bmlysp")
               << QStringLiteral("jxc_bmlyd");
    TWriteUnit w(tables);
    for (int i = 0; i < goods.size(); ++i) {
        if (progress)
            progress(i, goods.size());
        updateglist(goods[i], fromDate, rewriteDocuments);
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
