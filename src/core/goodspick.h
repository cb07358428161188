#pragma once
// The goods lists of the production and purchase-return pickers: enabled goods, never the pseudo
// goods, most often received first, read a page at a time.
#include <QList>
#include <QString>

struct TGoodsPickFilter
{
    QString categoryCode;   // "商品列表": goods filed directly under this category ("" on "商品清单")
    bool boughtOnly = false; // only goods on a purchase receipt (pending or audited) of the supplier
    QString supplier;
    bool inStockOnly = false; // only goods with stock above 0
    QString searchText;     // name, short code, number, barcode, specification, colour (contains)
    QString sortField;      // a column of the row ("" most often received first)
    bool sortDescending = false;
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
