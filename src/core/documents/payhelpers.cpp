/*
 * Contains helpers for building request texts: a UTF-8 file written under the program's tmp
 * folder, a 32-character random string, a `name=value&` join, an XML body of CDATA elements, and a
 * lowercase MD5 hex digest.
 */
#include "core/documents/payhelpers.h"

#include "core/common/paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

void writeTmpFileUtf8(const QString& fileName, const QString& text)
{
    // Accepts only a bare file name: it rejects empty names, path parts, ".." and backslashes. Any
    // rejection or any folder or open failure returns without writing.
    if (fileName.isEmpty() || QFileInfo(fileName).fileName() != fileName || fileName == QLatin1String("..")
        || fileName.contains(QLatin1Char('\\')))
        return;
    const QString folder = programPath(QStringLiteral("tmp"));
    if (!QDir().mkpath(folder))
        return;
    QFile f(folder + QLatin1Char('/') + fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // Writes the UTF-8 byte order mark ahead of the text.
    f.write("\xEF\xBB\xBF", 3);
    f.write(text.toUtf8());
}

QString makeNonce()
{
    static const char chars[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // There are 62 characters, excluding the terminating null.
    constexpr int kChars = sizeof(chars) - 1;
    QString out;
    out.reserve(32);
    QRandomGenerator* rng = QRandomGenerator::system();
    for (int i = 0; i < 32; ++i)
        out += QLatin1Char(chars[rng->bounded(kChars)]);
    return out;
}

QString joinQueryString(const TNameValueList& entries)
{
    QStringList parts;
    for (const auto& e : entries)
        parts << e.first + QLatin1Char('=') + e.second;
    return parts.join(QLatin1Char('&'));
}

QString makeXmlCdata(const TNameValueList& entries)
{
    QString out = QStringLiteral("<xml> ");
    for (const auto& e : entries) {
        QString value = e.second;
        // Splits any "]]>" in the value across two CDATA sections so that the value cannot end the
        // section early.
        value.replace(QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>"));
        out += QLatin1Char('<') + e.first + QStringLiteral("><![CDATA[") + value + QStringLiteral("]]></") + e.first
            + QLatin1Char('>');
    }
    return out + QStringLiteral("</xml>");
}

QString md5Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}
