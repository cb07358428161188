#include "common/localserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>

QString makeLocalCertificate(const QString& dir, QString* certFile, QString* keyFile)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        return QStringLiteral("openssl is not installed");
    *certFile = QDir(dir).filePath(QStringLiteral("cert.pem"));
    *keyFile = QDir(dir).filePath(QStringLiteral("key.pem"));
    QProcess gen;
    gen.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                        QStringLiteral("-nodes"), QStringLiteral("-keyout"), *keyFile, QStringLiteral("-out"), *certFile,
                        QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                        QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    if (!gen.waitForFinished(30000) || gen.exitCode() != 0)
        return QStringLiteral("openssl could not make a certificate: ") + QString::fromUtf8(gen.readAllStandardError());
    return {};
}

QString startLocalServer(QProcess& process, const QString& script, const QStringList& args, int* port)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return QStringLiteral("python3 is not installed");
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(python, QStringList{script} + args);
    if (!process.waitForStarted(5000))
        return QStringLiteral("the server did not start");
    QElapsedTimer t;
    t.start();
    QByteArray line;
    while (t.elapsed() < 10000) {
        if (process.canReadLine() || process.waitForReadyRead(200)) {
            line += process.readLine();
            if (line.endsWith('\n'))
                break;
        }
        if (process.state() != QProcess::Running)
            break;
    }
    if (!line.startsWith("PORT "))
        return QStringLiteral("the server gave no port: ") + QString::fromUtf8(line + process.readAllStandardError());
    *port = line.mid(5).trimmed().toInt();
    return {};
}

void stopLocalServer(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.closeWriteChannel();
    if (!process.waitForFinished(2000)) {
        process.kill();
        process.waitForFinished(2000);
    }
}
