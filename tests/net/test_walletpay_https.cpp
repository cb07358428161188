// The wallet-code payment over real HTTPS against a fake gateway on 127.0.0.1 that serves a
// throw-away certificate: what goes over the wire, that the window's thread is never held, and how
// an untrusted peer, a time-out, a refused connection and an HTTP error end.
#include "common/accountdb.h"
#include "common/fakegateway.h"

#include "core/db/dbo.h"
#include "platform/net/walletpayservice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The fake gateway's key: the sent request must carry a signature made with it, yet must never
// contain the key itself.
const QString kKey = kFakeGatewayKey;
const QString kAuth = QStringLiteral("134567890123456789");
const QString kNumber = QStringLiteral("XS26121210001");

class WalletHttpsTest : public AccountDbTest
{
protected:
    // Points the service at the fake gateway on this port. caFile is the certificate to trust;
    // with an empty one the gateway's throw-away certificate is untrusted. The 5 s connect and 10
    // s read limits are cut to 1 s where a time-out is wanted.
    TWalletPayConfig config(int port, const QString& caFile)
    {
        TWalletPayConfig c;
        c.gatewayBase = QStringLiteral("https://127.0.0.1:%1").arg(port);
        c.mchId = QStringLiteral("102540012345");
        c.key = kKey;
        c.caFile = caFile;
        c.connectTimeoutMs = 5000;
        c.readTimeoutMs = 10000;
        c.bodyText = QStringLiteral("测试商店");
        c.clientIp = QStringLiteral("127.0.0.1");
        c.operatorName = QStringLiteral("admin");
        c.callerTag = QStringLiteral("spxs");
        return c;
    }
    std::unique_ptr<TWalletPayService> service(const TWalletPayConfig& c)
    {
        // Each service is built for kNumber with an amount of "0". This is why a failed payment
        // still reports an exit amount of "0".
        return std::make_unique<TWalletPayService>(c, kNumber, QStringLiteral("0"), httpsWalletPost);
    }
    // Runs the event loop until the service reports (at most 30 s).
    TWalletOutcome await(TWalletPayService& svc)
    {
        TWalletOutcome got;
        // Preset so that an await that ends without a report shows "<no report>" in the failing
        // expectation.
        got.message = QStringLiteral("<no report>");
        QEventLoop loop;
        QObject::connect(&svc, &TWalletPayService::finished, &loop, [&](const TWalletOutcome& o) {
            got = o;
            loop.quit();
        });
        // Caps the wait at 30 s, so a service that never reports cannot hang the test.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        // When the service is not busy, it has already reported or never started. Entering the
        // loop then would only sit out the 30 s cap.
        if (svc.busy())
            loop.exec();
        return got;
    }
    // Rows of jxc_wxfk. A paid or pending exchange adds one row; a refused or failed one adds
    // none.
    int records() { return getSqlValue(QStringLiteral("select count(*) from jxc_wxfk")).toInt(); }
    // Every test expects the tmp folder to be empty at its end, so no exchange leaves files
    // behind.
    QStringList tmpFiles() { return QDir(folder->file(QStringLiteral("tmp"))).entryList(QDir::Files); }
};

TEST_F(WalletHttpsTest, PaysAndQueriesWithoutHoldingTheWindow)
{
    FakeGateway gw;
    // The gateway answers "paid" after half a second. That delay is what the elapsed-time bound
    // below measures against.
    START_GATEWAY(gw, QStringLiteral("paid"), 0.5);
    auto svc = service(config(gw.port(), gw.certFile()));

    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(svc->startPay(kAuth, kNumber, QStringLiteral("19.99")));
    EXPECT_LT(t.elapsed(), 400); // the gateway takes half a second: the call did not wait for it
    EXPECT_TRUE(svc->busy());
    // A second exchange is refused while the first is still running.
    EXPECT_FALSE(svc->startQuery(kNumber, QStringLiteral("19.99"))); // one exchange at a time
    TWalletOutcome o = await(*svc);
    EXPECT_EQ(o.kind, TWalletOutcome::Paid) << o.message.toStdString();
    EXPECT_EQ(o.message, QStringLiteral("支付成功"));
    EXPECT_FALSE(svc->busy());
    EXPECT_EQ(records(), 1);
    // The fee is stored in fen: 19.99 × 100 = 1999.
    EXPECT_EQ(getSqlValue(QStringLiteral("select total_fee from jxc_wxfk")), QStringLiteral("1999"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select transaction_id from jxc_wxfk")), QStringLiteral("T1"));
    EXPECT_EQ(svc->session().exitAmount(), QStringLiteral("19.99"));

    ASSERT_EQ(gw.requests(), 1);
    EXPECT_EQ(gw.meta(1).value(QStringLiteral("path")).toString(), QStringLiteral("/pay/gateway"));
    EXPECT_EQ(gw.meta(1).value(QStringLiteral("content_type")).toString(), QStringLiteral("text/xml; charset=UTF-8"));
    const QByteArray sent = gw.body(1);
    // The body opens with the UTF-8 byte-order mark, then the XML with the auth code in CDATA.
    EXPECT_TRUE(sent.startsWith("\xEF\xBB\xBF<xml> <auth_code><![CDATA[134567890123456789]]></auth_code>"));
    // The sent request is parsed as a reply would be, and its signature is checked against kKey.
    EXPECT_TRUE(walletReplySignOk(readWalletReply(sent), kKey));
    EXPECT_FALSE(sent.contains(kKey.toUtf8()));

    ASSERT_TRUE(svc->startQuery(kNumber, QStringLiteral("19.99")));
    o = await(*svc);
    EXPECT_EQ(o.kind, TWalletOutcome::TradeState) << o.message.toStdString();
    // The query reports the trade state, its text and the paid amount in fen.
    EXPECT_EQ(o.message, QStringLiteral("SUCCESS—支付成功 付款金额：1999 分"));
    EXPECT_EQ(readWalletReply(gw.body(2)).value(QStringLiteral("service")), QStringLiteral("unified.trade.query"));
    EXPECT_EQ(records(), 1);
    EXPECT_EQ(tmpFiles(), QStringList());
}

TEST_F(WalletHttpsTest, UntrustedCertificateIsRefused)
{
    FakeGateway gw;
    START_GATEWAY(gw, QStringLiteral("paid"));
    // the same gateway, but its certificate is not among those trusted
    auto svc = service(config(gw.port(), QString()));
    ASSERT_TRUE(svc->startPay(kAuth, kNumber, QStringLiteral("19.99")));
    const TWalletOutcome o = await(*svc);
    EXPECT_EQ(o.kind, TWalletOutcome::TransportFailed);
    EXPECT_TRUE(o.message.startsWith(QStringLiteral("错误提示: "))) << o.message.toStdString();
    EXPECT_TRUE(o.message.contains(QStringLiteral("certificate"), Qt::CaseInsensitive)) << o.message.toStdString();
    EXPECT_EQ(o.replyText, QString());
    EXPECT_EQ(gw.requests(), 0); // nothing reached the peer
    EXPECT_EQ(records(), 0);
    EXPECT_EQ(svc->session().exitAmount(), QStringLiteral("0"));
    EXPECT_EQ(tmpFiles(), QStringList());
}

TEST_F(WalletHttpsTest, SilentGatewayTimesOut)
{
    FakeGateway gw;
    // The gateway would wait 20 s, but the 1 s limits must end the exchange well within 5 s.
    START_GATEWAY(gw, QStringLiteral("paid"), 20);
    TWalletPayConfig c = config(gw.port(), gw.certFile());
    c.connectTimeoutMs = 1000;
    c.readTimeoutMs = 1000;
    auto svc = service(c);
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(svc->startPay(kAuth, kNumber, QStringLiteral("19.99")));
    const TWalletOutcome o = await(*svc);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(o.kind, TWalletOutcome::TransportFailed);
    EXPECT_TRUE(o.message.contains(QStringLiteral("Timeout"), Qt::CaseInsensitive)) << o.message.toStdString();
    EXPECT_EQ(records(), 0);
    EXPECT_EQ(tmpFiles(), QStringList());
}

TEST_F(WalletHttpsTest, RefusedConnectionAndHttpError)
{
    FakeGateway failing;
    // The handshake succeeds here and the gateway answers HTTP 500, which ends as a transport
    // failure carrying the status.
    START_GATEWAY(failing, QStringLiteral("http500"));
    auto svc = service(config(failing.port(), failing.certFile()));
    ASSERT_TRUE(svc->startPay(kAuth, kNumber, QStringLiteral("5")));
    TWalletOutcome o = await(*svc);
    EXPECT_EQ(o.kind, TWalletOutcome::TransportFailed);
    EXPECT_EQ(o.message, QStringLiteral("错误提示: HTTP 500"));

    // nobody listens on the port any more
    failing.stop();
    // After stop() the port is closed, so the connection is refused. A fresh service is needed
    // because each one is built for a single setup.
    svc = service(config(failing.port(), failing.certFile()));
    ASSERT_TRUE(svc->startPay(kAuth, kNumber, QStringLiteral("5")));
    o = await(*svc);
    EXPECT_EQ(o.kind, TWalletOutcome::TransportFailed);
    EXPECT_TRUE(o.message.startsWith(QStringLiteral("错误提示: "))) << o.message.toStdString();
    EXPECT_EQ(records(), 0);
    EXPECT_EQ(tmpFiles(), QStringList());
}

TEST_F(WalletHttpsTest, ReplyOfAPaymentIsNotLostWhenTheDialogGoes)
{
    FakeGateway gw;
    // A "waiting" payment is one the gateway leaves unsettled. It is recorded with the error text
    // 需要查询, meaning a query must follow.
    START_GATEWAY(gw, QStringLiteral("waiting"), 0.5);
    auto svc = service(config(gw.port(), gw.certFile()));
    bool heard = false;
    QObject::connect(svc.get(), &TWalletPayService::finished, [&heard] { heard = true; });
    ASSERT_TRUE(svc->startPay(kAuth, kNumber, QStringLiteral("3")));
    // Destroying the service blocks until the exchange ends and writes its record, but it emits
    // nothing.
    svc.reset(); // waits for the exchange and records what it brought
    EXPECT_FALSE(heard); // the window that went is not called back
    EXPECT_EQ(records(), 1);
    EXPECT_EQ(getSqlValue(QStringLiteral("select err_msg from jxc_wxfk")), QStringLiteral("需要查询"));
    EXPECT_EQ(tmpFiles(), QStringList());
}

TEST_F(WalletHttpsTest, RefusalIsReportedAtOnce)
{
    // Port 9 with no CA is never reached, because the auth code is refused before anything is
    // sent.
    auto svc = service(config(9, QString()));
    TWalletOutcome got;
    // No event loop runs here. The outcome can only arrive while startPay itself is running.
    QObject::connect(svc.get(), &TWalletPayService::finished, [&](const TWalletOutcome& o) { got = o; });
    // Letters in the code make the service refuse it and report Refused at once.
    EXPECT_FALSE(svc->startPay(QStringLiteral("12ab"), kNumber, QStringLiteral("3")));
    EXPECT_EQ(got.kind, TWalletOutcome::Refused);
    EXPECT_EQ(got.message, QStringLiteral("授权码只能是数字，且不能超过32位！"));
    EXPECT_FALSE(svc->busy());
}

} // namespace
