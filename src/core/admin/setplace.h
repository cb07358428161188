#pragma once
// Where a set of books lives: a SQLite file under data/ of this machine, or a PostgreSQL database
// that several machines open at once. The registry records one or the other for each set; the
// session knows the place of its set; the account connection is put on a place and back.
//
// No password is ever stored by the program. A server's password comes from libpq's own password
// file (~/.pgpass, or the file PGPASSFILE names) or is typed when the server asks for one; a typed
// password is kept in this process's memory for the session only (the backups' pg_dump needs it,
// through its environment).
#include "core/db/dbo.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct TSetPlace
{
    QString file;      // the database file of a file set under data/
    TServerSet server; // the database of a server set (database "" for a file set)

    static TSetPlace ofFile(const QString& file);
    static TSetPlace ofServer(const TServerSet& set);
    bool onServer() const { return !server.database.isEmpty(); }
    bool isEmpty() const { return !onServer() && file.isEmpty(); }
    // The same set of books: the same file, or the same host, port and database.
    bool sameAs(const TSetPlace& other) const;
    // As the lists show it: "data/jxc.mdb", "host:port/database".
    QString display() const;
};

// The same server database (host, port and database; the user may differ).
bool sameServerDatabase(const TServerSet& a, const TServerSet& b);

// The set of the logged-in session (gSession.zt_dbname or gSession.zt_server).
TSetPlace sessionPlace();
void setSessionPlace(const TSetPlace& place);
// The set the account connection is on now (empty when it is closed).
TSetPlace connectedPlace();

// The passwords typed this session, by server and user; in memory only.
void rememberServerPassword(const TServerSet& set, const QString& password);
QString serverPassword(const TServerSet& set);
void forgetServerPasswords();

// Puts the account connection on the place: a file set through connectAccountDb, a server set
// through connectAccountServer with the password kept for the session (or libpq's password file).
// Throws DbError; a server set that fails leaves the connection as it was.
void connectPlace(const TSetPlace& place);
// Puts the account connection back on the session's set when it is on another one or closed;
// nothing when no set is logged in.
void reconnectSessionSet();

// The outcome of opening a server set.
struct TServerOpen
{
    enum class Status { Open, Cancelled, Failed };
    Status status = Status::Failed;
    QString message; // why it failed, in Chinese (names the server and the database, never the password)
    DbFault fault = DbFault::General;
    QString password; // the password that opened it ("" for libpq's password file or none)
    bool ok() const { return status == Status::Open; }
};

// Asks for the password of a server set; why says what the server answered. nullopt: the user
// cancelled.
using TPasswordAsk = std::function<std::optional<QString>(const TServerSet& set, const QString& why)>;

// True for a refusal that a password would answer: the server asked for one and got none, or
// refused the one it got.
bool serverWantsPassword(const DbError& error);

// Opens a server set through open (called with a password): first with typed when it is given,
// else with the password kept for the session, else with none (libpq's password file). When the
// server wants a password that it did not get, ask (when given) is called once and open runs
// again with the answer. The password that opened the set is kept for the session.
TServerOpen openWithServerPassword(const TServerSet& set, const QString& typed, const TPasswordAsk& ask,
                                   const std::function<void(const QString& password)>& open);

// The login's way to a server set: the account connection on it (openWithServerPassword with
// connectAccountServer); on failure or cancel the account connection is as it was.
TServerOpen openServerSet(const TServerSet& set, const TPasswordAsk& ask);
