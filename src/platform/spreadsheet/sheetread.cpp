// Reading the first sheet of a workbook as text. The reading itself (reader/workbookreader.cpp)
// runs in the reader program orv_sheetreader, a child process with limits (sheetchild.h).
#include "platform/spreadsheet/spreadsheet.h"

#include "platform/spreadsheet/sheetchild.h"

#include <QDir>
#include <QFileInfo>

int TSheetTable::fieldIndex(const QString& field) const
{
    return fields.indexOf(field);
}

QString TSheetTable::value(int row, const QString& field) const
{
    const int col = fieldIndex(field);
    // A missing field, a negative row or a row past the end gives an empty string. QList::value
    // gives the same for a column the row is too short to hold.
    if (col < 0 || row < 0 || row >= rows.size())
        return {};
    return rows.at(row).value(col);
}

bool readFirstSheetRows(const QString& path, QList<QStringList>& rows, QString* sheetName, QString* error,
                        const TSheetReadProgress& progress)
{
    return readWorkbookInChild(path, rows, sheetName, error, sheetReadLimits(), nullptr, progress);
}

// Returns empty when the reader program is executable. Otherwise it returns a message naming the
// expected path, with native separators.
QString sheetReaderMissingText()
{
    const QString program = sheetReaderProgram();
    if (QFileInfo(program).isExecutable())
        return {};
    return QStringLiteral("本程序的工作簿读取程序不存在，不能进行导入操作！\r\n它应在：") + QDir::toNativeSeparators(program)
           + QStringLiteral("\r\n请重新安装本程序。");
}

bool readFirstSheet(const QString& path, TSheetTable& table, QString* error, const TSheetReadProgress& progress)
{
    table = TSheetTable();
    QList<QStringList> rows;
    if (!readFirstSheetRows(path, rows, &table.sheetName, error, progress))
        return false;
    // An empty sheet succeeds with no fields and no rows.
    if (rows.isEmpty())
        return true;
    // The first row becomes the field names. An empty name becomes F plus its 1-based column
    // number, so an unnamed third column is F3.
    table.fields = rows.takeFirst();
    for (int i = 0; i < table.fields.size(); ++i) {
        if (table.fields.at(i).isEmpty())
            table.fields[i] = QStringLiteral("F") + QString::number(i + 1);
    }
    table.rows = std::move(rows);
    return true;
}
