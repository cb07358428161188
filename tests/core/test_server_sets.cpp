// A set of books on a database server: the same tables, columns and seed rows as a file set; a
// login to a server that is down, refuses the user or holds no books of ours is told in Chinese
// and changes nothing; and two machines writing take the set's writer lock in turn.
#include "common/accountdb.h"
#include "common/pgserver.h"

#include "core/admin/backup.h"
#include "core/db/dbo.h"
#include "core/db/transactioncheck.h"
#include "core/db/dialect.h"
#include "core/common/prompt.h"
#include "core/db/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

namespace {

class ServerSetTest : public AccountDbTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        if (!TestPgServer::instance().available())
            GTEST_SKIP() << "PostgreSQL not available: " << qPrintable(TestPgServer::instance().reason());
    }
    TestPgServer& server() { return TestPgServer::instance(); }

    // Every row of every account table as text, the administrator's salted hash left out.
    static QMap<QString, QList<QStringList>> contents(const QSqlDatabase& db)
    {
        QMap<QString, QList<QStringList>> out;
        for (const TTableDef& def : accountTables()) {
            QSqlQuery q = selectRows(QStringLiteral("select * from %1 order by id").arg(def.name), {}, db);
            while (q.next()) {
                QStringList row;
                for (int i = 0; i < def.columns.size(); ++i)
                    row << (def.columns[i].first == QLatin1String("a_pwd") ? QString() : variantText(q.value(i)));
                out[def.name] << row;
            }
        }
        return out;
    }
};

TEST_F(ServerSetTest, NewSetHasTheTablesColumnsAndSeedRowsOfAFileSet)
{
    makeAccountDatabase(kAccountDbFile);
    ScopedSqliteConnection file(accountDbPath());
    ASSERT_TRUE(file.isOpen());
    const QString name = server().createDatabase();
    F_DataModule()->connectAccountServer(server().set(name));
    createAllTables();
    QSqlDatabase pg = accountDb();
    for (const TTableDef& def : accountTables()) {
        EXPECT_EQ(tableColumns(def.name, pg), tableColumns(def.name, file.db())) << qPrintable(def.name);
        EXPECT_EQ(tableColumns(def.name, pg), def.columnNames()) << qPrintable(def.name);
    }
    const auto onServer = contents(pg);
    const auto inFile = contents(file.db());
    EXPECT_FALSE(onServer.value(QStringLiteral("jxc_xtcs")).isEmpty());
    for (auto it = inFile.begin(); it != inFile.end(); ++it)
        EXPECT_EQ(onServer.value(it.key()), it.value()) << qPrintable(it.key());
    // new rows are numbered after the seed rows, on the server as in the file
    execSql(QStringLiteral("insert into jxc_dw (dw_sn,dw_name) values (?,?)"), {QStringLiteral("9"), QStringLiteral("箱")});
    EXPECT_EQ(lastInsertId(), getSqlValue(QStringLiteral("select max(id) from jxc_dw")).toLongLong());
    pg = QSqlDatabase();
    F_DataModule()->closeAccountDb();
    server().dropDatabase(name);
}

struct LoginCase
{
    const char* what;
    DbFault fault;
    const char* words;
};

TEST_F(ServerSetTest, LoginThatFailsSaysWhyInChineseAndChangesNothing)
{
    // a database that is not a set of ours, and a role that may not log in
    const QString foreign = server().createDatabase();
    {
        openPostgresConnection(QStringLiteral("orv_prep"), server().set(foreign));
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("orv_prep")));
        ASSERT_TRUE(q.exec(QStringLiteral("create table invoices (id int, amount double precision)")));
        ASSERT_TRUE(q.exec(QStringLiteral("drop role if exists clerk_nologin")));
        ASSERT_TRUE(q.exec(QStringLiteral("create role clerk_nologin nologin")));
        QSqlDatabase::database(QStringLiteral("orv_prep")).close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("orv_prep"));

    TServerSet down = server().set(foreign);
    down.host = folder->path(); // no server listens there
    TServerSet missing = server().set(QStringLiteral("no_such_books"));
    TServerSet refused = server().set(foreign);
    refused.user = QStringLiteral("clerk_nologin");
    const QList<QPair<TServerSet, LoginCase>> cases = {
        {down, {"server down", DbFault::Unreachable, "无法连接数据库服务器"}},
        {missing, {"no such database", DbFault::Unreachable, "服务器上没有这个数据库"}},
        {refused, {"user refused", DbFault::Refused, "拒绝了用户 clerk_nologin 的登录"}},
        {server().set(foreign), {"not our books", DbFault::Foreign, "不是本系统的帐套数据库"}},
    };
    for (const auto& [set, c] : cases) {
        SCOPED_TRACE(c.what);
        try {
            F_DataModule()->connectAccountServer(set, QStringLiteral("secret-word"));
            ADD_FAILURE() << "opened";
        } catch (const DbError& e) {
            EXPECT_EQ(e.fault(), c.fault);
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.words))) << qPrintable(e.message());
            EXPECT_TRUE(e.message().contains(QStringLiteral("没有对帐套作任何改动")));
            EXPECT_FALSE(e.message().contains(QStringLiteral("secret-word")));
        }
        EXPECT_FALSE(F_DataModule()->accountConnected());
    }
    // the foreign database is as it was: its one table, no table of ours
    openPostgresConnection(QStringLiteral("orv_look"), server().set(foreign));
    {
        const QSqlDatabase db = QSqlDatabase::database(QStringLiteral("orv_look"));
        QSqlQuery q = selectRows(tableNamesSql(SqlEngine::Postgres), {}, db);
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        EXPECT_EQ(names, QStringList{QStringLiteral("invoices")});
    }
    QSqlDatabase::database(QStringLiteral("orv_look")).close();
    QSqlDatabase::removeDatabase(QStringLiteral("orv_look"));
    server().dropDatabase(foreign);
}

// One machine holds the set's writer lock; another one's write waits, asks, and gives up before
// writing anything when the operator says no; once the lock is free it goes through.
TEST_F(ServerSetTest, SecondWriterWaitsForTheSetsWriterLock)
{
    const QString name = server().createDatabase(server().accountTemplate());
    F_DataModule()->connectAccountServer(server().set(name));
    openPostgresConnection(QStringLiteral("orv_other"), server().set(name));
    QSqlDatabase other = QSqlDatabase::database(QStringLiteral("orv_other"));
    ScriptedPrompt prompt;
    prompt.answers = {false};
    PromptScope scope(&prompt);
    // The connection "mine" stands for another machine: its open transaction is not one of the
    // connection that asks, which holds nothing while it asks.
    struct OtherMachine
    {
        TPromptInTransactionHook check = setPromptInTransactionHook({});
        ~OtherMachine() { setPromptInTransactionHook(check); }
    } otherMachine;
    const int oldWait = writeBusyWait();
    setWriteBusyWait(300);
    {
        TransactionGuard mine;
        execSql(QStringLiteral("update jxc_xtcs set cs_employdate=?"), {QStringLiteral("2024-01-01")});
        EXPECT_THROW({ TransactionGuard theirs(other); }, DbError);
        ASSERT_EQ(prompt.questions.size(), 1);
        EXPECT_TRUE(prompt.questions.first().startsWith(QStringLiteral("数据库正忙")));
        mine.commit();
    }
    {
        TransactionGuard theirs(other);
        QSqlQuery q(other);
        EXPECT_TRUE(q.exec(QStringLiteral("update jxc_xtcs set cs_employdate='2024-02-02'")));
        theirs.commit();
    }
    EXPECT_EQ(getSqlValue(QStringLiteral("select cs_employdate from jxc_xtcs")), QStringLiteral("2024-02-02"));
    // a row lock held past the other's lock time-out is told as busy, not as a fault of the program
    {
        TransactionGuard mine;
        execSql(QStringLiteral("update jxc_xtcs set cs_employdate='2024-03-03'"));
        QSqlQuery q(other);
        ASSERT_TRUE(q.exec(QStringLiteral("set lock_timeout=200")));
        EXPECT_FALSE(q.exec(QStringLiteral("update jxc_xtcs set cs_employdate='2024-04-04'")));
        EXPECT_EQ(sqlFailure(q.lastError()).fault(), DbFault::Busy) << qPrintable(q.lastError().text());
        EXPECT_TRUE(sqlFailure(q.lastError()).message().startsWith(QStringLiteral("数据库正忙")));
        ASSERT_FALSE(q.exec(QStringLiteral("select no_such_column from jxc_xtcs")));
        EXPECT_EQ(sqlFailure(q.lastError()).fault(), DbFault::General);
        mine.commit();
    }
    setWriteBusyWait(oldWait);
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("orv_other"));
    F_DataModule()->closeAccountDb();
    server().dropDatabase(name);
}

} // namespace

namespace {

// A server set backed up with pg_dump: the copy has the file set's name, is a pg_dump archive,
// restores into a new database with the same rows, and is pruned by the same rule.
TEST_F(ServerSetTest, BackupIsAPgDumpArchiveUnderTheSetsNameThatRestoresAndIsPruned)
{
    const QString name = server().createDatabase(server().accountTemplate());
    F_DataModule()->connectAccountServer(server().set(name));
    execSql(QStringLiteral("insert into jxc_dw (dw_sn,dw_name) values (?,?)"), {QStringLiteral("9"), QStringLiteral("箱")});
    const QString dir = folder->file(QStringLiteral("备份"));
    QDir().mkpath(dir);
    const QDateTime when(QDate(2024, 3, 1), QTime(14, 5, 9));
    const TBackupResult r = copyServerDatabase(server().set(name), QString(), dir, QStringLiteral("总帐套"), {}, when);
    ASSERT_TRUE(r.ok()) << qPrintable(r.error);
    EXPECT_EQ(QFileInfo(r.file).fileName(), QStringLiteral("总帐套24_03_01_14_05_09.DAT"));
    EXPECT_TRUE(isServerDumpFile(r.file));
    EXPECT_TRUE(QDir(dir).entryList({QStringLiteral("*.tmp")}, QDir::Files).isEmpty());

    // it restores into a fresh database with the row written before
    const QString restored = server().createDatabase();
    QProcess p;
    p.start(QStringLiteral("/usr/lib/postgresql/15/bin/pg_restore"),
            {QStringLiteral("-h"), server().set(restored).host, QStringLiteral("-U"), server().set(restored).user,
             QStringLiteral("-d"), restored, r.file});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    F_DataModule()->connectAccountServer(server().set(restored));
    EXPECT_EQ(getSqlValue(QStringLiteral("select dw_name from jxc_dw where dw_sn='9'")), QStringLiteral("箱"));
    F_DataModule()->closeAccountDb();

    // a server that is gone gives the reason and leaves no file behind
    TServerSet gone = server().set(name);
    gone.host = folder->path();
    const TBackupResult failed = copyServerDatabase(gone, QString(), dir, QStringLiteral("总帐套"), {}, when.addSecs(1));
    EXPECT_TRUE(failed.failed());
    EXPECT_TRUE(failed.error.startsWith(QStringLiteral("备份服务器上的帐套"))) << qPrintable(failed.error);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 1);

    // old enough, it is pruned like a file set's copy
    QFile f(r.file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-10), QFileDevice::FileModificationTime));
    f.close();
    EXPECT_EQ(deleteBackupFiles(dir, 3), 1);
    EXPECT_FALSE(QFileInfo::exists(r.file));
    server().dropDatabase(name);
    server().dropDatabase(restored);
}

} // namespace
