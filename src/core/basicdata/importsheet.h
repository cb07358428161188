#pragma once
// What every Excel importer of the basic data shares: the workbook's first
// sheet as already-read text rows, the progress callback that can cancel, the outcome of a run
// and the summary texts.
//
// The importers of the core take the sheet as read (the core does not link the spreadsheet
// reader); readImportSheet of platform/spreadsheet/importbook.h reads a workbook into it through the
// spreadsheet module, with the message for a file that is not a workbook.
//
// Every run is one transaction: a failure half-way or a cancel through the progress callback
// leaves nothing imported, and the outcome says what happened.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The first sheet of a workbook: its first row as field names (an empty header cell is named
// "F" + column number) and the rows after it, every cell as text (numbers as "10", "2.5").
struct TImportSheet
{
    QString path;
    QString sheetName;
    QStringList fields;
    QList<QStringList> rows;

    int rowCount() const { return int(rows.size()); }
    int columnCount() const { return int(fields.size()); }
    // Index of the first field with this name, -1 when none.
    int fieldIndex(const QString& field) const { return int(fields.indexOf(field)); }
    // Cell by position (A = 0); "" outside the row.
    QString cell(int row, int column) const;
    // Cell by field name; "" when there is no such field.
    QString value(int row, const QString& field) const;
};

// Called while a run goes on with the rows done so far and the rows in all (first with 0, last
// with total == done); returning false cancels the run, which then imports nothing.
using TImportProgress = std::function<bool(int done, int total)>;

inline const QString kImportUnreadable = QStringLiteral("您没有安装Excel或导入文件不是Excel，不能进行导入操作！");
inline const QString kImportNoData = QStringLiteral("模板中没有数据，不能进行导入操作！");
inline const QString kImportCancelled = QStringLiteral("导入已取消，没有导入任何数据。");

// The outcome of one import run.
struct [[nodiscard]] TImportRun
{
    enum class Status
    {
        Done,      // the rows were imported; message is the summary "导入完毕 ..."
        NoData,    // nothing to import; message "模板中没有数据，不能进行导入操作！"
        Cancelled, // the progress callback said stop; nothing written; message kImportCancelled
        Failed     // a database error half-way; nothing written; message says why
    };
    Status status = Status::Done;
    int total = 0;     // rows counted
    int imported = 0;
    int failed = 0;
    int cancelled = 0; // rows not ticked (field-mapped wizards)
    QString message;   // the text to show (title "系统提示")

    bool done() const { return status == Status::Done; }
};

// "导入完毕\r\n\r\n共" + total + "条记录\r\n\r\n成功导入" + imported + "条\r\n\r\n失败" + failed + "条",
// and with cancelled >= 0 also "\r\n\r\n取消导入" + cancelled + "条" (the field-mapped wizards).
QString importSummaryText(int total, int imported, int failed, int cancelled = -1);
// "导入失败，没有导入任何数据！\r\n\r\n" + the reason.
QString importFailedText(const QString& reason);
// The runs that import nothing, with their status and message: no data, cancelled, and failed
// for the reason (importFailedText).
TImportRun noDataImportRun();
TImportRun cancelledImportRun();
TImportRun failedImportRun(const QString& reason);
// True when the progress callback, told done of total, says stop.
bool importStopped(const TImportProgress& progress, int done, int total);
// importStopped asked at row i of a run's walk: every 200 rows (not at the first).
bool importStoppedAtRow(const TImportProgress& progress, int i, int total);

// A cell as a number, with the importers' reading: trimmed; "" is not a number. ok tells whether
// the text is one (a plain decimal, optionally signed, or with an exponent).
double importNumber(const QString& text, bool* ok);
