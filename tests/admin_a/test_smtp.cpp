// The SMTP client against the local sink: what arrives, how refusals and TLS are handled.
#include "qtprint.h"
#include "smtpsink.h"

#include "platform/mail/smtpmail.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

#define START_SINK(sink, opts)                                    \
    do {                                                          \
        const QString why = (sink).start(opts);                   \
        if (!why.isEmpty())                                       \
            GTEST_SKIP() << why.toStdString();                    \
    } while (0)

TSmtpAccount accountFor(const SmtpSink& sink, const QString& user, const QString& password)
{
    TSmtpAccount a;
    a.host = QStringLiteral("127.0.0.1");
    a.port = sink.port();
    a.user = user;
    a.password = password;
    a.connectTimeoutSec = 5;
    a.timeoutSec = 20;
    return a;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& data)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
    return path;
}

TEST(SmtpClient, MailWithAttachmentsArrivesWhole)
{
    SmtpSink sink;
    START_SINK(sink, (SmtpSink::Options{QStringLiteral("boss@example.com"), QStringLiteral("ABCDEFGHIJKLMNOP")}));

    QTemporaryDir dir;
    QByteArray binary;
    for (int i = 0; i < 5000; ++i)
        binary.append(char(i * 7 % 256));
    const QString a1 = writeFile(dir, QStringLiteral("商品销售汇总表.xls"), binary);
    const QString a2 = writeFile(dir, QStringLiteral("入库统计表 .xls"), QByteArray("second\r\n.\r\nfile"));

    TMailMessage m;
    m.from = QStringLiteral("boss@example.com");
    m.to = {QStringLiteral("boss@example.com")};
    m.subject = QStringLiteral("2024-05-06 日数据报表");
    m.body = QStringLiteral("2024-05-06 日数据报表，详见附件。\r\n第二行");
    m.attachments = {a1, a2};

    const TSmtpResult r = sendSmtpMail(accountFor(sink, m.from, QStringLiteral("ABCDEFGHIJKLMNOP")), m);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();

    const auto mails = sink.waitForMails(1);
    ASSERT_EQ(mails.size(), 1);
    const QJsonObject mail = mails.first();
    EXPECT_EQ(mail.value("auth_user").toString(), QStringLiteral("boss@example.com"));
    EXPECT_EQ(mail.value("mail_from").toString(), QStringLiteral("<boss@example.com>"));
    EXPECT_EQ(mail.value("rcpts").toArray().first().toString(), QStringLiteral("<boss@example.com>"));
    EXPECT_EQ(mail.value("subject").toString(), m.subject);
    EXPECT_EQ(mail.value("body").toString(), QStringLiteral("2024-05-06 日数据报表，详见附件。\r\n第二行"));
    EXPECT_EQ(mail.value("priority").toString(), QStringLiteral("1"));
    EXPECT_TRUE(mail.value("defects").toArray().isEmpty());
    EXPECT_FALSE(mail.value("tls").toBool());

    const QJsonArray atts = mail.value("attachments").toArray();
    ASSERT_EQ(atts.size(), 2);
    EXPECT_EQ(atts[0].toObject().value("name").toString(), QStringLiteral("商品销售汇总表.xls"));
    EXPECT_EQ(atts[0].toObject().value("type").toString(), QStringLiteral("application/vnd.ms-excel"));
    EXPECT_EQ(sink.attachment(mail, 0), binary);
    EXPECT_EQ(atts[1].toObject().value("name").toString(), QStringLiteral("入库统计表 .xls"));
    EXPECT_EQ(sink.attachment(mail, 1), QByteArray("second\r\n.\r\nfile"));

    // The subject travels as RFC 2047 words; the raw header holds no 8-bit text.
    const QByteArray raw = sink.raw(mail);
    const qsizetype s = raw.indexOf("\r\nSubject: ");
    ASSERT_GE(s, 0);
    EXPECT_TRUE(raw.mid(s + 11, 10).startsWith("=?UTF-8?B?"));
    for (char c : raw)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80);
}

TEST(SmtpClient, PlainTextMailWithoutAttachments)
{
    SmtpSink sink;
    START_SINK(sink, (SmtpSink::Options{QStringLiteral("me@example.com"), QStringLiteral("CODE")}));
    TMailMessage m;
    m.from = QStringLiteral("me@example.com");
    m.to = {QStringLiteral("you@example.org")};
    m.subject = QStringLiteral("测试邮件");
    m.body = QStringLiteral("测试邮件，没有其他信息了。");
    const TSmtpResult r = sendSmtpMail(accountFor(sink, m.from, QStringLiteral("CODE")), m);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const auto mails = sink.waitForMails(1);
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].value("subject").toString(), QStringLiteral("测试邮件"));
    EXPECT_EQ(mails[0].value("body").toString(), QStringLiteral("测试邮件，没有其他信息了。"));
    EXPECT_TRUE(mails[0].value("attachments").toArray().isEmpty());
    EXPECT_EQ(mails[0].value("rcpts").toArray().first().toString(), QStringLiteral("<you@example.org>"));
    EXPECT_FALSE(sink.raw(mails[0]).contains("multipart"));
}

TEST(SmtpClient, RefusedLoginIsReportedAndNothingIsSent)
{
    SmtpSink sink;
    SmtpSink::Options o;
    o.refuseAuth = true;
    START_SINK(sink, o);
    TMailMessage m;
    m.from = QStringLiteral("me@example.com");
    m.to = {m.from};
    m.subject = QStringLiteral("x");
    const TSmtpResult r = sendSmtpMail(accountFor(sink, m.from, QStringLiteral("WRONG")), m);
    EXPECT_EQ(r.kind, TSmtpResult::AuthFailed) << r.error.toStdString();
    EXPECT_FALSE(r.error.contains(QStringLiteral("WRONG")));
    EXPECT_TRUE(sink.waitForMails(1, 300).isEmpty());
}

TEST(SmtpClient, WrongCodeIsRefusedByTheServer)
{
    SmtpSink sink;
    START_SINK(sink, (SmtpSink::Options{QStringLiteral("me@example.com"), QStringLiteral("RIGHT")}));
    TMailMessage m;
    m.from = QStringLiteral("me@example.com");
    m.to = {m.from};
    m.subject = QStringLiteral("x");
    EXPECT_EQ(sendSmtpMail(accountFor(sink, m.from, QStringLiteral("WRONGCODE")), m).kind, TSmtpResult::AuthFailed);
    EXPECT_TRUE(sink.waitForMails(1, 300).isEmpty());
}

TEST(SmtpClient, StartTlsIsUsedWhenOfferedAndTheCertificateIsChecked)
{
    SmtpSink sink;
    SmtpSink::Options o{QStringLiteral("me@example.com"), QStringLiteral("CODE")};
    o.startTls = true;
    o.requireTls = true;
    START_SINK(sink, o);
    TMailMessage m;
    m.from = QStringLiteral("me@example.com");
    m.to = {m.from};
    m.subject = QStringLiteral("加密");
    m.body = QStringLiteral("正文");

    // An unknown self-signed certificate is not trusted: nothing goes out, not even the login.
    TSmtpAccount untrusted = accountFor(sink, m.from, QStringLiteral("CODE"));
    EXPECT_EQ(sendSmtpMail(untrusted, m).kind, TSmtpResult::ConnectFailed);
    EXPECT_TRUE(sink.waitForMails(1, 300).isEmpty());

    TSmtpAccount trusted = untrusted;
    trusted.caFile = sink.certFile();
    const TSmtpResult r = sendSmtpMail(trusted, m);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const auto mails = sink.waitForMails(1);
    ASSERT_EQ(mails.size(), 1);
    EXPECT_TRUE(mails[0].value("tls").toBool());
    EXPECT_EQ(mails[0].value("subject").toString(), QStringLiteral("加密"));
}

TEST(SmtpClient, NoServerIsAConnectionFailure)
{
    TSmtpAccount a;
    a.host = QStringLiteral("127.0.0.1");
    a.port = unusedLocalPort();
    a.user = QStringLiteral("u@example.com");
    a.password = QStringLiteral("p");
    a.connectTimeoutSec = 3;
    TMailMessage m;
    m.from = QStringLiteral("u@example.com");
    m.to = {m.from};
    EXPECT_EQ(sendSmtpMail(a, m).kind, TSmtpResult::ConnectFailed);
}

TEST(SmtpMessage, HeadersCannotBeInjectedAndBadAddressesAreRefused)
{
    TMailMessage m;
    m.from = QStringLiteral("a@example.com");
    m.to = {QStringLiteral("b@example.com")};
    m.subject = QStringLiteral("hello\r\nBcc: evil@example.com");
    const QByteArray msg = buildMimeMessage(m, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)), "B", "id@x");
    EXPECT_FALSE(msg.contains("\r\nBcc:"));
    EXPECT_TRUE(msg.contains("Subject: hello  Bcc: evil@example.com\r\n"));

    const struct
    {
        const char* address;
        bool ok;
    } cases[] = {
        {"a@example.com", true},        {"a.b-c@mail.example.cn", true}, {"", false},
        {"a@b@c", false},               {"a @example.com", false},       {"a@example.com\r\nRCPT TO:<x@y>", false},
        {"<a@example.com>", false},     {"noat", false},                 {"a@example.com>", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isPlainMailAddress(QString::fromUtf8(c.address)), c.ok) << c.address;
        TMailMessage bad = m;
        bad.to = {QString::fromUtf8(c.address)};
        QString err;
        const bool built = !buildMimeMessage(bad, QDateTime::currentDateTime(), "B", "id@x", &err).isEmpty();
        EXPECT_EQ(built, c.ok) << c.address;
        if (!c.ok) {
            EXPECT_FALSE(err.isEmpty());
        }
    }
}

// Decodes the encoded words of a header value back (base64 words only, as we write them).
QString decodeWords(const QByteArray& value)
{
    QByteArray bytes;
    for (QByteArray w : value.split(' ')) {
        w = w.trimmed();
        if (w.isEmpty())
            continue;
        EXPECT_TRUE(w.startsWith("=?UTF-8?B?") && w.endsWith("?=")) << w.constData();
        EXPECT_LE(w.size(), 75);
        bytes += QByteArray::fromBase64(w.mid(10, w.size() - 12));
    }
    return QString::fromUtf8(bytes);
}

TEST(SmtpMessage, LongSubjectsAreFoldedIntoWholeCharacters)
{
    const QStringList subjects{QStringLiteral("日数据报表"), QString(40, QChar(0x6570)) + QStringLiteral("abc 😀 尾"),
                               QStringLiteral("=?not-a-word?=")};
    for (const QString& s : subjects) {
        const QByteArray enc = encodeHeaderText(s);
        QByteArray unfolded = enc;
        unfolded.replace("\r\n", "");
        EXPECT_EQ(decodeWords(unfolded), s);
    }
    EXPECT_EQ(encodeHeaderText(QStringLiteral("plain ascii")), QByteArray("plain ascii"));
}

TEST(SmtpServerText, HostAndPortAreSplit)
{
    const struct
    {
        const char* text;
        bool ok;
        const char* host;
        int port;
    } cases[] = {
        {"smtp.163.com", true, "smtp.163.com", 25},  {"smtp.qq.com:587", true, "smtp.qq.com", 587},
        {" 127.0.0.1:2525 ", true, "127.0.0.1", 2525}, {"smtp.example.com:0", false, "", 0},
        {"smtp.example.com:70000", false, "", 0},     {"bad host.com", false, "", 0},
        {"smtp://x.com", false, "", 0},               {"x.com/evil", false, "", 0},
        {"", false, "", 0},
    };
    for (const auto& c : cases) {
        QString host;
        int port = 0;
        EXPECT_EQ(parseSmtpServer(QString::fromUtf8(c.text), &host, &port), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(host, QString::fromUtf8(c.host));
            EXPECT_EQ(port, c.port);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
