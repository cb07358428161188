#pragma once
// Starts tests/admin_a/smtp_sink.py on 127.0.0.1 and reads back the mails it took.
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class SmtpSink
{
public:
    struct Options
    {
        QString user;
        QString password;
        bool refuseAuth = false;
        bool startTls = false;   // offer STARTTLS with a fresh self-signed certificate for 127.0.0.1
        bool requireTls = false;
    };

    SmtpSink() = default;
    ~SmtpSink();
    SmtpSink(const SmtpSink&) = delete;
    SmtpSink& operator=(const SmtpSink&) = delete;

    // Empty when running; otherwise why the sink could not start (python3 or openssl missing ...).
    QString start(const Options& options);
    int port() const { return m_port; }
    QString certFile() const { return m_certFile; }
    // Mails received so far (each the JSON summary with "dir" added: the folder of its files).
    QList<QJsonObject> mails() const;
    // Waits until at least count mails are there (or the time is up) and returns them.
    QList<QJsonObject> waitForMails(int count, int timeoutMs = 5000) const;
    QByteArray attachment(const QJsonObject& mail, int index) const;
    QByteArray raw(const QJsonObject& mail) const;
    void stop();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_proc;
    int m_port = 0;
    QString m_certFile;
};

// Free TCP port on 127.0.0.1 where nothing listens (for the connection-refused case).
int unusedLocalPort();
