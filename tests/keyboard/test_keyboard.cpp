// The windows driven from the keyboard alone, as a clerk at a till works them: every key goes to
// the control that has the focus (QApplication::focusWidget()), so a key that lands nowhere or
// in the wrong control shows as a failure. Dialogs are shown and driven the same way through the
// dialog runner; questions are answered by the test prompt.
#include "keyboard_kit.h"

#include "basicdata/partnerwin.h"
#include "basicdata/spxxgl.h"
#include "common/gui/typing.h"
#include "core/db/dbo.h"
#include "core/admin/session.h"
#include "forms/goodspicker.h"
#include "forms/linedialog.h"
#include "inbound/cgjh.h"
#include "inbound/scrk.h"
#include "outbound/bmly.h"
#include "outbound/spxs.h"
#include "shell/admin/xtsd.h"
#include "stock/kccx.h"
#include "core/basicdata/goodsdict.h"
#include "widgets/dbtree.h"
#include "widgets/grid.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace kbd;

// The fixture sets cs_barcode to 1, so the scan box first describes repeated scans being added up;
// later in the test the parameter is set to 0 and the texts must change with it.
TEST_F(KeyboardTest, TheScanBoxIsReadyForTheNextScanAndTellsHowRepeatsCount)
{
    // Cost 5, sale 9, barcode 6901; the code 6999 below matches no goods item.
    goods(QStringLiteral("A"), 5, 9, QStringLiteral("6901"));
    TF_Cgjh w;
    activate(&w);
    auto* box = w.findChild<QLineEdit*>(QStringLiteral("tSptm"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(focused(), box);
    EXPECT_TRUE(box->placeholderText().contains(QStringLiteral("累加")));
    EXPECT_TRUE(box->toolTip().contains(QStringLiteral("同一条码重复扫描时数量自动累加：已启用")));

    // a refused code stays selected, so the next scan replaces it
    scanKeys(QStringLiteral("6999"));
    // prompt.messages records each message shown, so the refusal is the first and only entry here.
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("没有找到与该条码匹配的商品，请检查！"));
    EXPECT_EQ(focused(), box);
    EXPECT_EQ(box->selectedText(), QStringLiteral("6999"));
    // Because 6999 stayed selected, typing 6901 replaces it; had it been appended, the box would
    // hold 69996901, be refused again and add a second message.
    scanKeys(QStringLiteral("6901"));
    EXPECT_EQ(prompt.messages.size(), 1) << "the second scan was appended to the refused one";
    EXPECT_EQ(w.entryGrid()->rowCount(), 1);
    // a taken code goes
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_EQ(focused(), box);
    // The same code a second time with the parameter on adds no row: the one line goes from
    // quantity 1 to 2.
    scanKeys(QStringLiteral("6901"));
    EXPECT_EQ(w.entryGrid()->rowCount(), 1);
    EXPECT_EQ(w.entryGrid()->text(0, QStringLiteral("jh_sl")), QStringLiteral("2"));

    // with the parameter off the box says that each scan makes a line
    setParam(QStringLiteral("cs_barcode"), 0);
    // The window is reactivated so that the placeholder and tooltip checked next are expected to
    // show the new parameter value.
    w.formActivate();
    EXPECT_TRUE(box->placeholderText().contains(QStringLiteral("新增一行")));
    EXPECT_TRUE(box->toolTip().contains(QStringLiteral("未启用")));
    scanKeys(QStringLiteral("6901"));
    EXPECT_EQ(w.entryGrid()->rowCount(), 2);
    // The scans stored their lines in jxc_jhsp, so the grid is closed and the table emptied before
    // the test ends.
    w.entryGrid()->close();
    execSql(QStringLiteral("delete from jxc_jhsp"));
}

TEST_F(KeyboardTest, EnterAfterACellGoesDownTheSameColumn)
{
    // Three goods with barcodes 69A, 69B and 69C, one scan each below, give three lines.
    for (const char* g : {"A", "B", "C"})
        goods(QLatin1String(g), 5, 9, QStringLiteral("69") + QLatin1String(g));
    TF_Cgjh w;
    activate(&w);
    for (const char* g : {"A", "B", "C"})
        scanKeys(QStringLiteral("69") + QLatin1String(g));
    TGrid* lines = w.entryGrid();
    ASSERT_EQ(lines->rowCount(), 3);
    // the newest line may come first: the quantities are read by goods
    lines->setFocus();
    // setFocus on the TGrid itself must end on its table view, where the keys are then sent.
    EXPECT_EQ(focused(), lines->view()) << "a grid focused by code passes the focus to its rows";
    const int qtyCol = lines->columnIndex(QStringLiteral("jh_sl"));
    ASSERT_GE(qtyCol, 0);
    // The walk starts in the quantity column of row 0, whatever goods that row holds.
    lines->view()->setCurrentIndex(lines->view()->model()->index(0, qtyCol));
    // The goods code of each row is recorded, so each row's expected quantity can be matched to
    // its goods in the database.
    QStringList order;
    for (int r = 0; r < 3; ++r)
        order << lines->text(r, QStringLiteral("g_sn"));
    // Each typed digit goes into the current quantity cell and Enter must leave the cursor in the
    // same column, one row lower.
    for (const char* qty : {"4", "6", "8"}) {
        type(QLatin1String(qty));
        press(Qt::Key_Return);
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(lines->view()->currentIndex().column(), qtyCol) << "after " << qty;
    }
    // Three Enters from row 0: the first goes to row 1, the second to row 2, and the third leaves
    // the cursor on the last row, 2.
    EXPECT_EQ(lines->view()->currentIndex().row(), 2);
    // "468".mid(i, 1) gives 4, 6 and 8 for rows 0 to 2; reading jh_sl from jxc_jhsp shows that
    // each Enter also stored the edit, e.g. the goods on row 0 must hold 4.
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(getSqlValue(QStringLiteral("select jh_sl from jxc_jhsp where g_sn=?"), {order.at(i)}).toDouble(),
                         QStringLiteral("468").mid(i, 1).toDouble())
            << order.at(i).toStdString();
    execSql(QStringLiteral("delete from jxc_jhsp"));
    lines->close();
}

TEST_F(KeyboardTest, QuestionsThatLetTheStockGoNegativeDefaultToNo)
{
    // No opening stock is added here, so selling one unit of A leaves the stock below the quantity
    // sold and the question is asked.
    goods(QStringLiteral("A"), 5, 9, QStringLiteral("6901"));
    setParam(QStringLiteral("cs_barcode"), 0);
    TF_Spxs w;
    activate(&w);
    scanKeys(QStringLiteral("6901"));
    ASSERT_FALSE(prompt.questions.isEmpty());
    EXPECT_EQ(prompt.questions.last(), QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?"));
    // value() on an empty list gives an empty string, so with no destructive question recorded the
    // comparison fails instead of reading out of range.
    EXPECT_EQ(prompt.destructive.value(prompt.destructive.size() - 1), prompt.questions.last())
        << "asked with 是 as the default button";
    execSql(QStringLiteral("delete from jxc_lsxssp"));
    w.entryGrid()->close();
}

TEST_F(KeyboardTest, TheScreenLockOpensWithEnterAfterTheRightPassword)
{
    TF_Xtsd lock;
    activate(&lock);
    ASSERT_EQ(focusName(), QStringLiteral("tpwd"));
    type(QStringLiteral("wrong"));
    press(Qt::Key_Return);
    // value(0) reads the first message without going out of range when none was shown.
    EXPECT_EQ(prompt.messages.value(0), QStringLiteral("用户密码错误，请重新输入！"));
    EXPECT_TRUE(lock.isVisible());
    EXPECT_EQ(focusName(), QStringLiteral("tpwd"));
    // the fixture's administrator has no password
    press(Qt::Key_Return);
    EXPECT_FALSE(lock.isVisible());
    EXPECT_EQ(lock.result(), QDialog::Accepted);
}

TEST_F(KeyboardTest, TheListsAddWithF8AndModifyWithF9AndTheTreeMenuOpensFromKeys)
{
    {
        TF_Ghsgl suppliers;
        activate(&suppliers);
        // KeyRunner drives each dialog by its object name through the handler given to on(), and
        // seen lists the names in the order the dialogs opened.
        KeyRunner run;
        run.on(QStringLiteral("F_Ghsgl_Add"), [](QDialog* d) { press(Qt::Key_Escape); EXPECT_FALSE(d->isVisible()); });
        run.on(QStringLiteral("F_Ghsgl_Modi"), [](QDialog* d) { press(Qt::Key_Escape); EXPECT_FALSE(d->isVisible()); });
        // The window is made active before each key so that F8 and then F9 reach the list after
        // the previous dialog has closed.
        QApplication::setActiveWindow(&suppliers);
        press(Qt::Key_F8);
        QApplication::setActiveWindow(&suppliers);
        press(Qt::Key_F9);
        EXPECT_EQ(run.seen, (QStringList{QStringLiteral("F_Ghsgl_Add"), QStringLiteral("F_Ghsgl_Modi")}));
        EXPECT_TRUE(suppliers.findChild<QPushButton*>(QStringLiteral("btn_Add"))->toolTip().contains(QStringLiteral("F8")));
    }
    {
        TF_Spxxgl list;
        activate(&list);
        KeyRunner run;
        run.on(QStringLiteral("F_Spxxgl_Add"), [](QDialog*) { press(Qt::Key_Escape); });
        press(Qt::Key_F8);
        EXPECT_EQ(run.seen, QStringList{QStringLiteral("F_Spxxgl_Add")});
        QApplication::setActiveWindow(&list);
        auto* tree = list.findChild<TDbTree*>();
        ASSERT_NE(tree, nullptr);
        // Both the Menu key and Shift+F10 must open a QMenu on the tree; each menu is closed
        // before the next key.
        for (const auto& [key, mods] : {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
            // The focus is put back on the tree each round, since the closed menu may have held
            // it.
            tree->setFocus();
            press(key, mods);
            QApplication::processEvents();
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr) << "no menu after key " << key;
            menu->close();
        }
    }
}

// One purchase receipt, one sale and one department issue, from opening the window to the
// audit, keys only: the receipt dated yesterday from the calendar and audited alone from its
// menu among the pending, the department found by typing in its chooser.
TEST_F(KeyboardTest, APurchaseAndASaleFromTheKeyboardAlone)
{
    goods(QStringLiteral("A"), 5, 9, QStringLiteral("6901"));
    goods(QStringLiteral("B"), 8, 15, QStringLiteral("6902"));
    // another clerk's receipt waits too, and stays pending
    const QString other = newReceipt(dayText(-3), kSupplier, {{QStringLiteral("A"), 7, 5}});

    // ---- purchase receipt: supplier from the panel, goods from the picker, save, audit
    {
        TF_Cgjh w;
        activate(&w);
        EXPECT_EQ(focusName(), QStringLiteral("tSptm"));
        // Shift+Tab through the focus chain back to the supplier box; the assert stops the test if
        // tabTo reports failure.
        ASSERT_TRUE(tabTo(QStringLiteral("tghs"), true));
        type(kSupplier);
        // Typing the supplier code alone opens the partner panel, and Enter takes the match and
        // writes the supplier's name into the box.
        ASSERT_TRUE(w.partnerPanelOpen());
        press(Qt::Key_Return);
        EXPECT_FALSE(w.partnerPanelOpen());
        EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("tghs"))->text(), QStringLiteral("宁波紧固件制造厂"));
        EXPECT_EQ(focusName(), QStringLiteral("tSptm")) << "after the supplier the goods come next";

        KeyRunner run;
        // The goods picker: the search finds B, Enter moves to the goods grid, and the next Enter
        // puts B in the basket and opens the line dialog, whose handler below runs before this one
        // continues.
        run.on(QStringLiteral("F_Cgjh_Add"), [](QDialog* d) {
            EXPECT_EQ(focusName(), QStringLiteral("tkey"));
            type(QStringLiteral("B"));
            press(Qt::Key_Return); // the search field hands over to the goods
            auto* picker = static_cast<TGoodsPicker*>(d);
            EXPECT_EQ(focused(), picker->goodsGrid()->view());
            EXPECT_EQ(picker->goodsGrid()->currentText(QStringLiteral("g_sn")), QStringLiteral("B"));
            press(Qt::Key_Return); // takes it: the line dialog
            EXPECT_EQ(picker->basketGrid()->rowCount(), 1);
            EXPECT_EQ(focusName(), QStringLiteral("tkey")) << "the search takes the focus again";
            // with the last search selected: the next one typed replaces it
            EXPECT_EQ(picker->searchEdit()->selectedText(), QStringLiteral("B"));
            type(QStringLiteral("Z"));
            EXPECT_EQ(picker->searchEdit()->text(), QStringLiteral("Z"));
            press(Qt::Key_F5);
            EXPECT_FALSE(d->isVisible());
        });
        // The line dialog opens on the quantity; 12 is typed, and at most ten Enters are sent so a
        // dialog that never closes cannot hang the test.
        run.on(QStringLiteral("F_Cgjh_Sele"), [](QDialog* d) {
            EXPECT_EQ(focusName(), QStringLiteral("tsl"));
            type(QStringLiteral("12"));
            // Enter walks the fields and confirms on the last one
            for (int i = 0; i < 10 && d->isVisible(); ++i)
                press(Qt::Key_Return);
            EXPECT_FALSE(d->isVisible());
            EXPECT_EQ(d->result(), QDialog::Accepted);
        });
        // F2 opens the picker, so the picker and then its line dialog must both have been seen, in
        // that order.
        press(Qt::Key_F2);
        ASSERT_EQ(run.seen, (QStringList{QStringLiteral("F_Cgjh_Add"), QStringLiteral("F_Cgjh_Sele")}));
        ASSERT_EQ(w.entryGrid()->rowCount(), 1);
        // The scan adds A with quantity 1 beside B with 12, giving two lines.
        scanKeys(QStringLiteral("6901"));
        ASSERT_EQ(w.entryGrid()->rowCount(), 2);

        // the goods came yesterday: the date from the calendar, by keys
        ASSERT_TRUE(tabTo(QStringLiteral("dateCg"), true));
        // Alt+Down opens the calendar on today's date, Left moves one day back and Enter takes it,
        // so the saved date must equal dayText(-1).
        press(Qt::Key_Down, Qt::AltModifier);
        ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "no calendar";
        press(Qt::Key_Left);
        press(Qt::Key_Return);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(focusName(), QStringLiteral("dateCg"));
        press(Qt::Key_Tab);

        // The number is read before F5, because the save empties the window for the next document.
        const QString number = w.entryNumber();
        press(Qt::Key_F5);
        // j_status is 0 for a saved receipt that waits for its audit and becomes 1 once audited,
        // as checked further down.
        EXPECT_EQ(getSqlValue(QStringLiteral("select j_jhrq from jxc_jhd where gl_djh=? and j_status=0"), {number}),
                  dayText(-1));
        EXPECT_EQ(focusName(), QStringLiteral("tSptm")) << "a new document starts at the scan box";

        // audited alone among the pending: to its row, its menu from the keys, the audit dialog
        press(Qt::Key_Tab, Qt::ControlModifier);
        ASSERT_EQ(w.tabs()->currentIndex(), 1);
        EXPECT_EQ(focused(), w.pendingGrid()->view());
        ASSERT_EQ(w.pendingGrid()->rowCount(), 2);
        // The row order of the two pending receipts is not assumed: Down is pressed at most twice
        // until the current row carries this receipt's number.
        for (int i = 0; i < 2 && w.pendingGrid()->currentText(QStringLiteral("gl_djh")) != number; ++i)
            press(Qt::Key_Down);
        ASSERT_EQ(w.pendingGrid()->currentText(QStringLiteral("gl_djh")), number);
        KeyRunner audit;
        audit.on(QStringLiteral("F_Cgjh_Check"), [](QDialog* d) {
            EXPECT_EQ(focusName(), QStringLiteral("tsfje")) << "the audit opens on the amount paid";
            press(Qt::Key_F5);
            EXPECT_FALSE(d->isVisible());
        });
        // The Menu key opens the row's menu and its accelerator W opens the audit dialog, which F5
        // confirms.
        press(Qt::Key_Menu);
        ASSERT_NE(qobject_cast<QMenu*>(QApplication::activePopupWidget()), nullptr) << "no menu";
        press(Qt::Key_W); // 单据审核(&W)
        ASSERT_EQ(audit.seen, QStringList{QStringLiteral("F_Cgjh_Check")});
        EXPECT_EQ(getSqlValue(QStringLiteral("select j_status from jxc_jhd where gl_djh=?"), {number}).toInt(), 1);
        EXPECT_EQ(getSqlValue(QStringLiteral("select j_status from jxc_jhd where gl_djh=?"), {other}).toInt(), 0);
        // B gets the 12 from the line dialog and A only the 1 from the scan; the other receipt's 7
        // stays out because it is still pending.
        EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("B")), 12);
        EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 1);
    }

    // ---- sale: customer from the panel, two scans and one goods from the picker, save, audit
    {
        TF_Spxs w;
        activate(&w);
        EXPECT_EQ(focusName(), QStringLiteral("tSptm"));
        ASSERT_TRUE(tabTo(QStringLiteral("tkh"), true));
        // Ctrl+A selects whatever the customer box holds, so the typed code replaces it instead of
        // being added to it.
        press(Qt::Key_A, Qt::ControlModifier);
        type(kCustomer);
        ASSERT_TRUE(w.partnerPanelOpen());
        // Here F5 takes the customer from the open panel, where the purchase used Enter.
        press(Qt::Key_F5);
        EXPECT_EQ(w.customer(), kCustomer);
        EXPECT_EQ(focusName(), QStringLiteral("tSptm")) << "after the customer the goods come next";
        // With cs_barcode at 1 the two scans of 6902 make one line of B with quantity 2.
        scanKeys(QStringLiteral("6902"));
        scanKeys(QStringLiteral("6902"));

        KeyRunner run;
        run.on(QStringLiteral("F_Spxs_Add"), [](QDialog* d) {
            auto* picker = static_cast<TGoodsPicker*>(d);
            type(QStringLiteral("A"));
            press(Qt::Key_Return);
            EXPECT_EQ(focused(), picker->goodsGrid()->view());
            // F8 must not add to the basket: it stays empty until Enter takes the current goods.
            press(Qt::Key_F8); // not a key of this picker
            EXPECT_EQ(picker->basketGrid()->rowCount(), 0);
            press(Qt::Key_Return);
            EXPECT_EQ(picker->basketGrid()->rowCount(), 1);
            press(Qt::Key_F5);
        });
        run.on(QStringLiteral("F_Spxs_Sele"), [](QDialog* d) {
            EXPECT_EQ(focusName(), QStringLiteral("tsl"));
            // Nothing is typed, so the line keeps the quantity the dialog proposes; A falls from 1
            // to 0 after the audit, so that quantity is 1.
            for (int i = 0; i < 10 && d->isVisible(); ++i)
                press(Qt::Key_Return);
            EXPECT_EQ(d->result(), QDialog::Accepted);
        });
        // Answers with F5 if the sale's audit dialog opens; the audit below is started from the
        // btnAudit button.
        run.on(QStringLiteral("F_Spxs_Check"), [](QDialog* d) {
            press(Qt::Key_F5);
            EXPECT_FALSE(d->isVisible());
        });
        press(Qt::Key_F2);
        ASSERT_EQ(w.entryGrid()->rowCount(), 2);
        const QString number = w.entryNumber();
        press(Qt::Key_F5);
        EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_lsxsd where gl_djh=? and ls_status=0"), {number}).toInt(), 1);
        EXPECT_EQ(focusName(), QStringLiteral("tSptm"));

        press(Qt::Key_Tab, Qt::ControlModifier);
        ASSERT_EQ(w.tabs()->currentIndex(), 1);
        ASSERT_TRUE(tabTo(QStringLiteral("btnAudit"), true));
        press(Qt::Key_Space);
        EXPECT_EQ(getSqlValue(QStringLiteral("select ls_status from jxc_lsxsd where gl_djh=?"), {number}).toInt(), 1);
        // B: 12 received minus the 2 scanned gives 10; A: 1 minus 1 gives 0.
        EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("B")), 10);
        EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 0);
    }

    // ---- department issue: the department found by typing in its chooser, a scan, save, audit
    {
        TF_Bmly w;
        activate(&w);
        EXPECT_EQ(focusName(), QStringLiteral("tSptm"));
        auto* dept = w.findChild<QLineEdit*>(QStringLiteral("tBmmc"));
        ASSERT_NE(dept, nullptr);
        ASSERT_TRUE(tabTo(QStringLiteral("tBmmc"), true));
        // F4 must open the department chooser with the focus in its search box tbmkey, where the
        // typed text narrows the list.
        press(Qt::Key_F4);
        ASSERT_TRUE(w.partnerPanelOpen());
        EXPECT_EQ(focusName(), QStringLiteral("tbmkey")) << "the department chooser opened without its search";
        typeText(focused(), QStringLiteral("设备"));
        // Enter takes the single match left, whose name fills tBmmc and whose code 100003 is
        // stored with the saved issue.
        press(Qt::Key_Return);
        EXPECT_FALSE(w.partnerPanelOpen());
        EXPECT_EQ(dept->text(), QStringLiteral("设备部"));
        EXPECT_EQ(focusName(), QStringLiteral("tSptm")) << "after the department the goods come next";
        scanKeys(QStringLiteral("6902"));
        ASSERT_EQ(w.entryGrid()->rowCount(), 1);

        const QString number = w.entryNumber();
        press(Qt::Key_F5);
        EXPECT_EQ(getSqlValue(QStringLiteral("select de_sn from jxc_bmlyd where gl_djh=? and ly_status=0"), {number}),
                  QStringLiteral("100003"));
        EXPECT_EQ(focusName(), QStringLiteral("tSptm"));

        press(Qt::Key_Tab, Qt::ControlModifier);
        ASSERT_EQ(w.tabs()->currentIndex(), 1);
        ASSERT_TRUE(tabTo(QStringLiteral("btn_Check"), true));
        press(Qt::Key_Space);
        EXPECT_EQ(getSqlValue(QStringLiteral("select ly_status from jxc_bmlyd where gl_djh=?"), {number}).toInt(), 1);
        // One unit of B goes out with the scanned line, so its stock falls from 10 to 9.
        EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("B")), 9);
    }
}

// Each document window's save, a line added from the keyboard first: the focus goes where the
// next document starts (the scan box, else the partner or the goods button), and the window's
// keys still work there.
TEST_F(KeyboardTest, AfterEachSaveTheFocusIsWhereTheNextDocumentStarts)
{
    goods(QStringLiteral("A"), 5, 9, QStringLiteral("6901"));
    // With 50 of A in stock, the single scans and the 3 entered in the line dialogs stay below the
    // stock, so the sale and the issues are not stopped by a negative-stock question.
    addOpening(QStringLiteral("A"), dayText(-30), 50, 4);
    // An empty partnerField skips the partner step, and an empty picker means the line comes from
    // a scan instead of the picker and its line dialog.
    struct Case
    {
        const char* name;
        std::function<TDocWindow*()> make;
        QString partnerField, partnerText, picker, lineDialog;
    };
    const QList<Case> cases = {
        {"purchase", [] { return new TF_Cgjh; }, QString(), QString(), QString(), QString()},
        {"purchase return", [] { return newPurchaseReturnWindow(); }, QStringLiteral("tghs"), kSupplier, QStringLiteral("F_Cgth_Add"),
         QStringLiteral("F_Cgth_Sele")},
        {"production", [] { return new TF_Scrk; }, QString(), QString(), QStringLiteral("F_Scrk_Add"), QStringLiteral("F_Scrk_Sele")},
        {"sale", [] { return new TF_Spxs; }, QString(), QString(), QString(), QString()},
        {"sales return", [] { return newSalesReturnWindow(); }, QStringLiteral("tkh"), kCustomer, QStringLiteral("F_Xsth_Add"),
         QStringLiteral("F_Xsth_Sele")},
        {"department issue", [] { return new TF_Bmly; }, QString(), QString(), QStringLiteral("F_Bmly_Add"),
         QStringLiteral("F_Bmly_Sele")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The unique_ptr owns the window the factory makes, so each case's window is closed and
        // deleted before the next one.
        std::unique_ptr<TDocWindow> w(c.make());
        activate(w.get());
        if (!c.partnerField.isEmpty()) {
            ASSERT_TRUE(tabTo(c.partnerField, true));
            type(c.partnerText);
            press(Qt::Key_Return);
            EXPECT_FALSE(w->partnerPanelOpen());
            // Once the partner is taken, the focus must sit on the goods button.
            EXPECT_EQ(focused(), w->btn(QStringLiteral("btnOldGoods"))) << "the goods come after the partner";
        }
        if (c.picker.isEmpty()) {
            scanKeys(QStringLiteral("6901"));
        } else {
            KeyRunner run;
            addALineByKeys(run, c.picker, c.lineDialog);
            // the goods button has the focus after the partner; elsewhere F2 opens the picker
            press(focused() == w->btn(QStringLiteral("btnOldGoods")) ? Qt::Key_Space : Qt::Key_F2);
            EXPECT_EQ(run.seen, (QStringList{c.picker, c.lineDialog}));
        }
        ASSERT_EQ(w->entryGrid()->rowCount(), 1);
        const QString number = w->entryNumber();
        // The messages are cleared so that a failed save reports only what the save itself showed.
        prompt.messages.clear();
        press(Qt::Key_F5);
        // An empty grid shows that the save went through and the window was reset.
        EXPECT_EQ(w->entryGrid()->rowCount(), 0) << prompt.messages.join(QLatin1Char('|')).toStdString();
        ASSERT_NE(focused(), nullptr);
        EXPECT_EQ(focused()->window(), w.get());
        // Each window may start its next document in the scan box, the partner field or the goods
        // button.
        const QStringList starts = {QStringLiteral("tSptm"), c.partnerField, w->btn(QStringLiteral("btnOldGoods"))->objectName()};
        EXPECT_TRUE(starts.contains(focusName())) << focusName().toStdString();
        // the window's keys reach it from there
        press(Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(w->tabs()->currentIndex(), 1);
        w->close();
    }
}

TEST_F(KeyboardTest, ASaleSaysWhenTheCustomerChangesUnderItsLines)
{
    goods(QStringLiteral("A"), 5, 9, QStringLiteral("6901"));
    TF_Spxs w;
    activate(&w);
    // no line yet: nothing to say
    ASSERT_TRUE(tabTo(QStringLiteral("tkh"), true));
    press(Qt::Key_A, Qt::ControlModifier);
    type(kCustomer);
    // With no lines yet, the change from no customer to 300001 shows no message.
    press(Qt::Key_Return);
    EXPECT_EQ(w.customer(), kCustomer);
    EXPECT_TRUE(prompt.messages.isEmpty());
    // a line at this customer's price, then another customer
    addCustomer(QStringLiteral("300002"), QStringLiteral("百货公司"));
    // This line is priced for 300001; switching to 300002 below must show exactly one message,
    // since the line is already entered.
    scanKeys(QStringLiteral("6901"));
    ASSERT_EQ(w.entryGrid()->rowCount(), 1);
    ASSERT_TRUE(tabTo(QStringLiteral("tkh"), true));
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("300002"));
    press(Qt::Key_Return);
    EXPECT_EQ(w.customer(), QStringLiteral("300002"));
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("客户已更换：已录入商品的价格不变，此后添加的商品按该客户的价格计算。")});
    // the same customer again says nothing
    ASSERT_TRUE(tabTo(QStringLiteral("tkh"), true));
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("300002"));
    press(Qt::Key_Return);
    // Taking 300002 again leaves the count at one: only a real change of customer is reported.
    EXPECT_EQ(prompt.messages.size(), 1);
    execSql(QStringLiteral("delete from jxc_lsxssp"));
    w.entryGrid()->close();
}

TEST_F(KeyboardTest, TheGoodsDialogAndTheStockQueryOpenWhereTheClerkTypesFirst)
{
    (void)addGoodsDictEntry(TGoodsDict::Unit, QStringLiteral("个"));
    {
        // In its own scope, so the stock query is destroyed before the goods list opens.
        TF_Kccx query;
        activate(&query);
        EXPECT_EQ(focusName(), QStringLiteral("tkey"));
    }
    TF_Spxxgl list;
    activate(&list);
    KeyRunner run;
    // this is captured because prompt, a fixture member, is read inside the handler.
    run.on(QStringLiteral("F_Spxxgl_Add"), [this](QDialog* d) {
        EXPECT_EQ(focusName(), QStringLiteral("g_name"));
        type(QStringLiteral("KB1"));
        // the category from its pane: Down opens it, Enter takes the node and moves on
        ASSERT_TRUE(tabTo(QStringLiteral("gc_name")));
        press(Qt::Key_Down);
        auto* pane = d->findChild<QWidget*>(QStringLiteral("RzPanel_Class"));
        ASSERT_TRUE(pane && pane->isVisible());
        EXPECT_EQ(focusName(), QStringLiteral("DBTreeView"));
        press(Qt::Key_Return);
        EXPECT_FALSE(pane->isVisible());
        EXPECT_FALSE(d->findChild<QLineEdit*>(QStringLiteral("gc_name"))->text().isEmpty());
        EXPECT_NE(focusName(), QStringLiteral("gc_name"));
        auto* unit = d->findChild<QComboBox*>(QStringLiteral("ComDw"));
        ASSERT_NE(unit, nullptr);
        // The unit is set directly on the combo; the entry 个 was added at the start of the test,
        // so findText finds it.
        unit->setFocus();
        unit->setCurrentIndex(unit->findText(QStringLiteral("个")));
        press(Qt::Key_F5);
        // The count of 1 shows that F5 saved the goods; any messages are printed if it did not.
        EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_goods where g_name='KB1'")).toInt(), 1)
            << prompt.messages.join(QLatin1Char('|')).toStdString();
        // the dialog stays for the next goods item, ready at its first field
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(focusName(), QStringLiteral("g_name"));
        press(Qt::Key_Escape);
    });
    // F8 opens the add dialog, whose handler above runs before the key returns.
    press(Qt::Key_F8);
    EXPECT_EQ(run.seen, QStringList{QStringLiteral("F_Spxxgl_Add")});
}
