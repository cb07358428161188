// A set of books on a database server: the same tables, columns and seed rows as a file set; a
// login to a server that is down, refuses the user or holds no books of ours is told in Chinese
// and changes nothing; and two machines writing take the set's writer lock in turn.
#include "common/accountdb.h"
#include "common/pgserver.h"

#include "core/admin/backup.h"
#include "core/admin/login.h"
#include "core/db/dbo.h"
#include "core/db/transactioncheck.h"
#include "core/db/dialect.h"
#include "core/common/prompt.h"
#include "core/db/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <csignal>
#include <iostream>
#include <string>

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
        try {
            TransactionGuard theirs(other);
            ADD_FAILURE() << "the writer lock was held";
        } catch (const DbError& e) {
            // told in Chinese only: no text of the engine's or the program's in English
            EXPECT_EQ(e.fault(), DbFault::Busy);
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("数据库正忙"))) << qPrintable(e.message());
            EXPECT_FALSE(e.message().contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << qPrintable(e.message());
        }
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


// ---------------------------------------------------------------------------------------------
// One operator on one machine

// Another machine: this test program again in a process of its own (started by HoldPeer), on the
// server set named by ORV_HOLD_PEER ("folder|port|database|user"), logging in and out as told on
// its input, a line a command: "login <operator>" answers "held <operator>" or "refused <text>",
// "logout" answers "released", "exit" ends it. It never ends on its own: the test kills it.
class OperatorHoldPeer : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("ORV_HOLD_PEER"))
            GTEST_SKIP() << "the other machine that the operator-hold tests start";
        ProgramFolderTest::SetUp();
    }
};

TEST_F(OperatorHoldPeer, AnswersUntilKilled)
{
    const QStringList parts = qEnvironmentVariable("ORV_HOLD_PEER").split(QLatin1Char('|'));
    ASSERT_EQ(parts.size(), 4);
    TServerSet set;
    set.host = parts[0];
    set.port = parts[1].toInt();
    set.database = parts[2];
    set.user = parts[3];
    // the test's own output goes to the same stream: the peer's lines are marked
    const auto say = [](QString line) {
        std::cout << "peer " << line.replace(QLatin1String("\r\n"), QLatin1String("|")).toStdString() << std::endl;
    };
    try {
        F_DataModule()->connectAccountServer(set);
    } catch (const DbError& e) {
        say(QStringLiteral("failed ") + e.message());
        return;
    }
    say(QStringLiteral("ready"));
    std::string line;
    while (std::getline(std::cin, line)) {
        const QString command = QString::fromStdString(line).trimmed();
        try {
            if (command.startsWith(QLatin1String("login "))) {
                const QString name = command.mid(6);
                const TResult<QString> r = checkLogin(name, QString());
                say(r ? QStringLiteral("held ") + name : QStringLiteral("refused ") + r.reason());
            } else if (command == QLatin1String("logout")) {
                releaseOperatorHold();
                say(QStringLiteral("released"));
            } else if (command == QLatin1String("exit")) {
                break;
            }
        } catch (const DbError& e) {
            say(QStringLiteral("failed ") + e.message());
        }
    }
}

// Drives an OperatorHoldPeer.
class HoldPeer
{
public:
    explicit HoldPeer(const TServerSet& set)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORV_HOLD_PEER"), QStringList{set.host, QString::number(set.port), set.database, set.user}.join(QLatin1Char('|')));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=OperatorHoldPeer.AnswersUntilKilled")});
        m_ready = m_process.waitForStarted(10000) && answer() == QLatin1String("ready");
    }
    ~HoldPeer() { kill(); }
    bool ready() const { return m_ready; }
    // The next line the peer says (waits up to 60 s).
    QString answer()
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                if (line.startsWith(QLatin1String("peer ")))
                    return line.mid(5);
            }
            if (m_process.state() != QProcess::Running)
                break;
            m_process.waitForReadyRead(100);
        }
        return QStringLiteral("<no answer> ") + QString::fromUtf8(m_process.readAllStandardError());
    }
    QString ask(const QString& command)
    {
        m_process.write((command + QLatin1Char('\n')).toUtf8());
        m_process.waitForBytesWritten(10000);
        return answer();
    }
    // As a machine switched off or a program killed: no goodbye to the server.
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished(10000);
    }

private:
    QProcess m_process;
    bool m_ready = false;
};

class OperatorHoldTest : public ServerSetTest
{
protected:
    void SetUp() override
    {
        ServerSetTest::SetUp();
        if (IsSkipped())
            return;
        m_name = server().createDatabase(server().accountTemplate());
        F_DataModule()->connectAccountServer(server().set(m_name));
        // two more operators, with admin's (empty) password
        for (const QString& name : {QStringLiteral("clerk2"), QStringLiteral("clerk3")})
            execSql(QStringLiteral("insert into jxc_admin (a_sn,a_name,r_sn,a_pwd,a_zreoje,a_pos,a_jy,a_jyt) "
                                   "select ?,?,r_sn,a_pwd,0,0,0,0 from jxc_admin where a_name='admin'"),
                    {QStringLiteral("1000") + name.right(2), name});
    }
    void TearDown() override
    {
        if (!m_name.isEmpty()) {
            releaseOperatorHold();
            F_DataModule()->closeAccountDb();
            server().dropDatabase(m_name);
        }
        ServerSetTest::TearDown();
    }
    // The login check of this machine: "" when it let the operator in, else its refusal.
    static QString login(const QString& name)
    {
        const TResult<QString> r = checkLogin(name, QString());
        return r ? QString() : r.reason();
    }
    static QString refusedText(const QString& name) { return QStringLiteral("refused ") + loginElsewhereText(name).replace(QLatin1String("\r\n"), QLatin1String("|")); }
    QString m_name;
};

// An operator working on one machine is refused on another, in Chinese, naming the operator and
// what to do; another operator is let in. The same machine logs in again as its own operator
// (nothing is held twice: one logout lets it go). A change of operator lets the one before go;
// one that is refused changes nothing. A logout lets the operator go, and so does a machine that
// is killed.
TEST_F(OperatorHoldTest, AnOperatorWorkingOnAnotherMachineIsRefusedUntilThatMachineLetsGo)
{
    HoldPeer other(server().set(m_name));
    ASSERT_TRUE(other.ready()) << qPrintable(other.answer());

    EXPECT_EQ(login(QStringLiteral("admin")), QString());
    EXPECT_EQ(other.ask(QStringLiteral("login admin")), refusedText(QStringLiteral("admin")));
    EXPECT_TRUE(loginElsewhereText(QStringLiteral("admin")).startsWith(QStringLiteral("操作员“admin”正在另一台机器上使用本帐套")));
    EXPECT_TRUE(loginElsewhereText(QStringLiteral("admin")).contains(QStringLiteral("请用其他操作员登录，或先在那台机器上退出登录")));
    EXPECT_EQ(other.ask(QStringLiteral("login clerk2")), QStringLiteral("held clerk2"));
    EXPECT_EQ(login(QStringLiteral("clerk2")), loginElsewhereText(QStringLiteral("clerk2")));

    // this machine again as its own operator (a login, the lock screen): let in, held once
    EXPECT_EQ(login(QStringLiteral("admin")), QString());
    EXPECT_EQ(login(QStringLiteral("admin")), QString());
    EXPECT_EQ(other.ask(QStringLiteral("login admin")), refusedText(QStringLiteral("admin")));

    // a change of operator refused: admin stays held here
    EXPECT_EQ(login(QStringLiteral("clerk2")), loginElsewhereText(QStringLiteral("clerk2")));
    EXPECT_EQ(other.ask(QStringLiteral("login admin")), refusedText(QStringLiteral("admin")));
    // a change of operator that goes through lets admin go (one let-go frees it: never held twice)
    EXPECT_EQ(login(QStringLiteral("clerk3")), QString());
    EXPECT_EQ(other.ask(QStringLiteral("login admin")), QStringLiteral("held admin"));
    EXPECT_EQ(login(QStringLiteral("clerk2")), QString()) << "the other machine's change let clerk2 go";
    EXPECT_EQ(login(QStringLiteral("admin")), loginElsewhereText(QStringLiteral("admin")));

    // the other machine logs out
    EXPECT_EQ(other.ask(QStringLiteral("logout")), QStringLiteral("released"));
    EXPECT_EQ(login(QStringLiteral("admin")), QString());

    // the other machine holds clerk3 and is killed: its session goes, and the operator with it
    EXPECT_EQ(login(QStringLiteral("clerk2")), QString());
    EXPECT_EQ(other.ask(QStringLiteral("login clerk3")), QStringLiteral("held clerk3"));
    EXPECT_EQ(login(QStringLiteral("clerk3")), loginElsewhereText(QStringLiteral("clerk3")));
    other.kill();
    QElapsedTimer waited;
    waited.start();
    QString refused = login(QStringLiteral("clerk3"));
    while (!refused.isEmpty() && waited.elapsed() < 30000) {
        QThread::msleep(50);
        refused = login(QStringLiteral("clerk3"));
    }
    EXPECT_EQ(refused, QString()) << "the killed machine's operator is free";
}

// A file set is used by one machine: nothing is held, nobody refused.
TEST_F(OperatorHoldTest, AFileSetHoldsNothing)
{
    makeAccountDatabase(kAccountDbFile);
    F_DataModule()->connectAccountDb(kAccountDbFile);
    EXPECT_EQ(login(QStringLiteral("admin")), QString());
    EXPECT_EQ(login(QStringLiteral("admin")), QString());
    HoldPeer other(server().set(m_name));
    ASSERT_TRUE(other.ready()) << qPrintable(other.answer());
    EXPECT_EQ(other.ask(QStringLiteral("login admin")), QStringLiteral("held admin")) << "nothing of the file set's login on the server";
}

// The connection lost and connected again: the operator is held again on the new session, or,
// when another machine took the operator meanwhile, this machine is told once and its writes are
// refused (reads go on, for the login) until an operator logs in again.
TEST_F(OperatorHoldTest, AConnectionConnectedAgainHoldsItsOperatorOrStopsWriting)
{
    QStringList told;
    const TOperatorHoldLostHandler before = setOperatorHoldLostHandler([&told](const QString& text) { told << text; });
    struct Restore
    {
        TOperatorHoldLostHandler handler;
        ~Restore() { setOperatorHoldLostHandler(handler); }
    } restore{before};
    HoldPeer other(server().set(m_name));
    ASSERT_TRUE(other.ready()) << qPrintable(other.answer());
    // the server ends this machine's session (and waits until it is gone, its hold with it)
    const auto breakConnection = [this] {
        const QString pid = getSqlValue(QStringLiteral("select pg_backend_pid()"));
        server().adminSql(QStringLiteral("select pg_terminate_backend(%1,20000)").arg(pid));
    };

    ASSERT_EQ(login(QStringLiteral("admin")), QString());
    // nobody took admin meanwhile: held again by the next piece of work's new connection
    breakConnection();
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_admin")), QStringLiteral("3"));
    EXPECT_EQ(other.ask(QStringLiteral("login admin")), refusedText(QStringLiteral("admin")));
    EXPECT_TRUE(told.isEmpty());

    // another machine took admin meanwhile
    breakConnection();
    EXPECT_EQ(other.ask(QStringLiteral("login admin")), QStringLiteral("held admin"));
    const QString lost = operatorHoldLostText(QStringLiteral("admin"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_admin")), QStringLiteral("3")) << "reads go on";
    EXPECT_EQ(told, QStringList{lost}) << "told once, when found";
    EXPECT_TRUE(operatorHoldLost());
    const QString name = getSqlValue(QStringLiteral("select g_name from jxc_goods order by id limit 1"));
    const struct
    {
        const char* what;
        std::function<void()> write;
    } writes[] = {
        {"a statement", [] { execSql(QStringLiteral("update jxc_goods set g_name=g_name||'+'")); }},
        {"a transaction", [] {
             TransactionGuard tx;
             tx.commit();
         }},
        {"a prepared statement", [] { PreparedSql(QStringLiteral("delete from jxc_goods")).exec(); }},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        try {
            w.write();
            ADD_FAILURE() << "written";
        } catch (const DbError& e) {
            EXPECT_EQ(e.fault(), DbFault::Elsewhere);
            EXPECT_EQ(e.message(), lost);
        }
    }
    EXPECT_EQ(getSqlValue(QStringLiteral("select g_name from jxc_goods order by id limit 1")), name);
    EXPECT_EQ(told.size(), 1);
    EXPECT_TRUE(lost.contains(QStringLiteral("操作员“admin”已在另一台机器上登录本帐套")));
    EXPECT_TRUE(lost.contains(QStringLiteral("请重新登录")));

    // admin is still the other machine's; another operator logs in and works
    EXPECT_EQ(login(QStringLiteral("admin")), loginElsewhereText(QStringLiteral("admin")));
    EXPECT_TRUE(operatorHoldLost());
    EXPECT_EQ(login(QStringLiteral("clerk2")), QString());
    EXPECT_FALSE(operatorHoldLost());
    EXPECT_NO_THROW(execSql(QStringLiteral("update jxc_goods set g_name=g_name where id=0")));
    EXPECT_EQ(other.ask(QStringLiteral("login clerk2")), refusedText(QStringLiteral("clerk2")));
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
