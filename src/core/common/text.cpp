/*
 * Text helpers that the program's lookups and searches are built on. sanitise swaps some
 * punctuation for full-width or curly look-alikes: safeText swaps all of it, and safeTextLite
 * keeps brackets, plus, minus and slash. getPyCode turns each non-ASCII character into its initial
 * from kPinyinTable and upper-cases ASCII letters. getPyCodeAnsi first passes the text through
 * GBK, so characters outside that code page are dropped before coding. cutSearchText caps typed
 * text at kSearchTextMax units.
 */
#include "core/common/text.h"

#include <QStringConverter>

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
        // Caret and backtick are dropped from the result altogether, in both modes.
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

// Blocks of GBK, for a Qt build without a GBK converter.
bool inGbkBlocks(char32_t c)
{
    static const struct
    {
        char32_t from, to;
    } blocks[] = {
        {0x0000, 0x007F}, {0x00A4, 0x00A4}, {0x00A7, 0x00A8}, {0x00B0, 0x00B1}, {0x00B7, 0x00B7},
        {0x00D7, 0x00D7}, {0x00F7, 0x00F7}, {0x0391, 0x03C9}, {0x0401, 0x0451}, {0x2010, 0x203B},
        {0x2103, 0x2103}, {0x2116, 0x2116}, {0x2160, 0x216B}, {0x2190, 0x2199}, {0x2460, 0x249B},
        {0x2500, 0x254B}, {0x25A0, 0x25E5}, {0x2605, 0x2606}, {0x3000, 0x3029}, {0x3041, 0x3093},
        {0x30A1, 0x30F6}, {0x3105, 0x3129}, {0x3220, 0x3229}, {0x4E00, 0x9FA5}, {0xF92C, 0xFA29},
        {0xFE30, 0xFE6B}, {0xFF01, 0xFF5E}, {0xFFE0, 0xFFE5},
    };
    for (const auto& b : blocks)
        if (c >= b.from && c <= b.to)
            return true;
    return false;
}

// The text as it comes back from the GBK code page: what GBK cannot hold is dropped.
QString throughGbk(const QString& text)
{
    // Checked once per call. Without a GBK converter, only single units inside inGbkBlocks are
    // kept, so every surrogate pair is dropped.
    const bool converter = QStringEncoder("GBK").isValid() && QStringDecoder("GBK").isValid();
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype len = 1;
        // A valid surrogate pair is encoded as one character; a lone surrogate is passed on by
        // itself.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            len = 2;
        const QString one = text.mid(i, len);
        i += len - 1;
        if (!converter) {
            if (len == 1 && inGbkBlocks(one.at(0).unicode()))
                out += one;
            continue;
        }
        // a fresh converter per character: an error must not carry over to the next one
        QStringEncoder enc("GBK", QStringConverter::Flag::Stateless);
        const QByteArray bytes = enc.encode(one);
        // A character GBK cannot encode is skipped, not replaced, so the result may be shorter
        // than the input.
        if (enc.hasError())
            continue;
        QStringDecoder dec("GBK", QStringConverter::Flag::Stateless);
        out += dec.decode(bytes);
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

QString getCharPy(const QString& ch, bool firstOnly)
{
    if (ch.isEmpty())
        return {};
    const char16_t c = ch.at(0).unicode();
    if (c < kPinyinFirst || c > kPinyinLast)
        return ch;
    // Entries are kPinyinEntryWidth bytes each, indexed by the code minus kPinyinFirst. The first
    // byte is the initial; the rest is the spelling, ended by a space or by the entry's width.
    const char* entry = kPinyinTable + (c - kPinyinFirst) * kPinyinEntryWidth;
    QString out = QString(QLatin1Char(entry[0]));
    if (!firstOnly)
        for (int i = 1; i < kPinyinEntryWidth && entry[i] != ' '; ++i)
            out += QLatin1Char(entry[i]);
    return out;
}

QString getPyCode(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Each non-ASCII unit becomes its table initial, or stays as it is when outside the
        // table's range; ASCII passes through, so "ab" plus one table character gives "AB" plus
        // that character's upper-cased initial.
        if (c.unicode() >= 128)
            out += getCharPy(QString(c), true);
        else
            out += c;
    }
    // ASCII letters only: full-width and other letters stay as they are
    for (QChar& c : out)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

QString getPyCodeAnsi(const QString& text)
{
    return getPyCode(throughGbk(text));
}

QString cutSearchText(const QString& typed)
{
    if (typed.size() <= kSearchTextMax)
        return typed;
    // Cutting at kSearchTextMax would keep only the high half of a pair ending there, so the cut
    // moves back one unit and the result is one unit shorter.
    const int cut = typed.at(kSearchTextMax - 1).isHighSurrogate() ? kSearchTextMax - 1 : kSearchTextMax;
    return typed.left(cut);
}
