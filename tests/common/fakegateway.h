#pragma once
// The fake payment gateway of tests/net/fake_gateway.py on 127.0.0.1 with a throw-away
// certificate: started per test, it answers signed replies and keeps every request it was sent.
#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The merchant key the fake gateway signs its replies with.
inline const QString kFakeGatewayKey = QStringLiteral("9d101c97133837e13dde2d32a5054abb");

class FakeGateway
{
public:
    ~FakeGateway();
    // mode: "paid", "waiting", "pending" (pay waits, query reports it paid), "http500", "sleep".
    // Empty when it runs, else why it could not start.
    QString start(const QString& mode, double delaySec = 0);
    void stop();
    int port() const { return m_port; }
    QString certFile() const { return m_cert; }
    // https://127.0.0.1:<port>
    QString baseUrl() const;
    int requests() const;
    QByteArray body(int n) const;
    QJsonObject meta(int n) const;

private:
    QByteArray read(const QString& rel) const;
    QTemporaryDir m_dir;
    QProcess m_proc;
    QString m_cert;
    int m_port = 0;
};

// Skips the test when the gateway cannot run here (no python3 or openssl).
#define START_GATEWAY(gw, ...)                       \
    do {                                             \
        const QString why = (gw).start(__VA_ARGS__); \
        if (!why.isEmpty())                          \
            GTEST_SKIP() << why.toStdString();       \
    } while (0)
