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
Layout layoutOf(const TSheetData& data);

// A sheet name Excel accepts: no []:*?/\ and at most 31 characters; "Sheet1" when empty.
QString safeSheetName(const QString& name);

} // namespace sheetcells
