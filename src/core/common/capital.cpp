#include "core/common/capital.h"

#include <cmath>

namespace {

constexpr int kMaxRank = 30;

// A group rank carries the name of its group of four places (万, 亿, 万亿 ...).
bool isGroupRank(int r)
{
    return r > 4 && (r + 1) % 4 == 0;
}

bool allDigitsAndOnePoint(const QString& s)
{
    int points = 0;
    for (const QChar c : s) {
        if (c == QLatin1Char('.'))
            ++points;
        else if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    }
    return points <= 1;
}

// The amount in fen as a digit string, the yuan digits followed by exactly two decimals (or,
// for short amounts below one yuan, the bare number of fen).
QString fenDigits(const QString& s)
{
    if (s.size() < 4) {
        const double v = s.isEmpty() || s == QLatin1String(".") ? 0.0 : s.toDouble();
        if (v < 1)
            return QString::number(std::llround(v * 100));
    }
    int start = 0;
    while (start < s.size() && s.at(start) == QLatin1Char('0'))
        ++start;
    const QString t = s.mid(start);
    const int point = t.indexOf(QLatin1Char('.'));
    if (point < 0)
        return t + QStringLiteral("00");
    // Two decimals, padded with "0" when fewer were written (".5" is five jiao); further
    // decimals are cut off.
    return t.left(point) + t.mid(point + 1, 2).leftJustified(2, QLatin1Char('0'));
}

} // namespace

QString getCapitalDigit(QChar digit)
{
    static const char16_t* const names[] = {u"零", u"壹", u"贰", u"叁", u"肆", u"伍", u"陆", u"柒", u"捌", u"玖"};
    const char16_t c = digit.unicode();
    if (c < u'0' || c > u'9')
        return {};
    return QString::fromUtf16(names[c - u'0']);
}

QString getCapitalUnit(int rank)
{
    switch (rank) {
    case 1: return QStringLiteral("分");
    case 2: return QStringLiteral("角");
    case 3: return {};
    case 7: return QStringLiteral("万");
    case 11: return QStringLiteral("亿");
    case 15: return QStringLiteral("万亿");
    case 19: return QStringLiteral("亿亿");
    case 23: return QStringLiteral("万亿亿");
    case 27: return QStringLiteral("亿亿亿");
    default: break;
    }
    if (rank < 4 || rank > kMaxRank)
        return {};
    switch (rank % 4) {
    case 0: return QStringLiteral("拾");
    case 1: return QStringLiteral("佰");
    case 2: return QStringLiteral("仟");
    default: return {};
    }
}

QString getCapitalAmount(const QString& amount)
{
    QString s = amount;
    QString sign;
    if (s.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("负");
        s.remove(0, 1);
    }
    if (!allDigitsAndOnePoint(s))
        return {};

    const QString d = fenDigits(s);
    if (d.size() > kMaxRank)
        return {};

    QString r;
    bool groupWritten = true; // the current group of four places has a written digit
    bool zeroPending = false;
    for (int i = 0; i < d.size(); ++i) {
        const int rank = int(d.size()) - i;
        const QChar c = d.at(i);
        if (c != QLatin1Char('0')) {
            if (zeroPending)
                r += QStringLiteral("零");
            r += getCapitalDigit(c) + getCapitalUnit(rank);
            zeroPending = false;
            groupWritten = !isGroupRank(rank); // the group name went out with the digit
        } else {
            zeroPending = true;
            if (isGroupRank(rank) && groupWritten) {
                r += getCapitalUnit(rank);
                zeroPending = false;
                groupWritten = false;
            }
        }
        if (rank == 3) {
            r += QStringLiteral("元");
            zeroPending = false;
        }
    }
    if (d.endsWith(QLatin1String("00")))
        r += QStringLiteral("整");
    // Zero (also "-0") reads 零元整, without a sign.
    if (r.isEmpty() || r == QStringLiteral("整"))
        return QStringLiteral("零元整");
    return sign + r;
}
