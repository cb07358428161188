/*
 * Builds the TSelect descriptions that the paged list windows run. Each one holds the statement
 * text, its bound arguments, a sort column, the key column id and the tables it reads. byId fills
 * in the common parts. The partner lists then go through addSearch, which appends a where clause
 * made only from the search fields that were filled in.
 */
#include "core/basicdata/basiclists.h"

#include "core/db/sqlquery.h"

namespace {

// Adds "contains" conditions for the non-empty fields of the search.
void addSearch(TSelect& s, const TPartnerSearch& search, const QStringList& columns)
{
    // The six values pair by index with the six column names each caller passes, so the third
    // value is compared with the third column. The order here and in those lists must match.
    const QStringList values = {search.name, search.contact, search.tele, search.address, search.type, search.region};
    QStringList where;
    for (int i = 0; i < values.size(); ++i) {
        if (values.at(i).isEmpty())
            continue;
        where << containsCondition(QStringLiteral("coalesce(%1,'')").arg(columns.at(i)));
        // One argument is appended per condition, in the same order, so placeholders and s.args
        // stay aligned. Example: with only name and tele filled, conditions on the first and third
        // columns are joined by "and", and the two values follow in that order.
        s.args << containsArgument(values.at(i));
    }
    // With every field empty, no where clause is added and the statement returns all rows.
    if (!where.isEmpty())
        s.sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
}

TSelect byId(const QString& sql, const QStringList& tables)
{
    TSelect s;
    s.sql = sql;
    s.order = {{QStringLiteral("id"), false, false}};
    s.key = QStringLiteral("id");
    s.tables = tables;
    return s;
}

} // namespace

TSelect customerList(const TPartnerSearch& search)
{
    // the join as a subquery, so the search names the output columns
    TSelect s = byId(QStringLiteral("select * from (select a.id,a.kh_sn,a.kh_name,a.kh_jm,a.kh_lxr,a.kh_tele,a.kh_address,"
                                    "a.kh_note,a.kh_lwje,a.kh_default,a.kh_forbid,a.kh_pl,a.kt_sn,a.kt_name,"
                                    "b.kt_name as ktname,a.z_name from jxc_khxx a,jxc_khtype b where a.kt_sn=b.kt_sn) c"),
                     {QStringLiteral("jxc_khxx"), QStringLiteral("jxc_khtype")});
    // The fifth column is the customer's own stored kt_name, not the joined type's name, which the
    // subquery outputs as ktname.
    addSearch(s, search,
              {QStringLiteral("kh_name"), QStringLiteral("kh_lxr"), QStringLiteral("kh_tele"), QStringLiteral("kh_address"),
               QStringLiteral("kt_name"), QStringLiteral("z_name")});
    return s;
}

TSelect supplierList(const TPartnerSearch& search)
{
    TSelect s = byId(QStringLiteral("select * from jxc_ghsxx"), {QStringLiteral("jxc_ghsxx")});
    addSearch(s, search,
              {QStringLiteral("ghs_name"), QStringLiteral("ghs_lxr"), QStringLiteral("ghs_tele"), QStringLiteral("ghs_address"),
               QStringLiteral("gt_name"), QStringLiteral("z_name")});
    return s;
}

TSelect customerTypeList()
{
    return byId(QStringLiteral("select id,kt_sn,kt_name,kt_default from jxc_khtype"), {QStringLiteral("jxc_khtype")});
}

TSelect supplierTypeList()
{
    return byId(QStringLiteral("select id,gt_sn,gt_name,gt_default from jxc_ghstype"), {QStringLiteral("jxc_ghstype")});
}

TSelect regionList()
{
    return byId(QStringLiteral("select id,z_sn,z_name,z_jm,z_default from jxc_zone"), {QStringLiteral("jxc_zone")});
}

TSelect departmentList()
{
    return byId(QStringLiteral("select id,de_sn,de_name from jxc_dept"), {QStringLiteral("jxc_dept")});
}

TSelect customerQuoteList(const QString& khSn)
{
    TSelect s = byId(QStringLiteral("select a.id,a.g_sn,a.kh_sn,a.kb_dj,a.kb_note,a.kb_date,a.a_name,b.g_name,b.dw_name,b.gg_name "
                                    "from jxc_khbj a,jxc_goods b where a.g_sn=b.g_sn and a.kh_sn=?"),
                     {QStringLiteral("jxc_khbj"), QStringLiteral("jxc_goods")});
    s.args << khSn;
    return s;
}

TSelect quotableGoodsList()
{
    TSelect s;
    // Unlike the byId lists, this one sorts by g_sn. The statement keeps only goods with g_jy=0
    // and leaves out one fixed number.
    s.sql = QStringLiteral("select id,g_sn,g_name,g_jm,dw_name,gg_name,color_name,g_jj,g_pjjj,g_sj from jxc_goods "
                           "where g_sn<>'00000000' and g_jy=0");
    s.order = {{QStringLiteral("g_sn"), false, false}};
    s.key = QStringLiteral("id");
    s.tables = {QStringLiteral("jxc_goods")};
    return s;
}

QString goodsClassTreeStatement()
{
    // Returns a plain statement rather than a TSelect, with its order already written into the
    // text.
    return QStringLiteral("select * from jxc_goodsclass order by gc_key");
}
