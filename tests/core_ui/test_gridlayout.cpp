/*
 * Exercises saving a table view's column order, widths, hidden columns and auto-width flag to
 * Layout/<name>.ini under the program folder, then restoring them onto a fresh view by matching
 * column captions. gridLayoutMode() is global state: a save or a restore clears it, and the hint
 * dialog clears it when shown and sets it to "1" only on confirm. F_GridMsg() returns one dialog
 * that is kept between uses. Its tests close it from a zero-delay timer, because
 * showGridLayoutHint only returns once the dialog is closed.
 */
#include "common/testenv.h"

#include "core/common/prompt.h"
#include "core/ui/gridlayout.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

class GridLayoutTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // The mode is global, so it is cleared before each test to keep a value from an earlier
        // test out.
        gridLayoutMode().clear();
    }
    static void fill(QStandardItemModel& m, const QStringList& captions)
    {
        m.setColumnCount(int(captions.size()));
        m.setHorizontalHeaderLabels(captions);
        // The rows stay empty; these tests look only at the header.
        m.setRowCount(3);
    }
    // Lists captions left to right as shown, mapping each visual position to its logical column,
    // so moved sections count in their new place.
    static QStringList visualOrder(const QTableView& v)
    {
        QStringList out;
        const QHeaderView* h = v.horizontalHeader();
        for (int i = 0; i < h->count(); ++i)
            out << v.model()->headerData(h->logicalIndex(i), Qt::Horizontal).toString();
        return out;
    }
    // Collects the messages shown while a PromptScope installs it, so a save's confirmation can be
    // checked instead of popping up.
    ScriptedPrompt prompt;
};

const QStringList kCaptions{"商品编号", "商品名称", "单位", "库存数量"};

TEST_F(GridLayoutTest, NoFileLeavesTheGridAsDesigned)
{
    QStandardItemModel m;
    fill(m, kCaptions);
    QTableView v;
    v.setModel(&m);
    setGridAutoWidth(&v, true);
    // Even with no saved file, the restore clears the mode and leaves auto width and column order
    // as they were.
    gridLayoutMode() = QStringLiteral("1");
    restoreGridLayout(QStringLiteral("spxxgl"), &v);
    EXPECT_TRUE(gridAutoWidth(&v));
    EXPECT_EQ(visualOrder(v), kCaptions);
    EXPECT_TRUE(gridLayoutMode().isEmpty());
}

TEST_F(GridLayoutTest, SaveAndRestoreTheArrangement)
{
    PromptScope scope(&prompt);
    QStandardItemModel m;
    fill(m, kCaptions);
    QTableView v;
    v.setModel(&m);
    setGridAutoWidth(&v, false);
    QHeaderView* h = v.horizontalHeader();
    // moveSection takes visual positions, while resizeSection and setSectionHidden take logical
    // ones, so logical 1 and 2 still name 商品名称 and 单位 after the move.
    h->moveSection(3, 0);        // 库存数量 first
    h->resizeSection(1, 230);    // 商品名称 wider
    h->setSectionHidden(2, true); // 单位 hidden
    gridLayoutMode() = QStringLiteral("1");

    // The Layout folder does not exist yet, so the save must create it.
    ASSERT_FALSE(QFile::exists(folder->file(QStringLiteral("Layout"))));
    saveGridLayout(QStringLiteral("kccx"), &v);
    EXPECT_TRUE(QFile::exists(folder->file(QStringLiteral("Layout/kccx.ini"))));
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("布局调整成功！")});
    EXPECT_TRUE(gridLayoutMode().isEmpty());

    QStandardItemModel m2;
    fill(m2, kCaptions);
    QTableView v2;
    v2.setModel(&m2);
    setGridAutoWidth(&v2, true);
    restoreGridLayout(QStringLiteral("kccx"), &v2);
    // The restore applies the saved auto-width flag, turning it off on a view that had it on.
    EXPECT_FALSE(gridAutoWidth(&v2));
    EXPECT_EQ(visualOrder(v2), (QStringList{"库存数量", "商品编号", "商品名称", "单位"}));
    EXPECT_EQ(v2.horizontalHeader()->sectionSize(1), 230);
    EXPECT_TRUE(v2.horizontalHeader()->isSectionHidden(2));
    EXPECT_FALSE(v2.horizontalHeader()->isSectionHidden(1));

    // a later save replaces the earlier one
    v2.horizontalHeader()->setSectionHidden(2, false);
    // Moves 库存数量 from the first visual position to the last, giving back the designed order, which
    // v3 must then see instead of the first save.
    v2.horizontalHeader()->moveSection(0, 3);
    saveGridLayout(QStringLiteral("kccx"), &v2);
    QStandardItemModel m3;
    fill(m3, kCaptions);
    QTableView v3;
    v3.setModel(&m3);
    restoreGridLayout(QStringLiteral("kccx"), &v3);
    EXPECT_EQ(visualOrder(v3), kCaptions);
    EXPECT_FALSE(v3.horizontalHeader()->isSectionHidden(2));
}

TEST_F(GridLayoutTest, ColumnsMatchedByCaption)
{
    PromptScope scope(&prompt);
    QStandardItemModel m;
    fill(m, kCaptions);
    QTableView v;
    v.setModel(&m);
    setGridAutoWidth(&v, false);
    v.horizontalHeader()->moveSection(3, 0);
    v.horizontalHeader()->resizeSection(3, 180);
    saveGridLayout(QStringLiteral("yskgl"), &v);

    // the list gained a column in the middle and lost 单位
    QStandardItemModel m2;
    fill(m2, {"商品编号", "规格", "商品名称", "库存数量"});
    QTableView v2;
    v2.setModel(&m2);
    restoreGridLayout(QStringLiteral("yskgl"), &v2);
    // Known captions take their saved order; 规格, absent from the file, ends after them, and the
    // missing 单位 is ignored.
    EXPECT_EQ(visualOrder(v2), (QStringList{"库存数量", "商品编号", "商品名称", "规格"}));
    EXPECT_EQ(v2.horizontalHeader()->sectionSize(3), 180);
}

TEST_F(GridLayoutTest, HintDialogConfirmOrQuit)
{
    QStandardItemModel m;
    fill(m, kCaptions);
    QTableView v;
    v.setModel(&m);

    const struct
    {
        const char* button;
        const char* mode;
    } cases[] = {{"btnOk", "1"}, {"btnExit", ""}};
    for (const auto& c : cases) {
        setGridAutoWidth(&v, true);
        // A stale value shows that displaying the dialog clears the mode before a button sets it.
        gridLayoutMode() = QStringLiteral("stale");
        bool clicked = false;
        // showGridLayoutHint does not return while the dialog is up, so this timer runs inside it.
        // It closes the dialog with the named button, or by reject if the button is missing, so
        // the test cannot hang.
        QTimer::singleShot(0, [&] {
            TF_GridMsg* dlg = F_GridMsg();
            EXPECT_TRUE(dlg->isVisible());
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("列表信息界面布局调整操作提示"));
            EXPECT_TRUE(gridLayoutMode().isEmpty()); // cleared when it is shown
            if (auto* b = dlg->findChild<QPushButton*>(QString::fromLatin1(c.button))) {
                b->click();
                clicked = true;
            } else {
                dlg->reject();
            }
        });
        showGridLayoutHint(&v);
        EXPECT_TRUE(clicked) << c.button;
        EXPECT_EQ(gridLayoutMode(), QString::fromLatin1(c.mode)) << c.button;
        // Both buttons turn auto width off.
        EXPECT_FALSE(gridAutoWidth(&v));
    }
    // kept between uses
    EXPECT_EQ(F_GridMsg(), F_GridMsg());
    EXPECT_EQ(F_GridMsg()->findChild<QPushButton*>(QStringLiteral("btnOk"))->text(), QStringLiteral("确定(F5)"));
    EXPECT_EQ(F_GridMsg()->findChild<QPushButton*>(QStringLiteral("btnExit"))->text(), QStringLiteral("退出(Esc)"));
}

TEST_F(GridLayoutTest, HintDialogKeysAndText)
{
    QStandardItemModel m;
    fill(m, kCaptions);
    QTableView v;
    v.setModel(&m);

    const struct
    {
        Qt::Key key;
        const char* mode;
    } cases[] = {{Qt::Key_F5, "1"}, {Qt::Key_Escape, ""}};
    for (const auto& c : cases) {
        gridLayoutMode() = QStringLiteral("stale");
        bool pressed = false;
        QTimer::singleShot(0, [&] {
            TF_GridMsg* dlg = F_GridMsg();
            // The dialog must be the active window for the key click to reach it.
            dlg->activateWindow();
            QApplication::setActiveWindow(dlg);
            QTest::keyClick(dlg, c.key);
            pressed = true;
            if (dlg->isVisible()) // the key did not close it: do so, so the test goes on
                dlg->reject();
        });
        showGridLayoutHint(&v);
        ASSERT_TRUE(pressed);
        EXPECT_FALSE(F_GridMsg()->isVisible());
        EXPECT_EQ(gridLayoutMode(), QString::fromLatin1(c.mode)) << c.key;
    }

    // findChildren returns the labels in the order they were added as children, which here follows
    // the hint text.
    QStringList lines;
    for (const QLabel* l : F_GridMsg()->findChildren<QLabel*>())
        lines << l->text();
    EXPECT_EQ(lines, (QStringList{"操作提示：", "您可以用鼠标调整当前列表中的列的宽度，", "可以使用鼠标移动列的位置。", "调整结束后使用",
                                  "鼠标右键", "保存调整的结果。"}));
}

} // namespace
