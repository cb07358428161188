#pragma once
// Backup copies of an account database and the pruning of old copies.
//
// A copy is named by the account set's name, an optional label (such as "(数据结算)"), the time
// stamp "yy_MM_dd_HH_mm_ss" and ".DAT": 总帐套24_03_01_14_05_09.DAT. The copy is taken with
// SQLite's VACUUM INTO through a connection of its own, so it is a consistent database even
// while this or another process is writing; it is written under a temporary name, checked and
// only then given its final name. Two copies within one second get "_2", "_3" ... before ".DAT"
// instead of overwriting each other. Pruning deletes only files that carry such a name and are
// SQLite databases or pg_dump archives of a server set; any other file of the folder is left alone.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

// "yy_MM_dd_HH_mm_ss" of the given moment.
QString backupTimeStamp(const QDateTime& when);
// False for a path separator, a control character and : * ? " < > | (no file name holds them).
bool fileNameCharAllowed(QChar c);
// The text made fit to be part of one file name: path separators and the characters a file
// name cannot hold become "_", as does the first dot of "..", and a leading dot.
QString backupNamePart(const QString& text);
// setName + label + stamp + ".DAT" (the names made fit by backupNamePart)
QString backupFileName(const QString& setName, const QDateTime& when, const QString& label = {});
// True for a name of the form above (with or without the "_n" of a second copy in one second).
bool isBackupFileName(const QString& fileName);
// The folder as stored (a trailing "\" or "/" or none; backslashes as separators) in our form,
// without a trailing separator; "" for an empty text.
QString normalizeBackupFolder(const QString& folder);

struct TBackupResult
{
    enum class Status { Skipped, Done, Failed };
    Status status = Status::Skipped;
    QString file;  // full path of the copy made
    QString error; // why the copy failed, in words for the user

    bool ok() const { return status == Status::Done; }
    bool failed() const { return status == Status::Failed; }
};

// Copies data/<dbFile> of the program folder into folder as setName + label + stamp + ".DAT".
// A folder that does not exist, a source that is missing or not a database, or a copy that
// does not check out gives Failed with the reason; nothing half-written is left behind.
TBackupResult copyAccountDatabase(const QString& dbFile, const QString& folder, const QString& setName,
                                  const QString& label = {}, const QDateTime& when = QDateTime::currentDateTime());

struct TServerSet;
// The same for a set on a database server: pg_dump in its custom format (one snapshot of the
// database, while others go on writing) into folder under the same name, checked by reading its
// table of contents back (pg_restore -l) before it gets its final name. The password (may be
// empty: libpq's password file) reaches pg_dump in its environment only.
TBackupResult copyServerDatabase(const TServerSet& set, const QString& password, const QString& folder,
                                 const QString& setName, const QString& label = {},
                                 const QDateTime& when = QDateTime::currentDateTime());
// True for a pg_dump archive in the custom format (pruning deletes only these and SQLite files).
bool isServerDumpFile(const QString& path);
// Runs a client program of the server (pg_dump, pg_restore) with args; the password, when there
// is one, reaches it in its environment only. False with its output (or why it did not start).
bool runServerTool(const QString& name, const QStringList& args, const QString& password, QString* output);
// The connection arguments of the server's client programs for a set (never asking a password).
QStringList serverToolArgs(const TServerSet& set);

// A consistent copy of the SQLite database source (with what waits in its journal) written to
// target through SQLite (VACUUM INTO): the way to copy a file that a connection of this program
// may have open. target must not exist. False with the reason in words for the user.
bool copySqliteDatabase(const QString& source, const QString& target, QString* why);

// A copy of the logged-in set into folder under the naming rule: of a file set through SQLite
// (copyAccountDatabase), of a server set through pg_dump (copyServerDatabase, with the password
// kept for the session, else libpq's password file).
TBackupResult backupSessionSet(const QString& folder, const QString& label = {},
                               const QDateTime& when = QDateTime::currentDateTime());

// One timed, exit or manual backup of the logged-in set (a file set or a server set): back_path of jxc_backup (empty or no
// row: Skipped, nothing copied), the session's database and set name, then (only when the copy
// was made) pruning of that folder.
TBackupResult backupDatabase();

// Deletes the backup copies in folder whose last write lies more than days days before today
// at midnight (now's date at 00:00); days <= 0 keeps every copy. Returns how many were deleted.
// Stale temporary files of ours in the folder go in any case (see core/common/tempfiles.h).
int deleteBackupFiles(const QString& folder, int days, const QDateTime& now = QDateTime::currentDateTime());
// The same with back_days of jxc_backup ("0" when there is none; a text that is not a whole
// number keeps every copy).
int deleteBackupFiles(const QString& folder);

// The main window's timed backup: the window installs its armer; a settings form that has just
// switched the timed backup on calls armBackupTimer with the hours between copies.
void setBackupTimerArmer(std::function<void(int hours)> armer);
void armBackupTimer(int hours);
