#include "platform/spreadsheet/importbook.h"

#include "platform/spreadsheet/spreadsheet.h"

bool readImportSheet(const QString& path, TImportSheet* sheet, QString* message, QString* detail,
                     const std::function<bool(qint64 rowsRead)>& progress)
{
    *sheet = TImportSheet();
    TSheetTable table;
    QString error;
    if (!readFirstSheet(path, table, &error, progress)) {
        const QString noReader = sheetReaderMissingText();
        if (message)
            *message = noReader.isEmpty() ? kImportUnreadable : noReader;
        if (!noReader.isEmpty())
            error.clear(); // the message says it all
        if (detail)
            *detail = error;
        return false;
    }
    sheet->path = path;
    sheet->sheetName = table.sheetName;
    sheet->fields = table.fields;
    sheet->rows = std::move(table.rows);
    return true;
}
