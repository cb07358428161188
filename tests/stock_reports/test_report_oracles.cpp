// The stock summary, the movement detail, the cost synchronisation and the receivables reminder
// against the statements they replaced (per goods and per customer scans of the whole history,
// eleven selects a page, the cost read back from the ledger for every row), over a random
// history: the same rows, sums and written values.
#include "stockreport_fixture.h"

#include "core/ledger/costsync.h"
#include "core/db/dialect.h"
#include "core/basicdata/goods.h"
#include "core/documents/purchase.h"
#include "core/common/rounding.h"
#include "core/db/schema.h"
#include "core/ledger/stockcheck.h"
#include "core/reports/stockquery.h"
#include "core/reports/stocksummary.h"
#include "core/common/text.h"

#include <QDate>
#include <QSqlRecord>

#include <random>

namespace {

// ---- The former statements, kept as they were ------------------------------------------------

const QString kPseudoGoods = QStringLiteral("00000000");

QString endOfDay(const QString& day)
{
    return day + QStringLiteral(" 23:59:59");
}

// " and (g_sn like .. or g_jm like .. or g_name like .. or gg_name like ..) " over the columns of
// the given alias ("" for none); nothing for an empty key.
QString keyCondition(const QString& key, bool exact, const QString& alias, SqlArgs& args)
{
    const QString k = safeText(key.trimmed());
    if (k.isEmpty())
        return {};
    QStringList parts;
    for (const char* c : {"g_sn", "g_jm", "g_name", "gg_name"}) {
        const QString col = alias + QLatin1String(c);
        if (exact) {
            parts << col + QStringLiteral("=?");
            args << k;
        } else {
            parts << containsCondition(col);
            args << containsArgument(k);
        }
    }
    return QStringLiteral(" and (") + parts.join(QStringLiteral(" or ")) + QStringLiteral(") ");
}

// The keyword on the goods as they are named now: a ledger row keeps the name of the day it was
// written, and a renamed goods item must not lose its opening balance.
QString goodsKeyCondition(const QString& key, SqlArgs& args)
{
    const QString c = keyCondition(key, false, QString(), args);
    return c.isEmpty() ? c : QStringLiteral(" and g_sn in (select g_sn from jxc_goods where 1=1") + c + QStringLiteral(") ");
}

QString categoryCondition(const QString& category, const QString& column, SqlArgs& args)
{
    if (category.isEmpty())
        return {};
    args << sqlLikePrefix(category);
    return QStringLiteral(" and ") + column + QStringLiteral(" like ? escape '\\' ");
}

const QString kInsert = QStringLiteral("insert into jxc_jxchz (g_sn,hz_kc,hz_kczje,hz_rksl,hz_rkzje,hz_cksl,hz_ckzje,"
                                       "hz_glkc,hz_glkczje,a_name) ");

// One group of ledger rows of the period summed into the work table: the select's nine figures
// in the order of kInsert, the rows' condition.
void sumMovements(const QString& figures, const QString& rows, const TStockSummaryFilter& f)
{
    execSql(kInsert + QStringLiteral("select g_sn,") + figures + QStringLiteral(",? from jxc_goodslist where ") + rows
                + QStringLiteral(" and gl_kdrq>=? and gl_kdrq<=? group by g_sn"),
            {gSession.a_name, f.from, endOfDay(f.to)});
}

// Per goods the ledger row after which its balance stands: the last row (highest id) of its
// latest date among the rows the condition admits, then its stock and value into the columns.
void pickBalances(const QString& rowCondition, const SqlArgs& rowArgs, const QString& columns)
{
    clearTempspxf();
    SqlArgs args{gSession.a_name};
    args << rowArgs;
    execSql(QStringLiteral("insert into jxc_tempspxf (rid,a_name) select max(x.id),? from jxc_goodslist x,"
                           "(select max(gl_kdrq) as kdrq,g_sn from jxc_goodslist where ")
                + rowCondition
                + QStringLiteral(" group by g_sn) y where x.g_sn=y.g_sn and x.gl_kdrq=y.kdrq group by x.g_sn"),
            args);
    execSql(kInsert + QStringLiteral("select g_sn,") + columns
                + QStringLiteral(",? from jxc_goodslist where id in (select rid from jxc_tempspxf where a_name=?)"),
            {gSession.a_name, gSession.a_name});
}

void oldBuildStockSummary(const TStockSummaryFilter& f)
{
    // the operator's own scratch rows: no other list shows them, so no change notice goes out
    TransactionGuard w;
    execSql(QStringLiteral("delete from jxc_jxchz where a_name=?"), {gSession.a_name});
    // settlement differences: amounts of their own, no quantities
    sumMovements(QStringLiteral("0,0,0,sum(gl_zje),0,0,0,0"), QStringLiteral("g_sn='00000000' and gl_flag='cj'"), f);
    sumMovements(QStringLiteral("0,0,0,0,0,sum(gl_zje),0,0"), QStringLiteral("g_sn='00000000' and gl_flag='xs'"), f);
    const QString goods = QStringLiteral("g_sn<>'00000000' and ");
    const QString inFigures = QStringLiteral("0,0,sum(abs(gl_sl)),sum(abs(gl_zje)),0,0,0,0");
    const QString outFigures = QStringLiteral("0,0,0,0,sum(abs(gl_sl)),sum(abs(gl_zje)),0,0");
    if (f.costMode) {
        sumMovements(inFigures, goods + QStringLiteral("gl_flag in ('cj','lt','sc')"), f);
        sumMovements(QStringLiteral("0,0,sum(abs(gl_sl)),sum(abs(gl_zcb)),0,0,0,0"),
                     goods + QStringLiteral("(gl_flag='xt' or (gl_flag='xs' and gl_sl<0))"), f);
        sumMovements(outFigures, goods + QStringLiteral("gl_flag in ('ct','ly','st')"), f);
        sumMovements(QStringLiteral("0,0,0,0,sum(abs(gl_sl)),sum(abs(gl_zcb)),0,0"),
                     goods + QStringLiteral("gl_flag='xs' and gl_sl>0"), f);
    } else {
        sumMovements(inFigures, goods + QStringLiteral("(gl_flag in ('cj','xt','lt','sc') or (gl_flag='xs' and gl_sl<0))"), f);
        sumMovements(outFigures, goods + QStringLiteral("(gl_flag in ('ct','ly','st') or (gl_flag='xs' and gl_sl>0))"), f);
    }
    // stocktaking differences and opening stock dated in the period are signed receipts
    sumMovements(QStringLiteral("0,0,sum(gl_sl),sum(gl_zje),0,0,0,0"), goods + QStringLiteral("gl_flag in ('pd','qc')"), f);

    // closing balances: after the last row up to the end (within the period only, when asked)
    SqlArgs closingArgs;
    QString closing = QStringLiteral("g_sn<>'00000000' ") + goodsKeyCondition(f.key, closingArgs);
    if (f.thisPeriod) {
        closing += QStringLiteral(" and gl_kdrq>=? and gl_kdrq<=? ");
        closingArgs << f.from << endOfDay(f.to);
    } else {
        closing += QStringLiteral(" and gl_kdrq<=? ");
        closingArgs << endOfDay(f.to);
    }
    pickBalances(closing, closingArgs, QStringLiteral("0,0,0,0,0,0,gl_kc,gl_kczje"));

    // opening balances: after the last row before the start, for the goods listed so far
    SqlArgs openingArgs{f.from};
    QString opening = QStringLiteral("g_sn<>'00000000' and gl_kdrq<? ");
    if (f.thisPeriod) {
        opening += QStringLiteral(" and g_sn in (select distinct g_sn from jxc_jxchz where a_name=?) ");
        openingArgs << gSession.a_name;
    }
    opening += goodsKeyCondition(f.key, openingArgs);
    pickBalances(opening, openingArgs, QStringLiteral("gl_kc,gl_kczje,0,0,0,0,0,0"));
    clearTempspxf();
    w.commit();
}

struct MovementKind
{
    const char* dnote;
    const char* rows;
    const char* in;      // price, quantity, amount
    const char* out;
    const char* costIn;  // in cost mode (nullptr: as in)
    const char* costOut;
    bool costModeOnly;
};

const MovementKind kMovementKinds[] = {
    {"期初数", "gl_flag='qc' and gl_sl<>0", "gl_dj,gl_sl,gl_zje", "0,0,0", nullptr, nullptr, false},
    {"采购入库单", "gl_flag='cj'", "gl_dj,gl_sl,gl_zje", "0,0,0", nullptr, nullptr, false},
    {"采购退货单", "gl_flag='ct'", "0,0,0", "gl_dj,-gl_sl,-gl_zje", nullptr, nullptr, false},
    {"商品销售单", "gl_flag='xs' and gl_sl>=0", "0,0,0", "gl_dj,gl_sl,gl_zje", "0,0,0", "gl_cbj,gl_sl,gl_zcb", false},
    {"顾客退货单", "(gl_flag='xt' or (gl_flag='xs' and gl_sl<0))", "gl_dj,-gl_sl,-gl_zje", "0,0,0",
     "gl_cbj,-gl_sl,abs(gl_zcb)", "0,0,0", false},
    {"库存盘点单", "gl_flag='pd'", "gl_dj,gl_sl,gl_zje", "0,0,0", nullptr, nullptr, false},
    {"库存调拨入库", "gl_flag='db' and gl_sl>0", "gl_dj,gl_sl,gl_zje", "0,0,0", nullptr, nullptr, true},
    {"生产入库单", "gl_flag='sc'", "gl_dj,gl_sl,gl_zje", "0,0,0", nullptr, nullptr, false},
    {"次品返工单", "gl_flag='st'", "0,0,0", "gl_dj,-gl_sl,-gl_zje", nullptr, nullptr, false},
    {"部门领用单", "gl_flag='ly'", "0,0,0", "gl_dj,gl_sl,gl_zje", nullptr, nullptr, false},
    {"部门退回单", "gl_flag='lt'", "gl_dj,-gl_sl,-gl_zje", "0,0,0", nullptr, nullptr, false},
};

QString figures(const char* three, const char* names)
{
    const QStringList v = QString::fromLatin1(three).split(u',');
    const QStringList n = QString::fromLatin1(names).split(u',');
    QStringList out;
    for (int i = 0; i < 3; ++i)
        out << v[i] + QStringLiteral(" as ") + n[i];
    return out.join(u',');
}

TSelect oldStockMovementSelect(const TStockMovementFilter& f)
{
    TSelect s;
    s.tables = {QStringLiteral("jxc_goodslist"), QStringLiteral("jxc_goods")};
    s.key = QStringLiteral("id");
    s.order = {{QStringLiteral("g_sn"), false, false}, {QStringLiteral("gl_kdrq"), false, true}};
    if (f.openingEntries) {
        QString sql = QStringLiteral(
            "select a.id,a.gl_flag,a.gl_djh,a.gl_kdrq,a.g_sn,a.g_name,a.gl_kc,a.gl_pjjj,a.gl_kczje,'' as gl_checker,"
            "'' as gl_chkrq,a.gl_kc as gl_sqsl,a.gl_kczje as gl_sqje,a.a_name,a.ghs_name,a.t_ph,a.gl_note,'期初数' as dnote,"
            "0 as rkdj,0 as rksl,0 as rkje,0 as ckdj,0 as cksl,0 as ckje,c.gc_name,a.dw_name,a.gg_name,a.color_name "
            "from jxc_goodslist a,jxc_goods b,jxc_goodsclass c where a.g_sn=b.g_sn and b.gc_sn=c.gc_sn and a.gl_flag='qc'");
        if (f.hideZeroOpenings)
            sql += QStringLiteral(" and a.gl_sl<>0 ");
        sql += keyCondition(f.key, f.exact, QStringLiteral("a."), s.args);
        sql += categoryCondition(f.category, QStringLiteral("b.gc_sn"), s.args);
        s.sql = QStringLiteral("select * from (") + sql + QStringLiteral(") t");
        return s;
    }
    QString goods = QStringLiteral("select m.gc_name,n.g_sn,n.g_name,n.dw_name,n.gg_name,n.color_name "
                                   "from jxc_goodsclass m,jxc_goods n where m.gc_sn=n.gc_sn ");
    goods += keyCondition(f.key, f.exact, QStringLiteral("n."), s.args);
    goods += categoryCondition(f.category, QStringLiteral("m.gc_sn"), s.args);
    QStringList members;
    for (const MovementKind& k : kMovementKinds) {
        if (k.costModeOnly && !f.costMode)
            continue;
        const char* in = f.costMode && k.costIn ? k.costIn : k.in;
        const char* out = f.costMode && k.costOut ? k.costOut : k.out;
        members << QStringLiteral("select id,gl_flag,gl_djh,gl_kdrq,g_sn,g_name,gl_kc,gl_pjjj,gl_kczje,gl_checker,gl_chkrq,"
                                  "gl_sqsl,gl_sqje,a_name,ghs_name,t_ph,gl_note,'%1' as dnote,%2,%3 from jxc_goodslist "
                                  "where %4 and gl_kdrq>=? and gl_kdrq<=?")
                       .arg(QString::fromUtf8(k.dnote), figures(in, "rkdj,rksl,rkje"), figures(out, "ckdj,cksl,ckje"),
                            QLatin1String(k.rows));
        s.args << f.from << endOfDay(f.to);
    }
    s.sql = QStringLiteral("select * from (select a.gc_name,a.dw_name,a.gg_name,a.color_name,c.* from (") + goods
            + QStringLiteral(") a inner join (") + members.join(QStringLiteral(" union all "))
            + QStringLiteral(") c on a.g_sn=c.g_sn) t");
    return s;
}


// ---- The former cost synchronisation ---------------------------------------------------------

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

void oldUpdateglist(const QString& goods, const QString& fromDate, bool rewriteDocuments)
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


QStringList oldCostSyncGoods(const QString& fromDate)
{
    SqlArgs args{kPseudoGoods, fromDate};
    args << kindArgs();
    return PreparedSql(QStringLiteral("select distinct g_sn from jxc_goodslist where g_sn<>? and gl_kdrq>=? and ")
                       + kindCondition() + QStringLiteral(" order by g_sn"))
        .column<QString>(args);
}

TSelect oldReceivableReminderList(const std::optional<QString>& customer)
{
    TSelect s;
    s.sql = QStringLiteral(
        "select a.*,b.kh_name,b.kh_tele,b.kh_address from jxc_ysyfk a,jxc_khxx b where a.k_ghskh=b.kh_sn "
        "and a.k_type='kh' and b.kh_forbid=0 and a.k_ljje<>0 and a.id=(select max(c.id) from jxc_ysyfk c "
        "where c.k_type='kh' and c.k_ghskh=a.k_ghskh and c.k_rq=(select max(d.k_rq) from jxc_ysyfk d "
        "where d.k_type='kh' and d.k_ghskh=a.k_ghskh))");
    if (customer) {
        s.sql += QStringLiteral(" and a.k_ghskh=?");
        s.args << *customer;
    }
    s.order = {{QStringLiteral("k_ghskh")}, {QStringLiteral("k_rq")}};
    s.key = QStringLiteral("id");
    return s;
}

// ---- The comparison ---------------------------------------------------------------------------

// Every row of a list in its order (by its order keys, then its key), each column by name,
// numbers to 6 places.
QStringList listText(const TSelect& s)
{
    QStringList order;
    for (const TSortKey& k : s.order)
        order << k.field + (k.desc ? QStringLiteral(" desc") : QString());
    order << s.key;
    QSqlQuery q = selectRows(QStringLiteral("select * from (") + s.sql + QStringLiteral(") x order by ") + order.join(u','),
                             s.args);
    QStringList out;
    while (q.next()) {
        const QSqlRecord r = q.record();
        QStringList cells;
        for (int i = 0; i < r.count(); ++i) {
            const QVariant v = q.value(i);
            bool number = false;
            const double d = v.toDouble(&number);
            cells << r.fieldName(i) + QLatin1Char('=') + (number && !v.isNull() ? QString::number(d + 0.0, 'f', 6) : v.toString());
        }
        out << cells.join(u'|');
    }
    return out;
}

class ReportOracleBooks : public StockReportTest
{
protected:
    // Beside the hand-worked books: more goods (one at a fixed cost) with random ledger rows of
    // every kind, dates repeated within a day, averages of 0 and NULL, and sales lines behind the
    // sales rows.
    void SetUp() override
    {
        StockReportTest::SetUp();
        if (IsSkipped())
            return;
        for (int i = 0; i < 6; ++i)
            addGoods(QStringLiteral("R%1").arg(i), QStringLiteral("随机%1").arg(i), i * 1.5);
        execSql(QStringLiteral("update jxc_goods set gc_sn='1001' where g_sn in ('R1','R2')"));
        execSql(QStringLiteral("update jxc_goods set g_gdcbj=1,g_jj=3.456 where g_sn='R5'"));
        goods = PreparedSql(QStringLiteral("select g_sn from jxc_goods where g_sn<>'00000000' order by g_sn")).column<QString>();
        static const char* flags[] = {"qc", "cj", "ct", "xs", "xs", "xt", "pd", "db", "sc", "st", "ly", "lt", "bs", "jh"};
        std::mt19937 rnd(1218);
        auto pick = [&](int n) { return int(rnd() % unsigned(n)); };
        TransactionGuard w;
        for (int i = 0; i < 700; ++i) {
            const QString g = goods.at(pick(int(goods.size())));
            const QString flag = QString::fromLatin1(flags[pick(14)]);
            const QString date = QDate(2025, 1, 1).addDays(pick(120)).toString(QStringLiteral("yyyy-MM-dd"));
            const QString djh = QStringLiteral("%1%2").arg(flag.toUpper()).arg(i, 6, 10, QLatin1Char('0'));
            const double qty = (pick(200) - 60) / 4.0;
            const double price = pick(1000) / 100.0;
            const int averageKind = pick(8);
            const QVariant average = averageKind == 0 ? QVariant() : averageKind == 1 ? QVariant(0.0) : QVariant(pick(900) / 100.0);
            execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,gl_dj,gl_sl,gl_zje,gl_cbj,"
                                   "gl_zcb,gl_lr,gl_kc,gl_pjjj,gl_kczje,gl_sqsl,gl_sqje,a_name,ghs_name,gl_checker) "
                                   "values (?,?,?,?,?,?,?,?,?,?,0,?,?,?,?,?,'x','y','z')"),
                    {flag, djh, date, g, QStringLiteral("旧名") + g, price, qty, price * qty, price / 2, price * qty / 2,
                     double(pick(100)), average, pick(5000) / 10.0, double(pick(50)), pick(3000) / 10.0});
            if (flag == QLatin1String("xs"))
                execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_sl,ls_cbj,ls_zcb,g_zhxs) values (?,?,?,0,0,?)"),
                        {djh, g, qty, double(1 + pick(3))});
        }
        w.commit();
    }
    QStringList goods;
};

class ReportOracleTest : public ReportOracleBooks
{
protected:
    // Both reports, every period, narrowing and mode against the former statements; the rows
    // compared.
    int compareSummaryAndMovementDetail();
};

int ReportOracleTest::compareSummaryAndMovementDetail()
{
    const QList<QPair<QString, QString>> periods = {
        {"2025-01-01", "2025-01-31"}, {"2025-02-01", "2025-02-28"}, {"2025-02-14", "2025-04-09"},
        {"2025-03-07", "2025-03-07"}, {"2024-01-01", "2024-12-31"}, {"2025-07-01", "2025-12-31"},
    };
    struct Narrowing
    {
        const char* key;
        const char* category;
    };
    const Narrowing narrowings[] = {{"", ""}, {"R", ""}, {"", "1001"}, {"随机", "1000"}, {"G1", ""}};
    int rows = 0;
    for (const auto& [from, to] : periods) {
        for (const Narrowing& n : narrowings) {
            for (const bool costMode : {false, true}) {
                const std::string what = QStringLiteral("%1..%2 key '%3' category '%4' cost %5")
                                             .arg(from, to, QString::fromUtf8(n.key), QString::fromUtf8(n.category))
                                             .arg(costMode)
                                             .toStdString();
                for (const bool thisPeriod : {true, false}) {
                    TStockSummaryFilter f;
                    f.from = from;
                    f.to = to;
                    f.key = QString::fromUtf8(n.key);
                    f.category = QString::fromUtf8(n.category);
                    f.costMode = costMode;
                    f.thisPeriod = thisPeriod;
                    oldBuildStockSummary(f);
                    const QStringList expected = listText(stockSummarySelect(f));
                    buildStockSummary(f);
                    EXPECT_EQ(listText(stockSummarySelect(f)), expected) << "summary this period " << thisPeriod << ' ' << what;
                    rows += int(expected.size());
                }
                for (const bool exact : {false, true}) {
                    TStockMovementFilter m;
                    m.from = from;
                    m.to = to;
                    m.key = QString::fromUtf8(n.key);
                    m.exact = exact;
                    m.category = QString::fromUtf8(n.category);
                    m.costMode = costMode;
                    const QStringList expected = listText(oldStockMovementSelect(m));
                    EXPECT_EQ(listText(stockMovementSelect(m)), expected) << "detail exact " << exact << ' ' << what;
                    rows += int(expected.size());
                }
            }
        }
    }
    return rows;
}

TEST_F(ReportOracleTest, SummaryAndMovementDetailGiveTheFormerRows)
{
    EXPECT_GT(compareSummaryAndMovementDetail(), 2000);
}

// Rows without a quantity, an amount, a cost or a balance (sums skip them, a balance of none
// stays none), and a goods code that the goods table holds twice (listed once per goods row, as
// the former statements did).
TEST_F(ReportOracleTest, MissingFiguresAndATwiceHeldCodeGiveTheFormerRows)
{
    execSql(QStringLiteral("update jxc_goodslist set gl_sl=null where id%23=0"));
    execSql(QStringLiteral("update jxc_goodslist set gl_zje=null where id%19=0"));
    execSql(QStringLiteral("update jxc_goodslist set gl_zcb=null where id%17=0"));
    execSql(QStringLiteral("update jxc_goodslist set gl_kc=null,gl_kczje=null where id%13=0"));
    // a goods item whose rows of a period are only transfers, its balance rows without figures
    addGoods(QStringLiteral("R9"), QStringLiteral("随机9"));
    execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,gl_dj,gl_sl,gl_zje,gl_kc,gl_kczje) values "
                           "('db','DB1','2025-02-03','R9',1,2,2,null,null),('xs','XS1','2025-02-04','R9',1,0,0,null,null)"));
    execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,gc_sn,dw_name,gg_name,color_name) "
                           "select g_sn,g_name||'2',gc_sn,dw_name,gg_name,color_name from jxc_goods where g_sn='R3'"));
    ASSERT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_goods where g_sn='R3'")), QStringLiteral("2"));
    EXPECT_GT(compareSummaryAndMovementDetail(), 2000);
}

// The ledger's and the sales lines' written columns, row by row.
QString costColumns()
{
    return rowsText(QStringLiteral("select id,gl_dj,gl_zje,gl_cbj,gl_zcb,gl_lr,gl_pjjj,gl_kczje from jxc_goodslist order by id"))
           + QLatin1Char(';')
           + rowsText(QStringLiteral("select id,ls_cbj,ls_zcb from jxc_lsxssp order by id"))
           + QLatin1Char(';')
           + rowsText(QStringLiteral("select id,ly_dj,ly_zje from jxc_bmlysp order by id"));
}

TEST_F(ReportOracleTest, CostSynchronisationWritesWhatTheFormerOneWrote)
{
    const QString before = costColumns();
    int differing = 0;
    for (const char* from : {"2025-01-01", "2025-02-10", "2025-03-15", "2025-04-30", "2026-01-01"}) {
        for (const bool rewrite : {false, true}) {
            const QString fromDate = QString::fromLatin1(from);
            const QStringList listed = costSyncGoods(fromDate);
            QString expected;
            {
                TransactionGuard tx; // rolled back
                for (const QString& g : listed)
                    oldUpdateglist(g, fromDate, rewrite);
                expected = costColumns();
            }
            ASSERT_EQ(costColumns(), before);
            QString got;
            {
                TransactionGuard tx; // rolled back
                syncOutboundCosts(listed, fromDate, rewrite);
                got = costColumns();
            }
            EXPECT_EQ(got, expected) << from << " documents " << rewrite;
            differing += got != before ? 1 : 0;
        }
    }
    EXPECT_GE(differing, 6); // most runs change rows: the comparison is not of untouched books
}

// "" when the two texts of rows are the same, else the first row that differs in each.
QString firstDifference(const QString& a, const QString& b)
{
    const QStringList x = a.split(u',');
    const QStringList y = b.split(u',');
    for (int i = 0; i < std::max(x.size(), y.size()); ++i) {
        if (x.value(i) != y.value(i))
            return QStringLiteral("row %1: %2 instead of %3").arg(i).arg(x.value(i), y.value(i));
    }
    return {};
}

// Every written column of the ledger, of each line table the synchronisation rewrites and of the
// issues' headers, row by row.
QString allCostColumns()
{
    return costColumns() + QLatin1Char(';') + rowsText(QStringLiteral("select id,th_cbj,th_zcb from jxc_xsthsp order by id"))
           + QLatin1Char(';') + rowsText(QStringLiteral("select id,ly_zje from jxc_bmlyd order by id")) + QLatin1Char(';')
           + rowsText(QStringLiteral("select id,bs_dj,bs_zje from jxc_bssp order by id")) + QLatin1Char(';')
           + rowsText(QStringLiteral("select id,pl_dj,pl_zcb from jxc_scjgdpl order by id"));
}

// Many goods (the period read in one pass) and a few (each goods item read by its index), with
// lines behind the outbound rows of every table the synchronisation rewrites: sales returns, issues
// and returns with their headers' totals, lines in another unit and several lines of one goods
// item, and two tables of books brought over from elsewhere (one matching its goods by pl_gsn).
TEST_F(ReportOracleTest, CostSynchronisationOfManyGoodsAndEveryLineTableWritesWhatTheFormerOneWrote)
{
    execSql(QStringLiteral("create table jxc_bssp (id %1, gl_djh text, g_sn text, bs_dj %2, bs_zje %2, bs_sl %2)")
                .arg(dialectColumnType(QStringLiteral("Counter"), sqlEngine(accountDb())),
                     dialectColumnType(QStringLiteral("numeric(28,8)"), sqlEngine(accountDb()))));
    execSql(QStringLiteral("create table jxc_scjgdpl (id %1, gl_djh text, pl_gsn text, pl_dj %2, pl_zcb %2, pl_zsl %2)")
                .arg(dialectColumnType(QStringLiteral("Counter"), sqlEngine(accountDb())),
                     dialectColumnType(QStringLiteral("numeric(28,8)"), sqlEngine(accountDb()))));
    QStringList many = goods;
    for (int i = 0; i < 40; ++i) {
        addGoods(QStringLiteral("M%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("多%1").arg(i), i % 4 == 0 ? 0 : i / 3.0);
        many << QStringLiteral("M%1").arg(i, 2, 10, QLatin1Char('0'));
    }
    static const char* flags[] = {"qc", "cj", "cj", "xs", "xs", "xt", "ly", "lt", "bs", "pl", "sc", "pd"};
    std::mt19937 rnd(2212);
    auto pick = [&](int n) { return int(rnd() % unsigned(n)); };
    {
        TransactionGuard w;
        for (int i = 0; i < 1500; ++i) {
            const QString g = many.at(pick(int(many.size())));
            const QString flag = QString::fromLatin1(flags[pick(12)]);
            // a few documents with rows of several goods, and of one goods item twice
            const QString djh = QStringLiteral("%1%2").arg(flag.toUpper()).arg(pick(4) == 0 ? i / 3 : 5000 + i, 6, 10, QLatin1Char('0'));
            const QString date = QDate(2025, 1, 1).addDays(pick(150)).toString(QStringLiteral("yyyy-MM-dd"));
            const double qty = (pick(200) - 40) / 4.0;
            const double price = pick(1000) / 100.0;
            const int averageKind = pick(9);
            const QVariant average = averageKind == 0 ? QVariant() : averageKind == 1 ? QVariant(0.0) : QVariant(pick(900) / 100.0);
            execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,gl_dj,gl_sl,gl_zje,gl_cbj,"
                                   "gl_zcb,gl_lr,gl_kc,gl_pjjj,gl_kczje,gl_sqsl,gl_sqje) values (?,?,?,?,'',?,?,?,?,?,0,?,?,?,0,0)"),
                    {flag, djh, date, g, price, qty, price * qty, price / 2, price * qty / 2, double(pick(100)), average,
                     pick(5000) / 10.0});
            const double factor = pick(3) == 0 ? 2.0 : 1.0;
            for (int l = 0; l < 1 + pick(2); ++l) {
                const double lineQty = qty / factor + l;
                if (flag == QLatin1String("xs"))
                    execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_sl,ls_cbj,ls_zcb,g_zhxs) values (?,?,?,1,1,?)"),
                            {djh, g, lineQty, pick(4) == 0 ? QVariant() : QVariant(factor)});
                else if (flag == QLatin1String("xt"))
                    execSql(QStringLiteral("insert into jxc_xsthsp (gl_djh,g_sn,th_sl,th_cbj,th_zcb,g_zhxs) values (?,?,?,1,1,?)"),
                            {djh, g, lineQty, pick(4) == 0 ? 0.0 : factor});
                else if (flag == QLatin1String("ly") || flag == QLatin1String("lt"))
                    execSql(QStringLiteral("insert into jxc_bmlysp (gl_djh,g_sn,ly_sl,ly_dj,ly_zje,g_zhxs,ly_flag) values (?,?,?,1,1,?,?)"),
                            {djh, g, lineQty, factor, flag == QLatin1String("lt") ? -1 : 1});
                else if (flag == QLatin1String("bs"))
                    execSql(QStringLiteral("insert into jxc_bssp (gl_djh,g_sn,bs_sl,bs_dj,bs_zje) values (?,?,?,1,1)"),
                            {djh, g, pick(5) == 0 ? QVariant() : QVariant(lineQty)});
                else if (flag == QLatin1String("pl"))
                    execSql(QStringLiteral("insert into jxc_scjgdpl (gl_djh,pl_gsn,pl_zsl,pl_dj,pl_zcb) values (?,?,?,1,1)"),
                            {djh, g, lineQty});
            }
            if ((flag == QLatin1String("ly") || flag == QLatin1String("lt"))
                && getSqlValue(QStringLiteral("select count(*) from jxc_bmlyd where gl_djh=?"), {djh}) == QLatin1String("0"))
                execSql(QStringLiteral("insert into jxc_bmlyd (gl_djh,ly_zje,ly_flag) values (?,7,?)"),
                        {djh, flag == QLatin1String("lt") ? -1 : 1});
        }
        w.commit();
    }
    const QString before = allCostColumns();
    int differing = 0;
    for (const char* from : {"2025-01-01", "2025-02-17", "2025-04-02", "2025-05-10"}) {
        const QString fromDate = QString::fromLatin1(from);
        const QStringList listed = costSyncGoods(fromDate);
        EXPECT_EQ(listed, oldCostSyncGoods(fromDate)) << from;
        ASSERT_GE(listed.size(), 32); // enough goods to be read in one pass
        // all of them in one pass, and three by their index (one named twice)
        for (const QStringList& chosen : {listed, QStringList{listed.at(1), listed.at(7), listed.at(1), listed.last()}}) {
            for (const bool rewrite : {false, true}) {
                QString expected;
                {
                    TransactionGuard tx; // rolled back
                    for (const QString& g : chosen)
                        oldUpdateglist(g, fromDate, rewrite);
                    expected = allCostColumns();
                }
                ASSERT_EQ(allCostColumns(), before);
                QString got;
                {
                    TransactionGuard tx; // rolled back
                    syncOutboundCosts(chosen, fromDate, rewrite);
                    got = allCostColumns();
                }
                EXPECT_EQ(firstDifference(got, expected).toStdString(), std::string()) << from << " goods " << chosen.size() << " documents " << rewrite;
                differing += got != before ? 1 : 0;
            }
        }
    }
    EXPECT_GE(differing, 14);
}

TEST_F(ReportOracleTest, ReceivablesReminderListsTheFormerRows)
{
    std::mt19937 rnd(77);
    auto pick = [&](int n) { return int(rnd() % unsigned(n)); };
    QStringList customers{kCustomer};
    for (int i = 0; i < 12; ++i) {
        const QString sn = QStringLiteral("310%1").arg(i, 2, 10, QLatin1Char('0'));
        addCustomer(sn, QStringLiteral("客户%1").arg(i));
        customers << sn;
    }
    execSql(QStringLiteral("update jxc_khxx set kh_forbid=1 where kh_sn='31001'"));
    {
        TransactionGuard w;
        for (int i = 0; i < 300; ++i) {
            const QString date = QDate(2025, 1, 1).addDays(pick(40)).toString(QStringLiteral("yyyy-MM-dd"));
            execSql(QStringLiteral("insert into jxc_ysyfk (gl_djh,k_rq,k_yfje,k_sfje,k_ljje,k_type,k_ghskh) "
                                   "values (?,?,1,0,?,?,?)"),
                    {QStringLiteral("N%1").arg(i), date, pick(4) == 0 ? 0.0 : (pick(2000) - 500) / 10.0,
                     pick(6) == 0 ? "ghs" : "kh", customers.at(pick(int(customers.size())))});
        }
        w.commit();
    }
    int listed = 0;
    for (const std::optional<QString>& one :
         {std::optional<QString>(), std::optional<QString>(customers.at(2)), std::optional<QString>(QStringLiteral("31001")),
          std::optional<QString>(QStringLiteral("nobody"))}) {
        const QStringList expected = listText(oldReceivableReminderList(one));
        EXPECT_EQ(listText(receivableReminderList(one)), expected) << one.value_or(QStringLiteral("*")).toStdString();
        listed += int(expected.size());
    }
    EXPECT_GE(listed, 8);
}

} // namespace
