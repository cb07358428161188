#pragma once
// A test fixture with a complete new account database: data/jxc.mdb of a temporary program
// folder made by createAllTables, connected as ADOConn, with the seeded administrator logged in
// and the parameters loaded. The schema date is empty, as in any new database (upgradeDatabase
// has not run; it would change nothing but the date).
#include "common/testenv.h"

#include "core/db/dbo.h"

#include <QString>
#include <QStringList>
#include <memory>

class PeerMachine;
class TestPgProxy;
struct CommitLimitScope;

class AccountDbTest : public ProgramFolderTest
{
protected:
    AccountDbTest();
    ~AccountDbTest() override;
    // On PostgreSQL (ORV_TEST_ENGINE=postgres) the books are a fresh database of the test cluster,
    // and the test is skipped, with the reason, when the cluster could not start.
    void SetUp() override;
    void TearDown() override;
    // Full path of data/jxc.mdb of the test's program folder.
    QString accountDbPath() const;
    // Points ADOConn at the test's books again (after openSecondBooks, or so that the connection
    // takes changed settings such as the busy timeout).
    void reconnectBooks();
    // Points ADOConn at a second new set of books on the test's engine: data/<file> beside the
    // first, or a new database on the test cluster (dropped when the test ends).
    void openSecondBooks(const QString& file);
    // On a server set: ADOConn connects through a stand-in network of the test's own, kept until
    // the test ends, which the test makes lose what it is told to; a commit's outcome is told
    // within commitLimitMs for the rest of the test.
    TestPgProxy& throughProxy(int commitLimitMs);
    // Another machine on the test's books, its own process and connection (common/peermachine.h);
    // the test fails at once when it could not connect.
    std::unique_ptr<PeerMachine> startPeerMachine() const;
    // The test's database on the server ("" on SQLite).
    QString m_serverDatabase;

private:
    QStringList m_otherDatabases;
    std::unique_ptr<TestPgProxy> m_proxy;
    std::unique_ptr<CommitLimitScope> m_commitLimit;
};

// The rows of sql as text, the same on either engine: the columns of a row joined by '|', the
// rows by ','. A floating-point value shows as SQLite writes a REAL ("5.0", "2.5"), an integer as
// "5", NULL as "", so a check also sees that a number was stored with its column's type.
QString rowsText(const QString& sql, const SqlArgs& args = {});

// Writes a complete new account database to file (a bare name goes into data/ of the current
// program folder; a path is taken as it is). Overwrites the file, so never name the file that
// ADOConn has open. The connection of the data module is left as it was.
void makeAccountDatabase(const QString& file);

// The first value of sql in a copy of the database file alone, without the write-ahead log
// beside it: what a user who copies data/jxc.mdb takes away. "<no table>" and the like when
// the copy does not hold what sql reads.
QString valueInFileAlone(const QString& dbPath, const QString& sql);

// For the drivers that draw windows into PNG files (not tests): the program folder, a complete
// new account database in its data/, connected, with the administrator logged in and the
// parameters loaded.
void openDrawingAccount(const QString& programFolder);

// A fault injected into the books: statements of event ("before insert", "before update") on
// table fail with message while condition (on new./old., "" for always) holds; a trigger on
// either engine.
void injectFault(const QString& name, const QString& event, const QString& table, const QString& condition,
                 const QString& message);
void removeFault(const QString& name, const QString& table);
