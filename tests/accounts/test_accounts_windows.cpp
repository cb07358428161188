// The registration, receipt and payment windows and the ledger windows, driven through their
// controls: a partner taken from the panel, adds through the dialog, audit and cancel from the
// right-click menu, audit of all, the ledger's detail, summary and lines, the recomputation and
// the prints.
#include "accountsfixture.h"
#include "admin_a/adminfixture.h"

#include "accounts/partnerlookup.h"
#include "accounts/yskdj.h"
#include "accounts/yskgl.h"
#include "accounts/ysksk.h"
#include "core/db/pagedquery.h"
#include "core/basicdata/partners.h"
#include "core/common/paths.h"
#include "core/documents/receivables.h"
#include "core/admin/session.h"
#include "core/ui/columnformat.h"
#include "forms/formkit.h"
#include "platform/report/report.h"
#include "reporttesthelpers.h"
#include "shell/modules.h"
#include "widgets/dateedit.h"
#include "widgets/grid.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QHeaderView>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QApplication>

namespace {

// Today in the yyyy-MM-dd text form that the tests put in registrations and compare with grid
// text.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// Window tests on the admin fixture. The scripted prompt answers Yes unless an answer is queued,
// and each test starts with the sample customer and supplier.
class AccountsWinTest : public AdminTest
{
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        prompt.defaultAnswer = true;
        addSamplePartners(&kh, &ghs);
    }
    // Report hooks a test set are reset even when it fails midway, so the next test previews as
    // usual.
    void TearDown() override
    {
        resetReportUiHooks();
        AdminTest::TearDown();
    }

    // Types the name into the partner box and takes the panel's row.
    static void pick(QWidget* w, TPartnerLookup* lookup, const QString& name)
    {
        // Typing a name and calling boxKeyUp is how the partner panel opens. The name must match
        // exactly one partner, otherwise the assertions stop the test.
        lookup->box()->setText(name);
        lookup->boxKeyUp();
        ASSERT_TRUE(lookup->panelShown());
        ASSERT_EQ(lookup->panelGrid()->rowCount(), 1);
        lookup->takePartner();
        EXPECT_FALSE(lookup->panelShown());
        Q_UNUSED(w);
    }
    struct Entry
    {
        double amount = 0;
        double rounding = 0;
        QString note;
        QString date; // "" keeps today
    };
    // Runs 增加 with the dialog filled as given; the dialog's caption, or "" when none opened.
    QString add(TRegWindow& w, const Entry& e, bool* saved = nullptr)
    {
        QString caption;
        // The handler runs for a dialog executed while the scope lives. It fills the fields,
        // presses OK and returns the dialog's result. The rounding field is looked up optionally
        // because only some kinds' dialogs have one.
        DialogRunnerScope run([&](QDialog* d) {
            caption = d->windowTitle();
            if (!e.date.isEmpty())
                child<TDateEdit>(d, "dateCg")->setDateText(e.date);
            child<TCurrencyEdit>(d, "tgsj")->setValue(e.amount);
            if (auto* ml = d->findChild<TCurrencyEdit*>(QStringLiteral("tmlje")))
                ml->setValue(e.rounding);
            child<QLineEdit>(d, "tnote")->setText(e.note);
            click(d, "btnOK");
            // Read after OK: a dialog that validation keeps open is not Accepted, and the
            // zero-amount check relies on this.
            if (saved)
                *saved = d->result() == QDialog::Accepted;
            return d->result();
        });
        // When no dialog opens, for example with no partner taken, the handler never runs and
        // caption stays empty.
        click(&w, "btn_Add");
        return caption;
    }
    static double d(const QString& sql, const SqlArgs& args = {}) { return value(sql, args).toDouble(); }
    static int count(const QString& sql, const SqlArgs& args = {}) { return value(sql, args).toInt(); }
    // Removes any earlier copy first because QFile::copy does not overwrite an existing file.
    void copyTemplate(const QString& file)
    {
        QDir(folder->path()).mkpath(QStringLiteral("report"));
        QFile::remove(programPath(QStringLiteral("report/") + file));
        ASSERT_TRUE(QFile::copy(QDir(shippedTemplateDir()).filePath(file), programPath(QStringLiteral("report/") + file)));
    }
    // Previews through the hooks into a PDF and gives its text.
    QString printedText(const std::function<void()>& print)
    {
        const QString pdf = folder->file(QStringLiteral("print.pdf"));
        QFile::remove(pdf);
        // The file chooser returns the fixed path. The preview dialog is not shown: its PDF button
        // is pressed and it closes as Rejected.
        reportUiHooks().choosePdfFile = [&](QWidget*, const QString&) { return pdf; };
        reportUiHooks().execDialog = [&](QDialog& dlg) {
            click(&dlg, "btnPdf");
            return int(QDialog::Rejected);
        };
        print();
        resetReportUiHooks();
        // The text is read from the PDF the preview wrote, with the pages joined by newlines.
        return pdfPagesText(pdf).join(QLatin1Char('\n'));
    }

    QString kh;
    QString ghs;
};

TEST_F(AccountsWinTest, RegistrationEnteredAuditedAndCancelledThroughTheWindow)
{
    TF_Yskdj w;
    w.formActivate();
    EXPECT_EQ(w.windowTitle(), Q("应收款登记"));
    // The list's period starts on the first day of the current month.
    EXPECT_EQ(w.dateFrom()->date(), QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));

    // no partner taken yet
    EXPECT_TRUE(add(w, {100}).isEmpty());
    // Index 0 is used because this is the first message of the test.
    EXPECT_EQ(prompt.messages.value(0), Q("请选择客户！"));

    pick(&w, w.lookup(), Q("华兴"));
    EXPECT_EQ(w.lookup()->box()->text(), Q("华兴商贸"));
    // saved starts true, so the check below proves the handler set it to false.
    bool saved = true;
    EXPECT_EQ(add(w, {0}, &saved), Q("增加应收款"));
    EXPECT_FALSE(saved); // the dialog stays open on a zero amount
    EXPECT_EQ(prompt.messages.last(), Q("应收款不能为0！"));
    add(w, {120.5, 0, Q("三月货款")}, &saved);
    ASSERT_TRUE(saved);
    ASSERT_EQ(w.rowCount(), 1);
    EXPECT_EQ(w.currentText(QStringLiteral("k_note")), Q("三月货款"));
    EXPECT_EQ(w.grid()->footerText(QStringLiteral("gl_djh")), Q("记录数：1"));
    const QString number = w.currentText(QStringLiteral("gl_djh"));
    // The number is YS followed by the date as yyMMdd, eight characters in all.
    EXPECT_EQ(number.left(8), QStringLiteral("YS") + QDate::currentDate().toString(QStringLiteral("yyMMdd")));

    // audit from the right-click menu
    w.prepareRowMenu();
    QAction* item = child<QAction>(&w, "btnRCheck");
    EXPECT_EQ(item->text(), Q("审核(&Z)"));
    EXPECT_TRUE(child<QAction>(&w, "btnRModi")->isEnabled());
    item->trigger();
    EXPECT_EQ(prompt.questions.last(), Q("您确定要审核该应收款信息吗！"));
    // The audit writes a ledger row. Its running balance equals this one amount because the
    // customer had nothing before.
    EXPECT_EQ(d("select k_ljje from jxc_ysyfk where gl_djh=?", {number}), 120.5);
    EXPECT_EQ(w.currentText(QStringLiteral("k_check")), QStringLiteral("1"));
    w.prepareRowMenu();
    // The same action toggles: after an audit it offers the cancel, and change and delete are
    // disabled.
    EXPECT_EQ(item->text(), Q("取消审核(&Z)"));
    EXPECT_FALSE(child<QAction>(&w, "btnRModi")->isEnabled());
    EXPECT_FALSE(child<QAction>(&w, "btnRDele")->isEnabled());

    // an audited row is neither changed nor deleted
    click(&w, "btn_Modi");
    EXPECT_EQ(prompt.messages.last(), Q("该单据已审核，不能修改！"));
    click(&w, "btn_Dele");
    EXPECT_EQ(prompt.messages.last(), Q("该单据已审核，不能删除！"));

    // cancel, answered No first, then Yes
    prompt.answers << false;
    // The first trigger takes the queued No, so the ledger row stays. The second falls back to the
    // default Yes and removes it.
    item->trigger();
    EXPECT_EQ(prompt.questions.last(), Q("您确定要取消审核该应收款信息吗！"));
    EXPECT_EQ(count("select count(*) from jxc_ysyfk where gl_djh=?", {number}), 1);
    item->trigger();
    EXPECT_EQ(count("select count(*) from jxc_ysyfk where gl_djh=?", {number}), 0);
    EXPECT_EQ(w.currentText(QStringLiteral("k_check")), QStringLiteral("0"));
    // Cancelling the audit also takes the amount back out of the customer's balance.
    EXPECT_EQ(d("select kh_lwje from jxc_khxx where kh_sn=?", {kh}), 0);

    // a pending row is deleted after the question
    click(&w, "btn_Dele");
    // Deleting asks through the destructive question rather than the ordinary one.
    EXPECT_EQ(prompt.destructive.last(), Q("您确定要删除该应收款信息吗！"));
    EXPECT_EQ(w.rowCount(), 0);
}

TEST_F(AccountsWinTest, SaveWithAuditAuditsAtOnceOnlyWhatTheListShows)
{
    // With cs_shdj at 1, a save audits the new registration at once.
    gParams.values[QStringLiteral("cs_shdj")] = QStringLiteral("1");
    TF_Yfkdj w;
    w.formActivate();
    pick(&w, w.lookup(), Q("远东"));
    add(w, {300});
    ASSERT_EQ(w.rowCount(), 1);
    EXPECT_EQ(w.currentText(QStringLiteral("k_check")), QStringLiteral("1"));
    // The supplier balance already holds the 300, so the audit happened at save time.
    EXPECT_EQ(d("select ghs_lwje from jxc_ghsxx where ghs_sn=?", {ghs}), 300);
    EXPECT_EQ(count("select count(*) from jxc_log where log_note=?", {Q("增加未审核应付款，供货商：远东纸业，金额：300")}), 1) << value("select group_concat(log_note) from jxc_log").toStdString();

    // dated outside the list's period: saved, not in the list, so left pending
    add(w, {50, 0, QString(), QDate::currentDate().addYears(-1).toString(QStringLiteral("yyyy-MM-dd"))});
    // Dated a year back, outside the list's period: the row is saved but not listed, and stays
    // pending.
    EXPECT_EQ(w.rowCount(), 1);
    EXPECT_EQ(count("select count(*) from jxc_ysyfk_dj where k_djlx='YF' and k_check=0"), 1);
}

// The audit at save is an audit: an operator without the kind's audit right saves it pending.
TEST_F(AccountsWinTest, SaveWithAuditNeedsTheAuditRight)
{
    gParams.values[QStringLiteral("cs_shdj")] = QStringLiteral("1");
    // The new role's right strings grant all but the position named in the comment below.
    execSql(QStringLiteral("insert into jxc_role (r_sn,r_name,cggl,xsgl,kcgl,tjgl,wlzk,qtcz) "
                           "values ('300009','登记员','','','','','11111111011','')"));
    // Kept so the session's role can be restored at the end of the test.
    const QString savedRole = gSession.r_sn;
    gSession.r_sn = QStringLiteral("300009"); // all but 应付登记审核 (position 9)
    TF_Yfkdj w;
    w.formActivate();
    pick(&w, w.lookup(), Q("远东"));
    add(w, {300});
    ASSERT_EQ(w.rowCount(), 1);
    EXPECT_EQ(w.currentText(QStringLiteral("k_check")), QStringLiteral("0"));
    // The row is pending, so the supplier's balance is untouched.
    EXPECT_EQ(d("select ghs_lwje from jxc_ghsxx where ghs_sn=?", {ghs}), 0);
    gSession.r_sn = savedRole;
}

TEST_F(AccountsWinTest, AuditAllOfReceiptsWithRoundingOff)
{
    // Two pending receipts of 100, one of them with 0.5 rounding.
    for (double rounding : {0.0, 0.5}) {
        TRegInput in;
        in.partnerSn = kh;
        in.date = today();
        in.amount = 100;
        in.rounding = rounding;
        ASSERT_TRUE(addRegistration(TRegKind::Receipt, in).isOk());
    }
    TF_Ysksk w;
    w.formActivate();
    ASSERT_EQ(w.rowCount(), 2);
    EXPECT_EQ(w.grid()->columnAt(4).caption, Q("抹零金额"));
    click(&w, "btn_Check");
    EXPECT_EQ(prompt.questions.last(), kRegAuditAllQuestion);
    EXPECT_EQ(prompt.messages.last(), Q("审核完成，共 2 个单据，\r\n\r\n审核成功 2 个单据。"));
    // The balance is -(100 + 100 + 0.5) = -200.5: each receipt lowers it by its amount plus its
    // rounding.
    EXPECT_EQ(d("select kh_lwje from jxc_khxx where kh_sn=?", {kh}), -200.5);
    EXPECT_EQ(count("select count(*) from jxc_goodslist where g_sn='00000000'"), 1);

    // receipts ask before they look at the row
    w.grid()->setCurrentRow(0);
    // The queued No answers the cancel question, so both receipt rows stay in the ledger.
    prompt.answers << false;
    w.unCheck();
    EXPECT_EQ(prompt.questions.last(), Q("您确定要取消审核该收款信息吗！"));
    EXPECT_EQ(count("select count(*) from jxc_ysyfk where k_type='kh' and k_djlx='SK'"), 2);
}

TEST_F(AccountsWinTest, VoucherAndListPrintThroughTheShippedTemplates)
{
    if (!haveTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    copyTemplate(QStringLiteral("ysyfskd.fr3"));
    copyTemplate(QStringLiteral("skdjb.fr3"));
    // The company name set here must appear on the voucher.
    gCompany.c_name = Q("布列维克商行");
    TRegInput in;
    in.partnerSn = kh;
    in.date = today();
    in.amount = 88.5;
    in.rounding = 0.5;
    in.note = Q("现金");
    const QString number = addRegistration(TRegKind::Receipt, in).value();
    TF_Ysksk w;
    w.formActivate();
    // btn_ChaKan prints the current row's voucher. The amount must show both in words and as
    // 88.50.
    const QString voucher = printedText([&] { click(&w, "btn_ChaKan"); });
    for (const QString& s : {Q("收款单"), number, Q("华兴商贸"), Q("布列维克商行"), Q("捌拾捌元伍角"), QStringLiteral("88.50")})
        EXPECT_TRUE(containsIgnoringSpaces(voucher, s)) << s.toStdString() << "\n" << voucher.toStdString();
    const QString list = printedText([&] { click(&w, "btn_Prin"); });
    // The list print must show the number, today's date and the record count.
    for (const QString& s : {Q("收款登记表"), number, today(), Q("共1条记录")})
        EXPECT_TRUE(containsIgnoringSpaces(list, s)) << s.toStdString() << "\n" << list.toStdString();
}

// Adds a customer ledger: an audited receivable of 500 dated before the month starts, an audited
// receipt of 120 with 0.5 rounding today, and a sale of 80 with one goods line. Running balances
// are then recomputed.
class LedgerWinTest : public AccountsWinTest
{
protected:
    void SetUp() override
    {
        AccountsWinTest::SetUp();
        const QDate first(QDate::currentDate().year(), QDate::currentDate().month(), 1);
        // Three days before the first of the month lies before the window's default period, so the
        // 500 comes in as the opening row.
        before = first.addDays(-3).toString(QStringLiteral("yyyy-MM-dd"));
        audited(TRegKind::Receivable, before, 500, 0);
        audited(TRegKind::Receipt, today(), 120, 0.5);
        // a sale behind a ledger row: its lines show under the detail
        execSql(QStringLiteral("insert into jxc_ysyfk (gl_djh,k_rq,k_yfje,k_sfje,k_qcje,k_ljje,k_type,k_djlx,k_djtxt,k_ghskh) "
                               "values ('XS99010110001',?,80,0,0,0,'kh','XS',?,?)"),
                {today(), Q("商品销售单"), kh});
        // The goods line is tied to the sale by its number, with the xs flag.
        execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,g_sn,g_name,gl_sl,gl_zje) values "
                               "('xs','XS99010110001','0101',?,2,80)"),
                {Q("螺丝刀")});
        // The sale was written straight into the table, so balances are recomputed from a start
        // early enough to include it.
        recalcAll();
    }
    void audited(TRegKind kind, const QString& date, double amount, double rounding)
    {
        TRegInput in;
        in.partnerSn = kh;
        in.date = date;
        in.amount = amount;
        in.rounding = rounding;
        ASSERT_TRUE(auditRegistration(kind, addRegistration(kind, in).value()).isOk());
    }
    void recalcAll() { (void)recomputePartnerBalances(TPartnerKind::Customer, false, QString(), QStringLiteral("2000-01-01")); }
    QString before;
};

TEST_F(LedgerWinTest, DetailWithItsOpeningRowAndTheLinesOfASale)
{
    TF_Yskgl w;
    w.formActivate();
    TGrid* g = w.detailGrid();
    ASSERT_EQ(g->rowCount(), 4);
    EXPECT_EQ(g->text(0, QStringLiteral("k_djtxt")), Q("期初应收"));
    // The opening row carries the 500 registered before the period.
    EXPECT_EQ(g->text(0, QStringLiteral("k_ljje")).toDouble(), 500);
    EXPECT_TRUE(g->text(0, QStringLiteral("gl_djh")).isEmpty());
    EXPECT_EQ(g->footerText(QStringLiteral("k_ghskh")), Q("记录数：4"));
    // The lines grid follows the current row, and the opening row has no number to look lines up
    // by.
    EXPECT_TRUE(w.linesGrid()->rowCount() == 0); // the opening row has no document
    int sale = -1;
    for (int i = 0; i < g->rowCount(); ++i)
        if (g->text(i, QStringLiteral("gl_djh")) == QLatin1String("XS99010110001"))
            sale = i;
    ASSERT_GE(sale, 0);
    g->setCurrentRow(sale);
    ASSERT_EQ(w.linesGrid()->rowCount(), 1);
    EXPECT_EQ(w.linesGrid()->text(0, QStringLiteral("g_name")), Q("螺丝刀"));
    EXPECT_EQ(child<QLabel>(&w, "lblDjxx")->text(), QStringLiteral("XS99010110001  ") + Q("华兴商贸"));
    // Last running balance: 500 + 80 - 120 - 0.5 = 459.5.
    EXPECT_EQ(g->text(g->rowCount() - 1, QStringLiteral("k_ljje")).toDouble(), 459.5);

    // the summary, with 所有客户 offered only there
    QCheckBox* all = child<QCheckBox>(&w, "chkAll");
    EXPECT_TRUE(all->isHidden());
    child<QRadioButton>(&w, "rHzb")->click();
    EXPECT_TRUE(w.summaryShown());
    EXPECT_FALSE(all->isHidden());
    EXPECT_FALSE(all->isChecked());
    ASSERT_EQ(w.summaryGrid()->rowCount(), 1);
    EXPECT_EQ(w.summaryGrid()->text(0, QStringLiteral("qcje")).toDouble(), 500);
    // The period's receivable is the sale's 80 less the receipt's 0.5 rounding, 79.5. Closing is
    // then 500 + 79.5 - 120 = 459.5.
    EXPECT_EQ(w.summaryGrid()->text(0, QStringLiteral("yfje")).toDouble(), 79.5);
    EXPECT_EQ(w.summaryGrid()->text(0, QStringLiteral("sfje")).toDouble(), 120);
    EXPECT_EQ(w.summaryGrid()->text(0, QStringLiteral("wfje")).toDouble(), 459.5);

    // back to the detail: 所有客户 hidden and cleared
    all->click();
    EXPECT_TRUE(all->isChecked());
    child<QRadioButton>(&w, "rMxb")->click();
    EXPECT_TRUE(all->isHidden());
    EXPECT_FALSE(all->isChecked());
    EXPECT_EQ(w.detailGrid()->rowCount(), 4);
}

// Each money column's footer as the windows give it: the detail sums 期初应收, 本期应收 and 本期已收
// but not the running balance 期末应收; the summary sums all four, 期末应收 too, with and without
// 所有客户.
TEST_F(LedgerWinTest, EveryMoneyColumnHasTheFooterOfItsView)
{
    TF_Yskgl w;
    w.formActivate();
    // Footers are compared without thousands separators.
    const auto footer = [](TGrid* g, const char* field) {
        return g->footerText(QString::fromLatin1(field)).remove(QLatin1Char(','));
    };
    const auto columnSum = [](TGrid* g, const char* field) {
        double sum = 0;
        for (int i = 0; i < g->rowCount(); ++i)
            sum += g->value(i, QString::fromLatin1(field)).toDouble();
        // Sums are formatted with two decimals, the footers' format.
        return QString::number(sum, 'f', 2);
    };
    TGrid* detail = w.detailGrid();
    ASSERT_EQ(detail->rowCount(), 4);
    for (const char* f : {"k_qcje", "k_yfje", "k_sfje"})
        EXPECT_EQ(footer(detail, f), columnSum(detail, f)) << f;
    EXPECT_EQ(footer(detail, "k_ljje"), QString()) << "a running balance is not summed";

    child<QRadioButton>(&w, "rHzb")->click();
    TGrid* summary = w.summaryGrid();
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "所有客户" : "the customers with rows in the period");
        // Clicks only when the state differs, so each pass runs with the wanted state whatever the
        // last pass left.
        if (child<QCheckBox>(&w, "chkAll")->isChecked() != all)
            child<QCheckBox>(&w, "chkAll")->click();
        ASSERT_GE(summary->rowCount(), 1);
        for (const char* f : {"qcje", "yfje", "sfje", "wfje"})
            EXPECT_EQ(footer(summary, f), columnSum(summary, f)) << f;
        // Only the fixture's customer has ledger rows, so adding all customers leaves the closing
        // total at 459.50.
        EXPECT_EQ(footer(summary, "wfje"), QStringLiteral("459.50"));
    }
}

TEST_F(LedgerWinTest, ALongPeriodShowsAPageAtATimeWithFootersOverEveryRow)
{
    // a year of rows of two customers: a few pages of the detail
    TCustomerInput c;
    c.name = Q("东方商场");
    c.typeSn = QStringLiteral("1000");
    ASSERT_TRUE(addCustomer(c).ok);
    // The number is read back as the highest one and must differ from the fixture's customer.
    const QString kh2 = getSqlValue(QStringLiteral("select max(kh_sn) from jxc_khxx"));
    ASSERT_NE(kh2, kh);
    const QDate start = QDate::currentDate().addYears(-1);
    {
        // 1000 rows in one transaction, dated over 360 days from a year back. Receivables run 10
        // to 16 and receipts 0, 2.5 or 5, alternating between the two customers.
        TransactionGuard t;
        for (int i = 0; i < 1000; ++i)
            execSql(QStringLiteral("insert into jxc_ysyfk (gl_djh,k_rq,k_yfje,k_sfje,k_qcje,k_ljje,k_type,k_djlx,k_djtxt,"
                                   "k_ghskh) values (?,?,?,?,0,0,'kh','YS',?,?)"),
                    {QStringLiteral("N%1").arg(i), start.addDays(i % 360).toString(QStringLiteral("yyyy-MM-dd")),
                     10 + i % 7, (i % 3) * 2.5, Q("应收款登记"), i % 2 ? kh : kh2});
        t.commit();
    }
    recalcAll();

    TF_Yskgl w;
    // Shown and activated so that the grid's view holds focus and the key click below reaches it.
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.dateFrom()->setDate(start.addDays(20)); // rows before the period: opening rows
    click(&w, "btnSearch1");
    TPagedQuery* list = w.detailList();
    TGrid* g = w.detailGrid();
    const int page = list->pageSize();
    // More than two pages, so the Ctrl+End step below has another page to fetch.
    ASSERT_GT(list->totalCount(), 2 * page);
    EXPECT_EQ(g->rowCount(), page); // the first page only

    // the rows and sums of the whole statement, read at once
    TLedgerViewFilter f;
    f.from = w.dateFrom()->dateText();
    f.to = w.dateTo()->dateText();
    TSharedQuery whole(QStringLiteral("whole"));
    openLedgerDetail(TPartnerKind::Customer, f, &whole);
    // Fetched to the end so that rowCount counts every row of the statement.
    while (whole.canFetchMore())
        whole.fetchMore();
    ASSERT_EQ(whole.rowCount(), list->totalCount());
    // The first page must match the whole statement row by row, by id.
    for (int i = 0; i < page; ++i)
        ASSERT_EQ(g->text(i, QStringLiteral("id")), whole.value(i, QStringLiteral("id")).toString()) << i;
    EXPECT_EQ(g->text(0, QStringLiteral("k_djtxt")), Q("期初应收"));
    EXPECT_EQ(g->footerText(QStringLiteral("k_ghskh")), Q("记录数：") + QString::number(whole.rowCount()));
    for (const char* f : {"k_qcje", "k_yfje", "k_sfje"}) {
        const QString field = QString::fromLatin1(f);
        double sum = 0;
        for (int i = 0; i < whole.rowCount(); ++i)
            sum += whole.value(i, field).toDouble();
        EXPECT_GT(sum, 0) << f;
        // The list's sums cover every row, not only the fetched page. The footer is allowed half a
        // cent because it is rounded to two decimals.
        EXPECT_NEAR(list->sum(field), sum, 1e-6) << f;
        EXPECT_NEAR(g->footerText(field).remove(QLatin1Char(',')).toDouble(), sum, 0.005) << f;
    }

    // Ctrl+End in the grid reaches the end of what is read: the next page comes
    ASSERT_EQ(QApplication::focusWidget(), g->view());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
    // Waits at most about one second (50 x 20 ms) for the fetch.
    for (int i = 0; i < 50 && g->rowCount() < 2 * page; ++i)
        QTest::qWait(20); // the view fetches when its scroll bar has moved to the end
    EXPECT_GE(g->rowCount(), 2 * page);
    EXPECT_EQ(g->text(page, QStringLiteral("id")), whole.value(page, QStringLiteral("id")).toString());

    // the summary too: its footers over every partner
    child<QRadioButton>(&w, "rHzb")->click();
    TGrid* s = w.summaryGrid();
    // Two customers have rows in the period, so the summary has two rows.
    ASSERT_EQ(s->rowCount(), 2);
    EXPECT_NEAR(s->footerText(QStringLiteral("yfje")).remove(QLatin1Char(',')).toDouble(),
                s->value(0, QStringLiteral("yfje")).toDouble() + s->value(1, QStringLiteral("yfje")).toDouble(), 0.005);

    // every footer of a view is read with its count, in one statement at the search: a row written
    // afterwards behind the lists' back (no change notice) shows in none of them
    QHash<QString, double> shown;
    const QList<QPair<TPagedQuery*, QStringList>> views{
        {list, {QStringLiteral("k_qcje"), QStringLiteral("k_yfje"), QStringLiteral("k_sfje")}},
        {w.summaryList(), {QStringLiteral("qcje"), QStringLiteral("yfje"), QStringLiteral("sfje"), QStringLiteral("wfje")}}};
    for (const auto& [view, fields] : views)
        for (const QString& field : fields)
            shown.insert(field, view->sum(field));
    ASSERT_GT(shown.value(QStringLiteral("k_yfje")), 0);
    ASSERT_GT(shown.value(QStringLiteral("yfje")), 0);
    // A row of 1000 in every money column, written straight to the table.
    execSql(QStringLiteral("insert into jxc_ysyfk (gl_djh,k_rq,k_yfje,k_sfje,k_qcje,k_ljje,k_type,k_djlx,k_djtxt,k_ghskh) "
                           "values ('N-late',?,1000,1000,1000,1000,'kh','YS',?,?)"),
            {today(), Q("应收款登记"), kh});
    for (const auto& [view, fields] : views)
        for (const QString& field : fields)
            EXPECT_EQ(view->sum(field), shown.value(field)) << qPrintable(field);
    w.close();
}

TEST_F(LedgerWinTest, RecomputeRepairsAPlantedBalanceAndCancelLeavesIt)
{
    // Plants a wrong running balance of 1 on the customer's rows dated today.
    execSql(QStringLiteral("update jxc_ysyfk set k_ljje=1 where k_ghskh=? and k_rq=?"), {kh, today()});
    TF_Yskgl w;
    w.formActivate();
    w.dateFrom()->setDateText(before);
    pick(&w, w.lookup(), Q("华兴"));

    // No to the question: nothing changes
    prompt.answers << false;
    QString partnerShown;
    {
        DialogRunnerScope run([&](QDialog* dlg) {
            partnerShown = child<QLabel>(dlg, "ghsname")->text();
            EXPECT_EQ(child<QLabel>(dlg, "ksrq")->text(), before);
            // btnSave leads to the question, and the queued No answers it.
            click(dlg, "btnSave");
            return dlg->result();
        });
        click(&w, "btn_Cxjs");
    }
    EXPECT_EQ(partnerShown, Q("华兴商贸"));
    // All three planted rows still hold 1, so nothing was written.
    EXPECT_EQ(count("select count(*) from jxc_ysyfk where k_ljje=1"), 3);

    {
        DialogRunnerScope run([&](QDialog* dlg) {
            // Second run: the default Yes lets the recomputation go through.
            click(dlg, "btnSave");
            return dlg->result();
        });
        click(&w, "btn_Cxjs");
    }
    EXPECT_EQ(prompt.questions.last(), Q("重新计算可能会修改期末应付金额，\r\n\r\n并且不可恢复。现在是否重新计算？"));
    EXPECT_EQ(prompt.messages.last(), Q("重新计算完成！"));
    EXPECT_EQ(count("select count(*) from jxc_ysyfk where k_ljje=1"), 0);
    TGrid* g = w.detailGrid();
    // The last running balance is back to 459.5, showing the list was read again after the
    // recomputation.
    EXPECT_EQ(g->text(g->rowCount() - 1, QStringLiteral("k_ljje")).toDouble(), 459.5); // the list re-read
    EXPECT_EQ(d("select kh_lwje from jxc_khxx where kh_sn=?", {kh}), 459.5);
}

TEST_F(LedgerWinTest, SummaryPrintsItsRows)
{
    if (!haveTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    copyTemplate(QStringLiteral("yshzb.fr3"));
    TF_Yskgl w;
    w.formActivate();
    child<QRadioButton>(&w, "rHzb")->click();
    const QString text = printedText([&] { click(&w, "btn_Prin"); });
    for (const QString& s : {Q("应收款汇总表"), Q("华兴商贸"), QStringLiteral("459.50")})
        EXPECT_TRUE(containsIgnoringSpaces(text, s)) << s.toStdString() << "\n" << text.toStdString();
}

TEST_F(LedgerWinTest, DetailLayoutIsSavedUnderItsNameAndComesBackAtTheNextShowing)
{
    TF_Yfkgl payables;
    TF_Yskgl w;
    w.formActivate();
    QTableView* view = w.detailGrid()->view();
    // Section 1 is widened by 40 so the restored width can be told apart from the default.
    const int width = view->horizontalHeader()->sectionSize(1) + 40;
    view->horizontalHeader()->resizeSection(1, width);
    gHandOff.layoutMode = QStringLiteral("1"); // the hint was confirmed
    w.btnRDybjClick();
    EXPECT_EQ(prompt.messages.last(), Q("布局调整成功！"));
    // Saving the layout clears the hand-off value.
    EXPECT_TRUE(gHandOff.layoutMode.isEmpty());
    EXPECT_TRUE(QFile::exists(programPath(QStringLiteral("Layout/yskgl.ini"))));
    // The payables ledger window also exists, yet only the receivables layout file is written.
    EXPECT_FALSE(QFile::exists(programPath(QStringLiteral("Layout/yfkgl.ini"))));

    // Narrowed again, then formActivate loads the saved layout back.
    view->horizontalHeader()->resizeSection(1, 30);
    w.formActivate();
    EXPECT_EQ(view->horizontalHeader()->sectionSize(1), width);
}

TEST_F(AccountsWinTest, TheSixModuleButtonsOpenTheirWindows)
{
    // Registers the accounts modules so findModule finds each button's entry.
    registerAccountsModules();
    const QList<QPair<const char*, const char*>> buttons = {
        {"btn_Menu8_Btn1", "F_Yskdj"}, {"btn_Menu8_Btn2", "F_Ysksk"}, {"btn_Menu8_Btn3", "F_Yskgl"},
        {"btn_Menu8_Btn4", "F_Yfkdj"}, {"btn_Menu8_Btn5", "F_Yfkfk"}, {"btn_Menu8_Btn6", "F_Yfkgl"}};
    for (const auto& b : buttons) {
        const TModuleEntry* e = findModule(QString::fromLatin1(b.first));
        ASSERT_NE(e, nullptr) << b.first;
        EXPECT_TRUE(e->keep);
        // Each entry's create gives a window with the expected object name. The unique_ptr deletes
        // it at the end of the pass.
        std::unique_ptr<QWidget> w(e->create(nullptr));
        EXPECT_EQ(w->objectName(), QString::fromLatin1(b.second));
    }
}

} // namespace
