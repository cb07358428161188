#pragma once
// Barcode labels and price tags. The barcode window keeps a print list (jxc_tm: goods and
// copies, shared by all operators and kept between uses); printing fills the label rows
// (jxc_txm: one row per copy) and hands labelPrintRows() to report/txm.fr3. Label rows carry
// their goods number, so a label prints its own goods even when the barcode is empty or shared.
// Price tags hand priceTagRows...() to report/goodsprice.fr3.
#include "core/basicdata/goodsresult.h"
#include "core/db/pagedquery.h"

#include <QSqlQuery>
#include <QString>

class TSharedQuery;

// Opens the data module's Q_Tm (the print list with each goods' name, barcode and price).
void openLabelList(TSharedQuery* q = nullptr);
// Opens the data module's Q_Goods8: the goods offered for picking (enabled, with a barcode).
void openLabelGoodsPane(TSharedQuery* q = nullptr);
// The same two lists for paged grids (core/db/pagedquery.h).
TSelect labelListSelect();
TSelect labelGoodsPaneSelect();
// "增加(F4)": the typed number and copies. Refusals "请输入商品编号！",
// "系统中没有所查询的商品，请核对后输入！" and "打印数量必须是大于0的整数！"; a goods item
// already listed asks "商品编号已经存在，是否累加条码数量？" (No stops).
TGoodsResult addToLabelList(const QString& goodsSn, const QString& copies);
// "条码数量" dialog: refuses a negative count with "数量不能小于0！"; 0 prints nothing.
TGoodsResult setLabelCopies(const QString& goodsSn, int copies);
int labelCopies(const QString& goodsSn);
// "删除": asks "您确定要删除选中的商品条码吗？".
TGoodsResult removeFromLabelList(const QString& goodsSn);
// Empties the label rows and writes one per copy, in list order; returns the number written.
int fillLabelRows();
// The label rows with their goods' number, name, unit, model, colour and price.
QSqlQuery labelPrintRows();

// Price tag of one goods item (by id), with the category name and the company short name.
QSqlQuery priceTagRowsForGoods(qint64 goodsId);
// Price tags of the listed goods: with a search text (name, number, short code or
// model contains it) regardless of category; else the goods filed directly in the
// category (exact code); disabled goods only when showDisabled.
QSqlQuery priceTagRowsForList(const QString& searchText, const QString& categoryCode, bool showDisabled);
