#pragma once
// Putting an account database back from a backup file, clearing the database in use, the
// backups taken before either, and the end of a session whose operator may no longer exist.
//
// A restore never trusts the chosen file: it is copied beside the target first (with the journal
// beside it, which holds its latest transactions), the copy must be
// a sound SQLite database holding this program's tables, the user is asked, the current file is
// copied aside (the safety copy) and only then does the checked copy take the target's place in
// one rename. Whatever fails, the target stays as it was or is put back from the safety copy.
#include "core/admin/backup.h"

#include <QString>
#include <functional>

// Whether a file may become the books of a set: a database of this program, sound as a file and
// with ledgers that add up (checkBooks). The check shows its progress (setLongCheckView) and may be
// stopped by the user.
struct TAccountFileCheck
{
    enum class Kind {
        Usable,
        Unreadable, // cannot be read (a copy of it cannot be made)
        NotOurs,    // empty, not a database, or without the program's tables
        Damaged,    // fails the file's integrity check, or its ledgers do not add up
        Stopped,    // the user stopped the check
    };
    Kind kind = Kind::Usable;
    QString problem; // what is wrong, in words for the user ("" when usable)

    bool ok() const { return kind == Kind::Usable; }
};
TAccountFileCheck checkAccountFile(const QString& path);
// "" when the file is usable (checkAccountFile); otherwise why not.
QString accountDatabaseProblem(const QString& path);

struct TRestoreResult
{
    enum class Status { Done, Cancelled, Refused, Failed };
    Status status = Status::Refused;
    QString message;    // what the window shows (the core shows nothing)
    QString notice;     // shown after it: the restored data do not know the logged-in operator
    QString safetyCopy; // full path of the copy of the data before the restore ("" when none)

    bool ok() const { return status == Status::Done; }
};

// The question asked before the database of the named set is overwritten.
QString restoreQuestion(const QString& setName);
// How the window answers it (through the prompt seam): true goes on.
using TRestoreConfirm = std::function<bool(const QString& question)>;

// A window's progress bar follows a restore through this handler while it is installed: 0 while
// the chosen file is checked and the question is open, 50 once the user has agreed and the data
// are being replaced, and, before the closing message is shown, 100 when the data were restored
// or 0 when nothing was changed (refused, cancelled, failed).
class RestoreProgressScope
{
public:
    explicit RestoreProgressScope(std::function<void(int percent)> handler);
    ~RestoreProgressScope();
    RestoreProgressScope(const RestoreProgressScope&) = delete;
    RestoreProgressScope& operator=(const RestoreProgressScope&) = delete;

private:
    std::function<void(int)> m_prev;
};

// Replaces data/<dbFile> of a set that is not open on the account connection with the backup
// file: checks the file, asks, keeps a safety copy of the current data in the program folder
// (setName + "(恢复前)" + stamp + ".DAT") and swaps the checked copy in. A file that another
// program still has open is not replaced (Refused, nothing changed). The question goes to
// confirm; refusals and the outcome come back in the result's message ("恢复完成！" on success,
// with where the earlier data were kept) for the window to show.
TRestoreResult restoreAccountDatabase(const QString& dbFile, const QString& setName, const QString& backupPath,
                                      const TRestoreConfirm& confirm);

// The same for the set in use (the session's zt_dbname, or its server set: see
// restoreServerDatabase): the account connection is closed for the swap and opened again; when
// the restored file does not open, the safety copy is put back.
// Afterwards the schema is brought up to date and the parameters reloaded; when the restored
// data no longer know the logged-in operator, the session ends (see endSessionForLogin) and the
// result's notice says so.
TRestoreResult restoreCurrentDatabase(const QString& backupPath, const TRestoreConfirm& confirm);

// ---------------------------------------------------------------------------------------------
// A set on a database server

struct TServerSet;
struct TAccountSet;

// The question asked before a server set is restored.
QString serverRestoreQuestion(const QString& setName, const TServerSet& set);

// Restores a set on a database server from a backup file: a pg_dump archive (pg_restore) or the
// backup file of a file set (copied table by table by copyBooks) goes into a fresh database on
// the same server; only when that is complete and holds the program's tables are the two swapped
// by renaming: the set's database becomes <database>_old<stamp> (the data before the restore,
// kept on the server: the safety copy) and the fresh one takes the set's name.
//
// The swap renames databases rather than re-pointing the registry: the registry is local to each
// machine and the other machines find the set by its database's name, so after the rename every
// machine opens the restored books, where a re-pointed registry would leave the others on the old
// data. A database cannot be renamed while anyone is connected to it: while another machine has
// the set open the restore is refused and nothing changes. Whatever fails, the fresh database is
// dropped and the set stays as it was.
//
// The user's password of the session (else libpq's password file) is used. When the set is the
// one in use, restoreCurrentDatabase closes the account connection for the swap and opens the
// restored books (upgraded, parameters reloaded); when they do not open the swap is undone.
TRestoreResult restoreServerDatabase(const TServerSet& set, const QString& setName, const QString& backupPath,
                                     const TRestoreConfirm& confirm);

// The restore of a registered set, of its kind: a file set by restoreAccountDatabase, a server set
// by restoreServerDatabase; the set in use by restoreCurrentDatabase.
TRestoreResult restoreAccountSet(const TAccountSet& set, const QString& backupPath, const TRestoreConfirm& confirm);

// ---------------------------------------------------------------------------------------------
// Clearing the database in use

enum class TClearMode {
    KeepBasicData, // clearBusinessData: master data, operators, roles and settings stay
    ResetStock,    // resetStockAndClearData: the same end state
    DeleteAll      // createAllTables: back to the seed rows, "admin" with an empty password
};

// Runs the clearing in one transaction: a failure leaves the database exactly as it was (and
// throws DbError). DeleteAll removes the operators, so the session ends afterwards.
void clearAccountData(TClearMode mode);

// The backup offered before clearing and taken before a settlement: a checked copy of the
// database in use into the program folder as set name + label + stamp + ".DAT" (of a server set a
// pg_dump archive).
TBackupResult backupIntoProgramFolder(const QString& label = {});
// What the user is told about such a backup: on success prefix + the full path of the copy, on
// failure "备份失败！" and the reason.
QString backupReport(const TBackupResult& r, const QString& successPrefix);

// ---------------------------------------------------------------------------------------------
// End of a session

// The logged-in operator's session is over (everything deleted, or restored data without the
// operator): gSession.loggedIn becomes "0" and the installed handler runs. The main window
// installs a handler that shows the login again as soon as the module window has closed; a
// window that ended the session closes itself.
void endSessionForLogin();
void setSessionEndHandler(std::function<void()> handler);
// True when the session was ended and no login has happened since (gSession.loggedIn != "1").
bool sessionEnded();
