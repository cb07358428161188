#include "smtpsink.h"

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
    m_proc->closeWriteChannel();
    if (!m_proc->waitForFinished(2000)) {
        m_proc->kill();
        m_proc->waitForFinished(2000);
    }
    m_proc.reset();
}

QString SmtpSink::start(const Options& options)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return QStringLiteral("python3 is not installed");
    m_dir = std::make_unique<QTemporaryDir>();
    QStringList args{sinkScript(), QStringLiteral("--out"), m_dir->filePath(QStringLiteral("out"))};
    if (!options.user.isEmpty())
        args << QStringLiteral("--user") << options.user << QStringLiteral("--password") << options.password;
    if (options.refuseAuth)
        args << QStringLiteral("--refuse-auth");
    if (options.startTls) {
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty())
            return QStringLiteral("openssl is not installed");
        m_certFile = m_dir->filePath(QStringLiteral("cert.pem"));
        const QString key = m_dir->filePath(QStringLiteral("key.pem"));
        QProcess gen;
        gen.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                            QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), m_certFile,
                            QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                            QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
        if (!gen.waitForFinished(30000) || gen.exitCode() != 0)
            return QStringLiteral("openssl could not make a certificate: ") + QString::fromUtf8(gen.readAllStandardError());
        args << QStringLiteral("--cert") << m_certFile << QStringLiteral("--key") << key;
    }
    if (options.requireTls)
        args << QStringLiteral("--require-tls");
    m_proc = std::make_unique<QProcess>();
    m_proc->setProcessChannelMode(QProcess::SeparateChannels);
    m_proc->start(python, args);
    if (!m_proc->waitForStarted(5000))
        return QStringLiteral("the sink did not start");
    QElapsedTimer t;
    t.start();
    QByteArray line;
    while (t.elapsed() < 10000) {
        if (m_proc->canReadLine() || m_proc->waitForReadyRead(200)) {
            line += m_proc->readLine();
            if (line.endsWith('\n'))
                break;
        }
        if (m_proc->state() != QProcess::Running)
            break;
    }
    if (!line.startsWith("PORT "))
        return QStringLiteral("the sink gave no port: ") + QString::fromUtf8(line + m_proc->readAllStandardError());
    m_port = line.mid(5).trimmed().toInt();
    return {};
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
