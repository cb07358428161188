#include "core/text.h"

namespace {

QString sanitise(const QString& text, bool lite)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\'': out += QChar(0x2018); break;
        case '?': out += QChar(0xFF1F); break;
        case '%': out += QChar(0xFF05); break;
        case '!': out += QChar(0xFF01); break;
        case '$': out += QChar(0xFFE5); break;
        case '&': out += QChar(0xFF06); break;
        case ',': out += QChar(0xFF0C); break;
        case '@': out += QChar(0xFF20); break;
        case '~': out += QChar(0xFF5E); break;
        case '"': out += QChar(0x201C); break;
        case '^':
        case '`': break;
        case '(': out += lite ? c : QChar(0xFF08); break;
        case ')': out += lite ? c : QChar(0xFF09); break;
        case '+': out += lite ? c : QChar(0xFF0B); break;
        case '-': out += lite ? c : QChar(0xFF0D); break;
        case '/': out += lite ? c : QChar(0xFF0F); break;
        default: out += c; break;
        }
    }
    return out;
}

} // namespace

QString safeText(const QString& text)
{
    return sanitise(text, false);
}

QString safeTextLite(const QString& text)
{
    return sanitise(text, true);
}
