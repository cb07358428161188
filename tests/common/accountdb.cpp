/*
 * Gives tests a new account database. A template is built once per process by createAllTables in a
 * temporary program folder, then copied as a file for each test or for makeAccountDatabase.
 * AccountDbTest connects the data module either to that copy or, on PostgreSQL, to a new database
 * made from the server's account template. It then logs in the seeded administrator in gSession
 * and loads the parameters, and TearDown drops every server database the test created. The free
 * helpers render rows as engine-neutral text, read a value from a copy of the file alone, and
 * create or drop triggers that make statements fail, in SQLite or plpgsql form.
 */
#include "common/accountdb.h"

#include "common/peermachine.h"
#include "common/pgproxy.h"
#include "common/pgserver.h"

#include "core/db/dbo.h"
#include "core/db/dialect.h"
#include "core/common/paths.h"
#include "core/db/schema.h"
#include "core/admin/session.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <memory>

namespace {

// The new database is made once per test process and copied for each test: making it hashes
// the administrator's password and writes some 55 tables, copying is a file copy.
QString templateDatabase()
{
    // Both are static, so the temporary folder lives for the whole process. A non-empty file means
    // the template already exists.
    static std::unique_ptr<QTemporaryDir> dir;
    static QString file;
    if (!file.isEmpty())
        return file;

    dir = std::make_unique<QTemporaryDir>();
    if (!dir->isValid())
        throw DbError(QStringLiteral("cannot make a temporary folder for the template database"));
    // The template is built at dir/data/kAccountDbFile, the same path returned at the end, so
    // data/ has to exist before connecting.
    QDir(dir->path()).mkpath(QStringLiteral("data"));

    TF_DataModule* dm = F_DataModule();
    // The current program folder and open account file are saved so that building the template
    // leaves the caller's state as it was. The folder is restored on the failure path too, before
    // rethrowing.
    const QString oldFolder = programFolder();
    const QString oldFile = dm->accountFile();
    setProgramFolder(dir->path());
    try {
        dm->connectAccountDb(kAccountDbFile);
        createAllTables();
        dm->closeAccountDb();
    } catch (...) {
        dm->closeAccountDb();
        setProgramFolder(oldFolder);
        throw;
    }
    setProgramFolder(oldFolder);
    // An empty oldFile means no account was open before, so nothing is reconnected.
    if (!oldFile.isEmpty())
        dm->connectAccountDb(oldFile);
    file = dir->path() + QStringLiteral("/data/") + kAccountDbFile;
    return file;
}

void copyOver(const QString& from, const QString& to)
{
    // QFile::copy does not overwrite an existing file, so the target goes first. The -wal and -shm
    // files of whatever database was there are removed so they do not sit beside the fresh copy.
    QFile::remove(to);
    QFile::remove(to + QStringLiteral("-wal"));
    QFile::remove(to + QStringLiteral("-shm"));
    if (!QFile::copy(from, to))
        throw DbError(QStringLiteral("cannot copy the template database to %1").arg(to));
    QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

void makeAccountDatabase(const QString& file)
{
    // A bare name such as "jxc2.mdb" goes through dataPath into data/ of the current program
    // folder. Anything containing '/' is used as given.
    const QString target = file.contains(QLatin1Char('/')) ? file : dataPath(file);
    copyOver(templateDatabase(), target);
}

void AccountDbTest::SetUp()
{
    ProgramFolderTest::SetUp();
    // When the server cannot run, GTEST_SKIP ends SetUp and the test is skipped with the reason.
    // m_serverDatabase stays empty, so TearDown drops nothing.
    if (testOnPostgres()) {
        TestPgServer& server = TestPgServer::instance();
        if (!server.available())
            GTEST_SKIP() << "PostgreSQL not available: " << qPrintable(server.reason());
        m_serverDatabase = server.createDatabase(server.accountTemplate());
        F_DataModule()->connectAccountServer(server.set(m_serverDatabase));
    } else {
        copyOver(templateDatabase(), accountDbPath());
        F_DataModule()->connectAccountDb(kAccountDbFile);
    }
    gSession.a_name = QStringLiteral("admin");
    gSession.r_sn = QStringLiteral("100001");
    gSession.zt_dbname = kAccountDbFile;
    // on PostgreSQL the session's set is the server set (its backups are pg_dump archives)
    gSession.zt_server = testOnPostgres() ? TestPgServer::instance().set(m_serverDatabase) : TServerSet();
    gSession.zt_name = QStringLiteral("总帐套");
    gSession.loggedIn = QStringLiteral("1");
    loadSystemParameters();
}

AccountDbTest::AccountDbTest() = default;
AccountDbTest::~AccountDbTest() = default;

void AccountDbTest::TearDown()
{
    m_commitLimit.reset();
    m_proxy.reset();
    // PostgreSQL refuses to drop a database that still has connections, so the account connection
    // is closed before the drops.
    if (!m_serverDatabase.isEmpty()) {
        if (F_DataModule())
            F_DataModule()->closeAccountDb();
        TestPgServer::instance().dropDatabase(m_serverDatabase);
        m_serverDatabase.clear();
        for (const QString& name : std::as_const(m_otherDatabases))
            TestPgServer::instance().dropDatabase(name);
        m_otherDatabases.clear();
    }
    ProgramFolderTest::TearDown();
}

void AccountDbTest::reconnectBooks()
{
    // The engine is chosen by whether SetUp recorded a server database.
    if (m_serverDatabase.isEmpty())
        F_DataModule()->connectAccountDb(kAccountDbFile);
    else
        F_DataModule()->connectAccountServer(TestPgServer::instance().set(m_serverDatabase));
}

TestPgProxy& AccountDbTest::throughProxy(int commitLimitMs)
{
    m_proxy = std::make_unique<TestPgProxy>(TestPgServer::instance().socketFolder());
    if (!m_proxy->listening())
        throw DbError(QStringLiteral("the stand-in network does not listen"));
    // The test database's settings are kept, but the host is replaced by the proxy's folder so the
    // connection goes through the proxy. The commit limit, like the proxy, lasts until TearDown or
    // until the next call replaces it.
    TServerSet set = TestPgServer::instance().set(m_serverDatabase);
    set.host = m_proxy->folder();
    F_DataModule()->connectAccountServer(set);
    m_commitLimit = std::make_unique<CommitLimitScope>(commitLimitMs);
    return *m_proxy;
}

void AccountDbTest::openSecondBooks(const QString& file)
{
    // On SQLite the file is overwritten by makeAccountDatabase and then connected. On a server a
    // new database is made and recorded in m_otherDatabases, so TearDown drops it as well.
    if (m_serverDatabase.isEmpty()) {
        makeAccountDatabase(file);
        F_DataModule()->connectAccountDb(file);
        return;
    }
    TestPgServer& server = TestPgServer::instance();
    const QString name = server.createDatabase(server.accountTemplate());
    m_otherDatabases << name;
    F_DataModule()->connectAccountServer(server.set(name));
}

QString rowsText(const QString& sql, const SqlArgs& args)
{
    QStringList rows;
    QSqlQuery q = selectRows(sql, args);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            if (v.isNull()) {
                cells << QString();
            } else if (v.typeId() == QMetaType::Double) {
                // Doubles use up to 15 significant digits. "5" becomes "5.0", "2.5" stays as it
                // is, and forms with 'e' or 'n' (inf, nan) are left alone.
                QString t = QString::number(v.toDouble(), 'g', 15);
                if (!t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e')) && !t.contains(QLatin1String("n")))
                    t += QStringLiteral(".0");
                cells << t;
            } else {
                cells << v.toString();
            }
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char(','));
}

QString AccountDbTest::accountDbPath() const
{
    return folder->file(QStringLiteral("data/") + kAccountDbFile);
}

std::unique_ptr<PeerMachine> AccountDbTest::startPeerMachine() const
{
    std::optional<TServerSet> server;
    if (!m_serverDatabase.isEmpty())
        server = TestPgServer::instance().set(m_serverDatabase);
    auto peer = std::make_unique<PeerMachine>(folder->path(), kAccountDbFile, server);
    EXPECT_TRUE(peer->ready()) << qPrintable(peer->error());
    return peer;
}

QString valueInFileAlone(const QString& dbPath, const QString& sql)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
    // copied by another process: a handle of the file opened and closed here would drop this
    // process's locks on it while the program still has it open
    if (!QFile::exists(dbPath) || QProcess::execute(QStringLiteral("cp"), {dbPath, copy}) != 0)
        return QStringLiteral("<no file>");
    ScopedSqliteConnection conn(copy, QStringLiteral("orv_file_alone"));
    if (!conn.isOpen())
        return QStringLiteral("<not open>");
    QSqlQuery q(conn.db());
    if (!q.exec(sql))
        return QStringLiteral("<error> ") + q.lastError().text();
    // A query that returns no row yields "<no row>". Otherwise only the first column of the first
    // row is read.
    const QString v = q.next() ? variantText(q.value(0)) : QStringLiteral("<no row>");
    q.finish();
    return v;
}

void openDrawingAccount(const QString& folder)
{
    QDir(folder).mkpath(QStringLiteral("data"));
    // The program folder must be set first, because makeAccountDatabase places a bare name under
    // data/ of the current folder.
    setProgramFolder(folder);
    setProductInfo();
    createDataModule();
    makeAccountDatabase(kAccountDbFile);
    F_DataModule()->connectAccountDb(kAccountDbFile);
    gSession.a_name = QStringLiteral("admin");
    gSession.r_sn = QStringLiteral("100001");
    gSession.loggedIn = QStringLiteral("1");
    loadSystemParameters();
}

void injectFault(const QString& name, const QString& event, const QString& table, const QString& condition,
                 const QString& message)
{
    // On SQLite this becomes one trigger with an optional WHEN. For example, name f1, event
    // "before insert", table jxc_tm and condition "new.tm_sl>5" give "create trigger f1 before
    // insert on jxc_tm when new.tm_sl>5 begin select raise(abort,'…'); end".
    if (!isPostgres(accountDb())) {
        const QString when = condition.isEmpty() ? QString() : QStringLiteral(" when ") + condition;
        execSql(QStringLiteral("create trigger %1 %2 on %3%4 begin select raise(abort,'%5'); end")
                    .arg(name, event, table, when, message));
        return;
    }
    // On PostgreSQL the condition moves into a row-level function named name_fn, and an empty
    // condition becomes true, so the statement always fails. When the condition is false the
    // function returns old for DELETE and new otherwise, so the row goes through unchanged.
    const QString test = condition.isEmpty() ? QStringLiteral("true") : condition;
    execSql(QStringLiteral("create function %1_fn() returns trigger language plpgsql as $$ begin if %2 then "
                           "raise exception '%3'; end if; if tg_op = 'DELETE' then return old; end if; return new; end $$")
                .arg(name, test, message));
    execSql(QStringLiteral("create trigger %1 %2 on %3 for each row execute function %1_fn()").arg(name, event, table));
}

void removeFault(const QString& name, const QString& table)
{
    // Only PostgreSQL needs the table: its DROP TRIGGER names the table, and the function is
    // dropped after the trigger that uses it.
    if (!isPostgres(accountDb())) {
        execSql(QStringLiteral("drop trigger %1").arg(name));
        return;
    }
    execSql(QStringLiteral("drop trigger %1 on %2").arg(name, table));
    execSql(QStringLiteral("drop function %1_fn()").arg(name));
}
