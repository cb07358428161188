// The wallet-code payment dialog driven as the cashier drives it, against the fake gateway on
// 127.0.0.1: a payment, a pending payment settled by F6, refusals and a failed post, and the
// exit that waits for a running exchange.
#include "common/accountdb.h"
#include "common/fakegateway.h"

#include "core/db/dbo.h"
#include "core/common/prompt.h"
#include "core/ui/columnformat.h"
#include "forms/formkit.h"
#include "outbound/walletpaydialog.h"
#include "platform/net/walletpayservice.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>

// Readable texts in failure messages.
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Number under which every payment is made; the first test expects it back in gl_djh.
const QString kNumber = QStringLiteral("XS26121210001");
const QString kAuth = QStringLiteral("134567890123456789");

class WalletDialogTest : public AccountDbTest
{
protected:
    void SetUp() override
    {
        AccountDbTest::SetUp();
        // While scope lives, prompts go to prompt, which keeps their texts for lastMessage.
        scope = std::make_unique<PromptScope>(&prompt);
    }
    void TearDown() override
    {
        // The hook and the prompt scope are released before the base class tears down the account.
        hook.reset();
        scope.reset();
        AccountDbTest::TearDown();
    }

    // The dialog pays through the given gateway (or an address where nobody answers).
    void useGateway(const FakeGateway* gw)
    {
        // Without a gateway, port 9 on the local host is used, where no fake gateway listens.
        const QString base = gw ? gw->baseUrl() : QStringLiteral("https://127.0.0.1:9");
        const QString ca = gw ? gw->certFile() : QString();
        // base and ca are captured by value because the hook outlives this call.
        hook = std::make_unique<WalletConfigHookScope>([base, ca](TWalletPayConfig& c) {
            c.gatewayBase = base;
            c.caFile = ca;
            c.mchId = QStringLiteral("102540012345");
            c.key = kFakeGatewayKey;
            c.connectTimeoutMs = 5000;
            c.readTimeoutMs = 10000;
        });
    }

    // Opens the dialog through the sales window's entry point; drive runs while it is open.
    int run(const QString& givenAmount, const std::function<void(TF_Wxfk*)>& drive)
    {
        // Stands in for the modal run: shows the dialog, runs drive, and returns Rejected if drive
        // left it open, else the dialog's own result.
        DialogRunnerScope runner([&](QDialog* d) {
            auto* w = qobject_cast<TF_Wxfk*>(d);
            EXPECT_NE(w, nullptr);
            if (!w)
                return int(QDialog::Rejected);
            w->show();
            drive(w);
            return w->isVisible() ? int(QDialog::Rejected) : w->result();
        });
        // result is handed to the dialog by reference; the tests read the amount written back into
        // it afterwards.
        result = givenAmount;
        return execWalletPayDialog(nullptr, kNumber, result, QStringLiteral("spxs"));
    }

    template <class T>
    static T* child(const QWidget* w, const char* name)
    {
        // A missing control is reported by name as a test failure.
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << "no control " << name;
        return c;
    }
    static void click(const QWidget* w, const char* name) { child<QPushButton>(w, name)->click(); }
    // The field is in yuan; the gateway receives cents, as in the first test where 19.99 is sent
    // as 1999.
    static void setAmount(const QWidget* w, double yuan) { child<TCurrencyEdit>(w, "tje")->setValue(yuan); }

    // Lets the events run until the exchange has been reported (at most 20 s).
    static void waitIdle(TF_Wxfk* w)
    {
        QElapsedTimer t;
        t.start();
        // Polls for up to 20 s, letting events run in 50 ms rounds, so replies delivered through
        // the event loop are handled.
        while (w->service()->busy() && t.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(10);
        }
        EXPECT_FALSE(w->service()->busy()) << "the gateway did not answer in time";
    }

    int records() const { return getSqlValue(QStringLiteral("select count(*) from jxc_wxfk")).toInt(); }
    QString lastMessage() const { return prompt.messages.isEmpty() ? QString() : prompt.messages.last(); }
    // Files left in the account's tmp folder; every exchange here must leave none.
    QStringList tmpFiles() const { return QDir(folder->file(QStringLiteral("tmp"))).entryList(QDir::Files); }

    ScriptedPrompt prompt;
    std::unique_ptr<PromptScope> scope;
    std::unique_ptr<WalletConfigHookScope> hook;
    QString result;
};

TEST_F(WalletDialogTest, PaysTheSaleAndHandsTheAmountBack)
{
    FakeGateway gw;
    START_GATEWAY(gw, QStringLiteral("paid"), 0.3);
    useGateway(&gw);

    const int r = run(QStringLiteral("19.99"), [&](TF_Wxfk* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("微信支付宝付款"));
        EXPECT_EQ(child<QLineEdit>(w, "tdjh")->text(), kNumber);
        EXPECT_EQ(child<TCurrencyEdit>(w, "tje")->value(), 19.99);
        EXPECT_EQ(child<QLineEdit>(w, "tauthcode")->text(), QString());
        EXPECT_FALSE(child<QPushButton>(w, "btnQuery")->isVisible());
        EXPECT_FALSE(child<QLabel>(w, "lbBusy")->isVisible());

        // The surrounding spaces are not sent: the request body below holds the bare code.
        child<QLineEdit>(w, "tauthcode")->setText(QStringLiteral(" ") + kAuth + QStringLiteral(" "));
        // press returns whether the key was handled.
        ASSERT_TRUE(TKeyPreview::of(w)->press(Qt::Key_F5));
        // the gateway takes its time: the window shows it is busy and takes no second press
        EXPECT_TRUE(w->service()->busy());
        EXPECT_TRUE(child<QLabel>(w, "lbBusy")->isVisible());
        EXPECT_FALSE(child<QPushButton>(w, "btnPay")->isEnabled());
        // While busy, F5 is not handled.
        EXPECT_FALSE(TKeyPreview::of(w)->press(Qt::Key_F5));
        waitIdle(w);

        EXPECT_EQ(lastMessage(), QStringLiteral("支付成功"));
        EXPECT_TRUE(child<QPlainTextEdit>(w, "mreply")->toPlainText().startsWith(QStringLiteral("<xml>")));
        EXPECT_TRUE(child<QPushButton>(w, "btnPay")->isEnabled());
        EXPECT_FALSE(child<QLabel>(w, "lbBusy")->isVisible());
        EXPECT_FALSE(child<QPushButton>(w, "btnQuery")->isVisible());
        click(w, "btnExit");
    });
    // Accepted, and the amount handed back is the one paid.
    EXPECT_EQ(r, int(QDialog::Accepted));
    EXPECT_EQ(result, QStringLiteral("19.99"));
    ASSERT_EQ(gw.requests(), 1);
    EXPECT_TRUE(gw.body(1).contains("<auth_code><![CDATA[134567890123456789]]></auth_code>"));
    EXPECT_TRUE(gw.body(1).contains("<total_fee><![CDATA[1999]]></total_fee>"));
    ASSERT_EQ(records(), 1);
    // total_fee reads back as 1999.0 once joined into text.
    EXPECT_EQ(getSqlValue(QStringLiteral("select gl_djh||'|'||auth_code||'|'||total_fee||'|'||wx_flag||'|'||a_name "
                                         "from jxc_wxfk")),
              kNumber + QStringLiteral("|") + kAuth + QStringLiteral("|1999.0|spxs|admin"));
    EXPECT_EQ(tmpFiles(), QStringList());
}

TEST_F(WalletDialogTest, PendingPaymentIsSettledByTheQuery)
{
    FakeGateway gw;
    START_GATEWAY(gw, QStringLiteral("pending"));
    useGateway(&gw);

    // The dialog opens with 0, so the amount is set in the field.
    run(QStringLiteral("0"), [&](TF_Wxfk* w) {
        // no pending payment yet: F6 does nothing
        EXPECT_FALSE(TKeyPreview::of(w)->press(Qt::Key_F6));
        EXPECT_FALSE(w->service()->busy());

        child<QLineEdit>(w, "tauthcode")->setText(kAuth);
        setAmount(w, 19.99);
        click(w, "btnPay");
        waitIdle(w);
        EXPECT_EQ(lastMessage(), QStringLiteral("需要用户输入支付密码"));
        EXPECT_TRUE(child<QPushButton>(w, "btnQuery")->isVisible());
        // The pending payment is logged once, its message marking it as one to query.
        EXPECT_EQ(records(), 1);
        EXPECT_EQ(getSqlValue(QStringLiteral("select err_msg from jxc_wxfk")), QStringLiteral("需要查询"));
        // left now, the sale would keep the amount it had
        EXPECT_EQ(w->exitAmount(), QStringLiteral("0"));

        // F6 queries the pending payment.
        ASSERT_TRUE(TKeyPreview::of(w)->press(Qt::Key_F6));
        waitIdle(w);
        EXPECT_EQ(lastMessage(), QStringLiteral("SUCCESS—支付成功 付款金额：1999 分"));
        EXPECT_TRUE(child<QPlainTextEdit>(w, "mreply")->toPlainText().contains(QStringLiteral("SUCCESS")));
        ASSERT_TRUE(TKeyPreview::of(w)->press(Qt::Key_Escape));
    });
    // The settled payment hands back 19.99, though the dialog was opened with 0.
    EXPECT_EQ(result, QStringLiteral("19.99"));
    ASSERT_EQ(gw.requests(), 2);
    // The second request is the query.
    EXPECT_TRUE(gw.body(2).contains("unified.trade.query"));
    EXPECT_EQ(records(), 1); // the query logs nothing
}

TEST_F(WalletDialogTest, RefusalsSendNothing)
{
    FakeGateway gw;
    START_GATEWAY(gw, QStringLiteral("paid"));
    useGateway(&gw);
    struct Case
    {
        QString auth;
        double amount;
        QString message;
    };
    // Empty and blank codes, zero and negative amounts, and a code with letters.
    const QList<Case> cases = {
        {QString(), 5, QStringLiteral("授权码不能为空！")},
        {QStringLiteral("   "), 5, QStringLiteral("授权码不能为空！")},
        {kAuth, 0, QStringLiteral("付款金额必须大于0！")},
        {kAuth, -3, QStringLiteral("付款金额必须大于0！")},
        {QStringLiteral("12ab"), 5, QStringLiteral("授权码只能是数字，且不能超过32位！")},
    };
    run(QStringLiteral("5"), [&](TF_Wxfk* w) {
        auto* reply = child<QPlainTextEdit>(w, "mreply");
        reply->setPlainText(QStringLiteral("earlier reply"));
        for (const Case& c : cases) {
            child<QLineEdit>(w, "tauthcode")->setText(c.auth);
            setAmount(w, c.amount);
            click(w, "btnPay");
            // Each refusal happens before any exchange starts.
            EXPECT_FALSE(w->service()->busy());
            EXPECT_EQ(lastMessage(), c.message) << c.auth.toStdString() << " " << c.amount;
            // A refusal leaves the reply box untouched.
            EXPECT_EQ(reply->toPlainText(), QStringLiteral("earlier reply"));
            EXPECT_TRUE(child<QPushButton>(w, "btnPay")->isEnabled());
        }
        click(w, "btnExit");
    });
    EXPECT_EQ(result, QStringLiteral("5"));
    // No refused case reached the gateway or the log.
    EXPECT_EQ(gw.requests(), 0);
    EXPECT_EQ(records(), 0);
}

TEST_F(WalletDialogTest, FailedPostEmptiesTheReplyAndKeepsTheAmount)
{
    FakeGateway gw;
    // The gateway answers every request with HTTP 500.
    START_GATEWAY(gw, QStringLiteral("http500"));
    useGateway(&gw);
    run(QStringLiteral("8.50"), [&](TF_Wxfk* w) {
        child<QPlainTextEdit>(w, "mreply")->setPlainText(QStringLiteral("earlier reply"));
        child<QLineEdit>(w, "tauthcode")->setText(kAuth);
        click(w, "btnPay");
        waitIdle(w);
        EXPECT_EQ(lastMessage(), QStringLiteral("错误提示: HTTP 500"));
        // The earlier reply is cleared by the failed post.
        EXPECT_EQ(child<QPlainTextEdit>(w, "mreply")->toPlainText(), QString());
        EXPECT_FALSE(child<QPushButton>(w, "btnQuery")->isVisible());
        click(w, "btnExit");
    });
    EXPECT_EQ(result, QStringLiteral("8.50"));
    EXPECT_EQ(records(), 0);
    // A failed post also leaves no temporary files.
    EXPECT_EQ(tmpFiles(), QStringList());
}

TEST_F(WalletDialogTest, CannotBeLeftWhileThePaymentRuns)
{
    FakeGateway gw;
    START_GATEWAY(gw, QStringLiteral("waiting"), 1.0);
    useGateway(&gw);
    const QString busyText = QStringLiteral("正在等待支付平台的返回信息，请稍候再退出！");
    const int r = run(QStringLiteral("3"), [&](TF_Wxfk* w) {
        child<QLineEdit>(w, "tauthcode")->setText(kAuth);
        click(w, "btnPay");
        ASSERT_TRUE(w->service()->busy());

        // Escape, the exit button and the window's close are each refused with the same message
        // while the exchange runs.
        ASSERT_TRUE(TKeyPreview::of(w)->press(Qt::Key_Escape));
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(lastMessage(), busyText);
        prompt.messages.clear();
        click(w, "btnExit");
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(lastMessage(), busyText);
        prompt.messages.clear();
        // close() returns false because the dialog ignores the close event while busy.
        EXPECT_FALSE(w->close()); // the window's close button
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(lastMessage(), busyText);
        // Nothing is logged until the reply arrives.
        EXPECT_EQ(records(), 0);

        waitIdle(w);
        // Once the reply is in, the pending message shows and Escape closes the dialog.
        EXPECT_EQ(lastMessage(), QStringLiteral("需要用户输入支付密码"));
        ASSERT_TRUE(TKeyPreview::of(w)->press(Qt::Key_Escape));
        EXPECT_FALSE(w->isVisible());
    });
    EXPECT_EQ(r, int(QDialog::Accepted));
    EXPECT_EQ(records(), 1); // the reply that came in while the cashier waited is kept
    // The payment is only pending, so the sale keeps the amount it gave.
    EXPECT_EQ(result, QStringLiteral("3"));
}

} // namespace
