#include "common/pgserver.h"

#include "core/db/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

const QString kUser = QStringLiteral("orv");
volatile pid_t g_postmaster = 0;
char g_folder[256] = {0};

// A test killed by a signal still takes its server down (immediate shutdown) and its folder away
// (by a child, once the server is gone: only async-signal-safe calls here).
void stopOnSignal(int sig)
{
    if (g_postmaster > 0) {
        ::kill(g_postmaster, SIGQUIT);
        if (g_folder[0] && ::fork() == 0) {
            ::sleep(2);
            char* const argv[] = {const_cast<char*>("rm"), const_cast<char*>("-rf"), g_folder, nullptr};
            ::execv("/bin/rm", argv);
            ::_exit(0);
        }
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

struct Run
{
    bool ok = false;
    QString output;
};

Run run(const QString& program, const QStringList& args, bool asPostgres, int timeoutMs = 60000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (asPostgres)
        p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} + args);
    else
        p.start(program, args);
    Run r;
    if (!p.waitForStarted(10000)) {
        r.output = program + QStringLiteral(": ") + p.errorString();
        return r;
    }
    p.waitForFinished(timeoutMs);
    r.output = QString::fromLocal8Bit(p.readAll()).trimmed();
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return r;
}

} // namespace

bool testOnPostgres()
{
    return qgetenv("ORV_TEST_ENGINE") == "postgres";
}

TestPgServer& TestPgServer::instance()
{
    static TestPgServer server;
    return server;
}

TestPgServer::TestPgServer()
{
    start();
}

TestPgServer::~TestPgServer()
{
    stop();
}

void TestPgServer::start()
{
    m_bin = qEnvironmentVariable("ORV_PG_BINDIR", QStringLiteral("/usr/lib/postgresql/15/bin"));
    if (!QFile::exists(m_bin + QStringLiteral("/initdb"))) {
        m_reason = QStringLiteral("initdb not found in %1 (package postgresql-15 not installed)").arg(m_bin);
        return;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        m_reason = QStringLiteral("Qt's QPSQL driver is missing (package libqt6sql6-psql)");
        return;
    }
    // short: the socket's path must stay under 107 characters
    QTemporaryDir dir(QStringLiteral("/tmp/orvpg-XXXXXX"));
    if (!dir.isValid()) {
        m_reason = QStringLiteral("cannot make a temporary folder");
        return;
    }
    dir.setAutoRemove(false);
    m_base = dir.path();
    qstrncpy(g_folder, QFile::encodeName(m_base).constData(), sizeof g_folder);
    m_root = ::geteuid() == 0;
    if (m_root) {
        // initdb refuses to run as root
        const Run chown = run(QStringLiteral("chown"), {QStringLiteral("postgres:postgres"), m_base}, false);
        if (!chown.ok) {
            m_reason = QStringLiteral("cannot hand the folder to the postgres user: ") + chown.output;
            return;
        }
    }
    const QString data = m_base + QStringLiteral("/data");
    const Run init = run(m_bin + QStringLiteral("/initdb"),
                         {QStringLiteral("-D"), data, QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-U"), kUser,
                          QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-locale"), QStringLiteral("--no-sync")},
                         m_root);
    if (!init.ok) {
        m_reason = QStringLiteral("initdb failed: ") + init.output.right(400);
        return;
    }
    if (!startPostmaster()) {
        stop();
        return;
    }
    for (int sig : {SIGSEGV, SIGABRT, SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGBUS, SIGFPE})
        std::signal(sig, stopOnSignal);
    m_available = true;
}

bool TestPgServer::startPostmaster()
{
    const QString data = m_base + QStringLiteral("/data");
    const QString options = QStringLiteral("-k %1 -c listen_addresses='' -c fsync=off -c synchronous_commit=off "
                                           "-c full_page_writes=off -c max_connections=60")
                                .arg(m_base);
    const Run up = run(m_bin + QStringLiteral("/pg_ctl"),
                       {QStringLiteral("-D"), data, QStringLiteral("-l"), m_base + QStringLiteral("/server.log"), QStringLiteral("-w"),
                        QStringLiteral("-o"), options, QStringLiteral("start")},
                       m_root);
    if (!up.ok) {
        QFile log(m_base + QStringLiteral("/server.log"));
        log.open(QIODevice::ReadOnly);
        m_reason = QStringLiteral("the server did not start: ") + up.output.right(200) + QLatin1Char(' ') +
                   QString::fromLocal8Bit(log.readAll()).right(400);
        return false;
    }
    QFile pidFile(data + QStringLiteral("/postmaster.pid"));
    if (pidFile.open(QIODevice::ReadOnly))
        g_postmaster = static_cast<pid_t>(pidFile.readLine().trimmed().toLongLong());
    return true;
}

void TestPgServer::stopServerSoon(int delayMs)
{
    // the maintenance connection goes with the server
    if (QSqlDatabase::contains(QStringLiteral("orv_pg_admin"))) {
        QSqlDatabase::database(QStringLiteral("orv_pg_admin"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("orv_pg_admin"));
    }
    const QString data = m_base + QStringLiteral("/data");
    QString command = QStringLiteral("sleep %1; ").arg(delayMs / 1000.0);
    if (m_root)
        command += QStringLiteral("runuser -u postgres -- ");
    command += QStringLiteral("'%1/pg_ctl' -D '%2' -m immediate -w stop >/dev/null 2>&1").arg(m_bin, data);
    QProcess::startDetached(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
}

void TestPgServer::waitUntilDown()
{
    const QString pidFile = m_base + QStringLiteral("/data/postmaster.pid");
    // pg_ctl removes the pid file once the server is down
    for (int i = 0; i < 600 && QFile::exists(pidFile); ++i)
        ::usleep(50000);
}

void TestPgServer::stopServer()
{
    stopServerSoon(0);
    waitUntilDown();
}

void TestPgServer::restartServer()
{
    waitUntilDown();
    g_postmaster = 0;
    if (!startPostmaster())
        throw DbError(QStringLiteral("test cluster: ") + m_reason);
}

namespace {

// The server's main process and every process it started.
QList<pid_t> serverProcesses()
{
    QList<pid_t> pids;
    if (g_postmaster <= 0)
        return pids;
    pids << g_postmaster;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& e : entries) {
        bool ok = false;
        const pid_t pid = pid_t(e.toInt(&ok));
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(e));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (name) state ppid ...: the name may hold spaces, so read after its closing bracket
        const QByteArray line = stat.readAll();
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1 && rest[1].toLongLong() == g_postmaster)
            pids << pid;
    }
    return pids;
}

} // namespace

void TestPgServer::pauseServer()
{
    for (pid_t pid : serverProcesses())
        ::kill(pid, SIGSTOP);
}

void TestPgServer::resumeServer()
{
    for (pid_t pid : serverProcesses())
        ::kill(pid, SIGCONT);
}

void TestPgServer::stop()
{
    if (m_base.isEmpty())
        return;
    const QString data = m_base + QStringLiteral("/data");
    if (QFile::exists(data + QStringLiteral("/postmaster.pid")))
        run(m_bin + QStringLiteral("/pg_ctl"), {QStringLiteral("-D"), data, QStringLiteral("-m"), QStringLiteral("immediate"),
                                                 QStringLiteral("-w"), QStringLiteral("stop")},
            m_root);
    g_postmaster = 0;
    QDir(m_base).removeRecursively();
    m_base.clear();
    m_available = false;
}

TServerSet TestPgServer::set(const QString& database) const
{
    TServerSet s;
    s.host = m_base;
    s.port = 5432;
    s.database = database;
    s.user = kUser;
    return s;
}

bool TestPgServer::admin(const QString& sql, QString* error)
{
    const QString name = QStringLiteral("orv_pg_admin");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                       : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        if (!db.isOpen()) {
            db.setHostName(m_base);
            db.setPort(5432);
            db.setDatabaseName(QStringLiteral("postgres"));
            db.setUserName(kUser);
            db.open();
        }
        QSqlQuery q(db);
        ok = q.exec(sql);
        if (!ok && error)
            *error = q.lastError().text();
    }
    return ok;
}

QString TestPgServer::createDatabase(const QString& templateName)
{
    const QString name = QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(++m_serial);
    QString error;
    const QString sql = templateName.isEmpty() ? QStringLiteral("create database ") + name
                                               : QStringLiteral("create database %1 template %2").arg(name, templateName);
    if (!admin(sql, &error))
        throw DbError(QStringLiteral("cannot create the test database %1: %2").arg(name, error));
    return name;
}

void TestPgServer::dropDatabase(const QString& name)
{
    admin(QStringLiteral("drop database if exists %1 with (force)").arg(name));
}

QString TestPgServer::accountTemplate()
{
    if (!m_template.isEmpty())
        return m_template;
    const QString name = createDatabase();
    // made on a connection of its own name: the data module's connection is the test's
    const QString conn = QStringLiteral("orv_pg_template");
    {
        openPostgresConnection(conn, set(name));
        QSqlDatabase db = QSqlDatabase::database(conn, false);
        createEngineFunctions(db);
        for (const TTableDef& def : accountTables())
            createTable(def, db);
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    m_template = name;
    return m_template;
}

void TestPgServer::adminSql(const QString& sql)
{
    QString error;
    if (!admin(sql, &error))
        throw DbError(QStringLiteral("test cluster: %1: %2").arg(sql, error));
}

void TestPgServer::addPasswordRole(const QString& role, const QString& password)
{
    adminSql(QStringLiteral("drop role if exists %1").arg(role));
    adminSql(QStringLiteral("create role %1 login password '%2' in role %3").arg(role, password, kUser));
    // the first matching line of pg_hba.conf decides: this role must give its password
    const QString hba = m_base + QStringLiteral("/data/pg_hba.conf");
    QFile f(hba);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("test cluster: cannot read pg_hba.conf"));
    const QByteArray old = f.readAll();
    f.close();
    const QByteArray line = QStringLiteral("local all %1 scram-sha-256\n").arg(role).toUtf8();
    if (!old.contains(line)) {
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw DbError(QStringLiteral("test cluster: cannot write pg_hba.conf"));
        f.write(line + old);
        f.close();
    }
    adminSql(QStringLiteral("select pg_reload_conf()"));
    // the reload is asynchronous: wait until a login without the password is refused
    for (int i = 0; i < 100; ++i) {
        const QString probe = QStringLiteral("orv_pg_hba_probe");
        bool refused = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), probe);
            db.setHostName(m_base);
            db.setPort(5432);
            db.setDatabaseName(QStringLiteral("postgres"));
            db.setUserName(role);
            refused = !db.open();
            db.close();
        }
        QSqlDatabase::removeDatabase(probe);
        if (refused)
            return;
        ::usleep(50000);
    }
}

void TestPgServer::addPlainRole(const QString& role)
{
    adminSql(QStringLiteral("drop role if exists %1").arg(role));
    adminSql(QStringLiteral("create role %1 login nocreatedb").arg(role));
}
