#pragma once
// The goods lists of the production and purchase-return pickers: enabled goods, never the pseudo
// goods, most often received first, read a page at a time.
#include "core/db/dbo.h"

#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <optional>

struct TGoodsPickFilter
{
    QString categoryCode;   // "商品列表": goods filed directly under this category ("" on "商品清单")
    bool boughtOnly = false; // only goods on a purchase receipt (pending or audited) of the supplier
    QString supplier;
    bool inStockOnly = false; // only goods with stock above 0
    QString searchText;     // name, short code, number, barcode, model, colour (contains)
    QString sortField;      // a column of the row ("" most often received first)
    bool sortDescending = false;
    bool mostSoldFirst = false; // with no sorted column: most often sold first (stocktaking)
};
struct TGoodsPickRow
{
    QString g_sn, g_name, dw_name, gg_name, color_name, g_sptm;
    double g_jj = 0;   // preset purchase price ("参考进价")
    double g_pjjj = 0; // average cost ("成本价")
    double g_kc = 0;   // stock ("库存数")
};
QList<TGoodsPickRow> inboundGoodsPage(const TGoodsPickFilter& f, int offset, int limit = 400);
int inboundGoodsCount(const TGoodsPickFilter& f);

// ---- What every goods picker shares (purchase, sales, returns, production) ----------------------

// The picker's search box: the text (trimmed, upper-cased where the picker wants it) contained in
// the name, short code, number, barcode, model or colour of goods row a; nothing for "".
void appendGoodsSearch(QString& sql, SqlArgs& args, const QString& text);
// " order by" of a picker page: the column columns maps sortField to, then a.id the same way;
// fallback for a field of no column.
QString pickerOrderBy(const QHash<QString, QString>& columns, const QString& sortField, bool descending,
                      const QString& fallback);
// The text columns every picker row reads first: g_sn,g_name,dw_name,gg_name,color_name,g_sptm.
template <class Row>
void readPickerGoodsText(const QSqlQuery& q, Row& r)
{
    r.g_sn = q.value(0).toString();
    r.g_name = q.value(1).toString();
    r.dw_name = q.value(2).toString();
    r.gg_name = q.value(3).toString();
    r.color_name = q.value(4).toString();
    r.g_sptm = q.value(5).toString();
}
// One page of a picker's goods list (goods row a): the text columns above, then moreColumns
// (",a.g_jj,a.g_kc"), from with its bound values, in order, limit rows from offset; fill reads the
// further columns (from index 6) into each row.
template <class Row, class Fill>
QList<Row> readPickerPage(const QString& moreColumns, const QString& from, SqlArgs args, const QString& order, int offset,
                          int limit, Fill fill)
{
    QSqlQuery q = selectRows(QStringLiteral("select a.g_sn,a.g_name,a.dw_name,a.gg_name,a.color_name,a.g_sptm") + moreColumns
                                 + from + order + QStringLiteral(" limit ? offset ?"),
                             args << limit << offset);
    QList<Row> rows;
    while (q.next()) {
        Row r;
        readPickerGoodsText(q, r);
        fill(q, r);
        rows << r;
    }
    return rows;
}
// What a basket row added straight from a picker takes of its goods: the base unit and the main
// barcode; nullopt for no such goods.
struct TGoodsUnitCode
{
    QString unit, barcode;
};
std::optional<TGoodsUnitCode> goodsUnitCode(const QString& goods);
