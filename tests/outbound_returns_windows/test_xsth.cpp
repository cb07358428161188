// The sales return road driven through the real window: a whole audited sale taken over, a line
// changed in the line dialog, goods added through the picker, a pending save, the audit through
// the confirmation dialog, the books it moves and the cancel of the audit from the query tab.
#include "test_ledger_fixture.h"

#include "common/gui/windowdrive.h"

#include "core/documents/docentry.h"
#include "core/basicdata/goodstree.h"
#include "core/admin/session.h"
#include "forms/formkit.h"
#include "outbound/xsth.h"
#include "widgets/dateedit.h"
#include "widgets/grid.h"
#include "widgets/message.h"

#include <QAction>
#include <QTableView>
#include <QMenu>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

const QString kCustomer = QStringLiteral("300001");
const QString kCustomerName = QStringLiteral("杭州文具批发部");

// The fixture answers yes to every question, creates the customer, sets the parameters below, and
// lets the operator see sale and buying prices. returnDjh is cleared in SetUp and TearDown because
// the window consumes it when shown.
class XsthWindowTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        prompt.defaultAnswer = true;
        addCustomer(kCustomer, kCustomerName);
        setParam(QStringLiteral("cs_shdj"), 0);
        setParam(QStringLiteral("cs_xsje"), 0);
        setParam(QStringLiteral("cs_fzdw"), 1);
        setParam(QStringLiteral("cs_zjews"), 0);
        setParam(QStringLiteral("cs_xt"), 0);
        gSession.canSeeSj = true;
        gSession.canSeeJj = true;
        gHandOff.returnDjh.clear();
    }
    void TearDown() override
    {
        gHandOff.returnDjh.clear();
        LedgerTest::TearDown();
    }
    // Adds a goods item with a sale price; the return line dialog shows that price as its default.
    static void goods(const QString& sn, double salePrice)
    {
        addGoods(sn, QStringLiteral("商品") + sn);
        execSql(QStringLiteral("update jxc_goods set g_sj=? where g_sn=?"), {salePrice, sn});
    }
    // Records a failure naming the missing child, then returns whatever findChild found.
    template <class T> static T* child(QWidget* w, const QString& name)
    {
        T* c = w->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    // Select-all first so the typed text replaces the edit's value.
    static void typeInto(TCurrencyEdit* e, const QString& text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }
};

} // namespace

TEST_F(XsthWindowTest, WholeSaleReturnedThroughTheWindows)
{
    goods(QStringLiteral("A"), 10);
    goods(QStringLiteral("B"), 5);
    goods(QStringLiteral("C"), 7);
    // C can also be sold in 箱, with factor 12 and price 80 per carton.
    execSql(QStringLiteral("insert into jxc_goodsdw (g_sn,dw_name,g_sptm,g_zhxs,g_sj,g_jj,g_scjj,g_pjjj) "
                           "values ('C','箱','6903',12,80,0,0,0)"));
    // Openings 30 days back: A 10 at cost 4, B 10 at 2, C 24 at 3.
    addOpening(QStringLiteral("A"), dayText(-30), 10, 4);
    addOpening(QStringLiteral("B"), dayText(-30), 10, 2);
    addOpening(QStringLiteral("C"), dayText(-30), 24, 3);
    // The sale two days back has A 3×10 = 30 and B 2×5 = 10, plus a gift line of one B. 30 is
    // passed in the position the window later shows as paid.
    const QString sale = newSale(dayText(-2), kCustomer,
                                 {DocLine(QStringLiteral("A"), 3, 10), DocLine(QStringLiteral("B"), 2, 5),
                                  DocLine(QStringLiteral("B"), 1, 5, 1, QStringLiteral("(赠品)"))},
                                 1, 30);
    audit(sale);
    // The audit moves stock (A 10−3 = 7), and the customer balance after it is the baseline for
    // later checks.
    ASSERT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 7);
    const double balanceAfterSale = customerBalance(kCustomer);

    // The sales window's 整单退货 hands the sale over; the return window takes it whole.
    gHandOff.returnDjh = sale;
    TF_Xsth w;
    w.show();
    // Showing the window consumes the slot, so a later opening does not take the same sale again.
    EXPECT_TRUE(gHandOff.returnDjh.isEmpty());
    const QString first = w.entryNumber();
    EXPECT_TRUE(first.startsWith(QStringLiteral("XT")));
    EXPECT_EQ(child<QLabel>(&w, QStringLiteral("gldjh"))->text(), first);
    TGrid* lines = w.entryGrid();
    ASSERT_EQ(lines->rowCount(), 3); // the gift line comes too
    auto* customer = child<QLineEdit>(&w, QStringLiteral("tkh"));
    EXPECT_EQ(customer->text(), kCustomerName);
    // A handed-over sale fixes its customer; the field and the chooser button are disabled.
    EXPECT_FALSE(customer->isEnabled());
    EXPECT_FALSE(child<QToolButton>(&w, QStringLiteral("btnSeleGhs"))->isEnabled());
    // Payable 40 = 30 + 10, since the gift line adds nothing; paid 30 comes over from the sale.
    EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(&w, QStringLiteral("lysje"))->value(), 40);
    EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(&w, QStringLiteral("tssje"))->value(), 30);
    EXPECT_TRUE(child<QPushButton>(&w, QStringLiteral("btnDel"))->isVisibleTo(&w));
    // what a return does not have
    EXPECT_FALSE(child<QPushButton>(&w, QStringLiteral("btnNewGoods"))->isVisibleTo(&w));
    EXPECT_FALSE(child<QPushButton>(&w, QStringLiteral("btnImport"))->isVisibleTo(&w));
    EXPECT_FALSE(child<QComboBox>(&w, QStringLiteral("comJsfs"))->isVisibleTo(&w));

    int dialogs = 0;
    // Dialogs are told apart by object name and hand-off mode; any other dialog fails the test.
    DialogRunnerScope runner([&](QDialog* d) -> int {
        ++dialogs;
        // Mode xsth is the line dialog btnModi opens on an existing entry line.
        if (d->objectName() == QLatin1String("F_Xsth_Sele") && gHandOff.mode == QLatin1String("xsth")) {
            // the entry line of A: two of the three come back
            EXPECT_EQ(d->windowTitle(), QStringLiteral("商品信息(销售退货)"));
            EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(d, QStringLiteral("tgsj"))->value(), 10);
            EXPECT_FALSE(child<TCurrencyEdit>(d, QStringLiteral("tzje"))->isVisibleTo(d));
            typeInto(child<TCurrencyEdit>(d, QStringLiteral("tsl")), QStringLiteral("2"));
            child<QPushButton>(d, QStringLiteral("btnOK"))->click();
            return d->result();
        }
        // Mode xsth_add is the line dialog the picker opens for each basket goods once it is
        // accepted.
        if (d->objectName() == QLatin1String("F_Xsth_Sele") && gHandOff.mode == QLatin1String("xsth_add")) {
            // C in cartons of 12: the price follows the unit
            chooseUnit(d, QStringLiteral("箱"));
            EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(d, QStringLiteral("tgsj"))->value(), 80);
            // Zero is refused with a message and the dialog stays open; 2 is then accepted.
            typeInto(child<TCurrencyEdit>(d, QStringLiteral("tsl")), QStringLiteral("0"));
            child<QPushButton>(d, QStringLiteral("btnOK"))->click();
            EXPECT_EQ(prompt.messages.last(), QStringLiteral("数量不能为0或负数，重新输入！"));
            typeInto(child<TCurrencyEdit>(d, QStringLiteral("tsl")), QStringLiteral("2"));
            child<QPushButton>(d, QStringLiteral("btnOK"))->click();
            return d->result();
        }
        if (d->objectName() == QLatin1String("F_Xsth_Add")) {
            auto* picker = static_cast<TF_Xsth_Add*>(d);
            TGrid* g = picker->goodsGrid();
            // With cs_xt off, all three goods are listed.
            EXPECT_EQ(g->rowCount(), 3); // every enabled goods item with cs_xt off
            g->locate(QStringLiteral("g_sn"), QStringLiteral("C"));
            // The selection is narrowed to C alone, so only C enters the basket.
            g->clearSelection();
            g->selectRow(g->currentRow(), false);
            child<QPushButton>(d, QStringLiteral("btnSele"))->click();
            EXPECT_EQ(picker->basketGrid()->rowCount(), 1);
            child<QPushButton>(d, QStringLiteral("btnOK"))->click();
            return d->result();
        }
        if (d->objectName() == QLatin1String("F_Xsth_Check")) {
            // The check dialog's default settlement is shown. The test types 50 as paid back, plus
            // a note.
            EXPECT_EQ(child<QComboBox>(d, QStringLiteral("comJsfs"))->currentText(), QStringLiteral("余款记入应收帐款"));
            child<TCurrencyEdit>(d, QStringLiteral("tssje"))->setValue(50);
            child<QLineEdit>(d, QStringLiteral("tnote"))->setText(QStringLiteral("已退款"));
            child<QPushButton>(d, QStringLiteral("btnOK"))->click();
            return d->result();
        }
        ADD_FAILURE() << "unexpected dialog " << d->objectName().toStdString();
        return QDialog::Rejected;
    });

    // Modifying A opens dialog 1. The picker is dialog 2, and it opens the line dialog for C as
    // dialog 3; the check dialog comes only with the audit.
    lines->locate(QStringLiteral("g_sn"), QStringLiteral("A"));
    child<QPushButton>(&w, QStringLiteral("btnModi"))->click();
    child<QPushButton>(&w, QStringLiteral("btnAddOld"))->click();
    EXPECT_EQ(dialogs, 3);
    ASSERT_EQ(lines->rowCount(), 4);
    // C traced: 2 cartons are 2×12 = 24 base units, amount 2×80 = 160, and cost per carton 12×3 =
    // 36.
    EXPECT_EQ(rows(QStringLiteral("select th_sl,th_zsl,g_zhxs,dw_name,th_zje,th_cbj from jxc_xsthsp where gl_djh=? and g_sn='C'"),
                   {first}),
              (TableRows{{2.0, 24.0, 12.0, QStringLiteral("箱"), 160.0, 36.0}}));
    // A is now 2×10 = 20, B 2×5 = 10, the gift 0, and C 160, giving 190.
    const double total = 2 * 10 + 2 * 5 + 160;
    EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(&w, QStringLiteral("lysje"))->value(), total);

    // Saved pending: header amounts stored negative, settlement 1.
    child<QPushButton>(&w, QStringLiteral("btnOK"))->click();
    EXPECT_TRUE(prompt.questions.last().startsWith(QStringLiteral("单据保存后处于“未审核”状态")));
    // Saved as -190 payable and paid, status 0, settlement 1.
    EXPECT_EQ(rows(QStringLiteral("select kh_sn,th_yfje,th_sfje,th_status,th_jsfs from jxc_xsthd where gl_djh=?"), {first}),
              (TableRows{{kCustomer, -total, -total, 0, 1}}));
    // After the save the entry empties, the customer field reopens and a new number is drawn.
    EXPECT_EQ(lines->rowCount(), 0);
    EXPECT_TRUE(customer->isEnabled());
    EXPECT_NE(w.entryNumber(), first);

    // Pending tab: audited through the confirmation dialog.
    w.tabs()->setCurrentIndex(1);
    ASSERT_EQ(w.pendingGrid()->rowCount(), 1);
    // The lines grid follows the selected pending document and shows its four lines.
    EXPECT_EQ(w.pendingLinesGrid()->rowCount(), 4);
    child<QAction>(&w, QStringLiteral("miAuditOne"))->trigger();
    EXPECT_EQ(w.pendingGrid()->rowCount(), 0);
    // The audit stores the 50 typed as paid with negative sign, the current operator as checker,
    // and the typed note.
    EXPECT_EQ(rows(QStringLiteral("select th_status,th_checker,th_sfje,th_note from jxc_xsthd where gl_djh=?"), {first}),
              (TableRows{{1, QStringLiteral("admin"), -50.0, QStringLiteral("已退款")}}));
    // The audit writes one ledger row per return line, flagged xt.
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_goodslist where gl_djh=? and gl_flag='xt'"), {first}),
              QStringLiteral("4"));
    // A 7+2 = 9; C 24+24 = 48 in base units. The customer is credited 190 less the 50 paid back,
    // so the balance drops by 140.
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 9);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("C")), 48);
    EXPECT_DOUBLE_EQ(customerBalance(kCustomer), balanceAfterSale - (total - 50));

    // Query tab: the return and its lines; the cancel only from the document list.
    w.tabs()->setCurrentIndex(2);
    ASSERT_EQ(w.queryGrid()->rowCount(), 1);
    // The footer sums the four lines: 20 + 10 + 0 + 160.
    EXPECT_EQ(w.lowerGrid()->rowCount(), 4);
    EXPECT_EQ(w.lowerGrid()->footerText(QStringLiteral("zje")), QStringLiteral("190.00"));
    // the summary's lower list: the goods' ledger rows, positive
    child<QPushButton>(&w, QStringLiteral("btnHzb"))->click();
    // The summary groups by goods: A, B (its two lines together) and C.
    ASSERT_EQ(w.queryGrid()->rowCount(), 3);
    w.queryGrid()->locate(QStringLiteral("g_sn"), QStringLiteral("C"));
    ASSERT_EQ(w.lowerGrid()->rowCount(), 1);
    // C's ledger row is in base units, 24, with amount 160, both positive although the header
    // stores negatives.
    EXPECT_EQ(w.lowerGrid()->currentValue(QStringLiteral("sl")).toDouble(), 24);
    EXPECT_EQ(w.lowerGrid()->currentValue(QStringLiteral("zje")).toDouble(), 160);
    // the ledger rows name their customer and date (the document list's lower list has neither)
    EXPECT_EQ(w.lowerGrid()->currentText(QStringLiteral("ghs_name")), kCustomerName);
    EXPECT_EQ(w.lowerGrid()->currentText(QStringLiteral("gl_djh")), first);
    child<QPushButton>(&w, QStringLiteral("btnMxb"))->click();
    // The detail view shows each of the four lines.
    EXPECT_EQ(w.queryGrid()->rowCount(), 4);
    // The cancel is refused in the detail view and works only after switching to the document list
    // with btnDjb.
    child<QPushButton>(&w, QStringLiteral("btnUnpost"))->click();
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("取消审核只能在单据表进行！"));
    child<QPushButton>(&w, QStringLiteral("btnDjb"))->click();
    child<QPushButton>(&w, QStringLiteral("btnUnpost"))->click();
    // Cancelling drops the return from the audited list and sets status 0. Stock returns to A 7
    // and the balance to the baseline.
    EXPECT_EQ(w.queryGrid()->rowCount(), 0);
    EXPECT_EQ(getSqlValue(QStringLiteral("select th_status from jxc_xsthd where gl_djh=?"), {first}), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 7);
    EXPECT_DOUBLE_EQ(customerBalance(kCustomer), balanceAfterSale);
    // Last of all, the ledger must still agree with itself after audit and cancel.
    expectLedgerConsistent();
}

TEST_F(XsthWindowTest, RefusalsOfTheEntryTab)
{
    goods(QStringLiteral("A"), 10);
    // No sale is handed over, so the entry is empty under the default customer.
    TF_Xsth w;
    w.show();
    // no sale handed over: the default customer and an empty document
    EXPECT_EQ(w.entryGrid()->rowCount(), 0);
    child<QPushButton>(&w, QStringLiteral("btnOK"))->click();
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("单据中没有业务发生，不能保存！"));

    // goods need a customer first
    auto* customer = child<QLineEdit>(&w, QStringLiteral("tkh"));
    // With no customer the picker is refused before any dialog opens; the runner fails the test if
    // one does.
    customer->clear();
    DialogRunnerScope runner([&](QDialog* d) -> int {
        ADD_FAILURE() << "no dialog expected: " << d->objectName().toStdString();
        return QDialog::Rejected;
    });
    child<QPushButton>(&w, QStringLiteral("btnAddOld"))->click();
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("请选择客户！"));

    // the customer panel finds the customer by part of its code
    QTest::keyClicks(customer, QStringLiteral("30000"));
    // Typing part of the code opens the customer panel; its OK fills the name and sets the
    // hand-off customer.
    EXPECT_TRUE(w.partnerPanelOpen());
    child<QPushButton>(&w, QStringLiteral("btnGhsOK"))->click();
    EXPECT_EQ(customer->text(), kCustomerName);
    EXPECT_EQ(gHandOff.kh_sn, kCustomer);

    // a whole sale with cs_xsje on: the paid-back amount is the sale's, and a deleted line sets it
    // to the new payable
    setParam(QStringLiteral("cs_xsje"), 1);
    addOpening(QStringLiteral("A"), dayText(-5), 10, 4);
    // Two lines of A, 2×10 and 1×10, with 12 as paid. Audited so it can be handed over.
    gHandOff.returnDjh = newSale(dayText(-1), kCustomer, {DocLine(QStringLiteral("A"), 2, 10), DocLine(QStringLiteral("A"), 1, 10)}, 1, 12);
    audit(gHandOff.returnDjh);
    // Hiding and showing again reruns the show-time handling, so the window reads the new slot.
    w.hide();
    w.show();
    ASSERT_EQ(w.entryGrid()->rowCount(), 2);
    auto* paid = child<TCurrencyEdit>(&w, QStringLiteral("tssje"));
    EXPECT_DOUBLE_EQ(paid->value(), 12);
    // Deleting the quantity-1 line leaves 2×10 = 20. With cs_xsje on, paid follows the new payable
    // to 20.
    w.entryGrid()->locate(QStringLiteral("th_sl"), QStringLiteral("1"));
    child<QPushButton>(&w, QStringLiteral("btnDel"))->click();
    EXPECT_EQ(prompt.questions.last(), QStringLiteral("您确定要删除当前选中的商品吗！"));
    EXPECT_EQ(w.entryGrid()->rowCount(), 1);
    EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(&w, QStringLiteral("lysje"))->value(), 20);
    EXPECT_DOUBLE_EQ(paid->value(), 20);
    // Removes the entry lines so the next opening starts empty.
    discardEntryLines(salesReturnKind(), w.entryNumber());

    // a sale number that does not exist leaves the slot for the next opening
    gHandOff.returnDjh = QStringLiteral("XS000000000000");
    // For a number with no sale, nothing is loaded and the slot is kept.
    w.hide();
    w.show();
    EXPECT_EQ(w.entryGrid()->rowCount(), 0);
    EXPECT_EQ(gHandOff.returnDjh, QStringLiteral("XS000000000000"));
}

TEST_F(XsthWindowTest, PendingReturnRedatedToAnotherCustomerAndLinesDeleted)
{
    goods(QStringLiteral("A"), 10);
    goods(QStringLiteral("B"), 4);
    addCustomer(QStringLiteral("300002"), QStringLiteral("宁波办公用品店"));
    // A pending return: A 2×10 and B 1×4, payable 24.
    const QString pending = newSalesReturn(dayText(0), kCustomer, {DocLine(QStringLiteral("A"), 2, 10), DocLine(QStringLiteral("B"), 1, 4)});

    TF_Xsth w;
    w.show();
    w.tabs()->setCurrentIndex(1);
    ASSERT_EQ(w.pendingGrid()->rowCount(), 1);
    const QString older = dayText(-3);
    // The re-date dialog gets a date three days back, with editingFinished emitted by hand as
    // typing would emit it, and the second customer chosen by name.
    DialogRunnerScope runner([&](QDialog* d) -> int {
        EXPECT_EQ(d->objectName(), QStringLiteral("F_ModiDateXs"));
        auto* date = child<TDateEdit>(d, QStringLiteral("dateCg"));
        date->setDateText(older);
        emit date->editingFinished();
        child<QComboBox>(d, QStringLiteral("comKh"))->setCurrentText(QStringLiteral("宁波办公用品店"));
        child<QPushButton>(d, QStringLiteral("btnOK"))->click();
        return d->result();
    });
    child<QPushButton>(&w, QStringLiteral("btnChange"))->click();
    // Re-dating gives the return a new number whose characters 2–7 are the new date in yyMMdd.
    const QString moved = w.currentPendingNumber();
    EXPECT_EQ(moved.mid(2, 6), QDate::fromString(older, QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("yyMMdd")));
    // The header takes the other customer and the new date, and both lines move with it.
    EXPECT_EQ(rows(QStringLiteral("select kh_sn,th_xsrq from jxc_xsthd where gl_djh=?"), {moved}),
              (TableRows{{QStringLiteral("300002"), older}}));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_xsthsp where gl_djh=?"), {moved}), QStringLiteral("2"));

    // deleting a line recomputes the return; deleting the last one removes the return
    ASSERT_EQ(w.pendingLinesGrid()->rowCount(), 2);
    w.pendingLinesGrid()->locate(QStringLiteral("g_sn"), QStringLiteral("A"));
    // Deleting A leaves B 1×4, so payable and paid become -4.
    child<QPushButton>(&w, QStringLiteral("btnDeleSp"))->click();
    EXPECT_EQ(prompt.questions.last(), QStringLiteral("您确定要删除当前选中的商品吗！"));
    EXPECT_EQ(rows(QStringLiteral("select th_yfje,th_sfje from jxc_xsthd where gl_djh=?"), {moved}), (TableRows{{-4.0, -4.0}}));
    // B is the only line left, and deleting it removes the whole return.
    child<QPushButton>(&w, QStringLiteral("btnDeleSp"))->click();
    EXPECT_EQ(w.pendingGrid()->rowCount(), 0);
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_xsthd where gl_djh=?"), {moved}), QStringLiteral("0"));
}

TEST_F(XsthWindowTest, RightsGuardEntryAuditAndCancel)
{
    // Each case pairs a rights string with a single '1' with the buttons expected enabled; the
    // operator's other rights strings are all '1'.
    struct Case
    {
        QString xsgl;
        bool add, audit, unpost;
    };
    const QList<Case> cases = {{QStringLiteral("001000000000000000"), true, false, false},
                               {QStringLiteral("000100000000000000"), false, true, false},
                               {QStringLiteral("000000000000100000"), false, false, true}};
    int n = 0;
    for (const Case& c : cases) {
        const QString name = QStringLiteral("clerk%1").arg(++n);
        addOperator(name, QStringLiteral("9%1").arg(n), QString(60, QLatin1Char('1')), c.xsgl, QString(60, QLatin1Char('1')));
        // Each pass logs in a fresh operator before building a new window, so the window reads
        // that operator's rights.
        loginAs(name);
        TF_Xsth w;
        w.show();
        SCOPED_TRACE(c.xsgl.toStdString());
        EXPECT_EQ(child<QPushButton>(&w, QStringLiteral("btnAddOld"))->isEnabled(), c.add);
        EXPECT_EQ(child<QPushButton>(&w, QStringLiteral("btnAudit"))->isEnabled(), c.audit);
        EXPECT_EQ(child<QPushButton>(&w, QStringLiteral("btnUnpost"))->isEnabled(), c.unpost);
        // the query tab stays; a pending return is changed or deleted with the entry right
        EXPECT_TRUE(w.tabs()->isTabVisible(2));
        // Deleting and changing pending returns follow the add flag, not the audit one.
        EXPECT_EQ(child<QPushButton>(&w, QStringLiteral("btnDeleDoc"))->isEnabled(), c.add);
        EXPECT_EQ(child<QPushButton>(&w, QStringLiteral("btnChange"))->isEnabled(), c.add);
    }
}

// The return price can be taken from the price levels, by operators who see sale prices and, to
// change it, only under cs_xgdj; the chooser runs under the "xsth" context.
TEST_F(XsthWindowTest, ReturnLineDialogTakesAPriceLevelFromTheChooser)
{
    goods(QStringLiteral("A"), 10);
    // Price levels 9 and 8.5 sit beside the sale price of 10.
    execSql(QStringLiteral("update jxc_goods set g_sj1=9,g_sj2=8.5 where g_sn='A'"));
    struct Case
    {
        bool seesPrices;
        int changePrice;
        bool chooserShown, chooserEnabled;
    };
    // Sees prices and may change: chooser shown and enabled. Sees but may not change: chooser
    // shown, with chooser and price edit disabled. Cannot see: chooser hidden.
    for (const Case c : {Case{true, 1, true, true}, Case{true, 0, true, false}, Case{false, 1, false, true}}) {
        SCOPED_TRACE(c.seesPrices);
        SCOPED_TRACE(c.changePrice);
        setParam(QStringLiteral("cs_xgdj"), c.changePrice); // reloads the operator's rights
        gSession.canSeeSj = c.seesPrices;
        QString contextSeen;
        // The chooser, when it opens, picks the second level.
        DialogRunnerScope runner([&](QDialog* d) -> int {
            if (d->objectName() == QLatin1String("F_Price")) {
                contextSeen = gHandOff.context;
                child<QPushButton>(d, QStringLiteral("btnSj2"))->click();
                return d->result();
            }
            ADD_FAILURE() << "unexpected dialog " << d->objectName().toStdString();
            return QDialog::Rejected;
        });
        // A basket-add line dialog for A, with no parent window.
        TF_Xsth_Sele d(TReturnLineMode::BasketAdd, QStringLiteral("A"), 0, kCustomer, dayText(0), nullptr);
        d.init();
        d.show();
        QPushButton* chooser = d.priceChooserButton();
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->isVisibleTo(&d), c.chooserShown);
        EXPECT_EQ(chooser->isEnabled(), c.chooserEnabled);
        EXPECT_EQ(child<TCurrencyEdit>(&d, QStringLiteral("tgsj"))->isEnabled(), c.chooserEnabled);
        // Called directly in every case. Only a shown and enabled chooser opens; otherwise the
        // price stays 10.
        d.btnPriceClick();
        if (c.chooserShown && c.chooserEnabled) {
            EXPECT_EQ(contextSeen, QStringLiteral("xsth"));
            EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(&d, QStringLiteral("tgsj"))->value(), 8.5);
        } else {
            EXPECT_TRUE(contextSeen.isEmpty()); // the chooser never opened
            EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(&d, QStringLiteral("tgsj"))->value(), 10);
        }
        // The context slot is reset once the chooser has run.
        EXPECT_TRUE(gHandOff.context.isEmpty());
    }
}

// The customer panel offers 修改(F9) and no add; F9 opens the modify dialog only while the panel
// is shown.
TEST_F(XsthWindowTest, CustomerPanelModifiesTheSelectedCustomer)
{
    TF_Xsth w;
    w.show();
    QStringList opened;
    DialogRunnerScope runner([&](QDialog* d) -> int {
        opened << d->objectName();
        if (d->objectName() == QLatin1String("F_Khgl_Modi")) {
            auto* name = child<QLineEdit>(d, QStringLiteral("kh_name"));
            EXPECT_EQ(name->text(), kCustomerName);
            name->setText(QStringLiteral("杭州文具总店"));
            child<QPushButton>(d, QStringLiteral("btnOK"))->click();
            return d->result();
        }
        return QDialog::Rejected;
    });
    // The customer panel is opened with btnSeleGhs, and the keys below are sent while it shows.
    auto* panel = child<QWidget>(&w, QStringLiteral("RzPanelKh"));
    child<QToolButton>(&w, QStringLiteral("btnSeleGhs"))->click();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_TRUE(child<QPushButton>(&w, QStringLiteral("btnGhsModi"))->isVisibleTo(&w));
    EXPECT_FALSE(child<QPushButton>(&w, QStringLiteral("btnGhsAdd"))->isVisibleTo(&w));
    auto* list = child<TGrid>(&w, QStringLiteral("cxGridGhs"));
    ASSERT_TRUE(list->locate(QStringLiteral("kh_sn"), kCustomer));
    QTest::keyClick(&w, Qt::Key_F8); // no add in this panel
    EXPECT_TRUE(opened.isEmpty());
    QTest::keyClick(&w, Qt::Key_F9);
    EXPECT_EQ(opened, QStringList{QStringLiteral("F_Khgl_Modi")});
    EXPECT_TRUE(panel->isVisible());
    // the panel reads its list again and keeps the customer selected
    EXPECT_EQ(list->currentText(QStringLiteral("kh_sn")), kCustomer);
    EXPECT_EQ(list->currentText(QStringLiteral("kh_name")), QStringLiteral("杭州文具总店"));

    // Escape hides the panel; after that, F9 opens nothing and opened keeps its one entry.
    QTest::keyClick(&w, Qt::Key_Escape);
    ASSERT_FALSE(panel->isVisible());
    QTest::keyClick(&w, Qt::Key_F9);
    EXPECT_EQ(opened.size(), 1);
}

// The return picker's category area has a second page, "操作历史", listing the same categories;
// a click there moves the tree to that category and the list to its goods.
TEST_F(XsthWindowTest, PickerCategoryListFollowsTheClickedCategory)
{
    goods(QStringLiteral("A"), 10);
    goods(QStringLiteral("B"), 5);
    const TGoodsClassRow first = goodsClassBySn(QStringLiteral("1000"));
    // A new category is made under the same parent as 1000, renamed, and B is moved into it, so
    // each category holds one goods item.
    const TGoodsResult made = createGoodsClass(first.gc_pid);
    ASSERT_TRUE(made.ok);
    ASSERT_TRUE(renameGoodsClassNode(made.value.toInt(), QStringLiteral("饮料")).ok);
    const TGoodsClassRow drinks = goodsClassByKey(made.value.toInt());
    execSql(QStringLiteral("update jxc_goods set gc_sn=?,gc_cid=? where g_sn='B'"), {drinks.gc_sn, drinks.gc_cid});

    TF_Xsth w;
    w.show();
    ASSERT_FALSE(child<QLineEdit>(&w, QStringLiteral("tkh"))->text().isEmpty());
    bool seen = false;
    DialogRunnerScope runner([&](QDialog* d) -> int {
        EXPECT_EQ(d->objectName(), QStringLiteral("F_Xsth_Add"));
        seen = true;
        auto* picker = static_cast<TF_Xsth_Add*>(d);
        picker->goodsTabs()->setCurrentIndex(1); // 商品列表, by category
        auto* pages = child<QTabWidget>(d, QStringLiteral("cxPageClass"));
        EXPECT_TRUE(pages->isVisibleTo(d));
        EXPECT_EQ(pages->tabText(0), QStringLiteral("分类列表"));
        EXPECT_EQ(pages->tabText(1), QStringLiteral("操作历史"));
        EXPECT_TRUE(pages->isTabVisible(1));
        pages->setCurrentIndex(1);
        // The history page lists the category names in the same order as the tree.
        auto* list = child<QListWidget>(d, QStringLiteral("cxGridHistory"));
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        EXPECT_EQ(names, (QStringList{first.gc_name, QStringLiteral("饮料")}));
        // Clicking row 1 and then row 0 narrows the goods list each time to that category's single
        // goods.
        for (const auto& [row, expected] : {std::pair{1, "B"}, std::pair{0, "A"}}) {
            QListWidgetItem* item = list->item(row);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
            TGrid* g = picker->goodsGrid();
            EXPECT_EQ(g->rowCount(), 1) << row;
            EXPECT_EQ(g->text(0, QStringLiteral("g_sn")), QString::fromLatin1(expected));
        }
        // Rejected, so nothing enters the basket.
        return QDialog::Rejected;
    });
    // The customer is filled by default, so the picker opens without asking.
    child<QPushButton>(&w, QStringLiteral("btnAddOld"))->click();
    EXPECT_TRUE(seen);
}

namespace {

// The right-click menus carry the return window's own keys, not those of the purchase frame.
TEST_F(XsthWindowTest, MenusCarryTheReturnWindowsKeys)
{
    TF_Xsth w;
    w.show();
    QStringList actions;
    // Collects the text of every action the window owns, whichever menu it sits in.
    for (const QAction* a : w.findChildren<QAction*>())
        actions << a->text();
    for (const char* text : {"增加商品(&V)", "修改商品(&W)", "删除商品(&X)", "审核单据(&Z)", "打印单据(&W)", "预览单据(&X)"})
        EXPECT_TRUE(actions.contains(QString::fromUtf8(text))) << text;
    for (const char* text : {"新增商品(&U)", "修改商品(&V)", "删除商品(&W)", "单据审核(&W)"})
        EXPECT_FALSE(actions.contains(QString::fromUtf8(text))) << text;
}

// The pending list's right-click menu views and audits a document and holds nothing else; the
// pending lines have no menu and a double click on them opens nothing (their buttons change them).
TEST_F(XsthWindowTest, PendingMenuViewsAndAuditsAndTheLinesHaveNone)
{
    goods(QStringLiteral("A"), 10);
    newSalesReturn(dayText(-1), kCustomer, {DocLine(QStringLiteral("A"), 2, 10)});
    TF_Xsth w;
    w.show();
    w.tabs()->setCurrentIndex(1);
    ASSERT_EQ(w.pendingGrid()->rowCount(), 1);
    // Presses and releases the right button on row 0, column 1, and returns the popup menu now
    // active, or null if none opened.
    auto rightClick = [](TGrid* g) {
        QTableView* v = g->view();
        const QPoint p = v->visualRect(v->model()->index(0, 1)).center();
        QTest::mousePress(v->viewport(), Qt::RightButton, {}, p);
        QTest::mouseRelease(v->viewport(), Qt::RightButton, {}, p);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    };
    QMenu* menu = rightClick(w.pendingGrid());
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (const QAction* a : menu->actions())
        texts << a->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("查看单据(&Y)"), QStringLiteral("审核单据(&Z)")}));
    // Closing the menu keeps the popup from taking the next clicks.
    menu->close();

    ASSERT_EQ(w.pendingLinesGrid()->rowCount(), 1);
    EXPECT_EQ(rightClick(w.pendingLinesGrid()), nullptr);
    int dialogs = 0;
    DialogRunnerScope runner([&](QDialog*) {
        ++dialogs;
        return int(QDialog::Rejected);
    });
    QTableView* v = w.pendingLinesGrid()->view();
    const QPoint p = v->visualRect(v->model()->index(0, 1)).center();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, p);
    // A click then a double click on the lines; the runner counts any dialog opened, and none
    // should be.
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, p);
    EXPECT_EQ(dialogs, 0);
    // the buttons above the lines still modify them
    child<QPushButton>(&w, QStringLiteral("btnModiSp"))->click();
    EXPECT_EQ(dialogs, 1);
}

} // namespace
