#pragma once
// The text of a report object: literal text with [tags] for variables, fields, sums, page
// numbers and the print time, and the display formats of the values put in.
#include <QList>
#include <QString>
#include <QVariant>

enum class TRptSegmentKind
{
    Literal,
    Variable,   // [name]
    Field,      // [dataset."field"]
    Sum,        // [SUM(dataset."field")]
    Count,      // [COUNT(dataset)]
    Page,       // [Page#]
    TotalPages, // [TotalPages#]
    LineNo,     // [Line#]
    Date,       // [Date]
    Time,       // [Time]
};

struct TRptSegment
{
    TRptSegmentKind kind = TRptSegmentKind::Literal;
    QString text;     // literal text, variable name or data-set name
    QString field;    // field name
    QString source;   // the tag as written, brackets included

    bool operator==(const TRptSegment&) const = default;
};

// Splits a text into literal runs and tags. "[[" is a literal "["; a "[" without its "]" is
// literal text. A tag that is not one of the forms above is kept as a variable reference;
// what an unknown name prints is the renderer's business.
QList<TRptSegment> parseReportText(const QString& text);

// True for the display formats a template may use:
//   ""                      the value as it is
//   num:N  num:N:sep        N decimals (0..8), ":sep" with thousands separators
//   money  qty  total       the decimals of the system parameters (money, quantities, totals),
//                           each optionally ":sep"
//   date:<pattern>          a date or date-time value shown with a Qt date pattern
//   capital                 an amount in Chinese capital numerals (壹佰元整)
bool isValidReportFormat(const QString& format);

// Formats one value. NULL and empty text give "". A number format applied to something that
// is not a number, or a date format to something that is not a date, leaves the text as it is.
QString formatReportValue(const QVariant& value, const QString& format);

// The plain text of a value (NULL gives ""; doubles without trailing zeros, at most 8 decimals).
QString reportValueText(const QVariant& value);
