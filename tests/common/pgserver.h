#pragma once
// A throw-away PostgreSQL cluster for the tests of sets of books on a server: made with initdb
// in a temporary folder (as the postgres user when the tests run as root), listening on a Unix
// socket in that folder only, trust authentication; stopped and removed when the test process
// ends, also when a test failed or the process is killed by a signal.
//
// The tests of the books run on both engines: ORV_TEST_ENGINE=postgres (set by the second CTest
// entry of a suite) puts AccountDbTest's set of books on this cluster instead of data/jxc.mdb.
#include "core/db/dbo.h"

#include <QString>

// True when this run puts the test books on PostgreSQL.
bool testOnPostgres();

class TestPgServer
{
public:
    // The process's one cluster, started at the first call.
    static TestPgServer& instance();

    bool available() const { return m_available; }
    // Why the cluster could not start (for the skip message).
    QString reason() const { return m_reason; }

    TServerSet set(const QString& database) const;
    // A fresh database, as a copy of the template when one is named; returns its name.
    QString createDatabase(const QString& templateName = {});
    void dropDatabase(const QString& name);
    // A database with every account table made by the schema creator, made once per process.
    QString accountTemplate();
    // A role that logs in with a password only (scram-sha-256 on the socket; every other role
    // keeps trust authentication) and is a member of the cluster's user, so it may use its tables.
    void addPasswordRole(const QString& role, const QString& password);
    // A role that may log in without a password but owns nothing and may not create databases.
    void addPlainRole(const QString& role);
    // Runs a statement as the cluster's user on its maintenance database; throws DbError.
    void adminSql(const QString& sql);
    // Stops the server as a power cut or a crash would (immediate shutdown: every connection
    // broken, nothing written at the end) after delayMs, without waiting: the test goes on.
    void stopServerSoon(int delayMs);
    // The same at once, returning when the server is down.
    void stopServer();
    // Waits until the server is down, then starts it again on the same data and socket.
    void restartServer();
    // Stops every process of the server (SIGSTOP) as a server that no longer answers, and lets
    // them go on again.
    void pauseServer();
    void resumeServer();
    // The folder of the server's Unix socket.
    QString socketFolder() const { return m_base; }

    ~TestPgServer();

private:
    TestPgServer();
    void start();
    void stop();
    bool admin(const QString& sql, QString* error = nullptr);
    bool startPostmaster();
    void waitUntilDown();

    QString m_base;
    QString m_bin;
    QString m_reason;
    QString m_template;
    bool m_available = false;
    bool m_root = false;
    int m_serial = 0;
};
