#include "platform/mail/smtpmail.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cstring>

#include <curl/curl.h>

#include <mutex>

namespace {

constexpr int kBase64LineLength = 76;

QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    out.reserve(b64.size() + b64.size() / kBase64LineLength * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += kBase64LineLength) {
        out += b64.mid(i, kBase64LineLength);
        out += "\r\n";
    }
    return out;
}

// Printable ASCII that needs no encoding in an unstructured header.
bool isPlainHeaderText(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return !text.contains(QLatin1String("=?"));
}

// Header values never carry line breaks of their own: a typed subject could otherwise add headers.
QString oneLine(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

QByteArray randomToken(int bytes)
{
    QByteArray raw(bytes, '\0');
    for (char& c : raw)
        c = char(QRandomGenerator::system()->bounded(256));
    return raw.toHex();
}

QByteArray contentTypeOf(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("xls"))
        return "application/vnd.ms-excel";
    if (suffix == QLatin1String("xlsx"))
        return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    if (suffix == QLatin1String("pdf"))
        return "application/pdf";
    if (suffix == QLatin1String("txt"))
        return "text/plain";
    return "application/octet-stream";
}

// RFC 2231 form of a parameter value: UTF-8, percent-encoded.
QByteArray rfc2231Value(const QString& text)
{
    return "UTF-8''" + text.toUtf8().toPercentEncoding("!#$&+-.^_`|~");
}

struct UploadState
{
    QByteArray data;
    qsizetype pos = 0;
};

size_t readCallback(char* buffer, size_t size, size_t nitems, void* userdata)
{
    auto* state = static_cast<UploadState*>(userdata);
    const size_t room = size * nitems;
    const size_t left = size_t(state->data.size() - state->pos);
    const size_t n = left < room ? left : room;
    if (n > 0) {
        memcpy(buffer, state->data.constData() + state->pos, n);
        state->pos += qsizetype(n);
    }
    return n;
}

void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

TSmtpResult::Kind classify(CURLcode code)
{
    switch (code) {
    case CURLE_OK:
        return TSmtpResult::Ok;
    case CURLE_LOGIN_DENIED:
        return TSmtpResult::AuthFailed;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_USE_SSL_FAILED:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return TSmtpResult::ConnectFailed;
    default:
        return TSmtpResult::SendFailed;
    }
}

} // namespace

bool parseSmtpServer(const QString& text, QString* host, int* port, int defaultPort)
{
    static const QRegularExpression re(
        QStringLiteral("^([A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)*)"
                       "(?::([0-9]{1,5}))?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    int p = defaultPort;
    if (m.capturedLength(2) > 0) {
        p = m.captured(2).toInt();
        if (p < 1 || p > 65535)
            return false;
    }
    if (host)
        *host = m.captured(1);
    if (port)
        *port = p;
    return true;
}

bool isPlainMailAddress(const QString& address)
{
    static const QRegularExpression re(QStringLiteral("^[^\\s<>()\\[\\],;:\"\\\\@]+@[^\\s<>()\\[\\],;:\"\\\\@]+$"));
    return re.match(address).hasMatch();
}

QByteArray encodeHeaderText(const QString& text)
{
    const QString t = oneLine(text);
    if (isPlainHeaderText(t))
        return t.toLatin1();
    // Encoded words of at most 75 characters: 45 bytes of UTF-8 give 60 base64 characters.
    constexpr int kMaxBytes = 45;
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < t.size(); ++i) {
        QString ch(t.at(i));
        if (t.at(i).isHighSurrogate() && i + 1 < t.size()) {
            ch += t.at(i + 1);
            ++i;
        }
        const QByteArray bytes = ch.toUtf8();
        if (chunk.size() + bytes.size() > kMaxBytes) {
            words.append(chunk);
            chunk.clear();
        }
        chunk += bytes;
    }
    if (!chunk.isEmpty())
        words.append(chunk);
    QByteArray out;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i > 0)
            out += "\r\n ";
        out += "=?UTF-8?B?" + words[i].toBase64() + "?=";
    }
    return out;
}

QByteArray buildMimeMessage(const TMailMessage& message, const QDateTime& date, const QByteArray& boundary,
                            const QByteArray& messageId, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return QByteArray();
    };
    if (!isPlainMailAddress(message.from))
        return fail(QStringLiteral("发件人地址不正确：%1").arg(message.from));
    if (message.to.isEmpty())
        return fail(QStringLiteral("没有收件人"));
    for (const QString& to : message.to) {
        if (!isPlainMailAddress(to))
            return fail(QStringLiteral("收件人地址不正确：%1").arg(to));
    }

    QByteArray body = message.body.toUtf8();
    body.replace("\r\n", "\n");
    body.replace("\n", "\r\n");

    QByteArray out;
    out += "Date: " + QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1();
    {
        const int offset = date.offsetFromUtc() / 60;
        const int a = offset < 0 ? -offset : offset;
        out += QByteArray(offset < 0 ? "-" : "+") + QByteArray::number(a / 60).rightJustified(2, '0') +
               QByteArray::number(a % 60).rightJustified(2, '0') + "\r\n";
    }
    out += "From: <" + message.from.toLatin1() + ">\r\n";
    QByteArray toLine;
    for (const QString& to : message.to) {
        if (!toLine.isEmpty())
            toLine += ", ";
        toLine += "<" + to.toLatin1() + ">";
    }
    out += "To: " + toLine + "\r\n";
    out += "Subject: " + encodeHeaderText(message.subject) + "\r\n";
    out += "Message-ID: <" + messageId + ">\r\n";
    if (message.highPriority)
        out += "X-Priority: 1\r\nImportance: High\r\n";
    out += "MIME-Version: 1.0\r\n";

    if (message.attachments.isEmpty()) {
        out += "Content-Type: text/plain; charset=UTF-8\r\n";
        out += "Content-Transfer-Encoding: base64\r\n\r\n";
        out += base64Lines(body);
        return out;
    }

    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "This is a multi-part message in MIME format.\r\n";
    out += "--" + boundary + "\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: base64\r\n\r\n";
    out += base64Lines(body);
    for (const QString& path : message.attachments) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("附件无法读取：%1").arg(path));
        const QByteArray data = f.readAll();
        const QString name = QFileInfo(path).fileName();
        const QByteArray encodedName = encodeHeaderText(name);
        out += "--" + boundary + "\r\n";
        out += "Content-Type: " + contentTypeOf(name) + "; name=\"" + encodedName + "\"\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: attachment; filename=\"" + encodedName + "\";\r\n filename*=" +
               rfc2231Value(name) + "\r\n\r\n";
        out += base64Lines(data);
    }
    out += "--" + boundary + "--\r\n";
    return out;
}

TSmtpResult sendSmtpMail(const TSmtpAccount& account, const TMailMessage& message)
{
    TSmtpResult result;
    QString buildError;
    const QByteArray domain = message.from.section(QLatin1Char('@'), 1).toLatin1();
    UploadState upload;
    upload.data = buildMimeMessage(message, QDateTime::currentDateTime(), "=_orv_" + randomToken(12),
                                   randomToken(16) + "@" + (domain.isEmpty() ? QByteArray("localhost") : domain),
                                   &buildError);
    if (upload.data.isEmpty()) {
        result.kind = TSmtpResult::BadInput;
        result.error = buildError;
        return result;
    }
    QString host;
    int port = 25;
    if (!parseSmtpServer(account.host + (account.port > 0 ? QStringLiteral(":%1").arg(account.port) : QString()),
                         &host, &port)) {
        result.kind = TSmtpResult::BadInput;
        result.error = QStringLiteral("SMTP邮件服务器不正确：%1").arg(account.host);
        return result;
    }

    globalInit();
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.kind = TSmtpResult::SendFailed;
        result.error = QStringLiteral("libcurl could not start");
        return result;
    }
    char errbuf[CURL_ERROR_SIZE] = {0};
    const bool implicitTls = port == 465;
    const QByteArray url = QByteArray(implicitTls ? "smtps://" : "smtp://") + host.toLatin1() + ":" + QByteArray::number(port);
    const QByteArray user = account.user.toUtf8();
    const QByteArray password = account.password.toUtf8();
    const QByteArray caFile = QFile::encodeName(account.caFile);
    const QByteArray from = "<" + message.from.toLatin1() + ">";
    curl_slist* rcpt = nullptr;
    for (const QString& to : message.to)
        rcpt = curl_slist_append(rcpt, QByteArray("<" + to.toLatin1() + ">").constData());

    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(implicitTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readCallback);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(account.connectTimeoutSec));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(account.timeoutSec));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);

    const CURLcode code = curl_easy_perform(curl);
    result.kind = classify(code);
    if (code != CURLE_OK) {
        QString detail = QString::fromUtf8(errbuf).trimmed();
        result.error = QString::fromUtf8(curl_easy_strerror(code));
        if (!detail.isEmpty() && detail != result.error)
            result.error += QStringLiteral(" (") + detail + QLatin1Char(')');
    }
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    return result;
}
