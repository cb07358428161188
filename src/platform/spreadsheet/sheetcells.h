#pragma once
// What the two writers share: how a value becomes a cell, and where the rows of a sheet go.
#include "platform/spreadsheet/spreadsheet.h"

#include <QDate>
#include <QTime>

namespace sheetcells {

struct Cell
{
    enum Kind
    {
        Empty,
        Text,
        Number,
        Date,     // date only
        DateTime  // date and time
    };
    Kind kind = Empty;
    QString text;
    double number = 0;
    QDate date;
    QTime time;
};

// A value of a column as a cell: numbers stay numbers, QDate/QDateTime and (in a date column)
// "yyyy-MM-dd" texts become dates, everything else text; null and "" are empty.
Cell classify(const QVariant& value, bool dateColumn);

// Days since 1899-12-30 of a date and time (the 1900 date system).
double serialOf(const QDate& date, const QTime& time);

// Row numbers of the parts of the sheet.
struct Layout
{
    int bandRow = -1;     // -1: no band row
    int captionRow = -1;  // -1: no caption row
    int firstDataRow = 0;
    int footerRow = -1;   // -1: no footer
    int rowCount = 0;     // rows written in all
};
// Where the parts go; the footer row of rows from a source is known only when they are written
// (see withFooterAfter).
Layout layoutOf(const TSheetData& data);
// The layout with the footer (when there is one) after the given number of data rows.
Layout withFooterAfter(Layout layout, const TSheetData& data, qint64 dataRows);

// Hands every data row (the rows, or those of the row source) to write, in order. Returns false
// when the row source stopped; *refused tells whether write refused a row (else the user
// cancelled).
bool forEachDataRow(const TSheetData& data, const TSheetRowSink& write, bool* refused);

// A sheet name Excel accepts: no []:*?/\ and at most 31 characters; "Sheet1" when empty.
QString safeSheetName(const QString& name);

} // namespace sheetcells
