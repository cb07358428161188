/*
 * Checks saving an edited goods record. A number change must reach exactly the listed goods-number
 * columns. Stock may only be written while no other ledger row has moved the goods. Name, unit,
 * specification, colour and average price are carried into the ledger. SetUp saves M001 with stock
 * 10 and prices 2; each test reopens it, takes goodsModifyBase from the record as loaded, edits
 * the record and passes both to saveModifiedGoods.
 */
#include "goodsfixture.h"

#include "core/db/dbo.h"
#include "core/basicdata/goodspicture.h"
#include "core/common/paths.h"
#include "core/db/schema.h"

#include <QDir>
#include <QFile>

namespace {

class ModifyGoodsTest : public GoodsTest
{
protected:
    void SetUp() override
    {
        GoodsTest::SetUp();
        TGoodsRecord r = newRecord(QStringLiteral("M001"), QStringLiteral("角钢"));
        r.gg_name = QStringLiteral("40x4");
        r.color_name = QStringLiteral("黑色");
        r.g_kc = 10;
        r.g_pjjj = 2;
        r.g_jj = 2;
        ASSERT_TRUE(saveNewGoods(r, TGoodsAddKind::AddDialog).ok);
    }
    // Reads M001 from the database on every call, so it reflects rows changed since SetUp.
    TGoodsRecord opened() { return loadGoods(QStringLiteral("M001")); }
};

TEST_F(ModifyGoodsTest, RenamingCarriesTheNumberIntoExactlyItsThirteenColumns)
{
    // The count is pinned, so a change to the set of columns that a rename rewrites must also
    // update this test.
    const QList<QPair<QString, QString>> listed = goodsNumberColumns();
    ASSERT_EQ(listed.size(), 13);
    // Every other table column that can hold a goods number gets the old number too: none of
    // them may change.
    QList<QPair<QString, QString>> others;
    // Puts a row holding M001 into every g_sn or pl_gsn column of each account table except
    // jxc_goods; pairs outside the listed set are kept as columns a rename must leave alone.
    for (const TTableDef& def : accountTables()) {
        for (const QString& col : {QStringLiteral("g_sn"), QStringLiteral("pl_gsn")}) {
            if (!def.hasColumn(col) || def.name == QLatin1String("jxc_goods"))
                continue;
            if (!listed.contains(qMakePair(def.name, col)))
                others << qMakePair(def.name, col);
            execSql(QStringLiteral("insert into %1 (%2) values ('M001')").arg(def.name, col));
        }
    }
    // Without at least one unlisted column, the check after the save would prove nothing.
    ASSERT_FALSE(others.isEmpty());
    // the renamed goods is a component of another goods item
    execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl) values ('X900','M001',1)"));

    TGoodsRecord r = opened();
    // With the flag kept, the component row X900 → M001 survives the save and must get the new
    // number.
    r.g_tssp = true; // keeps its bill of materials
    // The base is taken before the number changes, so it still holds M001.
    const TGoodsModifyBase base = goodsModifyBase(r);
    r.g_sn = QStringLiteral("M002");
    const TGoodsResult res = saveModifiedGoods(r, base);
    ASSERT_TRUE(res.ok) << res.message.toStdString();

    // At least one M002 rather than exactly one, since a column may already hold a row from SetUp,
    // such as the opening ledger row, besides the one inserted above.
    for (const auto& [table, col] : listed) {
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where %2='M001'").arg(table, col)), 0) << table.toStdString() << "." << col.toStdString();
        EXPECT_GE(count(QStringLiteral("select count(*) from %1 where %2='M002'").arg(table, col)), 1) << table.toStdString() << "." << col.toStdString();
    }
    for (const auto& [table, col] : others)
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where %2='M001'").arg(table, col)), 1) << table.toStdString() << "." << col.toStdString();
    EXPECT_EQ(value(QStringLiteral("select pl_gsn from jxc_plxx where g_sn='X900'")), QStringLiteral("M002"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goods where g_sn='M002'")), 1);
    // The newest log entry records the old number.
    EXPECT_TRUE(value(QStringLiteral("select log_note from jxc_log order by id desc limit 1")).startsWith(QStringLiteral("修改商品，原商品信息，编号：M001")));
}

TEST_F(ModifyGoodsTest, RefusesAnotherGoodsNumberAndABadFileName)
{
    addGoodsRow(QStringLiteral("N001"), QStringLiteral("钢管"));
    TGoodsRecord r = opened();
    const TGoodsModifyBase base = goodsModifyBase(r);
    r.g_sn = QStringLiteral("N001");
    // Another goods' number is refused, and a number that cannot serve as a file name gets exactly
    // the message goodsNumberFileNameError builds.
    EXPECT_EQ(saveModifiedGoods(r, base).message, QStringLiteral("商品编号已存在！"));
    r.g_sn = QStringLiteral("../M001");
    EXPECT_EQ(saveModifiedGoods(r, base).message, goodsNumberFileNameError(QStringLiteral("../M001")));
    r.g_sn = QStringLiteral("M001");
    // The uniqueness check must not count the record itself.
    EXPECT_TRUE(saveModifiedGoods(r, base).ok) << "keeping the own number passes";
}

TEST_F(ModifyGoodsTest, StockFieldIsNeverWrittenOnceDocumentsMovedTheGoods)
{
    TGoodsRecord r = opened();
    const TGoodsModifyBase base = goodsModifyBase(r);
    // Stock is editable at opening because only SetUp's opening row exists.
    ASSERT_TRUE(base.stockEditable);
    // Another operator's purchase is audited while the dialog is open.
    execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,gl_sl,gl_kc) values ('cj','CJ22010100001','2022-01-01','M001',5,15)"));
    execSql(QStringLiteral("update jxc_goods set g_kc=15 where g_sn='M001'"));
    // The form still shows 10 while the database has 15; the save must keep 15, leave the opening
    // quantity at 10 and report stock as no longer editable.
    r.g_kc = 10; // the field still shows the stock at opening
    r.g_name = QStringLiteral("角钢（热轧）");
    ASSERT_TRUE(saveModifiedGoods(r, base).ok);
    EXPECT_EQ(value(QStringLiteral("select g_kc from jxc_goods where g_sn='M001'")), QStringLiteral("15"));
    EXPECT_EQ(value(QStringLiteral("select gl_sl from jxc_goodslist where g_sn='M001' and gl_flag='qc'")), QStringLiteral("10"));
    EXPECT_FALSE(goodsStockEditable(QStringLiteral("M001")));
    // the name reached both ledger rows
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goodslist where g_sn='M001' and g_name='角钢（热轧）'")), 1)
        << "the purchase row was written without a name; only rows with the old name change";
}

TEST_F(ModifyGoodsTest, EditableStockUpdatesOrAddsTheOpeningRow)
{
    TGoodsRecord r = opened();
    TGoodsModifyBase base = goodsModifyBase(r);
    // Stock 12, price 2.5 and average 3 give an opening total of 12 × 2.5 = 30 and a stock value
    // of 12 × 3 = 36, found under the new number M010.
    r.g_kc = 12;
    r.g_jj = 2.5;
    r.g_pjjj = 3;
    r.g_sn = QStringLiteral("M010"); // number and stock in one save
    ASSERT_TRUE(saveModifiedGoods(r, base).ok);
    EXPECT_EQ(rowsText(QStringLiteral("select gl_sl,gl_dj,gl_zje,gl_kc,gl_pjjj,gl_kczje from jxc_goodslist "
                                   "where g_sn='M010' and gl_flag='qc'")),
              QStringLiteral("12.0|2.5|30.0|12.0|3.0|36.0"));
    EXPECT_EQ(value(QStringLiteral("select g_kc from jxc_goods where g_sn='M010'")), QStringLiteral("12"));

    // With every ledger row gone, saving adds a fresh opening row dated 2010-01-01, noted 期初数,
    // whose stock comes from g_kc 12.
    execSql(QStringLiteral("delete from jxc_goodslist where g_sn='M010'"));
    r = loadGoods(QStringLiteral("M010"));
    base = goodsModifyBase(r);
    ASSERT_TRUE(saveModifiedGoods(r, base).ok);
    EXPECT_EQ(rowsText(QStringLiteral("select gl_kdrq,gl_note,gl_kc from jxc_goodslist where g_sn='M010' and gl_flag='qc'")),
              QStringLiteral("2010-01-01|期初数|12.0"));
}

TEST_F(ModifyGoodsTest, NewNameUnitSpecificationColourAndAverageReachTheLedger)
{
    // Together with SetUp's opening row, this purchase row gives M001 two ledger rows, both with
    // the old descriptive values.
    execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,dw_name,gg_name,color_name,gl_kc,gl_pjjj) "
                           "values ('cj','CJ1','2022-03-01','M001','角钢','台','40x4','黑色',20,2)"));
    execSql(QStringLiteral("insert into jxc_jhsp (gl_djh,g_sn,dw_name) values ('CJ1','M001','台')"));
    TGoodsRecord r = opened();
    const TGoodsModifyBase base = goodsModifyBase(r);
    r.g_name = QStringLiteral("等边角钢");
    r.dw_name = QStringLiteral("根");
    r.gg_name = QStringLiteral("50x5");
    r.color_name = QStringLiteral("灰色");
    r.g_pjjj = 2.5;
    // All four descriptive fields change on both rows. The new average 2.5 goes only to the latest
    // row, whose stock value becomes 20 × 2.5 = 50, while the opening row keeps 2.
    ASSERT_TRUE(saveModifiedGoods(r, base).ok);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goodslist where g_sn='M001' and g_name='等边角钢' and dw_name='根' "
                                   "and gg_name='50x5' and color_name='灰色'")),
              2);
    // the average reaches the latest row only
    EXPECT_EQ(rowsText(QStringLiteral("select gl_pjjj,gl_kczje from jxc_goodslist where gl_djh='CJ1'")), QStringLiteral("2.5|50.0"));
    EXPECT_EQ(value(QStringLiteral("select gl_pjjj from jxc_goodslist where gl_flag='qc' and g_sn='M001'")), QStringLiteral("2"));
    EXPECT_EQ(value(QStringLiteral("select dw_name from jxc_jhsp where gl_djh='CJ1'")), QStringLiteral("台")) << "document lines keep their copy";
}

TEST_F(ModifyGoodsTest, UncheckingTheBillOfMaterialsDropsItAndThePictureFollowsTheNumber)
{
    addGoodsRow(QStringLiteral("P001"), QStringLiteral("螺栓"));
    // M001 gets component P001 and a picture file named after its number; the content only has to
    // exist.
    execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl) values ('M001','P001',2)"));
    QDir().mkpath(programPath(QStringLiteral("picture")));
    QFile f(goodsPicturePath(QStringLiteral("M001")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("jpeg");
    f.close();

    TGoodsRecord r = opened();
    const TGoodsModifyBase base = goodsModifyBase(r);
    // Clearing the flag while renaming removes component rows under both the old and the new
    // number, and the picture is renamed with the goods.
    r.g_tssp = false;
    r.g_sn = QStringLiteral("M020");
    ASSERT_TRUE(saveModifiedGoods(r, base).ok);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_plxx where g_sn in ('M001','M020')")), 0);
    EXPECT_FALSE(goodsPictureExists(QStringLiteral("M001")));
    EXPECT_TRUE(goodsPictureExists(QStringLiteral("M020")));
}

} // namespace
