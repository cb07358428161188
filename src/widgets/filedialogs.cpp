/*
 * Wraps Qt's non-native QFileDialog for save, open and folder choices. Filters are given as
 * alternating caption and pattern parts separated by '|', and the chosen filter comes back as a
 * 1-based index. While a FileDialogScope lives, the global g_scope points to it, and every chooser
 * answers from its queue and records the request without opening a dialog. A save choice gets the
 * chosen filter's extension when the name has none, and the export helpers remember the last
 * export folder for the session. A proxy model rewrites the dialog's size, type and date columns.
 */
#include "widgets/filedialogs.h"

#include "core/common/prompt.h"

#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QWidget>
#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <cmath>

namespace {

// The innermost live scope; scopes form a stack through their m_prev pointers.
FileDialogScope* g_scope = nullptr;
QString g_lastExportFolder; // where the last export of this session was written

// Counts and records each request even when the queue is empty, in which case the default choice,
// not accepted, is returned.
TFileChoice scripted(const QString& filter, const QString& fileName = QString())
{
    ++g_scope->asked;
    g_scope->askedFilters << filter;
    g_scope->askedNames << fileName;
    if (g_scope->answers.isEmpty())
        return {};
    return g_scope->answers.takeFirst();
}

struct Pair
{
    QString caption;
    QString pattern;
};

// A trailing part without a pattern is dropped: "A|*.a|B" gives one pair.
QList<Pair> filterPairs(const QString& filter)
{
    QList<Pair> out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out.append({parts.at(i), parts.at(i + 1)});
    return out;
}

// The dialog's list with sizes in KB and MB instead of Qt's KiB and MiB.
class TFileSizeProxy : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // QFileSystemModel columns are 1 size, 2 type and 3 date; only files get the rewritten size,
    // and folders keep the source's value in column 1.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole) {
            if (const auto* fs = qobject_cast<const QFileSystemModel*>(sourceModel())) {
                const QModelIndex source = mapToSource(index);
                // sizes in KB, the type of a folder and the date in the program's words and form
                if (index.column() == 1 && !fs->isDir(source))
                    return fileSizeText(fs->size(source));
                if (index.column() == 2 && fs->isDir(source))
                    return QStringLiteral("文件夹");
                if (index.column() == 3)
                    return fs->lastModified(source).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
            }
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Every file dialog of the program: Qt's own dialog (the same on every desktop, in the
// program's language) with the program's size column.
void prepareDialog(QFileDialog& dlg, const QString& startPath)
{
    // The proxy model applies only to Qt's own dialog, so the native one is turned off.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setProxyModel(new TFileSizeProxy(&dlg));
    if (!startPath.isEmpty()) {
        // A folder path is used as it is; a file path uses its folder when that folder exists;
        // otherwise the dialog keeps its default folder.
        const QFileInfo fi(startPath);
        if (fi.isDir())
            dlg.setDirectory(fi.absoluteFilePath());
        else if (fi.dir().exists())
            dlg.setDirectory(fi.absolutePath());
    }
}

} // namespace

QString exportStartPath(const QWidget* window, const QString& ext)
{
    // Falls back from the last export folder, to the documents folder, to the home folder,
    // skipping any that is empty or not a folder.
    QString folder = g_lastExportFolder;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    QString name = window ? window->windowTitle().trimmed() : QString();
    // a caption may hold characters no file name can
    static const QRegularExpression unfit(QStringLiteral("[\\\\/:*?\"<>|]"));
    // "A/B: C" becomes "A_B_ C".
    name.replace(unfit, QStringLiteral("_"));
    if (name.isEmpty())
        name = QStringLiteral("导出");
    return QDir(folder).filePath(ext.isEmpty() ? name : name + QLatin1Char('.') + ext);
}

void exportWritten(const QString& path)
{
    g_lastExportFolder = QFileInfo(path).absolutePath();
    showMsg(QStringLiteral("文件已导出到：\n%1").arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
}

QString fileSizeText(qint64 bytes)
{
    const QLocale locale;
    if (bytes < 0)
        return {};
    // Rounds up to whole KB: 0 gives 0, 1 gives 1 and 1025 gives 2.
    const qint64 kb = (bytes + 1023) / 1024;
    if (kb < 10000)
        return locale.toString(kb) + QStringLiteral(" KB");
    // 10,240,000 bytes rounds to 10000 KB, so it lands here: 10240000 / 1048576 = 9.77, shown as
    // "9.8 MB".
    const double mb = double(bytes) / (1024.0 * 1024.0);
    if (mb < 10000)
        return locale.toString(mb, 'f', 1) + QStringLiteral(" MB");
    return locale.toString(mb / 1024.0, 'f', 1) + QStringLiteral(" GB");
}

QStringList qtFilters(const QString& filter)
{
    QStringList out;
    for (const auto& p : filterPairs(filter)) {
        QString patterns = p.pattern;
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        const QString wrapped = QLatin1Char('(') + patterns + QLatin1Char(')');
        // Semicolons become spaces, and the parenthesised list is added only when the caption
        // lacks it: "Text|*.txt;*.log" gives "Text (*.txt *.log)".
        out << (p.caption.contains(wrapped) ? p.caption : p.caption + QLatin1Char(' ') + wrapped);
    }
    return out;
}

QString filterExtension(const QString& filter, int index)
{
    const auto pairs = filterPairs(filter);
    if (index < 1 || index > pairs.size())
        return {};
    // Only the first pattern of the pair counts: "*.xlsx;*.xls" gives "xlsx", "*.*" gives ""
    // because of the wildcard, and "*" gives "" because it has no dot.
    const QString first = pairs.at(index - 1).pattern.split(QLatin1Char(';')).value(0).trimmed();
    const int dot = first.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    const QString ext = first.mid(dot + 1);
    return ext.contains(QLatin1Char('*')) ? QString() : ext;
}

TFileChoice chooseSaveFile(QWidget* parent, const QString& filter, const QString& fileName, const QString& title)
{
    TFileChoice choice;
    if (g_scope) {
        choice = scripted(filter, fileName);
    } else {
        const QStringList filters = qtFilters(filter);
        QFileDialog dlg(parent, title.isEmpty() ? QStringLiteral("保存") : title);
        const QFileInfo start(fileName);
        // Only an absolute fileName picks the start folder; a bare name just fills the name field.
        prepareDialog(dlg, start.isAbsolute() ? start.absolutePath() : QString());
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setNameFilters(filters);
        if (!fileName.isEmpty())
            dlg.selectFile(start.fileName());
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return {};
        choice.accepted = true;
        choice.path = dlg.selectedFiles().constFirst();
        // indexOf returns -1 for an unmatched filter, which becomes 0 and is raised to 1.
        choice.filterIndex = static_cast<int>(filters.indexOf(dlg.selectedNameFilter())) + 1;
        if (choice.filterIndex < 1)
            choice.filterIndex = 1;
    }
    if (!choice.accepted || choice.path.isEmpty())
        return {};
    // Scripted answers go through this step too; "report.v2" already has the suffix "v2" and gets
    // nothing added.
    if (QFileInfo(choice.path).suffix().isEmpty()) {
        const QString ext = filterExtension(filter, choice.filterIndex);
        if (!ext.isEmpty())
            choice.path += QLatin1Char('.') + ext;
    }
    return choice;
}

TFileChoice chooseOpenFile(QWidget* parent, const QString& filter, const QString& title, const QString& startPath)
{
    if (g_scope) {
        TFileChoice c = scripted(filter);
        // Scripted open answers are returned as given, without any extension added.
        return c.accepted && !c.path.isEmpty() ? c : TFileChoice();
    }
    const QStringList filters = qtFilters(filter);
    QFileDialog dlg(parent, title.isEmpty() ? QStringLiteral("打开") : title);
    prepareDialog(dlg, startPath);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (!filters.isEmpty())
        dlg.setNameFilters(filters);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    TFileChoice choice;
    choice.accepted = true;
    choice.path = dlg.selectedFiles().constFirst();
    choice.filterIndex = std::max(1, static_cast<int>(filters.indexOf(dlg.selectedNameFilter())) + 1);
    return choice;
}

QString chooseFolder(QWidget* parent, const QString& title, const QString& startPath)
{
    if (g_scope) {
        const TFileChoice c = scripted(QString());
        return c.accepted ? c.path : QString();
    }
    QFileDialog dlg(parent, title);
    prepareDialog(dlg, startPath);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().constFirst();
}

// Pushes this scope; the destructor pops it back to the previous one.
FileDialogScope::FileDialogScope() : m_prev(g_scope)
{
    g_scope = this;
}

FileDialogScope::~FileDialogScope()
{
    g_scope = m_prev;
}
