/*
 * Checks the goods category tree: new keys and codes, the five-level limit, subtree deletion,
 * search, renames, moves that renumber keys and codes, and the tree store. Key 1 is the root with
 * gc_pid 0. Top-level codes have four digits and each lower level appends three, so levels one to
 * five have codes of 4, 7, 10, 13 and 16 characters. layTree rebuilds everything below the root,
 * and the helpers read single fields back by key or name.
 */
#include "goodsfixture.h"

#include "core/db/dbo.h"
#include "core/basicdata/goodsno.h"
#include "core/basicdata/goodstree.h"
#include "core/basicdata/treestore.h"

namespace {

class GoodsTreeTest : public GoodsTest
{
protected:
    // Replaces the categories below the root by rows (key, parent key, code, name).
    void layTree(const QList<std::tuple<int, int, const char*, const char*>>& rows)
    {
        // gc_pid<>0 keeps only the root, so category 2 is removed as well unless the rows list it
        // again; gc_cid is set equal to the key and the abbreviation left empty.
        execSql(QStringLiteral("delete from jxc_goodsclass where gc_pid<>0"));
        for (const auto& [key, parent, sn, name] : rows)
            execSql(QStringLiteral("insert into jxc_goodsclass (gc_key,gc_pid,gc_cid,gc_sn,gc_name,gc_jm) values (?,?,?,?,?,'')"),
                    {key, parent, key, QString::fromLatin1(sn), QString::fromUtf8(name)});
    }
    QString sn(int key) { return goodsClassByKey(key).gc_sn; }
    int pid(int key) { return goodsClassByKey(key).gc_pid; }
    // Gives 0 when no category has the name.
    int keyOf(const char* name) { return value(QStringLiteral("select gc_key from jxc_goodsclass where gc_name=?"), {QString::fromUtf8(name)}).toInt(); }
};

TEST_F(GoodsTreeTest, NewCategoriesTakeTheNextKeyButNeverARoundTen)
{
    // keys 1 (root) and 2 (默认类别) exist
    for (int i = 3; i <= 9; ++i)
        ASSERT_TRUE(createGoodsClass(1).ok);
    // Seven creations under the root took keys 3 to 9, so this one gets 10.
    const TGoodsResult tenth = createGoodsClass(1);
    ASSERT_TRUE(tenth.ok);
    EXPECT_EQ(tenth.value, QStringLiteral("10")) << "10 itself is allowed";
    for (int i = 11; i <= 19; ++i)
        ASSERT_TRUE(createGoodsClass(2).ok);
    // Nine more took 11 to 19; key 20 is skipped, so this category gets 21 and no row with key 20
    // exists.
    const TGoodsResult next = createGoodsClass(2);
    EXPECT_EQ(next.value, QStringLiteral("21"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goodsclass where gc_key=20")), 0);
    // The new category is named kNewClassName, uses its key as gc_cid, sits under the given
    // parent, has a seven-character code below category 2 and gets an abbreviation from its name.
    const TGoodsClassRow row = goodsClassByKey(21);
    EXPECT_EQ(row.gc_name, kNewClassName);
    EXPECT_EQ(row.gc_cid, 21);
    EXPECT_EQ(row.gc_pid, 2);
    EXPECT_EQ(row.gc_sn.size(), 7);
    EXPECT_EQ(row.gc_jm, QStringLiteral("XLB"));
    // the sales windows' dialog has no such rule
    execSql(QStringLiteral("update jxc_goodsclass set gc_key=29 where gc_key=21"));
    // Passing false turns the skip off: with the highest key moved to 29, the next is 30.
    EXPECT_EQ(createGoodsClass(2, false).value, QStringLiteral("30"));
}

TEST_F(GoodsTreeTest, CodesFollowTheParentAndStopAtTheFifthLevel)
{
    layTree({{5, 1, "1003", "五金"}});
    // The first child of 1003 is 1003100 and the next 1003101; a new top-level category follows
    // the highest top-level code, 1003 → 1004.
    EXPECT_EQ(sn(createGoodsClass(5).value.toInt()), QStringLiteral("1003100"));
    EXPECT_EQ(sn(createGoodsClass(5).value.toInt()), QStringLiteral("1003101"));
    EXPECT_EQ(sn(createGoodsClass(1).value.toInt()), QStringLiteral("1004"));

    // A chain four levels deep; a category created under level four gets a 16-character code, and
    // nothing may go below it unless false switches the check off.
    layTree({{5, 1, "1000", "a"}, {6, 5, "1000100", "b"}, {7, 6, "1000100100", "c"}, {8, 7, "1000100100100", "d"}});
    const TGoodsResult fifth = createGoodsClass(8);
    ASSERT_TRUE(fifth.ok);
    EXPECT_EQ(sn(fifth.value.toInt()).size(), 16);
    const TGoodsResult below = createGoodsClass(fifth.value.toInt());
    EXPECT_FALSE(below.ok);
    EXPECT_EQ(below.message, QStringLiteral("该类别层数已到底层，不能添加下级类别！"));
    EXPECT_TRUE(createGoodsClass(fifth.value.toInt(), false).ok) << "the sales windows' dialog may go deeper";
}

TEST_F(GoodsTreeTest, DeletingRemovesTheSubtreeUnlessItHoldsGoods)
{
    layTree({{2, 1, "1000", "默认类别"}, {3, 1, "1001", "五金"}, {4, 3, "1001100", "螺丝"}, {5, 4, "1001100100", "内六角"},
             {6, 1, "1002", "油漆"}});
    execSql(QStringLiteral("update jxc_goodsclass set gc_cid=2 where gc_key=2"));
    // S001 sits in 1001100100, two levels below category 3, so deleting 3 is refused without any
    // question.
    addGoodsRow(QStringLiteral("S001"), QStringLiteral("内六角螺丝"), QStringLiteral("1001100100"));
    TGoodsResult r = deleteGoodsClass(3);
    EXPECT_EQ(r.message, QStringLiteral("该类别下有商品信息，不能删除！"));
    EXPECT_TRUE(prompt.questions.isEmpty());

    execSql(QStringLiteral("delete from jxc_goods where g_sn='S001'"));
    // With the goods gone, the deletion asks once; the false answer cancels it and all six rows
    // remain.
    prompt.answers = {false};
    r = deleteGoodsClass(3);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(prompt.questions, QStringList{QStringLiteral("您确定要删除当前类别吗?")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goodsclass")), 6);

    // The next attempt deletes 3 with its descendants 4 and 5, leaving 1, 2 and 6.
    r = deleteGoodsClass(3);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(goodsClassKeysInTreeOrder(), (QList<int>{1, 2, 6}));

    // the root and the default category stay, without a message
    EXPECT_FALSE(deleteGoodsClass(2).ok);
    EXPECT_TRUE(deleteGoodsClass(2).message.isEmpty());
    // All goods are removed, so the root's refusal cannot come from the goods check.
    execSql(QStringLiteral("delete from jxc_goods"));
    EXPECT_FALSE(deleteGoodsClass(1).ok);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goodsclass")), 3);
}

TEST_F(GoodsTreeTest, SearchFindsTheFirstNodeInTreeOrder)
{
    layTree({{3, 1, "1001", "五金"}, {4, 1, "1002", "油漆"}, {5, 3, "1001100", "油漆刷"}});
    execSql(QStringLiteral("update jxc_goodsclass set gc_jm='WJ' where gc_key=3"));
    // 油 matches both 油漆 (key 4) and 油漆刷 (key 5, a child of 3), and key 4 is returned; the
    // abbreviation match ignores case.
    EXPECT_EQ(findGoodsClassKey(QStringLiteral("油"), TClassSearch::Typed), 4) << "油漆 is found first by id";
    EXPECT_EQ(findGoodsClassKey(QStringLiteral("wj"), TClassSearch::Typed), 3);
    EXPECT_EQ(findGoodsClassKey(QStringLiteral("SY"), TClassSearch::Typed), 0) << "the root is not found by typing";
    // A button search returns the root key 1 both for SY and for text matching nothing, where the
    // typed search returns 0 for SY.
    EXPECT_EQ(findGoodsClassKey(QStringLiteral("SY"), TClassSearch::Button), 1);
    EXPECT_EQ(findGoodsClassKey(QStringLiteral("没有"), TClassSearch::Button), 1) << "nothing found: the root";
    EXPECT_EQ(findGoodsClassKey(QStringLiteral("%"), TClassSearch::Typed), 0) << "a typed % is taken literally";
}

TEST_F(GoodsTreeTest, MovingAfterALaterSiblingShiftsTheKeysBetween)
{
    // siblings 3..6 under the root, each with one child keyed 1x
    layTree({{3, 1, "1001", "A"}, {4, 1, "1002", "B"}, {5, 1, "1003", "C"}, {6, 1, "1004", "D"},
             {11, 3, "1001100", "a"}, {12, 4, "1002100", "b"}, {13, 5, "1003100", "c"}, {14, 6, "1004100", "d"}});
    // Moving A (3) after D (6) shifts B, C and D to keys 3, 4 and 5 and gives A key 6; each
    // child's gc_pid follows its parent's new key, and A takes the next top-level code 1005, which
    // its child's code inherits.
    const TGoodsResult r = moveGoodsClass(3, 6, TClassMoveMode::SiblingAfter);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("类别移动成功！"));
    EXPECT_EQ(keyOf("B"), 3);
    EXPECT_EQ(keyOf("C"), 4);
    EXPECT_EQ(keyOf("D"), 5);
    EXPECT_EQ(keyOf("A"), 6);
    EXPECT_EQ(pid(keyOf("a")), 6) << "children follow their parent";
    EXPECT_EQ(pid(keyOf("b")), 3);
    EXPECT_EQ(pid(keyOf("d")), 5);
    EXPECT_EQ(sn(6), QStringLiteral("1005"));
    EXPECT_EQ(sn(keyOf("a")), QStringLiteral("1005100"));
}

TEST_F(GoodsTreeTest, MovingBeforeAnEarlierSiblingShiftsUpward)
{
    layTree({{4, 1, "1001", "A"}, {5, 1, "1002", "B"}, {6, 1, "1003", "C"}, {7, 1, "1004", "D"}, {8, 1, "1005", "E"},
             {15, 8, "1005100", "e"}, {16, 5, "1002100", "b"}});
    // Moving E (8) before A (4) gives E key 4 and shifts A to D up to 5–8; child e (15) now hangs
    // under 4 and comes right after it in tree order.
    const TGoodsResult r = moveGoodsClass(8, 4, TClassMoveMode::SiblingBefore);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(keyOf("E"), 4);
    EXPECT_EQ(keyOf("A"), 5);
    EXPECT_EQ(keyOf("B"), 6);
    EXPECT_EQ(keyOf("C"), 7);
    EXPECT_EQ(keyOf("D"), 8);
    EXPECT_EQ(pid(keyOf("e")), 4);
    EXPECT_EQ(pid(keyOf("b")), 6);
    EXPECT_EQ(goodsClassKeysInTreeOrder().mid(0, 3), (QList<int>{1, 4, 15}));
}

TEST_F(GoodsTreeTest, MovingUnderAnotherCategoryRenumbersCodesOfCategoriesAndGoods)
{
    layTree({{3, 1, "1001", "五金"}, {4, 1, "1002", "工具"}, {5, 4, "1002100", "扳手"}, {6, 3, "1001100", "螺丝"}});
    addGoodsRow(QStringLiteral("T001"), QStringLiteral("活动扳手"), QStringLiteral("1002100"));
    addGoodsRow(QStringLiteral("T002"), QStringLiteral("工具箱"), QStringLiteral("1002"));
    // 工具 (4, code 1002) goes under 五金 (3), which already has child 1001100, so it gets 1001101 and
    // its child 1001101100; goods in both categories take the new codes but keep gc_cid.
    const TGoodsResult r = moveGoodsClass(4, 3, TClassMoveMode::Child);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.value, QStringLiteral("1001101"));
    EXPECT_EQ(sn(4), QStringLiteral("1001101"));
    EXPECT_EQ(sn(5), QStringLiteral("1001101100"));
    EXPECT_EQ(pid(4), 3);
    EXPECT_EQ(value(QStringLiteral("select gc_sn||'/'||gc_cid from jxc_goods where g_sn='T001'")), QStringLiteral("1001101100/5"));
    EXPECT_EQ(value(QStringLiteral("select gc_sn||'/'||gc_cid from jxc_goods where g_sn='T002'")), QStringLiteral("1001101/4"));
    EXPECT_EQ(goodsClassByKey(4).gc_cid, 4) << "stable ids stay";
}

TEST_F(GoodsTreeTest, MovesThatWouldBreakTheTreeAreRefused)
{
    layTree({{3, 1, "1001", "A"}, {4, 3, "1001100", "B"}, {5, 4, "1001100100", "C"}, {6, 5, "1001100100100", "D"},
             {7, 1, "1002", "E"}});
    // Refused cases are a move onto itself, a sibling of the root, a move under or beside its own
    // descendant C or D, and moving B with its two lower levels under E.
    struct Case
    {
        int m, t;
        TClassMoveMode mode;
        const char16_t* message;
    } cases[] = {
        {3, 3, TClassMoveMode::Child, u"移动的类别不能与目标类别相同，请选择其他类别！"},
        {3, 1, TClassMoveMode::SiblingAfter, u"当前类别是最高级类别，不能出现同级别的类别！"},
        {3, 1, TClassMoveMode::SiblingBefore, u"当前类别是最高级类别，不能出现同级别的类别！"},
        {3, 5, TClassMoveMode::Child, u"不能将类别移动到它自己的下级类别中！"},
        {3, 6, TClassMoveMode::SiblingAfter, u"不能将类别移动到它自己的下级类别中！"},
        {4, 7, TClassMoveMode::Child, u"类别‘D’ 层数移动之后超过底层，不能移动到下级类别！"},
    };
    // Each refusal must leave every row's key, parent and code unchanged, compared row by row in
    // load order.
    const QList<TGoodsClassRow> before = loadGoodsClasses();
    for (const Case& c : cases) {
        const TGoodsResult r = moveGoodsClass(c.m, c.t, c.mode);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, QString::fromUtf16(c.message)) << c.m << "->" << c.t;
    }
    const QList<TGoodsClassRow> after = loadGoodsClasses();
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].gc_key, before[i].gc_key);
        EXPECT_EQ(after[i].gc_pid, before[i].gc_pid);
        EXPECT_EQ(after[i].gc_sn, before[i].gc_sn);
    }
    // moving under the root is a move to the top level
    ASSERT_TRUE(moveGoodsClass(4, 1, TClassMoveMode::Child).ok);
    EXPECT_EQ(sn(4), QStringLiteral("1003"));
    EXPECT_EQ(sn(6), QStringLiteral("1003100100"));
}

TEST_F(GoodsTreeTest, RenameKeepsTheRootsName)
{
    // Renaming recomputes the abbreviation, RYP for the new name; renaming the root is refused and
    // its name stays.
    ASSERT_TRUE(renameGoodsClassNode(2, QStringLiteral("日用品")).ok);
    EXPECT_EQ(goodsClassByKey(2).gc_jm, QStringLiteral("RYP"));
    EXPECT_FALSE(renameGoodsClassNode(1, QStringLiteral("全部")).ok);
    EXPECT_EQ(goodsClassByKey(1).gc_name, QStringLiteral("所有类别"));
}

TEST_F(GoodsTreeTest, TheTreeStoreWritesCategoryRowsWithBoundValues)
{
    layTree({{3, 1, "1001", "食品"}, {4, 3, "1001100", "水果"}, {5, 4, "1001100100", "苹果类"}});
    TGoodsClassTreeStore store;
    // The fourth argument supplies extra column values; the apostrophe is stored unchanged because
    // values are bound rather than pasted into SQL.
    store.addNode(6, 3, QStringLiteral("饮料's"), {{QStringLiteral("gc_cid"), 6}, {QStringLiteral("gc_sn"), QStringLiteral("1001101")}});
    EXPECT_EQ(pid(6), 3);
    EXPECT_EQ(sn(6), QStringLiteral("1001101"));
    EXPECT_EQ(goodsClassByKey(6).gc_name, QStringLiteral("饮料's"));
    EXPECT_EQ(goodsClassByKey(6).gc_cid, 6);
    // a column the store does not know is refused before anything is written
    EXPECT_THROW(store.addNode(7, 3, QStringLiteral("x"), {{QStringLiteral("gc_key=0;--"), 1}}), DbError);
    // An unknown column name throws DbError before any insert, so key 7 never appears.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goodsclass where gc_key=7")), 0);
    store.renameNode(6, QStringLiteral("酒水"));
    EXPECT_EQ(goodsClassByKey(6).gc_name, QStringLiteral("酒水"));
    // a subtree goes in one transaction; a key without a row counts nothing
    EXPECT_EQ(store.deleteNodes({3, 4, 5, 99}), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goodsclass where gc_key in (3,4,5)")), 0);
    EXPECT_EQ(pid(6), 3); // not in the list: stays
}

} // namespace
