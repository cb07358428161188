#pragma once
// The few calls of the database libraries themselves that QtSql does not offer: a heartbeat from
// inside a long SQLite statement (to show progress and to stop it), and the socket of a server
// connection (to give up on a server that went silent). The libraries are the ones the Qt drivers
// have loaded; nothing is linked in for them, and where a library is not there the calls do
// nothing.
#include <QSqlDatabase>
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
