#pragma once
// The few calls of the database libraries themselves that QtSql does not offer: a heartbeat from
// inside a long SQLite statement (to show progress and to stop it), the socket of a server
// connection (to give up on a server that went silent), and a SQLite statement stepped without a
// QVariant for every value (for the reads and writes of hundreds of thousands of rows). The libraries are the ones the Qt drivers
// have loaded; nothing is linked in for them, and where a library is not there the calls do
// nothing.
#include <QByteArrayView>
#include <QSqlDatabase>
#include <QSqlError>
#include <QVariant>
#include <functional>

class QSqlDriver;

// While the object lives, tick is called every so many steps of SQLite's engine on the
// connection, also in the middle of one long statement; when it returns false the statement is
// stopped (it fails as interrupted). Nothing on a server connection.
class SqliteProgressHook
{
public:
    SqliteProgressHook(const QSqlDatabase& db, std::function<bool()> tick, int steps = 200000);
    ~SqliteProgressHook();
    SqliteProgressHook(const SqliteProgressHook&) = delete;
    SqliteProgressHook& operator=(const SqliteProgressHook&) = delete;

    // How many times tick was called.
    qint64 ticks() const { return m_ticks; }
    bool stopped() const { return m_stopped; }

private:
    static int callback(void* self);
    void* m_handle = nullptr;
    std::function<bool()> m_tick;
    qint64 m_ticks = 0;
    bool m_stopped = false;
};

// The socket of a connection to a database server, given by its driver (-1 for none, or for a
// SQLite connection).
int serverConnectionSocket(const QSqlDriver* driver);

// A statement prepared, bound and stepped by SQLite itself on a connection of the Qt driver. Its
// values are bound and read as the Qt driver binds and reads them (texts as UTF-16, a null text as
// NULL; a value read as the driver would make it a QVariant), so that a caller sees what it would
// see through QtSql, without QtSql making a QVariant of every value of every row.
class SqliteStatement
{
public:
    enum Type { Integer = 1, Float = 2, Text = 3, Blob = 4, Null = 5 };

    // Not valid() on a server connection, when the SQLite library's calls are not found, or when
    // SQLite refused the statement (error() says why).
    SqliteStatement(const QSqlDatabase& db, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Whether the calls are there and the connection is SQLite's: the statement can be tried.
    static bool available(const QSqlDatabase& db);
    bool valid() const { return m_stmt != nullptr; }
    QSqlError error() const { return m_error; }

    // Whether bind takes a value of this type as the Qt driver would (numbers, texts, bytes,
    // nulls); the driver's own conversions of other types are not repeated here.
    static bool bindable(const QVariant& value);
    // Values by position from 0, before the first step (or after reset()); false when SQLite
    // refused it (error()) or the value is not bindable.
    bool bind(int i, const QVariant& value);
    // Back to before the first row, the values kept.
    void reset();
    // The next row: true when there is one; false at the end or on a failure (error()).
    bool step();
    // The last step's failure; an error() to tell then.
    bool failed() const { return m_error.isValid(); }
    int changes() const;

    Type type(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    // A text's bytes as SQLite holds them (UTF-8), valid until the next step.
    QByteArrayView utf8(int column) const;
    // The value as the Qt driver gives it.
    QVariant value(int column) const;

private:
    void fail(int code);
    void* m_db = nullptr;
    void* m_stmt = nullptr;
    QSqlError m_error;
};
