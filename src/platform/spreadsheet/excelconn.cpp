// The workbook being imported: prepared with a file, opened to read its first sheet, closed.
#include "platform/spreadsheet/spreadsheet.h"

namespace {

struct ExcelConnection
{
    QString path;
    bool open = false;
    TSheetTable sheet;
    QString error;
};

ExcelConnection& conn()
{
    static ExcelConnection c;
    return c;
}

} // namespace

void prepareExcelConnection(const QString& path)
{
    closeExcelConnection();
    conn().path = path;
    conn().error.clear();
}

void closeExcelConnection(const QString&)
{
    conn().open = false;
    conn().sheet = TSheetTable();
}

bool openExcelConnection()
{
    ExcelConnection& c = conn();
    if (c.open)
        return true;
    c.error.clear();
    if (c.path.isEmpty()) {
        c.error = QStringLiteral("没有选择Excel文件。");
        return false;
    }
    TSheetTable table;
    if (!readFirstSheet(c.path, table, &c.error))
        return false;
    c.sheet = table;
    c.open = true;
    return true;
}

bool excelConnected()
{
    return conn().open;
}

QString excelWorkbookPath()
{
    return conn().path;
}

QString excelErrorText()
{
    return conn().error;
}

const TSheetTable& excelSheet()
{
    return conn().sheet;
}

QString excelFirstTableName()
{
    if (!openExcelConnection())
        return {};
    return conn().sheet.sheetName;
}
