// The tree over jxc_goodsclass: shape, new child keys, deleting subtrees, renaming in place,
// finding nodes, and the focused row published on the shared query.
#include "widgets/dbtree.h"
#include "qtprint.h"
#include "widgets/grid.h"

#include "common/accountdb.h"
#include "core/db/dbo.h"
#include "core/basicdata/treestore.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

namespace {

// Each test starts from a TDbTree over jxc_goodsclass that has field names and a store but is not
// loaded yet. Writes through the tree need the store, as WithoutAStoreAnEditIsHandedToTheWindow
// shows.
class DbTreeTest : public AccountDbTest
{
protected:
    // Seeded: 1 "所有类别" (root, pid 0) and 2 "默认类别" under it. Adds:
    //   1 所有类别 ─┬ 2 默认类别
    //              ├ 3 食品 ─┬ 5 水果 ── 7 苹果类
    //              │         └ 6 饮料
    //              └ 4 日用
    void SetUp() override
    {
        AccountDbTest::SetUp();
        // gc_cid is set equal to the key for every added row.
        addRow(3, 1, QStringLiteral("食品"), QStringLiteral("1001"));
        addRow(4, 1, QStringLiteral("日用"), QStringLiteral("1002"));
        addRow(5, 3, QStringLiteral("水果"), QStringLiteral("1001100"));
        addRow(6, 3, QStringLiteral("饮料"), QStringLiteral("1001101"));
        addRow(7, 5, QStringLiteral("苹果类"), QStringLiteral("1001100100"));
        // The fields are named before loading so the tree knows which columns hold the key, the
        // parent link and the shown text.
        tree.setFields(QStringLiteral("gc_key"), QStringLiteral("gc_pid"), QStringLiteral("gc_name"));
        tree.setStore(&store);
    }

    // Writes straight to the table, past the tree. A loaded tree learns of the row only on reload,
    // as ANewChildTakesTheLargestLoadedKeyPlusOne checks.
    static void addRow(int key, int pid, const QString& name, const QString& sn)
    {
        execSql(QStringLiteral("insert into jxc_goodsclass (gc_key,gc_pid,gc_cid,gc_name,gc_sn) values (?,?,?,?,?)"), {key, pid, key, name, sn});
    }

    // Reads names from the table itself in key order, to check what was really written. where is
    // pasted verbatim between the table name and the order clause.
    static QStringList names(const QString& where = QString())
    {
        QStringList out;
        QSqlQuery q = selectRows(QStringLiteral("select gc_name from jxc_goodsclass ") + where + QStringLiteral(" order by gc_key"));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // The tree's depth-first order lists a parent before its children and the children by key. For
    // the seeded rows this gives 所有类别, 默认类别, 食品, 水果, 苹果类, 饮料, 日用.
    QStringList textsInTreeOrder() const
    {
        QStringList out;
        for (const QVariant& k : tree.keysInTreeOrder())
            out << tree.textOf(k);
        return out;
    }

    TGoodsClassTreeStore store;
    TDbTree tree;
};

TEST_F(DbTreeTest, RowsBecomeNodesUnderTheirParents)
{
    tree.load(QStringLiteral("select * from jxc_goodsclass order by gc_key"));
    EXPECT_EQ(tree.nodeCount(), 7);
    // Only the row with pid 0 stands at the top level.
    EXPECT_EQ(tree.model()->rowCount(), 1); // the root alone at the top
    EXPECT_EQ(textsInTreeOrder(), (QStringList{"所有类别", "默认类别", "食品", "水果", "苹果类", "饮料", "日用"}));
    // Children are listed in key order.
    EXPECT_EQ(tree.childKeys(3), (QList<QVariant>{5, 6}));
    EXPECT_EQ(tree.parentKey(7).toInt(), 5);
    EXPECT_TRUE(tree.hasChildren(5));
    EXPECT_FALSE(tree.hasChildren(7));
    // The node itself is excluded and the walk is depth first: 5, then its child 7, then 6.
    EXPECT_EQ(tree.subtreeKeys(3), (QList<QVariant>{5, 7, 6}));
    // value reads any loaded column, not just the three named fields.
    EXPECT_EQ(tree.value(5, QStringLiteral("gc_sn")).toString(), QStringLiteral("1001100"));
    // leaves and inner nodes have different pictures
    auto* m = static_cast<QStandardItemModel*>(tree.model());
    const QModelIndex root = m->index(0, 0);
    const QModelIndex leaf = m->index(0, 0, root); // 默认类别
    // The root has children and 默认类别 has none. Comparing cacheKey tells whether the two icons are
    // different pictures.
    EXPECT_NE(root.data(Qt::DecorationRole).value<QIcon>().cacheKey(), leaf.data(Qt::DecorationRole).value<QIcon>().cacheKey());
}

TEST_F(DbTreeTest, OrphansStandAtTheTopAndLoopsDoNotHideRows)
{
    addRow(20, 99, QStringLiteral("孤儿"), QStringLiteral("9"));      // parent 99 does not exist
    addRow(21, 22, QStringLiteral("甲"), QStringLiteral("8"));        // 21 and 22 point at each other
    addRow(22, 21, QStringLiteral("乙"), QStringLiteral("7"));
    tree.load(QStringLiteral("select * from jxc_goodsclass order by gc_key"));
    // 7 + 3 = 10 nodes: no row is dropped when its parent is missing or when two rows name each
    // other as parent.
    EXPECT_EQ(tree.nodeCount(), 10);
    EXPECT_EQ(tree.keysInTreeOrder().size(), 10);
    EXPECT_TRUE(textsInTreeOrder().contains(QStringLiteral("孤儿")));
    EXPECT_TRUE(textsInTreeOrder().contains(QStringLiteral("甲")));
    EXPECT_TRUE(textsInTreeOrder().contains(QStringLiteral("乙")));
    // The orphan has no parent key, just like a true root.
    EXPECT_FALSE(tree.parentKey(20).isValid());
}

TEST_F(DbTreeTest, ANewChildTakesTheLargestLoadedKeyPlusOne)
{
    tree.load(QStringLiteral("select * from jxc_goodsclass order by gc_key"));
    ASSERT_TRUE(tree.selectKey(6));
    // The largest loaded key is 7, so the new key is 7 + 1 = 8. The extra-field map fills gc_cid,
    // which the tree itself does not set.
    const QVariant key = tree.addChild(6, QStringLiteral("新类别"), {{QStringLiteral("gc_cid"), 8}});
    EXPECT_EQ(key.toInt(), 8);
    EXPECT_EQ(getSqlValue(QStringLiteral("select gc_pid from jxc_goodsclass where gc_key=8")), QStringLiteral("6"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select gc_name from jxc_goodsclass where gc_key=8")), QStringLiteral("新类别"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select gc_cid from jxc_goodsclass where gc_key=8")), QStringLiteral("8"));
    EXPECT_EQ(tree.currentKey().toInt(), 8); // the new node is focused
    // Node 6 was a leaf until now.
    EXPECT_TRUE(tree.hasChildren(6));
    // The next key follows the new largest without any reload: 8 + 1 = 9.
    EXPECT_EQ(tree.addChild(8, QStringLiteral("更新")).toInt(), 9);
    // only loaded keys count: a row added behind the tree's back is not seen until a reload
    addRow(30, 1, QStringLiteral("外部"), QStringLiteral("1003"));
    EXPECT_EQ(tree.largestKey(), 9);
    tree.reload();
    // Only a reload reads row 30 and moves the largest key to it.
    EXPECT_EQ(tree.largestKey(), 30);
    EXPECT_EQ(tree.currentKey().toInt(), 9); // the focus survives a reload
}

TEST_F(DbTreeTest, AnEmptyTableStartsAtKeyZero)
{
    execSql(QStringLiteral("delete from jxc_goodsclass"));
    tree.load(QStringLiteral("select * from jxc_goodsclass order by gc_key"));
    EXPECT_TRUE(tree.isEmpty());
    // With no rows loaded the first key is 0, and parent 0 puts the node at the top level.
    EXPECT_EQ(tree.addChild(QVariant(0), QStringLiteral("第一个")).toInt(), 0);
    EXPECT_EQ(tree.nodeCount(), 1);
}

TEST_F(DbTreeTest, DeletingANodeDeletesItsWholeSubtree)
{
    tree.load(QStringLiteral("select * from jxc_goodsclass order by gc_key"));
    // The count covers the node itself and every node beneath it.
    EXPECT_EQ(tree.deleteNode(3), 4); // 食品, 水果, 苹果类, 饮料
    EXPECT_EQ(names(), (QStringList{"所有类别", "默认类别", "日用"}));
    EXPECT_EQ(tree.nodeCount(), 3);
    EXPECT_EQ(tree.currentKey().toInt(), 1); // the parent takes the focus
    // An unknown key deletes nothing and returns 0.
    EXPECT_EQ(tree.deleteNode(12345), 0);
    // A leaf deletes just its own row.
    EXPECT_EQ(tree.deleteNode(4), 1);
    EXPECT_EQ(names(), (QStringList{"所有类别", "默认类别"}));
}

TEST_F(DbTreeTest, EndingAnInPlaceEditWritesTheName)
{
    tree.load(QStringLiteral("select * from jxc_goodsclass order by gc_key"));
    tree.show();
    // The spy collects the node's key and its new text.
    QSignalSpy renamed(&tree, &TDbTree::nodeRenamed);
    ASSERT_TRUE(tree.selectKey(6));
    tree.startRename();
    auto* editor = tree.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("酒水饮料"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the view commits the edit
    QApplication::processEvents(); // the tree writes or reports it once the commit is over
    ASSERT_EQ(renamed.count(), 1);
    EXPECT_EQ(renamed.at(0).at(0).toInt(), 6);
    EXPECT_EQ(renamed.at(0).at(1).toString(), QStringLiteral("酒水饮料"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select gc_name from jxc_goodsclass where gc_key=6")), QStringLiteral("酒水饮料"));
    // The shown text follows the stored name.
    EXPECT_EQ(tree.currentText(), QStringLiteral("酒水饮料"));
    // an edit that changes nothing writes nothing
    tree.startRename();
    editor = tree.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the view commits the edit
    QApplication::processEvents(); // the tree writes or reports it once the commit is over
    EXPECT_EQ(renamed.count(), 1);
}

TEST_F(DbTreeTest, WithoutAStoreAnEditIsHandedToTheWindow)
{
    tree.load(QStringLiteral("select * from jxc_goodsclass order by gc_key"));
    // Without a store the tree cannot write, so an edit is passed on through nodeTextEdited
    // instead.
    tree.setStore(nullptr);
    tree.show();
    const QString before = getSqlValue(QStringLiteral("select gc_name from jxc_goodsclass where gc_key=6"));
    QSignalSpy renamed(&tree, &TDbTree::nodeRenamed);
    QSignalSpy edited(&tree, &TDbTree::nodeTextEdited);
    ASSERT_TRUE(tree.selectKey(6));
    tree.startRename();
    auto* editor = tree.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("酒水饮料"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the view commits the edit
    QApplication::processEvents(); // the tree writes or reports it once the commit is over
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited.at(0).at(0).toInt(), 6);
    EXPECT_EQ(edited.at(0).at(1).toString(), QStringLiteral("酒水饮料"));
    EXPECT_EQ(renamed.count(), 0);
    // nothing written; the node shows the stored name until the window reloads
    EXPECT_EQ(getSqlValue(QStringLiteral("select gc_name from jxc_goodsclass where gc_key=6")), before);
    EXPECT_EQ(tree.currentText(), before);
    // nor do the tree's own add, delete and rename
    const int rows = names().size();
    // Each of the tree's own write methods throws DbError instead of writing; the checks that
    // follow show neither the table nor the tree changed.
    EXPECT_THROW(tree.addChild(6, QStringLiteral("新类别")), DbError);
    EXPECT_THROW(tree.deleteNode(6), DbError);
    EXPECT_THROW(tree.renameNode(6, QStringLiteral("酒水")), DbError);
    EXPECT_EQ(names().size(), rows);
    EXPECT_EQ(getSqlValue(QStringLiteral("select gc_name from jxc_goodsclass where gc_key=6")), before);
    // rows is the table's 7 rows, which the tree still holds as nodes.
    EXPECT_EQ(tree.nodeCount(), rows);
}

TEST_F(DbTreeTest, FindingNodes)
{
    tree.load(QStringLiteral("select * from jxc_goodsclass order by gc_key"));
    // The first leaf in tree order is 默认类别, the root's first child.
    ASSERT_TRUE(tree.selectFirstLeaf());
    EXPECT_EQ(tree.currentText(), QStringLiteral("默认类别"));
    execSql(QStringLiteral("delete from jxc_goodsclass where gc_key=2"));
    tree.reload();
    // With key 2 gone, the depth-first walk goes 食品, 水果, 苹果类. 饮料 is also a leaf but comes later.
    ASSERT_TRUE(tree.selectFirstLeaf());
    EXPECT_EQ(tree.currentText(), QStringLiteral("苹果类"));
    ASSERT_TRUE(tree.selectText(QStringLiteral("饮料")));
    EXPECT_EQ(tree.currentKey().toInt(), 6);
    // Selecting by text expands the node's parent so the node can be seen.
    EXPECT_TRUE(tree.isExpanded(tree.currentIndex().parent()));
    EXPECT_FALSE(tree.selectText(QStringLiteral("没有")));
    // A failed search leaves the focus where it was.
    EXPECT_EQ(tree.currentKey().toInt(), 6);
    ASSERT_TRUE(tree.selectFirst());
    // selectFirst focuses the root, whose pid is 0.
    EXPECT_EQ(tree.currentValue(QStringLiteral("gc_pid")).toInt(), 0);
}

TEST_F(DbTreeTest, SharedQueryKnowsTheFocusedNodeAndSeesChanges)
{
    TSharedQuery* q = F_DataModule()->query(QStringLiteral("ADOQueryGoodsClass"));
    // Handing the tree the shared query loads it from that query: 7 nodes with no load call.
    tree.setQuery(q);
    EXPECT_EQ(tree.nodeCount(), 7);
    tree.selectKey(5);
    // Focusing a node moves the shared query's current row to that node's row.
    EXPECT_EQ(q->text(sharedCurrentRow(q), QStringLiteral("gc_name")), QStringLiteral("水果"));
    tree.addChild(5, QStringLiteral("梨类"));
    // Adding re-reads the shared list, 7 + 1 rows, and points its current row at the new node.
    EXPECT_EQ(q->rowCount(), 8); // the shared list was read again
    EXPECT_EQ(q->text(sharedCurrentRow(q), QStringLiteral("gc_name")), QStringLiteral("梨类"));
    tree.renameNode(tree.currentKey(), QStringLiteral("梨"));
    EXPECT_EQ(q->text(sharedCurrentRow(q), QStringLiteral("gc_name")), QStringLiteral("梨"));
}

TEST_F(DbTreeTest, TheFocusedNodeIsDrawnBoldAndRed)
{
    tree.load(QStringLiteral("select * from jxc_goodsclass order by gc_key"));
    tree.selectKey(5);
    const QModelIndex five = tree.currentIndex();
    // The focused node's look is carried by the model's FontRole and ForegroundRole data.
    EXPECT_TRUE(five.data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(five.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    tree.selectKey(6);
    // The index still refers to node 5 after the focus moves. Its styling is removed completely:
    // ForegroundRole holds no value at all, not merely a different colour.
    EXPECT_FALSE(five.data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(five.data(Qt::ForegroundRole).isValid());
    // styling is no rename
    EXPECT_EQ(getSqlValue(QStringLiteral("select gc_name from jxc_goodsclass where gc_key=5")), QStringLiteral("水果"));
}

TEST_F(DbTreeTest, TheDeleteKeyDeletesNothing)
{
    tree.load(QStringLiteral("select * from jxc_goodsclass order by gc_key"));
    tree.show();
    tree.selectKey(7);
    // Delete on a focused leaf of a shown tree removes no node and no row. Nodes go only through
    // deleteNode.
    QTest::keyClick(&tree, Qt::Key_Delete);
    EXPECT_EQ(tree.nodeCount(), 7);
    EXPECT_EQ(names().size(), 7);
}

} // namespace
