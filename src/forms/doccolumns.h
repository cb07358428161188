#pragma once
// The columns the document windows' grids repeat, made in one place: the counted first column,
// the goods' number, name, unit, 规格型号 and colour, prices, quantities and amounts with
// their formats and footers, the operator and the checker. A window lists its grids' columns by
// these and writes out only the columns of its own; every builder gives exactly the column the
// windows wrote before (width, format, footer, price right).
//
// Call them qualified (DocCols::qty): the folders compile several files in one unit, where a
// using-directive would meet the file-local helpers of the next file.
#include "forms/docwindow.h"

using TDocColumns = QList<TDocColumn>;

namespace DocCols {

// A column whose footer counts the rows after footerText.
TDocColumn counted(const QString& field, const QString& caption, int width,
                   const QString& footerText = QStringLiteral("记录数："));
// A price: money without a footer, shown under the price right.
TDocColumn price(const QString& field, const QString& caption = QStringLiteral("单价"), int width = 80);
// An amount: money summed in the footer, shown under the price right.
TDocColumn money(const QString& field, const QString& caption = QStringLiteral("总金额"), int width = 90,
                 TGrid::FooterKind footer = TGrid::FooterKind::Sum);
// A quantity, summed in the footer.
TDocColumn qty(const QString& field, const QString& caption = QStringLiteral("数量"), int width = 70,
               TGrid::FooterKind footer = TGrid::FooterKind::Sum);
// The column typed into in place (the entry and pending lines' price and quantity).
TDocColumn editable(TDocColumn c);
// A column the grid holds but never shows.
TDocColumn hidden(TDocColumn c);

// 商品编号 (g_sn, 100), counted or plain.
TDocColumn goodsNumber(bool counted = false);
// 商品名称, 单位, 规格型号, 颜色 of a line, in this order.
TDocColumn goodsName(int width = 180);
TDocColumn unit();
TDocColumn spec(int width = 100);
TDocColumn colour();
TDocColumns goods(int nameWidth = 180, int specWidth = 100);
// The counted goods number and the goods: the head of an entry line or a goods summary row.
TDocColumns goodsHead();
// 产品料号 and 备注 of a line.
TDocColumn partNo();
TDocColumn lineNote();
// 操作员 (a_name).
TDocColumn operatorName();
// The partner panel's number, name and contact columns of a partner table's prefix ("ghs", "kh"):
// 编号, the name, 联系人, 联系电话, 联系地址.
TDocColumns partnerContacts(const QString& prefix, const QString& nameCaption, int nameWidth, int addressWidth);
// 审核人 and 审核日期 of a table's prefix ("th": th_checker, th_chkrq).
TDocColumns checked(const QString& prefix);

} // namespace DocCols
