#pragma once
// One HTTPS POST through libcurl with the peer's certificate and host name checked. The call
// blocks until the reply is read, the exchange fails or a time-out ends it; callers that serve
// a window run it on a worker thread. Nothing else is sent than what the request holds.
#include <QByteArray>
#include <QString>

struct THttpsRequest
{
    QString url;                 // https:// only; any other scheme is refused
    QByteArray body;
    QByteArray contentType = "text/xml; charset=UTF-8";
    QString caFile;              // extra CA bundle to trust (a test's own certificate); empty: the system's
    int connectTimeoutMs = 90000;
    int readTimeoutMs = 90000;   // the exchange ends when no byte arrives for this long
};

struct THttpsReply
{
    enum Kind { Ok, BadInput, ConnectFailed, TlsFailed, TimedOut, HttpError, Failed };
    Kind kind = Ok;
    int httpStatus = 0;
    QByteArray body;
    QString error; // why it failed, for the user; empty when ok
    bool ok() const { return kind == Ok; }
};

// Posts the body and returns the reply body. A status of 400 or more is a failure (HttpError)
// whose error names the status; redirects are not followed.
THttpsReply httpsPost(const THttpsRequest& request);
