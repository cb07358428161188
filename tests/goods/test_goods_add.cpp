/*
 * Tests adding goods through saveNewGoods from the add dialog and the sales dialog. Covered are
 * number and required-field checks, duplicate questions, pending units, barcodes and BOM lines
 * moving to the new number, the opening ledger row, price rounding, supplier fallbacks,
 * per-operator pending rows, copying, and parsing scanned text. Tests script the replies by
 * setting prompt.answers in the order the questions come, and read prompt.questions to see what
 * was asked. Every other question gets the fixture's default Yes.
 */
#include "goodsfixture.h"

#include "core/db/dbo.h"
#include "core/basicdata/goodsunits.h"
#include "core/admin/session.h"

#include <QDate>

namespace {

using AddGoodsTest = GoodsTest;

// Only what could take the picture's path out of the picture folder is refused: a separator, ".."
// and a leading "."; any other character is a file name's.
TEST_F(AddGoodsTest, NumbersThatCouldLeaveThePictureFolderAreRefused)
{
    // Each case pairs a goods number with whether it must be accepted as a picture file name.
    const struct
    {
        const char16_t* sn;
        bool ok;
    } cases[] = {
        {u"20000001", true}, {u"HW-M8-0002", true}, {u"苹果", true},   {u"A.1", true},
        {u"LSM6*20", true},  {u"a:b", true},        {u"a?b", true},    {u"a\"b", true},
        {u"a<b>", true},     {u"a|b", true},        {u"ab.", true},    {u"a\tb", true},
        {u"A/1", false},     {u"A\\1", false},      {u"..", false},    {u"x..y", false},
        {u".", false},       {u".hidden", false},   {u"../up", false}, {u" .x", false},
    };
    // Each case checks the error text. A refused number must also make saveNewGoods fail with
    // exactly that text, which shows the save runs the same check.
    for (const auto& c : cases) {
        const QString sn = QString::fromUtf16(c.sn);
        EXPECT_EQ(goodsNumberFileNameError(sn).isEmpty(), c.ok) << sn.toStdString();
        if (!c.ok) {
            const TGoodsResult r = saveNewGoods(newRecord(sn, QStringLiteral("扳手")), TGoodsAddKind::AddDialog);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.message, goodsNumberFileNameError(sn));
        }
    }
    // Accepted numbers are never saved here and refused ones must write nothing, so no 扳手 row may
    // exist.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goods where g_name='扳手'")), 0);
}

TEST_F(AddGoodsTest, RequiredFieldsAndExistingNumberAreRefusedInOrder)
{
    addGoodsRow(QStringLiteral("A001"), QStringLiteral("螺丝"));
    struct Case
    {
        const char* what;
        std::function<void(TGoodsRecord&)> change;
        const char16_t* message;
    };
    // Each case breaks one field and also blanks a field that is checked later. For example, "no
    // category" also clears the number, so getting the category message proves the category is
    // checked first.
    const Case cases[] = {
        {"no category", [](TGoodsRecord& r) { r.gc_name = QStringLiteral("  "); r.g_sn.clear(); }, u"类别名称必须填写！"},
        {"no number", [](TGoodsRecord& r) { r.g_sn = QStringLiteral(" "); r.g_name.clear(); }, u"商品编号必须填写！"},
        {"no name", [](TGoodsRecord& r) { r.g_name.clear(); }, u"商品名称必须填写！"},
        {"unit item", [](TGoodsRecord& r) { r.dw_name = QStringLiteral("增加新单位..."); }, u"商品单位错误，请重新填写！"},
        {"colour item", [](TGoodsRecord& r) { r.color_name = QStringLiteral("增加新颜色..."); }, u"商品颜色错误，请重新填写！"},
        {"number exists", [](TGoodsRecord& r) { r.g_sn = QStringLiteral(" A001 "); }, u"商品编号已经存在，请重新输入！"},
    };
    for (const Case& c : cases) {
        TGoodsRecord r = newRecord(QStringLiteral("B001"), QStringLiteral("垫片"));
        c.change(r);
        const TGoodsResult res = saveNewGoods(r, TGoodsAddKind::AddDialog);
        EXPECT_FALSE(res.ok) << c.what;
        EXPECT_EQ(res.message, QString::fromUtf16(c.message)) << c.what;
    }
    EXPECT_TRUE(prompt.questions.isEmpty()) << "a refusal comes before any question";
    // Two rows are the built-in pseudo goods and A001, so none of the refused records was written.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goods")), 2);
}

TEST_F(AddGoodsTest, ExistingBarcodeAndNameAreAskedAndNoStops)
{
    addGoodsRow(QStringLiteral("A001"), QStringLiteral("螺丝"), QStringLiteral("1000"), QStringLiteral("6901234567892"));
    TGoodsRecord r = newRecord(QStringLiteral("B001"), QStringLiteral("螺丝"));
    r.g_sptm = QStringLiteral("6901234567892");
    // With nameAlert on, a duplicate name also brings a question, after the barcode one.
    r.nameAlert = true;

    // The first No stops the save at the barcode question. A declined question gives ok false with
    // an empty message, not an error text.
    prompt.answers = {false};
    TGoodsResult res = saveNewGoods(r, TGoodsAddKind::AddDialog);
    EXPECT_FALSE(res.ok);
    EXPECT_TRUE(res.message.isEmpty());
    EXPECT_EQ(prompt.questions, QStringList{QStringLiteral("商品条码已经存在，确认输入吗？")});

    prompt.questions.clear();
    // Yes to the barcode and No to the name. The name question comes second, and B001 is still not
    // written.
    prompt.answers = {true, false};
    res = saveNewGoods(r, TGoodsAddKind::AddDialog);
    EXPECT_FALSE(res.ok);
    EXPECT_EQ(prompt.questions.last(), QStringLiteral("商品名称已经存在，确认输入吗？"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goods where g_sn='B001'")), 0);

    // Two Yes answers let the save through. value then carries the new goods number.
    prompt.answers = {true, true};
    res = saveNewGoods(r, TGoodsAddKind::AddDialog);
    EXPECT_TRUE(res.ok);
    EXPECT_EQ(res.value, QStringLiteral("B001"));
}

// A goods item with extra units, extra barcodes, a bill of materials and opening stock.
TEST_F(AddGoodsTest, SavesEveryPendingRowUnderTheNewNumberWithItsOpeningRow)
{
    // C001 owns barcode TAKEN-1, so pending rows using that barcode belong to another goods item.
    addGoodsRow(QStringLiteral("C001"), QStringLiteral("钢板"), QStringLiteral("1000"), QStringLiteral("TAKEN-1"));
    addGoodsRow(QStringLiteral("C002"), QStringLiteral("焊条"));
    // Clears this operator's pending rows for the add dialog before new ones are collected.
    clearPendingGoodsRows(TGoodsAddKind::AddDialog);

    // The owner holds the unit 台 and the main barcode of the record being added. The pending rows
    // are saved against it.
    const TExtraRowOwner owner{QStringLiteral("台"), QStringLiteral("6900000000017"), QString()};
    TExtraUnit box;
    box.dw_name = QStringLiteral("箱");
    box.g_zhxs = 12;
    box.g_sptm = QStringLiteral("BOX-12");
    box.g_jj = 30;
    // AddPending keeps the unit as a pending row until saveNewGoods gives it the new number.
    ASSERT_TRUE(saveExtraUnit(TExtraRowMode::AddPending, box, owner).ok);
    TExtraUnit pack = box;
    pack.dw_name = QStringLiteral("包");
    pack.g_zhxs = 6;
    pack.g_sptm = QStringLiteral("TAKEN-1"); // another goods item's barcode: left out at save
    ASSERT_TRUE(saveExtraUnit(TExtraRowMode::AddPending, pack, owner).ok);
    // There are three pending barcodes: a new one, a copy of the main barcode, and C001's barcode.
    // Only EXTRA-1 must reach jxc_goodstm.
    for (const char* code : {"EXTRA-1", "6900000000017", "TAKEN-1"}) {
        TExtraBarcode b;
        b.g_sptm = QString::fromLatin1(code);
        b.g_tmbz = QStringLiteral("备注");
        ASSERT_TRUE(saveExtraBarcode(TExtraRowMode::AddPending, b, owner).ok) << code;
    }
    // BOM lines go under the pending goods number. The later count on g_sn='-1' shows that none
    // stay behind after the save.
    ASSERT_TRUE(addBomLine(kPendingGoodsSn, QStringLiteral("C001"), 2).ok);
    ASSERT_TRUE(addBomLine(kPendingGoodsSn, QStringLiteral("C002"), 0.5).ok);

    TGoodsRecord r = newRecord(QStringLiteral("D001"), QStringLiteral("焊接支架"));
    r.g_sptm = QStringLiteral("6900000000017");
    r.g_kc = 4;
    r.g_hyj = 10.70;
    // 10.70 / 4 = 2.675, the unrounded average cost.
    r.g_pjjj = averageFromCostTotal(10.70, 4); // 2.675
    r.g_tssp = true;
    r.g_sj1 = 3.5;
    const TGoodsResult res = saveNewGoods(r, TGoodsAddKind::AddDialog);
    ASSERT_TRUE(res.ok) << res.message.toStdString();

    // The add dialog stores 2.675 as 2.68. The sales dialog stores 2.67, as the next test shows.
    EXPECT_EQ(value(QStringLiteral("select g_pjjj from jxc_goods where g_sn='D001'")), QStringLiteral("2.68"));
    EXPECT_EQ(value(QStringLiteral("select g_jj from jxc_goods where g_sn='D001'")), QStringLiteral("2.68")) << "no preset price: the average";
    EXPECT_EQ(value(QStringLiteral("select g_sj1 from jxc_goods where g_sn='D001'")), QStringLiteral("3.5"));
    EXPECT_EQ(value(QStringLiteral("select g_kc from jxc_goods where g_sn='D001'")), QStringLiteral("4"));

    // The opening row (flag qc) is read back column by column by position.
    QSqlQuery q = selectRows(QStringLiteral("select gl_flag,gl_djh,gl_kdrq,gl_sl,gl_kc,gl_pjjj,gl_kczje,gl_note,a_name,ghs_sn,ghs_name,g_name "
                                            "from jxc_goodslist where g_sn='D001'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(variantText(q.value(0)), QStringLiteral("qc"));
    EXPECT_EQ(variantText(q.value(1)), QString());
    // The add dialog dates the opening row on 1 January of the year five years before the current
    // one.
    EXPECT_EQ(variantText(q.value(2)), QString::number(QDate::currentDate().year() - 5) + QStringLiteral("-01-01"));
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 4);
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 4);
    EXPECT_DOUBLE_EQ(q.value(5).toDouble(), 2.68);
    // 4 × 2.68 = 10.72. The stock total comes from the rounded average, not from the entered total
    // 10.70.
    EXPECT_NEAR(q.value(6).toDouble(), 10.72, 1e-9);
    EXPECT_EQ(variantText(q.value(7)), QStringLiteral("期初数"));
    EXPECT_EQ(variantText(q.value(8)), QStringLiteral("admin"));
    // The opening row is booked to supplier 100001 with its name filled in.
    EXPECT_EQ(variantText(q.value(9)), QStringLiteral("100001"));
    EXPECT_FALSE(variantText(q.value(10)).isEmpty());
    EXPECT_EQ(variantText(q.value(11)), QStringLiteral("焊接支架"));
    EXPECT_FALSE(q.next()) << "one opening row";

    // Both pending BOM lines now belong to D001.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_plxx where g_sn='D001'")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_plxx where g_sn='-1'")), 0);
    // The unit with another goods' barcode stays out; the box unit becomes the second unit.
    EXPECT_EQ(rowsText(QStringLiteral("select dw_name from jxc_goodsdw where g_sn='D001' order by id")), QStringLiteral("箱"));
    // rowsText joins columns with "|" and rows with ",". The box unit also fills the goods row's
    // second unit, with factor 12.
    EXPECT_EQ(rowsText(QStringLiteral("select dw_name2,g_zhxs from jxc_goods where g_sn='D001'")), QStringLiteral("箱|12.0"));
    // The main barcode and another goods' barcode are not copied as extra barcodes.
    EXPECT_EQ(rowsText(QStringLiteral("select g_sptm from jxc_goodstm where g_sn='D001' order by id")), QStringLiteral("EXTRA-1"));
}

TEST_F(AddGoodsTest, AveragePriceRoundingDiffersBetweenTheTwoDialogs)
{
    TGoodsRecord a = newRecord(QStringLiteral("E001"), QStringLiteral("油漆"));
    a.g_kc = 4;
    a.g_hyj = 10.70;
    a.g_pjjj = averageFromCostTotal(a.g_hyj, a.g_kc);
    ASSERT_TRUE(saveNewGoods(a, TGoodsAddKind::AddDialog).ok);
    TGoodsRecord s = a;
    s.g_sn = QStringLiteral("E002");
    // The same record saved under a new number through the sales dialog, to compare rounding.
    ASSERT_TRUE(saveNewGoods(s, TGoodsAddKind::SalesDialog).ok);
    EXPECT_EQ(value(QStringLiteral("select g_pjjj from jxc_goods where g_sn='E001'")), QStringLiteral("2.68"));
    // The same average 2.675 becomes 2.67 here against 2.68 above, and the ledger row gets the
    // same 2.67.
    EXPECT_EQ(value(QStringLiteral("select g_pjjj from jxc_goods where g_sn='E002'")), QStringLiteral("2.67"));
    EXPECT_EQ(value(QStringLiteral("select gl_pjjj from jxc_goodslist where g_sn='E002'")), QStringLiteral("2.67"));

    // preset price 0 and average 5: all four prices 5; preset 5 and average 0: the average is 5
    TGoodsRecord p = newRecord(QStringLiteral("E003"), QStringLiteral("胶水"));
    p.g_pjjj = 5;
    ASSERT_TRUE(saveNewGoods(p, TGoodsAddKind::AddDialog).ok);
    // The average 5 fills the preset price g_jj and both other cost prices that were left at 0.
    EXPECT_EQ(rowsText(QStringLiteral("select g_jj,g_scjj,g_cbj,g_pjjj from jxc_goods where g_sn='E003'")),
              QStringLiteral("5.0|5.0|5.0|5.0"));
    TGoodsRecord j = newRecord(QStringLiteral("E004"), QStringLiteral("砂纸"));
    j.g_jj = 5;
    ASSERT_TRUE(saveNewGoods(j, TGoodsAddKind::AddDialog).ok);
    // Given only the preset price 5, the average takes that value.
    EXPECT_EQ(value(QStringLiteral("select g_pjjj from jxc_goods where g_sn='E004'")), QStringLiteral("5"));
}

TEST_F(AddGoodsTest, SalesWindowsDialogWritesTheAddDialogsDefaults)
{
    TGoodsRecord r = newRecord(QStringLiteral("F001"), QStringLiteral("手套"));
    r.g_sptm = QStringLiteral("IGNORED");
    r.g_kc = 0;
    // The sales dialog drops the barcode it is given. It writes factor 1, the main unit again as
    // second unit, fixed cost off and level prices 0.
    ASSERT_TRUE(saveNewGoods(r, TGoodsAddKind::SalesDialog).ok);
    EXPECT_EQ(rowsText(QStringLiteral("select g_zhxs,dw_name2,g_sptm,g_gdcbj,g_sj1,g_sj5 from jxc_goods "
                                   "where g_sn='F001'")),
              QStringLiteral("1.0|台||0|0.0|0.0"));
    // Unlike the add dialog, the sales dialog leaves the opening row's date empty and writes the
    // row even for zero stock.
    EXPECT_EQ(rowsText(QStringLiteral("select gl_kdrq,gl_note,gl_sl from jxc_goodslist where g_sn='F001' and gl_flag='qc'")),
              QStringLiteral("|期初数|0.0"))
        << "an opening row with an empty date, also with no stock";
}

TEST_F(AddGoodsTest, OpeningRowIsWrittenWhenNoSupplierIsEnabled)
{
    // Disables every supplier, so no enabled one can be picked for the opening row.
    execSql(QStringLiteral("update jxc_ghsxx set ghs_forbid=1"));
    TGoodsRecord r = newRecord(QStringLiteral("G001"), QStringLiteral("水管"));
    r.g_kc = 7;
    r.g_pjjj = 3;
    ASSERT_TRUE(saveNewGoods(r, TGoodsAddKind::AddDialog).ok);
    // With no enabled supplier, the goods is booked to the built-in supplier and the opening row
    // still holds the stock 7.
    EXPECT_EQ(value(QStringLiteral("select ghs_sn from jxc_goods where g_sn='G001'")), kBuiltinSupplier);
    EXPECT_EQ(value(QStringLiteral("select gl_kc from jxc_goodslist where g_sn='G001' and gl_flag='qc'")), QStringLiteral("7"));

    // even a database without any supplier row keeps stock and ledger together
    execSql(QStringLiteral("delete from jxc_ghsxx"));
    r.g_sn = QStringLiteral("G002");
    ASSERT_TRUE(saveNewGoods(r, TGoodsAddKind::AddDialog).ok);
    // With no supplier row at all, the opening row still carries the stock, with an empty supplier
    // name.
    EXPECT_EQ(rowsText(QStringLiteral("select gl_kc,ghs_name from jxc_goodslist where g_sn='G002'")), QStringLiteral("7.0|"));
}

TEST_F(AddGoodsTest, OnlyTheOperatorsOwnPendingRowsAreTouched)
{
    addGoodsRow(QStringLiteral("H001"), QStringLiteral("轴承"));
    addGoodsRow(QStringLiteral("H002"), QStringLiteral("齿轮"));
    // Another operator is adding a goods item at the same time.
    execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,a_name) values ('-1','H001',3,'lisi')"));
    execSql(QStringLiteral("insert into jxc_goodsdwtmp (g_sn,dw_name,g_zhxs,a_name) values ('-1','箱',10,'lisi')"));
    execSql(QStringLiteral("insert into jxc_goodstmp (g_sn,g_sptm,a_name) values ('-1','LISI-1','lisi')"));

    // Clearing the pending rows of both dialogs must leave lisi's rows alone.
    clearPendingGoodsRows(TGoodsAddKind::AddDialog);
    clearPendingGoodsRows(TGoodsAddKind::SalesDialog);
    // The same component may be on both operators' pending lists.
    ASSERT_TRUE(addBomLine(kPendingGoodsSn, QStringLiteral("H001"), 1).ok);
    // A second line for the same component in this operator's list is refused. lisi's H001 line
    // does not count against it.
    EXPECT_EQ(addBomLine(kPendingGoodsSn, QStringLiteral("H001"), 1).message, QStringLiteral("配料信息已存在，不能加入！"));
    ASSERT_TRUE(addBomLine(kPendingGoodsSn, QStringLiteral("H002"), 1).ok);
    // Clearing and adding again leaves H002 as the only pending line.
    ASSERT_TRUE(clearBomLines(kPendingGoodsSn).ok);
    ASSERT_TRUE(addBomLine(kPendingGoodsSn, QStringLiteral("H002"), 1).ok);
    TGoodsRecord r = newRecord(QStringLiteral("H100"), QStringLiteral("变速箱"));
    r.g_tssp = true;
    // H100 takes the pending BOM line. H101 is saved afterwards, with no pending rows left to
    // take.
    ASSERT_TRUE(saveNewGoods(r, TGoodsAddKind::AddDialog).ok);
    ASSERT_TRUE(saveNewGoods(newRecord(QStringLiteral("H101"), QStringLiteral("电机")), TGoodsAddKind::AddDialog).ok);

    EXPECT_EQ(rowsText(QStringLiteral("select pl_gsn from jxc_plxx where g_sn='H100' order by id")), QStringLiteral("H002"));
    // lisi's pending line survives both saves unchanged.
    EXPECT_EQ(rowsText(QStringLiteral("select a_name,pl_gsn,pl_sl from jxc_plxx where g_sn='-1'")), QStringLiteral("lisi|H001|3.0"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goodsdwtmp where a_name='lisi'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goodstmp where a_name='lisi'")), 1);
    // Neither save takes lisi's pending unit.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goodsdw where g_sn in ('H100','H101')")), 0);
}

TEST_F(AddGoodsTest, PasteStartsFromTheCopiedGoods)
{
    addGoodsRow(QStringLiteral("20000007"), QStringLiteral("螺母"), QStringLiteral("1000"), QStringLiteral("6901234567892"), 9);
    execSql(QStringLiteral("update jxc_goods set gg_name='M8',color_name='蓝色',hj_name='默认货架',g_zdkc=5,g_sccs='宁波',g_bz='常用',"
                           "g_sj1=7 where g_sn='20000007'"));
    const qint64 id = getSqlValue(QStringLiteral("select id from jxc_goods where g_sn='20000007'")).toLongLong();
    // Reads the goods by id and proposes the next number, 20000007 → 20000008. Category, name,
    // spec, colour, minimum stock and maker are kept, while barcode, stock and level price g_sj1
    // are cleared.
    const TGoodsRecord r = goodsCopySource(id);
    EXPECT_EQ(r.g_sn, QStringLiteral("20000008"));
    EXPECT_EQ(r.gc_name, QStringLiteral("默认类别"));
    EXPECT_EQ(r.g_name, QStringLiteral("螺母"));
    EXPECT_EQ(r.gg_name, QStringLiteral("M8"));
    EXPECT_EQ(r.color_name, QStringLiteral("蓝色"));
    EXPECT_EQ(r.g_zdkc, 5);
    EXPECT_EQ(r.g_sccs, QStringLiteral("宁波"));
    EXPECT_TRUE(r.g_sptm.isEmpty());
    EXPECT_EQ(r.g_kc, 0);
    EXPECT_EQ(r.g_sj1, 0);
    // An unknown id gives an empty record with id 0 and no number.
    EXPECT_EQ(goodsCopySource(999999).id, 0);
    EXPECT_TRUE(goodsCopySource(999999).g_sn.isEmpty());
}

TEST_F(AddGoodsTest, ScannedTextAndNameProposal)
{
    TGoodsRecord r;
    // The text is trimmed and split on spaces. The first word is skipped, the next two become name
    // and spec, and the rest, joined by a space, becomes the maker.
    EXPECT_TRUE(applyScannedGoodsText(QStringLiteral(" x 苹果 500g 某厂 12345 "), &r));
    EXPECT_EQ(r.g_name, QStringLiteral("苹果"));
    EXPECT_EQ(r.gg_name, QStringLiteral("500g"));
    EXPECT_EQ(r.g_sccs, QStringLiteral("某厂 12345"));
    TGoodsRecord untouched;
    // Four words, or a sixth word, make the call fail without touching the record.
    EXPECT_FALSE(applyScannedGoodsText(QStringLiteral("x 苹果 500g 某厂"), &untouched));
    EXPECT_FALSE(applyScannedGoodsText(QStringLiteral("x 苹果 500g 某厂 1 2"), &untouched));
    EXPECT_TRUE(untouched.g_name.isEmpty());
    // The trimmed name is turned into its initials, PG.
    EXPECT_EQ(proposeGoodsNumberFromName(QStringLiteral(" 苹果 ")), QStringLiteral("PG"));
    // For category code 2 the first number proposed is 20000001.
    EXPECT_EQ(proposeGoodsNumber(QStringLiteral("2")), QStringLiteral("20000001"));
}

} // namespace
