/*
 * Turns column values into typed cells and works out where the band, caption, data and footer rows
 * of a sheet go, for the sheet writers. classify picks each value's kind. serialOf turns a date
 * into the day number a writer stores. layoutOf and withFooterAfter place the row groups.
 * forEachDataRow feeds the data rows, from the stored list or from a row source, to a writer
 * callback, and safeSheetName cleans a sheet name. The functions share no state.
 */
#include "platform/spreadsheet/sheetcells.h"

#include <algorithm>
#include <climits>

#include <QDateTime>
#include <QRegularExpression>

// Only the built-in integer and floating types count. Bool is left to classify, which maps it to 1
// or 0, and a string holding digits stays text.
bool isNumberType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

namespace sheetcells {

Cell classify(const QVariant& value, bool dateColumn)
{
    Cell c;
    if (!value.isValid() || value.isNull())
        return c;
    if (isNumberType(value)) {
        c.kind = Cell::Number;
        c.number = value.toDouble();
        return c;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        c.kind = Cell::Number;
        c.number = value.toBool() ? 1 : 0;
        return c;
    case QMetaType::QDate:
        c.date = value.toDate();
        c.kind = c.date.isValid() ? Cell::Date : Cell::Empty;
        return c;
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return c;
        c.date = dt.date();
        c.time = dt.time();
        // A date-time at exactly midnight is kept as a plain date, so it gets the date-only
        // format.
        c.kind = c.time == QTime(0, 0) ? Cell::Date : Cell::DateTime;
        return c;
    }
    default:
        break;
    }
    c.text = value.toString();
    // An empty string gives an Empty cell, the same as null.
    if (c.text.isEmpty())
        return c;
    c.kind = Cell::Text;
    if (dateColumn) {
        // Accepts four-two-two digit dates with an optional hh:mm or hh:mm:ss after a space or T.
        // Month 13 matches the pattern but gives an invalid QDate, so the cell stays text.
        static const QRegularExpression dateRe(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2}))?)?$"));
        const auto m = dateRe.match(c.text.trimmed());
        if (m.hasMatch()) {
            const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
            // Excel's dates start in 1900; earlier ones stay text.
            if (d.isValid() && d.year() >= 1900) {
                c.date = d;
                c.kind = Cell::Date;
                if (!m.captured(4).isEmpty()) {
                    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
                    // A midnight time is dropped so the cell stays Date, as in the QDateTime case
                    // above.
                    if (t.isValid() && t != QTime(0, 0)) {
                        c.time = t;
                        c.kind = Cell::DateTime;
                    }
                }
            }
        }
    }
    return c;
}

double serialOf(const QDate& date, const QTime& time)
{
    // Day 0 is the epoch. A date one day later with a 12:00 time gives 1 + 43200000 / 1000 / 86400
    // = 1.5. An invalid time adds nothing, and dates before the epoch give negative days.
    const double days = static_cast<double>(QDate(1899, 12, 30).daysTo(date));
    const double secs = time.isValid() ? time.msecsSinceStartOfDay() / 1000.0 : 0.0;
    return days + secs / 86400.0;
}

Layout layoutOf(const TSheetData& data)
{
    Layout l;
    int row = 0;
    // Rows are numbered from 0 in the order band, caption, data, footer, and each optional part
    // takes a row only when present. With bands, captions, 3 rows and a footer, the band is row 0,
    // the caption row 1, data starts at 2, the footer is row 5 and rowCount is 6.
    if (!data.bands.isEmpty())
        l.bandRow = row++;
    bool anyCaption = false;
    for (const auto& c : data.columns)
        anyCaption = anyCaption || !c.caption.isEmpty();
    if (anyCaption)
        l.captionRow = row++;
    l.firstDataRow = row;
    // Only the stored rows are counted here, so with a row source the footer row is provisional
    // until withFooterAfter.
    row += data.rows.size();
    if (!data.footer.isEmpty())
        l.footerRow = row++;
    l.rowCount = row;
    return l;
}

Layout withFooterAfter(Layout l, const TSheetData& data, qint64 dataRows)
{
    // The cap at INT_MAX / 2 keeps firstDataRow + rows + 1 from overflowing int.
    const int rows = static_cast<int>(std::min<qint64>(dataRows, INT_MAX / 2));
    l.footerRow = data.footer.isEmpty() ? -1 : l.firstDataRow + rows;
    l.rowCount = l.firstDataRow + rows + (data.footer.isEmpty() ? 0 : 1);
    return l;
}

bool forEachDataRow(const TSheetData& data, const TSheetRowSink& write, bool* refused)
{
    bool writerRefused = false;
    // Once write refuses a row the flag stays set, so the sink keeps returning false and the row
    // source is told to stop.
    auto sink = [&](const QVariantList& row) {
        if (!write(row))
            writerRefused = true;
        return !writerRefused;
    };
    bool complete = true;
    if (data.rowSource) {
        // A source that ran to its end still counts as incomplete if write refused a row on the
        // way.
        complete = data.rowSource(sink) && !writerRefused;
    } else {
        for (const QVariantList& row : data.rows) {
            if (!sink(row)) {
                complete = false;
                break;
            }
        }
    }
    // For stored rows a false result always comes from write refusing, so refused is then true.
    if (refused)
        *refused = writerRefused;
    return complete;
}

QString safeSheetName(const QString& name)
{
    QString s = name;
    // Characters Excel forbids become underscores before trimming. Then one leading and one
    // trailing apostrophe are removed.
    static const QString bad = QStringLiteral("[]:*?/\\");
    for (QChar& ch : s) {
        if (bad.contains(ch))
            ch = QLatin1Char('_');
    }
    s = s.trimmed();
    if (s.startsWith(QLatin1Char('\'')))
        s.remove(0, 1);
    if (s.endsWith(QLatin1Char('\'')))
        s.chop(1);
    // Truncation comes after trimming, so a 40-character name keeps its first 31 characters.
    if (s.size() > 31)
        s = s.left(31);
    // A name of only spaces, or of two apostrophes, ends up empty here.
    return s.isEmpty() ? QStringLiteral("Sheet1") : s;
}

} // namespace sheetcells
