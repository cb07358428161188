#include "smtpsink.h"

#include "common/localserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>

namespace {
QString sinkScript()
{
    return QStringLiteral(ORV_SOURCE_DIR "/tests/admin_a/smtp_sink.py");
}
} // namespace

SmtpSink::~SmtpSink()
{
    stop();
}

void SmtpSink::stop()
{
    if (!m_proc)
        return;
    stopLocalServer(*m_proc);
    m_proc.reset();
}

QString SmtpSink::start(const Options& options)
{
    m_dir = std::make_unique<QTemporaryDir>();
    QStringList args{QStringLiteral("--out"), m_dir->filePath(QStringLiteral("out"))};
    if (!options.user.isEmpty())
        args << QStringLiteral("--user") << options.user << QStringLiteral("--password") << options.password;
    if (options.refuseAuth)
        args << QStringLiteral("--refuse-auth");
    if (options.startTls) {
        QString key;
        if (const QString why = makeLocalCertificate(m_dir->path(), &m_certFile, &key); !why.isEmpty())
            return why;
        args << QStringLiteral("--cert") << m_certFile << QStringLiteral("--key") << key;
    }
    if (options.requireTls)
        args << QStringLiteral("--require-tls");
    m_proc = std::make_unique<QProcess>();
    return startLocalServer(*m_proc, sinkScript(), args, &m_port);
}

QList<QJsonObject> SmtpSink::mails() const
{
    QList<QJsonObject> out;
    if (!m_dir)
        return out;
    const QDir outDir(m_dir->filePath(QStringLiteral("out")));
    for (int n = 1;; ++n) {
        const QString dir = outDir.filePath(QStringLiteral("mail%1").arg(n));
        QFile f(dir + QStringLiteral("/mail.json"));
        if (!f.open(QIODevice::ReadOnly))
            break;
        QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        o.insert(QStringLiteral("dir"), dir);
        out.append(o);
    }
    return out;
}

QList<QJsonObject> SmtpSink::waitForMails(int count, int timeoutMs) const
{
    QElapsedTimer t;
    t.start();
    QList<QJsonObject> m = mails();
    while (m.size() < count && t.elapsed() < timeoutMs) {
        QThread::msleep(20);
        m = mails();
    }
    return m;
}

QByteArray SmtpSink::attachment(const QJsonObject& mail, int index) const
{
    const QJsonObject a = mail.value(QStringLiteral("attachments")).toArray().at(index).toObject();
    QFile f(mail.value(QStringLiteral("dir")).toString() + QLatin1Char('/') + a.value(QStringLiteral("file")).toString());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray SmtpSink::raw(const QJsonObject& mail) const
{
    QFile f(mail.value(QStringLiteral("dir")).toString() + QStringLiteral("/raw.eml"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int unusedLocalPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const int port = s.serverPort();
    s.close();
    return port;
}
