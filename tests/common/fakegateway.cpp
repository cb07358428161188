/*
 * Runs tests/net/fake_gateway.py over HTTPS on a local port with a certificate made in the
 * object's temporary folder. The script writes each request it receives into out/ as reqN.body and
 * reqN.json, which requests, body and meta read back.
 */
#include "common/fakegateway.h"

#include "common/localserver.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

FakeGateway::~FakeGateway()
{
    stopLocalServer(m_proc);
}

QString FakeGateway::start(const QString& mode, double delaySec)
{
    QString key;
    // A non-empty return is the reason the certificate could not be made, and the server is then
    // not started. startLocalServer fills m_port.
    if (const QString why = makeLocalCertificate(m_dir.path(), &m_cert, &key); !why.isEmpty())
        return why;
    return startLocalServer(m_proc, QStringLiteral(ORV_SOURCE_DIR "/tests/net/fake_gateway.py"),
                            {QStringLiteral("--cert"), m_cert, QStringLiteral("--key"), key,
                             QStringLiteral("--merchant-key"), kFakeGatewayKey, QStringLiteral("--mode"), mode,
                             QStringLiteral("--delay"), QString::number(delaySec), QStringLiteral("--out"),
                             m_dir.filePath(QStringLiteral("out")), QStringLiteral("--lifetime"), QStringLiteral("60")},
                            &m_port);
}

void FakeGateway::stop()
{
    stopLocalServer(m_proc);
}

QString FakeGateway::baseUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(m_port);
}

int FakeGateway::requests() const
{
    // Counts the .body files, one for each request received.
    return QDir(m_dir.filePath(QStringLiteral("out"))).entryList({QStringLiteral("*.body")}).size();
}

QByteArray FakeGateway::body(int n) const
{
    return read(QStringLiteral("out/req%1.body").arg(n));
}

QJsonObject FakeGateway::meta(int n) const
{
    return QJsonDocument::fromJson(read(QStringLiteral("out/req%1.json").arg(n))).object();
}

QByteArray FakeGateway::read(const QString& rel) const
{
    QFile f(m_dir.filePath(rel));
    // A missing file reads as an empty array, which meta turns into an empty object.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
