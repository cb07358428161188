/*
 * Builds the goods list of the inbound pickers and the pieces every goods picker shares. pickWhere
 * assembles the from/where text with its bound values, and pickOrder chooses the sort.
 * inboundGoodsPage and inboundGoodsCount each build the same Where from the filter, so the count
 * agrees with the pages. readPickerPage adds the six text columns and the paging.
 */
#include "core/basicdata/goodspick.h"

#include "core/db/dbo.h"
#include "core/basicdata/goods.h"

#include <QHash>

namespace {

// args hold the bound values in the order of the ? placeholders in sql.
struct Where
{
    QString sql;
    SqlArgs args;
};

Where pickWhere(const TGoodsPickFilter& f)
{
    Where w;
    // Every list keeps only rows with g_jy=0 and never the number 00000000; each filter below adds
    // its clause and its value in turn.
    w.sql = QStringLiteral(" from jxc_goods a where a.g_jy=0 and a.g_sn<>'00000000'");
    if (!f.categoryCode.isEmpty()) {
        w.sql += QStringLiteral(" and a.gc_sn=?");
        w.args << f.categoryCode;
    }
    if (f.boughtOnly) {
        // A goods item matches when any of its receipt lines belongs to a receipt in jxc_jhd of
        // this supplier.
        w.sql += QStringLiteral(" and a.g_sn in (select b.g_sn from jxc_jhsp b,jxc_jhd c where b.gl_djh=c.gl_djh "
                                "and c.ghs_sn=?)");
        w.args << f.supplier;
    }
    if (f.inStockOnly)
        w.sql += QStringLiteral(" and a.g_kc>0");
    appendGoodsSearch(w.sql, w.args, f.searchText.trimmed().toUpper());
    return w;
}

QString pickOrder(const TGoodsPickFilter& f)
{
    // Maps the row's sort fields to columns, and kc_sl sorts by a.g_kc as g_kc does. The sort
    // field itself never enters the SQL, only a mapped column does.
    static const QHash<QString, QString> columns = {
        {QStringLiteral("g_sn"), QStringLiteral("a.g_sn")},       {QStringLiteral("g_name"), QStringLiteral("a.g_name")},
        {QStringLiteral("dw_name"), QStringLiteral("a.dw_name")}, {QStringLiteral("gg_name"), QStringLiteral("a.gg_name")},
        {QStringLiteral("color_name"), QStringLiteral("a.color_name")}, {QStringLiteral("g_jj"), QStringLiteral("a.g_jj")},
        {QStringLiteral("g_pjjj"), QStringLiteral("a.g_pjjj")},   {QStringLiteral("g_kc"), QStringLiteral("a.g_kc")},
        {QStringLiteral("kc_sl"), QStringLiteral("a.g_kc")},      {QStringLiteral("g_sptm"), QStringLiteral("a.g_sptm")},
    };
    return pickerOrderBy(columns, f.sortField, f.sortDescending,
                         f.mostSoldFirst ? QStringLiteral(" order by a.g_xspl desc,a.id")
                                         : QStringLiteral(" order by a.g_cgpl desc,a.g_sn desc,a.id desc"));
}

} // namespace

QList<TGoodsPickRow> inboundGoodsPage(const TGoodsPickFilter& f, int offset, int limit)
{
    const Where w = pickWhere(f);
    return readPickerPage<TGoodsPickRow>(QStringLiteral(",a.g_jj,a.g_pjjj,a.g_kc"), w.sql, w.args, pickOrder(f), offset,
                                         limit, [](const QSqlQuery& q, TGoodsPickRow& r) {
                                             // Columns 6, 7 and 8 are the three of moreColumns,
                                             // after the six text columns.
                                             r.g_jj = q.value(6).toDouble();
                                             r.g_pjjj = q.value(7).toDouble();
                                             r.g_kc = q.value(8).toDouble();
                                         });
}

int inboundGoodsCount(const TGoodsPickFilter& f)
{
    const Where w = pickWhere(f);
    // The count is built from the same filter as the page, so it matches the rows the pages
    // return.
    return getSqlValue(QStringLiteral("select count(*)") + w.sql, w.args).toInt();
}

void appendGoodsSearch(QString& sql, SqlArgs& args, const QString& text)
{
    if (text.isEmpty())
        return;
    sql += QStringLiteral(" and (a.g_name like ? escape '\\' or a.g_jm like ? escape '\\' or a.g_sn like ? escape '\\' "
                          "or a.g_sptm like ? escape '\\' or a.gg_name like ? escape '\\' or a.color_name like ? escape '\\')");
    const QString p = sqlLikeContains(text);
    // One pattern is bound to each of the six placeholders, in their order.
    for (int i = 0; i < 6; ++i)
        args << p;
}

QString pickerOrderBy(const QHash<QString, QString>& columns, const QString& sortField, bool descending,
                      const QString& fallback)
{
    const QString c = columns.value(sortField);
    if (c.isEmpty())
        return fallback;
    const QString dir = descending ? QStringLiteral(" desc") : QString();
    // Example: "g_kc" descending gives " order by a.g_kc desc,a.id desc"; a.id fixes the order of
    // equal values, so limit/offset pages neither repeat nor skip rows.
    return QStringLiteral(" order by ") + c + dir + QStringLiteral(",a.id") + dir;
}

std::optional<TGoodsUnitCode> goodsUnitCode(const QString& goods)
{
    QSqlQuery g = selectRows(QStringLiteral("select dw_name,g_sptm from jxc_goods where g_sn=?"), {goods});
    // Only the first row for the number is read.
    if (!g.next())
        return std::nullopt;
    return TGoodsUnitCode{g.value(0).toString(), g.value(1).toString()};
}
