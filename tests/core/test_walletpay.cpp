// Wallet-code payment without a network: signatures, amounts, what each reply means, the
// records it leaves, the scratch files, and the numbers of sales that have a payment.
#include "common/accountdb.h"

#include "core/ledger/audit.h"
#include "core/ledger/codes.h"
#include "core/db/dbo.h"
#include "core/admin/session.h"
#include "core/documents/walletpay.h"

#include <QDate>
#include <QDir>
#include <QRegularExpression>

namespace {

// These fixed key, merchant id, nonce and auth code values make every request signature
// reproducible, so the tests below can compare signs with fixed hex strings. Changing any of these
// values changes those expected strings.
const QString kKey = QStringLiteral("9d101c97133837e13dde2d32a5054abb");
const QString kMch = QStringLiteral("102540012345");
const QString kNonce = QStringLiteral("5K8264ILTKCH16CQ2502SI8ZNMTM67VS");
const QString kAuth = QStringLiteral("134567890123456789");

// The gateway base is a loopback https address, but every test passes its own post function, so
// nothing is sent to it. The callerTag "spxs" is what the paid record's wx_flag column is expected
// to hold.
TWalletPayConfig testConfig()
{
    TWalletPayConfig c;
    c.gatewayBase = QStringLiteral("https://127.0.0.1:9/");
    c.mchId = kMch;
    c.key = kKey;
    c.bodyText = QStringLiteral("测试商店");
    c.clientIp = QStringLiteral("192.168.1.20");
    c.operatorName = QStringLiteral("admin");
    c.callerTag = QStringLiteral("spxs");
    return c;
}

// Returns the value of the first pair with the given name. If there is none it returns the marker
// "<absent>", so a missing field fails an equality check visibly instead of passing as an empty
// value.
QString valueOf(const TNameValueList& l, const QString& name)
{
    for (const auto& p : l) {
        if (p.first == name)
            return p.second;
    }
    return QStringLiteral("<absent>");
}

// Keeps the names in list order, so a test can check both which fields a builder emits and the
// order it emits them in.
QStringList namesOf(const TNameValueList& l)
{
    QStringList n;
    for (const auto& p : l)
        n << p.first;
    return n;
}

// ---- signatures ----------------------------------------------------------------------------

TEST(WalletSignature, PayRequestExample)
{
    // The builder emits fields in its own fixed order with sign last, not in the sorted order used
    // for signing. total_fee is cents given as an integer, so 1999 stands for 19.99.
    const TNameValueList f =
        walletPayFields(testConfig(), kAuth, kNonce, QStringLiteral("XS26121210001"), 1999);
    EXPECT_EQ(namesOf(f), (QStringList{"auth_code", "mch_id", "nonce_str", "body", "out_trade_no", "total_fee", "service",
                                       "mch_create_ip", "sign"}));
    EXPECT_EQ(valueOf(f, "service"), QStringLiteral("unified.trade.micropay"));
    EXPECT_EQ(valueOf(f, "total_fee"), QStringLiteral("1999"));
    // MD5 of "auth_code=...&body=测试商店&mch_create_ip=...&mch_id=...&nonce_str=...&out_trade_no=...
    // &service=unified.trade.micropay&total_fee=1999&key=<key>", worked out independently
    EXPECT_EQ(valueOf(f, "sign"), QStringLiteral("1592732515493A667C1A3A68044F2A50"));
}

// The query request carries only mch_id, nonce_str, out_trade_no and service before sign. With the
// same key and nonce as the pay test, a different field set gives a different sign.
TEST(WalletSignature, QueryRequestExample)
{
    const TNameValueList f = walletQueryFields(testConfig(), kNonce, QStringLiteral("XS26121210001"));
    EXPECT_EQ(namesOf(f), (QStringList{"mch_id", "nonce_str", "out_trade_no", "service", "sign"}));
    EXPECT_EQ(valueOf(f, "sign"), QStringLiteral("92B5C9CD91DD136575FF42162AB4F838"));
}

// With empty bodyText and clientIp the builder leaves body and mch_create_ip out of the list
// entirely. They are therefore absent both from the signed string and from the XML that
// makeXmlCdata produces.
TEST(WalletSignature, EmptyValuesLeaveBothTheSignatureAndTheBody)
{
    TWalletPayConfig c = testConfig();
    c.bodyText.clear();
    c.clientIp.clear();
    const TNameValueList f = walletPayFields(c, kAuth, kNonce, QStringLiteral("XS26121210001"), 10);
    EXPECT_EQ(namesOf(f),
              (QStringList{"auth_code", "mch_id", "nonce_str", "out_trade_no", "total_fee", "service", "sign"}));
    EXPECT_EQ(valueOf(f, "sign"), QStringLiteral("4B646FD786420FED595DE214986DD90F"));
    EXPECT_FALSE(makeXmlCdata(f).contains(QStringLiteral("<body>")));
}

// The signature sorts names without regard to case and skips the sign field and any empty value,
// so list a signs the same as list b. It then appends key=<key>, giving "A=1&b=2&key=k", hashes it
// with MD5 and returns the hex in upper case.
TEST(WalletSignature, OrderIgnoresCaseAndTheSignField)
{
    const TNameValueList a{{"b", "2"}, {"A", "1"}, {"sign", "X"}, {"c", ""}};
    const TNameValueList b{{"A", "1"}, {"b", "2"}};
    EXPECT_EQ(walletSignature(a, QStringLiteral("k")), walletSignature(b, QStringLiteral("k")));
    EXPECT_EQ(walletSignature(b, QStringLiteral("k")), md5Hex(QStringLiteral("A=1&b=2&key=k")).toUpper());
    EXPECT_NE(walletSignature(b, QStringLiteral("k")), walletSignature(b, QStringLiteral("k2")));
}

// The map is signed as it stands, with the empty err_msg skipped. walletReplySignOk then fails for
// another key, after a signed value changes (total_fee 5 to 500), and once sign is removed.
TEST(WalletSignature, ReplySignChecks)
{
    QMap<QString, QString> r{{"status", "0"}, {"result_code", "0"}, {"out_trade_no", "XS1"}, {"total_fee", "5"},
                             {"err_msg", ""}};
    TNameValueList l;
    // QMap hands out entries in key order. The signature does not depend on that order, because
    // walletSignature sorts the names itself.
    for (auto it = r.cbegin(); it != r.cend(); ++it)
        l.append({it.key(), it.value()});
    r.insert(QStringLiteral("sign"), walletSignature(l, kKey));
    EXPECT_TRUE(walletReplySignOk(r, kKey));
    EXPECT_FALSE(walletReplySignOk(r, QStringLiteral("other")));
    r.insert(QStringLiteral("total_fee"), QStringLiteral("500"));
    EXPECT_FALSE(walletReplySignOk(r, kKey));
    r.remove(QStringLiteral("sign"));
    EXPECT_FALSE(walletReplySignOk(r, kKey));
}

// ---- amounts -------------------------------------------------------------------------------

TEST(WalletAmounts, YuanToCentsIsExact)
{
    // Each row maps an input text to its cents, and std::nullopt marks text that yuanToCents
    // rejects. Surrounding spaces are trimmed and a bare leading or trailing point is accepted.
    // Exponents, thousands separators and a lone point are rejected. The third decimal rounds:
    // 0.125 gives 13, 0.124 gives 12. 1.005 giving 101 shows the text is read as a decimal, since
    // the nearest double to 1.005 lies below it.
    const struct
    {
        const char* text;
        std::optional<qint64> cents;
    } cases[] = {
        {"19.99", 1999}, {"0.1", 10},    {"12", 1200},          {"12.", 1200},          {".5", 50},
        {" 3.20 ", 320}, {"0.125", 13},  {"0.124", 12},         {"1.005", 101},         {"-1.5", -150},
        {"0", 0},        {"abc", std::nullopt}, {"", std::nullopt}, {"1e3", std::nullopt}, {"1,000", std::nullopt},
        {".", std::nullopt},
    };
    // The row's text is streamed into any failure message, so a failing row names its input.
    for (const auto& c : cases)
        EXPECT_EQ(yuanToCents(QString::fromLatin1(c.text)), c.cents) << c.text;
    // every amount the currency box can show comes back to its own cents
    for (qint64 cents = 0; cents < 200000; ++cents) {
        // ASSERT stops at the first mismatch instead of reporting up to 200000 failures.
        ASSERT_EQ(yuanToCents(centsToYuanText(cents)), cents);
        // QString::number prints a double with six significant digits by default. Below this bound
        // every value fits, for example 199999 cents gives "1999.99", and trailing zeros are
        // dropped, as in "0.1".
        ASSERT_EQ(yuanToCents(QString::number(double(cents) / 100.0)), cents);
    }
    // The text always has two decimals, with a leading zero and the sign in front: 5 gives "0.05"
    // and -150 gives "-1.50".
    EXPECT_EQ(centsToYuanText(1234), QStringLiteral("12.34"));
    EXPECT_EQ(centsToYuanText(5), QStringLiteral("0.05"));
    EXPECT_EQ(centsToYuanText(-150), QStringLiteral("-1.50"));
}

TEST(WalletInput, AuthCodeAndGateway)
{
    // Surrounding spaces are trimmed, and an acceptable code gives an empty string. Only ASCII
    // digits are allowed, up to 32 of them. Full-width digits, inner spaces, a minus sign, letters
    // and 33 digits all get the same message.
    EXPECT_EQ(checkWalletAuthCode(QStringLiteral("  ")), QStringLiteral("授权码不能为空！"));
    EXPECT_EQ(checkWalletAuthCode(QStringLiteral(" 134567890123456789 ")), QString());
    EXPECT_EQ(checkWalletAuthCode(QString(32, QLatin1Char('1'))), QString());
    for (const QString& bad : {QString(33, QLatin1Char('1')), QStringLiteral("12ab"), QStringLiteral("１２３"),
                               QStringLiteral("12 34"), QStringLiteral("-123")})
        EXPECT_EQ(checkWalletAuthCode(bad), QStringLiteral("授权码只能是数字，且不能超过32位！")) << bad.toStdString();

    // An https base gets "pay/gateway" appended, with a slash added when the base has none. An
    // empty, plain http, scheme-less, host-less, query-carrying or ftp base gives an empty string.
    EXPECT_EQ(walletGatewayUrl(QStringLiteral("https://pay.example.com/")), QStringLiteral("https://pay.example.com/pay/gateway"));
    EXPECT_EQ(walletGatewayUrl(QStringLiteral("https://127.0.0.1:8443")), QStringLiteral("https://127.0.0.1:8443/pay/gateway"));
    for (const char* bad : {"", "http://pay.example.com", "pay.example.com", "https://", "https://h/?a=1", "ftp://h"})
        EXPECT_EQ(walletGatewayUrl(QString::fromLatin1(bad)), QString()) << bad;
}

// ---- the dialog against canned replies --------------------------------------------------------

QByteArray replyXml(QMap<QString, QString> fields, bool sign = true, const QString& key = kKey)
{
    // When sign is true, every field is signed with the given key before sign is added. Passing
    // false gives an unsigned reply, and passing another key gives a wrongly keyed one, which are
    // the two forms the trust checks must reject.
    if (sign) {
        TNameValueList l;
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            l.append({it.key(), it.value()});
        fields.insert(QStringLiteral("sign"), walletSignature(l, key));
    }
    // Each field becomes a CDATA element in the map's key order, matching the element shape that
    // readWalletReply parses.
    QByteArray x = "<xml>";
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        x += "<" + it.key().toUtf8() + "><![CDATA[" + it.value().toUtf8() + "]]></" + it.key().toUtf8() + ">";
    return x + "</xml>";
}

// A gateway that answers with the given bytes and keeps what it was sent.
struct CannedGateway
{
    // The bytes returned as the body whenever the post succeeds.
    QByteArray reply;
    QString error; // non-empty: the post fails with it
    // Every request is appended here before it is answered, so tests can check what was sent and
    // that refusals sent nothing.
    QList<TWalletPostRequest> seen;
    // The returned function captures this, so the CannedGateway must outlive every call made
    // through it. Each call records the request and then answers with either the reply or the
    // error.
    TWalletPost post()
    {
        return [this](const TWalletPostRequest& r) {
            seen.append(r);
            TWalletPostResult out;
            out.ok = error.isEmpty();
            out.error = error;
            // A failed post carries no body, so the code under test only sees the error text.
            out.body = out.ok ? reply : QByteArray();
            return out;
        };
    }
};

// The fixture runs against the test account database. Payment records live in jxc_wxfk, and
// scratch request and reply files go to the account folder's tmp directory, which tmpFiles lists.
class WalletPayTest : public AccountDbTest
{
protected:
    const QString number = QStringLiteral("XS26121210001");

    // Counts the payment records currently in jxc_wxfk.
    int records() { return getSqlValue(QStringLiteral("select count(*) from jxc_wxfk")).toInt(); }
    QStringList tmpFiles() { return QDir(folder->file(QStringLiteral("tmp"))).entryList(QDir::Files); }
    QString rec(const QString& column)
    {
        // Reads a column of the row with the highest id, which is the record inserted last.
        return getSqlValue(QStringLiteral("select %1 from jxc_wxfk order by id desc limit 1").arg(column));
    }
    // A reply that confirms payment of number for 1999 cents, matching the "19.99" the tests type.
    // Failing variants are derived from it field by field.
    QMap<QString, QString> paidReply(const QString& fee = QStringLiteral("1999"))
    {
        return {{"status", "0"},
                {"result_code", "0"},
                {"out_trade_no", number},
                {"total_fee", fee},
                {"service", "unified.trade.micropay"},
                {"trade_type", "pay.weixin.micropay"},
                {"transaction_id", "T100"},
                {"out_transaction_id", "OT200"},
                {"time_end", "20261212101500"}};
    }
};

TEST_F(WalletPayTest, OutcomeOfEachPayReply)
{
    // Applies edits to a fresh paidReply. The value "<drop>" removes that field instead of setting
    // it.
    auto with = [this](std::initializer_list<std::pair<QString, QString>> changes) {
        QMap<QString, QString> r = paidReply();
        for (const auto& c : changes) {
            if (c.second == QLatin1String("<drop>"))
                r.remove(c.first);
            else
                r.insert(c.first, c.second);
        }
        return r;
    };
    using K = TWalletOutcome;
    // In the rows below, status "500" or no status gives Failed before the signature matters. A
    // success claim must be signed with the key and match both order number and amount, else it is
    // Untrusted and leaves no record. A trade_state field gives TradeState with the amount in
    // cents appended, and only SUCCESS counts as paid, while an unknown state gets no text before
    // the amount. need_query "Y" gives Pending and writes one record.
    const struct
    {
        const char* name;
        QByteArray reply;
        K::Kind kind;
        QString message;
        int records;
        bool paid;
    } cases[] = {
        {"status not 0", replyXml(with({{"status", "500"}}), false), K::Failed, "支付失败", 0, false},
        {"no status", replyXml(with({{"status", "<drop>"}})), K::Failed, "支付失败", 0, false},
        {"paid", replyXml(paidReply()), K::Paid, "支付成功", 1, true},
        {"paid, unsigned", replyXml(paidReply(), false), K::Untrusted, "支付失败", 0, false},
        {"paid, signed with another key", replyXml(paidReply(), true, "forged"), K::Untrusted, "支付失败", 0, false},
        {"paid, other order", replyXml(with({{"out_trade_no", "XS26121210002"}})), K::Untrusted, "支付失败", 0, false},
        {"paid, other amount", replyXml(with({{"total_fee", "1998"}})), K::Untrusted, "支付失败", 0, false},
        {"paid, no amount", replyXml(with({{"total_fee", "<drop>"}})), K::Untrusted, "支付失败", 0, false},
        {"paid, no order number", replyXml(with({{"out_trade_no", "<drop>"}})), K::Untrusted, "支付失败", 0, false},
        {"SUCCESS", replyXml(with({{"trade_state", "SUCCESS"}})), K::TradeState, "SUCCESS—支付成功 付款金额：1999 分", 0, true},
        {"NOTPAY", replyXml(with({{"trade_state", "NOTPAY"}})), K::TradeState, "NOTPAY—未支付 付款金额：1999 分", 0, false},
        {"REFUND", replyXml(with({{"trade_state", "REFUND"}})), K::TradeState, "REFUND—转入退款 付款金额：1999 分", 0, false},
        {"CLOSED", replyXml(with({{"trade_state", "CLOSED"}})), K::TradeState, "CLOSED—已关闭 付款金额：1999 分", 0, false},
        {"REVOKED", replyXml(with({{"trade_state", "REVOKED"}})), K::TradeState, "REVOKED—已冲正 付款金额：1999 分", 0, false},
        {"USERPAYING", replyXml(with({{"trade_state", "USERPAYING"}})), K::TradeState, "USERPAYING—用户支付中 付款金额：1999 分", 0, false},
        {"PAYERROR", replyXml(with({{"trade_state", "PAYERROR"}})), K::TradeState,
         "PAYERROR—支付失败(其他原因，如银行返回失败) 付款金额：1999 分", 0, false},
        {"unknown state", replyXml(with({{"trade_state", "ODD"}})), K::TradeState, " 付款金额：1999 分", 0, false},
        {"refused, no query", replyXml(with({{"result_code", "1"}, {"err_msg", "授权码无效"}, {"need_query", "N"}})),
         K::Failed, "授权码无效", 0, false},
        {"waits for the buyer",
         replyXml(with({{"result_code", "1"}, {"err_msg", "需要用户输入支付密码"}, {"need_query", "Y"}})), K::Pending,
         "需要用户输入支付密码", 1, false},
        {"not XML", QByteArray("<html>502 Bad Gateway"), K::Failed, "支付失败", 0, false},
        {"empty", QByteArray(), K::Failed, "支付失败", 0, false},
    };
    // Each case starts from an empty record table, a fresh gateway and a fresh session. The
    // session opens with amount "50", unlike the paid 19.99, so exitAmount shows whether the
    // sale's amount changed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        execSql(QStringLiteral("delete from jxc_wxfk"));
        CannedGateway gw;
        gw.reply = c.reply;
        TWalletPaySession s(testConfig(), number, QStringLiteral("50"));
        const TWalletOutcome o = s.pay(kAuth, number, QStringLiteral("19.99"), gw.post());
        EXPECT_EQ(o.kind, c.kind);
        EXPECT_EQ(o.message, c.message);
        // replyText is the raw reply decoded as UTF-8, even when it could not be parsed.
        EXPECT_EQ(o.replyText, QString::fromUtf8(c.reply));
        EXPECT_EQ(records(), c.records);
        // recordId is non-zero exactly when the case wrote a record.
        EXPECT_EQ(o.recordId != 0, c.records == 1);
        // the sale's paid amount changes only after a confirmed payment
        EXPECT_EQ(s.paid(), c.paid);
        EXPECT_EQ(s.exitAmount(), c.paid ? QStringLiteral("19.99") : QStringLiteral("50"));
        // The query button is shown only while a payment waits for the buyer.
        EXPECT_EQ(s.queryVisible(), c.kind == K::Pending);
        EXPECT_EQ(tmpFiles(), QStringList()); // request and reply files are gone in every outcome
    }
}

TEST_F(WalletPayTest, PaidRecordAndRequestOnTheWire)
{
    CannedGateway gw;
    gw.reply = replyXml(paidReply());
    // The operator name set in the session and the config is expected in the record's a_name
    // column.
    gSession.a_name = QStringLiteral("张三");
    TWalletPayConfig c = testConfig();
    c.operatorName = gSession.a_name;
    TWalletPaySession s(c, number, QStringLiteral("19.99"));
    // The auth code is padded with spaces to show that pay trims it before sending and before
    // storing it.
    const TWalletOutcome o = s.pay(QStringLiteral(" ") + kAuth + QStringLiteral(" "), number, QStringLiteral("19.99"), gw.post());
    ASSERT_EQ(o.kind, TWalletOutcome::Paid);

    ASSERT_EQ(gw.seen.size(), 1);
    const TWalletPostRequest& r = gw.seen.first();
    EXPECT_EQ(r.url, QStringLiteral("https://127.0.0.1:9/pay/gateway"));
    // Both the connect and the read timeout are 90000 ms.
    EXPECT_EQ(r.connectTimeoutMs, 90000);
    EXPECT_EQ(r.readTimeoutMs, 90000);
    // The body starts with the UTF-8 byte order mark, then "<xml> " with a space. auth_code comes
    // first, as in walletPayFields' order.
    ASSERT_TRUE(r.body.startsWith("\xEF\xBB\xBF<xml> <auth_code><![CDATA[134567890123456789]]></auth_code><mch_id>"));
    // The request uses the same CDATA form as a reply, so readWalletReply parses it and
    // walletReplySignOk can verify the sent signature.
    const QMap<QString, QString> sent = readWalletReply(r.body);
    EXPECT_TRUE(walletReplySignOk(sent, kKey));
    EXPECT_EQ(sent.value("total_fee"), QStringLiteral("1999"));
    EXPECT_EQ(sent.value("body"), QStringLiteral("测试商店"));
    EXPECT_EQ(sent.value("out_trade_no"), number);
    // Each request gets its own 32-character nonce instead of the fixed kNonce used in the
    // signature tests.
    EXPECT_EQ(sent.value("nonce_str").size(), 32);
    EXPECT_FALSE(r.body.contains(kKey.toUtf8())); // the key never leaves the program

    EXPECT_EQ(records(), 1);
    EXPECT_EQ(rec("gl_djh"), number);
    EXPECT_EQ(rec("out_trade_no"), number);
    EXPECT_EQ(rec("auth_code"), kAuth);
    EXPECT_EQ(rec("total_fee"), QStringLiteral("1999"));
    // A new payment stores refund_fee as 0.
    EXPECT_EQ(rec("refund_fee"), QStringLiteral("0"));
    EXPECT_EQ(rec("mch_create_ip"), QStringLiteral("192.168.1.20"));
    EXPECT_EQ(rec("service"), QStringLiteral("unified.trade.micropay"));
    EXPECT_EQ(rec("trade_type"), QStringLiteral("pay.weixin.micropay"));
    EXPECT_EQ(rec("transaction_id"), QStringLiteral("T100"));
    EXPECT_EQ(rec("out_transaction_id"), QStringLiteral("OT200"));
    EXPECT_EQ(rec("time_end"), QStringLiteral("20261212101500"));
    EXPECT_EQ(rec("mch_id"), kMch);
    EXPECT_EQ(rec("wx_flag"), QStringLiteral("spxs"));
    EXPECT_EQ(rec("a_name"), QStringLiteral("张三"));
    // wx_time is stored as "yyyy-MM-dd hh:mm:ss" text.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")).match(rec("wx_time")).hasMatch());
    // Paying writes nothing to jxc_log, unlike deleting a record.
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_log")), QStringLiteral("0"));
    // one press, one record
    s.pay(kAuth, number, QStringLiteral("19.99"), gw.post());
    EXPECT_EQ(records(), 2);
}

TEST_F(WalletPayTest, PendingPaymentResolvedByQuery)
{
    CannedGateway gw;
    // This waiting reply has no total_fee, yet the record below stores 10 cents taken from the
    // typed "0.1". Its err_msg is the fixed "需要查询" instead of the gateway's text, and service and
    // err_code stay empty.
    QMap<QString, QString> waiting = paidReply();
    waiting.insert("result_code", "1");
    waiting.insert("need_query", "Y");
    waiting.insert("err_msg", "需要用户输入支付密码");
    waiting.remove("total_fee");
    gw.reply = replyXml(waiting);
    TWalletPaySession s(testConfig(), number, QStringLiteral("0"));
    TWalletOutcome o = s.pay(kAuth, number, QStringLiteral("0.1"), gw.post());
    ASSERT_EQ(o.kind, TWalletOutcome::Pending);
    EXPECT_TRUE(s.pendingMark());
    EXPECT_TRUE(s.queryVisible());
    EXPECT_EQ(rec("err_msg"), QStringLiteral("需要查询"));
    EXPECT_EQ(rec("total_fee"), QStringLiteral("10"));
    EXPECT_EQ(rec("service"), QString());
    EXPECT_EQ(rec("err_code"), QString());
    // While the payment waits, the sale's amount stays what the session opened with.
    EXPECT_EQ(s.exitAmount(), QStringLiteral("0"));

    // a query whose amount is not the pending payment's is not believed
    QMap<QString, QString> state{{"status", "0"},       {"result_code", "0"}, {"trade_state", "SUCCESS"},
                                 {"out_trade_no", number}, {"total_fee", "1000"}};
    // The query is compared with the pending payment's 10 cents. The typed "10.00" would be 1000
    // cents and match this reply, so a check against the typed amount would wrongly trust it.
    gw.reply = replyXml(state);
    o = s.query(number, QStringLiteral("10.00"), gw.post());
    EXPECT_EQ(o.kind, TWalletOutcome::Untrusted);
    EXPECT_EQ(o.message, QStringLiteral("查询失败"));
    EXPECT_FALSE(s.paid());
    // The query request is signed and sent with service unified.trade.query.
    EXPECT_EQ(readWalletReply(gw.seen.last().body).value("service"), QStringLiteral("unified.trade.query"));

    // With 10 cents the state is trusted, so the sale becomes paid and the pending mark clears.
    // exitAmount is formatted from the cents, so it reads "0.10".
    state.insert("total_fee", "10");
    gw.reply = replyXml(state);
    o = s.query(number, QStringLiteral("10.00"), gw.post());
    EXPECT_EQ(o.kind, TWalletOutcome::TradeState);
    EXPECT_EQ(o.message, QStringLiteral("SUCCESS—支付成功 付款金额：10 分"));
    EXPECT_TRUE(s.paid());
    EXPECT_FALSE(s.pendingMark());
    EXPECT_EQ(s.exitAmount(), QStringLiteral("0.10"));
    EXPECT_EQ(records(), 1); // the query logs nothing
}

TEST_F(WalletPayTest, QueryInALaterDialogTakesTheRecordedAmount)
{
    // A waiting record is inserted directly, as an earlier dialog would leave it, with total_fee
    // 2500 cents.
    execSql(QStringLiteral("insert into jxc_wxfk (gl_djh,out_trade_no,total_fee,err_msg,a_name,wx_time) values (?,?,?,?,?,?)"),
            {number, number, 2500.0, QStringLiteral("需要查询"), QStringLiteral("admin"), QStringLiteral("2026-12-12 10:00:00")});
    CannedGateway gw;
    gw.reply = replyXml({{"status", "0"}, {"result_code", "0"}, {"trade_state", "SUCCESS"}, {"out_trade_no", number},
                         {"total_fee", "2500"}});
    // The new session is given nothing about that record. Its query still uses the 2500 cents
    // recorded for number, so the sale exits with 25.00 rather than the typed 30.
    TWalletPaySession s(testConfig(), number, QStringLiteral("30"));
    // the amount box says 30 yuan, but the payment that waits was 25
    const TWalletOutcome o = s.query(number, QStringLiteral("30"), gw.post());
    EXPECT_EQ(o.kind, TWalletOutcome::TradeState);
    EXPECT_TRUE(s.paid());
    EXPECT_EQ(s.exitAmount(), QStringLiteral("25.00"));
}

TEST_F(WalletPayTest, RefusalsSendNothing)
{
    // A plain http base makes walletGatewayUrl empty, so it counts as an unset gateway, just like
    // an empty key does.
    TWalletPayConfig noGateway = testConfig();
    noGateway.gatewayBase = QStringLiteral("http://127.0.0.1:9");
    TWalletPayConfig noKey = testConfig();
    noKey.key.clear();
    const QString config = QStringLiteral("微信支付宝参数（商户号、商户密钥、支付网关地址）未设置或不正确，请先在系统参数中设置！");
    // Each row has exactly one bad input. "0.004" rounds to 0 cents and so counts as not above
    // zero, and a number of only spaces trims to empty.
    const struct
    {
        TWalletPayConfig cfg;
        QString auth, no, amount, message;
    } cases[] = {
        {testConfig(), "", number, "1", "授权码不能为空！"},
        {testConfig(), "13456789abc", number, "1", "授权码只能是数字，且不能超过32位！"},
        {testConfig(), kAuth, number, "0", "付款金额必须大于0！"},
        {testConfig(), kAuth, number, "0.004", "付款金额必须大于0！"},
        {testConfig(), kAuth, number, "-5", "付款金额必须大于0！"},
        {testConfig(), kAuth, number, "abc", "付款金额必须大于0！"},
        {testConfig(), kAuth, " ", "1", "销售单号不能为空！"},
        {noGateway, kAuth, number, "1", config},
        {noKey, kAuth, number, "1", config},
    };
    // A refusal comes back before any post is made and before any scratch file is written.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        CannedGateway gw;
        TWalletPaySession s(c.cfg, number, QStringLiteral("1"));
        const TWalletOutcome o = s.pay(c.auth, c.no, c.amount, gw.post());
        EXPECT_EQ(o.kind, TWalletOutcome::Refused);
        EXPECT_EQ(o.message, c.message);
        EXPECT_TRUE(gw.seen.isEmpty());
        EXPECT_EQ(tmpFiles(), QStringList());
    }
    // No refusal leaves a record.
    EXPECT_EQ(records(), 0);
}

TEST_F(WalletPayTest, FailedPostEndsCleanly)
{
    CannedGateway gw;
    // The first pay must end Pending, so that the session holds a waiting payment to query.
    gw.reply = replyXml({{"status", "0"}, {"result_code", "1"}, {"need_query", "Y"}, {"err_msg", "等待"}});
    TWalletPaySession s(testConfig(), number, QStringLiteral("8"));
    ASSERT_EQ(s.pay(kAuth, number, QStringLiteral("8"), gw.post()).kind, TWalletOutcome::Pending);

    // From here on the post fails with this text instead of returning a body.
    gw.error = QStringLiteral("Timeout was reached");
    const TWalletOutcome o = s.query(number, QStringLiteral("8"), gw.post());
    // A failed post gives TransportFailed with the error text after "错误提示: ". It has no reply text
    // and changes neither the pending state nor the records.
    EXPECT_EQ(o.kind, TWalletOutcome::TransportFailed);
    EXPECT_EQ(o.message, QStringLiteral("错误提示: Timeout was reached"));
    EXPECT_EQ(o.replyText, QString());
    EXPECT_TRUE(s.pendingMark()); // unchanged
    EXPECT_FALSE(s.paid());
    EXPECT_EQ(records(), 1);
    EXPECT_EQ(tmpFiles(), QStringList());
}

TEST_F(WalletPayTest, ScratchFilesAreNamedByTheProgram)
{
    TWalletPaySession s(testConfig(), number, QStringLiteral("1"));
    // A path-like text typed as the sale number.
    const QString typed = QStringLiteral("../../data/jxc");
    // preparePay writes the request file but does not post it. The typed text is not all spaces,
    // so it is accepted as the number.
    const TWalletPrepared p = s.preparePay(kAuth, typed, QStringLiteral("1"));
    ASSERT_TRUE(p.ready);
    const QFileInfo file(p.requestFile);
    EXPECT_EQ(file.absolutePath(), QDir(folder->file(QStringLiteral("tmp"))).absolutePath());
    // The file name is "wxreq_", 15 digits, "_", 8 lower-case hex digits and ".xml", built without
    // the typed number.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^wxreq_\\d{15}_[0-9a-f]{8}\\.xml$")).match(file.fileName()).hasMatch())
        << file.fileName().toStdString();
    EXPECT_TRUE(file.exists());
    // the typed number travels only inside the request
    QFile f(p.requestFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The typed number appears only as out_trade_no inside the request body.
    EXPECT_EQ(readWalletReply(f.readAll()).value("out_trade_no"), typed);
    f.close();
    // a window that gives up after preparing still leaves nothing behind
    s.finish(p, TWalletPostResult{false, {}, QStringLiteral("cancelled")});
    EXPECT_EQ(tmpFiles(), QStringList());
    // the file the typed path points at is not touched (a server set has no such file)
    if (m_serverDatabase.isEmpty()) {
        EXPECT_TRUE(QFile::exists(accountDbPath()));
    }
}

// ---- records window ------------------------------------------------------------------------

class WalletRecordsTest : public AccountDbTest
{
protected:
    // Inserts a record whose gl_djh and out_trade_no are both djh, with refund_fee 0. fee is in
    // cents.
    void add(const QString& djh, const QString& op, const QString& type, const QString& time, double fee)
    {
        execSql(QStringLiteral("insert into jxc_wxfk (gl_djh,out_trade_no,a_name,trade_type,wx_time,total_fee,refund_fee) "
                               "values (?,?,?,?,?,?,0)"),
                {djh, djh, op, type, time, fee});
    }
    // Opens the records window query with the filter, then reads the gl_djh of each row of the
    // shared query "Q_Xjyh2" in the order shown.
    QStringList list(const TWalletRecordFilter& f)
    {
        openWalletRecords(f);
        TSharedQuery* q = F_DataModule()->query(QStringLiteral("Q_Xjyh2"));
        QStringList out;
        for (int i = 0; i < q->rowCount(); ++i)
            out << q->text(i, QStringLiteral("gl_djh"));
        return out;
    }
};

TEST_F(WalletRecordsTest, FiltersByTimeKeyAndWalletKind)
{
    add("XS26120110001", "admin", "pay.weixin.micropay", "2026-12-01 00:00:00", 1234);
    add("XS26120110002", "张三", "", "2026-12-10 23:59:59", 100);
    add("XS26120110003", "张三", "pay.alipay.micropay", "2026-12-11 08:00:00", 50);
    add("XSadmin0001", "李四", "pay.alipay.micropay", "2026-12-05 08:00:00", 70);
    add("XS26113010009", "admin", "pay.weixin.micropay", "2026-11-30 23:59:59", 1);

    // The filter holds from-date, to-date, key and wallet kind. A record at 00:00:00 on the first
    // day and one at 23:59:59 on the last day are both in, and the one a second before the range
    // is out.
    TWalletRecordFilter f{QDate(2026, 12, 1), QDate(2026, 12, 10), QString(), 0};
    EXPECT_EQ(list(f), (QStringList{"XSadmin0001", "XS26120110002", "XS26120110001"})); // newest first, both ends in
    f.walletKind = 1; // an empty trade type counts as the default wallet
    // Kind 1 keeps the "pay.weixin.micropay" record and the one with an empty trade type.
    EXPECT_EQ(list(f), (QStringList{"XS26120110002", "XS26120110001"}));
    f.walletKind = 2;
    // Kind 2 keeps only the "pay.alipay.micropay" record inside the dates.
    EXPECT_EQ(list(f), (QStringList{"XSadmin0001"}));
    f = {QDate(2000, 1, 1), QDate(9999, 12, 31), QStringLiteral(" admin "), 0};
    // The key is trimmed and matched against the operator or the sale number. XSadmin0001 belongs
    // to 李四 but contains "admin" in its number.
    EXPECT_EQ(list(f), (QStringList{"XS26113010009", "XSadmin0001", "XS26120110001"})); // operator or number
    f.key = QStringLiteral("'%");
    EXPECT_EQ(list(f), QStringList()); // typed quotes and wildcards are text, not SQL
    // Each item's index is the walletKind value that selects it, and 0 means all.
    EXPECT_EQ(walletKindItems(), (QStringList{"全部", "微信支付", "支付宝支付"}));
}

TEST_F(WalletRecordsTest, CentsShowAsYuanAndDeleteRemovesOne)
{
    add("XS26120110001", "admin", "", "2026-12-01 09:00:00", 1234);
    add("XS26120110002", "admin", "", "2026-12-01 10:00:00", 1);
    // Both records fall on the same day, and the newer one is row 0.
    openWalletRecords({QDate(2026, 12, 1), QDate(2026, 12, 1), QString(), 0});
    TSharedQuery* q = F_DataModule()->query(QStringLiteral("Q_Xjyh2"));
    ASSERT_EQ(q->rowCount(), 2);
    // total_fee in cents is shown as xsje in yuan, so 1234 becomes 12.34, and refund_fee is shown
    // the same way as thje.
    EXPECT_DOUBLE_EQ(q->value(1, QStringLiteral("xsje")).toDouble(), 12.34);
    EXPECT_DOUBLE_EQ(q->value(0, QStringLiteral("xsje")).toDouble(), 0.01);
    EXPECT_DOUBLE_EQ(q->value(0, QStringLiteral("thje")).toDouble(), 0.0);
    const qint64 id = q->value(0, QStringLiteral("id")).toLongLong();
    const QString tradeNo = q->value(0, QStringLiteral("out_trade_no")).toString();
    // A second delete of the same id finds nothing and returns false.
    EXPECT_TRUE(deleteWalletRecord(id));
    EXPECT_FALSE(deleteWalletRecord(id));
    EXPECT_EQ(getSqlValue(QStringLiteral("select gl_djh from jxc_wxfk")), QStringLiteral("XS26120110001"));
    // logged like every other delete, once
    EXPECT_EQ(getSqlValue(QStringLiteral("select log_note from jxc_log")),
              QStringLiteral("删除移动支付记录：") + tradeNo + QStringLiteral("，单号：XS26120110002，金额：0.01"));
}

// ---- a payment belongs to its sale -------------------------------------------------------------

TEST_F(WalletRecordsTest, NumbersWithAPaymentAreNotIssuedAgain)
{
    // Sale numbers are "XS", today's date as yyMMdd and a five-digit sequence that starts at
    // 10001.
    const QString day = QDate::currentDate().toString(QStringLiteral("yyMMdd"));
    const QString xs = QStringLiteral("XS") + day;
    auto next = [] { return getNewDjh(QStringLiteral("jxc_lsxsd"), QStringLiteral("gl_djh"), QStringLiteral("XS")); };
    EXPECT_EQ(next(), xs + QStringLiteral("10001"));
    // A payment record under 10004, with no sale behind it, still pushes the next number to 10005.
    add(xs + QStringLiteral("10004"), "admin", "", "2026-12-01 09:00:00", 1);
    EXPECT_EQ(next(), xs + QStringLiteral("10005"));
    // a record that followed its sale to a new number still holds the old one as its order number
    execSql(QStringLiteral("insert into jxc_wxfk (gl_djh,out_trade_no,a_name) values (?,?,?)"),
            {xs + QStringLiteral("10006"), xs + QStringLiteral("10008"), QStringLiteral("admin")});
    // The record's out_trade_no 10008 is counted as well as its gl_djh 10006.
    EXPECT_EQ(next(), xs + QStringLiteral("10009"));
    // numbers the program never makes are no reason to skip, and other kinds are not concerned
    add(xs + QStringLiteral("9999x"), "admin", "", "", 1);
    add(xs + QStringLiteral("123456"), "admin", "", "", 1);
    EXPECT_EQ(next(), xs + QStringLiteral("10009"));
    EXPECT_EQ(getNewDjh(QStringLiteral("jxc_xsthd"), QStringLiteral("gl_djh"), QStringLiteral("XT")),
              QStringLiteral("XT") + day + QStringLiteral("10001"));
    // the sales numbers themselves still count
    execSql(QStringLiteral("insert into jxc_lsxsd (gl_djh,a_name,ls_status) values (?,?,0)"), {xs + QStringLiteral("10020"), QStringLiteral("admin")});
    // A saved sale at 10020 raises the next number to 10021.
    EXPECT_EQ(next(), xs + QStringLiteral("10021"));
}

TEST_F(WalletRecordsTest, RecordsFollowTheirSaleWhenRenumbered)
{
    const QString old = QStringLiteral("XS26121210001");
    add(old, "张三", "", "2026-12-12 09:00:00", 100);
    add(old, "admin", "", "2026-12-12 09:01:00", 200);
    gSession.a_name = QStringLiteral("张三");
    // Only records of the session operator 张三 move, and the count of moved rows is returned.
    // out_trade_no keeps the old number.
    EXPECT_EQ(moveWalletRecords(old, QStringLiteral("XS26121210002")), 1);
    EXPECT_EQ(getSqlValue(QStringLiteral("select gl_djh from jxc_wxfk where a_name=?"), {QStringLiteral("张三")}),
              QStringLiteral("XS26121210002"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select out_trade_no from jxc_wxfk where a_name=?"), {QStringLiteral("张三")}), old);
    EXPECT_EQ(getSqlValue(QStringLiteral("select gl_djh from jxc_wxfk where a_name=?"), {QStringLiteral("admin")}), old);
    // Moving a number onto itself changes no row.
    EXPECT_EQ(moveWalletRecords(old, old), 0);
}

TEST_F(WalletRecordsTest, AuditRenumberingTakesThePaymentAlong)
{
    // two operators entered sales under the same number; 张三 paid for his
    const QString djh = QStringLiteral("XS26121210001");
    // Both operators get a sale header and one item line under djh.
    for (const char* op : {"admin", "张三"}) {
        execSql(QStringLiteral("insert into jxc_lsxsd (gl_djh,a_name,ls_status,ls_xsrq) values (?,?,0,?)"),
                {djh, QString::fromUtf8(op), QStringLiteral("2026-12-12")});
        execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,a_name,g_sn,ls_sl) values (?,?,?,1)"),
                {djh, QString::fromUtf8(op), QStringLiteral("00000000")});
    }
    add(djh, "张三", "", "2026-12-12 09:00:00", 500);
    // and 李四 has paid for a sale of the next number that is not saved yet
    add(QStringLiteral("XS26121210002"), "李四", "", "2026-12-12 09:05:00", 700);
    // The operator admin keeps djh. 张三's sale takes the next free number, which skips 10002
    // because 李四's payment record holds it, and his item lines and payment record move with it.
    fixDuplicateDjh(djh, QStringLiteral("XS"), QStringLiteral("admin"));
    const QString moved = getSqlValue(QStringLiteral("select gl_djh from jxc_lsxsd where a_name=?"), {QStringLiteral("张三")});
    EXPECT_EQ(moved, QStringLiteral("XS26121210003"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select gl_djh from jxc_wxfk where a_name=?"), {QStringLiteral("张三")}), moved);
    EXPECT_EQ(getSqlValue(QStringLiteral("select gl_djh from jxc_lsxssp where a_name=?"), {QStringLiteral("张三")}), moved);
    EXPECT_EQ(getSqlValue(QStringLiteral("select gl_djh from jxc_lsxsd where a_name=?"), {QStringLiteral("admin")}), djh);
}

TEST_F(WalletRecordsTest, ConfigurationComesFromTheParameters)
{
    // The merchant id is stored with spaces and the gateway without "pay/gateway". Values come
    // from jxc_xtcs once loadSystemParameters has run.
    execSql(QStringLiteral("update jxc_xtcs set cs_mchid=?,cs_key=?,cs_gateway=?"),
            {QStringLiteral(" M1 "), QStringLiteral("K1"), QStringLiteral("https://pay.example.com")});
    execSql(QStringLiteral("update jxc_company set c_jc=?"), {QStringLiteral("小店")});
    gSession.localIp = QStringLiteral("10.0.0.5");
    loadSystemParameters();
    const TWalletPayConfig c = walletPayConfigFromSession(QStringLiteral("spxs"));
    // The merchant id is trimmed, and the gateway base is kept as stored, unchanged.
    EXPECT_EQ(c.mchId, QStringLiteral("M1"));
    EXPECT_EQ(c.key, QStringLiteral("K1"));
    EXPECT_EQ(c.gatewayBase, QStringLiteral("https://pay.example.com"));
    // The body text comes from the company's c_jc column and the client IP from the session.
    EXPECT_EQ(c.bodyText, QStringLiteral("小店"));
    EXPECT_EQ(c.clientIp, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(c.operatorName, QStringLiteral("admin"));
    // An empty result means the config passes the same check whose failure gives pay its config
    // message.
    EXPECT_EQ(checkWalletPayConfig(c), QString());
}

} // namespace
