#pragma once
// Excel workbooks: reading the first sheet of .xlsx and .xls files as text, and writing one
// sheet as .xlsx or .xls. The importers read a workbook through the "Excel connection" below
// (first sheet, first row = field names); grid export and the daily mail write through
// writeWorkbook.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// One sheet read as text, the way the importers see it: every cell is text; numbers in plain
// decimal form ("10", "2.5"), dates "yyyy-MM-dd" (with " HH:mm:ss" when they carry a time),
// empty cells "".
struct TSheetTable
{
    QString sheetName;
    QStringList fields;         // the first row; an empty header cell is named "F" + column number
    QList<QStringList> rows;    // the rows after the first, each as long as fields

    int rowCount() const { return rows.size(); }
    int columnCount() const { return fields.size(); }
    // Index of the first field with this name (exact match), -1 when none.
    int fieldIndex(const QString& field) const;
    // Cell of a data row by field name; "" when the field does not exist.
    QString value(int row, const QString& field) const;
};

// Called while a workbook is read with the rows read so far, on the thread that reads, at least
// every 100 ms; returning false stops the reading (the reader process is ended, nothing is
// returned, and the read fails with sheetmsg::cancelled).
using TSheetReadProgress = std::function<bool(qint64 rowsRead)>;

// Reads every row of the first sheet of a workbook (.xlsx or .xls, chosen by the file's
// content, so a renamed file still reads), the first row included, as text. The table runs
// from the first to the last row and column that hold a value (empty rows inside it stay);
// every row is as wide as the table. Returns false with a clear Chinese message in *error when
// the file cannot be read as a workbook.
bool readFirstSheetRows(const QString& path, QList<QStringList>& rows, QString* sheetName, QString* error,
                        const TSheetReadProgress& progress = {});

// What an import says instead of its usual refusal when the program's own workbook reader is not
// where it must be (every workbook fails then, whatever it holds): the reader is missing, and
// where it should be. Empty when the reader is there.
QString sheetReaderMissingText();

// The first sheet with its first row as field names.
bool readFirstSheet(const QString& path, TSheetTable& table, QString* error, const TSheetReadProgress& progress = {});

// Plain decimal text of a number as the importers see it: up to 15 significant digits, no
// exponent, no trailing zeros ("10", "2.5", "0.001", "-3").
QString plainNumberText(double value);

// Days since 1899-12-30 (the 1900 date system) as date text: "yyyy-MM-dd", or
// "yyyy-MM-dd HH:mm:ss" when the value has a time part; a value below 1 with a time part is
// the time alone ("HH:mm:ss").
QString serialDateText(double serial, bool date1904 = false);

// ---------------------------------------------------------------------------------------------
// Writing

// True for a value of an integer or floating type (bool is not): such a value is written as a
// number cell, and grids compare and sum it as a number.
bool isNumberType(const QVariant& v);

enum class TWorkbookKind
{
    Xlsx,
    Xls
};

// How a column is written: text as text, numbers as numbers with the number format, dates
// (QDate, QDateTime, or text "yyyy-MM-dd") as date cells.
struct TSheetColumn
{
    QString caption;
    double width = 12;          // in characters
    QString numberFormat;       // Excel format text for numbers, e.g. "#,##0.00"; "" = general
    bool isDate = false;        // text "yyyy-MM-dd" in this column becomes a date cell
};

struct TSheetBand
{
    QString caption;
    int firstColumn = 0;
    int columnCount = 1;
};

// Takes one data row for the sheet; false when the writer refuses to go on (too many rows or
// columns for the kind), and the source then stops.
using TSheetRowSink = std::function<bool(const QVariantList& row)>;

struct TSheetData
{
    QString sheetName = QStringLiteral("Sheet1");
    QList<TSheetBand> bands;              // an optional row above the captions, cells merged
    QList<TSheetColumn> columns;          // one caption row is written when any caption is set
    QList<QVariantList> rows;             // QString, numbers, QDate, QDateTime, or null (empty)
    QVariantList footer;                  // an optional last row (sums, counts); empty = none
    // A list too long to hold: when set, the rows come from here instead of `rows`. Called once,
    // it hands every row in order to the sink (a page at a time as it reads them, so no more than
    // a page is held) and returns false to stop: cancelled by the user, or refused by the sink.
    // A cancelled write fails with kSheetWriteCancelled and leaves no file behind.
    std::function<bool(const TSheetRowSink& sink)> rowSource;
};

// The error of a write whose row source stopped it (the user cancelled).
inline const QString kSheetWriteCancelled = QStringLiteral("导出已取消。");

// Writes the data as one sheet; replaces an existing file. Returns false with a Chinese message.
bool writeWorkbook(const QString& path, TWorkbookKind kind, const TSheetData& data, QString* error);
bool writeXlsx(const QString& path, const TSheetData& data, QString* error);
// Excel 97-2003: at most 65536 rows and 256 columns (more is refused with a message); a cell's
// text is cut at 8000 characters.
bool writeXls(const QString& path, const TSheetData& data, QString* error);

// ---------------------------------------------------------------------------------------------
// The workbook being imported (stands where the data module's Excel connection stood): the
// importer prepares it with the chosen file, opens it to read the first sheet, and closes it.

// Closes the connection when open and remembers the workbook; leaves it closed.
void prepareExcelConnection(const QString& path);
// Closes the connection when open (the argument is not used).
void closeExcelConnection(const QString& unused = QString());
// Reads the prepared workbook's first sheet. On failure returns false, the connection stays
// closed and excelErrorText() tells why.
bool openExcelConnection();
bool excelConnected();
QString excelWorkbookPath();
QString excelErrorText();
// The first sheet of the open connection (empty when closed).
const TSheetTable& excelSheet();
// Name of the first sheet of the prepared workbook ("" when it cannot be read); reading it
// opens the connection, as listing the tables of a workbook did.
QString excelFirstTableName();
