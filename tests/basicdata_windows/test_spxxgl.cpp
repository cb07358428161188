// The goods window: its list and search, the category tree and its menu, the hand-off to the
// goods dialogs, copy and paste, disabling, flags and the export.
#include "goodswindowfixture.h"

#include "common/gui/qtwarnings.h"
#include "common/gui/typing.h"

#include "basicdata/goodsdialogs.h"
#include "basicdata/goodsbatch.h"
#include "basicdata/goodspicturedialogs.h"
#include "basicdata/spxxgl.h"
#include "core/basicdata/goodspicture.h"
#include "core/common/paths.h"
#include "forms/formkit.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "shell/admin/guide.h"
#include "shell/modules.h"
#include "widgets/dbtree.h"
#include "widgets/filedialogs.h"
#include "widgets/grid.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QImage>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QDir>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

class SpxxglTest : public GoodsFormTest
{
protected:
    // Collects g_sn from each grid row in display order. fetchAll runs before rowCount is read, so
    // the list the tests compare is taken after the grid has been asked for all its rows.
    QStringList shownNumbers() const
    {
        QStringList sns;
        form->grid()->fetchAll();
        for (int r = 0; r < form->grid()->rowCount(); ++r)
            sns << form->grid()->text(r, QStringLiteral("g_sn"));
        return sns;
    }
    QLineEdit* key() const { return child<QLineEdit>(form.get(), QStringLiteral("tkey")); }
    // Selects the node, then emits nodeClicked by hand so the window runs its own click handling;
    // if the key is not in the tree, the fatal check returns from this helper before the click is
    // emitted.
    void clickClass(int classKey)
    {
        ASSERT_TRUE(form->tree()->selectKey(classKey));
        emit form->tree()->nodeClicked(classKey);
    }
};

// The opening state: four goods listed, five tree nodes, the root "所有类别" current, and a footer
// with the goods count and the stock total.
TEST_F(SpxxglTest, OpensWithEnabledGoodsTreeAndFooter)
{
    EXPECT_EQ(form->objectName(), QStringLiteral("F_Spxxgl"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("商品信息管理"));
    // the pseudo goods stays out of the list
    EXPECT_EQ(shownNumbers(), (QStringList{"A001", "A002", "B001", "C001"}));
    EXPECT_EQ(form->tree()->nodeCount(), 5);
    EXPECT_EQ(form->tree()->currentText(), QStringLiteral("所有类别"));
    // 25 is the stock of the four listed goods. Later checks split it: A001 and A002 hold 12, B001
    // holds 11 and C001 holds 2.
    EXPECT_DOUBLE_EQ(form->footerStockTotal(), 25);
    EXPECT_EQ(form->grid()->footerText(QStringLiteral("g_sn")), QStringLiteral("商品合计:"));
    EXPECT_TRUE(form->grid()->footerText(QStringLiteral("g_name")).contains(QLatin1Char('4')));
    EXPECT_TRUE(form->grid()->footerText(QStringLiteral("g_kc")).startsWith(QStringLiteral("25")));
}

// Each case sets the search text and compares the numbers shown. The empty text brings all four
// goods back.
TEST_F(SpxxglTest, SearchFindsByAnyPartOfNumberNameShortCodeOrBarcode)
{
    const struct
    {
        const char* text;
        QStringList found;
    } cases[] = {
        {"a00", {"A001", "A002"}},    // number, any case
        {"橙", {"A002"}},             // name
        {"kl", {"A001"}},             // short code
        {"6900003", {"B001"}},        // barcode
        {"zzz", {}},
        {"", {"A001", "A002", "B001", "C001"}},
    };
    for (const auto& c : cases) {
        key()->setText(QString::fromUtf8(c.text)); // filters as it is typed (cs_hcj off)
        EXPECT_EQ(shownNumbers(), c.found) << c.text;
    }
    // the stock total follows the search
    key()->setText(QStringLiteral("a00"));
    // 12 is the stock of A001 and A002 together, the two goods that match "a00".
    EXPECT_DOUBLE_EQ(form->footerStockTotal(), 12);
}

// Typed quotes and percent signs take the form names are stored in, so they are no wildcards and
// a stored name with them is found.
TEST_F(SpxxglTest, SearchTakesQuotesAndWildcardsInTheirStoredForm)
{
    // keyClicks sends each character through the box's key handling. That is where % and ' become
    // the full-width ％ and ‘ checked next.
    key()->setFocus();
    QTest::keyClicks(key(), QStringLiteral("A%0'1"));
    EXPECT_EQ(key()->text(), QStringLiteral("A％0‘1"));
    EXPECT_TRUE(shownNumbers().isEmpty()) << "no goods number holds these characters";
}

// With cs_hcj set to 1, the label changes to the Enter prompt, and only returnPressed filters the
// list.
TEST_F(SpxxglTest, SearchOnEnterOnlyWhenEnterSearches)
{
    gParams.values.insert(QStringLiteral("cs_hcj"), QStringLiteral("1"));
    // formActivate runs after the parameter change so the window takes up the Enter mode before
    // anything is typed.
    form->formActivate();
    EXPECT_EQ(child<QLabel>(form.get(), QStringLiteral("Label1"))->text(), QStringLiteral("输入商品相关信息,回车查询(F6)："));
    key()->setText(QStringLiteral("B0"));
    EXPECT_EQ(shownNumbers().size(), 4); // typing changes nothing
    click(form.get(), QStringLiteral("btnSearch2"));
    EXPECT_EQ(shownNumbers().size(), 4); // nor does the button
    emit key()->returnPressed();
    EXPECT_EQ(shownNumbers(), QStringList{"B001"});
}

// A category click empties the search box and lists the goods of the node and of every node below
// it.
TEST_F(SpxxglTest, CategoryClickShowsItsSubtreeAndClearsTheSearch)
{
    key()->setText(QStringLiteral("B"));
    clickClass(drinks);
    EXPECT_TRUE(key()->text().isEmpty());
    EXPECT_EQ(shownNumbers(), (QStringList{"A001", "A002"}));
    EXPECT_DOUBLE_EQ(form->footerStockTotal(), 12);
    // Key 2 is the parent of drinks, so C001 joins the drinks goods A001 and A002.
    clickClass(2); // 默认类别 holds drinks and its own goods
    EXPECT_EQ(shownNumbers(), (QStringList{"A001", "A002", "C001"}));
    clickClass(1); // the root: everything
    EXPECT_EQ(shownNumbers().size(), 4);

    // "显示该类别商品" on the juice
    ASSERT_TRUE(form->locate(QStringLiteral("g_sn"), QStringLiteral("A002")));
    // The menu item narrows the list to the focused goods' own category; juice holds only A002.
    trigger(form->goodsMenu(), QStringLiteral("btnRDispGoods"));
    EXPECT_EQ(shownNumbers(), QStringList{"A002"});
}

TEST_F(SpxxglTest, DisabledGoodsHiddenUntilTicked)
{
    // g_jy=1 marks B001 disabled, and selectGoods reloads the list so the change is seen.
    execSql(QStringLiteral("update jxc_goods set g_jy=1 where g_sn='B001'"));
    form->selectGoods();
    EXPECT_FALSE(shownNumbers().contains(QStringLiteral("B001")));
    child<QCheckBox>(form.get(), QStringLiteral("chkDisp"))->setChecked(true);
    EXPECT_TRUE(shownNumbers().contains(QStringLiteral("B001")));
    // The pseudo goods shows too once chkDisp is ticked. The stock total checked next, 14, is 25
    // less B001's stock of 11.
    EXPECT_TRUE(shownNumbers().contains(kPseudoGoodsSn));
    // the stock total counts enabled goods only, whatever is shown
    EXPECT_DOUBLE_EQ(form->footerStockTotal(), 14);
}

TEST_F(SpxxglTest, AddHandsOffListModeAndShowsTheNewGoods)
{
    QString listModeSeen;
    bool modifySeen = true;
    setGoodsDialogStandIn([&](QWidget*, bool modify) {
        modifySeen = modify;
        listModeSeen = gHandOff.listMode;
        addGoodsRow(QStringLiteral("D001"), QStringLiteral("新商品"));
        return int(QDialog::Accepted);
    });
    click(form.get(), QStringLiteral("btnAdd2"));
    EXPECT_FALSE(modifySeen);
    EXPECT_EQ(listModeSeen, QStringLiteral("spxxgl"));
    // The list mode is emptied once the dialog returns, so later openers do not inherit it.
    EXPECT_TRUE(gHandOff.listMode.isEmpty());
    EXPECT_TRUE(shownNumbers().contains(QStringLiteral("D001")));
}

// On modify, callerForm is "spxxgl_modi" and mode carries the focused number. The dialog may
// rename the goods and hand the new number back through mode, and the window locates that row
// again.
TEST_F(SpxxglTest, ModifyHandsOffTheNumberAndFindsTheRenamedRowAgain)
{
    ASSERT_TRUE(form->locate(QStringLiteral("g_sn"), QStringLiteral("B001")));
    QString caller, mode;
    setGoodsDialogStandIn([&](QWidget*, bool modify) {
        EXPECT_TRUE(modify);
        caller = gHandOff.callerForm;
        mode = gHandOff.mode;
        // the dialog renames the number and hands the new one back
        execSql(QStringLiteral("update jxc_goods set g_sn='B009' where g_sn='B001'"));
        gHandOff.mode = QStringLiteral("B009");
        return int(QDialog::Accepted);
    });
    click(form.get(), QStringLiteral("btnModi2"));
    EXPECT_EQ(caller, QStringLiteral("spxxgl_modi"));
    EXPECT_EQ(mode, QStringLiteral("B001"));
    EXPECT_EQ(form->currentText(QStringLiteral("g_sn")), QStringLiteral("B009"));
    // Both hand-off fields are emptied after the dialog returns.
    EXPECT_TRUE(gHandOff.mode.isEmpty());
    EXPECT_TRUE(gHandOff.callerForm.isEmpty());

    // a double click modifies too
    int calls = 0;
    // The comma operator counts the call and then returns Rejected.
    setGoodsDialogStandIn([&](QWidget*, bool) { return ++calls, int(QDialog::Rejected); });
    emit form->grid()->rowDoubleClicked(form->grid()->currentRow());
    EXPECT_EQ(calls, 1);
}

// Paste is off until a copy is made. The copy keeps the row id, which paste hands on through
// gHandOff.context. Afterwards the context is cleared and paste is off again, so one copy serves
// one paste.
TEST_F(SpxxglTest, CopyAndPasteHandTheCopiedGoodsToTheAddDialog)
{
    QMenu* menu = form->goodsMenu();
    // updatePopup refreshes the enabled and checked states of the menu actions before the test
    // reads them.
    form->updatePopup();
    EXPECT_FALSE(child<QAction>(menu, QStringLiteral("btnRPaste"))->isEnabled());

    ASSERT_TRUE(form->locate(QStringLiteral("g_sn"), QStringLiteral("A002")));
    const QString id = form->currentText(QStringLiteral("id"));
    trigger(menu, QStringLiteral("btnRCopy"));
    form->updatePopup();
    EXPECT_TRUE(child<QAction>(menu, QStringLiteral("btnRPaste"))->isEnabled());

    QString context, listMode;
    setGoodsDialogStandIn([&](QWidget*, bool) {
        context = gHandOff.context;
        listMode = gHandOff.listMode;
        return int(QDialog::Accepted);
    });
    trigger(menu, QStringLiteral("btnRPaste"));
    EXPECT_EQ(context, id);
    EXPECT_EQ(listMode, QStringLiteral("spxxgl"));
    EXPECT_TRUE(gHandOff.context.isEmpty());
    form->updatePopup();
    EXPECT_FALSE(child<QAction>(menu, QStringLiteral("btnRPaste"))->isEnabled());
}

// btnRForbid is a checkable action. After updatePopup its checked state follows g_jy of the
// focused goods, and each trigger flips g_jy between 1 and 0.
TEST_F(SpxxglTest, DisablingKeepsTheGoodsVisibleWithItsMark)
{
    ASSERT_TRUE(form->locate(QStringLiteral("g_sn"), QStringLiteral("A002")));
    form->updatePopup();
    QAction* forbid = child<QAction>(form->goodsMenu(), QStringLiteral("btnRForbid"));
    EXPECT_FALSE(forbid->isChecked());
    forbid->trigger(); // now pressed
    EXPECT_EQ(value(QStringLiteral("select g_jy from jxc_goods where g_sn='A002'")), QStringLiteral("1"));
    // Disabling ticks chkDisp, so the now-disabled A002 stays listed and keeps the focus.
    EXPECT_TRUE(child<QCheckBox>(form.get(), QStringLiteral("chkDisp"))->isChecked());
    EXPECT_EQ(form->currentText(QStringLiteral("g_sn")), QStringLiteral("A002"));
    form->updatePopup();
    EXPECT_TRUE(forbid->isChecked());
    forbid->trigger(); // released: enabled again
    EXPECT_EQ(value(QStringLiteral("select g_jy from jxc_goods where g_sn='A002'")), QStringLiteral("0"));
}

// The batch action flips each selected goods: A001 and C001 go from 0 to 1, and B001 from 1 to 0.
// A002 is not selected and keeps 0.
TEST_F(SpxxglTest, BatchDisableTogglesEachSelectedGoods)
{
    execSql(QStringLiteral("update jxc_goods set g_jy=1 where g_sn='B001'"));
    child<QCheckBox>(form.get(), QStringLiteral("chkDisp"))->setChecked(true);
    TGrid* g = form->grid();
    g->clearSelection();
    for (const char* sn : {"C001", "B001", "A001"}) {
        // rowOfIn finds the row holding the number; passing true adds that row to the selection
        // instead of replacing it.
        g->selectRow(rowOfIn(g, QString::fromLatin1(sn)), true);
    }
    trigger(form->goodsMenu(), QStringLiteral("btnRForbidPl"));
    EXPECT_EQ(prompt.questions.value(0),
              QStringLiteral("您的操作将禁用选中的所有商品，\r\n\r\n已禁用的商品将会解除禁用。\r\n\r\n确认吗？"));
    EXPECT_EQ(rowsText(QStringLiteral("select g_sn||':'||g_jy from jxc_goods where g_sn in ('A001','A002','B001','C001') "
                                      "order by g_sn")),
              QStringLiteral("A001:1,A002:0,B001:0,C001:1"));
}

// The flag is set on both selected goods. The table sum of 2 matches one flag for each, and the
// success message starts with "成功设置：".
TEST_F(SpxxglTest, FixedCostFlagOnTheSelection)
{
    TGrid* g = form->grid();
    g->clearSelection();
    for (const char* sn : {"A001", "B001"}) {
        g->selectRow(rowOfIn(g, QString::fromLatin1(sn)), true);
    }
    trigger(form->goodsMenu(), QStringLiteral("btnRGdcbj"));
    EXPECT_EQ(value(QStringLiteral("select sum(g_gdcbj) from jxc_goods")), QStringLiteral("2"));
    EXPECT_TRUE(prompt.messages.last().startsWith(QStringLiteral("成功设置：")));
    // Afterwards the focus rests on B001, the second goods selected.
    EXPECT_EQ(form->currentText(QStringLiteral("g_sn")), QStringLiteral("B001"));
}

// A jxc_jhsp row ties A001 to document JH0001. That blocks the delete, the message names the
// document, and the goods row stays.
TEST_F(SpxxglTest, DeleteRefusesGoodsWithDocumentsAndDeletesOthers)
{
    execSql(QStringLiteral("insert into jxc_jhsp (gl_djh,g_sn) values ('JH0001','A001')"));
    ASSERT_TRUE(form->locate(QStringLiteral("g_sn"), QStringLiteral("A001")));
    click(form.get(), QStringLiteral("btnDele2"));
    EXPECT_TRUE(prompt.messages.last().contains(QStringLiteral("JH0001")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goods where g_sn='A001'")), 1);

    ASSERT_TRUE(form->locate(QStringLiteral("g_sn"), QStringLiteral("C001")));
    click(form.get(), QStringLiteral("btnDele2"));
    // C001 has no documents, so the window asks first. The fixture's prompt records the question,
    // and the deletion that follows shows it was answered yes.
    EXPECT_EQ(prompt.questions.last(), QStringLiteral("您确定要删除该商品信息吗！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goods where g_sn='C001'")), 0);
    EXPECT_FALSE(shownNumbers().contains(QStringLiteral("C001")));
}

// Runs twice, once with filter index 1 and a .xlsx path and once with index 2 and a .xls path.
// Each round checks the filter offered and reads back the header and the four goods.
TEST_F(SpxxglTest, ExportWritesEveryListedRowToXlsxAndXls)
{
    QTemporaryDir dir;
    for (int index : {1, 2}) {
        const QString path = dir.filePath(index == 1 ? QStringLiteral("goods.xlsx") : QStringLiteral("goods.xls"));
        FileDialogScope files;
        // The queued answer carries the path and the filter index for this round.
        files.answers << TFileChoice{true, path, index};
        click(form.get(), QStringLiteral("btnExport2"));
        EXPECT_EQ(files.askedFilters.value(0), kExcelFilter);
        QList<QStringList> rows;
        QString sheet, error;
        ASSERT_TRUE(readFirstSheetRows(path, rows, &sheet, &error)) << error.toStdString();
        // At least five rows are needed: the header plus the four goods.
        ASSERT_GE(rows.size(), 5);
        EXPECT_EQ(rows.at(0).value(0), QStringLiteral("商品编号"));
        QStringList sns;
        for (int r = 1; r <= 4; ++r)
            sns << rows.at(r).value(0);
        EXPECT_EQ(sns, (QStringList{"A001", "A002", "B001", "C001"}));
    }
}

TEST_F(SpxxglTest, ClickShowsThePictureWhileTickedAndF6GoesToTheSearch)
{
    // Creates the folder and saves a small green JPG where goodsPicturePath puts A001's picture.
    QDir().mkpath(QFileInfo(goodsPicturePath(QStringLiteral("A001"))).path());
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::green);
    ASSERT_TRUE(img.save(goodsPicturePath(QStringLiteral("A001")), "JPG"));
    // The form has to be shown, or the label's isVisible could never be true.
    form->show();
    auto* pic = child<QLabel>(form.get(), QStringLiteral("Image_Pic"));
    auto clickRow = [&](const char* sn) {
        ASSERT_TRUE(form->locate(QStringLiteral("g_sn"), QString::fromLatin1(sn)));
        emit form->grid()->rowClicked(form->grid()->currentRow());
    };
    clickRow("A001");
    EXPECT_FALSE(pic->isVisible()); // not ticked
    child<QCheckBox>(form.get(), QStringLiteral("chkPic"))->setChecked(true);
    clickRow("A001");
    EXPECT_TRUE(pic->isVisible());
    clickRow("A002"); // no picture
    EXPECT_FALSE(pic->isVisible());

    form->activateWindow();
    // Waits until the window is active so the F6 key event reaches the grid view.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->grid()->view()->setFocus();
    QTest::keyClick(form->grid()->view(), Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), key());
}

// ---- The category tree ----------------------------------------------------------------------

TEST_F(SpxxglTest, ClassMenuFollowsTheNode)
{
    // The lambda emits contextMenuRequested so the window sets up the menu for the current node,
    // then hides the menu. It returns one digit for each action, in the order add, rename, delete,
    // move.
    QMenu* menu = form->classMenu();
    auto state = [&] {
        emit form->tree()->contextMenuRequested(QPoint(0, 0));
        menu->hide();
        QString s;
        for (const char* n : {"btnAdd", "btnRename", "btnDel", "btnMoveLevel"})
            s += child<QAction>(menu, QString::fromLatin1(n))->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    };
    form->tree()->selectKey(1);
    // The root (key 1) only allows adding. Key 2 allows add, rename and move but not delete.
    // Drinks allows all four.
    EXPECT_EQ(state(), QStringLiteral("1000"));
    form->tree()->selectKey(2);
    EXPECT_EQ(state(), QStringLiteral("1101"));
    form->tree()->selectKey(drinks);
    EXPECT_EQ(state(), QStringLiteral("1111"));
}

// A new node under stationery gets the name kNewClassName and the parent's gc_sn followed by
// "100"; a parent number S gives S100.
TEST_F(SpxxglTest, CreateRenameAndDeleteCategoriesThroughTheCore)
{
    form->tree()->selectKey(stationery);
    trigger(form->classMenu(), QStringLiteral("btnAdd"));
    const int created = form->tree()->currentKey().toInt();
    EXPECT_EQ(form->tree()->currentText(), kNewClassName);
    EXPECT_EQ(goodsClassByKey(created).gc_sn, sn(stationery) + QStringLiteral("100"));

    // the in-place edit goes through the core: name and short code
    emit form->tree()->nodeTextEdited(created, QStringLiteral("钢笔"));
    EXPECT_EQ(goodsClassByKey(created).gc_name, QStringLiteral("钢笔"));
    EXPECT_EQ(goodsClassByKey(created).gc_jm, QStringLiteral("GB"));
    EXPECT_TRUE(form->tree()->selectText(QStringLiteral("钢笔")));

    // a category holding goods below it stays
    form->tree()->selectKey(drinks);
    trigger(form->classMenu(), QStringLiteral("btnDel"));
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("该类别下有商品信息，不能删除！"));
    // The refused category still has its gc_sn.
    EXPECT_FALSE(goodsClassByKey(drinks).gc_sn.isEmpty());

    form->tree()->selectKey(created);
    trigger(form->classMenu(), QStringLiteral("btnDel"));
    EXPECT_EQ(prompt.questions.last(), QStringLiteral("您确定要删除当前类别吗?"));
    // An id of 0 from goodsClassByKey means the row is gone, and the tree is back to its five
    // nodes.
    EXPECT_EQ(goodsClassByKey(created).id, 0);
    EXPECT_EQ(form->tree()->nodeCount(), 5);
}

// A number stored before numbers were checked may hold a path: the picture viewer of the goods
// window never reads a file outside the picture folder for it.
TEST_F(SpxxglTest, PictureOfANumberWithAPathIsNeverReadFromOutsideThePictureFolder)
{
    // A red image saved beside the program as S1.jpg is what the number "../S1" would reach if it
    // were joined onto the picture folder.
    QImage outside(16, 16, QImage::Format_RGB32);
    outside.fill(Qt::red);
    ASSERT_TRUE(outside.save(programPath(QStringLiteral("S1.jpg")), "JPG"));
    ASSERT_TRUE(QDir(programPath(QStringLiteral("picture"))).exists() || QDir().mkpath(programPath(QStringLiteral("picture"))));
    // Both separator forms are tried, each as a goods number stored directly.
    for (const QString& sn : {QStringLiteral("../S1"), QStringLiteral("..\\S1")}) {
        addGoodsRow(sn, QStringLiteral("旧号") + sn, QStringLiteral("1000"), QString(), 1);
        // reread reloads the grid so locate can find the row just inserted.
        form->reread();
        ASSERT_TRUE(form->locate(QStringLiteral("g_sn"), sn));
        bool shown = true;
        // The runner answers the viewer dialog. It records whether the viewer holds a picture and
        // closes it.
        DialogRunnerScope runner([&shown](QDialog* d) {
            auto* viewer = qobject_cast<TF_Spxxgl_Pic2*>(d);
            EXPECT_NE(viewer, nullptr);
            shown = viewer && viewer->hasPicture();
            return int(QDialog::Rejected);
        });
        prompt.messages.clear();
        trigger(form->goodsMenu(), QStringLiteral("btnRPic"));
        EXPECT_FALSE(shown) << sn.toStdString();
        // The list is cleared before each trigger, so exactly one "图片不存在！" notice is expected each
        // round.
        EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("图片不存在！")}) << sn.toStdString();
    }
    // pictureFolderFile gives an empty result for names that climb out of the folder, and the
    // joined path for a plain name.
    EXPECT_TRUE(pictureFolderFile(QStringLiteral("../S1.jpg")).isEmpty());
    EXPECT_TRUE(pictureFolderFile(QStringLiteral("..")).isEmpty());
    EXPECT_EQ(pictureFolderFile(QStringLiteral("S1.jpg")), programPath(QStringLiteral("picture/S1.jpg")));
}

// A new category is named by renaming "新类别" in place: the edit ends with Enter in the
// editor, and the window stores it and reads the tree again after the view's commit is over.
TEST_F(SpxxglTest, RenamingACategoryInPlaceStoresItAndKeepsTheWindow)
{
    // The window is shown and activated so the in-place editor can take the keyboard focus.
    form->show();
    QApplication::setActiveWindow(form.get());
    form->tree()->selectKey(stationery);
    trigger(form->classMenu(), QStringLiteral("btnAdd"));
    const int created = form->tree()->currentKey().toInt();
    for (const QString& name : {QStringLiteral("钢笔"), QStringLiteral("Pens"), QStringLiteral("钢笔 Pens")}) {
        TQtWarnings warnings;
        ASSERT_TRUE(form->tree()->selectKey(created));
        trigger(form->classMenu(), QStringLiteral("btnRename"));
        // The rename action opens an editor that takes the focus, and the test reaches it through
        // focusWidget.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "the in-place editor has the focus";
        editor->selectAll();
        typeText(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
        // Two event passes let the storing and the tree reread, which run after the view's commit,
        // finish before the checks. Any Qt warning about the editor then fails the round.
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(warnings.matching(QStringLiteral("editor")), QStringList()) << name.toStdString();
        EXPECT_EQ(goodsClassByKey(created).gc_name, name);
        EXPECT_EQ(form->tree()->textOf(created), name);
        // The node count stays at six (five plus the created one) through all three renames, so a
        // rename adds no node.
        EXPECT_EQ(form->tree()->nodeCount(), 6);
        EXPECT_TRUE(form->isVisible());
    }
}

// Esc in the rename editor cancels the edit: the old name stays and the window stays open.
TEST_F(SpxxglTest, EscInTheRenameEditorCancelsTheEditAndKeepsTheWindow)
{
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(form->tree()->selectKey(stationery));
    const QString before = goodsClassByKey(stationery).gc_name;
    trigger(form->classMenu(), QStringLiteral("btnRename"));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "the in-place editor has the focus";
    editor->selectAll();
    typeText(editor, QStringLiteral("不要的名字"));
    // The Esc goes to the focused widget, which is the editor, not the window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(form->isVisible()) << "Esc closed the window";
    EXPECT_EQ(goodsClassByKey(stationery).gc_name, before);
    EXPECT_EQ(form->tree()->textOf(stationery), before);
    // After the cancel, the focus is back in the tree, so the next Esc reaches the window.
    EXPECT_EQ(QApplication::focusWidget(), form->tree()) << "back in the tree";
    // the next Esc, outside the editor, closes the window
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(SpxxglTest, NoCategoryBelowTheFifthLevel)
{
    // juice is at level 3; adding two levels below it gives a level-five class whose number is 16
    // characters long.
    int key = juice; // level 3
    key = addClass(key, QStringLiteral("四级"));
    key = addClass(key, QStringLiteral("五级"));
    ASSERT_EQ(sn(key).size(), 16);
    // formActivate reloads the tree so it includes the classes addClass inserted directly.
    form->formActivate();
    const int before = form->tree()->nodeCount();
    ASSERT_TRUE(form->tree()->selectKey(key));
    // Adding below the bottom level is refused with a message, and the node count does not change.
    trigger(form->classMenu(), QStringLiteral("btnAdd"));
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("该类别层数已到底层，不能添加下级类别！"));
    EXPECT_EQ(form->tree()->nodeCount(), before);
}

TEST_F(SpxxglTest, CategorySearchTypedAndByButton)
{
    // A typed "g" moves the selection to 果汁. The button searches the tname text, here "WJ", which
    // finds 文具. A text with no match falls back to the root.
    form->classTyped(QStringLiteral("g"));
    EXPECT_EQ(form->tree()->currentText(), QStringLiteral("果汁"));
    auto* edit = child<QLineEdit>(form.get(), QStringLiteral("tname"));
    edit->setText(QStringLiteral("WJ"));
    click(form.get(), QStringLiteral("btnSearch"));
    EXPECT_EQ(form->tree()->currentText(), QStringLiteral("文具"));
    edit->setText(QStringLiteral("无此类别"));
    click(form.get(), QStringLiteral("btnSearch"));
    EXPECT_EQ(form->tree()->currentText(), QStringLiteral("所有类别"));
}

// Moves drinks through the dialog. It first tries two refused targets, then moves drinks under
// stationery and checks the stored numbers and the tree.
TEST_F(SpxxglTest, MoveDialogMovesUnderTheChosenCategory)
{
    form->tree()->selectKey(drinks);
    DialogRunnerScope runner([&](QDialog* d) {
        auto* move = qobject_cast<TF_Spxxgl_Move*>(d);
        if (!move)
            return int(QDialog::Rejected);
        EXPECT_EQ(child<QLabel>(d, QStringLiteral("lgcname"))->text(), QStringLiteral("饮料"));
        EXPECT_EQ(child<QLabel>(d, QStringLiteral("leibie"))->text(), QStringLiteral("所有类别"));
        // beside the root is refused
        child<QComboBox>(d, QStringLiteral("comLb"))->setCurrentIndex(1);
        click(d, QStringLiteral("btnOK"));
        EXPECT_EQ(prompt.messages.last(), QStringLiteral("当前类别是最高级类别，不能出现同级别的类别！"));
        // into its own subtree is refused
        move->tree()->selectKey(juice);
        // selectNode takes the node chosen in the dialog's tree as the target and updates the
        // leibie label.
        move->selectNode();
        // Index 0 puts drinks under the target. juice lies inside drinks, so the move is refused.
        child<QComboBox>(d, QStringLiteral("comLb"))->setCurrentIndex(0);
        click(d, QStringLiteral("btnOK"));
        EXPECT_EQ(prompt.messages.last(), QStringLiteral("不能将类别移动到它自己的下级类别中！"));
        move->tree()->selectKey(stationery);
        move->selectNode();
        EXPECT_EQ(child<QLabel>(d, QStringLiteral("leibie"))->text(), QStringLiteral("文具"));
        click(d, QStringLiteral("btnOK"));
        return d->result();
    });
    trigger(form->classMenu(), QStringLiteral("btnMoveLevel"));
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("类别移动成功！"));
    const QString moved = sn(drinks);
    EXPECT_TRUE(moved.startsWith(sn(stationery))) << moved.toStdString();
    // Juice's number is rewritten under the moved drinks number, and A002's gc_sn follows it.
    EXPECT_EQ(value(QStringLiteral("select gc_sn from jxc_goods where g_sn='A002'")), sn(juice));
    EXPECT_TRUE(sn(juice).startsWith(moved));
    // the tree shows the new shape
    EXPECT_EQ(form->tree()->parentKey(drinks).toInt(), stationery);
}

TEST_F(SpxxglTest, RegisteredBehindTheGoodsButton)
{
    registerGoodsModules();
    // The module registry maps the goods button to an entry whose create builds the goods window.
    const TModuleEntry* e = findModule(QStringLiteral("btn_Menu6_Btn1"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name, QStringLiteral("商品信息管理"));
    EXPECT_TRUE(e->allowed());
    // The unique_ptr owns the created widget and deletes it when the test ends.
    std::unique_ptr<QWidget> w(e->create(nullptr));
    EXPECT_NE(qobject_cast<TF_Spxxgl*>(w.get()), nullptr);

    // the first-run wizard's goods step opens it for one use
    QStringList opened;
    DialogRunnerScope runner([&](QDialog* d) {
        opened << d->objectName();
        return int(QDialog::Rejected);
    });
    TF_Guide guide;
    guide.show();
    // Page 4's btnSet6 opens the goods window as a dialog. The runner records its name and closes
    // it.
    guide.showPage(4);
    click(&guide, QStringLiteral("btnSet6"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("F_Spxxgl")});
    guide.reject();
}

} // namespace

// ---- Sorting and printing ---------------------------------------------------------------------

#include "platform/report/report.h"
#include "platform/report/reportpreview.h"
#include "reporttesthelpers.h"

#include <QCoreApplication>
#include <QFile>

namespace {

TEST_F(SpxxglTest, SortingBySecondUnitStockOrdersByStockOverFactor)
{
    // The fzkc column is stock divided by g_zhxs. B001 gives 11/10 = 1.1 and the others keep their
    // stock, so the descending order is A002, A001, C001 (2), B001.
    execSql(QStringLiteral("update jxc_goods set g_zhxs=10 where g_sn='B001'")); // 11 / 10
    execSql(QStringLiteral("update jxc_goods set g_zhxs=1 where g_sn<>'B001'"));
    form->grid()->sortBy(QStringLiteral("fzkc"), Qt::DescendingOrder);
    EXPECT_EQ(shownNumbers(), (QStringList{"A002", "A001", "C001", "B001"}));
}

// Copies the report templates beside the test program and points the PDF choice at out.pdf. Each
// preview dialog is counted and saves the PDF, so the printed text can be read back.
class SpxxglPrintTest : public SpxxglTest
{
protected:
    void SetUp() override
    {
        SpxxglTest::SetUp();
        // the shipped templates beside the test program
        QDir().mkpath(programPath(QStringLiteral("report")));
        // QFile::copy leaves a file that already exists at the target in place.
        for (const char* f : {"spxx.fr3", "goodsprice.fr3"})
            QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/report/") + QLatin1String(f),
                        programPath(QStringLiteral("report/") + QLatin1String(f)));
        pdf = programPath(QStringLiteral("out.pdf"));
        reportUiHooks().choosePdfFile = [this](QWidget*, const QString&) { return pdf; };
        // The hook stands in for running the dialog. It counts each preview, saves the PDF when
        // the dialog is a report preview, and reports Accepted.
        reportUiHooks().execDialog = [this](QDialog& d) {
            ++previews;
            if (auto* preview = qobject_cast<TReportPreview*>(&d))
                preview->savePdf();
            return int(QDialog::Accepted);
        };
    }
    void TearDown() override
    {
        resetReportUiHooks();
        SpxxglTest::TearDown();
    }
    // The text of each PDF page, joined with newlines.
    QString printedText() const { return pdfPagesText(pdf).join(QLatin1Char('\n')); }
    QString pdf;
    int previews = 0;
};

TEST_F(SpxxglPrintTest, GoodsListPrintsTheCategoryShown)
{
    // The checks read the PDF through pdftotext, so the test is skipped without it.
    if (!haveTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext missing";
    // With drinks shown, the goods list prints its two goods and leaves out stationery's 铅笔.
    clickClass(drinks);
    click(form.get(), QStringLiteral("btn_Prin"));
    ASSERT_EQ(previews, 1);
    const QString text = printedText();
    EXPECT_TRUE(text.contains(QStringLiteral("可乐")) && text.contains(QStringLiteral("橙汁"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("铅笔")));
}

TEST_F(SpxxglPrintTest, PriceTagsOfTheFocusedGoodsAndOfTheList)
{
    if (!haveTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext missing";
    ASSERT_TRUE(form->locate(QStringLiteral("g_sn"), QStringLiteral("B001")));
    // btnRPrinSele prints a price tag for the focused B001 only.
    trigger(form->goodsMenu(), QStringLiteral("btnRPrinSele"));
    ASSERT_EQ(previews, 1);
    QString text = printedText();
    EXPECT_TRUE(text.contains(QStringLiteral("铅笔"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("可乐")));

    // with a search text every listed goods, whatever the category
    key()->setText(QStringLiteral("A00"));
    trigger(form->goodsMenu(), QStringLiteral("btnRPrinAll"));
    ASSERT_EQ(previews, 2);
    text = printedText();
    EXPECT_TRUE(text.contains(QStringLiteral("可乐")) && text.contains(QStringLiteral("橙汁"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("铅笔")));
}

} // namespace
