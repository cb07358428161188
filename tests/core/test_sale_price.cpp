// Price and discount rules of a sales line, in one table of customer type, price-level setting,
// last price and level prices; the save checks of the sales line dialog; the lines of a kit issue.
#include "test_ledger_fixture.h"

#include "core/documents/docentry.h"
#include "core/documents/saleprice.h"
#include "core/documents/sales.h"
#include "core/admin/session.h"

namespace {

// The three customer serials; SetUp gives the two wholesalers customer types 1003 and 1005, while
// the retail one keeps the type addCustomer sets.
const QString kRetail = QStringLiteral("300001");
const QString kLevel3 = QStringLiteral("300002");
const QString kLevel5 = QStringLiteral("300003");

class SalePriceTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // Questions with no answer queued in prompt.answers are answered Yes.
        prompt.defaultAnswer = true;
        addCustomer(kRetail, QStringLiteral("零售客户"));
        addCustomer(kLevel3, QStringLiteral("三级批发商"));
        addCustomer(kLevel5, QStringLiteral("五级批发商"));
        // kt_sn picks the level price column, as levelPriceColumn shows: type 1003 reads g_sj3 and
        // type 1005 reads g_sj5.
        execSql(QStringLiteral("update jxc_khxx set kt_sn='1003' where kh_sn=?"), {kLevel3});
        execSql(QStringLiteral("update jxc_khxx set kt_sn='1005' where kh_sn=?"), {kLevel5});
        setParam(QStringLiteral("cs_fzdw"), 1);
        setParam(QStringLiteral("cs_zjews"), 0);
    }
    // Adds goods with retail price g_sj and level prices g_sj1 to g_sj3 and g_sj5, with g_sj4 set
    // to 0; average goes to addGoods as the average purchase price that the save checks compare
    // with.
    static void priced(const QString& sn, double sj, double sj1, double sj2, double sj3, double sj5, double average = 0)
    {
        addGoods(sn, QStringLiteral("商品") + sn, average);
        execSql(QStringLiteral("update jxc_goods set g_sj=?,g_sj1=?,g_sj2=?,g_sj3=?,g_sj4=0,g_sj5=? where g_sn=?"),
                {sj, sj1, sj2, sj3, sj5, sn});
    }
    // Stores the customer's last traded price for the goods in jxc_khbj, dated yesterday.
    static void lastPrice(const QString& customer, const QString& goods, double price)
    {
        execSql(QStringLiteral("insert into jxc_khbj (g_sn,kh_sn,kb_dj,kb_note,kb_date,a_name) values (?,?,?,'最近交易价',?,'admin')"),
                {goods, customer, price, dayText(-1)});
    }
};

} // namespace

TEST_F(SalePriceTest, OpeningPriceByCustomerTypeLevelAndLastPrice)
{
    // P has no level 5 price while Q has 15; only P has last prices, 8.5 for retail and 6 for
    // level 3.
    priced(QStringLiteral("P"), 10, 9, 8, 7, 0);
    priced(QStringLiteral("Q"), 20, 19, 18, 17, 15);
    lastPrice(kRetail, QStringLiteral("P"), 8.5);
    lastPrice(kLevel3, QStringLiteral("P"), 6);

    struct Case
    {
        const char* name;
        int levels;       // cs_cs013
        const char* xsdj; // cs_xsdj
        QString customer;
        QString goods;
        double existingLine; // the dialog on a line being modified (level price of the type)
        double newLine;      // a new basket row (getSalePrice)
        double scanned;      // a barcode scan (level when not 0, then the customer's price when not 0)
    };
    // Reading one row: retail on P with cs_xsdj 1 opens a modified line at the retail 10, but a
    // new line and a scan at its last price 8.5, while level 3's last price 6 loses to its level
    // price 7. Level 5 on P has a g_sj5 of 0, so the dialog and the basket open at 0 and the scan
    // falls back to the retail 10.
    const QList<Case> cases = {
        {"levels off: everyone retail", 0, "0", kLevel3, QStringLiteral("P"), 10, 10, 10},
        {"level 3 price", 1, "0", kLevel3, QStringLiteral("P"), 7, 7, 7},
        {"level 3 keeps its level over its last price", 1, "1", kLevel3, QStringLiteral("P"), 7, 7, 7},
        {"retail takes its last price", 1, "1", kRetail, QStringLiteral("P"), 10, 8.5, 8.5},
        {"retail without last-price rule", 1, "0", kRetail, QStringLiteral("P"), 10, 10, 10},
        {"retail without a last price", 1, "1", kRetail, QStringLiteral("Q"), 20, 20, 20},
        {"level 5 set", 1, "0", kLevel5, QStringLiteral("Q"), 15, 15, 15},
        {"level 5 empty: a scan keeps the preset price", 1, "0", kLevel5, QStringLiteral("P"), 0, 0, 10},
    };
    // A stock of 100 on every goods keeps the scans clear of the shortage checks.
    execSql(QStringLiteral("update jxc_goods set g_kc=100"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setParam(QStringLiteral("cs_cs013"), c.levels);
        setParam(QStringLiteral("cs_xsdj"), QString::fromLatin1(c.xsdj));
        EXPECT_DOUBLE_EQ(saleLineOpeningPrice(c.customer, c.goods, false), c.existingLine);
        EXPECT_DOUBLE_EQ(saleLineOpeningPrice(c.customer, c.goods, true), c.newLine);
        // A basket row opens at the new-line price and with no discount, 1.
        const TSaleLineInit init = saleLineInit(TSaleLineMode::BasketAdd, c.goods, {c.customer, dayText(0)});
        EXPECT_DOUBLE_EQ(init.price, c.newLine);
        EXPECT_DOUBLE_EQ(init.discount, 1);
        // Each case gets a fresh entry, and its lines are discarded at the end, so every scan
        // starts on an empty entry.
        TEntryDoc doc{provisionalNumber(saleKind(), dayText(0)), dayText(0)};
        const TDocOutcome scan = scanSaleBarcode(doc, c.customer, c.goods);
        ASSERT_TRUE(scan.ok);
        // scan.value carries the id of the line the scan wrote.
        EXPECT_DOUBLE_EQ(getSqlDouble(QStringLiteral("select ls_dj from jxc_lsxssp where id=?"), {scan.value}), c.scanned);
        discardEntryLines(saleKind(), doc.number);
    }
}

TEST_F(SalePriceTest, ExtraUnitPriceOfTheCustomersLevel)
{
    // A box unit of 12 pieces with its own price columns: 22 retail, then 21, 20.5 and 19 for
    // levels 1 to 3.
    priced(QStringLiteral("B"), 2, 1.9, 1.8, 1.7, 0);
    execSql(QStringLiteral("insert into jxc_goodsdw (g_sn,dw_name,g_sptm,g_zhxs,g_sj,g_sj1,g_sj2,g_sj3,g_sj4,g_sj5) "
                           "values ('B','箱','69B',12,22,21,20.5,19,0,0)"));
    // Types 1000 and 1002 map to g_sj and g_sj2; 1009 and the malformed 10;x both fall back to the
    // retail column.
    EXPECT_EQ(levelPriceColumn(QStringLiteral("1000")), QStringLiteral("g_sj"));
    EXPECT_EQ(levelPriceColumn(QStringLiteral("1002")), QStringLiteral("g_sj2"));
    EXPECT_EQ(levelPriceColumn(QStringLiteral("1009")), QStringLiteral("g_sj"));
    EXPECT_EQ(levelPriceColumn(QStringLiteral("10;x")), QStringLiteral("g_sj"));
    // A unit listed in jxc_goodsdw reads its own column, 20.5 for a box at type 1002; the piece
    // unit reads the goods row, 1.7 at level 3, and an unknown unit gives 0.
    EXPECT_DOUBLE_EQ(unitLevelPrice(QStringLiteral("B"), QStringLiteral("箱"), QStringLiteral("1002")), 20.5);
    EXPECT_DOUBLE_EQ(unitLevelPrice(QStringLiteral("B"), QStringLiteral("箱"), QStringLiteral("1000")), 22);
    EXPECT_DOUBLE_EQ(unitLevelPrice(QStringLiteral("B"), QStringLiteral("个"), QStringLiteral("1003")), 1.7);
    EXPECT_DOUBLE_EQ(unitLevelPrice(QStringLiteral("B"), QStringLiteral("托"), QStringLiteral("1003")), 0);
    // The order is g_sj, then g_sj1 to g_sj5; unknown goods still give six zeros rather than an
    // empty list.
    EXPECT_EQ(priceLevelsOf(QStringLiteral("B")), (QList<double>{2, 1.9, 1.8, 1.7, 0, 0}));
    EXPECT_EQ(priceLevelsOf(QStringLiteral("nope")), (QList<double>{0, 0, 0, 0, 0, 0}));
}

TEST_F(SalePriceTest, DiscountAmountAndTheSaveChecks)
{
    priced(QStringLiteral("A"), 10, 0, 0, 0, 0, 6); // average purchase price 6
    execSql(QStringLiteral("insert into jxc_goodsdw (g_sn,dw_name,g_sptm,g_zhxs,g_sj) values ('A','箱','69A',12,110)"));
    setParam(QStringLiteral("cs_zdzk"), QStringLiteral("0.7"));

    // The amount works backwards: a discount with discounts on, else a price.
    setParam(QStringLiteral("cs_jhzk"), 1);
    // With cs_jhzk 1 the amount sets the discount, 80 / (100 × 1) = 0.8, and the price is kept;
    // saleLineAmount multiplies back, 100 × 2 × 0.8 = 160.
    TSalePriceDiscount back = saleLineFromAmount(100, 1, 1, 80);
    EXPECT_DOUBLE_EQ(back.discount, 0.8);
    EXPECT_DOUBLE_EQ(back.price, 100);
    EXPECT_DOUBLE_EQ(saleLineAmount(100, 2, 0.8), 160);
    setParam(QStringLiteral("cs_jhzk"), 0);
    // With cs_jhzk 0 the amount sets the price instead, 80 / 4 = 20, and the discount stays 1.
    back = saleLineFromAmount(100, 4, 1, 80);
    EXPECT_DOUBLE_EQ(back.price, 20);
    EXPECT_DOUBLE_EQ(back.discount, 1);

    struct Case
    {
        const char* name;
        const char* kc;
        // Read from the cases in order: goods, unit, price, discount, quantity, stock in pieces,
        // cost per piece.
        TSaleLineCheck check;
        QList<bool> answers;
        bool ok;
        QString message;  // a refusal
        QString question; // the last question asked ("" none)
    };
    const QString shortQ = QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?");
    const QString belowBuy = QStringLiteral("打折后售价小于进价，继续销售吗?");
    const QString belowCost = QStringLiteral("该商品销售价格低于其成本价格，是否继续销售?");
    const QString minText = QStringLiteral("商品的最低折扣为：“0.7”，\r\n\r\n打折率不能低于最低折扣！");
    // Worked cases: 3 boxes are 36 pieces against 30 in stock; 8 × 0.7 = 5.6 is under the average
    // purchase price 6 and is asked, while 8.57 × 0.7 = 5.999 passes without a question; a box at
    // 110 against a cost of 9.5 × 12 = 114 is asked, and Yes lets it through.
    const QList<Case> cases = {
        {"discount 0", "1", {QStringLiteral("A"), QString(), 10, 0, 1, 100, 0}, {}, false, QStringLiteral("打折率错误，重新输入！"), {}},
        {"quantity 0", "1", {QStringLiteral("A"), QString(), 10, 1, 0, 100, 0}, {}, false,
         QStringLiteral("数量不能为0或负数，重新输入！"), {}},
        {"below the minimum discount", "1", {QStringLiteral("A"), QString(), 10, 0.5, 1, 100, 0}, {}, false, minText, {}},
        {"3 boxes of 12 against 30, negative stock off", "0", {QStringLiteral("A"), QStringLiteral("箱"), 110, 1, 3, 30, 0}, {},
         false, QStringLiteral("库存数量小于销售数量，不能出库！"), {}},
        {"3 boxes of 12 against 30, asked, No", "1", {QStringLiteral("A"), QStringLiteral("箱"), 110, 1, 3, 30, 0}, {false},
         false, {}, shortQ},
        {"3 boxes of 12 against 36", "0", {QStringLiteral("A"), QStringLiteral("箱"), 110, 1, 3, 36, 0}, {}, true, {}, {}},
        {"discounted price below the purchase price, No", "1", {QStringLiteral("A"), QString(), 8, 0.7, 1, 100, 0}, {false},
         false, {}, belowBuy},
        {"discounted price equal to the purchase price", "1", {QStringLiteral("A"), QString(), 8.57, 0.7, 1, 100, 0}, {}, true,
         {}, {}},
        {"below the cost, No", "1", {QStringLiteral("A"), QString(), 10, 1, 1, 100, 10.5}, {false}, false, {}, belowCost},
        {"below the cost of a box", "1", {QStringLiteral("A"), QStringLiteral("箱"), 110, 1, 1, 100, 9.5}, {true}, true, {},
         belowCost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // cs_kc 0 refuses a shortage outright, while 1 asks about it instead.
        setParam(QStringLiteral("cs_kc"), QString::fromLatin1(c.kc));
        prompt.questions.clear();
        // A case with no answers queued falls back to the default Yes.
        prompt.answers = c.answers;
        const TDocOutcome r = checkSaleLine(c.check);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(prompt.questions.isEmpty() ? QString() : prompt.questions.last(), c.question);
    }

    // A discount typed into a grid below the minimum is put back to none, with the message.
    prompt.messages.clear();
    // 0.5 is under the 0.7 minimum, so the value returns to 1 with one message: the minimum text
    // plus a restore notice.
    EXPECT_DOUBLE_EQ(typedGridDiscount(QStringLiteral("0.5")), 1);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages.first(), minText + QStringLiteral("\r\n\r\n已恢复到无折扣状态！"));
    EXPECT_DOUBLE_EQ(typedGridDiscount(QStringLiteral("0.85")), 0.85);
    // Empty or non-numeric input also gives 1, but adds no message.
    EXPECT_DOUBLE_EQ(typedGridDiscount(QStringLiteral("")), 1);
    EXPECT_DOUBLE_EQ(typedGridDiscount(QStringLiteral("八折")), 1);
    EXPECT_EQ(prompt.messages.size(), 1);
}

TEST_F(SalePriceTest, KitIssueWritesOneLinePerComponentOfTheBill)
{
    // Type 1002 prices the components at g_sj2, 4.5 and 6.5.
    addCustomer(QStringLiteral("300004"), QStringLiteral("二级批发商"));
    execSql(QStringLiteral("update jxc_khxx set kt_sn='1002' where kh_sn='300004'"));
    priced(QStringLiteral("KIT"), 100, 0, 0, 0, 0);
    priced(QStringLiteral("C1"), 5, 4.8, 4.5, 4, 0, 2);
    priced(QStringLiteral("C2"), 7, 6.8, 6.5, 6, 0, 3);
    // KIT is marked g_tssp=1 and has no stock of its own; its bill takes 3 of C1 and 1 of C2 per
    // kit, and each component holds 20.
    execSql(QStringLiteral("update jxc_goods set g_tssp=1,g_kc=0 where g_sn='KIT'"));
    execSql(QStringLiteral("update jxc_goods set g_kc=20 where g_sn in ('C1','C2')"));
    execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,pl_note,a_name) values ('KIT','C1',3,'',''),('KIT','C2',1,'','')"));

    // The picker shows the kit with its components and answers for the kit it tested.
    ASSERT_EQ(kitPickerList().size(), 1);
    EXPECT_EQ(kitComponents(QStringLiteral("KIT")).size(), 2);
    setParam(QStringLiteral("cs_kc"), QStringLiteral("0"));
    // With cs_kc 0, the kit's own zero stock refuses it even though its components are in stock.
    EXPECT_EQ(kitPickerAccept(QStringLiteral("KIT"), 4).message, QStringLiteral("库存为零不能销售！"));
    setParam(QStringLiteral("cs_kc"), QStringLiteral("1"));
    EXPECT_EQ(kitPickerAccept(QStringLiteral("KIT"), 0).message, QStringLiteral("数量不能为0或负数，重新输入！"));
    const TDocOutcome chosen = kitPickerAccept(QStringLiteral("KIT"), 1.5);
    ASSERT_TRUE(chosen.ok);
    EXPECT_EQ(chosen.value, QStringLiteral("KIT"));

    struct Case
    {
        QString customer;
        double c1, c2; // the component prices
    };
    for (const Case& c : {Case{kRetail, 5, 7}, Case{QStringLiteral("300004"), 4.5, 6.5}}) {
        SCOPED_TRACE(c.customer.toStdString());
        TEntryDoc doc{provisionalNumber(saleKind(), dayText(0)), dayText(0)};
        prompt.questions.clear();
        // Four kits give C1 3 × 4 = 12 and C2 4, at the customer's price and discount 1, costed
        // from the average purchase prices 2 and 3: totals of 24 and 12.
        const TDocOutcome issued = issueSaleKit(doc, c.customer, QStringLiteral("KIT"), 4);
        ASSERT_TRUE(issued.ok);
        EXPECT_TRUE(prompt.questions.isEmpty()); // 12 and 4 of 20 in stock
        EXPECT_EQ(issued.value, QStringLiteral("商品KIT：【数量：4】 配料出库。"));
        EXPECT_EQ(rows(QStringLiteral("select g_sn,ls_sl,ls_zsl,ls_dj,ls_zje,ls_dzl,ls_cbj,ls_zcb,ls_cbj2 from jxc_lsxssp "
                                      "where gl_djh=? order by id"),
                       {doc.number}),
                  (TableRows{{QStringLiteral("C1"), 12.0, 12.0, c.c1, 12 * c.c1, 1.0, 2.0, 24.0, 2.0},
                             {QStringLiteral("C2"), 4.0, 4.0, c.c2, 4 * c.c2, 1.0, 3.0, 12.0, 3.0}}));
        discardEntryLines(saleKind(), doc.number);
    }

    // Seven kits need 21 of C1: asked, and No writes nothing.
    TEntryDoc doc{provisionalNumber(saleKind(), dayText(0)), dayText(0)};
    prompt.answers = {false};
    // Seven kits need 3 × 7 = 21 of C1 against 20 in stock; No refuses the issue, and neither
    // component line is written.
    EXPECT_FALSE(issueSaleKit(doc, kRetail, QStringLiteral("KIT"), 7).ok);
    EXPECT_EQ(prompt.questions.last(), QStringLiteral("配料库存数量小于出库数量，出库后将产生负库存，继续出库吗?"));
    EXPECT_EQ(entryLineCount(saleKind(), doc.number), 0);
}
