/*
 * Derives and checks operator password hashes. hashPassword draws a 16-byte salt from the system
 * generator, hashes the UTF-8 bytes of passwordForm with PBKDF2-HMAC-SHA256, and writes the
 * four-part text. verifyPassword splits that text and reruns the derivation with the stored count
 * and salt before comparing.
 */
#include "core/admin/password.h"

#include "core/common/text.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

namespace {
constexpr int kIterations = 20000;
constexpr int kHashLength = 32;
} // namespace

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    QByteArray out;
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    // Each block gives one 32-byte HMAC-SHA256 output and blocks are appended until length is
    // reached, then cut. For example, length 32 needs one block, while 40 needs two and keeps 40
    // bytes.
    for (quint32 block = 1; out.size() < length; ++block) {
        // The block index goes in as four big-endian bytes after the salt.
        QByteArray counter(4, '\0');
        counter[0] = char((block >> 24) & 0xff);
        counter[1] = char((block >> 16) & 0xff);
        counter[2] = char((block >> 8) & 0xff);
        counter[3] = char(block & 0xff);
        mac.reset();
        mac.addData(salt);
        mac.addData(counter);
        QByteArray u = mac.result();
        QByteArray t = u;
        // Each further round hashes the previous output alone and XORs it into t, for iterations
        // rounds in all.
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (int j = 0; j < t.size(); ++j)
                t[j] = char(t[j] ^ u[j]);
        }
        out += t;
    }
    return out.left(length);
}

QString passwordForm(const QString& typed)
{
    return safeTextLite(typed.trimmed());
}

QString hashPassword(const QString& typed)
{
    QByteArray salt(16, '\0');
    for (char& c : salt)
        c = char(QRandomGenerator::system()->bounded(256));
    const QByteArray hash = pbkdf2Sha256(passwordForm(typed).toUtf8(), salt, kIterations, kHashLength);
    return QStringLiteral("pbkdf2$%1$%2$%3")
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(hash.toHex()));
}

bool verifyPassword(const QString& typed, const QString& stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2"))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // A count that is not a positive integer fails at once, without deriving anything.
    if (!ok || iterations < 1)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    // The derivation is run to the stored hash's length, so the count and length stored with a
    // hash are used rather than the current constants.
    const QByteArray got = pbkdf2Sha256(passwordForm(typed).toUtf8(), salt, iterations, int(expected.size()));
    // constant-time compare
    if (got.size() != expected.size() || expected.isEmpty())
        return false;
    // The differences of all bytes are ORed together with no early exit, so the loop always runs
    // the full length.
    unsigned char diff = 0;
    for (int i = 0; i < got.size(); ++i)
        diff |= static_cast<unsigned char>(got[i] ^ expected[i]);
    return diff == 0;
}
