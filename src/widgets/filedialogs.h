#pragma once
// File dialogs of the program, written in the filter notation the windows use:
// "(*.xlsx)|*.xlsx|(*.xls)|*.xls" = pairs of caption and pattern. Tests answer them through
// FileDialogScope instead of a real dialog.
#include <QString>
#include <QStringList>

class QWidget;

struct TFileChoice
{
    bool accepted = false;
    QString path;
    int filterIndex = 1; // 1-based index of the chosen filter pair, as the windows count it
};

// Save dialog. An empty fileName starts empty. The chosen file gets the extension of the
// chosen filter when it has none of its own.
TFileChoice chooseSaveFile(QWidget* parent, const QString& filter, const QString& fileName = QString(),
                           const QString& title = QString());
// Where an export's save dialog starts: the folder of the last export (else the user's documents
// folder), with the window's caption as the file's name and ext ("xlsx") as its ending.
QString exportStartPath(const QWidget* window, const QString& ext);
// After an export was written: its folder is where the next one starts, and the clerk is told
// where the file is.
void exportWritten(const QString& path);

// Open dialog for an existing file (an empty filter offers every file), starting at startPath.
TFileChoice chooseOpenFile(QWidget* parent, const QString& filter, const QString& title = QString(),
                           const QString& startPath = QString());
// Folder dialog; "" when cancelled. Tests answer it through FileDialogScope like the others.
QString chooseFolder(QWidget* parent, const QString& title, const QString& startPath = QString());

// The file dialogs show sizes in KB, "文件夹" for a folder's type and dates as yyyy-MM-dd HH:mm.
// A file size as the file dialogs show it: "0 KB", "12 KB", "1,234 KB", "2.4 MB" (1024 bytes to
// the KB, as the users' other programs count).
QString fileSizeText(qint64 bytes);

// The filter of the grid export and the workbook imports.
inline const QString kExcelFilter = QStringLiteral("(*.xlsx)|*.xlsx|(*.xls)|*.xls");

// "(*.xlsx)|*.xlsx|(*.xls)|*.xls" -> {"(*.xlsx)", "(*.xls)"}; "文本|*.txt" -> {"文本 (*.txt)"}.
QStringList qtFilters(const QString& filter);
// The extension ("xlsx") of the index-th (1-based) pattern; "" when it has none.
QString filterExtension(const QString& filter, int index);

// Answers the file dialogs from a queue while it lives; an empty queue answers "cancelled".
// The filters and file names asked with are recorded.
class FileDialogScope
{
public:
    FileDialogScope();
    ~FileDialogScope();
    FileDialogScope(const FileDialogScope&) = delete;
    FileDialogScope& operator=(const FileDialogScope&) = delete;

    QList<TFileChoice> answers;
    QStringList askedFilters;
    QStringList askedNames; // the file names the save dialogs were started with
    int asked = 0;

private:
    FileDialogScope* m_prev;
};
