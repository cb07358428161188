// The sales window beyond the main road: the kit issue, the wallet payment hand-off, the change of
// date of a pending sale (its payment records go along), the whole-sale return hand-off to the
// sales return window's button, the continuous print, and what the rights of an operator allow.
#include "test_ledger_fixture.h"

#include "common/pgproxy.h"
#include "common/pgserver.h"

#include "core/ledger/posting.h"
#include "core/admin/session.h"
#include "core/ui/columnformat.h"
#include "forms/docprint.h"
#include "outbound/kitpicker.h"
#include "outbound/spxs.h"
#include "platform/report/report.h"
#include "shell/modules.h"
#include "widgets/dateedit.h"
#include "widgets/grid.h"
#include "widgets/message.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QPrinter>
#include <QDate>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

namespace {

const QString kCustomer = QStringLiteral("300001");

// Fixture for the sales window: one customer, four goods sold at 5 with barcodes "69" plus their
// number, two kits built from P1 and P2, and opening stock for K1, P1 and P2 only.
class SpxsMoreTest : public LedgerTest
{
protected:
    // The base SetUp runs first because every later step writes into the set of books it opens.
    void SetUp() override
    {
        LedgerTest::SetUp();
        // Questions go through prompt and are answered yes unless a test queues its own answers,
        // so confirmations do not stop a test.
        prompt.defaultAnswer = true;
        addCustomer(kCustomer, QStringLiteral("华联超市"));
        setParam(QStringLiteral("cs_shdj"), 0);
        setParam(QStringLiteral("cs_kc"), 0);
        setParam(QStringLiteral("cs_zjews"), 0);
        gSession.canSeeJj = true;
        gSession.canSeeSj = true;
        // Each good gets the sale price 5 and a barcode, e.g. P1 gets "69P1", which is the code
        // scan() types.
        for (const char* sn : {"K1", "K2", "P1", "P2"}) {
            addGoods(QLatin1String(sn), QStringLiteral("货品") + QLatin1String(sn));
            execSql(QStringLiteral("update jxc_goods set g_sj=5,g_sptm=? where g_sn=?"),
                    {QStringLiteral("69") + QLatin1String(sn), QLatin1String(sn)});
        }
        // two kits: K1 in stock, K2 not; both made of two P1 and one P2
        execSql(QStringLiteral("update jxc_goods set g_tssp=1,g_xspl=? where g_sn=?"), {5, QStringLiteral("K1")});
        // K1 carries 5 in g_xspl and K2 carries 1; the kit test expects K1 to lead the kit list
        // and to be selected on opening.
        execSql(QStringLiteral("update jxc_goods set g_tssp=1,g_xspl=? where g_sn=?"), {1, QStringLiteral("K2")});
        // Both kits are made of the same parts, two P1 and one P2 each, so issuing 1.5 kits asks
        // for 3 P1 and 1.5 P2.
        for (const char* kit : {"K1", "K2"})
            execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl) values (?,'P1',2),(?,'P2',1)"),
                    {QLatin1String(kit), QLatin1String(kit)});
        // K2 gets no opening, so its stock is zero and the kit picker refuses it. The costs 2 and
        // 3 of P1 and P2 are the ls_cbj values the kit test expects.
        addOpening(QStringLiteral("K1"), dayText(-30), 3, 20);
        addOpening(QStringLiteral("P1"), dayText(-30), 10, 2);
        addOpening(QStringLiteral("P2"), dayText(-30), 10, 3);
    }
    // Report hooks are reset before the base TearDown, so printer lambdas that capture a test's
    // locals are not kept for the next test.
    void TearDown() override
    {
        resetReportUiHooks();
        LedgerTest::TearDown();
    }
    // Looks a child up by object name. A missing child records a non-fatal failure that names it,
    // and the pointer is still returned.
    template <class T> static T* child(QWidget* w, const QString& name)
    {
        T* c = w->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    // Types the code into the barcode field and presses Return, as a scanner would, so the window
    // adds one line of that good.
    static void scan(TF_Spxs& w, const QString& code)
    {
        auto* e = child<QLineEdit>(&w, QStringLiteral("tSptm"));
        e->setText(code);
        QTest::keyClick(e, Qt::Key_Return);
    }
};

} // namespace

// F3 opens the kit dialog. The runner tries each refusal in turn, zero stock and then a zero
// quantity, before it accepts 1.5 of K1.
TEST_F(SpxsMoreTest, IssuesAKitAsItsComponentsAndRefusesAKitWithoutStock)
{
    TF_Spxs w;
    w.show();
    QString tried;
    // The runner is called for each modal dialog the window opens. Returning d->result() reports
    // whether the dialog was accepted.
    DialogRunnerScope runner([&](QDialog* d) -> int {
        EXPECT_EQ(d->objectName(), QStringLiteral("F_Spxs_Clsele"));
        auto* kits = static_cast<TF_Spxs_Clsele*>(d);
        // the most sold kit first, taken without a click
        EXPECT_EQ(kits->kitGrid()->rowCount(), 2);
        EXPECT_EQ(child<QLabel>(d, QStringLiteral("gsn"))->text(), QStringLiteral("K1"));
        EXPECT_EQ(kits->componentGrid()->rowCount(), 2);
        // Selecting K2 and pressing OK must be refused with the zero-stock message, because K2 has
        // no opening.
        kits->kitGrid()->locate(QStringLiteral("g_sn"), QStringLiteral("K2"));
        child<QPushButton>(d, QStringLiteral("btnOK"))->click();
        EXPECT_EQ(prompt.messages.last(), QStringLiteral("库存为零不能销售！"));
        kits->kitGrid()->locate(QStringLiteral("g_sn"), QStringLiteral("K1"));
        // A quantity of 0 is refused before any line is written.
        kits->qtyEdit()->setValue(0);
        child<QPushButton>(d, QStringLiteral("btnOK"))->click();
        EXPECT_EQ(prompt.messages.last(), QStringLiteral("数量不能为0或负数，重新输入！"));
        kits->qtyEdit()->setValue(1.5);
        child<QPushButton>(d, QStringLiteral("btnOK"))->click();
        // The label is read after the accepted OK, so the check shows that K1 was still the kit
        // selected.
        tried = child<QLabel>(d, QStringLiteral("gsn"))->text();
        return d->result();
    });
    QTest::keyClick(&w, Qt::Key_F3);
    EXPECT_EQ(tried, QStringLiteral("K1"));
    // The kit becomes one line per component and no line for the kit itself. For 1.5 kits that is
    // P1 2×1.5=3 and P2 1×1.5=1.5, at price 5 that is 15 and 7.5, which gives the total of 22.5
    // checked below.
    ASSERT_EQ(w.entryGrid()->rowCount(), 2);
    EXPECT_EQ(rows(QStringLiteral("select g_sn,ls_sl,ls_dj,ls_zje,ls_cbj from jxc_lsxssp where gl_djh=? order by id"),
                   {w.entryNumber()}),
              (TableRows{{QStringLiteral("P1"), 3.0, 5.0, 15.0, 2.0}, {QStringLiteral("P2"), 1.5, 5.0, 7.5, 3.0}}));
    EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(&w, QStringLiteral("tyfje"))->value(), 22.5);
}

// The wallet button shows only while the wallet parameters are set. Later in this test, clearing
// cs_key alone hides it again.
TEST_F(SpxsMoreTest, HandsThePaidAmountToTheWalletPaymentAndBack)
{
    setParam(QStringLiteral("cs_wxzf"), 1);
    setParam(QStringLiteral("cs_mchid"), QStringLiteral("1900000109"));
    setParam(QStringLiteral("cs_key"), QStringLiteral("secret"));
    setParam(QStringLiteral("cs_xsje"), 1);
    TF_Spxs w;
    w.show();
    auto* pay = child<QPushButton>(&w, QStringLiteral("btnWxfk"));
    EXPECT_TRUE(pay->isVisibleTo(&w));
    // With no lines entered, the payment is refused before any dialog opens.
    pay->click();
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("单据中没有业务发生，不能收款！"));
    scan(w, QStringLiteral("69P1"));
    child<TCurrencyEdit>(&w, QStringLiteral("tssje"))->setValue(4.5);
    int dialogs = 0;
    // The payment dialog must receive the entry's number, the amount given (4.5) and the date mode
    // "spxs" through gHandOff while it is open.
    DialogRunnerScope runner([&](QDialog* d) -> int {
        ++dialogs;
        EXPECT_EQ(d->objectName(), QStringLiteral("F_Wxfk"));
        EXPECT_EQ(gHandOff.dateMode, QStringLiteral("spxs"));
        EXPECT_EQ(child<QLineEdit>(d, QStringLiteral("tdjh"))->text(), w.entryNumber());
        EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(d, QStringLiteral("tje"))->value(), 4.5);
        child<QPushButton>(d, QStringLiteral("btnExit"))->click();
        return d->result();
    });
    // F6 opens the payment. Leaving the dialog without paying must open exactly one dialog.
    QTest::keyClick(&w, Qt::Key_F6);
    EXPECT_EQ(dialogs, 1);
    // nothing paid: the amount given comes back; the hand-off slots are cleared
    EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(&w, QStringLiteral("tssje"))->value(), 4.5);
    EXPECT_TRUE(gHandOff.payDjh.isEmpty());
    EXPECT_TRUE(gHandOff.dateMode.isEmpty());

    setParam(QStringLiteral("cs_key"), QString());
    // The button's visibility is worked out again when the window is activated, so the cleared key
    // takes effect only after formActivate.
    w.formActivate();
    EXPECT_FALSE(pay->isVisibleTo(&w));
}

// A pending sale with one wallet record under its number. After the date change, both its lines
// and that record must carry the new number.
TEST_F(SpxsMoreTest, ChangingThePendingSalesDateTakesItsPaymentRecordsAlong)
{
    const QString old = newSale(dayText(0), kCustomer, {DocLine(QStringLiteral("P1"), 1, 5)});
    execSql(QStringLiteral("insert into jxc_wxfk (gl_djh,out_trade_no,total_fee,wx_flag,a_name) values (?,?,500,'spxs','admin')"),
            {old, old});
    TF_Spxs w;
    w.show();
    // Tab 1 lists the pending sales.
    w.tabs()->setCurrentIndex(1);
    ASSERT_EQ(w.pendingGrid()->rowCount(), 1);
    const QString day = QDate::currentDate().addDays(-2).toString(QStringLiteral("yyyy-MM-dd"));
    QString moved;
    DialogRunnerScope runner([&](QDialog* d) -> int {
        EXPECT_EQ(d->objectName(), QStringLiteral("F_ModiDateXs"));
        auto* customer = child<QComboBox>(d, QStringLiteral("comKh"));
        EXPECT_EQ(customer->currentText(), QStringLiteral("华联超市"));
        auto* date = child<TDateEdit>(d, QStringLiteral("dateCg"));
        date->setDateText(day);
        // editingFinished is emitted so the dialog takes the typed date as if the user had left
        // the field.
        emit date->editingFinished();
        child<QPushButton>(d, QStringLiteral("btnOK"))->click();
        return d->result();
    });
    child<QPushButton>(&w, QStringLiteral("btnChange"))->click();
    ASSERT_EQ(w.pendingGrid()->rowCount(), 1);
    // The new number holds the new date at characters 2 to 7. For a date two days back, mid(2,6)
    // equals that day's yyMMdd.
    moved = w.pendingGrid()->currentText(QStringLiteral("gl_djh"));
    EXPECT_NE(moved, old);
    EXPECT_EQ(moved.mid(2, 6), QDate::currentDate().addDays(-2).toString(QStringLiteral("yyMMdd")));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_lsxssp where gl_djh=?"), {moved}), QStringLiteral("1"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select gl_djh from jxc_wxfk")), moved);
}

// An audited sale appears on the query tab. Its return button must put the number into
// gHandOff.returnDjh, hide the sales window and click the main window's button named
// btn_Menu2_Btn4.
TEST_F(SpxsMoreTest, HandsAnAuditedSaleToTheSalesReturnWindowsButton)
{
    const QString sale = newSale(dayText(0), kCustomer, {DocLine(QStringLiteral("P1"), 1, 5)});
    ASSERT_EQ(auditPendingSale(sale), AuditResult::Posted);
    // the main window's button of the sales return window
    QWidget main;
    auto* returns = new QPushButton(&main);
    returns->setObjectName(QStringLiteral("btn_Menu2_Btn4"));
    int opened = 0;
    // The connection stands in for the sales return window and checks that the number is already
    // handed over when the click arrives.
    QObject::connect(returns, &QPushButton::clicked, [&] {
        ++opened;
        EXPECT_EQ(gHandOff.returnDjh, sale);
    });
    TF_Spxs w;
    w.show();
    w.tabs()->setCurrentIndex(2);
    ASSERT_EQ(w.queryGrid()->rowCount(), 1);
    child<QPushButton>(&w, QStringLiteral("btnReturn"))->click();
    EXPECT_EQ(gHandOff.returnDjh, sale);
    EXPECT_FALSE(w.isVisible());
    // The check is retried while events run, so a click that is delivered after the return
    // button's handler still counts.
    QTRY_COMPARE(opened, 1);
    // gHandOff is global, so the handed number is cleared to keep it out of later tests.
    gHandOff.returnDjh.clear();
}

// Three pending sales of 1, 2 and 3 of P1. Continuous print must go to the default printer, open
// no print or preview dialog and leave the sale being entered as it was.
TEST_F(SpxsMoreTest, PrintsEveryListedSaleWithoutPreview)
{
    for (int i = 0; i < 3; ++i)
        (void)newSale(dayText(0), kCustomer, {DocLine(QStringLiteral("P1"), 1 + i, 5)});
    QStringList printed;
    int dialogs = 0;
    // Both dialog hooks count calls and refuse, so any dialog shows up in the count of 0 checked
    // below.
    reportUiHooks().execDialog = [&](QDialog&) {
        ++dialogs;
        return int(QDialog::Rejected);
    };
    reportUiHooks().printDialog = [&](QPrinter&, QWidget*) {
        ++dialogs;
        return false;
    };
    // straight to the default printer, here a PDF file per sale
    reportUiHooks().defaultPrinter = [&](QPrinter& printer) {
        // The file name comes from the count before the append, so the files are p0.pdf, p1.pdf
        // and so on in the fixture's folder.
        printed << folder->file(QStringLiteral("p%1.pdf").arg(printed.size()));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed.last());
        return true;
    };
    TF_Spxs w;
    w.show();
    scan(w, QStringLiteral("69P2"));
    const QString entry = w.entryNumber();
    w.tabs()->setCurrentIndex(1);
    ASSERT_EQ(w.pendingGrid()->rowCount(), 3);
    // The queued false answers the first print question, so nothing is printed. The second click
    // finds the queue empty and gets the default yes.
    prompt.answers = {false};
    child<QPushButton>(&w, QStringLiteral("btnPrintAll"))->click();
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_TRUE(prompt.questions.last().startsWith(QStringLiteral("您的操作将打印当前查询中的所有单据")));
    child<QPushButton>(&w, QStringLiteral("btnPrintAll"))->click();
    EXPECT_EQ(printed.size(), 3);
    EXPECT_EQ(dialogs, 0);
    for (const QString& f : printed)
        EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    // the entry sale stays as it was
    EXPECT_EQ(w.entryNumber(), entry);
    EXPECT_EQ(w.entryGrid()->rowCount(), 1);
    w.tabs()->setCurrentIndex(2);
    // In the summary view of the query tab, continuous print is refused with a message and prints
    // nothing.
    w.setQueryView(TDocWindow::QueryView::Summary);
    child<QPushButton>(&w, QStringLiteral("btnPrintAll2"))->click();
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("连续打印只能在“单据表”进行。"));

    // printed at the save: once, without a dialog, and the next sale starts
    setParam(QStringLiteral("cs_djzddy"), 1);
    w.tabs()->setCurrentIndex(0);
    child<QPushButton>(&w, QStringLiteral("btnOK"))->click();
    EXPECT_EQ(printed.size(), 4);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(w.entryGrid()->rowCount(), 0);
    EXPECT_NE(w.entryNumber(), entry);
    EXPECT_EQ(status(QStringLiteral("jxc_lsxsd"), QStringLiteral("ls_status"), entry), QStringLiteral("0"));
}

TEST_F(SpxsMoreTest, TheOperatorsRightsDecideWhatTheWindowOffers)
{
    // Each case gives a sales rights string and the buttons and tab it should unlock.
    struct Case
    {
        QString xsgl;
        bool add, audit, unpost, ret, query;
    };
    // Builds a 60-character string of '0' with the given 1-based positions set to '1'. For example
    // {2} gives "01" followed by 58 zeros.
    auto rightsWith = [](std::initializer_list<int> on) {
        QString r(60, QLatin1Char('0'));
        for (int p : on)
            r[p - 1] = QLatin1Char('1');
        return r;
    };
    // Only the first case holds 12 and 13, and only it offers unpost and return. The query tab
    // shows only in the cases that hold both 1 and 18.
    const QList<Case> cases = {
        {rightsWith({1, 2, 12, 13, 18}), true, true, true, true, true},
        {rightsWith({2}), false, true, false, false, false},
        {rightsWith({1, 18}), true, false, false, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString name = QStringLiteral("店员%1").arg(++n);
        // The third argument, all '1', is the same for every operator, so only the sales rights
        // string c.xsgl differs from case to case.
        addOperator(name, QStringLiteral("90000%1").arg(n), QString(60, QLatin1Char('1')), c.xsgl);
        loginAs(name);
        TF_Spxs w;
        w.show();
        EXPECT_EQ(child<QPushButton>(&w, QStringLiteral("btnOldGoods"))->isEnabled(), c.add) << n;
        EXPECT_EQ(child<QPushButton>(&w, QStringLiteral("btnTlck"))->isEnabled(), c.add) << n;
        EXPECT_EQ(child<QPushButton>(&w, QStringLiteral("btnZp"))->isEnabled(), c.add) << n;
        EXPECT_EQ(child<QWidget>(&w, QStringLiteral("pnlTm"))->isVisibleTo(&w), c.add) << n;
        EXPECT_EQ(child<QPushButton>(&w, QStringLiteral("btnAudit"))->isEnabled(), c.audit) << n;
        EXPECT_EQ(child<QPushButton>(&w, QStringLiteral("btnUnpost"))->isEnabled(), c.unpost) << n;
        EXPECT_EQ(child<QPushButton>(&w, QStringLiteral("btnReturn"))->isEnabled(), c.ret) << n;
        EXPECT_EQ(w.tabs()->isTabVisible(2), c.query) << n;
        // The window is closed before the next login, so each case builds a fresh window under the
        // new operator's rights.
        w.close();
    }
}

// The main window's sales entry is registered, is kept (keep), opens F_Spxs, and is withheld from
// an operator who lacks rights 1, 2 and 12.
TEST_F(SpxsMoreTest, TheMainWindowsSalesButtonOpensTheKeptSalesWindow)
{
    registerOutboundModules();
    const TModuleEntry* e = findModule(QStringLiteral("btn_Menu2_Btn1"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name, QStringLiteral("商品销售"));
    EXPECT_TRUE(e->keep);
    EXPECT_TRUE(e->allowed());
    QWidget owner;
    std::unique_ptr<QWidget> w(e->create(&owner));
    EXPECT_EQ(w->objectName(), QStringLiteral("F_Spxs"));
    // The window is released from the unique_ptr and deleted through the event loop.
    w.release()->deleteLater();
    // an operator with none of the rights 1, 2 and 12 of the sales module is refused
    QString rights(60, QLatin1Char('1'));
    for (int p : {1, 2, 12})
        rights[p - 1] = QLatin1Char('0');
    addOperator(QStringLiteral("仓管"), QStringLiteral("900009"), QString(60, QLatin1Char('1')), rights);
    loginAs(QStringLiteral("仓管"));
    EXPECT_FALSE(e->allowed());
}

TEST_F(SpxsMoreTest, SavesTheDateWithItsTimeWhenDocumentTimesAreOn)
{
    // Saves once without and once with document times. The stored ls_xsrq must be a bare date or a
    // date with hh:mm:ss, and it must start with today in both cases.
    for (const bool times : {false, true}) {
        setParam(QStringLiteral("cs_cs014"), times ? 1 : 0);
        TF_Spxs w;
        w.show();
        const QString number = w.entryNumber();
        scan(w, QStringLiteral("69P1"));
        child<QPushButton>(&w, QStringLiteral("btnOK"))->click();
        const QString stored = getSqlValue(QStringLiteral("select ls_xsrq from jxc_lsxsd where gl_djh=?"), {number});
        const QRegularExpression shape(times ? QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")
                                             : QStringLiteral("^\\d{4}-\\d\\d-\\d\\d$"));
        EXPECT_TRUE(shape.match(stored).hasMatch()) << stored.toStdString();
        EXPECT_TRUE(stored.startsWith(todayText()));
    }
}

// The window has to be active, or the typed keys and the later focus check do not reach its
// fields.
TEST_F(SpxsMoreTest, TheCustomerFieldsTakeEveryCharacterAndF2SearchesTheOpenPanel)
{
    TF_Spxs w;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    for (const char* name : {"tkh", "tnote", "tsn2"}) {
        auto* e = child<QLineEdit>(&w, QLatin1String(name));
        e->setFocus();
        e->clear();
        // The ampersand and the apostrophe must be kept as typed in each of the three fields.
        QTest::keyClicks(e, QStringLiteral("A&B'1"));
        EXPECT_EQ(e->text(), QStringLiteral("A&B'1")) << name;
    }
    w.showPartnerPanel(QString());
    ASSERT_TRUE(w.partnerPanelOpen());
    // F2 with the partner panel open moves focus to its search field and keeps the panel open.
    // Escape then closes only the panel, not the window.
    QTest::keyClick(&w, Qt::Key_F2);
    EXPECT_TRUE(child<QLineEdit>(&w, QStringLiteral("tGhsKey"))->hasFocus());
    EXPECT_TRUE(w.partnerPanelOpen());
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.partnerPanelOpen());
    EXPECT_TRUE(w.isVisible());
}

// P2 is marked as a gift good. The gift button opens the goods picker, then the gift line dialog,
// and writes a line at price 0 marked as a gift under the number being entered.
TEST_F(SpxsMoreTest, TheGiftButtonsWriteAndChangeAGiftLineOfTheSaleBeingEntered)
{
    execSql(QStringLiteral("update jxc_goods set g_iszp=1 where g_sn='P2'"));
    TF_Spxs w;
    w.show();
    const QString number = w.entryNumber();
    int lineDialogs = 0;
    double typedQty = 4;
    // typedQty is read each time the line dialog opens, so the same runner enters 4 on the add and
    // 2 on the change.
    DialogRunnerScope runner([&](QDialog* d) -> int {
        if (d->objectName() == QLatin1String("F_Spxs_Sele2")) {
            ++lineDialogs;
            auto* qty = child<TCurrencyEdit>(d, QStringLiteral("tsl"));
            qty->setFocus();
            // The quantity is selected before typing, so the typed digits replace the old value
            // instead of being added to it.
            qty->selectAll();
            QTest::keyClicks(qty, QString::number(typedQty));
            child<QPushButton>(d, QStringLiteral("btnOK"))->click();
            return d->result();
        }
        EXPECT_EQ(d->objectName(), QStringLiteral("F_Spxs_Add2"));
        EXPECT_EQ(child<QLabel>(d, QStringLiteral("lblHint"))->text(), QStringLiteral("请输入商品编号或名称查询商品,双击列表可以直接选择商品"));
        auto* picker = static_cast<TGoodsPicker*>(d);
        EXPECT_TRUE(picker->goodsGrid()->locate(QStringLiteral("g_sn"), QStringLiteral("P2")));
        child<QPushButton>(d, QStringLiteral("btnSele"))->click();
        child<QPushButton>(d, QStringLiteral("btnOK"))->click();
        return d->result();
    });
    child<QPushButton>(&w, QStringLiteral("btnZp"))->click();
    EXPECT_EQ(lineDialogs, 1);
    EXPECT_EQ(w.entryNumber(), number);
    ASSERT_EQ(w.entryGrid()->rowCount(), 1);
    EXPECT_EQ(rows(QStringLiteral("select g_sn,ls_sl,ls_dj,t_zp from jxc_lsxssp where gl_djh=?"), {number}),
              (TableRows{{QStringLiteral("P2"), 4.0, 0.0, QStringLiteral("(赠品)")}}));
    // the entry grid's gift line opens the gift dialog on that line
    typedQty = 2;
    // Changing the gift line reopens the gift line dialog, which is the second count. It rewrites
    // the quantity and keeps the gift mark.
    child<QPushButton>(&w, QStringLiteral("btnModi"))->click();
    EXPECT_EQ(lineDialogs, 2);
    EXPECT_EQ(rows(QStringLiteral("select g_sn,ls_sl,t_zp from jxc_lsxssp where gl_djh=?"), {number}),
              (TableRows{{QStringLiteral("P2"), 2.0, QStringLiteral("(赠品)")}}));
    // The gift path hands nothing to the wallet payment.
    EXPECT_TRUE(gHandOff.payDjh.isEmpty());
}

namespace {

// The sales window's own texts where they differ from the purchase window it is built on.
TEST_F(SpxsMoreTest, TheSalesWindowsOwnTexts)
{
    // Gathers every label and action text of the window, so each expected text is found wherever
    // it sits.
    TF_Spxs w;
    w.show();
    QStringList labels;
    for (const QLabel* l : w.findChildren<QLabel*>())
        labels << l->text();
    for (const char* text : {"备         注：", "请输入单据相关信息进行查询：", "查询时间："})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
    // the hint, and the keys of the customer list after it
    const QString hint = child<QLineEdit>(&w, QStringLiteral("tkh"))->toolTip();
    EXPECT_TRUE(hint.startsWith(QStringLiteral("输入编号,名称,拼音简码,联系电话,联系地址进行查询"))) << hint.toStdString();
    EXPECT_TRUE(hint.contains(QStringLiteral("F4"))) << hint.toStdString();
    QStringList actions;
    for (const QAction* a : w.findChildren<QAction*>())
        actions << a->text();
    for (const char* text : {"查看单据(&X)", "删除商品(&Z)"})
        EXPECT_TRUE(actions.contains(QString::fromUtf8(text))) << text;
    // The form with a space before "(&Z)" must not be among the actions.
    EXPECT_FALSE(actions.contains(QStringLiteral("删除商品 (&Z)")));

    // A sale line dialog in entry mode is built on its own for P1, quantity 0, the fixture's
    // customer and today, with no parent, to check its total label.
    TF_Spxs_Sele line(TSaleLineMode::Entry, QStringLiteral("P1"), 0, TSaleTarget{kCustomer, dayText(0)}, nullptr);
    QStringList lineLabels;
    for (const QLabel* l : line.findChildren<QLabel*>())
        lineLabels << l->text();
    EXPECT_TRUE(lineLabels.contains(QStringLiteral("总计："))) << lineLabels.join(QLatin1Char('|')).toStdString();
}

} // namespace

TEST_F(SpxsMoreTest, ThePickersListFollowsTheSearchOnceTypingPauses)
{
    TF_Spxs w;
    w.show();
    bool opened = false;
    DialogRunnerScope runner([&](QDialog* d) -> int {
        // Any other dialog is a failure and is rejected, so the test cannot hang on it.
        if (d->objectName() != QLatin1String("F_Spxs_Add")) {
            ADD_FAILURE() << "unexpected dialog " << d->objectName().toStdString();
            return QDialog::Rejected;
        }
        opened = true;
        auto* picker = static_cast<TF_Spxs_Add*>(d);
        QLineEdit* search = picker->searchEdit();
        EXPECT_GT(picker->goodsModel()->total(), 1);
        int reloads = 0;
        // The connection uses the dialog as its context, so it ends with the dialog and never
        // touches reloads afterwards.
        QObject::connect(picker->goodsModel(), &QAbstractItemModel::modelReset, d, [&reloads] { ++reloads; });
        // typing reads nothing until the typist pauses; then the list is read once
        QTest::keyClicks(search, QStringLiteral("p2"));
        EXPECT_EQ(reloads, 0);
        EXPECT_TRUE(picker->searchPending());
        QElapsedTimer waited;
        waited.start();
        // Polls every 20 ms for at most 5 s until the pending search runs. It must reset the model
        // once and leave only P2.
        while (picker->searchPending() && waited.elapsed() < 5000)
            QTest::qWait(20);
        EXPECT_EQ(reloads, 1);
        EXPECT_EQ(picker->goodsModel()->total(), 1);
        EXPECT_EQ(picker->goodsGrid()->text(0, QStringLiteral("g_sn")), QStringLiteral("P2"));
        // Enter takes the text at once, and the list gets the focus
        QTest::keyClick(search, Qt::Key_Backspace);
        EXPECT_TRUE(picker->searchPending());
        QTest::keyClick(search, Qt::Key_Return);
        EXPECT_FALSE(picker->searchPending());
        EXPECT_EQ(reloads, 2);
        EXPECT_GE(picker->goodsModel()->total(), 2); // P1 and P2
        return QDialog::Rejected;
    });
    child<QPushButton>(&w, QStringLiteral("btnOldGoods"))->click();
    EXPECT_TRUE(opened);
}

// The sales window shares the document window's save: F5 while the server is down tells why and
// leaves the sale as it was (its lines, their amounts, its number, the save ready); once the server
// is back the same F5 saves it.
TEST_F(SpxsMoreTest, ASaveWhileTheServerIsDownLeavesTheSaleAsItWas)
{
    // Needs a real server that can be stopped and restarted.
    if (!testOnPostgres())
        GTEST_SKIP() << "a set of books on a server";
    TF_Spxs w;
    w.show();
    scan(w, QStringLiteral("69P1"));
    scan(w, QStringLiteral("69P2"));
    const QString number = w.entryNumber();
    // Collects the values of all currency fields, so the state before and after the failed save
    // can be compared field by field.
    const auto amounts = [&w] {
        QList<double> shown;
        for (const TCurrencyEdit* e : w.findChildren<TCurrencyEdit*>())
            shown << e->value();
        return shown;
    };
    const QList<double> before = amounts();
    ASSERT_EQ(w.entryGrid()->rowCount(), 2);
    // Two scans at price 5 give 10, and some amount field must show it.
    ASSERT_TRUE(before.contains(10.0));

    TestPgServer& server = TestPgServer::instance();
    server.adminSql(QStringLiteral("checkpoint")); // the test cluster commits without waiting for its disk
    server.stopServer();
    prompt.messages.clear();
    // The key goes to the focused widget, as a user's key would, and falls back to the window when
    // nothing has focus.
    QTest::keyClick(w.focusWidget() ? w.focusWidget() : static_cast<QWidget*>(&w), Qt::Key_F5);
    // The failed save must show only the unreachable-server message.
    EXPECT_EQ(prompt.messages, QStringList{dbFaultText(DbFault::Unreachable)});
    EXPECT_EQ(w.entryGrid()->rowCount(), 2);
    EXPECT_EQ(amounts(), before);
    EXPECT_EQ(w.entryNumber(), number);
    EXPECT_TRUE(child<QPushButton>(&w, QStringLiteral("btnOK"))->isEnabled());

    server.restartServer();
    prompt.messages.clear();
    // The same F5 after the restart must save without any message, write the header under the same
    // number and clear the grid.
    QTest::keyClick(w.focusWidget() ? w.focusWidget() : static_cast<QWidget*>(&w), Qt::Key_F5);
    EXPECT_TRUE(prompt.messages.isEmpty()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_lsxsd where gl_djh=?"), {number}), QStringLiteral("1"));
    EXPECT_EQ(w.entryGrid()->rowCount(), 0);
}

// The sales window shares the frame's finding out after a save whose commit was never answered:
// the sale was written, so 否 in the close question deletes none of its lines, a scan adds none
// to it; each is told that the sale is saved.
TEST_F(SpxsMoreTest, ASaleWhoseSaveWasNeverAnsweredIsFoundSavedAndKeepsItsLines)
{
    if (!testOnPostgres())
        GTEST_SKIP() << "a set of books on a server";
    // Connections go through a proxy that can drop the answer to a commit and refuse new
    // connections.
    TestPgProxy& proxy = throughProxy(3000);
    const auto saleRows = [](const QString& number) {
        return documentRows(QStringLiteral("jxc_lsxsd"), QStringLiteral("jxc_lsxssp"), number);
    };
    TF_Spxs w;
    w.show();
    // The same window runs twice, once through the close question and once through a scan. Each
    // pass enters and saves a new sale.
    for (const bool closing : {true, false}) {
        SCOPED_TRACE(closing ? "否 in the close question" : "a scan");
        scan(w, QStringLiteral("69P1"));
        scan(w, QStringLiteral("69P2"));
        const QString number = w.entryNumber();
        proxy.lose(TestPgProxy::Lose::CommitAnswer);
        // New connections are refused, so the window cannot check at once whether the commit took
        // effect.
        proxy.refuseConnections(true);
        prompt.messages.clear();
        QTest::keyClick(w.focusWidget() ? w.focusWidget() : static_cast<QWidget*>(&w), Qt::Key_F5);
        EXPECT_EQ(prompt.messages, QStringList{kCommitOutcomeUnknown});
        proxy.refuseConnections(false);
        const TableRows saved = saleRows(number);
        // documentRows returns three rows for the sale with its two scanned lines, so the sale was
        // written although its commit was never answered.
        ASSERT_EQ(saved.size(), 3);
        prompt.messages.clear();
        if (closing) {
            YesNoCancelScope answers;
            answers.defaultAnswer = TAnswer::No;
            w.close();
            // No close question may be asked: the window finds the sale saved before it would ask.
            // The window is shown again for the next pass.
            EXPECT_TRUE(answers.questions.isEmpty());
            EXPECT_FALSE(w.isVisible());
            w.show();
        } else {
            // A scan on the same entry must not add a line to the saved sale. It only reports that
            // the sale is saved.
            scan(w, QStringLiteral("69P1"));
        }
        EXPECT_EQ(prompt.messages,
                  QStringList{QStringLiteral("单据：%1 已经保存，可以在“待审核销售单”中查看，不要重复录入。").arg(number)});
        // Neither path changes the saved rows. The entry moves on to a new number with an empty
        // grid.
        EXPECT_EQ(saleRows(number), saved);
        EXPECT_NE(w.entryNumber(), number);
        EXPECT_EQ(w.entryGrid()->rowCount(), 0);
    }
}

// The buttons and keys the sales window adds to the entry tab pass the frame's gate without
// calling it: after a sale saved although the answer to its commit was lost (and moved to another
// number by another clerk meanwhile), 添加赠品 and 材料套料出库 (F3) are not done, nothing is
// added, and the clerk is told that the sale is saved.
TEST_F(SpxsMoreTest, TheButtonsTheSalesWindowAddsPassTheWindowsGate)
{
    // Needs the server behind the proxy.
    if (!testOnPostgres())
        GTEST_SKIP() << "a set of books on a server";
    execSql(QStringLiteral("update jxc_goods set g_iszp=1 where g_sn='P2'"));
    TestPgProxy& proxy = throughProxy(3000);
    TF_Spxs w;
    w.show();
    // Pairs a label for the trace with the action it runs, so one loop checks both the gift button
    // and F3.
    const struct
    {
        const char* action;
        std::function<void()> run;
    } actions[] = {
        {"添加赠品", [&] { child<QPushButton>(&w, QStringLiteral("btnZp"))->click(); }},
        {"材料套料出库 (F3)", [&] { QTest::keyClick(&w, Qt::Key_F3); }},
    };
    for (const auto& a : actions) {
        SCOPED_TRACE(a.action);
        scan(w, QStringLiteral("69P1"));
        const QString number = w.entryNumber();
        proxy.lose(TestPgProxy::Lose::CommitAnswer);
        proxy.refuseConnections(true);
        prompt.messages.clear();
        QTest::keyClick(w.focusWidget() ? w.focusWidget() : static_cast<QWidget*>(&w), Qt::Key_F5);
        ASSERT_EQ(prompt.messages, QStringList{kCommitOutcomeUnknown});
        proxy.refuseConnections(false);
        // another clerk moves the sale to another number
        const QString moved = number.left(2) + QStringLiteral("990101") + number.mid(8);
        for (const char* table : {"jxc_lsxsd", "jxc_lsxssp"})
            execSql(QStringLiteral("update %1 set gl_djh=? where gl_djh=?").arg(QLatin1String(table)), {moved, number});
        // The line count taken before the action must be the same after it, so nothing is added.
        const int lines = getSqlValue(QStringLiteral("select count(*) from jxc_lsxssp")).toInt();

        int dialogs = 0;
        // Any dialog is a failure, because a gated action must stop before it opens its picker.
        DialogRunnerScope runner([&](QDialog* d) -> int {
            ++dialogs;
            ADD_FAILURE() << "a dialog for a sale found saved: " << qPrintable(d->objectName());
            return int(QDialog::Rejected);
        });
        prompt.messages.clear();
        a.run();
        // The message names the old number and says that the sale was saved and has since been
        // renumbered or deleted.
        EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("单据：%1 已经保存，不要重复录入。\r\n\r\n"
                                                              "此后它已被改为其他单号或已被删除。")
                                                   .arg(number)});
        EXPECT_EQ(dialogs, 0);
        // After telling the clerk, the window no longer counts the save as unknown and starts a
        // fresh empty entry.
        EXPECT_FALSE(w.saveOutcomeUnknown());
        EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_lsxssp")).toInt(), lines);
        EXPECT_EQ(w.entryGrid()->rowCount(), 0);
    }
}
