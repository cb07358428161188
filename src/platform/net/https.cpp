#include "platform/net/https.h"

#include <QFile>
#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace {

void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t writeCallback(char* data, size_t size, size_t count, void* user)
{
    static_cast<QByteArray*>(user)->append(data, qsizetype(size * count));
    return size * count;
}

THttpsReply::Kind classify(CURLcode code)
{
    switch (code) {
    case CURLE_OK:
        return THttpsReply::Ok;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return THttpsReply::ConnectFailed;
    case CURLE_OPERATION_TIMEDOUT:
        return THttpsReply::TimedOut;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return THttpsReply::TlsFailed;
    default:
        return THttpsReply::Failed;
    }
}

} // namespace

THttpsReply httpsPost(const THttpsRequest& request)
{
    THttpsReply reply;
    const QUrl url(request.url, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        reply.kind = THttpsReply::BadInput;
        reply.error = QStringLiteral("地址不是有效的 https 地址：%1").arg(request.url);
        return reply;
    }

    globalInit();
    CURL* curl = curl_easy_init();
    if (!curl) {
        reply.kind = THttpsReply::Failed;
        reply.error = QStringLiteral("libcurl could not start");
        return reply;
    }
    char errbuf[CURL_ERROR_SIZE] = {0};
    const QByteArray urlBytes = url.toEncoded();
    const QByteArray caFile = QFile::encodeName(request.caFile);
    const QByteArray contentType = "Content-Type: " + request.contentType;
    curl_slist* headers = curl_slist_append(nullptr, contentType.constData());
    headers = curl_slist_append(headers, "Expect:"); // no 100-continue round trip

    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeCallback);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));
    // The read time-out: less than one byte a second for that long ends the exchange.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long((request.readTimeoutMs + 999) / 1000));
    // libcurl notices a stalled peer only roughly; the whole exchange never outlasts both limits.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(request.connectTimeoutMs) + long(request.readTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);

    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    reply.httpStatus = int(status);
    reply.kind = classify(code);
    if (code != CURLE_OK) {
        reply.body.clear();
        const QString detail = QString::fromUtf8(errbuf).trimmed();
        reply.error = QString::fromUtf8(curl_easy_strerror(code));
        if (!detail.isEmpty() && detail != reply.error)
            reply.error += QStringLiteral(" (") + detail + QLatin1Char(')');
    } else if (status >= 400) {
        reply.kind = THttpsReply::HttpError;
        reply.error = QStringLiteral("HTTP %1").arg(status);
        reply.body.clear();
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return reply;
}
