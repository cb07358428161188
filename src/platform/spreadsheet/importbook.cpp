#include "platform/spreadsheet/importbook.h"

#include "platform/spreadsheet/spreadsheet.h"

namespace {

// The message and the detail of a workbook the reader refused for readerError.
void refusalParts(const QString& readerError, QString* message, QString* detail)
{
    const QString noReader = sheetReaderMissingText();
    if (message)
        *message = noReader.isEmpty() ? kImportUnreadable : noReader;
    if (detail)
        *detail = noReader.isEmpty() ? readerError : QString(); // the message says it all
}

} // namespace

bool readImportSheet(const QString& path, TImportSheet* sheet, QString* message, QString* detail,
                     const std::function<bool(qint64 rowsRead)>& progress)
{
    *sheet = TImportSheet();
    TSheetTable table;
    QString error;
    if (!readFirstSheet(path, table, &error, progress)) {
        refusalParts(error, message, detail);
        return false;
    }
    sheet->path = path;
    sheet->sheetName = table.sheetName;
    sheet->fields = table.fields;
    sheet->rows = std::move(table.rows);
    return true;
}

QString sheetRefusalText(const QString& message, const QString& detail)
{
    return detail.isEmpty() ? message : message + QStringLiteral("\r\n\r\n") + detail;
}

QString sheetRefusalText(const QString& readerError)
{
    QString message;
    QString detail;
    refusalParts(readerError, &message, &detail);
    return sheetRefusalText(message, detail);
}
