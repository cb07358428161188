#include "platform/report/reportformat.h"

#include "core/common/capital.h"
#include "core/db/dbo.h"
#include "core/common/rounding.h"
#include "core/admin/session.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace {

const QRegularExpression& fieldRe()
{
    static const QRegularExpression re(QStringLiteral(R"re(^\s*([^\s".\[\]()]+)\."([^"]+)"\s*$)re"));
    return re;
}

const QRegularExpression& sumRe()
{
    static const QRegularExpression re(QStringLiteral(R"re(^\s*SUM\(\s*([^\s".\[\]()]+)\."([^"]+)"\s*\)\s*$)re"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& countRe()
{
    static const QRegularExpression re(QStringLiteral(R"re(^\s*COUNT\(\s*([^\s".\[\]()]+)\s*\)\s*$)re"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

TRptSegment classify(const QString& inner, const QString& source)
{
    TRptSegment s;
    s.source = source;
    QRegularExpressionMatch m = sumRe().match(inner);
    if (m.hasMatch()) {
        s.kind = TRptSegmentKind::Sum;
        s.text = m.captured(1);
        s.field = m.captured(2);
        return s;
    }
    m = countRe().match(inner);
    if (m.hasMatch()) {
        s.kind = TRptSegmentKind::Count;
        s.text = m.captured(1);
        return s;
    }
    m = fieldRe().match(inner);
    if (m.hasMatch()) {
        s.kind = TRptSegmentKind::Field;
        s.text = m.captured(1);
        s.field = m.captured(2);
        return s;
    }
    const QString name = inner.trimmed();
    if (name.compare(QLatin1String("Page#"), Qt::CaseInsensitive) == 0)
        s.kind = TRptSegmentKind::Page;
    else if (name.compare(QLatin1String("TotalPages#"), Qt::CaseInsensitive) == 0)
        s.kind = TRptSegmentKind::TotalPages;
    else if (name.compare(QLatin1String("Line#"), Qt::CaseInsensitive) == 0)
        s.kind = TRptSegmentKind::LineNo;
    else if (name.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0)
        s.kind = TRptSegmentKind::Date;
    else if (name.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0)
        s.kind = TRptSegmentKind::Time;
    else
        s.kind = TRptSegmentKind::Variable;
    s.text = name;
    return s;
}

// "money", "qty:sep", "num:2" ... -> decimals and separator flag.
bool numberFormat(const QString& format, int* decimals, bool* sep)
{
    const QStringList parts = format.split(u':');
    const QString head = parts.value(0);
    int rest = 1;
    if (head == QLatin1String("num")) {
        if (parts.size() < 2)
            return false;
        bool ok = false;
        *decimals = parts.at(1).toInt(&ok);
        if (!ok || *decimals < 0 || *decimals > 8)
            return false;
        rest = 2;
    } else if (head == QLatin1String("money")) {
        *decimals = gParams.moneyDecimals();
    } else if (head == QLatin1String("qty")) {
        *decimals = gParams.qtyDecimals();
    } else if (head == QLatin1String("total")) {
        *decimals = gParams.totalDecimals();
    } else {
        return false;
    }
    if (parts.size() == rest) {
        *sep = false;
        return true;
    }
    if (parts.size() == rest + 1 && parts.at(rest) == QLatin1String("sep")) {
        *sep = true;
        return true;
    }
    return false;
}

QString withSeparators(const QString& fixed)
{
    QString sign;
    QString digits = fixed;
    if (digits.startsWith(u'-')) {
        sign = QStringLiteral("-");
        digits.remove(0, 1);
    }
    const int dot = digits.indexOf(u'.');
    QString intPart = dot < 0 ? digits : digits.left(dot);
    const QString frac = dot < 0 ? QString() : digits.mid(dot);
    for (int i = intPart.size() - 3; i > 0; i -= 3)
        intPart.insert(i, u',');
    return sign + intPart + frac;
}

bool toNumber(const QVariant& v, double* out)
{
    if (isNumberValue(v)) {
        *out = v.toDouble();
        return true;
    }
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (ok && std::isfinite(d)) {
        *out = d;
        return true;
    }
    return false;
}

bool toDateTime(const QVariant& v, QDateTime* out, bool* hasTime)
{
    if (v.typeId() == QMetaType::QDate) {
        *out = QDateTime(v.toDate(), QTime(0, 0));
        *hasTime = false;
        return out->isValid();
    }
    if (v.typeId() == QMetaType::QDateTime) {
        *out = v.toDateTime();
        *hasTime = true;
        return out->isValid();
    }
    const QString t = v.toString().trimmed();
    static const char* const withTime[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-ddTHH:mm:ss"};
    for (const char* f : withTime) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid()) {
            *out = dt;
            *hasTime = true;
            return true;
        }
    }
    const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (d.isValid()) {
        *out = QDateTime(d, QTime(0, 0));
        *hasTime = false;
        return true;
    }
    return false;
}

} // namespace

QList<TRptSegment> parseReportText(const QString& text)
{
    QList<TRptSegment> out;
    QString literal;
    const auto flush = [&] {
        if (!literal.isEmpty()) {
            TRptSegment s;
            s.kind = TRptSegmentKind::Literal;
            s.text = literal;
            s.source = literal;
            out.append(s);
            literal.clear();
        }
    };
    int i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != u'[') {
            literal += c;
            ++i;
            continue;
        }
        if (i + 1 < text.size() && text.at(i + 1) == u'[') {
            literal += u'[';
            i += 2;
            continue;
        }
        const int close = text.indexOf(u']', i + 1);
        const int nextOpen = text.indexOf(u'[', i + 1);
        if (close < 0 || (nextOpen >= 0 && nextOpen < close) || close == i + 1) {
            literal += c;
            ++i;
            continue;
        }
        flush();
        out.append(classify(text.mid(i + 1, close - i - 1), text.mid(i, close - i + 1)));
        i = close + 1;
    }
    flush();
    return out;
}

bool isValidReportFormat(const QString& format)
{
    if (format.isEmpty())
        return true;
    if (format.startsWith(QLatin1String("date:")))
        return format.size() > 5;
    if (format == QLatin1String("capital"))
        return true;
    int decimals = 0;
    bool sep = false;
    return numberFormat(format, &decimals, &sep);
}

QString reportValueText(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return QString();
        QString s = QString::number(roundTo(d, 8), 'f', 8);
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
        if (s == QLatin1String("-0"))
            s = QStringLiteral("0");
        return s;
    }
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return value.toString();
}

QString formatReportValue(const QVariant& value, const QString& format)
{
    const QString plain = reportValueText(value);
    if (format.isEmpty() || plain.trimmed().isEmpty())
        return plain;
    if (format.startsWith(QLatin1String("date:"))) {
        QDateTime dt;
        bool hasTime = false;
        if (!toDateTime(value, &dt, &hasTime))
            return plain;
        return dt.toString(format.mid(5));
    }
    double d = 0;
    if (format == QLatin1String("capital")) {
        if (!toNumber(value, &d))
            return plain;
        return getCapitalAmount(QString::number(roundTo(d, 2), 'f', 2));
    }
    int decimals = 0;
    bool sep = false;
    if (!numberFormat(format, &decimals, &sep) || !toNumber(value, &d))
        return plain;
    QString s = QString::number(roundTo(d, decimals), 'f', decimals);
    if (s.startsWith(u'-') && s.mid(1).toDouble() == 0)
        s.remove(0, 1);
    return sep ? withSeparators(s) : s;
}
