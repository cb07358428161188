#pragma once
#include <QString>

// Operator passwords are kept as salted PBKDF2-HMAC-SHA256 hashes:
// "pbkdf2$<iterations>$<salt hex>$<hash hex>". The text hashed is the typed password trimmed
// and passed through safeTextLite, the form in which every check compares it.
QString passwordForm(const QString& typed);
QString hashPassword(const QString& typed);
bool verifyPassword(const QString& typed, const QString& stored);
// The raw derivation (exposed for tests against published vectors).
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length);
