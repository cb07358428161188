#pragma once
// The account-set registry (jxc_xtzt in data/codeinfo.dll) and the database file behind each
// set: creating a set with a fresh database, modifying it with the one-default rule, deleting it
// (never the set in use; its data is copied aside first) and backing a set up to a folder.
//
// Every routine here works on the open registry connection (ADOConnZT). Routines that must touch
// the account connection (ADOConn) to build a database put it back as they found it.
#include "core/admin/backup.h"
#include "core/admin/setplace.h"

#include <QList>
#include <QString>
#include <optional>

inline const QString kBuiltinSetSn = QStringLiteral("100001");
// Names and notes typed in the account-set dialogs are at most this long.
inline constexpr int kSetTextMax = 32;

struct TAccountSet
{
    qint64 id = 0;
    QString zt_sn;
    QString zt_name;
    bool zt_default = false;
    bool zt_forbid = false;
    QString zt_note;
    QString zt_dbname;    // the database file under data/ of a file set ("" for a server set)
    TServerSet zt_server; // zt_host, zt_port, zt_database, zt_user of a server set (database "" for a file set)

    bool onServer() const { return !zt_server.database.isEmpty(); }
    TSetPlace place() const { return onServer() ? TSetPlace::ofServer(zt_server) : TSetPlace::ofFile(zt_dbname); }
};

// Every registered set in the order of the list ("order by id"); or those a clause of the
// program's own picks, in its order ("where zt_forbid=0 order by zt_sn").
QList<TAccountSet> listAccountSets(const QString& clause = QStringLiteral("order by id"));
std::optional<TAccountSet> findAccountSet(qint64 id);

// File name of a created set's database under data/: "jxc_" + code + ".mdb".
QString accountSetFileName(const QString& sn);

// A set's name and code end up in file names (its database, its backup copies): "" when text
// can be part of a file name, else the refusal naming what (e.g. "帐套名称"). Refused are path
// separators, "..", the characters no file name may hold on the systems the books are moved to
// (: * ? " < > |) and control characters.
QString fileNameTextProblem(const QString& text, const QString& what);

// Outcome of an account-set operation: ok, or refused/failed with the message to show.
struct TAccountSetResult
{
    bool ok = false;
    QString message;   // refusal or failure text ("" when ok and there is nothing to say)
    QString sn;        // code of the set made
    QString file;      // database file of the set made, or the copy kept aside by a delete
};

// Registers a new set and gives it a new database with only the seed rows. The database is
// built first (under a temporary name) and registered only once it is complete, so a failure
// leaves neither a registry row without a database nor a half-built file. A stray file that
// already carries the new name is renamed aside, never overwritten. A name (or code) that could
// not be part of a file name is refused (fileNameTextProblem). The new database is checkpointed,
// so that its file alone holds it.
TAccountSetResult createAccountSet(const QString& name, const QString& note);

// A file left under a name about to be used is moved aside with its journal files (renamed to
// name + "." + stamp + ".old"), so that neither its data nor a stale journal meets the new
// database. Throws DbError when it cannot be renamed.
void moveFileAside(const QString& path);

// Name, note and default flag of a set; ticking the default clears it on every other set.
// Afterwards the default rule runs. One registry transaction. A name that could not be part of a
// file name is refused.
TAccountSetResult modifyAccountSet(qint64 id, const QString& name, const QString& note, bool isDefault);

// When no set is marked default, marks set "100001" (when there is one).
void setDefaultZT();

// Why the set may not be deleted ("" when it may): the default set, the built-in set, and the
// set whose database is in use (inUseDbFile, the session's zt_dbname).
QString accountSetDeleteRefusal(const TAccountSet& set, const QString& inUseDbFile);
// The same with the place of the set in use (a file set, or a server set).
QString accountSetDeleteRefusal(const TAccountSet& set, const TSetPlace& inUse);
// The question asked before a delete.
QString accountSetDeleteQuestion();
// Deletes a set that passed the refusal test: its database is first copied into the program
// folder (set name + "(删除帐套)" + stamp + ".DAT"); only when that copy checks out is the
// registry row removed (and the default rule applied) and the file deleted. result.file is the
// copy ("" when the set had no database file left). A file that another program still has open
// is not deleted (nothing changes).
TAccountSetResult deleteAccountSet(const TAccountSet& set, const QString& inUseDbFile);
// The same with the place of the set in use. A server set only leaves the registry of this
// machine: its database on the server, which other machines may use, stays as it is.
TAccountSetResult deleteAccountSet(const TAccountSet& set, const TSetPlace& inUse);

// A consistent copy of the set's database into folder, named set name + stamp + ".DAT": of a file
// set by SQLite, of a server set by pg_dump (with the password kept for the session, else
// libpq's password file).
TBackupResult backupAccountSet(const TAccountSet& set, const QString& folder);
