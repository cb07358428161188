/*
 * Works out the prices, discounts and amounts of a sales line, and runs the checks on a line
 * before it is saved. levelPriceColumn turns a customer type into one fixed price column, which
 * unitLevelPrice and saleLineOpeningPrice then read. saleLineAmount goes from price and discount
 * to an amount, and saleLineFromAmount goes back from a typed amount. The minimum discount read
 * from cs_zdzk is applied both to typed grid discounts and to the dialog save in checkSaleLine.
 */
#include "core/documents/saleprice.h"

#include "core/db/dbo.h"
#include "core/documents/inboundrules.h"
#include "core/basicdata/prices.h"
#include "core/common/prompt.h"
#include "core/common/rounding.h"
#include "core/admin/session.h"

#include <QSqlQuery>
#include <cmath>

QString levelPriceColumn(const QString& khType)
{
    // Example: "1003" gives "g_sj3", while "1000", "1009" and the three-character "100" all give
    // "g_sj". The fourth character is compared as a code point, so only the digits 1 to 5 pass.
    if (khType == QLatin1String("1000") || khType.size() < 4)
        return QStringLiteral("g_sj");
    const QChar level = khType.at(3);
    if (level < QLatin1Char('1') || level > QLatin1Char('5'))
        return QStringLiteral("g_sj");
    return QStringLiteral("g_sj") + level;
}

double unitLevelPrice(const QString& goods, const QString& unit, const QString& khType)
{
    const QString column = levelPriceColumn(khType);
    // The column name is spliced into the SQL, which is sound only because levelPriceColumn can
    // return just g_sj or g_sj1..g_sj5. An extra unit reads the first jxc_goodsdw row by id with
    // that unit name.
    if (unit.isEmpty() || unit == goodsBaseUnit(goods))
        return getSqlDouble(QStringLiteral("select %1 from jxc_goods where g_sn=?").arg(column), {goods});
    return getSqlDouble(QStringLiteral("select %1 from jxc_goodsdw where g_sn=? and dw_name=? order by id limit 1").arg(column),
                        {goods, unit});
}

QList<double> priceLevelsOf(const QString& goods)
{
    // All six slots start at 0, so an unknown goods still returns six values in a fixed order.
    QList<double> levels(6, 0.0);
    QSqlQuery q = selectRows(QStringLiteral("select g_sj,g_sj1,g_sj2,g_sj3,g_sj4,g_sj5 from jxc_goods where g_sn=?"), {goods});
    if (q.next())
        for (int i = 0; i < 6; ++i)
            levels[i] = q.value(i).toDouble();
    return levels;
}

double saleLineOpeningPrice(const QString& customer, const QString& goods, bool newLine)
{
    if (newLine)
        return getSalePrice(customer, goods).toDouble();
    return unitLevelPrice(goods, QString(), getKhType(customer));
}

double saleLineAmount(double price, double qty, double discount)
{
    // Example: price 10, quantity 3 and discount 0.9 give 27, which is then passed to
    // amountByTotals. A discount of 0 gives 30.
    const double d = discount > 0 ? discount : 1;
    const double a = d * price * qty;
    return amountByTotals(a);
}

TSalePriceDiscount saleLineFromAmount(double price, double qty, double discount, double amount)
{
    TSalePriceDiscount r{price, discount};
    // Example: price 10, quantity 4 and a typed amount of 36 give discount 0.9 when cs_jhzk is on,
    // or price 9 when it is off. The zero checks keep the division from running on 0.
    if (gParams.on(QStringLiteral("cs_jhzk"))) {
        if (qty != 0 && price != 0)
            r.discount = amount / (price * qty);
    } else if (qty != 0) {
        r.price = amount / qty;
    }
    return r;
}

double minimumDiscount()
{
    bool ok = false;
    const double v = gParams.value(QStringLiteral("cs_zdzk")).trimmed().toDouble(&ok);
    // Non-numeric, infinite or NaN text gives 0, which makes the minimum check pass for any
    // positive discount.
    return ok && std::isfinite(v) ? v : 0;
}

QString minimumDiscountText()
{
    return QStringLiteral("商品的最低折扣为：“") + gParams.value(QStringLiteral("cs_zdzk"))
           + QStringLiteral("”，\r\n\r\n打折率不能低于最低折扣！");
}

double typedGridDiscount(const QString& typed)
{
    bool ok = false;
    double v = typed.trimmed().toDouble(&ok);
    // The fallback to 1 happens before the minimum check. Example: with a minimum of 0.8, typing
    // 0.7 shows the message and returns 1.
    if (!ok || !std::isfinite(v) || v <= 0)
        v = 1;
    if (v < minimumDiscount()) {
        showMsg(minimumDiscountText() + QStringLiteral("\r\n\r\n已恢复到无折扣状态！"), kTitleInfo);
        v = 1;
    }
    return v;
}

TDocOutcome checkSaleLine(const TSaleLineCheck& c)
{
    if (c.discount <= 0)
        return TDocOutcome::refused(QStringLiteral("打折率错误，重新输入！"));
    if (c.qty <= 0)
        return TDocOutcome::refused(QStringLiteral("数量不能为0或负数，重新输入！"));
    if (c.discount < minimumDiscount())
        return TDocOutcome::refused(minimumDiscountText());
    const QString unit = c.unit.isEmpty() ? goodsBaseUnit(c.goods) : c.unit;
    // The factor converts the chosen unit to the base unit, but only when cs_fzdw is on. Example:
    // 2 boxes with factor 12 is 24 base units, which is above a shown stock of 20.
    const double k = gParams.on(QStringLiteral("cs_fzdw")) ? getUnitFactor(c.goods, unit) : 1;
    if (c.qty * k > c.stockShown) {
        if (textParamOff(QStringLiteral("cs_kc")))
            return TDocOutcome::refused(QStringLiteral("库存数量小于销售数量，不能出库！"));
        if (!askYesNoDestructive(QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?")))
            return TDocOutcome::stopped();
    }
    // Both sides are rounded to money before comparing. Example: price 10 at discount 0.8 gives 8,
    // while factor 1 and an average purchase price of 8.5 asks the question.
    const double p = roundMoney(c.price * c.discount);
    const double average = getSqlDouble(QStringLiteral("select g_pjjj from jxc_goods where g_sn=?"), {c.goods});
    if (p < roundMoney(k * average) && !askYesNoDestructive(QStringLiteral("打折后售价小于进价，继续销售吗?")))
        return TDocOutcome::stopped();
    if (p < roundMoney(k * c.costPerBase) && !askYesNoDestructive(QStringLiteral("该商品销售价格低于其成本价格，是否继续销售?")))
        return TDocOutcome::stopped();
    return TDocOutcome::done();
}
