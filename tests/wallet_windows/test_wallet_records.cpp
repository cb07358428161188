// The wallet payment records window on a few records: the period, the number/operator key, the
// wallet kind, amounts in yuan from cents, delete, export and the built-in report.
#include "common/accountdb.h"

#include "core/db/dbo.h"
#include "core/common/prompt.h"
#include "outbound/wxcx.h"
#include "platform/report/report.h"
#include "platform/report/reportpreview.h"
#include "shell/modules.h"
#include "widgets/dateedit.h"
#include "widgets/filedialogs.h"
#include "widgets/grid.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

// Readable texts in failure messages.
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

class WalletRecordsTest : public AccountDbTest
{
protected:
    // Four of the five records fall today and so inside the window's default period; the fifth is
    // dated long before the current month and only shows once the period is widened. The rows are
    // inserted before the window is made, and the window is opened without any search, so its
    // first load already sees them.
    void SetUp() override
    {
        AccountDbTest::SetUp();
        // The scope is installed for the whole test so the questions the window asks are recorded
        // in prompt.questions and answered from prompt.answers (see DeleteAsksFirst).
        scope = std::make_unique<PromptScope>(&prompt);
        // Each record's clock time is appended to today's date in the same yyyy-MM-dd form, which
        // keeps these rows inside the current month whatever day the test runs.
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // number, operator, trade type, cents, time
        add(QStringLiteral("XS26121210001"), QStringLiteral("admin"), QStringLiteral("pay.weixin.micropay"), 1234,
            today + QStringLiteral(" 09:00:00"));
        // An empty trade type: with kind 1 the wallet-kind filter lists it together with the
        // weixin record.
        add(QStringLiteral("XS26121210002"), QStringLiteral("张三"), QString(), 10, today + QStringLiteral(" 10:00:00"));
        add(QStringLiteral("XS26121210003"), QStringLiteral("李四"), QStringLiteral("pay.alipay.micropay"), 500,
            today + QStringLiteral(" 11:00:00"));
        // The number contains "admin" while its operator does not, so a key search for admin can
        // find this row only through the number. Its 1 cent shows as 0.01.
        add(QStringLiteral("XSadmin4"), QStringLiteral("李四"), QStringLiteral("pay.alipay.micropay"), 1, today + QStringLiteral(" 12:00:00"));
        // 99900 cents, dated outside this month: it appears only after the all-time menu item and
        // must never reach this month's footer sum.
        add(QStringLiteral("XS00010110005"), QStringLiteral("admin"), QStringLiteral("pay.weixin.micropay"), 99900,
            QStringLiteral("2000-01-05 08:00:00"));
        w = std::make_unique<TF_Wxcx>();
        w->show();
    }
    // Teardown runs in the reverse order of SetUp. The window goes first, while the report hooks,
    // prompt scope and database it was built against still exist. The hooks are reset so a test's
    // choosePdfFile and execDialog do not carry over into the next test.
    void TearDown() override
    {
        w.reset();
        resetReportUiHooks();
        scope.reset();
        AccountDbTest::TearDown();
    }

    // Writes one payment record with refund_fee 0, wx_flag 'spxs' and an empty err_msg. The number
    // also serves as out_trade_no and, prefixed with "T", as transaction_id. cents goes into
    // total_fee as it is; the window shows it divided by 100.
    static void add(const QString& number, const QString& op, const QString& tradeType, int cents, const QString& time)
    {
        execSql(QStringLiteral("insert into jxc_wxfk (gl_djh,auth_code,out_trade_no,total_fee,refund_fee,trade_type,"
                               "wx_flag,wx_time,a_name,err_msg,transaction_id) values (?,?,?,?,0,?,'spxs',?,?,'',?)"),
                {number, QStringLiteral("1345678"), number, cents, tradeType, time, op, QStringLiteral("T") + number});
    }

    // EXPECT_NE is used rather than ASSERT_NE because a fatal gtest assertion needs a function
    // returning void. A control that cannot be found is reported by name, and the caller receives
    // nullptr.
    template <class T>
    T* child(const char* name) const
    {
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << "no control " << name;
        return c;
    }
    // Numbers of the listed rows, top to bottom.
    QStringList numbers() const
    {
        QStringList out;
        // Reads the raw gl_djh text in the grid's row order, so the result reflects the window's
        // own sort and filter.
        for (int r = 0; r < w->grid()->rowCount(); ++r)
            out << w->grid()->text(r, QStringLiteral("gl_djh"));
        return out;
    }
    // kind is the combo index: 0 is 全部, 1 lists weixin and empty trade types, 2 lists alipay, as
    // KeyAndWalletKindFilter shows. The search is started with F2 through the key preview. A
    // failed ASSERT_TRUE here ends only this helper, not the calling test.
    void search(const QString& key, int kind)
    {
        child<QLineEdit>("tkey")->setText(key);
        child<QComboBox>("cbZffs")->setCurrentIndex(kind);
        ASSERT_TRUE(TKeyPreview::of(w.get())->press(Qt::Key_F2));
    }

    ScriptedPrompt prompt;
    std::unique_ptr<PromptScope> scope;
    std::unique_ptr<TF_Wxcx> w;
};

TEST_F(WalletRecordsTest, OpensOnThisMonthNewestFirstWithAmountsInYuan)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("微信支付宝业务查询"));
    const QDate today = QDate::currentDate();
    // The period opens from the first day of the current month up to today.
    EXPECT_EQ(child<TDateEdit>("tdate11")->date(), QDate(today.year(), today.month(), 1));
    EXPECT_EQ(child<TDateEdit>("tdate12")->date(), today);
    EXPECT_EQ(child<QComboBox>("cbZffs")->currentText(), QStringLiteral("全部"));
    // Newest first by clock time: 12:00, 11:00, 10:00, 09:00. The fifth record lies outside the
    // period.
    EXPECT_EQ(numbers(), (QStringList{"XSadmin4", "XS26121210003", "XS26121210002", "XS26121210001"}));

    TGrid* g = w->grid();
    // Row 3 holds 1234 cents, which shows as 12.34. Row 2 holds 10 cents, which shows as 0.10,
    // always with two decimals.
    EXPECT_EQ(g->displayText(3, QStringLiteral("xsje")), QStringLiteral("12.34"));
    EXPECT_EQ(g->displayText(2, QStringLiteral("xsje")), QStringLiteral("0.10"));
    EXPECT_EQ(g->footerText(QStringLiteral("gl_djh")), QStringLiteral("记录数：4"));
    // Sum of the listed rows only: 1234 + 10 + 500 + 1 = 1745 cents, shown as 17.45. The 99900 of
    // the record outside the period is not counted.
    EXPECT_EQ(g->footerText(QStringLiteral("xsje")), QStringLiteral("17.45"));
    const QStringList visible{"gl_djh", "auth_code", "xsje", "trade_type", "wx_flag", "mch_create_ip",
                              "wx_time", "a_name", "err_msg", "transaction_id", "out_transaction_id"};
    // Every grid column is checked both ways: those in the list must be visible and all others
    // hidden. A column meant to show has to be added to the list.
    for (int c = 0; c < g->columnCount(); ++c) {
        const QString field = g->columnAt(c).field;
        EXPECT_EQ(g->isColumnVisible(field), visible.contains(field)) << field.toStdString();
    }
    EXPECT_EQ(g->column(QStringLiteral("xsje"))->caption, QStringLiteral("交易额"));
    // err_code carries a caption although the loop above found it hidden.
    EXPECT_EQ(g->column(QStringLiteral("err_code"))->caption, QStringLiteral("错误代码"));
}

TEST_F(WalletRecordsTest, KeyAndWalletKindFilter)
{
    struct Case
    {
        QString key;
        int kind;
        QStringList rows;
    };
    // The key is matched against the number and the operator and combined with the kind. Each
    // search replaces the previous one rather than narrowing it.
    const QList<Case> cases = {
        {QString(), 1, {"XS26121210002", "XS26121210001"}}, // weixin and the empty trade type
        {QString(), 2, {"XSadmin4", "XS26121210003"}},
        {QStringLiteral("admin"), 0, {"XSadmin4", "XS26121210001"}}, // the operator, and a number
        {QStringLiteral("admin"), 2, {"XSadmin4"}},
        {QStringLiteral(" 10002 "), 0, {"XS26121210002"}},
        {QStringLiteral("张"), 0, {"XS26121210002"}},
        {QStringLiteral("%"), 0, {}}, // typed text is matched as it stands, never as a pattern
        {QStringLiteral("nobody"), 0, {}},
    };
    for (const Case& c : cases) {
        search(c.key, c.kind);
        EXPECT_EQ(numbers(), c.rows) << c.key.toStdString() << " kind " << c.kind;
    }
}

TEST_F(WalletRecordsTest, DateMenuSetsThePeriodAndSearches)
{
    QMenu* menu = w->dateMenu();
    ASSERT_NE(menu, nullptr);
    QList<QAction*> items;
    // Separators are skipped so the indexes count only the period items.
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            items << a;
    ASSERT_EQ(items.size(), 8);
    EXPECT_EQ(items[7]->text(), QStringLiteral("所有时间(&A)"));
    // Triggering an item both sets the two dates and runs the search, with no F2 needed.
    items[7]->trigger();
    EXPECT_EQ(child<TDateEdit>("tdate11")->dateText(), QStringLiteral("2000-01-01"));
    EXPECT_EQ(child<TDateEdit>("tdate12")->dateText(), QStringLiteral("9999-12-31"));
    // All five records, including the one from long before this month.
    EXPECT_EQ(numbers().size(), 5);
    EXPECT_EQ(numbers().first(), QStringLiteral("XS00010110005")); // newest record first, whatever its time

    EXPECT_EQ(items[1]->text(), QStringLiteral("昨天(&U)"));
    items[1]->trigger();
    // 昨天 sets the start to yesterday. No record was made for yesterday, so the list comes back
    // empty.
    EXPECT_EQ(child<TDateEdit>("tdate11")->date(), QDate::currentDate().addDays(-1));
    EXPECT_EQ(numbers(), QStringList());
}

TEST_F(WalletRecordsTest, DeleteAsksFirst)
{
    // The id is read before any delete so the row can still be looked up by key once it is gone
    // from the list.
    const QString id = getSqlValue(QStringLiteral("select id from jxc_wxfk where gl_djh='XS26121210003'"));
    ASSERT_TRUE(w->grid()->locate(QStringLiteral("gl_djh"), QStringLiteral("XS26121210003")));
    // Answering no leaves the record in place; the question is still recorded once.
    prompt.answers = {false};
    w->findChild<QPushButton*>(QStringLiteral("btn_Dele"))->click();
    EXPECT_EQ(prompt.questions, QStringList{QStringLiteral("您确定要删除该信息吗！")});
    EXPECT_EQ(numbers().size(), 4);

    // The record is located again so the second press acts on the same row as the first.
    ASSERT_TRUE(w->grid()->locate(QStringLiteral("gl_djh"), QStringLiteral("XS26121210003")));
    prompt.answers = {true};
    w->findChild<QPushButton*>(QStringLiteral("btn_Dele"))->click();
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_wxfk where id=?"), {id}), QStringLiteral("0"));
    EXPECT_EQ(numbers(), (QStringList{"XSadmin4", "XS26121210002", "XS26121210001"}));
    // Four rows remain in the table, counting the record that lies outside the period.
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_wxfk")), QStringLiteral("4"));
}

TEST_F(WalletRecordsTest, ExportsTheList)
{
    FileDialogScope files;
    const QString path = folder->file(QStringLiteral("wx.xlsx"));
    // The scripted answer accepts the dialog, gives the target path and picks filter index 1.
    files.answers = {TFileChoice{true, path, 1}};
    w->findChild<QPushButton*>(QStringLiteral("btn_Export"))->click();
    EXPECT_EQ(files.askedFilters, QStringList{kExcelFilter});
    EXPECT_GT(QFile(path).size(), 0);

    // an empty list asks nothing
    search(QStringLiteral("nobody"), 0);
    w->findChild<QPushButton*>(QStringLiteral("btn_Export"))->click();
    EXPECT_EQ(files.asked, 1);
}

TEST_F(WalletRecordsTest, PrintsTheListedRowsWithTheirTotal)
{
    // Narrows the list to XSadmin4 and XS26121210001 before printing.
    search(QStringLiteral("admin"), 0);
    const QString pdf = folder->file(QStringLiteral("wx.pdf"));
    int previews = 0;
    // The hooks replace the PDF file chooser and the modal exec of each dialog. Saving the PDF
    // from inside the preview and then returning Rejected lets the click return after exactly one
    // preview.
    reportUiHooks().choosePdfFile = [&](QWidget*, const QString&) { return pdf; };
    reportUiHooks().execDialog = [&](QDialog& d) {
        ++previews;
        if (auto* p = qobject_cast<TReportPreview*>(&d))
            p->savePdf();
        return int(QDialog::Rejected);
    };
    w->findChild<QPushButton*>(QStringLiteral("btn_Prin"))->click();
    ASSERT_EQ(previews, 1);
    // Reading the PDF needs pdftotext. Without it the test is skipped after the preview count has
    // been checked.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QProcess p;
    // -layout keeps table rows on their lines and "-" sends the text to standard output. All
    // spaces are then removed so the checks do not depend on column padding.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput()).remove(QLatin1Char(' '));
    EXPECT_TRUE(text.contains(QStringLiteral("微信支付宝付款信息表"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("XSadmin4")));
    EXPECT_TRUE(text.contains(QStringLiteral("XS26121210001")));
    EXPECT_FALSE(text.contains(QStringLiteral("XS26121210002")));
    EXPECT_TRUE(text.contains(QStringLiteral("金额合计：")));
    EXPECT_TRUE(text.contains(QStringLiteral("12.35"))); // 12.34 + 0.01
    // The report prints the start of the period in single quotes.
    const QString first = QLatin1Char('\'') + child<TDateEdit>("tdate11")->dateText() + QLatin1Char('\'');
    EXPECT_TRUE(text.contains(first));

    // an empty list prints nothing
    search(QStringLiteral("nobody"), 0);
    w->findChild<QPushButton*>(QStringLiteral("btn_Prin"))->click();
    EXPECT_EQ(previews, 1);
}

TEST_F(WalletRecordsTest, MainWindowButtonOpensItWithTheRight)
{
    // Modules must be registered before findModule can see the entry.
    registerAllModules();
    const TModuleEntry* e = findModule(QStringLiteral("btn_Menu2_BtnC"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name, QStringLiteral("微信支付宝查询"));
    EXPECT_TRUE(e->keep);
    EXPECT_TRUE(e->allowed()); // the administrator's role has every right
    // Overwriting xsgl of role 100001 with this value takes the right away, and allowed() turns
    // false.
    execSql(QStringLiteral("update jxc_role set xsgl='111111111111111' where r_sn='100001'"));
    EXPECT_FALSE(e->allowed());
    // create(nullptr) makes an unparented window, which the unique_ptr destroys at the end of the
    // test.
    std::unique_ptr<QWidget> made(e->create(nullptr));
    EXPECT_NE(qobject_cast<TF_Wxcx*>(made.get()), nullptr);
}

} // namespace
