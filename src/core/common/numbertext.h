#pragma once
// The text of a number as the program writes it into cells, messages, lookups and report
// variables. Header only: the workbook reader program, which links nothing of the core, uses it
// too.
#include <QString>

#include <cmath>

// Up to 15 significant digits (as a spreadsheet keeps them), always positional ("0.00001", never
// "1e-05"), no trailing zeros, never "-0".
inline QString positionalNumberText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == 0)
        return QStringLiteral("0");
    // 15 significant digits, as a spreadsheet keeps and shows them, but always in positional
    // notation: a price of 0.00001 at eight money decimals must read back as a number, not as
    // "1e-05".
    QString s = QString::number(value, 'g', 15);
    const int e = s.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        const int exponent = s.mid(e + 1).toInt();
        QString digits = s.left(e);
        const bool negative = digits.startsWith(QLatin1Char('-'));
        if (negative)
            digits.remove(0, 1);
        const int dot = digits.indexOf(QLatin1Char('.'));
        const int intLen = dot < 0 ? digits.size() : dot;
        digits.remove(QLatin1Char('.'));
        const int point = intLen + exponent; // digits before the decimal point
        if (point <= 0)
            s = QStringLiteral("0.") + QString(-point, QLatin1Char('0')) + digits;
        else if (point >= digits.size())
            s = digits + QString(point - digits.size(), QLatin1Char('0'));
        else
            s = digits.left(point) + QLatin1Char('.') + digits.mid(point);
        if (negative)
            s.prepend(QLatin1Char('-'));
    }
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}
