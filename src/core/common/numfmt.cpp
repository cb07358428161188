/*
 * Formats numbers by float-format patterns and builds the money, quantity and total patterns from
 * the loaded parameters. formatFloat splits the pattern into sections, picks the positive,
 * negative or zero one, and hands it to applySection. applySection scans the section for its shape
 * and has splitDigits round the value into integer and decimal digit strings. It then walks the
 * section again, copying literal text and putting digits where the placeholders stand. All three
 * walkers skip quoted text the same way, so a ';', '.', ',', '0' or '#' inside quotes is never
 * taken as notation.
 */
#include "core/common/numfmt.h"

#include "core/db/dbo.h"
#include "core/admin/session.h"

#include <QStringList>
#include <cmath>

namespace {

bool isPlaceholder(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

// Sections split at ";" outside quotes.
QStringList splitSections(const QString& pattern)
{
    QStringList out;
    QString cur;
    // A quote lasts until the same quote character comes again, so a ';' between them stays in the
    // section; the quotes themselves are kept for applySection to strip.
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            cur += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The text after the last ';' is always appended, so "a;" gives two sections, the second
    // empty, and formatFloat treats an empty section as absent.
    out << cur;
    return out;
}

// What a section asks of the number.
struct SectionShape
{
    int intPlaceholders = 0;
    int firstForcedInt = -1; // index (from the left) of the first "0" before the point
    int decimals = 0;        // placeholders after the point
    int forcedDecimals = 0;  // decimals up to the last "0" after the point
    bool thousands = false;
};

SectionShape scan(const QString& section)
{
    SectionShape s;
    bool afterPoint = false;
    QChar quote;
    for (const QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (c == QLatin1Char(',')) {
            if (!afterPoint)
                s.thousands = true;
        } else if (isPlaceholder(c)) {
            if (afterPoint) {
                ++s.decimals;
                // forcedDecimals counts up to the last '0', so "0.0#0" forces all three decimals,
                // the '#' between them included.
                if (c == QLatin1Char('0'))
                    s.forcedDecimals = s.decimals;
            } else {
                // Only the first '0' is kept: from there on every integer placeholder, '#'
                // included, shows a zero where the value has no digit, so "0#" shows 5 as "05".
                if (c == QLatin1Char('0') && s.firstForcedInt < 0)
                    s.firstForcedInt = s.intPlaceholders;
                ++s.intPlaceholders;
            }
        }
    }
    return s;
}

// |value| rounded half away from zero at `decimals`, as integer digits ("" for zero) and
// exactly `decimals` decimal digits. Rounds the value's 15-digit decimal form, the precision a
// double holds, so a value such as 2.675 (stored a little below) rounds as written.
void splitDigits(double value, int decimals, QString& intDigits, QString& decDigits)
{
    // "d.dddddddddddddde+XX": 15 significant digits and the exponent
    const QString e = QString::number(std::fabs(value), 'e', 14);
    const int ePos = e.indexOf(QLatin1Char('e'));
    // The mantissa without its point: 15 digits, the leading one first.
    const QString mantissa = e.left(1) + e.mid(2, ePos - 2);
    const int exponent = e.mid(ePos + 1).toInt();
    // plain digits with the point after `pointAt` of them
    QString digits = mantissa;
    // pointAt is how many digits stand before the point; a value below 1 gets zeros in front until
    // one '0' stands there, e.g. 0.005 (exponent -3) gets three zeros, "0005000...", with pointAt
    // 1.
    int pointAt = exponent + 1;
    if (pointAt <= 0) {
        digits.prepend(QString(1 - pointAt, QLatin1Char('0')));
        pointAt = 1;
    }
    // Pads with zeros so that the digit just past the last kept decimal exists; both large values
    // and many decimals need it.
    if (digits.size() < pointAt + decimals + 1)
        digits = digits.leftJustified(pointAt + decimals + 1, QLatin1Char('0'));
    // That one digit alone decides, half away from zero on the absolute value: 2.675 at 2 decimals
    // keeps "267", sees '5' and becomes "268".
    const bool up = digits.at(pointAt + decimals) >= QLatin1Char('5');
    digits.truncate(pointAt + decimals);
    if (up) {
        int i = int(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits.at(i) == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
            } else {
                digits[i] = QChar(digits.at(i).unicode() + 1);
                break;
            }
        }
        // A carry through every digit, as for 9.995 at 2 decimals ("999" becomes "000"), adds a
        // leading '1' and moves the point one place right: integer "10", decimals "00".
        if (i < 0) {
            digits.prepend(QLatin1Char('1'));
            ++pointAt;
        }
    }
    intDigits = digits.left(pointAt);
    decDigits = digits.mid(pointAt);
    // Leading zeros of the integer part are dropped, so zero and every value below 1 give "", and
    // an integer zero shows only where the pattern forces one.
    int lead = 0;
    while (lead < intDigits.size() && intDigits.at(lead) == QLatin1Char('0'))
        ++lead;
    intDigits = intDigits.mid(lead);
}

// True when the value shows as zero at that many decimals, e.g. 0.004 or -0.004 at 2; formatFloat
// then takes the zero path, so such a value never reads as "-0.00".
bool roundsToZero(double value, int decimals)
{
    QString i, d;
    splitDigits(value, decimals, i, d);
    for (const QChar c : d)
        if (c != QLatin1Char('0'))
            return false;
    return i.isEmpty();
}

QString applySection(const QString& section, double value, bool minus)
{
    const SectionShape s = scan(section);
    QString intDigits, decDigits;
    splitDigits(value, s.decimals, intDigits, decDigits);
    // Decimals shown: the significant ones, at least the forced ones.
    int shownDecimals = s.decimals;
    // Trailing zero decimals are dropped down to the forced ones: "#.0#" shows 1.5 as "1.5" and
    // 1.25 as "1.25".
    while (shownDecimals > s.forcedDecimals && decDigits.at(shownDecimals - 1) == QLatin1Char('0'))
        --shownDecimals;

    // A negative section is applied with minus false: splitDigits takes the absolute value, so
    // only the section's own text carries a sign.
    QString out = minus ? QStringLiteral("-") : QString();
    bool afterPoint = false;
    int intIndex = 0; // integer placeholders passed
    int decIndex = 0;
    const int n = s.intPlaceholders;
    const int len = int(intDigits.size());
    // After the digit a ',' follows when the section groups thousands and the digit's place from
    // the right is a positive multiple of three, so the separators follow the digits wherever the
    // pattern's commas stand.
    auto writeIntDigit = [&](int posFromRight, QChar d) {
        out += d;
        if (s.thousands && posFromRight > 0 && posFromRight % 3 == 0)
            out += QLatin1Char(',');
    };
    QChar quote;
    for (const QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(',')) {
            // placement is by digit position, not by where the comma stands
        } else if (c == QLatin1Char('.')) {
            // A second '.' is ordinary text.
            if (afterPoint) {
                out += c;
                continue;
            }
            afterPoint = true;
            if (n == 0 && len > 0) { // a pattern without integer placeholders still shows them
                for (int k = 0; k < len; ++k)
                    writeIntDigit(len - 1 - k, intDigits.at(k));
            }
            // No point is written when no decimal will show, so "#.##" shows 3 as "3", not "3.".
            if (shownDecimals > 0) {
                out += QLatin1Char('.');
            }
        } else if (isPlaceholder(c) && !afterPoint) {
            const int pos = n - 1 - intIndex; // digit position from the right
            // The first integer placeholder also writes every digit the placeholders cannot hold:
            // for 1234567 under "#,0" it writes "1,234,5" and then its own '6', and the second
            // placeholder writes '7'.
            if (intIndex == 0)
                for (int k = 0; k < len - n; ++k) // digits beyond the placeholders
                    writeIntDigit(len - 1 - k, intDigits.at(k));
            // A placeholder beyond the value's digits shows nothing until the section's first '0'
            // is reached: "#,0" shows zero as "0", "#" shows it as "".
            if (pos < len)
                writeIntDigit(pos, intDigits.at(len - 1 - pos));
            else if (s.firstForcedInt >= 0 && intIndex >= s.firstForcedInt)
                writeIntDigit(pos, QLatin1Char('0'));
            ++intIndex;
        } else if (isPlaceholder(c)) {
            // Decimal placeholders past the shown decimals write nothing.
            if (decIndex < shownDecimals)
                out += decDigits.at(decIndex);
            ++decIndex;
        } else {
            out += c;
        }
    }
    if (n == 0 && !afterPoint && len > 0) { // no placeholder at all took the digits
        for (int k = 0; k < len; ++k)
            writeIntDigit(len - 1 - k, intDigits.at(k));
    }
    return out;
}

} // namespace

QString formatFloat(const QString& pattern, double value)
{
    // An empty pattern, an infinity or a NaN skips the sections and goes to numberText.
    if (pattern.isEmpty() || !std::isfinite(value))
        return numberText(value);
    const QStringList sections = splitSections(pattern);
    const QString& positive = sections.at(0);
    // The zero test uses the positive section's decimals, whichever section would show the value.
    const int decimals = scan(positive).decimals;
    const bool zero = value == 0 || roundsToZero(value, decimals);
    // A zero is shown with value 0, so "0.00;-0.00" shows -0.004 as "0.00".
    if (zero) {
        if (sections.size() > 2 && !sections.at(2).isEmpty())
            return applySection(sections.at(2), 0, false);
        return applySection(positive, 0, false);
    }
    // Without a negative section the positive one is used with a '-' in front.
    if (value < 0) {
        if (sections.size() > 1 && !sections.at(1).isEmpty())
            return applySection(sections.at(1), value, false);
        return applySection(positive, value, true);
    }
    return applySection(positive, value, false);
}

QString decimalsPattern(int k)
{
    return k <= 0 ? QString() : QLatin1Char('.') + QString(k, QLatin1Char('0'));
}

QString currencySign()
{
    const QString s = gParams.value(QStringLiteral("cs_hbfh"));
    // The "#" fallback is a digit placeholder, not a sign: the money pattern then reads "#,0.00"
    // (2 decimals), plain grouped digits.
    return s.isEmpty() ? QStringLiteral("#") : s;
}

QString moneyPattern()
{
    const QString s = currencySign(), f = decimalsPattern(gParams.cs_xsws);
    // With sign "¥" and 2 decimals: "¥,0.00;-¥,0.00", so 1234.5 shows "¥1,234.50" and -3 shows
    // "-¥3.00".
    return s + QStringLiteral(",0") + f + QStringLiteral(";-") + s + QStringLiteral(",0") + f;
}

QString moneyFooterPattern()
{
    const QString f = decimalsPattern(gParams.totalDecimals());
    return QStringLiteral("#,0") + f + QStringLiteral(";-#,0") + f;
}

QString moneyBandedFooterPattern()
{
    const QString f = decimalsPattern(gParams.cs_xsws);
    return QStringLiteral("#,0") + f + QStringLiteral(";-#,0") + f;
}

QString qtyEditPattern()
{
    const int q = gParams.cs_cbjs;
    // Without quantity decimals the editor shows zero as empty text.
    if (q == 0)
        return QStringLiteral("#;-#");
    // For q = 3: "#0.000;-#.000", so 0.5 shows "0.500" and -0.5 shows "-.500".
    return QStringLiteral("#0") + decimalsPattern(q) + QStringLiteral(";-#") + decimalsPattern(q);
}

QString qtyColumnPattern()
{
    // Unlike the editor, a column shows zero as "0".
    if (gParams.cs_cbjs == 0)
        return QStringLiteral("#0;-#0");
    return qtyEditPattern();
}
