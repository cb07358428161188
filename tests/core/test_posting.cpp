// Posting of purchase receipts, purchase returns, sales and sales returns: the rows written, the
// goods and counters, the customer's price list, the settlement of a paid difference, and the
// atomic audit (a unit factor of 0 or a failure half-way leaves the database as it was).
#include "test_ledger_fixture.h"

#include "core/db/dbo.h"
#include "core/ledger/ledger.h"
#include "core/ledger/posting.h"
#include "core/common/rounding.h"
#include "core/admin/session.h"

#include <QDate>
#include <functional>

namespace {

// Formats today's date as yyyy-MM-dd, the form the audit stamps into checker dates and price-list
// dates, so those columns can be compared as text.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// Fixture for every posting test: it has two goods, one supplier and one customer, and each goods
// has opening stock dated 90 days back, so that every document dated later in the tests posts
// after the opening.
class PostingTest : public LedgerTest
{
protected:
    // The base SetUp runs first because the rows added here go into its database. Goods A opens
    // with 10 units at 10, which is where the averages traced below start. For example, a receipt
    // of 10 units at 12 gives (100 + 120) / 20 = 11. Goods B opens with 10 units, which the gift
    // sale later brings down to 9.
    void SetUp() override
    {
        LedgerTest::SetUp();
        addGoods(QStringLiteral("A"), QStringLiteral("甲商品"), 10);
        addGoods(QStringLiteral("B"), QStringLiteral("乙商品"), 20);
        addSupplier(QStringLiteral("200001"), QStringLiteral("一号供应商"));
        addCustomer(QStringLiteral("300001"), QStringLiteral("一号客户"), QStringLiteral("北京市海淀区"));
        addOpening(QStringLiteral("A"), dayText(-90), 10, 10);
        addOpening(QStringLiteral("B"), dayText(-90), 10, 20);
    }

    // Reads a document's partner-ledger row as 14 columns in a fixed order. Paid (k_sfje) is at
    // index 4 and owed (k_yfje) is at index 7. value(0) gives an empty list when no row exists, so
    // a missing row fails the comparison instead of crashing.
    static QVariantList partnerRow(const QString& djh)
    {
        return rows(QStringLiteral("select k_ghskh,a_name,u_sn,k_fkfs,k_sfje,k_yhje,k_qcje,k_yfje,k_type,k_djlx,k_djtxt,"
                                   "k_note,k_flag,k_rq from jxc_ysyfk where gl_djh=?"),
                    {djh})
            .value(0);
    }
};

// Receipt of A as 2 boxes of 5 at 60 (120) plus B as 3 at 21 (63), in settlement mode 1 with 100
// paid. The owed amount is 183.
TEST_F(PostingTest, PurchaseReceiptRowsGoodsAndLog)
{
    const QString djh = newReceipt(dayText(-10), QStringLiteral("200001"),
                                   {{QStringLiteral("A"), 2, 60, 5}, {QStringLiteral("B"), 3, 21}}, 1, 100);
    // The external number on the header and two optional line columns on A's line are filled
    // before the audit, to show that posting copies them into the ledger row.
    execSql(QStringLiteral("update jxc_jhd set gl_djh2='EXT-7' where gl_djh=?"), {djh});
    execSql(QStringLiteral("update jxc_jhsp set t_ph='第一行',t_lh='LH-1' where gl_djh=? and g_sn='A'"), {djh});
    audit(djh);

    // Mode 1 keeps the whole 183 owed with no discount, and the row is dated with the document
    // date. The balance check that follows is 183 − 100 = 83.
    EXPECT_EQ(partnerRow(djh), (QVariantList{QStringLiteral("200001"), QStringLiteral("admin"), QString(), QString(), 100.0,
                                             0.0, 0.0, 183.0, QStringLiteral("ghs"), QStringLiteral("CJ"),
                                             QStringLiteral("采购进货单"), QStringLiteral("进货"), 1, dayText(-10)}));
    EXPECT_EQ(supplierBalance(QStringLiteral("200001")), 83.0);

    const TableRows ledger = rows(QStringLiteral("select gl_flag,g_sn,g_name,dw_name,gl_dj,gl_sl,gl_zje,gl_lr,a_name,ghs_sn,"
                                                 "ghs_name,gl_sysl,gl_note,gl_checker,gl_chkrq,t_ph,gl_djh2,t_lh,gl_kdrq "
                                                 "from jxc_goodslist where gl_djh=? order by id"),
                                  {djh});
    // One ledger row is written per document line, in line order; A's row carries the line-table
    // values set above and today's checker date.
    ASSERT_EQ(ledger.size(), 2);
    // price per base unit: 60 a box of 5
    EXPECT_EQ(ledger[0], (QVariantList{QStringLiteral("cj"), QStringLiteral("A"), QStringLiteral("甲商品"), QStringLiteral("个"),
                                       12.0, 10.0, 120.0, 0.0, QStringLiteral("admin"), QStringLiteral("200001"),
                                       QStringLiteral("一号供应商"), 10.0, QStringLiteral("进货"), QStringLiteral("admin"), today(),
                                       QStringLiteral("第一行"), QStringLiteral("EXT-7"), QStringLiteral("LH-1"), dayText(-10)}));
    // B was entered in base units, so its quantity 3 passes through unchanged.
    EXPECT_EQ(ledger[1][1], QStringLiteral("B"));
    EXPECT_EQ(ledger[1][5].toDouble(), 3.0);

    // the lines know their ledger rows
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_jhsp where gl_djh=? and id2=id"), {djh}), QStringLiteral("2"));
    // Joins each ledger row back through its id2 to a line of the same goods, so a row linked to
    // the wrong line would drop out of the count of 2.
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_goodslist a,jxc_jhsp b where a.gl_djh=? and a.id2=b.id "
                                         "and a.g_sn=b.g_sn"),
                          {djh}),
              QStringLiteral("2"));

    // A after posting: stock 10 + 10 = 20 and average (10×10 + 120) / 20 = 11. The counter g_cgpl
    // is 1, the last purchase price is 12 per base unit, and the supplier is recorded on the
    // goods.
    const QVariantList a = rows(QStringLiteral("select g_kc,g_pjjj,g_cgpl,g_scjj,ghs_sn from jxc_goods where g_sn='A'")).value(0);
    EXPECT_EQ(a, (QVariantList{20.0, 11.0, 1, 12.0, QStringLiteral("200001")}));
    // The log note ends with the number of goods kinds on the document, here 2.
    EXPECT_EQ(getSqlValue(QStringLiteral("select log_note from jxc_log order by id desc limit 1")),
              QStringLiteral("进货单") + djh + QStringLiteral("通过审核，共2种商品"));
    // The audit sets the header status to 1 and stamps the auditor and today's date, not the
    // document date.
    EXPECT_EQ(status(QStringLiteral("jxc_jhd"), QStringLiteral("j_status"), djh), QStringLiteral("1"));
    EXPECT_EQ(status(QStringLiteral("jxc_jhd"), QStringLiteral("j_checker"), djh), QStringLiteral("admin"));
    EXPECT_EQ(status(QStringLiteral("jxc_jhd"), QStringLiteral("j_chkrq"), djh), today());
    // Both fixture consistency checks run after the posting to catch rows and stored balances that
    // disagree.
    expectLedgerConsistent();
    expectBalancesConsistent();
}

// Every column each posting writes into the stock ledger, for the four kinds, with the author of
// the lines, the author of the header and the auditor all different, a line unit other than the
// goods' base unit, and every optional line and header value filled where the tables have it.
TEST_F(PostingTest, EveryLedgerColumnOfTheFourKinds)
{
    // Gives A a mnemonic, spec, color and the base unit 个, so each copied column has a visible
    // value. The lines later get 盒 as their unit, and the expected 个 in the ledger shows the
    // goods' base unit is posted, not the line's unit.
    execSql(QStringLiteral("update jxc_goods set g_jm='JMA',gg_name='10mm',color_name='红',dw_name='个' where g_sn='A'"));
    // One posting kind, described by its constructor, its line and header tables, the optional
    // line columns that table has, and whether the header takes an external number. It also holds
    // the 29 expected ledger columns in select order and the first 7 partner columns.
    struct Case
    {
        const char* kind;
        std::function<QString()> make;
        const char* lines;
        const char* header;
        QStringList lineExtras;   // optional line columns the table has
        bool headerHasExternalNo; // gl_djh2 on the header
        QVariantList expected;
        QVariantList partner;     // k_ghskh, a_name, k_yfje, k_sfje, k_djlx, k_djtxt, k_note
    };
    // All four documents share this date, so k_rq and gl_kdrq can be checked against it.
    const QString day = dayText(-7);
    // two boxes of 5 at 60 a box: 10 base units at 12, amount 120; the sales cost 10 a unit
    const QList<DocLine> lines = {{QStringLiteral("A"), 2, 60, 5}};
    // The kinds differ in these ways. Returns negate quantity, amount and profit. Only the sale
    // kinds carry cost 10 a unit, total cost 100 and profit 120 − 100 = 20, with the customer's
    // address in ck_name and g_xlh in the ledger. Only the sale appends the barcode remark to the
    // name. CT keeps its line's own 2 boxes as the remaining quantity, while the others keep 10
    // base units. The ledger takes the line author 张三, and the partner row takes the header author
    // 李四.
    const QList<Case> cases = {
        {"CJ", [&] { return newReceipt(day, QStringLiteral("200001"), lines, 1, 100); }, "jxc_jhsp", "jxc_jhd",
         {"t_ph", "t_lh", "g_xlh"}, true,
         {"cj", day, "A", "甲商品", "JMA", "个", 12.0, 10.0, 120.0, 0.0, "张三", "200001", "一号供应商", "10mm", "红", 10.0, "",
          0.0, "进货", "admin", today(), "P-1", 0.0, 0.0, "", "EXT-1", "L-1", "", ""},
         {"200001", "李四", 120.0, 100.0, "CJ", "采购进货单", "进货"}},
        {"CT", [&] { return newPurchaseReturn(day, QStringLiteral("200001"), lines, 100); }, "jxc_thsp", "jxc_thd",
         {"t_ph", "g_xlh"}, false,
         // the line's own quantity (2 boxes) as the remaining quantity
         {"ct", day, "A", "甲商品", "JMA", "个", 12.0, -10.0, -120.0, 0.0, "张三", "200001", "一号供应商", "10mm", "红", 2.0, "",
          0.0, "退货", "admin", today(), "P-1", 0.0, 0.0, "", "", "", "", ""},
         {"200001", "李四", -120.0, -100.0, "CT", "采购退货单", "退货"}},
        {"XS", [&] { return newSale(day, QStringLiteral("300001"), lines, 1, 100); }, "jxc_lsxssp", "jxc_lsxsd",
         {"t_ph", "t_lh", "t_khdh", "g_xlh"}, true,
         {"xs", day, "A", "甲商品[大]", "JMA", "个", 12.0, 10.0, 120.0, 20.0, "张三", "300001", "一号客户", "10mm", "红", 10.0, "",
          0.0, "销售", "admin", today(), "P-1", 10.0, 100.0, "北京市海淀区", "EXT-1", "L-1", "K-1", "SN-1"},
         {"300001", "李四", 120.0, 100.0, "XS", "商品销售单", "销售"}},
        {"XT", [&] { return newSalesReturn(day, QStringLiteral("300001"), lines, 100); }, "jxc_xsthsp", "jxc_xsthd",
         {"t_ph", "g_xlh"}, false,
         {"xt", day, "A", "甲商品", "JMA", "个", 12.0, -10.0, -120.0, -20.0, "张三", "300001", "一号客户", "10mm", "红", 10.0, "",
          0.0, "退货", "admin", today(), "P-1", 10.0, -100.0, "北京市海淀区", "", "", "", "SN-1"},
         {"300001", "李四", -120.0, -100.0, "XT", "顾客退货单", "退货"}},
    };
    // The value written into each optional line column a case lists; a column missing from a
    // kind's list is never set for that kind.
    const QMap<QString, QString> extraValues = {{QStringLiteral("t_ph"), QStringLiteral("P-1")},
                                                {QStringLiteral("t_lh"), QStringLiteral("L-1")},
                                                {QStringLiteral("t_khdh"), QStringLiteral("K-1")},
                                                {QStringLiteral("g_xlh"), QStringLiteral("SN-1")}};
    // Each pass creates its own ScratchTransaction, scoped to that pass, before making the
    // document.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ScratchTransaction scratch;
        const QString djh = c.make();
        const QString lineTable = QString::fromLatin1(c.lines);
        const QString headerTable = QString::fromLatin1(c.header);
        // the line is entered in boxes, with a barcode remark, by another operator than the header's
        execSql(QStringLiteral("update %1 set a_name='张三',dw_name='盒',g_tmbz='[大]' where gl_djh=?").arg(lineTable), {djh});
        // The column name is spliced in with arg() from the case table, so only columns that exist
        // in that line table are touched; the value and document number are bound.
        for (const QString& column : c.lineExtras)
            execSql(QStringLiteral("update %1 set %2=? where gl_djh=?").arg(lineTable, column), {extraValues.value(column), djh});
        // The header author differs from both the line author and the auditor admin, so each
        // table's author column shows whose name it takes.
        execSql(QStringLiteral("update %1 set a_name='李四' where gl_djh=?").arg(headerTable), {djh});
        // Only CJ and XS set gl_djh2 on the header; the expected ledger rows carry EXT-1 for
        // exactly those two.
        if (c.headerHasExternalNo)
            execSql(QStringLiteral("update %1 set gl_djh2='EXT-1' where gl_djh=?").arg(headerTable), {djh});
        audit(djh);

        const TableRows ledger =
            rows(QStringLiteral("select gl_flag,gl_kdrq,g_sn,g_name,g_jm,dw_name,gl_dj,gl_sl,gl_zje,gl_lr,a_name,ghs_sn,"
                                "ghs_name,gg_name,color_name,gl_sysl,gl_fdmc,gl_dqkc,gl_note,gl_checker,gl_chkrq,t_ph,"
                                "gl_cbj,gl_zcb,ck_name,gl_djh2,t_lh,t_khdh,g_xlh from jxc_goodslist where gl_djh=?"),
                 {djh});
        ASSERT_EQ(ledger.size(), 1);
        const QVariantList& got = ledger.first();
        ASSERT_EQ(got.size(), c.expected.size());
        // Expected doubles are compared with EXPECT_DOUBLE_EQ and everything else as text through
        // variantText. The streamed index names the failing column.
        for (int i = 0; i < got.size(); ++i) {
            const QVariant& want = c.expected.at(i);
            if (want.typeId() == QMetaType::Double)
                EXPECT_DOUBLE_EQ(got.at(i).toDouble(), want.toDouble()) << "column " << i;
            else
                EXPECT_EQ(variantText(got.at(i)), want.toString()) << "column " << i;
        }
        // the ledger row carries its line's id, which the line keeps in id2
        EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_goodslist a,%1 b where a.gl_djh=? and b.gl_djh=a.gl_djh "
                                             "and a.id2=b.id and b.id2=b.id")
                                  .arg(lineTable),
                              {djh}),
                  QStringLiteral("1"));

        // The case-specific partner columns come first and seven fixed ones follow, so c.partner
        // is matched by index against the leading part only.
        const QVariantList partner =
            rows(QStringLiteral("select k_ghskh,a_name,k_yfje,k_sfje,k_djlx,k_djtxt,k_note,u_sn,k_fkfs,k_yhje,k_qcje,k_flag,"
                                "k_rq,k_type from jxc_ysyfk where gl_djh=?"),
                 {djh})
                .value(0);
        ASSERT_EQ(partner.size(), 14);
        for (int i = 0; i < c.partner.size(); ++i) {
            if (c.partner.at(i).typeId() == QMetaType::Double)
                EXPECT_DOUBLE_EQ(partner.at(i).toDouble(), c.partner.at(i).toDouble()) << "partner column " << i;
            else
                EXPECT_EQ(partner.at(i).toString(), c.partner.at(i).toString()) << "partner column " << i;
        }
        // Indexes 7 to 10 (u_sn, k_fkfs, k_yhje, k_qcje) are empty or zero for every kind here,
        // and k_flag is 1.
        EXPECT_EQ(partner.mid(7, 4), (QVariantList{QString(), QString(), 0.0, 0.0}));
        EXPECT_EQ(partner.at(11).toInt(), 1);
        EXPECT_EQ(partner.at(12).toString(), day);
        // The partner type follows the kind's first letter: CJ and CT give ghs, XS and XT give kh.
        EXPECT_EQ(partner.at(13).toString(), c.kind[0] == 'C' ? QStringLiteral("ghs") : QStringLiteral("kh"));
        // Only a sale touches the customer price list. The expected 12 is the per-base-unit price
        // (60 / 5), not the per-box price.
        if (QString::fromLatin1(c.kind) == QLatin1String("XS")) {
            // the price list remembers the price per base unit, stamped by the auditor
            EXPECT_EQ(rows(QStringLiteral("select kb_dj,kb_note,a_name from jxc_khbj where kh_sn='300001' and g_sn='A'")),
                      (TableRows{{12.0, QStringLiteral("最近交易价"), QStringLiteral("admin")}}));
        }
    }
}

// The same receipt, 10 of A at 10 = 100 with 80 paid, run under both settlement modes.
TEST_F(PostingTest, SettlementModeDecidesWhatTheSupplierIsOwed)
{
    struct Case
    {
        int mode;
        double owed;
        double rise;
        double discount;
    };
    // In mode 0 the owed amount is cut to the 80 paid, the 20 left becomes the header discount,
    // and the balance is unchanged. In mode 1 owed stays 100 with no discount, and the balance
    // rises by 100 − 80 = 20.
    for (const Case& c : {Case{0, 80, 0, 20}, Case{1, 100, 20, 0}}) {
        SCOPED_TRACE(c.mode);
        ScratchTransaction scratch;
        // The balance is measured as a change from before the document, so the check does not
        // depend on rows left by other passes.
        const double before = supplierBalance(QStringLiteral("200001"));
        const QString djh = newReceipt(dayText(-10), QStringLiteral("200001"), {{QStringLiteral("A"), 10, 10}}, c.mode, 80);
        audit(djh);
        EXPECT_EQ(getSqlDouble(QStringLiteral("select k_yfje from jxc_ysyfk where gl_djh=?"), {djh}), c.owed);
        EXPECT_EQ(getSqlDouble(QStringLiteral("select k_sfje from jxc_ysyfk where gl_djh=?"), {djh}), 80.0);
        EXPECT_EQ(supplierBalance(QStringLiteral("200001")) - before, c.rise);
        EXPECT_EQ(getSqlDouble(QStringLiteral("select j_yhje from jxc_jhd where gl_djh=?"), {djh}), c.discount);
    }
}

// Return of 4 of A at 12.5 = 50 with 30 refunded.
TEST_F(PostingTest, PurchaseReturnBacksOutTheAverage)
{
    const QString djh = newPurchaseReturn(dayText(-10), QStringLiteral("200001"), {{QStringLiteral("A"), 4, 12.5}}, 30);
    audit(djh);
    // The partner amounts are negated: owed −50 and paid −30, so the supplier balance becomes 0 −
    // 50 + 30 = −20.
    EXPECT_EQ(partnerRow(djh), (QVariantList{QStringLiteral("200001"), QStringLiteral("admin"), QString(), QString(), -30.0,
                                             0.0, 0.0, -50.0, QStringLiteral("ghs"), QStringLiteral("CT"),
                                             QStringLiteral("采购退货单"), QStringLiteral("退货"), 1, dayText(-10)}));
    EXPECT_EQ(supplierBalance(QStringLiteral("200001")), -20.0);
    // The ledger row negates quantity and amount but keeps the price, and stores the remaining
    // quantity 4 as positive.
    EXPECT_EQ(rows(QStringLiteral("select gl_flag,gl_dj,gl_sl,gl_zje,gl_sysl from jxc_goodslist where gl_djh=?"), {djh}).value(0),
              (QVariantList{QStringLiteral("ct"), 12.5, -4.0, -50.0, 4.0}));
    // a return against positive stock averages over absolute values: (100+50)/(10+4)
    EXPECT_EQ(stockOf(QStringLiteral("A")), 6.0);
    // (100 + 50) / (10 + 4) = 10.714…, stored rounded to 10.71, while stock falls to 10 − 4 = 6.
    EXPECT_EQ(averageOf(QStringLiteral("A")), 10.71);
    // The purchase counter goes to −1 on a return with no receipt posted before it.
    EXPECT_EQ(getSqlValue(QStringLiteral("select g_cgpl from jxc_goods where g_sn='A'")), QStringLiteral("-1"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select log_note from jxc_log order by id desc limit 1")),
              QStringLiteral("采购退货单") + djh + QStringLiteral("通过审核，共1种商品"));
    expectLedgerConsistent();
}

TEST_F(PostingTest, ReturnOfTheWholeStockLeavesTheReturnPriceAsAverage)
{
    // Returning all 10 units at 11 empties the stock, and the average takes the return price 11.
    // g_hyj is 0 here, which is stock × average, as it is for the −5 × 10 = −50 below.
    audit(newPurchaseReturn(dayText(-10), QStringLiteral("200001"), {{QStringLiteral("A"), 10, 11}}));
    EXPECT_EQ(stockOf(QStringLiteral("A")), 0.0);
    EXPECT_EQ(averageOf(QStringLiteral("A")), 11.0);
    EXPECT_EQ(getSqlDouble(QStringLiteral("select g_hyj from jxc_goods where g_sn='A'")), 0.0);
}

// Sale of A as 2 packs of 2 at 30, plus B as a gift at price 0 with a name suffix, in mode 1 with
// 50 received.
TEST_F(PostingTest, SaleRowsPricesAndCustomerPriceList)
{
    const QString djh = newSale(dayText(-10), QStringLiteral("300001"),
                                {{QStringLiteral("A"), 2, 30, 2}, {QStringLiteral("B"), 1, 0, 1, QStringLiteral("(赠品)")}}, 1,
                                50);
    // A barcode remark and a customer order number on A's line, to check the name suffix and the
    // t_khdh copy.
    execSql(QStringLiteral("update jxc_lsxssp set g_tmbz='[红]',t_khdh='PO-9' where gl_djh=? and g_sn='A'"), {djh});
    audit(djh);

    // Owed is 60 because the gift adds nothing, and 50 was received, so the customer balance is
    // 10.
    EXPECT_EQ(partnerRow(djh), (QVariantList{QStringLiteral("300001"), QStringLiteral("admin"), QString(), QString(), 50.0,
                                             0.0, 0.0, 60.0, QStringLiteral("kh"), QStringLiteral("XS"),
                                             QStringLiteral("商品销售单"), QStringLiteral("销售"), 1, dayText(-10)}));
    EXPECT_EQ(customerBalance(QStringLiteral("300001")), 10.0);

    const TableRows ledger = rows(QStringLiteral("select g_name,gl_dj,gl_sl,gl_zje,gl_lr,gl_cbj,gl_zcb,ghs_sn,ghs_name,ck_name,"
                                                 "gl_sysl,t_khdh from jxc_goodslist where gl_djh=? order by id"),
                                  {djh});
    ASSERT_EQ(ledger.size(), 2);
    // a pair of 2 at 30: 4 base units at 15, cost 10 a unit
    EXPECT_EQ(ledger[0], (QVariantList{QStringLiteral("甲商品[红]"), 15.0, 4.0, 60.0, 20.0, 10.0, 40.0, QStringLiteral("300001"),
                                       QStringLiteral("一号客户"), QStringLiteral("北京市海淀区"), 4.0, QStringLiteral("PO-9")}));
    // The gift's suffix is appended to its name, and its quantity of 1 still posts.
    EXPECT_EQ(ledger[1][0], QStringLiteral("乙商品(赠品)"));
    EXPECT_EQ(ledger[1][2].toDouble(), 1.0);

    EXPECT_EQ(stockOf(QStringLiteral("A")), 6.0);
    EXPECT_EQ(stockOf(QStringLiteral("B")), 9.0); // the gift leaves the stock too
    // The sale counter is 1 after one sale. The sales-return test shows it back at 0 after a
    // return.
    EXPECT_EQ(getSqlValue(QStringLiteral("select g_xspl from jxc_goods where g_sn='A'")), QStringLiteral("1"));
    // The price list keeps the per-base-unit price 15, not the per-pack 30. It is stamped with
    // today's date and the auditor.
    EXPECT_EQ(rows(QStringLiteral("select kb_dj,kb_note,kb_date,a_name from jxc_khbj where kh_sn='300001' and g_sn='A'")),
              (TableRows{{15.0, QStringLiteral("最近交易价"), today(), QStringLiteral("admin")}}));
    // The sale's log note has its own wording but still counts the 2 goods kinds, gift included.
    EXPECT_EQ(getSqlValue(QStringLiteral("select log_note from jxc_log order by id desc limit 1")),
              QStringLiteral("审核销售单") + djh + QStringLiteral("，共2种商品"));

    // selling again overwrites the one price row
    audit(newSale(dayText(-5), QStringLiteral("300001"), {{QStringLiteral("A"), 1, 18}}));
    // A later sale of 1 at 18 leaves a single row holding 18, so the list keeps one row per
    // customer and goods.
    EXPECT_EQ(rows(QStringLiteral("select kb_dj from jxc_khbj where kh_sn='300001' and g_sn='A'")), (TableRows{{18.0}}));
    expectLedgerConsistent();
    expectBalancesConsistent();
}

// 5 of A at 20 = 100 with 70 received. Mode 0 leaves the customer balance unchanged, while mode 1
// raises it by 100 − 70 = 30.
TEST_F(PostingTest, SaleSettlementModes)
{
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        ScratchTransaction scratch;
        const double before = customerBalance(QStringLiteral("300001"));
        audit(newSale(dayText(-10), QStringLiteral("300001"), {{QStringLiteral("A"), 5, 20}}, mode, 70));
        EXPECT_EQ(customerBalance(QStringLiteral("300001")) - before, mode == 0 ? 0.0 : 30.0);
    }
}

// Selling 15 with 10 in stock still posts. Stock goes to −5 and the average of 10 is kept, so
// g_hyj is −5 × 10 = −50.
TEST_F(PostingTest, SaleBeyondStockIsPostedAndKeepsTheAverage)
{
    audit(newSale(dayText(-10), QStringLiteral("300001"), {{QStringLiteral("A"), 15, 20}}));
    EXPECT_EQ(stockOf(QStringLiteral("A")), -5.0);
    EXPECT_EQ(averageOf(QStringLiteral("A")), 10.0);
    EXPECT_EQ(getSqlDouble(QStringLiteral("select g_hyj from jxc_goods where g_sn='A'")), -50.0);
}

TEST_F(PostingTest, SalesReturnLowersTheCustomersBalance)
{
    // A first sale of 5 at 40 = 200, unpaid in mode 1, puts the balance at 200.
    audit(newSale(dayText(-20), QStringLiteral("300001"), {{QStringLiteral("A"), 5, 40}}, 1, 0));
    ASSERT_EQ(customerBalance(QStringLiteral("300001")), 200.0);
    const QString djh = newSalesReturn(dayText(-10), QStringLiteral("300001"), {{QStringLiteral("A"), 2, 40}}, 30);
    audit(djh);
    // returned 80, refunded 30: the customer owes 50 less
    EXPECT_EQ(customerBalance(QStringLiteral("300001")), 150.0);
    // The xt row holds −2 at 40 for an amount of −80, with cost 10 a unit for a total of −20.
    // Profit is −80 − (−20) = −60, and ck_name is the customer's address.
    EXPECT_EQ(rows(QStringLiteral("select gl_flag,gl_dj,gl_sl,gl_zje,gl_lr,gl_cbj,gl_zcb,ck_name from jxc_goodslist "
                                  "where gl_djh=?"),
                   {djh})
                  .value(0),
              (QVariantList{QStringLiteral("xt"), 40.0, -2.0, -80.0, -60.0, 10.0, -20.0, QStringLiteral("北京市海淀区")}));
    // 10 − 5 sold + 2 returned = 7.
    EXPECT_EQ(stockOf(QStringLiteral("A")), 7.0);
    // The sale and the return cancel in the sales counter.
    EXPECT_EQ(getSqlValue(QStringLiteral("select g_xspl from jxc_goods where g_sn='A'")), QStringLiteral("0"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select log_note from jxc_log order by id desc limit 1")),
              QStringLiteral("顾客退货单") + djh + QStringLiteral("通过审核，共1种商品"));
    expectLedgerConsistent();
    expectBalancesConsistent();
}

TEST_F(PostingTest, PseudoGoodsRowIsWrittenButMovesNoStock)
{
    // With cs_xsjgts at 1, a paid difference goes onto a pseudo goods line coded 00000000 instead
    // of being spread over the lines.
    setParam(QStringLiteral("cs_xsjgts"), 1);
    const QString cj = newReceipt(dayText(-10), QStringLiteral("200001"), {{QStringLiteral("A"), 10, 10}}, 0, 97);
    // Payable 100 and paid 97 leave a pseudo line of 97 − 100 = −3.
    applyPurchasePaidDifference(cj, {.payable = 100, .paid = 97});
    audit(cj);
    // The pseudo row is posted with quantity 0 and the difference as its amount.
    EXPECT_EQ(rows(QStringLiteral("select gl_flag,gl_sl,gl_zje from jxc_goodslist where gl_djh=? and g_sn='00000000'"), {cj}),
              (TableRows{{QStringLiteral("cj"), 0.0, -3.0}}));
    // The log counts 1 goods kind, so the pseudo line is not counted.
    EXPECT_EQ(getSqlValue(QStringLiteral("select log_note from jxc_log order by id desc limit 1")),
              QStringLiteral("进货单") + cj + QStringLiteral("通过审核，共1种商品"));

    const QString xs = newSale(dayText(-5), QStringLiteral("300001"), {{QStringLiteral("A"), 5, 20}}, 0, 95);
    applySalePaidDifference(xs, {.receivable = 100, .received = 95});
    audit(xs);
    // Payable 100 and received 95 give a pseudo row of −5. It carries no cost, so its profit is
    // also −5.
    EXPECT_EQ(rows(QStringLiteral("select gl_flag,gl_sl,gl_zje,gl_lr from jxc_goodslist where gl_djh=? and g_sn='00000000'"),
                   {xs}),
              (TableRows{{QStringLiteral("xs"), 0.0, -5.0, -5.0}}));
    // Rows of quantity 0 leave the pseudo goods' stock and both counters at 0.
    EXPECT_EQ(stockOf(QStringLiteral("00000000")), 0.0);
    EXPECT_EQ(getSqlValue(QStringLiteral("select g_xspl from jxc_goods where g_sn='00000000'")), QStringLiteral("0"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select g_cgpl from jxc_goods where g_sn='00000000'")), QStringLiteral("0"));
}

TEST_F(PostingTest, BackDatedReceiptRecomputesLaterRowsAndBalances)
{
    // A receipt of 10 of A at 20, unpaid in mode 1, then a sale of 4. The average becomes (100 +
    // 200) / 20 = 15, and the supplier is owed 200.
    audit(newReceipt(dayText(-10), QStringLiteral("200001"), {{QStringLiteral("A"), 10, 20}}, 1, 0));
    audit(newSale(dayText(-5), QStringLiteral("300001"), {{QStringLiteral("A"), 4, 30}}));
    EXPECT_EQ(averageOf(QStringLiteral("A")), 15.0);
    EXPECT_EQ(supplierBalance(QStringLiteral("200001")), 200.0);
    // This receipt is dated before both earlier documents: 10 at 40 with 100 paid, adding 400 −
    // 100 = 300 to the supplier.
    audit(newReceipt(dayText(-20), QStringLiteral("200001"), {{QStringLiteral("A"), 10, 40}}, 1, 100));
    // 10@10 + 10@40 = 20@25, then +10@20 = 30@23.33, less 4
    EXPECT_EQ(getSqlDouble(QStringLiteral("select gl_pjjj from jxc_goodslist where gl_flag='xs'")), 23.33);
    EXPECT_EQ(stockOf(QStringLiteral("A")), 26.0);
    EXPECT_EQ(averageOf(QStringLiteral("A")), 23.33);
    EXPECT_EQ(supplierBalance(QStringLiteral("200001")), 500.0);
    // the earlier receipt's balance is seen by the later one
    EXPECT_EQ(getSqlDouble(QStringLiteral("select k_ljje from jxc_ysyfk where k_rq=?"), {dayText(-10)}), 500.0);
    expectLedgerConsistent();
    expectBalancesConsistent();
}

// One case of settling a receipt whose lines sum to payable while the amount paid differs. It uses
// two sentinels: a negative headerAfter means the owed amount is not checked, and a pseudo of 999
// means no pseudo line is expected.
struct SpreadCase
{
    const char* name;
    const char* mode;
    QList<double> amounts; // one line each, of quantity 2
    double payable;
    double paid;
    QList<double> amountsAfter;
    double headerAfter; // both amounts of the header; < 0: unchanged
    double pseudo;      // amount of the pseudo line; 999: no pseudo line
};

TEST_F(PostingTest, PurchasePaidDifference)
{
    // The difference is split equally, not pro rata. In the first case, −3 over 3 lines is −1
    // each. In the second, 0.5 is below the share of 1 and keeps its amount, so the largest line
    // takes −2: 50 → 48. In the third, −10 / 3 rounds to −3.33, giving 6.67 + 26.67 + 6.67 =
    // 40.01. The −0.01 remainder goes onto the largest line, giving 26.66.
    const QList<SpreadCase> cases = {
        {"spread over the lines", "0", {50, 40, 10}, 100, 97, {49, 39, 9}, 97, 999},
        {"a line below the share keeps its amount, its share goes onto the largest line", "0", {50, 0.5, 49.5}, 100, 97,
         {48, 0.5, 48.5}, 97, 999},
        {"the rounding remainder goes onto the largest line", "0", {10, 30, 10}, 50, 40, {6.67, 26.66, 6.67}, 40, 999},
        {"paid above payable raises the lines", "0", {60, 40}, 100, 102, {61, 41}, 102, 999},
        {"onto the pseudo line", "1", {50, 40, 10}, 100, 97, {50, 40, 10}, -1, -3},
        {"equal within a millionth", "0", {50, 50}, 100, 100.0000001, {50, 50}, -1, 999},
        {"other settings do nothing", "2", {50, 50}, 100, 90, {50, 50}, -1, 999},
    };
    for (const SpreadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchTransaction scratch;
        // The setting is passed here as the text 0, 1 or 2. Mode 1 uses the pseudo line, mode 0
        // spreads the difference, and mode 2 changes nothing.
        setParam(QStringLiteral("cs_xsjgts"), QString::fromLatin1(c.mode));
        QList<DocLine> lines;
        for (double a : c.amounts)
            lines.append({QStringLiteral("A"), 1, a});
        // Each line starts at quantity 1, so its price equals its amount.
        const QString djh = newReceipt(dayText(-1), QStringLiteral("200001"), lines, 0, c.paid);
        // Quantity is doubled while jh_zje is reassigned to itself, so each line is still worth
        // its amount and the spread price becomes amount / 2.
        execSql(QStringLiteral("update jxc_jhsp set jh_sl=2,jh_zsl=2,jh_zje=jh_zje where gl_djh=?"), {djh});
        applyPurchasePaidDifference(djh, {.payable = c.payable, .paid = c.paid});
        const TableRows after =
            rows(QStringLiteral("select jh_zje,jh_dj from jxc_jhsp where gl_djh=? and g_sn<>'00000000' order by id"), {djh});
        ASSERT_EQ(after.size(), c.amountsAfter.size());
        for (int i = 0; i < after.size(); ++i) {
            EXPECT_DOUBLE_EQ(after[i][0].toDouble(), c.amountsAfter[i]);
            // The unit price is checked only when a spread happened: round(amount / 2, 2), for
            // example 49 / 2 = 24.5.
            if (QString::fromLatin1(c.mode) == QLatin1String("0") && c.headerAfter >= 0) {
                EXPECT_DOUBLE_EQ(after[i][1].toDouble(), roundTo(c.amountsAfter[i] / 2, 2));
            }
        }
        const QVariantList header = rows(QStringLiteral("select j_yfje,j_sfje from jxc_jhd where gl_djh=?"), {djh}).value(0);
        // After a spread, both owed and paid on the header equal the paid amount. Otherwise only
        // paid is checked, and it stays as entered.
        if (c.headerAfter >= 0) {
            EXPECT_DOUBLE_EQ(header[0].toDouble(), c.headerAfter);
            EXPECT_DOUBLE_EQ(header[1].toDouble(), c.headerAfter);
        } else {
            EXPECT_DOUBLE_EQ(header[1].toDouble(), c.paid);
        }
        const TableRows pseudo = rows(QStringLiteral("select jh_zje,jh_sl,g_zhxs,a_name from jxc_jhsp where gl_djh=? "
                                                     "and g_sn='00000000'"),
                                      {djh});
        if (c.pseudo == 999) {
            EXPECT_TRUE(pseudo.isEmpty());
        } else {
            // The pseudo line holds paid − payable, with quantity 0, factor 1 and the current user
            // as author.
            EXPECT_EQ(pseudo, (TableRows{{c.pseudo, 0.0, 1.0, QStringLiteral("admin")}}));
            // a second settlement updates the one pseudo line
            applyPurchasePaidDifference(djh, {.payable = c.payable, .paid = c.paid - 1});
            // With 96 paid the same single row becomes −4 instead of a second pseudo row being
            // added.
            EXPECT_EQ(rows(QStringLiteral("select jh_zje from jxc_jhsp where gl_djh=? and g_sn='00000000'"), {djh}),
                      (TableRows{{c.pseudo - 1}}));
        }
    }
}

TEST_F(PostingTest, SalePaidDifferenceLeavesGiftsAlone)
{
    // Setting 0 spreads the received difference over the lines.
    setParam(QStringLiteral("cs_xsjgts"), 0);
    const QString djh = newSale(dayText(-1), QStringLiteral("300001"),
                                {{QStringLiteral("A"), 1, 50}, {QStringLiteral("A"), 1, 50},
                                 {QStringLiteral("B"), 1, 0, 1, QStringLiteral("(赠品)")}},
                                0, 96);
    // Receivable 100 and received 96 share −4 over the two priced lines only, −2 each, giving 48
    // and a unit price of 48. The gift stays at 0.
    applySalePaidDifference(djh, {.receivable = 100, .received = 96});
    EXPECT_EQ(rows(QStringLiteral("select ls_zje,ls_dj from jxc_lsxssp where gl_djh=? order by id"), {djh}),
              (TableRows{{48.0, 48.0}, {48.0, 48.0}, {0.0, 0.0}}));
    EXPECT_EQ(rows(QStringLiteral("select ls_yfje,ls_sfje from jxc_lsxsd where gl_djh=?"), {djh}), (TableRows{{96.0, 96.0}}));

    // Switching to setting 1 on the same document adds a pseudo sale line of 90 − 96 = −6. It has
    // ls_dzl and factor 1, quantity 0 and no cost.
    setParam(QStringLiteral("cs_xsjgts"), 1);
    applySalePaidDifference(djh, {.receivable = 96, .received = 90});
    EXPECT_EQ(rows(QStringLiteral("select ls_zje,ls_dzl,g_zhxs,ls_zsl,ls_cbj,ls_zcb from jxc_lsxssp where gl_djh=? "
                                  "and g_sn='00000000'"),
                   {djh}),
              (TableRows{{-6.0, 1.0, 1.0, 0.0, 0.0, 0.0}}));
}

TEST_F(PostingTest, SalePaidDifferenceAddsUpToWhatWasReceived)
{
    // The share of 7.5 is more than the small line carries: it goes onto the largest line, as does
    // the remainder of a share that does not divide evenly.
    setParam(QStringLiteral("cs_xsjgts"), 0);
    const QString djh = newSale(dayText(-1), QStringLiteral("300001"),
                                {{QStringLiteral("A"), 1, 100}, {QStringLiteral("A"), 1, 5},
                                 {QStringLiteral("B"), 1, 0, 1, QStringLiteral("(赠品)")}},
                                0, 90);
    // Receivable 105 and received 90 give −15 over two priced lines, a share of 7.5. The line of 5
    // keeps its amount, and the largest takes both shares: 100 − 15 = 85. The total of 90 matches
    // the header.
    applySalePaidDifference(djh, {.receivable = 105, .received = 90});
    EXPECT_EQ(rows(QStringLiteral("select ls_zje from jxc_lsxssp where gl_djh=? order by id"), {djh}),
              (TableRows{{85.0}, {5.0}, {0.0}}));
    EXPECT_EQ(rows(QStringLiteral("select ls_yfje,ls_sfje from jxc_lsxsd where gl_djh=?"), {djh}), (TableRows{{90.0, 90.0}}));
    // A second spread from 90 to 80 must bring the line sum to exactly 80, whatever the split.
    applySalePaidDifference(djh, {.receivable = 90, .received = 80});
    EXPECT_DOUBLE_EQ(getSqlDouble(QStringLiteral("select sum(ls_zje) from jxc_lsxssp where gl_djh=?"), {djh}), 80);
}

TEST_F(PostingTest, AuditOfAnAuditedDocumentOnlyRemovesPendingLeftovers)
{
    const QString djh = newReceipt(dayText(-10), QStringLiteral("200001"), {{QStringLiteral("A"), 1, 10}});
    audit(djh);
    // A pending header row is inserted under the number of the document already audited.
    execSql(QStringLiteral("insert into jxc_jhd (gl_djh,ghs_sn,j_jhrq,j_yfje,j_sfje,a_name,j_status,j_jsfs) "
                           "values (?,'200001',?,5,5,'admin',0,1)"),
            {djh, dayText(-10)});
    // The ledger row count is taken before the second audit so the check after it can prove
    // nothing was posted again.
    const qint64 ledgerRows = getSqlVariant(QStringLiteral("select count(*) from jxc_goodslist")).toLongLong();
    // The second audit reports AlreadyAudited and posts nothing. It removes the pending leftover,
    // so one header row remains for the number.
    EXPECT_EQ(auditPurchaseReceipt(djh), AuditResult::AlreadyAudited);
    EXPECT_EQ(getSqlVariant(QStringLiteral("select count(*) from jxc_goodslist")).toLongLong(), ledgerRows);
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_jhd where gl_djh=?"), {djh}), QStringLiteral("1"));

    // A fresh number for a header that gets no lines.
    const QString empty = number(QStringLiteral("jxc_jhd"), QStringLiteral("CJ"), dayText(-1));
    execSql(QStringLiteral("insert into jxc_jhd (gl_djh,ghs_sn,j_jhrq,j_yfje,j_sfje,a_name,j_status,j_jsfs) "
                           "values (?,'200001',?,0,0,'admin',0,1)"),
            {empty, dayText(-1)});
    // A header without lines is reported as NoLines and stays pending with status 0.
    EXPECT_EQ(auditPurchaseReceipt(empty), AuditResult::NoLines);
    EXPECT_EQ(status(QStringLiteral("jxc_jhd"), QStringLiteral("j_status"), empty), QStringLiteral("0"));
}

// A unit factor of 0 or less would post lines without a price: the whole audit is refused.
TEST_F(PostingTest, UnitFactorOfZeroOrLessIsRefused)
{
    struct Kind
    {
        const char* lines;
        std::function<QString()> make;
        TAuditOutcome (*auditFn)(const QString&);
    };
    // Each kind makes lines A then B, both valid at first. Only B's factor is broken afterwards,
    // so A, though valid and first, must not be posted either.
    const QList<Kind> kinds = {
        {"jxc_jhsp", [] { return newReceipt(dayText(-1), QStringLiteral("200001"), {{QStringLiteral("A"), 1, 10}, {QStringLiteral("B"), 1, 10}}); },
         &auditPurchaseReceipt},
        {"jxc_thsp", [] { return newPurchaseReturn(dayText(-1), QStringLiteral("200001"), {{QStringLiteral("A"), 1, 10}, {QStringLiteral("B"), 1, 10}}); },
         &auditPurchaseReturn},
        {"jxc_lsxssp", [] { return newSale(dayText(-1), QStringLiteral("300001"), {{QStringLiteral("A"), 1, 10}, {QStringLiteral("B"), 1, 10}}); },
         &auditSale},
        {"jxc_xsthsp", [] { return newSalesReturn(dayText(-1), QStringLiteral("300001"), {{QStringLiteral("A"), 1, 10}, {QStringLiteral("B"), 1, 10}}); },
         &auditSalesReturn},
    };
    for (const Kind& k : kinds) {
        // Both zero and a negative factor are refused.
        for (const double factor : {0.0, -2.0}) {
            SCOPED_TRACE(std::string(k.lines) + " " + std::to_string(factor));
            ScratchTransaction scratch;
            const QString djh = k.make();
            execSql(QStringLiteral("update %1 set g_zhxs=? where gl_djh=? and g_sn='B'").arg(QString::fromLatin1(k.lines)),
                    {factor, djh});
            // A snapshot of every table is taken before the audit, to prove the refusal changes
            // nothing.
            const auto before = snapshot();
            // Earlier prompts are cleared so the emptiness check sees only what this audit
            // produced.
            prompt.messages.clear();
            const TAuditOutcome audit = k.auditFn(djh);
            EXPECT_EQ(audit.result, AuditResult::Refused);
            EXPECT_TRUE(prompt.messages.isEmpty()); // the window shows the reason, not the core
            // The reason names the document number, goods code B and the factor formatted by
            // numberText, so both 0 and −2 appear in it.
            EXPECT_EQ(audit.reason, QStringLiteral("单据：") + djh + QStringLiteral(" 中商品“B”的单位换算系数为")
                                                   + numberText(factor)
                                                   + QStringLiteral("，\r\n\r\n换算系数必须大于0，不能审核！"));
            expectSameDatabase(before, snapshot());
        }
    }
}

// A failure half-way through the posting (after the partner ledger, the first goods and its
// recompute) leaves every table row for row as it was: the document stays pending.
TEST_F(PostingTest, FailureHalfWayLeavesTheDatabaseAsItWas)
{
    struct Kind
    {
        const char* name;
        std::function<QString()> make;
    };
    const QList<Kind> kinds = {
        {"receipt", [] { return newReceipt(dayText(-30), QStringLiteral("200001"), {{QStringLiteral("A"), 2, 10}, {QStringLiteral("B"), 1, 10}}); }},
        {"purchase return", [] { return newPurchaseReturn(dayText(-30), QStringLiteral("200001"), {{QStringLiteral("A"), 2, 10}, {QStringLiteral("B"), 1, 10}}); }},
        {"sale", [] { return newSale(dayText(-30), QStringLiteral("300001"), {{QStringLiteral("A"), 2, 10}, {QStringLiteral("B"), 1, 10}}); }},
        {"sales return", [] { return newSalesReturn(dayText(-30), QStringLiteral("300001"), {{QStringLiteral("A"), 2, 10}, {QStringLiteral("B"), 1, 10}}); }},
    };
    // Where a fault fires: the trigger event, the table, and an optional condition for the row
    // that raises it.
    struct Trigger
    {
        const char* where;
        const char* event;
        const char* table;
        const char* condition;
    };
    // The first trigger fails on the update of the second goods. The second lets the document's
    // first ledger row in and fails on the next. The third fails on the log insert.
    const QList<Trigger> triggers = {
        {"goods B", "before update", "jxc_goods", "old.g_sn='B'"},
        {"second ledger row", "before insert", "jxc_goodslist", "(select count(*) from jxc_goodslist where gl_djh=new.gl_djh)>=1"},
        {"log", "before insert", "jxc_log", ""},
    };
    // some later business, so that the back-dated posting has rows and balances to recompute
    audit(newReceipt(dayText(-10), QStringLiteral("200001"), {{QStringLiteral("A"), 5, 11}, {QStringLiteral("B"), 5, 21}}));
    // The receipt at day −10 and this sale at day −5 come after the documents built at day −30,
    // which are therefore back-dated.
    audit(newSale(dayText(-5), QStringLiteral("300001"), {{QStringLiteral("A"), 3, 30}, {QStringLiteral("B"), 3, 30}}));
    // There is no scratch transaction here. Each document that is audited at the end of a pass
    // stays, so later passes post over a growing history.
    for (const Kind& k : kinds) {
        for (const Trigger& t : triggers) {
            SCOPED_TRACE(std::string(k.name) + " failing at " + t.where);
            const QString djh = k.make();
            // Installs a trigger named fail_now that raises the given message on the chosen event.
            injectFault(QStringLiteral("fail_now"), QString::fromLatin1(t.event), QString::fromLatin1(t.table),
                        QString::fromLatin1(t.condition), QStringLiteral("注入的故障"));
            const auto before = snapshot();
            prompt.messages.clear();
            // The kind is picked from the document number's first two characters.
            const QString prefix = djh.left(2);
            const TAuditOutcome r = prefix == QLatin1String("CJ")   ? auditPurchaseReceipt(djh)
                                    : prefix == QLatin1String("CT") ? auditPurchaseReturn(djh)
                                    : prefix == QLatin1String("XS") ? auditSale(djh)
                                                                    : auditSalesReturn(djh);
            EXPECT_EQ(r.result, AuditResult::Refused);
            EXPECT_TRUE(prompt.messages.isEmpty());
            // The injected message reaches the outcome's reason instead of being shown as a
            // prompt.
            EXPECT_TRUE(r.reason.contains(QStringLiteral("注入的故障")));
            expectSameDatabase(before, snapshot());
            // the posting routine on its own is just as atomic
            void (*post)(const QString&) = prefix == QLatin1String("CJ")   ? &postPurchaseReceipt
                                           : prefix == QLatin1String("CT") ? &postPurchaseReturn
                                           : prefix == QLatin1String("XS") ? &postSale
                                                                           : &postSalesReturn;
            // Calling the posting routine directly raises DbError instead of returning an outcome.
            // It also leaves every table as it was.
            EXPECT_THROW(post(djh), DbError);
            expectSameDatabase(before, snapshot());
            // The fault is removed before the re-audit, and before the next pass installs a
            // trigger under the same name.
            removeFault(QStringLiteral("fail_now"), QString::fromLatin1(t.table));
            // and the same document posts once the cause is gone
            audit(djh);
            // The document audited once the fault is gone must leave the ledger and balances
            // consistent.
            expectLedgerConsistent();
            expectBalancesConsistent();
        }
    }
}

TEST_F(PostingTest, PostingInsideACallersTransactionRaisesAndRollsBack)
{
    const QString djh = newReceipt(dayText(-1), QStringLiteral("200001"), {{QStringLiteral("A"), 2, 10}});
    // A factor of 0 on the only line makes the posting refuse.
    execSql(QStringLiteral("update jxc_jhsp set g_zhxs=0 where gl_djh=?"), {djh});
    const auto before = snapshot();
    {
        // The caller's transaction stays open around the post. The posting raises LedgerRefusal,
        // and once the guard's scope ends the database must equal the snapshot.
        TransactionGuard outer;
        EXPECT_THROW(postPurchaseReceipt(djh), LedgerRefusal);
    }
    expectSameDatabase(before, snapshot());
    // Posting a sale number this test never created also raises LedgerRefusal.
    EXPECT_THROW(postSale(QStringLiteral("XS9901019999")), LedgerRefusal);
}

} // namespace
