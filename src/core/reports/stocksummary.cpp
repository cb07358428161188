#include "core/reports/stocksummary.h"

#include "core/db/dbo.h"
#include "core/basicdata/goods.h"
#include "core/documents/purchase.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "core/db/sqlquery.h"
#include "core/common/text.h"

#include <functional>

namespace {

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

// A kind of ledger row the stock reports tell apart: its flag, and where the flag's rows are of
// several kinds, what this kind's rows hold in gl_sl (nullptr: every row of the flag).
// Kind is any struct with the members flag and sign.

// The kinds of the flag, in the order of the list.
template<typename Kind>
QList<const Kind*> kindsOfFlag(const QList<const Kind*>& kinds, const char* flag)
{
    QList<const Kind*> out;
    for (const Kind* k : kinds) {
        if (qstrcmp(k->flag, flag) == 0)
            out << k;
    }
    return out;
}

// The first kind of each flag, in the order of the list: a flag's kinds are reached through it.
template<typename Kind>
QList<const Kind*> firstOfEachFlag(const QList<const Kind*>& kinds)
{
    QList<const Kind*> out;
    QList<QByteArray> flags;
    for (const Kind* k : kinds) {
        if (flags.contains(k->flag))
            continue;
        flags << k->flag;
        out << k;
    }
    return out;
}

// "case gl_flag when 'cj' then <its value> when 'xs' then case when gl_sl>=0 then <its value>
// when gl_sl<0 then <its value> end ... end": a column over the kinds, a kind's value given by
// value() (an empty value: the kind has none, the column is NULL for its rows). The flag is read
// once per row and compared with plain texts, where a condition per kind costs a pass over the
// period its time several times over; the kinds of one flag are told apart by their sign.
template<typename Kind>
QString flagCase(const QString& alias, const QList<const Kind*>& kinds, const std::function<QString(const Kind&)>& value)
{
    QString out = QStringLiteral("case ") + alias + QStringLiteral("gl_flag");
    for (const Kind* k : firstOfEachFlag(kinds)) {
        if (!k->sign) {
            // a flag without a sign is of one kind
            const QString v = value(*k);
            if (!v.isEmpty())
                out += QStringLiteral(" when '%1' then ").arg(QLatin1String(k->flag)) + v;
            continue;
        }
        QString signs;
        for (const Kind* same : kindsOfFlag(kinds, k->flag)) {
            const QString v = value(*same);
            if (!v.isEmpty())
                signs += QStringLiteral(" when ") + alias + QLatin1String(same->sign) + QStringLiteral(" then ") + v;
        }
        if (!signs.isEmpty())
            out += QStringLiteral(" when '%1' then case").arg(QLatin1String(k->flag)) + signs + QStringLiteral(" end");
    }
    return out + QStringLiteral(" end");
}

// The rows of the kinds: "gl_flag in ('cj','xt',..) or (gl_flag='xs' and (gl_sl>=0 or gl_sl<0)) or ..".
template<typename Kind>
QString kindRows(const QString& alias, const QList<const Kind*>& kinds)
{
    QStringList plain;
    QStringList signedFlags;
    for (const Kind* k : firstOfEachFlag(kinds)) {
        if (!k->sign) {
            plain << QStringLiteral("'%1'").arg(QLatin1String(k->flag));
            continue;
        }
        QStringList signs;
        for (const Kind* same : kindsOfFlag(kinds, k->flag))
            signs << alias + QLatin1String(same->sign);
        signedFlags << QStringLiteral("(%1gl_flag='%2' and (%3))")
                           .arg(alias, QLatin1String(k->flag), signs.join(QStringLiteral(" or ")));
    }
    QStringList parts;
    if (!plain.isEmpty())
        parts << alias + QStringLiteral("gl_flag in (") + plain.join(u',') + QLatin1Char(')');
    return (parts + signedFlags).join(QStringLiteral(" or "));
}

// A kind of the goods' rows 进销存汇总 sums into its in or out columns: what a row adds to the
// quantity and the amount there (nullptr: nothing), and the amount in cost mode where it differs.
struct SummedKind
{
    const char* flag;
    const char* sign;
    const char* inQuantity;
    const char* inAmount;
    const char* outQuantity;
    const char* outAmount;
    const char* costAmount; // sales and sales returns at their cost in cost mode (nullptr: as above)
};

// Receipts and issues at their absolute figures; stocktaking differences and opening stock dated
// in the period are signed receipts; a sale of quantity 0 is neither.
const SummedKind kSummedKinds[] = {
    {"cj", nullptr, "abs(x.gl_sl)", "abs(x.gl_zje)", nullptr, nullptr, nullptr},
    {"xs", "gl_sl<0", "abs(x.gl_sl)", "abs(x.gl_zje)", nullptr, nullptr, "abs(x.gl_zcb)"},
    {"xs", "gl_sl>0", nullptr, nullptr, "abs(x.gl_sl)", "abs(x.gl_zje)", "abs(x.gl_zcb)"},
    {"xt", nullptr, "abs(x.gl_sl)", "abs(x.gl_zje)", nullptr, nullptr, "abs(x.gl_zcb)"},
    {"ct", nullptr, nullptr, nullptr, "abs(x.gl_sl)", "abs(x.gl_zje)", nullptr},
    {"ly", nullptr, nullptr, nullptr, "abs(x.gl_sl)", "abs(x.gl_zje)", nullptr},
    {"sc", nullptr, "abs(x.gl_sl)", "abs(x.gl_zje)", nullptr, nullptr, nullptr},
    {"lt", nullptr, "abs(x.gl_sl)", "abs(x.gl_zje)", nullptr, nullptr, nullptr},
    {"st", nullptr, nullptr, nullptr, "abs(x.gl_sl)", "abs(x.gl_zje)", nullptr},
    {"pd", nullptr, "x.gl_sl", "x.gl_zje", nullptr, nullptr, nullptr},
    {"qc", nullptr, "x.gl_sl", "x.gl_zje", nullptr, nullptr, nullptr},
};

// The goods' movements of the period, in and out, summed in one pass: the period's rows of each
// goods item are read off the ledger's goods index, which carries the figures, goods after goods
// in number order, so they are summed without a sort. A goods item gets its row when any of its
// rows of the period is a movement, as each kind's own sum gave one before.
void sumGoodsMovements(const TStockSummaryFilter& f)
{
    QList<const SummedKind*> kinds;
    for (const SummedKind& k : kSummedKinds)
        kinds << &k;
    const auto column = [&](const char* SummedKind::*member, bool amount) {
        return QStringLiteral("sum(") + flagCase<SummedKind>(QStringLiteral("x."), kinds, [&](const SummedKind& k) {
                   const char* v = k.*member;
                   if (v && amount && f.costMode && k.costAmount)
                       v = k.costAmount;
                   return v ? QString::fromLatin1(v) : QString();
               }) + QLatin1Char(')');
    };
    const QString figures = QStringLiteral("0,0,%1,%2,%3,%4,0,0")
                                .arg(column(&SummedKind::inQuantity, false), column(&SummedKind::inAmount, true),
                                     column(&SummedKind::outQuantity, false), column(&SummedKind::outAmount, true));
    // the goods in number order drive the index (each code once, by its first goods row), so that
    // the sums need no sort
    execSql(kInsert + QStringLiteral("select n.g_sn,") + figures
                + QStringLiteral(",? from jxc_goods n cross join jxc_goodslist x where n.g_sn<>'00000000' "
                                 "and n.id=(select min(d.id) from jxc_goods d where d.g_sn=n.g_sn) and x.g_sn=n.g_sn "
                                 "and x.gl_kdrq>=? and x.gl_kdrq<=? and (")
                + kindRows(QStringLiteral("x."), kinds) + QStringLiteral(") group by n.g_sn"),
            {gSession.a_name, f.from, endOfDay(f.to)});
}

// Per goods of the driver (a select of distinct g_sn) the ledger row its balance stands on at the
// limit: its last row dated before (op "<") or up to (op "<=") the limit, by one backwards seek on
// (g_sn,gl_kdrq,id). With since given, a goods whose last row is older than since has none.
// Its stock and value go into the columns.
void pickBalances(const QString& driver, const SqlArgs& driverArgs, const QString& op, const QString& limit,
                  const QString& since, const QString& columns)
{
    SqlArgs args{gSession.a_name};
    args << driverArgs << limit;
    QString sql = kInsert + QStringLiteral("select x.g_sn,") + columns + QStringLiteral(",? from (") + driver
                  + QStringLiteral(") d,jxc_goodslist x where x.id=(select l.id from jxc_goodslist l where l.g_sn=d.g_sn "
                                   "and l.gl_kdrq%1? order by l.gl_kdrq desc,l.id desc limit 1)")
                        .arg(op);
    if (!since.isEmpty()) {
        sql += QStringLiteral(" and x.gl_kdrq>=?");
        args << since;
    }
    execSql(sql, args);
}

} // namespace

void buildStockSummary(const TStockSummaryFilter& f)
{
    // the operator's own scratch rows: no other list shows them, so no change notice goes out
    TransactionGuard w;
    execSql(QStringLiteral("delete from jxc_jxchz where a_name=? and hz_flag is null"), {gSession.a_name});
    // settlement differences: amounts of their own, no quantities
    sumMovements(QStringLiteral("0,0,0,sum(gl_zje),0,0,0,0"), QStringLiteral("g_sn='00000000' and gl_flag='cj'"), f);
    sumMovements(QStringLiteral("0,0,0,0,0,sum(gl_zje),0,0"), QStringLiteral("g_sn='00000000' and gl_flag='xs'"), f);
    sumGoodsMovements(f);

    // closing balances: after the last row up to the end (within the period only, when asked)
    SqlArgs goodsArgs;
    const QString goodsDriver = QStringLiteral("select distinct g_sn from jxc_goods where g_sn<>'00000000' ")
                                + keyCondition(f.key, false, QString(), goodsArgs);
    pickBalances(goodsDriver, goodsArgs, QStringLiteral("<="), endOfDay(f.to), f.thisPeriod ? f.from : QString(),
                 QStringLiteral("0,0,0,0,0,0,x.gl_kc,x.gl_kczje"));

    // opening balances: after the last row before the start, for the goods listed so far
    if (f.thisPeriod) {
        SqlArgs listedArgs{gSession.a_name};
        const QString listed = QStringLiteral("select distinct g_sn from jxc_jxchz where a_name=? and hz_flag is null and g_sn<>'00000000' ")
                               + goodsKeyCondition(f.key, listedArgs);
        pickBalances(listed, listedArgs, QStringLiteral("<"), f.from, QString(), QStringLiteral("x.gl_kc,x.gl_kczje,0,0,0,0,0,0"));
    } else {
        pickBalances(goodsDriver, goodsArgs, QStringLiteral("<"), f.from, QString(),
                     QStringLiteral("x.gl_kc,x.gl_kczje,0,0,0,0,0,0"));
    }
    w.commit();
}

TSelect stockSummarySelect(const TStockSummaryFilter& f)
{
    TSelect s;
    s.args << gSession.a_name;
    QString where = keyCondition(f.key, false, QStringLiteral("b."), s.args);
    where += categoryCondition(f.category, QStringLiteral("b.gc_sn"), s.args);
    s.sql = QStringLiteral("select k.*,c.gc_name,b.g_name,b.dw_name,b.gg_name,b.color_name,"
                           "k.gl_kc+k.rksl-k.cksl-k.glkc as cesl,k.gl_kczje+k.rkzje-k.ckzje-k.glkczje as ceje from "
                           "(select g_sn,sum(hz_kc) as gl_kc,sum(hz_kczje) as gl_kczje,sum(hz_rksl) as rksl,"
                           "sum(hz_rkzje) as rkzje,sum(hz_cksl) as cksl,sum(hz_ckzje) as ckzje,sum(hz_glkc) as glkc,"
                           "sum(hz_glkczje) as glkczje from jxc_jxchz where a_name=? and hz_flag is null group by g_sn) k,"
                           "jxc_goods b,jxc_goodsclass c where k.g_sn=b.g_sn and b.gc_sn=c.gc_sn")
            + where;
    s.sql = QStringLiteral("select * from (") + s.sql + QStringLiteral(") r");
    s.key = QStringLiteral("g_sn"); // the list's order too
    s.tables = {QStringLiteral("jxc_jxchz")};
    return s;
}

namespace {

struct MovementKind
{
    const char* dnote;
    const char* flag;
    const char* sign;    // what the rows of the flag that are of this kind hold in gl_sl (nullptr: any)
    const char* in;      // price, quantity, amount
    const char* out;
    const char* costIn;  // in cost mode (nullptr: as in)
    const char* costOut;
    bool costModeOnly;
};

// Purchases and sales first: most ledger rows are of them, and a row's flag is compared with the
// kinds' flags in this order.
const MovementKind kMovementKinds[] = {
    {"采购入库单", "cj", nullptr, "gl_dj,gl_sl,gl_zje", "0,0,0", nullptr, nullptr, false},
    {"商品销售单", "xs", "gl_sl>=0", "0,0,0", "gl_dj,gl_sl,gl_zje", "0,0,0", "gl_cbj,gl_sl,gl_zcb", false},
    {"顾客退货单", "xs", "gl_sl<0", "gl_dj,-gl_sl,-gl_zje", "0,0,0", "gl_cbj,-gl_sl,abs(gl_zcb)", "0,0,0", false},
    {"顾客退货单", "xt", nullptr, "gl_dj,-gl_sl,-gl_zje", "0,0,0", "gl_cbj,-gl_sl,abs(gl_zcb)", "0,0,0", false},
    {"采购退货单", "ct", nullptr, "0,0,0", "gl_dj,-gl_sl,-gl_zje", nullptr, nullptr, false},
    {"部门领用单", "ly", nullptr, "0,0,0", "gl_dj,gl_sl,gl_zje", nullptr, nullptr, false},
    {"生产入库单", "sc", nullptr, "gl_dj,gl_sl,gl_zje", "0,0,0", nullptr, nullptr, false},
    {"部门退回单", "lt", nullptr, "gl_dj,-gl_sl,-gl_zje", "0,0,0", nullptr, nullptr, false},
    {"次品返工单", "st", nullptr, "0,0,0", "gl_dj,-gl_sl,-gl_zje", nullptr, nullptr, false},
    {"库存盘点单", "pd", nullptr, "gl_dj,gl_sl,gl_zje", "0,0,0", nullptr, nullptr, false},
    {"期初数", "qc", "gl_sl<>0", "gl_dj,gl_sl,gl_zje", "0,0,0", nullptr, nullptr, false},
    {"库存调拨入库", "db", "gl_sl>0", "gl_dj,gl_sl,gl_zje", "0,0,0", nullptr, nullptr, true},
};

// One of the three figures (price, quantity, amount) of a kind's in or out side.
QString figure(const MovementKind& k, bool costMode, bool in, int index)
{
    const char* three = in ? (costMode && k.costIn ? k.costIn : k.in) : (costMode && k.costOut ? k.costOut : k.out);
    return QString::fromLatin1(three).split(u',').at(index);
}

} // namespace

TSelect stockMovementSelect(const TStockMovementFilter& f)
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
    // One pass over the period's rows of the listed goods; a row's kind gives its text and
    // figures. The goods drive the ledger's goods index: the count and the footers of a long period
    // read that index alone, which carries the figures, where the date index would fetch every
    // ledger row of the period; a page reads on from its last goods item (the keyset on the
    // ledger's own columns, which a server seeks on its goods index).
    QList<const MovementKind*> kinds;
    for (const MovementKind& k : kMovementKinds) {
        if (!k.costModeOnly || f.costMode)
            kinds << &k;
    }
    QStringList columns{flagCase<MovementKind>(QString(), kinds, [](const MovementKind& k) {
                            return QStringLiteral("'%1'").arg(QString::fromUtf8(k.dnote));
                        }) + QStringLiteral(" as dnote")};
    const char* inNames[] = {"rkdj", "rksl", "rkje"};
    const char* outNames[] = {"ckdj", "cksl", "ckje"};
    for (const bool in : {true, false}) {
        for (int i = 0; i < 3; ++i)
            columns << flagCase<MovementKind>(QString(), kinds,
                                              [&](const MovementKind& k) { return figure(k, f.costMode, in, i); })
                           + QStringLiteral(" as ") + QLatin1String(in ? inNames[i] : outNames[i]);
    }
    // n.g_sn>='': the goods are read along their number's index, in number order, whatever order
    // they were added in; the sort of a page then leaves a goods item's rows as soon as the page is
    // full, so a page costs a seek per goods item and the rows it shows
    QString sql = QStringLiteral(
                      "select m.gc_name,n.dw_name,n.gg_name,n.color_name,x.id,x.gl_flag,x.gl_djh,x.gl_kdrq,x.g_sn,x.g_name,"
                      "x.gl_kc,x.gl_pjjj,x.gl_kczje,x.gl_checker,x.gl_chkrq,x.gl_sqsl,x.gl_sqje,x.a_name,x.ghs_name,"
                      "x.t_ph,x.gl_note,%1 from jxc_goods n cross join jxc_goodsclass m cross join jxc_goodslist x "
                      "where n.g_sn>='' and n.g_sn=x.g_sn and m.gc_sn=n.gc_sn and x.gl_kdrq>=? and x.gl_kdrq<=? and (%2)")
                      .arg(columns.join(u','), kindRows(QString(), kinds));
    s.args << f.from << endOfDay(f.to);
    sql += keyCondition(f.key, f.exact, QStringLiteral("n."), s.args);
    sql += categoryCondition(f.category, QStringLiteral("m.gc_sn"), s.args);
    s.sql = QStringLiteral("select * from (") + sql + QStringLiteral(") t");
    // a row of the period has its date
    s.order = {{QStringLiteral("g_sn"), false, false}, {QStringLiteral("gl_kdrq"), false, false}};
    return s;
}

QMap<QString, QString> stockReportPrintVariables(const QString& from, const QString& to)
{
    return listPrintVariables(from, to, true);
}
