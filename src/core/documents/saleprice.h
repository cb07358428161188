#pragma once
// Price and discount rules of a sales line: the price level of the customer's type, the opening
// price of the line dialog and of a scanned barcode, the amount with its discount (and the way
// back from a typed amount), the minimum discount and the save checks of the sales line dialog
// (discount, quantity, minimum discount, stock, below purchase price, below cost).
//
// A level price column is only ever one of g_sj, g_sj1..g_sj5: the digit comes from a stored
// customer type code and anything else falls back to the preset price g_sj.
#include "core/documents/docentry.h"

#include <QList>
#include <QString>

// "g_sj" for the retail type "1000" (and any type whose fourth character is not 1..5),
// otherwise "g_sj" + that character.
QString levelPriceColumn(const QString& khType);
// The level price of the goods in a unit (the line dialog's unit change, with khType =
// getKhType(customer); the customer's last price is not consulted there): the base unit (or "")
// from jxc_goods, an extra unit from jxc_goodsdw (0 when the goods has no such unit). Not rounded.
double unitLevelPrice(const QString& goods, const QString& unit, const QString& khType);
// The price-level chooser ("商品售价选择"): the preset price g_sj and the five level prices g_sj1..g_sj5,
// in that order (all 0 for an unknown goods).
QList<double> priceLevelsOf(const QString& goods);
// The price the sales and sales-return line dialogs open with: g_sj, replaced by the level column
// of the customer's type (getKhType). A new line (basket add) takes getSalePrice instead.
double saleLineOpeningPrice(const QString& customer, const QString& goods, bool newLine);

// The line's amount: discount x price x quantity, rounded to the totals decimals when cs_zjews is
// on. A discount of 0 or below counts as 1.
double saleLineAmount(double price, double qty, double discount = 1);
// An amount typed into the line dialog works backwards: with discounts on (cs_jhzk) and quantity
// and price not 0 the discount becomes amount / (price x quantity); with them off and a quantity
// not 0 the price becomes amount / quantity. Otherwise price and discount stay.
struct TSalePriceDiscount
{
    double price = 0;
    double discount = 1;
};
TSalePriceDiscount saleLineFromAmount(double price, double qty, double discount, double amount);

// The minimum discount cs_zdzk as a number (0 when it is empty or no number).
double minimumDiscount();
// "商品的最低折扣为：“<cs_zdzk>”，\r\n\r\n打折率不能低于最低折扣！"
QString minimumDiscountText();
// A discount typed into a grid (entry, pending, basket): empty, unreadable, 0 or negative count
// as 1; below the minimum discount the text + "\r\n\r\n已恢复到无折扣状态！" is shown and it becomes 1.
double typedGridDiscount(const QString& typed);

// What the sales line dialog saves, for the checks before the write.
struct TSaleLineCheck
{
    QString goods;
    QString unit;          // "" for the base unit
    double price = 0;
    double discount = 1;
    double qty = 0;
    double stockShown = 0; // the stock the dialog showed when it opened
    double costPerBase = 0; // the dialog's cost field (tcbj)
};
// The checks of "确定(F5)", in this order, each stopping the save: discount <= 0 ("打折率错误，
// 重新输入！"), quantity <= 0, a discount below the minimum, quantity x factor above the shown stock
// (refused with cs_kc off, else asked), the discounted price below factor x the goods' average
// purchase price (asked), below factor x the cost (asked). done, refused with the text, or stopped
// (a question answered No).
TDocOutcome checkSaleLine(const TSaleLineCheck& c);
