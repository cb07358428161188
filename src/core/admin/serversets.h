#pragma once
// Sets of books on a PostgreSQL server in the account-set registry: registering a set that is on
// a server already, creating a new one there (the same tables and seed rows as a file set), and
// moving a set from its file onto a server and back (copyBooks, in one run, checked).
//
// A server's password is the one typed in the dialog, else the one kept for this session, else
// libpq's password file; it is never written into the registry. The registry row of a set is
// written or changed only once its database is complete: a failure leaves the registry, the set
// and its database as they were.
#include "core/admin/accountsets.h"
#include "core/admin/movebooks.h"
#include "core/admin/setplace.h"

#include <QSqlDatabase>
#include <QString>

// What is wrong with the fields of a server set ("" when nothing): the database name must be one
// of ours (lower-case letters, digits and "_", starting with a letter), the user must be given,
// the port lie in 1..65535.
QString serverSetProblem(const TServerSet& set);

// A connection of its own to a server database for one piece of work, closed and removed when
// the object goes.
class ScopedServerConnection
{
public:
    explicit ScopedServerConnection(const QString& namePrefix = QStringLiteral("orv_server"));
    ~ScopedServerConnection();
    ScopedServerConnection(const ScopedServerConnection&) = delete;
    ScopedServerConnection& operator=(const ScopedServerConnection&) = delete;

    // Opens set (openWithServerPassword: typed, the session's, libpq's password file, then ask);
    // requiredTables as for openPostgresConnection (a database with tables must hold them).
    TServerOpen open(const TServerSet& set, const QString& typed, const TPasswordAsk& ask,
                     const QStringList& requiredTables = {});
    bool isOpen() const;
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    void close();

private:
    QString m_name;
};

// True for a failure to open a server database that the server says does not exist.
bool serverDatabaseMissing(const TServerOpen& open);

// Runs one statement (outside any transaction) on the server's maintenance database "postgres"
// as the set's user; "" when done, else the server's error.
QString runOnServerMaintenance(const TServerSet& set, const QString& password, const QString& sql);

// Makes the database set.database on the server through its maintenance database "postgres"
// (the role needs the right to create databases). "" when made, else why not, in Chinese.
QString createServerDatabase(const TServerSet& set, const QString& password);
// Drops a database that this program made a moment ago for a piece of work that then failed.
void dropServerDatabase(const TServerSet& set, const QString& password);

// Tries a server set (as TServerOpen says) and closes the connection again: the set answers
// and holds the books of an account set. The password that opened it is kept for the session.
TServerOpen checkServerSet(const TServerSet& set, const QString& typed, const TPasswordAsk& ask);

// Registers a set of books that is on a server already. The name as for a new set; the database
// must open and hold every table of an account database (else nothing is written); a database
// already registered is refused. result.sn is the new set's code.
TAccountSetResult registerServerSet(const QString& name, const QString& note, const TServerSet& set,
                                    const QString& password, const TPasswordAsk& ask = {});

// Creates a new set on a server: the database must exist with no table in it, or is created
// when it does not exist (and the role may); then every table is made with the seed rows, as for
// a file set, in one transaction, and only then is the set registered. A database made here and
// left unused by a failure is dropped again.
TAccountSetResult createServerSet(const QString& name, const QString& note, const TServerSet& set,
                                  const QString& password, const TPasswordAsk& ask = {});

// Why the set may not be moved ("" when it may): the set in use (inUse, the session's set) is
// not moved while it is open, and a set must be of the other kind than the move.
QString moveSetRefusal(const TAccountSet& set, const TSetPlace& inUse, bool toServer);

// Moves a file set onto a server: the target database must be empty (made when it does not
// exist and the role may); copyBooks copies every table and row in one transaction and checks
// it; then the registry row points at the server. The set's file stays in data/ as it was, no
// longer used. A refusal of copyBooks (a target that is not empty, a check that differs) leaves
// the registry and the target as they were. The source is read in one snapshot.
TAccountSetResult moveSetToServer(const TAccountSet& set, const TServerSet& target, const QString& password,
                                  const TSetPlace& inUse, const TCopyProgress& progress = {},
                                  const TPasswordAsk& ask = {});

// Moves a server set back into a file of its own (data/jxc_<code>.mdb, built under a temporary
// name and given its name when the copy is complete and checked; a file already there is moved
// aside). Then the registry row points at the file. The server's database stays as it was.
TAccountSetResult moveSetToFile(const TAccountSet& set, const TSetPlace& inUse, const TCopyProgress& progress = {},
                                const TPasswordAsk& ask = {});
