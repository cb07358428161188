#pragma once
// Our own temporary files (a backup copy being written, a restore being staged, a new set's
// database being built) and making finished files durable before success is reported.
//
// A temporary file is as big as the books; one that a killed program left behind is removed at
// start and whenever a backup folder is pruned. Only names of our own patterns are touched, only
// when they have not been written for kStaleTempMinutes (another instance may be writing one
// right now) and never one this process has registered as in use.
#include <QDateTime>
#include <QString>
#include <functional>

inline constexpr int kStaleTempMinutes = 30;

// True for the name of one of our temporary files: a backup copy in progress
// ("<backup name>.DAT.tmp") or a staged, restored-back or new account database
// ("jxc.mdb.restore", "jxc_100002.mdb.new", "jxc.mdb.back"), each with its journal files.
bool isOwnTempFileName(const QString& fileName);

// Removes the stale temporary files of folder (see above); returns how many went.
int removeStaleTempFiles(const QString& folder, const QDateTime& now = QDateTime::currentDateTime());
// The same for data/ and the program folder itself, at start.
int removeStaleTempFilesAtStart(const QDateTime& now = QDateTime::currentDateTime());

// Marks a temporary file of this process as in use while the object lives.
class TTempFileInUse
{
public:
    explicit TTempFileInUse(const QString& path);
    ~TTempFileInUse();
    TTempFileInUse(const TTempFileInUse&) = delete;
    TTempFileInUse& operator=(const TTempFileInUse&) = delete;

private:
    QString m_path;
};

// Writes the file's data to the disk (fsync); false when it cannot. Never on a database file a
// connection of this process has open: closing the descriptor used here would drop that
// connection's locks on the file.
bool syncFile(const QString& path);
// Writes a folder's entries to the disk, so that a rename or a new file in it survives a crash.
bool syncFolder(const QString& folder);
// Both for a file just written or renamed into place: its data, then its folder's entry.
bool syncFileAndFolder(const QString& path);
// Lets a test see every path made durable.
void setSyncObserver(std::function<void(const QString& path)> observer);
