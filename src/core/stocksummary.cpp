#include "core/stocksummary.h"

#include "core/dbo.h"
#include "core/goods.h"
#include "core/purchase.h"
#include "core/schema.h"
#include "core/session.h"
#include "core/sqlquery.h"
#include "core/text.h"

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

} // namespace

void buildStockSummary(const TStockSummaryFilter& f)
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
                           "sum(hz_glkczje) as glkczje from jxc_jxchz where a_name=? group by g_sn) k,"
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

QMap<QString, QString> stockReportPrintVariables(const QString& from, const QString& to)
{
    return listPrintVariables(from, to, true);
}
