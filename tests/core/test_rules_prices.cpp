/*
 * Tests price, unit and partner lookups on a full account database. SetUp seeds goods G1 with the
 * preset price g_sj 10 and the level prices g_sj1 to g_sj4: 11, 12.345, null and 0. It seeds
 * customers of types 1000 to 1006 plus one with no type, and a last traded price of 9.5 for KR and
 * K1. The gParams values cs_cs013 (customer types on or off), cs_xsdj and cs_xsws decide how
 * getSalePrice picks and rounds a price.
 */
#include "common/accountdb.h"

#include "core/db/dbo.h"
#include "core/basicdata/prices.h"
#include "core/admin/session.h"

namespace {

class PricesTest : public AccountDbTest
{
protected:
    void SetUp() override
    {
        AccountDbTest::SetUp();
        // g_sj3 is null and g_sj4 is 0, so the tests can tell a missing level price from a price
        // of zero.
        execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,dw_name,g_sj,g_sj1,g_sj2,g_sj3,g_sj4,g_sptm) "
                               "values ('G1','螺丝','个',10,11,12.345,null,0,'690001')"));
        const struct
        {
            const char* sn;
            const char* type;
        } customers[] = {{"KR", "1000"}, {"KN", "1000"}, {"K1", "1001"}, {"K2", "1002"},
                         {"K3", "1003"}, {"K4", "1004"}, {"K6", "1006"}, {"KE", ""}};
        for (const auto& c : customers)
            execSql(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name,kt_sn,kh_default,kh_forbid) values (?,?,?,0,0)"),
                    {QString::fromLatin1(c.sn), QString::fromLatin1(c.sn), QString::fromLatin1(c.type)});
        // Only KR and K1 get a last price, so KN shows what happens without one.
        for (const char* k : {"KR", "K1"})
            execSql(QStringLiteral("insert into jxc_khbj (kh_sn,g_sn,kb_dj) values (?,'G1',9.5)"), {QString::fromLatin1(k)});
    }
    // Sets the customer-type switch, the last-price setting and two money decimals before each
    // lookup.
    void setParams(bool types, const char* xsdj)
    {
        gParams.values[QStringLiteral("cs_cs013")] = types ? QStringLiteral("1") : QStringLiteral("0");
        gParams.values[QStringLiteral("cs_xsdj")] = QString::fromLatin1(xsdj);
        gParams.cs_xsws = 2;
    }
};

TEST_F(PricesTest, CustomerType)
{
    setParams(false, "1");
    // With types off every customer is 1000. With types on the stored type is used, and a customer
    // with no type or an unknown customer falls back to 1000.
    EXPECT_EQ(getKhType(QStringLiteral("K3")), QStringLiteral("1000"));
    setParams(true, "1");
    EXPECT_EQ(getKhType(QStringLiteral("K3")), QStringLiteral("1003"));
    EXPECT_EQ(getKhType(QStringLiteral("KE")), QStringLiteral("1000"));
    EXPECT_EQ(getKhType(QStringLiteral("nobody")), QStringLiteral("1000"));
}

TEST_F(PricesTest, SalePriceByTypeAndLastPrice)
{
    // The expected prices trace as follows. A type 1000 customer gets the last price 9.5 only when
    // cs_xsdj is "1", and otherwise the preset 10. Types 1001 to 1004 read g_sj1 to g_sj4 whenever
    // types are on, ahead of any last price, so K1 gets 11. A null level falls back to 10, but 0
    // is kept. Type 1006, or cs_xsdj "2", gives the preset price.
    const struct
    {
        bool types;
        const char* xsdj;
        const char* customer;
        const char* expected;
    } cases[] = {
        {false, "1", "KR", "9.5"},   // types off: everybody is retail, the last traded price
        {false, "1", "K1", "9.5"},
        {false, "1", "KN", "10"},    // no last price: the preset price
        {false, "0", "KR", "10"},    // last prices only with cs_xsdj "1"
        {true, "1", "K1", "11"},     // level 1
        {true, "1", "K2", "12.35"},  // rounded to the money decimals
        {true, "1", "K3", "10"},     // empty level price falls back to g_sj
        {true, "1", "K4", "0"},      // a level price of 0 is a price
        {true, "1", "KR", "9.5"},
        {true, "1", "KN", "10"},
        {true, "0", "K1", "11"},     // levels apply whenever types are on
        {true, "0", "KR", "10"},
        {true, "1", "K6", "10"},     // a type without a level column: the preset price
        {true, "2", "K1", "10"},     // any other setting: the preset price
    };
    for (const auto& c : cases) {
        setParams(c.types, c.xsdj);
        EXPECT_EQ(getSalePrice(QString::fromLatin1(c.customer), QStringLiteral("G1")), QString::fromLatin1(c.expected))
            << c.types << " " << c.xsdj << " " << c.customer;
    }
    setParams(true, "1");
    // Goods that do not exist have the price "0".
    EXPECT_EQ(getSalePrice(QStringLiteral("K1"), QStringLiteral("unknown")), QStringLiteral("0"));
    gParams.cs_xsws = 0;
    // With no money decimals, the level price 12.345 becomes 12.
    EXPECT_EQ(getSalePrice(QStringLiteral("K2"), QStringLiteral("G1")), QStringLiteral("12"));
}

TEST_F(PricesTest, UnitsAndBarcodes)
{
    // The first extra unit has factor 12 and its own barcode. The second has factor 6 and an empty
    // barcode.
    execSql(QStringLiteral("insert into jxc_goodsdw (g_sn,dw_name,g_zhxs,g_sptm) values ('G1','箱',12,'690012')"));
    execSql(QStringLiteral("insert into jxc_goodsdw (g_sn,dw_name,g_zhxs,g_sptm) values ('G1','盒',6,'')"));
    // The factor of an extra unit comes from jxc_goodsdw. The base unit and an unknown unit both
    // give 1.
    EXPECT_DOUBLE_EQ(getUnitFactor(QStringLiteral("G1"), QStringLiteral("箱")), 12);
    EXPECT_DOUBLE_EQ(getUnitFactor(QStringLiteral("G1"), QStringLiteral("个")), 1);
    EXPECT_DOUBLE_EQ(getUnitFactor(QStringLiteral("G1"), QStringLiteral("吨")), 1);

    // With cs_fzdw "1", a unit's own barcode is used first, then the goods barcode g_sptm. If both
    // are empty, a barcode from jxc_goodstm is used: 690099 is expected, not 690098.
    gParams.values[QStringLiteral("cs_fzdw")] = QStringLiteral("1");
    EXPECT_EQ(getUnitBarcode(QStringLiteral("G1"), QStringLiteral("箱")), QStringLiteral("690012"));
    EXPECT_EQ(getUnitBarcode(QStringLiteral("G1"), QStringLiteral("盒")), QStringLiteral("690001"));
    execSql(QStringLiteral("update jxc_goods set g_sptm='' where g_sn='G1'"));
    execSql(QStringLiteral("insert into jxc_goodstm (g_sn,g_sptm) values ('G1','690099')"));
    execSql(QStringLiteral("insert into jxc_goodstm (g_sn,g_sptm) values ('G1','690098')"));
    EXPECT_EQ(getUnitBarcode(QStringLiteral("G1"), QStringLiteral("盒")), QStringLiteral("690099"));
    gParams.values[QStringLiteral("cs_fzdw")] = QStringLiteral("0");
    // With cs_fzdw "0" no unit barcode is returned, even for a unit that has one.
    EXPECT_EQ(getUnitBarcode(QStringLiteral("G1"), QStringLiteral("箱")), QString());
}

TEST_F(PricesTest, SecondUnit)
{
    // Reads the goods' second unit and its factor as "name/factor".
    auto second = [] {
        QSqlQuery q = selectRows(QStringLiteral("select dw_name2,g_zhxs from jxc_goods where g_sn='G1'"));
        q.next();
        return variantText(q.value(0)) + QLatin1Char('/') + variantText(q.value(1));
    };
    setGoodsSecondUnit(QStringLiteral("G1"));
    // With no extra units, the second unit is the base unit with factor 1.
    EXPECT_EQ(second(), QStringLiteral("个/1"));
    execSql(QStringLiteral("insert into jxc_goodsdw (g_sn,dw_name,g_zhxs) values ('G1','包',0)"));
    execSql(QStringLiteral("insert into jxc_goodsdw (g_sn,dw_name,g_zhxs) values ('G1','箱',12)"));
    execSql(QStringLiteral("insert into jxc_goodsdw (g_sn,dw_name,g_zhxs) values ('G1','盒',6)"));
    setGoodsSecondUnit(QStringLiteral("G1"));
    // The factor-0 unit is passed over, and the factor-12 unit is chosen over the factor-6 one.
    EXPECT_EQ(second(), QStringLiteral("箱/12"));
}

TEST_F(PricesTest, DefaultPartners)
{
    execSql(QStringLiteral("delete from jxc_ghsxx"));
    EXPECT_EQ(getDefaultGhsSn(), QString());
    const struct
    {
        const char* sn;
        int isDefault;
        int forbid;
    } rows[] = {{"S1", 0, 1}, {"S2", 0, 0}, {"S3", 1, 1}, {"S4", 1, 0}, {"S5", 1, 0}};
    for (const auto& r : rows)
        execSql(QStringLiteral("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_default,ghs_forbid) values (?,?,?,?)"),
                {QString::fromLatin1(r.sn), QStringLiteral("供货商") + QString::fromLatin1(r.sn), r.isDefault, r.forbid});
    // Among enabled suppliers marked default, S4 is returned ahead of S5. The name lookup follows
    // the same choice.
    EXPECT_EQ(getDefaultGhsSn(), QStringLiteral("S4")); // the disabled default S3 is skipped
    EXPECT_EQ(getDefaultGhsName(), QStringLiteral("供货商S4"));
    execSql(QStringLiteral("update jxc_ghsxx set ghs_default=0"));
    EXPECT_EQ(getDefaultGhsSn(), QStringLiteral("S2")); // no default: the first enabled one
    execSql(QStringLiteral("update jxc_ghsxx set ghs_forbid=1"));
    // With every supplier disabled, both the number and the name are empty.
    EXPECT_EQ(getDefaultGhsSn(), QString());
    EXPECT_EQ(getDefaultGhsName(), QString());

    // customers: the seeded default customer, then one marked default before it is disabled
    EXPECT_EQ(getDefaultKhSn(), QStringLiteral("100001"));
    EXPECT_EQ(getDefaultKhName(), QStringLiteral("普通客户"));
    execSql(QStringLiteral("update jxc_khxx set kh_forbid=1 where kh_sn='100001'"));
    execSql(QStringLiteral("update jxc_khxx set kh_default=1 where kh_sn in ('K3','K2')"));
    // Once the seeded default 100001 is disabled and K3 and K2 are marked default, K2 is returned.
    EXPECT_EQ(getDefaultKhSn(), QStringLiteral("K2"));
}

TEST_F(PricesTest, MissingRegionIsAdded)
{
    const QString count = QStringLiteral("select count(*) from jxc_zone");
    const QString before = getSqlValue(count);
    // An empty name adds nothing, and neither does a region name already in the table. The count
    // must stay the same.
    addZoneIfMissing(QString());
    addZoneIfMissing(QStringLiteral("省会地区"));
    EXPECT_EQ(getSqlValue(count), before);
    addZoneIfMissing(QStringLiteral("华东 区"));
    QSqlQuery q = selectRows(QStringLiteral("select z_sn,z_jm,z_default from jxc_zone where z_name=?"), {QStringLiteral("华东 区")});
    // The new region gets the next code 100004, an abbreviation that keeps the space, and
    // z_default 0. Exactly one row is added.
    ASSERT_TRUE(q.next());
    EXPECT_EQ(variantText(q.value(0)), QStringLiteral("100004"));
    EXPECT_EQ(variantText(q.value(1)), QStringLiteral("HD Q"));
    EXPECT_EQ(variantText(q.value(2)), QStringLiteral("0"));
    EXPECT_FALSE(q.next());
}

} // namespace
