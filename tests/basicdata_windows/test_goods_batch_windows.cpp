// The batch dialogs of the goods window on a multi-selection, walked in selection order.
#include "goodswindowfixture.h"

#include "basicdata/goodsbatch.h"
#include "basicdata/spxxgl.h"
#include "forms/formkit.h"
#include "widgets/dbtree.h"
#include "widgets/grid.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

namespace {

class BatchTest : public GoodsFormTest
{
protected:
    // Rebuilds the grid's selection in the given order, one row at a time; the batch dialogs walk
    // the goods in this order, and rowOfIn fails the test for a number the grid does not list.
    void select(const QStringList& sns)
    {
        TGrid* g = form->grid();
        g->clearSelection();
        for (const QString& sn : sns) {
            g->selectRow(rowOfIn(g, sn), true);
        }
    }
};

TEST_F(BatchTest, ChangeOfCategoryKeepsNumbers)
{
    select({"A001", "C001", "B001"});
    int step = 0;
    // The runner takes the dialog's place and hands its result back to the window; step shows the
    // dialog opened exactly once.
    DialogRunnerScope runner([&](QDialog* d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("F_Spxxgl_Class"));
        EXPECT_EQ(child<QLabel>(d, QStringLiteral("lNum"))->text(), QStringLiteral("3"));
        auto* tree = child<TDbTree>(d, QStringLiteral("DBTreeView"));
        // nothing chosen (the root) is refused
        click(d, QStringLiteral("btnSave"));
        // Saving before a category is picked only records this message, and the lambda carries on
        // in the same dialog.
        EXPECT_EQ(prompt.messages.last(), QStringLiteral("请选择商品类别！"));
        tree->selectKey(juice);
        emit tree->nodeClicked(juice);
        EXPECT_EQ(child<QLabel>(d, QStringLiteral("lClass"))->text(), QStringLiteral("果汁"));
        click(d, QStringLiteral("btnSave"));
        ++step;
        return d->result();
    });
    trigger(form->goodsMenu(), QStringLiteral("btnRModiLb"));
    EXPECT_EQ(step, 1);
    // Afterwards each goods carries the juice category's code and its key as gc_cid, and all three
    // numbers still exist.
    const QString cid = QString::number(juice);
    for (const char* g : {"A001", "B001", "C001"}) {
        EXPECT_EQ(value(QStringLiteral("select gc_sn from jxc_goods where g_sn=?"), {QString::fromLatin1(g)}), sn(juice));
        EXPECT_EQ(value(QStringLiteral("select gc_cid from jxc_goods where g_sn=?"), {QString::fromLatin1(g)}), cid);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goods where g_sn in ('A001','B001','C001')")), 3);
}

TEST_F(BatchTest, BatchDeleteReportsKeptGoodsInSelectionOrder)
{
    // B001 appears in jxc_jhsp and A001 in jxc_lsxssp, so of the four selected only C001 and A002
    // are deleted.
    execSql(QStringLiteral("insert into jxc_jhsp (gl_djh,g_sn) values ('JH0007','B001')"));
    execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn) values ('XS0003','A001')"));
    select({"B001", "C001", "A001", "A002"});
    QString note;
    DialogRunnerScope runner([&](QDialog* d) {
        EXPECT_EQ(child<QLabel>(d, QStringLiteral("lNum"))->text(), QStringLiteral("4"));
        click(d, QStringLiteral("btnDele"));
        note = child<QTextEdit>(d, QStringLiteral("tnote"))->toPlainText();
        // The deletion is done by btnDele; the dialog is then closed as Rejected once its note is
        // read.
        return int(QDialog::Rejected);
    });
    trigger(form->goodsMenu(), QStringLiteral("btnRDeleLb"));
    EXPECT_EQ(prompt.questions.last(), QStringLiteral("您确定要删除选中商品信息吗！"));
    // The note has one line per kept goods with the document number that holds it, in selection
    // order: B001 before A001.
    const QStringList lines = note.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << note.toStdString();
    EXPECT_TRUE(lines.at(0).contains(QStringLiteral("B001")) && lines.at(0).contains(QStringLiteral("JH0007")));
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral("A001")) && lines.at(1).contains(QStringLiteral("XS0003")));
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("成功删除：2  个商品信息。"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goods where g_sn in ('C001','A002')")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goods where g_sn in ('A001','B001')")), 2);
}

TEST_F(BatchTest, MinimumStockOnTheSelection)
{
    // Only A002 and B001 get minimum stock 6; ordered by number the values read 0 for the
    // untouched A001, then 6, 6.
    select({"A002", "B001"});
    DialogRunnerScope runner([&](QDialog* d) {
        child<QDoubleSpinBox>(d, QStringLiteral("tsl"))->setValue(6);
        click(d, QStringLiteral("btnDele"));
        return d->result();
    });
    trigger(form->goodsMenu(), QStringLiteral("btnRZdkc"));
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("成功修改：2  个商品信息。"));
    EXPECT_EQ(rowsText(QStringLiteral("select coalesce(g_zdkc,0) from jxc_goods where g_sn in ('A001','A002','B001') "
                                      "order by g_sn")),
              QStringLiteral("0,6,6"));
}

TEST_F(BatchTest, LevelPriceOfTheFocusedGoodsCategoryOnly)
{
    // g_sj is 10 for all goods and the base chosen is 预设售价, so g_sj3 of A001, in the focused
    // goods' category 饮料, becomes 10 × 0.85 = 8.5.
    execSql(QStringLiteral("update jxc_goods set g_sj=10"));
    ASSERT_TRUE(form->locate(QStringLiteral("g_sn"), QStringLiteral("A001")));
    DialogRunnerScope runner([&](QDialog* d) {
        EXPECT_EQ(child<QLabel>(d, QStringLiteral("lbName"))->text(), QStringLiteral("饮料"));
        child<QComboBox>(d, QStringLiteral("comJb"))->setCurrentText(QStringLiteral("三级批发价"));
        child<QComboBox>(d, QStringLiteral("comJs"))->setCurrentText(QStringLiteral("预设售价"));
        child<QDoubleSpinBox>(d, QStringLiteral("tjgbl"))->setValue(0.85);
        click(d, QStringLiteral("btnSave"));
        return d->result();
    });
    trigger(form->goodsMenu(), QStringLiteral("btnRPfj"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select g_sj3 from jxc_goods where g_sn='A001'")).toDouble(), 8.5);
    // the juice lies in a subcategory: not changed
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select g_sj3 from jxc_goods where g_sn='A002'")).toDouble(), 0);
}

TEST_F(BatchTest, ShortCodeStoredTrimmedUpperCase)
{
    // The short code is entered with spaces around it and in lower case; it is stored as CZZ, and
    // the window stays on A002 afterwards.
    ASSERT_TRUE(form->locate(QStringLiteral("g_sn"), QStringLiteral("A002")));
    DialogRunnerScope runner([&](QDialog* d) {
        EXPECT_EQ(child<QLabel>(d, QStringLiteral("lName"))->text(), QStringLiteral("橙汁"));
        child<QLineEdit>(d, QStringLiteral("tjm"))->setText(QStringLiteral("  czz "));
        click(d, QStringLiteral("btnSave"));
        return d->result();
    });
    trigger(form->goodsMenu(), QStringLiteral("btnRModiJm"));
    EXPECT_EQ(value(QStringLiteral("select g_jm from jxc_goods where g_sn='A002'")), QStringLiteral("CZZ"));
    EXPECT_EQ(form->currentText(QStringLiteral("g_sn")), QStringLiteral("A002"));
}

} // namespace
