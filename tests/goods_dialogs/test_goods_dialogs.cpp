// The goods dialogs driven as a clerk uses them: fields filled by name, buttons pressed, the
// dialogs they open answered by the dialog runner, then the database read back.
#include "goodsfixture.h"
#include "common/gui/qtwarnings.h"
#include "common/gui/typing.h"

#include "basicdata/goodsdialogs.h"
#include "basicdata/goodsextradialogs.h"
#include "basicdata/goodspicturedialogs.h"
#include "core/basicdata/goodsdict.h"
#include "core/basicdata/goodspicture.h"
#include "core/basicdata/goodstree.h"
#include "core/common/paths.h"
#include "core/admin/session.h"
#include "core/ui/columnformat.h"
#include "forms/formkit.h"
#include "widgets/dbtree.h"
#include "widgets/filedialogs.h"
#include "widgets/appsetup.h"
#include "widgets/grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QApplication>
#include <functional>

namespace {

// Finds a child of d by type and object name; a missing one is reported as a failure naming the
// control and the dialog, and the pointer is returned as found.
template <class T>
T* ctl(const QWidget* d, const char* name)
{
    T* c = d->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << "no control " << name << " in " << d->objectName().toStdString();
    return c;
}

void click(const QWidget* d, const char* name)
{
    // ASSERT_NE returns only from this helper, so a missing button fails the test while the caller
    // goes on.
    auto* b = ctl<QAbstractButton>(d, name);
    ASSERT_NE(b, nullptr);
    b->click();
}

void setText(const QWidget* d, const char* name, const QString& text)
{
    ctl<QLineEdit>(d, name)->setText(text);
}

// A money or quantity edit typed into and left.
void setNumber(const QWidget* d, const char* name, double v)
{
    auto* e = ctl<TCurrencyEdit>(d, name);
    e->setValue(v);
    // valueEdited is emitted by hand after setValue, so what the dialog does on a clerk's edit
    // also runs; the g_pjjj and scaled price checks read its results.
    emit e->valueEdited(v);
}

double number(const QWidget* d, const char* name)
{
    return ctl<TCurrencyEdit>(d, name)->value();
}

void choose(const QWidget* d, const char* name, const QString& text)
{
    auto* c = ctl<QComboBox>(d, name);
    // The item is found by its shown text, so the entry must already be in the list.
    const int i = c->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    c->setCurrentIndex(i);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's pick, so it is
    // emitted here.
    emit c->activated(i);
}

void chooseCategory(const QWidget* d, const QString& gcSn)
{
    // Opens the category pane, selects the node with gcSn's gc_key and confirms it, as a clerk
    // does with the mouse.
    click(d, "btnClass");
    auto* tree = ctl<TDbTree>(d, "DBTreeView");
    ASSERT_TRUE(tree->selectKey(goodsClassBySn(gcSn).gc_key));
    click(d, "btnOK");
}

// Picks a goods item in the goods pane of the bill of materials.
void pickComponent(const QWidget* d, const char* button, const QString& sn)
{
    // button opens the goods pane, which must then be visible inside the dialog; locate moves the
    // grid to the g_sn row, and btnOK2 takes it, opening the line dialog F_Spxxgl_Sele that the
    // Runner answers.
    click(d, button);
    auto* pane = ctl<QWidget>(d, "RzPanel_Goods");
    ASSERT_TRUE(pane->isVisibleTo(const_cast<QWidget*>(d)));
    ASSERT_TRUE(ctl<TGrid>(d, "cxGridGoods")->locate(QStringLiteral("g_sn"), sn)) << sn.toStdString();
    click(d, "btnOK2");
}

// Answers each dialog by its object name; a dialog without an answer is cancelled.
struct Runner
{
    // Answers keyed by dialog object name; a dialog without an answer is left exactly as it
    // opened.
    QHash<QString, std::function<void(QDialog*)>> answers;
    // Object names in the order the dialogs were run, checked by EnterMovesOnAndOnlyF5Saves.
    QStringList opened;
    int operator()(QDialog* d)
    {
        opened << d->objectName();
        if (auto it = answers.find(d->objectName()); it != answers.end())
            it.value()(d);
        // Returns the dialog's own result: Accepted only if the answer accepted it, otherwise the
        // result it already had, which is Rejected for a dialog that never finished.
        return d->result();
    }
};

class GoodsDialogTest : public GoodsTest
{
protected:
    void SetUp() override
    {
        GoodsTest::SetUp();
        // gHandOff carries values between the dialogs and their callers, so it is cleared before
        // and after each test.
        gHandOff.clear();
        (void)addGoodsDictEntry(TGoodsDict::Unit, QStringLiteral("箱"));
        (void)addGoodsDictEntry(TGoodsDict::Unit, QStringLiteral("个"));
        // loadSystemParameters reads jxc_xtcs again, so the cs_fzdw switch counts for the dialogs
        // opened in this test.
        execSql(QStringLiteral("update jxc_xtcs set cs_fzdw=1"));
        loadSystemParameters();
        // Two saved goods items in category 1000, with main barcodes TAKEN-1 and TAKEN-2, to
        // collide with and to pick as components.
        addGoodsRow(QStringLiteral("C001"), QStringLiteral("钢板"), QStringLiteral("1000"), QStringLiteral("TAKEN-1"));
        addGoodsRow(QStringLiteral("C002"), QStringLiteral("焊条"), QStringLiteral("1000"), QStringLiteral("TAKEN-2"));
    }
    void TearDown() override
    {
        gHandOff.clear();
        // The camera factory is reset, so a fake camera set by one test does not reach the next.
        setGoodsCameraFactory({});
        GoodsTest::TearDown();
    }
};

// ---------------------------------------------------------------------------------------------

TEST_F(GoodsDialogTest, AddDialogSavesEveryPendingRowUnderTheNewNumberAndHandsItBack)
{
    // With cgjh_x, the dialog opens with the opening stock field shown.
    gHandOff.listMode = QStringLiteral("cgjh_x"); // opening stock shown
    // newGoods is the slot through which the dialog hands the new g_sn back; the checks after exec
    // read it.
    gHandOff.newGoods = QStringLiteral("cgjh");
    Runner run;
    run.answers[QStringLiteral("F_Spxxgl_Sele")] = [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("添加配料"));
        // Component C001 gets quantity 2 and any other gets 0.5; the gsn label shows which goods
        // item the line dialog is for.
        setNumber(d, "tsl", ctl<QLabel>(d, "gsn")->text() == QStringLiteral("C001") ? 2 : 0.5);
        click(d, "btnOK");
    };
    // The unit dialog starts from the prices typed in the goods dialog: with factor 12, 12 × 2.5
    // gives g_jj 30 and 12 × 4 gives g_sj 48.
    run.answers[QStringLiteral("F_Spxxgl_Dw")] = [](QDialog* d) {
        choose(d, "ComDw", QStringLiteral("箱"));
        setNumber(d, "g_zhxs", 12);
        EXPECT_DOUBLE_EQ(number(d, "g_jj"), 30) << "factor times the preset price typed in the goods dialog";
        EXPECT_DOUBLE_EQ(number(d, "g_sj"), 48);
        setText(d, "g_sptm", QStringLiteral("BOX-12"));
        click(d, "btnSave");
    };
    // Each opening of the barcode dialog takes the next code: first EXTRA-1, then C001's main
    // barcode TAKEN-1.
    QStringList barcodes = {QStringLiteral("EXTRA-1"), QStringLiteral("TAKEN-1")};
    run.answers[QStringLiteral("F_Spxxgl_Tm")] = [&barcodes](QDialog* d) {
        setText(d, "g_sptm", barcodes.takeFirst());
        setText(d, "g_tmbz", QStringLiteral("备注"));
        click(d, "btnSave");
    };
    run.answers[QStringLiteral("F_Spxxgl_Add")] = [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("增加商品"));
        chooseCategory(d, QStringLiteral("1000"));
        EXPECT_EQ(ctl<QLineEdit>(d, "gc_name")->text(), QStringLiteral("默认类别"));
        // Choosing a category proposes a g_sn, which is then overwritten with D001.
        EXPECT_FALSE(ctl<QLineEdit>(d, "g_sn")->text().isEmpty()) << "a number proposed from the category";
        setText(d, "g_sn", QStringLiteral("D001"));
        setText(d, "g_name", QStringLiteral("焊接支架"));
        choose(d, "ComDw", QStringLiteral("台"));
        setText(d, "g_sptm", QStringLiteral("6900000000017"));
        setNumber(d, "g_jj", 2.5);
        setNumber(d, "g_sj", 4);
        setNumber(d, "g_kc", 4);
        setNumber(d, "tcbze", 10.70);
        // g_pjjj follows from the cost total over the stock typed: 10.70 / 4 = 2.675.
        EXPECT_DOUBLE_EQ(number(d, "g_pjjj"), 2.675) << "the cost total over the stock";

        // Ticking chkTssp shows the bill of materials group; btnAddOld and btnGoodsSele both lead
        // to the goods pane.
        click(d, "chkTssp");
        EXPECT_TRUE(ctl<QWidget>(d, "RzGroupBox_Pl")->isVisibleTo(d));
        pickComponent(d, "btnAddOld", QStringLiteral("C001"));
        pickComponent(d, "btnGoodsSele", QStringLiteral("C002"));
        EXPECT_EQ(ctl<TGrid>(d, "cxGrid1")->rowCount(), 2);

        click(d, "btn_Adddw");
        click(d, "btn_Addtm");
        click(d, "btn_Addtm");
        EXPECT_EQ(ctl<TGrid>(d, "cxGridDw")->rowCount(), 1);
        // Both barcodes are kept as pending rows, TAKEN-1 included; it is dropped only when the
        // goods item is saved.
        EXPECT_EQ(ctl<TGrid>(d, "cxGridTm")->rowCount(), 2);
        click(d, "btnSave");
    };
    // std::ref hands this same Runner to the scope, so its answers and its opened list stay
    // reachable through run.
    DialogRunnerScope scope(std::ref(run));
    EXPECT_EQ(execGoodsAddDialog(nullptr), QDialog::Accepted);
    // The new number replaces the cgjh request in newGoods, while context and g_sn are left empty.
    EXPECT_EQ(gHandOff.newGoods, QStringLiteral("D001"));
    EXPECT_TRUE(gHandOff.context.isEmpty());
    EXPECT_TRUE(gHandOff.g_sn.isEmpty());
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join(QLatin1Char('|')).toStdString();

    // The stored g_pjjj is 2.675 rounded to 2.68; the sales dialog test stores 2.67 for the same
    // figures.
    EXPECT_EQ(value(QStringLiteral("select g_pjjj from jxc_goods where g_sn='D001'")), QStringLiteral("2.68"));
    EXPECT_EQ(value(QStringLiteral("select g_jj from jxc_goods where g_sn='D001'")), QStringLiteral("2.5"));
    EXPECT_EQ(value(QStringLiteral("select g_tssp from jxc_goods where g_sn='D001'")), QStringLiteral("1"));
    // There is one opening row: flag qc, an empty gl_djh, and the typed stock of 4 as gl_kc.
    EXPECT_EQ(rowsText(QStringLiteral("select gl_flag,gl_djh,gl_kc,gl_note from jxc_goodslist where g_sn='D001'")),
              QStringLiteral("qc||4.0|期初数"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_plxx where g_sn='D001'")), 2);
    // C002 was given 0.5 in the line dialog, and C001 was given 2.
    EXPECT_EQ(value(QStringLiteral("select pl_sl from jxc_plxx where g_sn='D001' and pl_gsn='C002'")), QStringLiteral("0.5"));
    // The pending unit is stored under D001 with the scaled purchase price of 30.
    EXPECT_EQ(rowsText(QStringLiteral("select dw_name,g_zhxs,g_sptm,g_jj from jxc_goodsdw where g_sn='D001'")),
              QStringLiteral("箱|12.0|BOX-12|30.0"));
    EXPECT_EQ(rowsText(QStringLiteral("select g_sptm from jxc_goodstm where g_sn='D001' order by id")), QStringLiteral("EXTRA-1"))
        << "another goods item's barcode is left out";
    // The saved unit's name and factor also go onto the goods row.
    EXPECT_EQ(rowsText(QStringLiteral("select dw_name2,g_zhxs from jxc_goods where g_sn='D001'")), QStringLiteral("箱|12.0"));
}

TEST_F(GoodsDialogTest, AddDialogFromTheGoodsWindowStaysOpenClearedForTheNextItem)
{
    // When opened from the goods window (spxxgl), the dialog stays open after a save and is
    // cleared for the next item.
    gHandOff.listMode = QStringLiteral("spxxgl");
    Runner run;
    // The line dialog is confirmed with its default quantity.
    run.answers[QStringLiteral("F_Spxxgl_Sele")] = [](QDialog* d) { click(d, "btnOK"); };
    run.answers[QStringLiteral("F_Spxxgl_Add")] = [this](QDialog* d) {
        chooseCategory(d, QStringLiteral("1000"));
        const QString proposed = ctl<QLineEdit>(d, "g_sn")->text();
        setText(d, "g_name", QStringLiteral("扳手"));
        choose(d, "ComDw", QStringLiteral("台"));
        click(d, "chkTssp");
        pickComponent(d, "btnAddOld", QStringLiteral("C001"));
        click(d, "btnSave");
        // After the save the dialog has not been accepted, so it is still open for more input.
        EXPECT_NE(d->result(), QDialog::Accepted) << "stays open";
        EXPECT_EQ(ctl<QLineEdit>(d, "g_name")->text(), QString());
        // The category and the main unit are kept for the next item; the name, the bill of
        // materials and chkTssp are cleared, and a fresh number is proposed.
        EXPECT_EQ(ctl<QLineEdit>(d, "gc_name")->text(), QStringLiteral("默认类别"));
        EXPECT_EQ(ctl<QComboBox>(d, "ComDw")->currentText(), QStringLiteral("台"));
        const QString next = ctl<QLineEdit>(d, "g_sn")->text();
        EXPECT_FALSE(next.isEmpty());
        EXPECT_NE(next, proposed);
        EXPECT_EQ(ctl<TGrid>(d, "cxGrid1")->rowCount(), 0);
        EXPECT_FALSE(ctl<QCheckBox>(d, "chkTssp")->isChecked());
        // The item and its single bill of materials line were written under the number that had
        // been proposed.
        EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goods where g_sn=?"), {proposed}), 1);
        EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_plxx where g_sn=?"), {proposed}), 1);
    };
    DialogRunnerScope scope(std::ref(run));
    // execGoodsAddDialog reports Accepted once any item was saved while it was open, even though
    // the dialog itself was never accepted.
    EXPECT_EQ(execGoodsAddDialog(nullptr), QDialog::Accepted) << "a goods item was saved";
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goods where g_name='扳手'")), 1);
}

TEST_F(GoodsDialogTest, AddDialogRefusesInOrderAndKeepsWhatWasTyped)
{
    gHandOff.listMode = QStringLiteral("spxxgl");
    Runner run;
    run.answers[QStringLiteral("F_Spxxgl_Add")] = [this](QDialog* d) {
        // A save with nothing filled in is refused first for the missing category.
        click(d, "btnSave");
        setText(d, "g_name", QStringLiteral("扳手"));
        chooseCategory(d, QStringLiteral("1000"));
        // C001 already exists, so this number is refused.
        setText(d, "g_sn", QStringLiteral("C001"));
        click(d, "btnSave");
        // A slash cannot be part of a picture file name, so this number is refused with
        // goodsNumberFileNameError's text.
        setText(d, "g_sn", QStringLiteral("A/1"));
        click(d, "btnSave");
        EXPECT_EQ(ctl<QLineEdit>(d, "g_name")->text(), QStringLiteral("扳手"));
        // Exactly three messages, one per save, in the order the checks were hit.
        ASSERT_EQ(prompt.messages.size(), 3);
        EXPECT_EQ(prompt.messages[0], QStringLiteral("类别名称必须填写！"));
        EXPECT_EQ(prompt.messages[1], QStringLiteral("商品编号已经存在，请重新输入！"));
        EXPECT_EQ(prompt.messages[2], goodsNumberFileNameError(QStringLiteral("A/1")));
    };
    DialogRunnerScope scope(std::ref(run));
    // Nothing was saved, so the dialog reports Rejected and no row exists.
    EXPECT_EQ(execGoodsAddDialog(nullptr), QDialog::Rejected);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goods where g_name='扳手'")), 0);
}

TEST_F(GoodsDialogTest, AddDialogProposesNumbersScansAndCopies)
{
    // cs_pyjm turns on proposing the number from the name's short code, as the PG check shows.
    execSql(QStringLiteral("update jxc_xtcs set cs_pyjm=1"));
    // C001 gets extra fields here, so the copy below has them to carry over.
    execSql(QStringLiteral("update jxc_goods set gg_name='8mm',g_jj=3,g_sj=5,g_zdkc=7,g_bz='厚' where g_sn='C001'"));
    loadSystemParameters();
    // The source row's id, handed to the add dialog as context for the copy.
    const QString sourceId = value(QStringLiteral("select id from jxc_goods where g_sn='C001'"));

    Runner run;
    run.answers[QStringLiteral("F_Spxxgl_Add")] = [](QDialog* d) {
        // The root is no category: confirming it leaves the pane open and proposes nothing.
        click(d, "btnClass");
        auto* tree = ctl<TDbTree>(d, "DBTreeView");
        // Key 1 is the tree's root.
        ASSERT_TRUE(tree->selectKey(1));
        click(d, "btnOK");
        // The pane stays open and gc_name stays empty, because the root is no category.
        EXPECT_TRUE(ctl<QWidget>(d, "RzPanel_Class")->isVisibleTo(d));
        EXPECT_EQ(ctl<QLineEdit>(d, "gc_name")->text(), QString());
        click(d, "btnQuit");

        setText(d, "g_name", QStringLiteral("苹果"));
        EXPECT_EQ(ctl<QLineEdit>(d, "g_sn")->text(), QStringLiteral("PG")) << "the short code of the name";

        const struct
        {
            const char16_t* scanned;
            const char16_t* name; // nullptr: nothing changes
        } scans[] = {
            {u"x 梨 500g 某厂 12345", u"梨"},
            {u"x 桃 500g 某厂", nullptr},
            {u"x 桃 500g 某厂 1 2", nullptr},
        };
        // A five-word code fills g_name from its second word, gg_name from its third and g_sccs
        // from the last two, then empties the box; the four-word and six-word codes change nothing
        // and stay in the box.
        for (const auto& c : scans) {
            auto* tewm = ctl<QLineEdit>(d, "tewm");
            tewm->setText(QString::fromUtf16(c.scanned));
            // Enter ends the code, just as a scanner does.
            QTest::keyClick(tewm, Qt::Key_Return);
            if (c.name) {
                EXPECT_EQ(ctl<QLineEdit>(d, "g_name")->text(), QString::fromUtf16(c.name));
                EXPECT_EQ(ctl<QLineEdit>(d, "gg_name")->text(), QStringLiteral("500g"));
                EXPECT_EQ(ctl<QLineEdit>(d, "g_sccs")->text(), QStringLiteral("某厂 12345"));
                EXPECT_EQ(tewm->text(), QString());
            } else {
                // After the refused codes, the name is still the one from the first scan.
                EXPECT_EQ(ctl<QLineEdit>(d, "g_name")->text(), QStringLiteral("梨"));
                EXPECT_EQ(tewm->text(), QString::fromUtf16(c.scanned));
            }
        }
    };
    {
        DialogRunnerScope scope(std::ref(run));
        gHandOff.listMode = QStringLiteral("spxxgl");
        execGoodsAddDialog(nullptr);
    }

    // "粘贴" of the goods window: a copy with a new number and without the barcode.
    run.answers[QStringLiteral("F_Spxxgl_Add")] = [](QDialog* d) {
        EXPECT_EQ(ctl<QLineEdit>(d, "gc_name")->text(), QStringLiteral("默认类别"));
        EXPECT_EQ(ctl<QLineEdit>(d, "g_name")->text(), QStringLiteral("钢板"));
        EXPECT_EQ(ctl<QLineEdit>(d, "gg_name")->text(), QStringLiteral("8mm"));
        // The copy keeps the source's fields, including C001's unit 个, but gets a new number and
        // an empty g_sptm.
        EXPECT_EQ(ctl<QComboBox>(d, "ComDw")->currentText(), QStringLiteral("个"));
        EXPECT_DOUBLE_EQ(number(d, "g_jj"), 3);
        EXPECT_DOUBLE_EQ(number(d, "g_zdkc"), 7);
        EXPECT_EQ(ctl<QLineEdit>(d, "g_bz")->text(), QStringLiteral("厚"));
        EXPECT_EQ(ctl<QLineEdit>(d, "g_sptm")->text(), QString());
        const QString sn = ctl<QLineEdit>(d, "g_sn")->text();
        EXPECT_FALSE(sn.isEmpty());
        EXPECT_NE(sn, QStringLiteral("C001"));
        click(d, "btnSave");
    };
    {
        DialogRunnerScope scope(std::ref(run));
        // context holds the source id, which makes the add dialog open as a copy of that row.
        gHandOff.context = sourceId;
        execGoodsAddDialog(nullptr);
    }
    // The source and the copy now both exist.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goods where g_name='钢板' and gg_name='8mm'")), 2);

    // From a purchase window the opening stock is hidden and the opening row holds 0.
    run.answers[QStringLiteral("F_Spxxgl_Add")] = [](QDialog* d) {
        // When opened from a purchase window (cgjh), the stock field is hidden.
        EXPECT_FALSE(ctl<QWidget>(d, "g_kc")->isVisibleTo(d));
        chooseCategory(d, QStringLiteral("1000"));
        setText(d, "g_name", QStringLiteral("进货新品"));
        setText(d, "g_sn", QStringLiteral("N001"));
        click(d, "btnSave");
    };
    {
        DialogRunnerScope scope(std::ref(run));
        gHandOff.listMode = QStringLiteral("cgjh");
        gHandOff.newGoods = QStringLiteral("cgjh");
        EXPECT_EQ(execGoodsAddDialog(nullptr), QDialog::Accepted);
    }
    // The new number is handed back through newGoods, as in the first add test.
    EXPECT_EQ(gHandOff.newGoods, QStringLiteral("N001"));
    // The opening row is still written, with quantity 0.
    EXPECT_EQ(rowsText(QStringLiteral("select gl_sl,gl_note from jxc_goodslist where g_sn='N001'")), QStringLiteral("0.0|期初数"));
}

// The category pane creates, renames and deletes through the goods core; the tree itself
// writes nothing.
TEST_F(GoodsDialogTest, CategoryPaneCreatesRenamesAndDeletesCategories)
{
    gHandOff.listMode = QStringLiteral("spxxgl");
    Runner run;
    run.answers[QStringLiteral("F_Spxxgl_Add")] = [this](QDialog* d) {
        click(d, "btnClass");
        auto* tree = ctl<TDbTree>(d, "DBTreeView");
        // The category pane's context menu, whose actions are found by their text below.
        auto* menu = ctl<QMenu>(d, "barPopupMenu");
        // Returns the menu action with the given text, or nullptr when none has that text.
        auto action = [menu](const QString& text) {
            for (QAction* a : menu->actions()) {
                if (a->text() == text)
                    return a;
            }
            return static_cast<QAction*>(nullptr);
        };
        // Key 2 is the category holding the fixture's goods; the new category is created under it.
        ASSERT_TRUE(tree->selectKey(2));
        action(QStringLiteral("创建类别(&X)"))->trigger();
        // The new row's gc_key is read back through its parent, gc_pid 2.
        const QString newKey = value(QStringLiteral("select gc_key from jxc_goodsclass where gc_pid=2"));
        ASSERT_FALSE(newKey.isEmpty());
        // The tree selects the new node, which is named 新类别 until renamed.
        EXPECT_EQ(tree->currentKey().toString(), newKey);
        EXPECT_EQ(tree->currentText(), QStringLiteral("新类别"));

        // The in-place edit ended with Enter: stored with its short code by the core once the
        // view's commit is over, the tree read again without upsetting the view.
        {
            // TQtWarnings collects the Qt warnings issued while it exists, so any complaint about
            // the editor is caught.
            TQtWarnings warnings;
            d->show();
            // The dialog must be shown and active for the in-place editor to get the focus.
            QApplication::setActiveWindow(d);
            action(QStringLiteral("重命名(&Y)"))->trigger();
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(editor, nullptr) << "the in-place editor has the focus";
            editor->selectAll();
            typeText(editor, QStringLiteral("五金"));
            QTest::keyClick(editor, Qt::Key_Return);
            // Two rounds of events let the work queued after the view's commit finish before the
            // checks run.
            QApplication::processEvents();
            QApplication::processEvents();
            // No warning that mentions the editor may appear.
            EXPECT_EQ(warnings.matching(QStringLiteral("editor")), QStringList());
        }
        // The new name is stored with its short code WJ, and the tree shows the new name.
        EXPECT_EQ(rowsText(QStringLiteral("select gc_name,gc_jm from jxc_goodsclass where gc_key=?"), {newKey}),
                  QStringLiteral("五金|WJ"));
        EXPECT_EQ(tree->textOf(newKey.toInt()), QStringLiteral("五金"));

        // The root and the default category cannot be deleted from the menu.
        ASSERT_TRUE(tree->selectKey(1));
        // Emitting contextMenuRequested sets the actions' enabled state for the selected node; the
        // menu is then hidden at once.
        emit tree->contextMenuRequested(QPoint(0, 0));
        EXPECT_FALSE(action(QStringLiteral("删除类别(&Z)"))->isEnabled());
        EXPECT_FALSE(action(QStringLiteral("重命名(&Y)"))->isEnabled());
        menu->hide();
        ASSERT_TRUE(tree->selectKey(newKey.toInt()));
        emit tree->contextMenuRequested(QPoint(0, 0));
        // A new, empty category may be deleted.
        EXPECT_TRUE(action(QStringLiteral("删除类别(&Z)"))->isEnabled());
        menu->hide();
        action(QStringLiteral("删除类别(&Z)"))->trigger();
        // The delete asks first, and then the category is gone.
        EXPECT_EQ(prompt.questions.value(0), QStringLiteral("您确定要删除当前类别吗?"));
        EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goodsclass where gc_pid=2")), 0);

        // A category that holds goods is refused.
        ASSERT_TRUE(tree->selectKey(2));
        // Key 2 holds C001 and C002, so this delete is refused with a message.
        action(QStringLiteral("删除类别(&Z)"))->trigger();
        EXPECT_EQ(prompt.messages.value(0), QStringLiteral("该类别下有商品信息，不能删除！"));
    };
    DialogRunnerScope scope(std::ref(run));
    execGoodsAddDialog(nullptr);
    // Only the root and the default category remain.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goodsclass")), 2);
}

TEST_F(GoodsDialogTest, SalesNewGoodsDialogRoundsWithoutTheNudgeAndHandsTheNumberBack)
{
    Runner run;
    // This is the dialog that execSalesNewGoodsDialog runs.
    run.answers[QStringLiteral("F_Cgjh_Goods_Add")] = [](QDialog* d) {
        // This dialog has no barcode field and no scan box.
        EXPECT_EQ(d->findChild<QWidget*>(QStringLiteral("g_sptm")), nullptr) << "no barcode here";
        EXPECT_EQ(d->findChild<QWidget*>(QStringLiteral("tewm")), nullptr);
        // The color list starts with the entry for adding a new color, and the shelf list opens on
        // index 1, its first shelf.
        EXPECT_EQ(ctl<QComboBox>(d, "comColor")->itemText(0), QStringLiteral("增加新颜色..."));
        EXPECT_EQ(ctl<QComboBox>(d, "comHjxx")->currentIndex(), 1) << "the first shelf";
        chooseCategory(d, QStringLiteral("1000"));
        setText(d, "g_sn", QStringLiteral("C001"));
        setText(d, "g_name", QStringLiteral("赠品杯"));
        // The taken number C001 is refused once, and the dialog stays open so that S001 can be
        // entered.
        click(d, "btnSave");
        setText(d, "g_sn", QStringLiteral("S001"));
        setNumber(d, "g_kc", 4);
        // These are the same 4 and 10.70 as in the add dialog, but 10.70 / 4 is held as a double
        // just below 2.675, so plain rounding to two places gives 2.67 where the add dialog stores
        // 2.68.
        setNumber(d, "tcbze", 10.70);
        click(d, "chkTssp");
        pickComponent(d, "btnAddOld", QStringLiteral("C002"));
        click(d, "btnSave");
    };
    // The line dialog is confirmed unchanged, which gives the component quantity 1.
    run.answers[QStringLiteral("F_Spxxgl_Sele")] = [](QDialog* d) { click(d, "btnOK"); };
    DialogRunnerScope scope(std::ref(run));
    EXPECT_EQ(execSalesNewGoodsDialog(nullptr), QDialog::Accepted);
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("商品编号已经存在，请重新输入！")});
    // The saved number comes back in g_sn rather than in newGoods.
    EXPECT_EQ(gHandOff.g_sn, QStringLiteral("S001"));
    EXPECT_EQ(value(QStringLiteral("select g_pjjj from jxc_goods where g_sn='S001'")), QStringLiteral("2.67"));
    // The opening row has an empty gl_kdrq.
    EXPECT_EQ(rowsText(QStringLiteral("select gl_kdrq,gl_note,gl_kc from jxc_goodslist where g_sn='S001'")),
              QStringLiteral("|期初数|4.0"));
    EXPECT_EQ(rowsText(QStringLiteral("select pl_gsn,pl_sl from jxc_plxx where g_sn='S001'")), QStringLiteral("C002|1.0"));

    // Closed without a save: the slot is empty and nothing is written.
    run.answers[QStringLiteral("F_Cgjh_Goods_Add")] = [](QDialog* d) { setText(d, "g_name", QStringLiteral("不存")); };
    // Closing without a save gives Rejected, an empty g_sn and no new row.
    EXPECT_EQ(execSalesNewGoodsDialog(nullptr), QDialog::Rejected);
    EXPECT_TRUE(gHandOff.g_sn.isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goods where g_name='不存'")), 0);
}

// Barcodes and units are unique across goods, extra units and extra barcodes; each refusal
// keeps the small dialog open and writes nothing.
TEST_F(GoodsDialogTest, ExtraUnitsAndBarcodesRefuseDuplicatesThroughTheirDialogs)
{
    // One step with the small dialogs: which goods dialog opens it, through which button, and what
    // is typed into it.
    struct Case
    {
        const char* opener;  // the goods dialog
        const char* button;  // its list button
        const char* unit;    // unit dialog: the unit chosen ("" = barcode dialog)
        double factor;
        const char* barcode;
        const char16_t* message; // nullptr: saved
    };
    // The cases run in this order inside one goods dialog, and later cases rely on earlier saves:
    // the second 箱 and the second P-1 collide with the third case, and the second T-1 with the one
    // before it.
    const Case cases[] = {
        {"add", "btn_Adddw", "台", 2, "", u"辅助单位不能与主单位重复！"},
        {"add", "btn_Adddw", "箱", 0, "", u"转换系数必须大于0！"},
        {"add", "btn_Adddw", "箱", 6, "P-1", nullptr},
        {"add", "btn_Adddw", "箱", 8, "", u"您添加的单位已经存在，不能重复添加！"},
        {"add", "btn_Adddw", "套", 8, "P-1", u"您添加的商品条码已经存在，不能重复添加！"},
        {"add", "btn_Addtm", "", 0, "", u"商品条码不能为空！"},
        {"add", "btn_Addtm", "", 0, "T-1", nullptr},
        {"add", "btn_Addtm", "", 0, "T-1", u"您添加的商品条码已经存在，不能重复添加！"},
        {"modi", "btn_Adddw", "个", 2, "", u"您添加的单位已经存在，不能重复添加！"},
        {"modi", "btn_Adddw", "箱", 2, "TAKEN-2", u"您添加的商品条码已经存在，不能重复添加！"},
        {"modi", "btn_Adddw", "箱", 10, "BOX-10", nullptr},
        {"modi", "btn_Addtm", "", 0, "TAKEN-1", u"您添加的商品条码已经存在，不能重复添加！"},
        {"modi", "btn_Addtm", "", 0, "TAKEN-2", u"您添加的商品条码已经存在，不能重复添加！"},
        {"modi", "btn_Addtm", "", 0, "BOX-10", u"您添加的商品条码已经存在，不能重复添加！"},
        {"modi", "btn_Addtm", "", 0, "NEW-1", nullptr},
    };
    // Each pass opens one goods dialog and drives all the cases of its kind through it.
    for (const char* opener : {"add", "modi"}) {
        const bool add = QByteArray(opener) == "add";
        Runner run;
        // Set by drive before each button press and read by answerSmall, so each small dialog
        // knows which case it serves.
        const Case* current = nullptr;
        auto answerSmall = [&current, this](QDialog* d) {
            // Cleared so that value(0) below is this small dialog's first message, or empty when
            // it saves.
            prompt.messages.clear();
            if (QByteArray(current->unit).isEmpty()) {
                setText(d, "g_sptm", QString::fromLatin1(current->barcode));
            } else {
                choose(d, "ComDw", QString::fromUtf8(current->unit));
                setNumber(d, "g_zhxs", current->factor);
                setText(d, "g_sptm", QString::fromLatin1(current->barcode));
            }
            click(d, "btnSave");
            const QString expected = current->message ? QString::fromUtf16(current->message) : QString();
            EXPECT_EQ(prompt.messages.value(0), expected) << current->button << " " << current->barcode;
            // The dialog is accepted exactly when the case expects a save.
            EXPECT_EQ(d->result() == QDialog::Accepted, current->message == nullptr);
        };
        run.answers[QStringLiteral("F_Spxxgl_Dw")] = answerSmall;
        run.answers[QStringLiteral("F_Spxxgl_Tm")] = answerSmall;
        auto drive = [&](QDialog* d) {
            // In the add dialog the main unit is set to 台 first, so the first case's 台 collides
            // with it.
            if (add)
                choose(d, "ComDw", QStringLiteral("台"));
            for (const Case& c : cases) {
                if (QByteArray(c.opener) != opener)
                    continue;
                current = &c;
                click(d, c.button);
            }
        };
        run.answers[QStringLiteral("F_Spxxgl_Add")] = drive;
        run.answers[QStringLiteral("F_Spxxgl_Modi")] = drive;
        DialogRunnerScope scope(std::ref(run));
        if (add) {
            gHandOff.listMode = QStringLiteral("spxxgl");
            execGoodsAddDialog(nullptr);
        } else {
            gHandOff.mode = QStringLiteral("C001");
            execGoodsModifyDialog(nullptr);
        }
    }
    // The add dialog was never saved, so its one accepted unit and its one accepted barcode stay
    // behind as admin's pending rows.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goodsdwtmp where a_name='admin'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goodstmp where a_name='admin'")), 1);
    // The modify dialog's small dialogs saved straight into the goods tables: the unit BOX-10, the
    // barcode NEW-1, and the unit's name and factor on C001.
    EXPECT_EQ(rowsText(QStringLiteral("select dw_name,g_sptm from jxc_goodsdw where g_sn='C001' order by id")),
              QStringLiteral("箱|BOX-10"));
    EXPECT_EQ(rowsText(QStringLiteral("select g_sptm from jxc_goodstm where g_sn='C001' order by id")), QStringLiteral("NEW-1"));
    EXPECT_EQ(rowsText(QStringLiteral("select dw_name2,g_zhxs from jxc_goods where g_sn='C001'")), QStringLiteral("箱|10.0"));
}

// Enter is what the clerk (and a barcode scanner, which ends every code with Enter) presses to
// move on: in the goods dialogs, the unit and barcode dialogs it never saves; only F5 and 保存 do.
TEST_F(GoodsDialogTest, EnterMovesOnAndOnlyF5Saves)
{
    const auto focused = [] { return QApplication::focusWidget(); };
    // Shows the dialog and makes it the active window, so that key clicks reach the focused
    // control.
    const auto activate = [](QDialog* d) {
        d->show();
        QApplication::setActiveWindow(d);
        QApplication::processEvents();
    };
    // Enter pressed on whatever has the focus, n times: more than the dialog has fields
    const auto enterEverywhere = [&focused](QDialog* d, int n) {
        // Stops early once the dialog is hidden, so a save triggered by Enter shows up as a hidden
        // dialog rather than as a failure on a missing focus.
        for (int i = 0; i < n && d->isVisible(); ++i) {
            QWidget* w = focused();
            ASSERT_NE(w, nullptr);
            QTest::keyClick(w, Qt::Key_Return);
        }
    };
    const auto goodsNamed = [this](const QString& name) {
        return count(QStringLiteral("select count(*) from jxc_goods where g_name=?"), {name});
    };

    Runner run;
    run.answers[QStringLiteral("F_Spxxgl_Dw")] = [&](QDialog* d) {
        activate(d);
        choose(d, "ComDw", QStringLiteral("箱"));
        setNumber(d, "g_zhxs", 12);
        auto* code = ctl<QLineEdit>(d, "g_sptm");
        // The focus starts in the barcode field, where 690123 is typed.
        code->setFocus();
        typeText(code, QStringLiteral("690123"));
        enterEverywhere(d, 30);
        // Thirty presses of Enter leave the unit dialog open and write no pending unit row.
        EXPECT_TRUE(d->isVisible()) << "Enter saved the unit";
        EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goodsdwtmp where a_name='admin'")), 0);
        // F5, sent to wherever the focus ended, saves and accepts the dialog.
        QTest::keyClick(focused(), Qt::Key_F5);
        EXPECT_EQ(d->result(), QDialog::Accepted);
    };
    run.answers[QStringLiteral("F_Spxxgl_Tm")] = [&](QDialog* d) {
        activate(d);
        auto* code = ctl<QLineEdit>(d, "g_sptm");
        code->setFocus();
        typeText(code, QStringLiteral("690456"));
        // Ten presses are more than the barcode dialog has fields.
        enterEverywhere(d, 10);
        EXPECT_TRUE(d->isVisible()) << "Enter saved the barcode";
        EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goodstmp where a_name='admin'")), 0);
        QTest::keyClick(focused(), Qt::Key_F5);
        EXPECT_EQ(d->result(), QDialog::Accepted);
    };
    run.answers[QStringLiteral("F_Spxxgl_Add")] = [&](QDialog* d) {
        activate(d);
        chooseCategory(d, QStringLiteral("1000"));
        choose(d, "ComDw", QStringLiteral("个"));
        // a scanned code fills the name, the 规格型号 and the origin, and waits for the next
        auto* tewm = ctl<QLineEdit>(d, "tewm");
        tewm->setFocus();
        // The code is typed into the focused scan box and ended with Enter, as a scanner delivers
        // it.
        typeText(focused(), QStringLiteral("x 扫码梨 500g 某厂 12345"));
        QTest::keyClick(focused(), Qt::Key_Return);
        EXPECT_EQ(ctl<QLineEdit>(d, "g_name")->text(), QStringLiteral("扫码梨"));
        EXPECT_EQ(ctl<QLineEdit>(d, "gg_name")->text(), QStringLiteral("500g"));
        EXPECT_EQ(ctl<QLineEdit>(d, "g_sccs")->text(), QStringLiteral("某厂 12345"));
        EXPECT_EQ(tewm->text(), QString());
        // The focus stays on the scan box after the code is taken.
        EXPECT_EQ(focused(), tewm) << "the scan box stays ready for the next code";
        EXPECT_EQ(goodsNamed(QStringLiteral("扫码梨")), 0) << "Enter in the scan box saved the goods";

        // Enter in the bill of materials' search box filters the goods pane and saves nothing
        ctl<QCheckBox>(d, "chkTssp")->click();
        auto* search = ctl<QLineEdit>(d, "tspbh");
        search->setFocus();
        typeText(focused(), QStringLiteral("C00"));
        // Enter in the search box tspbh only filters the goods pane.
        QTest::keyClick(focused(), Qt::Key_Return);
        EXPECT_EQ(goodsNamed(QStringLiteral("扫码梨")), 0) << "Enter in the search box saved the goods";

        // Enter through every field of the dialog
        ctl<QLineEdit>(d, "g_name")->setFocus();
        // Sixty presses of Enter starting from g_name leave the dialog open and save nothing.
        enterEverywhere(d, 60);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(goodsNamed(QStringLiteral("扫码梨")), 0) << "Enter on the last field saved the goods";

        // the unit and barcode dialogs of the second tab
        ctl<QTabWidget>(d, "cxTabs")->setCurrentIndex(1);
        click(d, "btn_Adddw");
        click(d, "btn_Addtm");
        // The unit and barcode dialogs each opened once, and each saved one pending row with F5.
        EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goodsdwtmp where a_name='admin'")), 1) << "F5 saves";
        EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goodstmp where a_name='admin'")), 1) << "F5 saves";

        activate(d);
        // F5 on g_name saves the goods item itself.
        QTest::keyClick(ctl<QLineEdit>(d, "g_name"), Qt::Key_F5);
    };
    {
        DialogRunnerScope scope(std::ref(run));
        gHandOff.listMode = QStringLiteral("spxxgl");
        execGoodsAddDialog(nullptr);
    }
    // Only these three dialogs opened, in this order, so no Enter opened any further dialog.
    EXPECT_EQ(run.opened, (QStringList{QStringLiteral("F_Spxxgl_Add"), QStringLiteral("F_Spxxgl_Dw"), QStringLiteral("F_Spxxgl_Tm")}));
    EXPECT_EQ(goodsNamed(QStringLiteral("扫码梨")), 1) << "F5 saves";
    const QString saved = value(QStringLiteral("select g_sn from jxc_goods where g_name='扫码梨'"));
    // The pending rows saved with F5 are now stored under the new item's number.
    EXPECT_EQ(rowsText(QStringLiteral("select dw_name,g_zhxs,g_sptm from jxc_goodsdw where g_sn=?"), {saved}),
              QStringLiteral("箱|12.0|690123"));
    EXPECT_EQ(value(QStringLiteral("select g_sptm from jxc_goodstm where g_sn=?"), {saved}), QStringLiteral("690456"));

    // the modify dialog: Enter through every field changes nothing; F5 saves
    run.answers[QStringLiteral("F_Spxxgl_Modi")] = [&](QDialog* d) {
        activate(d);
        auto* name = ctl<QLineEdit>(d, "g_name");
        name->setFocus();
        name->selectAll();
        // The name is changed, then Enter is pressed through every field.
        typeText(focused(), QStringLiteral("钢板改"));
        enterEverywhere(d, 60);
        EXPECT_TRUE(d->isVisible()) << "Enter saved the goods";
        EXPECT_EQ(goodsNamed(QStringLiteral("钢板改")), 0);
        QTest::keyClick(focused(), Qt::Key_F5);
    };
    {
        DialogRunnerScope scope(std::ref(run));
        gHandOff.mode = QStringLiteral("C001");
        // Opens the modify dialog for C001 as if called from the goods window.
        gHandOff.callerForm = QStringLiteral("spxxgl_modi");
        EXPECT_EQ(execGoodsModifyDialog(nullptr), QDialog::Accepted);
    }
    // Only the F5 saved the new name.
    EXPECT_EQ(goodsNamed(QStringLiteral("钢板改")), 1);
}

TEST_F(GoodsDialogTest, ModifyDialogRenamesTheNumberAndLeavesStockItCannotEdit)
{
    // C001 has stock 5 and one movement row, and the dialog is expected to disable g_kc because of
    // that row.
    execSql(QStringLiteral("update jxc_goods set g_kc=5 where g_sn='C001'"));
    execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,gl_sl,gl_kc) "
                           "values ('cj','CJ26121210001','2026-12-12','C001','钢板',5,5)"));
    // C002 lists C001 as a component, to check that the rename reaches jxc_plxx.
    execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,a_name) values ('C002','C001',3,'admin')"));
    gHandOff.mode = QStringLiteral("C001");
    gHandOff.callerForm = QStringLiteral("spxxgl_modi");
    Runner run;
    run.answers[QStringLiteral("F_Spxxgl_Modi")] = [this](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("修改商品"));
        EXPECT_EQ(ctl<QLineEdit>(d, "g_name")->text(), QStringLiteral("钢板"));
        EXPECT_EQ(ctl<QLineEdit>(d, "gc_name")->text(), QStringLiteral("默认类别"));
        // While the dialog is open, context holds C001; after the save it is cleared.
        EXPECT_EQ(gHandOff.context, QStringLiteral("C001"));
        EXPECT_FALSE(ctl<QWidget>(d, "g_kc")->isEnabled()) << "the goods has document movements";
        EXPECT_EQ(d->findChild<QWidget*>(QStringLiteral("tewm")), nullptr);
        setText(d, "g_sn", QStringLiteral("C002"));
        click(d, "btnSave");
        // C002 is taken, so the rename is refused.
        EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("商品编号已存在！")});
        // Another operator posts stock while the dialog is open.
        execSql(QStringLiteral("update jxc_goods set g_kc=9 where g_sn='C001'"));
        // The stock was changed to 9 while the dialog was open, and the save keeps 9 rather than
        // the 5 the dialog showed.
        setText(d, "g_sn", QStringLiteral("C009"));
        setText(d, "g_name", QStringLiteral("钢板B"));
        click(d, "btnSave");
    };
    DialogRunnerScope scope(std::ref(run));
    EXPECT_EQ(execGoodsModifyDialog(nullptr), QDialog::Accepted);
    // mode comes back holding the new number.
    EXPECT_EQ(gHandOff.mode, QStringLiteral("C009")) << "the goods window finds the goods again by it";
    EXPECT_TRUE(gHandOff.context.isEmpty());
    EXPECT_EQ(rowsText(QStringLiteral("select g_name,g_kc from jxc_goods where g_sn='C009'")), QStringLiteral("钢板B|9.0"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goods where g_sn='C001'")), 0);
    // The new number and the new name reach the movement row, and the new number reaches the
    // component line.
    EXPECT_EQ(value(QStringLiteral("select g_name from jxc_goodslist where gl_djh='CJ26121210001'")), QStringLiteral("钢板B"));
    EXPECT_EQ(value(QStringLiteral("select g_sn from jxc_goodslist where gl_djh='CJ26121210001'")), QStringLiteral("C009"));
    EXPECT_EQ(value(QStringLiteral("select pl_gsn from jxc_plxx where g_sn='C002'")), QStringLiteral("C009"));
    // No qc opening row is written, because the stock field is disabled.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goodslist where gl_flag='qc'")), 0)
        << "no opening row while the stock is not editable";
    // One log entry records the goods item's former data under C001.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_log where log_note like '修改商品，原商品信息，编号：C001%'")), 1);
}

TEST_F(GoodsDialogTest, BillOfMaterialsLineDialogRefusals)
{
    // C002 becomes a product with one line: C001 × 2.5.
    execSql(QStringLiteral("update jxc_goods set g_tssp=1 where g_sn='C002'"));
    execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,a_name) values ('C002','C001',2.5,'admin')"));
    gHandOff.mode = QStringLiteral("C002");
    Runner run;
    // Answers for the line dialog, used in the order the dialogs open.
    QList<std::function<void(QDialog*)>> lines = {
        [this](QDialog* d) { // the goods itself
            // The first pick is C002 itself, which is refused; a quantity of 0 is then refused
            // too.
            click(d, "btnOK");
            EXPECT_EQ(prompt.messages.takeFirst(), QStringLiteral("该配料信息不能加入！"));
            setNumber(d, "tsl", 0);
            click(d, "btnOK");
            EXPECT_EQ(prompt.messages.takeFirst(), QStringLiteral("配料数量必须大于0，重新输入！"));
        },
        [this](QDialog* d) { // already a component
            // C001 is already a component.
            click(d, "btnOK");
            EXPECT_EQ(prompt.messages.takeFirst(), QStringLiteral("配料信息已存在，不能加入！"));
        },
        [](QDialog* d) { // "修改" of the line: shows 2.5, confirmed unchanged keeps it
            // btnModi opens the same dialog, titled for a change and showing 2.5; confirming it
            // unchanged keeps 2.5.
            EXPECT_EQ(d->windowTitle(), QStringLiteral("修改配料"));
            EXPECT_DOUBLE_EQ(number(d, "tsl"), 2.5);
            click(d, "btnOK");
        },
    };
    run.answers[QStringLiteral("F_Spxxgl_Sele")] = [&lines](QDialog* d) { lines.takeFirst()(d); };
    run.answers[QStringLiteral("F_Spxxgl_Modi")] = [](QDialog* d) {
        // Because C002 has g_tssp 1, the modify dialog shows the group and the existing line when
        // it opens.
        EXPECT_TRUE(ctl<QWidget>(d, "RzGroupBox_Pl")->isVisibleTo(d));
        EXPECT_EQ(ctl<TGrid>(d, "cxGrid1")->rowCount(), 1);
        pickComponent(d, "btnAddOld", QStringLiteral("C002"));
        pickComponent(d, "btnAddOld", QStringLiteral("C001"));
        click(d, "btnModi");
        click(d, "btnExit");
    };
    DialogRunnerScope scope(std::ref(run));
    execGoodsModifyDialog(nullptr);
    // All three line dialogs were opened.
    EXPECT_TRUE(lines.isEmpty());
    // After all three, C002 still has its single line with 2.5.
    EXPECT_EQ(rowsText(QStringLiteral("select pl_gsn,pl_sl from jxc_plxx where g_sn='C002' order by id")),
              QStringLiteral("C001|2.5"));
}

// A camera frame stands in for the system camera.
class FakeCamera : public IGoodsCamera
{
public:
    bool available() const override { return true; }
    void start() override {}
    void stop() override {}
    QImage capture() override
    {
        // Each capture returns a 64 × 48 dark green frame, a valid image for the picture dialog to
        // store.
        QImage frame(64, 48, QImage::Format_RGB32);
        frame.fill(Qt::darkGreen);
        return frame;
    }
};

TEST_F(GoodsDialogTest, PicturesFromTheCameraAndFromAFile)
{
    // Without a camera "拍照" says so and the picture dialog's button stays off.
    setGoodsCameraFactory([](QWidget*) { return std::unique_ptr<IGoodsCamera>(); });
    // The factory set above returns an empty pointer, so there is no camera.
    gHandOff.mode = QStringLiteral("C001");
    Runner run;
    // btnRPz is the modify dialog's camera action.
    run.answers[QStringLiteral("F_Spxxgl_Modi")] = [](QDialog* d) { ctl<QAction>(d, "btnRPz")->trigger(); };
    {
        DialogRunnerScope scope(std::ref(run));
        execGoodsModifyDialog(nullptr);
    }
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("不能拍照，请检查摄像头！")});
    // Without a camera, the picture dialog F_Spxxgl_Pic is not opened at all.
    EXPECT_FALSE(run.opened.contains(QStringLiteral("F_Spxxgl_Pic")));
    {
        TF_Spxxgl_Pic pic;
        // Built directly while the factory gives no camera, the picture dialog keeps btnGet
        // disabled.
        EXPECT_FALSE(ctl<QAbstractButton>(&pic, "btnGet")->isEnabled());
    }

    // With a camera: the photo is stored as picture/C001.jpg, and shown.
    setGoodsCameraFactory([](QWidget*) { return std::make_unique<FakeCamera>(); });
    prompt.messages.clear();
    gHandOff.mode = QStringLiteral("C001");
    run.answers[QStringLiteral("F_Spxxgl_Pic")] = [](QDialog* d) {
        // While the picture dialog is open, picFile holds the bare number with no extension.
        EXPECT_EQ(gHandOff.picFile, QStringLiteral("C001"));
        click(d, "btnGet");
        click(d, "btnSave");
    };
    run.answers[QStringLiteral("F_Spxxgl_Modi")] = [](QDialog* d) {
        ctl<QAction>(d, "btnRPz")->trigger();
        // After the picture dialog, the modify dialog shows the new picture.
        EXPECT_FALSE(ctl<QLabel>(d, "Image_Pic")->pixmap().isNull());
    };
    {
        DialogRunnerScope scope(std::ref(run));
        execGoodsModifyDialog(nullptr);
    }
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_TRUE(goodsPictureExists(QStringLiteral("C001")));
    // The stored file reads as JPEG.
    EXPECT_EQ(QImageReader(goodsPicturePath(QStringLiteral("C001"))).format(), QByteArray("jpeg"));

    // "浏览" in the add dialog: a PNG is stored as the new goods' JPEG at save.
    QTemporaryDir dir;
    // A PNG with an upper-case extension, so the stored file must be a conversion to JPEG.
    const QString png = dir.filePath(QStringLiteral("Shot.PNG"));
    QImage(32, 32, QImage::Format_RGB32).save(png, "PNG");
    FileDialogScope files;
    // The next file dialog is answered with this PNG.
    files.answers << TFileChoice{true, png, 1};
    gHandOff.listMode = QStringLiteral("spxxgl");
    run.answers[QStringLiteral("F_Spxxgl_Add")] = [&png](QDialog* d) {
        chooseCategory(d, QStringLiteral("1000"));
        setText(d, "g_sn", QStringLiteral("P001"));
        setText(d, "g_name", QStringLiteral("相框"));
        ctl<QAction>(d, "btnRLl")->trigger();
        // btnRLl puts the chosen path into tpic; the picture is stored only when the item is
        // saved.
        EXPECT_EQ(ctl<QLineEdit>(d, "tpic")->text(), png);
        click(d, "btnSave");
    };
    {
        DialogRunnerScope scope(std::ref(run));
        execGoodsAddDialog(nullptr);
    }
    EXPECT_EQ(QImageReader(goodsPicturePath(QStringLiteral("P001"))).format(), QByteArray("jpeg"));
    // No jxc.bmp is left behind in the picture folder.
    EXPECT_FALSE(QFile::exists(pictureFolderFile(QStringLiteral("jxc.bmp"))));

    // The viewer says when there is no picture.
    prompt.messages.clear();
    // A picture name with no file behind it.
    gHandOff.picFile = QStringLiteral("NONE.jpg");
    {
        DialogRunnerScope scope(std::ref(run));
        execGoodsPictureViewer(nullptr);
    }
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("图片不存在！")});
    gHandOff.picFile = QStringLiteral("C001.jpg");
    TF_Spxxgl_Pic2 viewer;
    // A viewer built for C001.jpg finds the picture stored above.
    EXPECT_TRUE(viewer.hasPicture());
}

} // namespace

// The empty category field shows its hint whole ("请点击红色按钮,选择商品分类!"), at 8号 and 10号.
TEST_F(GoodsDialogTest, TheCategoryFieldShowsItsHintWhole)
{
    // Font sizes 8 and 10 are set through gParams.fontSize, each with its own add dialog.
    for (int size : {8, 10}) {
        SCOPED_TRACE(size);
        gParams.fontSize = size;
        Runner run;
        int checked = 0;
        run.answers[QStringLiteral("F_Spxxgl_Add")] = [&](QDialog* d) {
            d->show();
            QApplication::processEvents();
            auto* category = ctl<QLineEdit>(d, "gc_name");
            // The field is cleared so that its placeholder is what is shown.
            category->clear();
            QApplication::processEvents();
            // The room is the field's width minus 2 × 4 and both text margins, and the hint's
            // advance in the field's font must fit within it.
            const int room = category->width() - 2 * 4 - category->textMargins().left() - category->textMargins().right();
            EXPECT_GE(room, category->fontMetrics().horizontalAdvance(category->placeholderText()))
                << category->width();
            // checked confirms that the answer ran once for each size.
            ++checked;
        };
        DialogRunnerScope scope(std::ref(run));
        execGoodsAddDialog(nullptr);
        EXPECT_EQ(checked, 1);
    }
    // The program font size is reset, so later tests start from the default.
    applyProgramFontSize(kDefaultFontSize);
}

namespace {

// The dialog as an active window, so that keys reach the control with the focus.
void activate(QDialog* d)
{
    // The same steps as the lambda in EnterMovesOnAndOnlyF5Saves, for the tests below.
    d->show();
    QApplication::setActiveWindow(d);
    QApplication::processEvents();
}

void pressKey(int key)
{
    // The key goes to the widget with the focus, which needs the dialog to be active.
    QWidget* to = QApplication::focusWidget();
    ASSERT_NE(to, nullptr);
    QTest::keyClick(to, Qt::Key(key));
}

// A goods item whose unit is not (or no longer) in the unit list keeps it when it is modified: the
// box shows it, and a unit list left without a pick (the box emptied by "增加新单位...") keeps it
// too, for the goods and for its ledger rows.
TEST_F(GoodsDialogTest, ModifyKeepsAUnitTheUnitListLacks)
{
    // C001's unit 瓶 is not one of the units the fixture adds, and the movement row added next uses
    // 瓶 too.
    execSql(QStringLiteral("update jxc_goods set dw_name='瓶' where g_sn='C001'"));
    execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,dw_name,gl_sl,gl_kc) "
                           "values ('cj','CJ26121210001','2026-12-12','C001','钢板','瓶',5,5)"));
    // The unit list opener returns an empty string, as when the list is closed without a pick.
    setGoodsDictListOpener([](QWidget*, TGoodsDict) { return QString(); });
    // Two passes: first with the box as it opened, then with the box emptied through the list.
    for (const bool throughTheList : {false, true}) {
        SCOPED_TRACE(throughTheList ? "unit list left without a pick" : "as it opened");
        gHandOff.mode = QStringLiteral("C001");
        gHandOff.callerForm = QStringLiteral("spxxgl_modi");
        Runner run;
        run.answers[QStringLiteral("F_Spxxgl_Modi")] = [&](QDialog* d) {
            activate(d);
            auto* unit = ctl<QComboBox>(d, "ComDw");
            EXPECT_EQ(unit->currentText(), QStringLiteral("瓶"));
            auto* name = ctl<QLineEdit>(d, "g_name");
            name->setFocus();
            name->selectAll();
            typeText(name, throughTheList ? QStringLiteral("钢板C") : QStringLiteral("钢板B"));
            if (throughTheList) {
                unit->setFocus();
                // Home moves the box to its first entry, which opens the unit list; the box is
                // then empty.
                pressKey(Qt::Key_Home); // "增加新单位..."
                EXPECT_EQ(unit->currentText(), QString());
            }
            // F5 saves from the unit box.
            pressKey(Qt::Key_F5);
        };
        DialogRunnerScope scope(std::ref(run));
        EXPECT_EQ(execGoodsModifyDialog(nullptr), QDialog::Accepted);
        // In both passes the goods row keeps 瓶, and so does the movement row checked next.
        EXPECT_EQ(rowsText(QStringLiteral("select g_name,dw_name from jxc_goods where g_sn='C001'")),
                  throughTheList ? QStringLiteral("钢板C|瓶") : QStringLiteral("钢板B|瓶"));
        EXPECT_EQ(value(QStringLiteral("select dw_name from jxc_goodslist where gl_djh='CJ26121210001'")), QStringLiteral("瓶"));
    }
    // The default list opener is restored.
    setGoodsDictListOpener({});
}

// A goods number may hold any character a file name in the picture folder can: the number proposed
// from "螺丝M6*20" is saved, and its picture is a file of that folder. Only a separator, ".." or a
// leading "." is refused, the message saying so.
TEST_F(GoodsDialogTest, NumbersAreRefusedOnlyForWhatWouldLeaveThePictureFolder)
{
    execSql(QStringLiteral("update jxc_xtcs set cs_pyjm=1"));
    loadSystemParameters();
    gHandOff.listMode = QStringLiteral("spxxgl");
    Runner run;
    run.answers[QStringLiteral("F_Spxxgl_Add")] = [this](QDialog* d) {
        activate(d);
        chooseCategory(d, QStringLiteral("1000"));
        // Numbers that are refused: a backslash path, a leading dot, a ".." inside a name, and a
        // slash.
        for (const char* refused : {"..\\x", ".x", "x..y", "a/b"}) {
            setText(d, "g_name", QStringLiteral("扳手"));
            setText(d, "g_sn", QString::fromLatin1(refused));
            // The focus is put on g_name before F5, so the key reaches the dialog with the number
            // already typed.
            ctl<QLineEdit>(d, "g_name")->setFocus();
            pressKey(Qt::Key_F5);
        }
        // Four refusals, each with the same message.
        EXPECT_EQ(prompt.messages, QStringList(4, QStringLiteral("商品编号将作为商品图片的文件名，不能包含“/”、“\\”或“..”，也不能以“.”开头！")));
        auto* name = ctl<QLineEdit>(d, "g_name");
        name->setFocus();
        name->selectAll();
        typeText(name, QStringLiteral("螺丝M6*20"));
        // The proposed number puts the short code LS in front of the typed M6*20, and the * is
        // allowed.
        EXPECT_EQ(ctl<QLineEdit>(d, "g_sn")->text(), QStringLiteral("LSM6*20"));
        pressKey(Qt::Key_F5);
    };
    DialogRunnerScope scope(std::ref(run));
    EXPECT_EQ(execGoodsAddDialog(nullptr), QDialog::Accepted);
    EXPECT_EQ(value(QStringLiteral("select g_name from jxc_goods where g_sn='LSM6*20'")), QStringLiteral("螺丝M6*20"));
    const QString picture = goodsPicturePath(QStringLiteral("LSM6*20"));
    // The picture path for this number stays inside the picture folder under the program path and
    // is named LSM6*20.jpg.
    EXPECT_EQ(QFileInfo(picture).absoluteDir(), QDir(programPath(QStringLiteral("picture"))));
    EXPECT_EQ(QFileInfo(picture).fileName(), QStringLiteral("LSM6*20.jpg"));
}

} // namespace
