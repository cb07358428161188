#pragma once
// Sending one mail through an SMTP server with libcurl: log in with the mailbox's authorisation
// code, switch to TLS whenever the server offers STARTTLS (port 465 speaks TLS from the start),
// UTF-8 text with an RFC 2047 subject and file attachments. The call blocks until the exchange
// ends or times out. Nothing here writes the password anywhere.
#include <QDateTime>
#include <QString>
#include <QStringList>

struct TSmtpAccount
{
    QString host;      // bare host name (parseSmtpServer splits a typed "host:port")
    int port = 25;
    QString user;      // empty: no authentication
    QString password;  // the mailbox's authorisation code
    QString caFile;    // extra CA bundle to trust (a company's own CA); empty: the system's
    int connectTimeoutSec = 20;
    int timeoutSec = 120;
};

struct TMailMessage
{
    QString from;
    QStringList to;
    QString subject;
    QString body;
    QStringList attachments; // full paths; the file name is what the receiver sees
    bool highPriority = true;
};

struct TSmtpResult
{
    enum Kind { Ok, BadInput, ConnectFailed, AuthFailed, SendFailed };
    Kind kind = Ok;
    QString error; // for the log and the user; never holds the password
    bool ok() const { return kind == Ok; }
};

// "smtp.example.com" or "smtp.example.com:587"; false when the text is not a host name
// (optionally with a port 1..65535).
bool parseSmtpServer(const QString& text, QString* host, int* port, int defaultPort = 25);

// A bare mail address without anything that could break a header or an SMTP command.
bool isPlainMailAddress(const QString& address);

// RFC 2047 encoded word(s) for a header value; plain ASCII without specials stays as it is.
QByteArray encodeHeaderText(const QString& text);

// The whole message as sent (headers, multipart body when there are attachments, base64
// everywhere the text is not plain ASCII). boundary and messageId are taken as given so that
// the result can be checked; sendSmtpMail makes random ones.
QByteArray buildMimeMessage(const TMailMessage& message, const QDateTime& date, const QByteArray& boundary,
                            const QByteArray& messageId, QString* error = nullptr);

TSmtpResult sendSmtpMail(const TSmtpAccount& account, const TMailMessage& message);
