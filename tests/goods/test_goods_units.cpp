/*
 * Exercises the goods core's extra-unit, extra-barcode, bill-of-materials and dictionary functions
 * directly against the fixture's database, with no dialog involved. SetUp gives two goods items,
 * U001 and U002, with main barcodes MAIN-1 and MAIN-2. It also gives U002 one saved unit row and
 * one extra barcode row, so every uniqueness check has a row of each kind to collide with. Two
 * owners stand for the goods dialog a row belongs to: savedOwner for the saved U001, and addOwner
 * for an item still being added, whose g_sn is empty. Each call is judged by its TGoodsResult (ok,
 * message, value), and the tables are then read back with SQL.
 */
#include "goodsfixture.h"

#include "core/db/dbo.h"
#include "core/basicdata/goodsdict.h"
#include "core/basicdata/goodsunits.h"
#include "core/admin/session.h"

namespace {

class GoodsUnitsTest : public GoodsTest
{
protected:
    void SetUp() override
    {
        GoodsTest::SetUp();
        addGoodsRow(QStringLiteral("U001"), QStringLiteral("矿泉水"), QStringLiteral("1000"), QStringLiteral("MAIN-1"));
        addGoodsRow(QStringLiteral("U002"), QStringLiteral("可乐"), QStringLiteral("1000"), QStringLiteral("MAIN-2"));
        // U002 gets a saved unit 箱 with barcode UNIT-2 and an extra barcode EXTRA-2; the 箱 also
        // lets the unit test show that a unit name is refused only within one goods item.
        execSql(QStringLiteral("insert into jxc_goodsdw (g_sn,dw_name,g_sptm,g_zhxs) values ('U002','箱','UNIT-2',24)"));
        execSql(QStringLiteral("insert into jxc_goodstm (g_sn,g_sptm) values ('U002','EXTRA-2')"));
    }
    // Builds an extra unit with only its name, barcode and factor set; the default factor 6 is
    // what the first saved unit writes to the goods row, read back as 6.0.
    TExtraUnit unit(const char* name, const char* barcode, double factor = 6) const
    {
        TExtraUnit u;
        u.dw_name = QString::fromUtf8(name);
        u.g_sptm = QString::fromLatin1(barcode);
        u.g_zhxs = factor;
        return u;
    }
    // Builds an extra barcode row with only g_sptm set.
    TExtraBarcode code(const char* barcode) const
    {
        TExtraBarcode b;
        b.g_sptm = QString::fromLatin1(barcode);
        return b;
    }
    // Owner for rows added to the saved goods U001; it carries 瓶 and MAIN-1, so U001's own main
    // barcode counts as taken.
    const TExtraRowOwner savedOwner{QStringLiteral("瓶"), QStringLiteral("MAIN-1"), QStringLiteral("U001")};
    // Owner for rows of an item still being added: it has no g_sn and its own main barcode
    // NEW-MAIN, and these tests pair it with the pending modes.
    const TExtraRowOwner addOwner{QStringLiteral("瓶"), QStringLiteral("NEW-MAIN"), QString()};
};

// Messages are compared as whole strings, so any change of wording in the goods core fails these
// tests.
const QString kBarcodeTaken = QStringLiteral("您添加的商品条码已经存在，不能重复添加！");
const QString kUnitTaken = QStringLiteral("您添加的单位已经存在，不能重复添加！");

TEST_F(GoodsUnitsTest, BarcodesAreUniqueAcrossGoodsUnitsAndExtraBarcodes)
{
    // A saved goods item: a barcode is refused when it is any goods' main barcode, any unit's
    // barcode or any extra barcode, or the dialog's own main barcode.
    for (const char* taken : {"MAIN-1", "MAIN-2", "UNIT-2", "EXTRA-2"}) {
        // Each of the four is refused for both kinds of row: U001's own main barcode, U002's main
        // barcode, U002's unit barcode and U002's extra barcode.
        EXPECT_EQ(saveExtraUnit(TExtraRowMode::AddSaved, unit("盒", taken), savedOwner).message, kBarcodeTaken) << taken;
        EXPECT_EQ(saveExtraBarcode(TExtraRowMode::AddSaved, code(taken), savedOwner).message, kBarcodeTaken) << taken;
    }
    // On success, value carries the new row's id, which is read back below through toLongLong for
    // loadExtraUnit.
    const TGoodsResult added = saveExtraUnit(TExtraRowMode::AddSaved, unit("盒", "BOX-1"), savedOwner);
    ASSERT_TRUE(added.ok) << added.message.toStdString();
    // Adding a saved unit also copies its name and factor onto the goods row: 盒 with the default
    // factor 6 gives "盒|6.0".
    EXPECT_EQ(rowsText(QStringLiteral("select dw_name2,g_zhxs from jxc_goods where g_sn='U001'")), QStringLiteral("盒|6.0"));
    ASSERT_TRUE(saveExtraBarcode(TExtraRowMode::AddSaved, code("ALT-1"), savedOwner).ok);
    // Rows of the same goods item collide with each other too: the unit's BOX-1 blocks an extra
    // barcode, and the extra barcode ALT-1 blocks a unit.
    EXPECT_EQ(saveExtraBarcode(TExtraRowMode::AddSaved, code("BOX-1"), savedOwner).message, kBarcodeTaken);
    EXPECT_EQ(saveExtraUnit(TExtraRowMode::AddSaved, unit("袋", "ALT-1"), savedOwner).message, kBarcodeTaken);

    // Changing a row without changing its barcode saves; taking another goods' barcode does not.
    TExtraUnit box = loadExtraUnit(added.value.toLongLong(), false);
    // Changing only the factor keeps the row's own barcode, which must not count against itself;
    // the new factor 12 reaches the goods row's g_zhxs.
    box.g_zhxs = 12;
    EXPECT_TRUE(saveExtraUnit(TExtraRowMode::ModifySaved, box, savedOwner).ok);
    EXPECT_EQ(value(QStringLiteral("select g_zhxs from jxc_goods where g_sn='U001'")), QStringLiteral("12"));
    // UNIT-2 is U002's unit barcode, so the same row is refused once it would take it.
    box.g_sptm = QStringLiteral("UNIT-2");
    EXPECT_EQ(saveExtraUnit(TExtraRowMode::ModifySaved, box, savedOwner).message, kBarcodeTaken);
    // The extra barcode's id is read with SQL, because its save result was only checked for ok.
    const qint64 altId = value(QStringLiteral("select id from jxc_goodstm where g_sptm='ALT-1'")).toLongLong();
    TExtraBarcode alt = loadExtraBarcode(altId, false);
    alt.g_tmbz = QStringLiteral("小瓶");
    EXPECT_TRUE(saveExtraBarcode(TExtraRowMode::ModifySaved, alt, savedOwner).ok);
    alt.g_sptm = QStringLiteral("EXTRA-2");
    EXPECT_EQ(saveExtraBarcode(TExtraRowMode::ModifySaved, alt, savedOwner).message, kBarcodeTaken);
    // barcodeInUse looks at the extra barcode table as well: ALT-1 exists only there.
    EXPECT_TRUE(barcodeInUse(QStringLiteral("ALT-1")));
    EXPECT_FALSE(barcodeInUse(QStringLiteral("FREE-1")));
}

TEST_F(GoodsUnitsTest, UnitsAreCheckedAgainstTheMainUnitAndEachOther)
{
    // Each refusal pairs a mode with a unit name and the message expected; the owner follows from
    // the mode.
    const struct
    {
        TExtraRowMode mode;
        const char* unit;
        const char16_t* message;
    } refusals[] = {
        {TExtraRowMode::AddPending, "", u"商品单位必须填写！"},
        {TExtraRowMode::AddPending, "增加新单位...", u"商品单位必须填写！"},
        {TExtraRowMode::AddPending, "瓶", u"辅助单位不能与主单位重复！"},
        {TExtraRowMode::AddSaved, "瓶", u"您添加的单位已经存在，不能重复添加！"},
    };
    for (const auto& c : refusals) {
        // Only AddSaved uses the saved goods' owner; the pending modes use the owner of an item
        // being added.
        const TExtraRowOwner& owner = c.mode == TExtraRowMode::AddSaved ? savedOwner : addOwner;
        // The barcode is empty in every case, so only the unit rules are reached; an empty barcode
        // is accepted for a unit, unlike for an extra barcode.
        EXPECT_EQ(saveExtraUnit(c.mode, unit(c.unit, ""), owner).message, QString::fromUtf16(c.message)) << c.unit;
    }
    // A factor of 0 is refused while 0.5 passes, so the rule does not require a minimum of 1.
    EXPECT_EQ(saveExtraUnit(TExtraRowMode::AddPending, unit("箱", "", 0), addOwner).message, QStringLiteral("转换系数必须大于0！"));
    EXPECT_TRUE(saveExtraUnit(TExtraRowMode::AddPending, unit("箱", "", 0.5), addOwner).ok);
    // The pending 箱 accepted just before makes a second one a duplicate for the same operator.
    EXPECT_EQ(saveExtraUnit(TExtraRowMode::AddPending, unit("箱", ""), addOwner).message, kUnitTaken);
    // U002 has a saved 箱, yet U001 may add one, because saved units are compared only within one
    // goods item; the next try collides with U001's own 箱.
    EXPECT_TRUE(saveExtraUnit(TExtraRowMode::AddSaved, unit("箱", ""), savedOwner).ok) << "U002's box is another goods' unit";
    EXPECT_EQ(saveExtraUnit(TExtraRowMode::AddSaved, unit("箱", ""), savedOwner).message, kUnitTaken);
}

TEST_F(GoodsUnitsTest, PendingRowsAreCheckedPerOperatorExceptExtraBarcodes)
{
    // These rows belong to the operator currently in gSession.
    ASSERT_TRUE(saveExtraUnit(TExtraRowMode::AddPending, unit("箱", "P-1"), addOwner).ok);
    ASSERT_TRUE(saveExtraBarcode(TExtraRowMode::AddPending, code("PB-1"), addOwner).ok);
    // The same operator's pending unit barcode P-1 blocks another pending unit.
    EXPECT_EQ(saveExtraUnit(TExtraRowMode::AddPending, unit("盒", "P-1"), addOwner).message, kBarcodeTaken);

    // Switching gSession.a_name makes the calls that follow act for another operator, whose
    // pending rows are kept apart from the first operator's.
    gSession.a_name = QStringLiteral("lisi");
    EXPECT_TRUE(saveExtraUnit(TExtraRowMode::AddPending, unit("箱", "P-1"), addOwner).ok) << "another operator's new goods";
    // Pending extra barcodes, unlike pending units, are compared across operators, so PB-1 stays
    // taken.
    EXPECT_EQ(saveExtraBarcode(TExtraRowMode::AddPending, code("PB-1"), addOwner).message, kBarcodeTaken);
    // Pending unit rows are kept in jxc_goodsdwtmp under a_name, which is how lisi's row is found.
    const qint64 lisiBox = value(QStringLiteral("select id from jxc_goodsdwtmp where a_name='lisi'")).toLongLong();
    TExtraUnit box = loadExtraUnit(lisiBox, true);
    box.g_zhxs = 10;
    // Modifying lisi's pending row is checked only against lisi's rows, so admin's pending box
    // with P-1 does not refuse it.
    EXPECT_TRUE(saveExtraUnit(TExtraRowMode::ModifyPending, box, addOwner).ok) << "admin's box is no concern of lisi";
    // scaled prices when the factor changes in the add dialog's unit dialog
    TExtraUnit prices;
    prices.g_jj = 2.5;
    prices.g_sj = 4;
    prices.g_lsj = 9;
    // Prices are scaled by the new factor: 12 × 2.5 = 30 and 12 × 4 = 48, while g_lsj is taken
    // from box rather than from prices.
    const TExtraUnit scaled = scaleExtraUnitPrices(box, 12, prices);
    EXPECT_DOUBLE_EQ(scaled.g_jj, 30);
    EXPECT_DOUBLE_EQ(scaled.g_sj, 48);
    EXPECT_DOUBLE_EQ(scaled.g_lsj, box.g_lsj);
    // An extra barcode row cannot be saved without a barcode.
    EXPECT_EQ(saveExtraBarcode(TExtraRowMode::AddPending, code(""), addOwner).message, QStringLiteral("商品条码不能为空！"));
}

TEST_F(GoodsUnitsTest, DeletingASavedUnitSetsTheSecondUnitAgain)
{
    // Factor 10 is used so that the reset after the delete shows up as a change.
    const TGoodsResult r = saveExtraUnit(TExtraRowMode::AddSaved, unit("盒", "BOX-9", 10), savedOwner);
    ASSERT_TRUE(r.ok);
    // The queued answer declines the confirmation, so the first delete fails and the row stays.
    prompt.answers = {false};
    EXPECT_FALSE(deleteExtraUnit(r.value.toLongLong(), false).ok);
    EXPECT_EQ(prompt.questions.last(), QStringLiteral("您确定要删除该辅助单位吗！"));
    // With the queued answer used up, the second delete goes through.
    ASSERT_TRUE(deleteExtraUnit(r.value.toLongLong(), false).ok);
    // With no unit left, the goods row shows 个 and factor 1.0 again.
    EXPECT_EQ(rowsText(QStringLiteral("select dw_name2,g_zhxs from jxc_goods where g_sn='U001'")), QStringLiteral("个|1.0"));
}

TEST_F(GoodsUnitsTest, BillOfMaterialsLines)
{
    // A quantity of 0, a quantity of -1 and a goods item listed as its own component are each
    // refused with their own message.
    const struct
    {
        const char* component;
        double qty;
        const char16_t* message;
    } refusals[] = {
        {"U002", 0, u"配料数量必须大于0，重新输入！"},
        {"U002", -1, u"配料数量必须大于0，重新输入！"},
        {"U001", 1, u"该配料信息不能加入！"},
    };
    for (const auto& c : refusals)
        EXPECT_EQ(addBomLine(QStringLiteral("U001"), QString::fromLatin1(c.component), c.qty).message, QString::fromUtf16(c.message));
    const TGoodsResult line = addBomLine(QStringLiteral("U001"), QStringLiteral("U002"), 0.5);
    ASSERT_TRUE(line.ok);
    // The added line's value is its id, which is used to read the stored quantity.
    EXPECT_DOUBLE_EQ(bomLineQuantity(line.value.toLongLong()), 0.5);
    // A component may appear only once per product, whatever its quantity.
    EXPECT_EQ(addBomLine(QStringLiteral("U001"), QStringLiteral("U002"), 1).message, QStringLiteral("配料信息已存在，不能加入！"));
    ASSERT_TRUE(modifyBomLine(line.value.toLongLong(), 2.5).ok);
    EXPECT_DOUBLE_EQ(bomLineQuantity(line.value.toLongLong()), 2.5);
    // Modifying a line keeps the rule that the quantity must be above 0.
    EXPECT_FALSE(modifyBomLine(line.value.toLongLong(), 0).ok);

    // copying a finished product adds only the components not yet listed
    addGoodsRow(QStringLiteral("U003"), QStringLiteral("瓶盖"));
    addGoodsRow(QStringLiteral("U004"), QStringLiteral("套装"));
    // U004 lists U002 × 3 and U003 × 4, while U001 already lists U002 × 2.5.
    execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,pl_note) values ('U004','U002',3,'a'),('U004','U003',4,'b')"));
    const TGoodsResult copied = copyBomFrom(QStringLiteral("U001"), QStringLiteral("U004"));
    // Only U003 is copied, so value counts 1, and U001's own U002 line keeps 2.5 instead of taking
    // U004's 3.
    EXPECT_EQ(copied.value, QStringLiteral("1"));
    EXPECT_EQ(rowsText(QStringLiteral("select pl_gsn,pl_sl from jxc_plxx where g_sn='U001' order by id")),
              QStringLiteral("U002|2.5,U003|4.0"));
    const TBomComponentInfo info = bomComponentInfo(QStringLiteral("U003"));
    EXPECT_TRUE(info.found);
    EXPECT_EQ(info.g_name, QStringLiteral("瓶盖"));
    // An unknown g_sn gives found false rather than a failure.
    EXPECT_FALSE(bomComponentInfo(QStringLiteral("nope")).found);
    // Clearing affects only U001's lines; U004 keeps both of its lines.
    ASSERT_TRUE(clearBomLines(QStringLiteral("U001")).ok);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_plxx where g_sn='U001'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_plxx where g_sn='U004'")), 2);
}

TEST_F(GoodsUnitsTest, DictionariesNumberTheirEntries)
{
    // The color table is emptied so that numbering starts from its first number, 100001, and goes
    // up by one.
    execSql(QStringLiteral("delete from jxc_color"));
    EXPECT_EQ(addGoodsDictEntry(TGoodsDict::Color, QStringLiteral("白色")).value, QStringLiteral("100001"));
    EXPECT_EQ(addGoodsDictEntry(TGoodsDict::Color, QStringLiteral("黄'色")).value, QStringLiteral("100002"));
    // The ASCII apostrophe comes back as ‘, and the list holds the later entry first.
    EXPECT_EQ(goodsDictNames(TGoodsDict::Color), (QStringList{QStringLiteral("黄‘色"), QStringLiteral("白色")}));
    // A name made only of spaces counts as empty.
    EXPECT_EQ(addGoodsDictEntry(TGoodsDict::Unit, QStringLiteral("  ")).message, QStringLiteral("单位名称必须填写！"));
    // kDefaultShelfSn cannot be deleted, so the list below still holds the default shelf.
    EXPECT_EQ(deleteGoodsDictEntry(TGoodsDict::Shelf, kDefaultShelfSn).message, QStringLiteral("默认货架不能删除！"));
    const QString shelf = addGoodsDictEntry(TGoodsDict::Shelf, QStringLiteral("A区")).value;
    // The delete succeeds, and it is preceded by a confirmation question that the fixture's prompt
    // records.
    ASSERT_TRUE(deleteGoodsDictEntry(TGoodsDict::Shelf, shelf).ok);
    EXPECT_EQ(prompt.questions.last(), QStringLiteral("您确定要删除该货架信息吗！"));
    EXPECT_EQ(goodsDictNames(TGoodsDict::Shelf), QStringList{QStringLiteral("默认货架")});
}

} // namespace
