/*
 * Removes this program's stale temporary files and makes files durable with fsync. TTempFileInUse
 * registers an absolute path in a mutex-guarded set that removeStaleTempFiles consults, so a file
 * this process is still writing is never removed, however old it is. Every sync goes through
 * syncPath, which reports each success to the observer a test may set.
 */
#include "core/common/tempfiles.h"

#include "core/admin/backup.h"
#include "core/common/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

#include <fcntl.h>
#include <unistd.h>

namespace {

QMutex g_inUseMutex;

QSet<QString>& inUse()
{
    static QSet<QString> paths;
    return paths;
}

// A journal file belongs to the database file it sits beside.
bool isInUse(const QString& path)
{
    // The journal suffix is cut, so "x.DAT.tmp-wal" is in use whenever "x.DAT.tmp" is; both sides
    // are absolute paths.
    QString base = QFileInfo(path).absoluteFilePath();
    for (const char* side : {"-wal", "-shm", "-journal"}) {
        if (base.endsWith(QLatin1String(side)))
            base.chop(int(qstrlen(side)));
    }
    QMutexLocker lock(&g_inUseMutex);
    return inUse().contains(base);
}

std::function<void(const QString&)>& syncObserver()
{
    static std::function<void(const QString&)> observer;
    return observer;
}

bool syncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    // Only a successful sync reaches the observer, as an absolute path.
    if (ok && syncObserver())
        syncObserver()(QFileInfo(path).absoluteFilePath());
    return ok;
}

} // namespace

bool isOwnTempFileName(const QString& fileName)
{
    // A backup copy being written is a database of its own: a killed backup leaves its journal
    // ("....DAT.tmp-journal") beside it.
    static const QRegularExpression backupTemp(QStringLiteral("\\.DAT\\.tmp(-wal|-shm|-journal)?\\z"));
    const QRegularExpressionMatch m = backupTemp.match(fileName);
    if (m.hasMatch())
        return isBackupFileName(fileName.left(m.capturedStart() + 4));
    static const QRegularExpression staged(
        QStringLiteral("\\Ajxc(_[0-9A-Za-z]+)?\\.mdb\\.(restore|new|back)(-wal|-shm|-journal)?\\z"));
    return staged.match(fileName).hasMatch();
}

int removeStaleTempFiles(const QString& folder, const QDateTime& now)
{
    const QString dir = normalizeBackupFolder(folder);
    // A folder that is empty after normalizing, or is not a directory, loses nothing.
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return 0;
    int removed = 0;
    const QFileInfoList files = QDir(dir).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& fi : files) {
        // Hidden files are listed too; a file whose timestamp lies after now has a negative age
        // and is kept as young.
        if (!isOwnTempFileName(fi.fileName()))
            continue;
        // A file written in the last minutes may be another instance's work in progress.
        if (fi.lastModified().secsTo(now) < qint64(kStaleTempMinutes) * 60)
            continue;
        if (isInUse(fi.absoluteFilePath()))
            continue;
        // A file that cannot be removed is not counted and stays for a later run.
        if (QFile::remove(fi.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

int removeStaleTempFilesAtStart(const QDateTime& now)
{
    return removeStaleTempFiles(programPath(QStringLiteral("data")), now) + removeStaleTempFiles(programFolder(), now);
}

TTempFileInUse::TTempFileInUse(const QString& path) : m_path(QFileInfo(path).absoluteFilePath())
{
    QMutexLocker lock(&g_inUseMutex);
    inUse().insert(m_path);
}

TTempFileInUse::~TTempFileInUse()
{
    QMutexLocker lock(&g_inUseMutex);
    inUse().remove(m_path);
}

bool syncFile(const QString& path)
{
    return syncPath(path, O_RDONLY);
}

bool syncFolder(const QString& folder)
{
    return syncPath(folder, O_RDONLY | O_DIRECTORY);
}

bool syncFileAndFolder(const QString& path)
{
    // The folder is synced only after the file was, so false means either of them failed.
    return syncFile(path) && syncFolder(QFileInfo(path).absolutePath());
}

void setSyncObserver(std::function<void(const QString&)> observer)
{
    syncObserver() = std::move(observer);
}
