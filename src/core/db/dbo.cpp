#include "core/db/dbo.h"

#include "core/db/transactioncheck.h"

#include "core/ledger/bookscheck.h"
#include "core/admin/rights.h"

#include "core/db/dialect.h"
#include "core/common/numbertext.h"
#include "core/common/paths.h"
#include "core/common/prompt.h"
#include "core/db/serverwatch.h"
#include "core/db/sqlquery.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlField>
#include <QSet>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QStorageInfo>
#include <QThread>

#include <cmath>
#include <optional>
#include <utility>
#include <filesystem>

namespace {

const QString kDetail = QStringLiteral("\r\n\r\n详细信息：");

QString explained(DbFault fault, const QString& raw)
{
    const QString text = dbFaultText(fault);
    // a message that carries the explanation already (passed on from an earlier error) keeps it once
    return text.isEmpty() || raw.contains(text) ? raw : text + kDetail + raw;
}

// SQLite tells a write that found no room while a file is opened (the log index or the log made
// beside it) as an I/O error. A disk with less room than this left is full for the books, and
// is told so rather than as a failing disk.
constexpr qint64 kFullDiskBytes = 1024 * 1024;

// Bytes left on the disk of path (-1 when that cannot be told).
qint64 bytesLeft(const QString& path)
{
    const QStorageInfo disk(QFileInfo(path).absolutePath());
    return disk.isValid() && disk.isReady() ? disk.bytesAvailable() : -1;
}

// The detail of a write that found the disk of path full, in the user's words (SQLite's own text
// would say "disk I/O error", which is not what happened).
QString fullDiskDetail(const QString& path)
{
    return QStringLiteral("数据库文件 %1 所在的磁盘只剩 %2 KB 可用空间，数据无法写入磁盘。")
        .arg(QDir::toNativeSeparators(path))
        .arg(std::max<qint64>(0, bytesLeft(path)) / 1024);
}

// A disk or write failure on a disk with no room left is a full disk; its detail is then told in
// Chinese too.
DbFault diskFullOr(DbFault fault, const QString& path, QString* detail)
{
    if (fault != DbFault::IoError && fault != DbFault::Unreadable && fault != DbFault::DiskFull)
        return fault;
    const qint64 left = bytesLeft(path);
    if (left < 0 || left >= kFullDiskBytes)
        return fault;
    *detail = fullDiskDetail(path);
    return DbFault::DiskFull;
}

} // namespace

DbError::DbError(const QString& message) : DbError(sqliteFaultOfText(message), explained(sqliteFaultOfText(message), message))
{
    m_written = false;
}

DbError::DbError(DbFault fault, const QString& message, const QString& file)
    : std::runtime_error(message.toStdString()), m_message(message), m_fault(fault), m_file(file)
{
}

namespace {

// The end of the first line of a failed statement that no rule of ours explains.
const QString kNotDone = QStringLiteral("时数据库出错，本次操作没有完成。");

// What the user was doing when a statement failed, as its first word says.
QString failedOperation(const QString& statement)
{
    const QString t = statement.trimmed();
    qsizetype n = 0;
    while (n < t.size() && t.at(n).isLetter())
        ++n;
    const QString verb = t.left(n).toLower();
    if (verb == QLatin1String("select") || verb == QLatin1String("with") || verb == QLatin1String("pragma"))
        return QStringLiteral("读取数据");
    if (verb == QLatin1String("insert"))
        return QStringLiteral("写入数据");
    if (verb == QLatin1String("update"))
        return QStringLiteral("修改数据");
    if (verb == QLatin1String("delete"))
        return QStringLiteral("删除数据");
    return QStringLiteral("处理数据");
}

// Such a failure is told as what was being done and that it was not done, in Chinese; the
// engine's own text and the statement are the detail only.
DbError unexpectedFailure(const QString& engineText, const QString& statement)
{
    const QString raw = statement.isEmpty() ? engineText : engineText + QStringLiteral("\n") + statement;
    return DbError(DbFault::General, failedOperation(statement) + kNotDone + kDetail + raw);
}

} // namespace

DbFault sqliteFaultOfText(const QString& text)
{
    const QString t = text.toLower();
    if (t.contains(QLatin1String("database is locked")) || t.contains(QLatin1String("database table is locked")))
        return DbFault::Busy;
    if (t.contains(QLatin1String("attempt to write a readonly database")))
        return DbFault::ReadOnly;
    if (t.contains(QLatin1String("database or disk is full")))
        return DbFault::DiskFull;
    if (t.contains(QLatin1String("disk i/o error")))
        return DbFault::IoError;
    if (t.contains(QLatin1String("database disk image is malformed")))
        return DbFault::Damaged;
    if (t.contains(QLatin1String("file is not a database")) || t.contains(QLatin1String("file is encrypted or is not a database")))
        return DbFault::NotADatabase;
    if (t.contains(QLatin1String("unable to open database file")))
        return DbFault::Unreadable;
    return DbFault::General;
}

namespace {

// A server's SQLSTATE (five characters; SQLite's codes have at most four digits).
DbFault serverFault(const QString& state)
{
    if (state == QLatin1String("55P03") || state == QLatin1String("40P01") || state == QLatin1String("40001"))
        return DbFault::Busy; // lock not available, deadlock, serialization failure
    if (state == QLatin1String("53100"))
        return DbFault::DiskFull;
    if (state == QLatin1String("25006"))
        return DbFault::ReadOnly;
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")))
        return DbFault::Unreachable; // the connection or the server went away
    return DbFault::General;
}

} // namespace

DbFault sqliteFault(const QSqlError& error)
{
    if (error.nativeErrorCode().size() == 5)
        return serverFault(error.nativeErrorCode());
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    if (ok) {
        switch (code) {
        case 5: // SQLITE_BUSY
        case 6: // SQLITE_LOCKED
            return DbFault::Busy;
        case 8: // SQLITE_READONLY
            return DbFault::ReadOnly;
        case 10: // SQLITE_IOERR
            return DbFault::IoError;
        case 11: // SQLITE_CORRUPT
            return DbFault::Damaged;
        case 13: // SQLITE_FULL
            return DbFault::DiskFull;
        case 14: // SQLITE_CANTOPEN
            return DbFault::Unreadable;
        case 26: // SQLITE_NOTADB
            return DbFault::NotADatabase;
        default:
            break;
        }
    }
    return sqliteFaultOfText(error.text());
}

QString dbFaultText(DbFault fault)
{
    switch (fault) {
    case DbFault::Busy:
        return QStringLiteral("数据库正忙：其他操作员或程序正在写入数据，等待超时，本次操作没有完成。请稍后再试。");
    case DbFault::ReadOnly:
        return QStringLiteral("无法写入数据库：数据库文件是只读的，或所在的文件夹、磁盘不允许写入，本次操作没有完成。");
    case DbFault::DiskFull:
        return QStringLiteral("磁盘空间已满，数据无法写入，本次操作没有完成。请清理磁盘空间后再试。");
    case DbFault::IoError:
        return QStringLiteral("读写数据库文件时发生磁盘错误（I/O 错误），本次操作没有完成。请检查磁盘或网络连接后再试。");
    case DbFault::Damaged:
        return QStringLiteral("数据库文件已损坏，无法正常读写。请不要继续录入，尽快从备份文件恢复数据。");
    case DbFault::NotADatabase:
        return QStringLiteral("数据库文件已损坏或不是数据库文件，无法读取。请从备份文件恢复数据。");
    case DbFault::Unreadable:
        return QStringLiteral("无法打开数据库文件：文件不存在、没有读写权限或磁盘已断开，本次操作没有完成。");
    case DbFault::Empty:
        return QStringLiteral("数据库文件是空文件（0 字节），其中没有任何数据。请从备份文件恢复数据。");
    case DbFault::Foreign:
        return QStringLiteral("该文件不是本系统的帐套数据库。");
    case DbFault::Unbalanced:
        return QStringLiteral("帐套数据库中的帐目对不上，数据可能已损坏。请从备份文件恢复数据。");
    case DbFault::Unreachable:
        return QStringLiteral("无法连接数据库服务器：服务器没有响应或网络已断开，本次操作没有完成。");
    case DbFault::Refused:
        return QStringLiteral("数据库服务器拒绝了登录的用户名或密码，本次操作没有完成。");
    case DbFault::Elsewhere:
        return QStringLiteral("该操作员已在另一台机器上登录本帐套，本机不能再以该操作员保存或修改数据，本次操作没有完成。请重新登录。");
    case DbFault::General:
        break;
    }
    return {};
}

QString dbFileFaultText(DbFault fault, const QString& path, const QString& detail)
{
    const QString file = QDir::toNativeSeparators(path);
    const QString untouched = QStringLiteral("系统没有打开它，也没有对它作任何改动。");
    const QString restore = QStringLiteral("请从备份恢复该文件：把最近的备份文件（.DAT）复制为该文件后再使用。");
    QString text;
    switch (fault) {
    case DbFault::Busy:
        text = QStringLiteral("数据库文件 %1 正被其他程序占用，暂时无法打开。\r\n\r\n"
                              "文件本身没有问题，也没有被改动。请等其他程序完成当前的操作（或退出）后再试。")
                   .arg(file);
        break;
    case DbFault::NotADatabase:
        text = QStringLiteral("文件 %1 不是可以识别的数据库文件（文件头不对），它可能已损坏，或被其他文件覆盖。\r\n\r\n")
                   .arg(file) +
               untouched + QStringLiteral("\r\n\r\n") + restore;
        break;
    case DbFault::Damaged:
        text = QStringLiteral("数据库文件 %1 已损坏，其中的数据无法正常读取。\r\n\r\n").arg(file) + untouched +
               QStringLiteral("\r\n\r\n") + restore;
        break;
    case DbFault::Foreign:
        text = QStringLiteral("文件 %1 是一个数据库，但不是本系统的帐套数据库（其中没有本系统的数据表）。\r\n\r\n").arg(file) +
               untouched + QStringLiteral("\r\n\r\n请确认是否放错了文件；") + restore;
        break;
    case DbFault::Unbalanced:
        text = QStringLiteral("数据库文件 %1 中的帐目对不上，不能作为帐套使用。\r\n\r\n").arg(file) + untouched +
               QStringLiteral("\r\n\r\n") + restore;
        break;
    case DbFault::Empty:
        text = QStringLiteral("数据库文件 %1 是空文件（0 字节），其中没有任何数据，它可能在复制或写入时被截断。\r\n\r\n"
                              "系统没有打开它，也没有用新建的空帐套代替它。\r\n\r\n")
                   .arg(file) +
               restore;
        break;
    case DbFault::Unreadable:
        text = QStringLiteral("无法读取数据库文件 %1：没有读取它的权限，或它不是普通文件。\r\n\r\n"
                              "请检查该文件及其所在文件夹的权限。")
                   .arg(file);
        break;
    case DbFault::ReadOnly:
        text = QStringLiteral("数据库文件 %1 是只读的（或它所在的文件夹、磁盘不允许写入），系统无法在其中保存数据。\r\n\r\n"
                              "请取消该文件的只读属性，或检查文件夹的写入权限后再试。")
                   .arg(file);
        break;
    case DbFault::DiskFull:
        text = QStringLiteral("磁盘空间已满，无法打开数据库文件 %1。请清理磁盘空间后再试。").arg(file);
        break;
    case DbFault::IoError:
        text = QStringLiteral("读取数据库文件 %1 时发生磁盘错误（I/O 错误）。请检查磁盘或网络连接后再试。").arg(file);
        break;
    case DbFault::Unreachable:
    case DbFault::Refused:
    case DbFault::Elsewhere:
    case DbFault::General:
        return detail.isEmpty() ? QStringLiteral("无法打开数据库文件 %1").arg(file)
                                : QStringLiteral("无法打开数据库文件 %1：%2").arg(file, detail);
    }
    if (!detail.isEmpty())
        text += kDetail + detail;
    return text;
}

namespace {

// Connections whose server went away, by name; connected again before their next piece of work.
QSet<QString> g_lostConnections;
// Shared queries of the account connection that were open when it was lost: read again once it
// is back (kept over attempts that find the server still away).
QSet<TSharedQuery*> g_listsToReread;
// Transactions open per connection (TransactionGuard).
QHash<QString, int> g_depth;
int g_savepointSerial = 0;

// A server session: its process and the process's start (epoch seconds as the server writes them).
struct TServerProcess
{
    qint64 pid = 0;
    QString started;
    bool isNull() const { return pid == 0; }
};
// The session of the account connection now (null on a file set or when none is open).
TServerProcess g_accountProcess;
// Sessions of the account connection that were lost, with the server they were on: ended at the
// program's next reach of that server.
struct TVanishedSession
{
    TServerSet set;
    TServerProcess process;
};
QList<TVanishedSession> g_vanished;

bool sameServerDatabase(const TServerSet& a, const TServerSet& b)
{
    return a.host == b.host && a.port == b.port && a.database == b.database;
}

// The session of the account connection is gone from the program's side: the server may keep it.
void noteVanishedAccountSession()
{
    if (g_accountProcess.isNull())
        return;
    if (TF_DataModule* dm = F_DataModule(); dm && !dm->accountServer().database.isEmpty())
        g_vanished << TVanishedSession{dm->accountServer(), g_accountProcess};
    g_accountProcess = {};
}

// The logged-in operator's hold on a server set (holdOperator).
struct TOperatorHold
{
    TServerSet set;
    QString name;       // "" when no operator is to hold the set
    qint64 id = 0;      // the key held
    bool held = false;  // the account connection's session holds it now
    bool lost = false;  // another machine took it while this one was away
};
TOperatorHold g_hold;

TOperatorHoldLostHandler& holdLostHandler()
{
    static TOperatorHoldLostHandler handler;
    return handler;
}

DbError holdLostError()
{
    return DbError(DbFault::Elsewhere, operatorHoldLostText(g_hold.name));
}

// Something to do before a statement (beforeStatement): the common case asks nothing more.
bool sessionWorkPending()
{
    return !g_lostConnections.isEmpty() || !g_vanished.isEmpty() || g_hold.lost || (!g_hold.name.isEmpty() && !g_hold.held);
}

DbError lostConnectionError()
{
    return DbError(DbFault::Unreachable, dbFaultText(DbFault::Unreachable));
}

// The name of the connection a driver belongs to ("" when none).
QString connectionOfDriver(const QSqlDriver* driver)
{
    if (!driver)
        return {};
    for (const QString& name : QSqlDatabase::connectionNames()) {
        if (QSqlDatabase::database(name, false).driver() == driver)
            return name;
    }
    return {};
}

// True when the connection to a server broke. The server's SQLSTATE says so when it said goodbye
// (08..., 57P..); libpq tells a connection that it found closed without a state, in the user's
// language, so the connection is asked: a statement that fails without a state again means the
// connection is gone (one that is only inside a failed transaction answers with a state).
bool serverConnectionLost(const QSqlError& error, const QSqlDriver* driver)
{
    if (!driver || driver->dbmsType() != QSqlDriver::PostgreSQL)
        return false;
    const QString state = error.nativeErrorCode();
    if (state.size() == 5)
        return serverFault(state) == DbFault::Unreachable;
    const QString name = connectionOfDriver(driver);
    if (name.isEmpty())
        return false;
    QSqlQuery probe(QSqlDatabase::database(name, false));
    if (probe.exec(QStringLiteral("select 1")))
        return false;
    const QString probeState = probe.lastError().nativeErrorCode();
    return probeState.size() != 5 || serverFault(probeState) == DbFault::Unreachable;
}

} // namespace

bool isReadStatement(const QString& sql)
{
    const QStringView t = QStringView(sql).trimmed();
    return t.startsWith(QLatin1String("select"), Qt::CaseInsensitive)
           && (t.size() == 6 || t.at(6).isSpace() || t.at(6) == QLatin1Char('*'));
}

bool resumeToReadAgain(const QString& connectionName, const QString& sql, int cutBefore)
{
    // Only a connection found broken outside a transaction, and not cut because the server went
    // silent (that was waited for long enough already); a write is never sent a second time.
    if (connectionName.isEmpty() || !isConnectionLost(connectionName) || g_depth.value(connectionName) > 0
        || serverWaitsCut() != cutBefore || !isReadStatement(sql))
        return false;
    resumeLostConnection(connectionName);
    return true;
}

DbError sqlFailure(const QSqlError& error, const QString& statement)
{
    const DbFault fault = sqliteFault(error);
    if (fault == DbFault::Unreachable)
        return lostConnectionError();
    if (fault == DbFault::General)
        return unexpectedFailure(error.text(), statement);
    const QString raw = statement.isEmpty() ? error.text() : error.text() + QStringLiteral("\n") + statement;
    return DbError(fault, explained(fault, raw));
}

DbError sqlFailure(const QSqlQuery& query, const QString& statement)
{
    const QSqlError error = query.lastError();
    // a write to a file on a full disk: told as a full disk, in Chinese throughout
    if (const DbFault fault = sqliteFault(error); fault == DbFault::IoError || fault == DbFault::DiskFull) {
        const QSqlDriver* driver = query.driver();
        const QString name = connectionOfDriver(driver);
        if (driver && driver->dbmsType() == QSqlDriver::SQLite && !name.isEmpty()) {
            const QString path = QSqlDatabase::database(name, false).databaseName();
            QString detail;
            if (diskFullOr(fault, path, &detail) == DbFault::DiskFull && !detail.isEmpty())
                return DbError(DbFault::DiskFull, dbFaultText(DbFault::DiskFull) + kDetail + detail);
        }
    }
    if (serverConnectionLost(error, query.driver())) {
        // only the account connection is connected again; the others are opened for one piece
        // of work (some under a fixed name that the next one reuses) and go with it
        if (connectionOfDriver(query.driver()) == kConnAccount) {
            g_lostConnections.insert(kConnAccount);
            noteVanishedAccountSession();
        }
        return lostConnectionError();
    }
    return sqlFailure(error, statement);
}

bool isConnectionLost(const QString& connectionName)
{
    return g_lostConnections.contains(connectionName);
}

void resumeLostConnection(const QString& connectionName)
{
    if (g_lostConnections.isEmpty() || !g_lostConnections.contains(connectionName))
        return;
    // The transaction the loss ended is gone on the server; nothing of it is sent again.
    if (g_depth.value(connectionName) > 0)
        throw lostConnectionError();
    TF_DataModule* dm = F_DataModule();
    if (connectionName != kConnAccount || !dm || dm->accountServer().database.isEmpty())
        throw lostConnectionError();
    dm->reopenAccountServer();
}

void beforeStatement(const QString& connectionName, const QString& sql)
{
    if (!sessionWorkPending())
        return;
    if (!g_lostConnections.isEmpty())
        resumeLostConnection(connectionName);
    if (connectionName != kConnAccount)
        return;
    // what a lost session left is settled once the server is reached again (usually right at the
    // new connection; here when that could not be finished then)
    if ((!g_vanished.isEmpty() || (!g_hold.name.isEmpty() && !g_hold.held && !g_hold.lost)) && g_depth.value(kConnAccount) == 0)
        settleAccountSession();
    if (g_hold.lost) {
        const QStringView t = QStringView(sql).trimmed();
        const bool reads = isReadStatement(sql) || t.startsWith(QLatin1String("with"), Qt::CaseInsensitive);
        if (!reads)
            throw holdLostError();
    }
}

// ---------------------------------------------------------------------------------------------
// Server sessions: their settings, the lost ones ended, the operator's hold

namespace {

int g_idleLimitMs = 60000;

// Runs sql with values on q, within by; false when it failed (q tells why).
bool askServer(QSqlQuery& q, const QString& sql, const QVariantList& values, const QDeadlineTimer& by)
{
    const TServerWait wait(q.driver(), by);
    q.finish();
    // a statement without values goes as it stands (a server prepares no "set")
    if (values.isEmpty())
        return q.exec(sql);
    if (!q.prepare(sql))
        return false;
    for (const QVariant& v : values)
        q.addBindValue(v);
    return q.exec();
}

// The settings of a new session on a server, and the session's process. A server that refuses
// the settings in one statement gets them one at a time (what it refuses stays as it was).
TServerProcess setUpServerSession(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    TServerProcess process;
    const QDeadlineTimer noLimit(QDeadlineTimer::Forever);
    if (askServer(q, serverSessionSetupSql(), {QString::number(g_idleLimitMs)}, noLimit) && q.next()) {
        const int fields = q.record().count();
        process.pid = q.value(fields - 2).toLongLong();
        process.started = q.value(fields - 1).toString();
        q.finish();
        return process;
    }
    for (const auto& [name, value] : serverSessionSettings(g_idleLimitMs)) {
        askServer(q, QStringLiteral("select set_config(?,?,false)"), {name, value}, noLimit);
        q.finish();
    }
    if (askServer(q, QStringLiteral("select pg_backend_pid(),extract(epoch from backend_start)::text from pg_stat_activity "
                                    "where pid=pg_backend_pid()"),
                  {}, noLimit)
        && q.next()) {
        process.pid = q.value(0).toLongLong();
        process.started = q.value(1).toString();
    }
    q.finish();
    return process;
}

enum class SessionEnd { Gone, StillThere, Unreachable };

// Ends the session that session (a condition of the dialect's) and who name on db's server, when
// it still runs, and waits (until by, at most waitMs) for it to be gone: its transaction is rolled
// back and its locks let go. A session that cannot be ended by this role is left to the server's
// own limits (Gone).
SessionEnd endServerSession(const QSqlDatabase& db, const QString& session, const QVariantList& who, const QDeadlineTimer& by,
                            qint64 waitMs)
{
    QSqlQuery q(db);
    const auto failed = [&q] { return sqlFailure(q).fault() == DbFault::Unreachable ? SessionEnd::Unreachable : SessionEnd::Gone; };
    if (!askServer(q, endServerSessionSql(session), who, by))
        return failed();
    const bool wasThere = q.next();
    q.finish();
    if (!wasThere)
        return SessionEnd::Gone;
    QDeadlineTimer wait(waitMs);
    if (!by.isForever() && by.deadline() < wait.deadline())
        wait = by;
    for (;;) {
        if (!askServer(q, serverSessionAliveSql(session), who, by))
            return failed();
        const bool alive = q.next();
        q.finish();
        if (!alive)
            return SessionEnd::Gone;
        if (wait.hasExpired())
            return SessionEnd::StillThere;
        QThread::msleep(20);
    }
}

// The operator's key: the id of the operator's row (names compared as the program compares them);
// 0 when there is none, nullopt when the server did not answer (why is left in *error).
std::optional<qint64> operatorKey(const QSqlDatabase& db, const QString& name, const QDeadlineTimer& by, DbError* error = nullptr)
{
    QSqlQuery q(db);
    if (!askServer(q, QStringLiteral("select min(id) from jxc_admin where ") + sameTextSql(QStringLiteral("a_name"), SqlEngine::Postgres),
                   {name}, by)) {
        const DbError failed = sqlFailure(q);
        if (error)
            *error = failed;
        return std::nullopt;
    }
    const qint64 id = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    return id;
}

// Takes the hold with the key on db's session: true when held now, nullopt when the server did
// not answer (why is left in *error).
std::optional<bool> takeHold(const QSqlDatabase& db, qint64 id, const QDeadlineTimer& by, DbError* error = nullptr)
{
    QSqlQuery q(db);
    if (!askServer(q, takeOperatorHoldSql(), {id, id}, by) || !q.next()) {
        const DbError failed = sqlFailure(q);
        if (error)
            *error = failed;
        return std::nullopt;
    }
    const bool taken = q.value(0).toBool();
    q.finish();
    return taken;
}

// waitMs: how long a lost session that was told to end is waited for (it usually goes at once).
void settleAccountSession(const QDeadlineTimer& by, int waitMs)
{
    TF_DataModule* dm = F_DataModule();
    if (!dm || !dm->accountConnected() || isConnectionLost(kConnAccount) || g_depth.value(kConnAccount) > 0)
        return;
    const TServerSet set = dm->accountServer();
    if (set.database.isEmpty())
        return;
    const QSqlDatabase db = dm->ADOConn();
    // the program's own lost sessions of this server first: one of them may hold the writer lock
    // or the operator's hold
    bool left = false;
    for (qsizetype i = 0; i < g_vanished.size();) {
        if (!sameServerDatabase(g_vanished.at(i).set, set)) {
            ++i;
            continue;
        }
        const TServerProcess& p = g_vanished.at(i).process;
        switch (endServerSession(db, sessionByStartSql(), {p.pid, p.started}, by, waitMs)) {
        case SessionEnd::Gone:
            g_vanished.removeAt(i);
            break;
        case SessionEnd::StillThere:
            left = true;
            ++i;
            break;
        case SessionEnd::Unreachable:
            return; // the connection broke again: its next piece of work connects again
        }
    }
    if (left || g_hold.name.isEmpty() || g_hold.held || g_hold.lost || !sameServerDatabase(g_hold.set, set))
        return;
    const std::optional<qint64> key = operatorKey(db, g_hold.name, by);
    if (!key)
        return;
    const qint64 id = *key;
    if (id == 0) {
        g_hold.name.clear(); // no such operator in these books any more: nothing to hold
        return;
    }
    const std::optional<bool> taken = takeHold(db, id, by);
    if (!taken)
        return;
    if (*taken) {
        g_hold.id = id;
        g_hold.held = true;
        return;
    }
    g_hold.lost = true;
    if (const TOperatorHoldLostHandler& handler = holdLostHandler())
        handler(operatorHoldLostText(g_hold.name));
}

} // namespace

int serverIdleLimit()
{
    return g_idleLimitMs;
}

void setServerIdleLimit(int ms)
{
    g_idleLimitMs = ms;
}

void liftIdleLimit(const QSqlDatabase& db)
{
    const QString name = db.connectionName();
    if (!db.isOpen() || !isPostgres(db) || g_depth.value(name) == 0 || isConnectionLost(name))
        return;
    QSqlQuery q(db);
    // a failure is the transaction's own (it fails at its next statement)
    askServer(q, liftIdleLimitSql(), {}, QDeadlineTimer(QDeadlineTimer::Forever));
    q.finish();
}

void liftIdleLimits()
{
    for (auto it = g_depth.cbegin(); it != g_depth.cend(); ++it) {
        if (it.value() > 0)
            liftIdleLimit(QSqlDatabase::database(it.key(), false));
    }
}

void settleAccountSession()
{
    // at a new connection a session told to end is waited for a few seconds; later, a moment
    settleAccountSession(QDeadlineTimer(QDeadlineTimer::Forever), 500);
}

int vanishedSessionsLeft()
{
    return int(g_vanished.size());
}

bool holdOperator(const QString& operatorName)
{
    TF_DataModule* dm = F_DataModule();
    if (!dm || !dm->accountConnected() || dm->accountServer().database.isEmpty()) {
        // a file set is used by one machine: nothing to hold (a server set's hold went with its connection)
        g_hold = {};
        return true;
    }
    beforeStatement(kConnAccount, QStringLiteral("select"));
    const TServerSet set = dm->accountServer();
    const QSqlDatabase db = dm->ADOConn();
    const QDeadlineTimer noLimit(QDeadlineTimer::Forever);
    DbError failed(DbFault::Unreachable, dbFaultText(DbFault::Unreachable));
    const std::optional<qint64> key = operatorKey(db, operatorName, noLimit, &failed);
    if (!key)
        throw failed;
    const qint64 id = *key;
    if (id == 0)
        return true;
    const std::optional<bool> taken = takeHold(db, id, noLimit, &failed);
    if (!taken)
        throw failed;
    if (!*taken)
        return false;
    // the operator held before on this session is let go only now: a refusal changes nothing
    if (g_hold.held && g_hold.id != id && sameServerDatabase(g_hold.set, set)) {
        QSqlQuery q(db);
        askServer(q, releaseOperatorHoldSql(), {g_hold.id, g_hold.id}, noLimit);
        q.finish();
    }
    g_hold = TOperatorHold{set, operatorName, id, true, false};
    return true;
}

void releaseOperatorHold()
{
    TF_DataModule* dm = F_DataModule();
    if (g_hold.held && dm && dm->accountConnected() && sameServerDatabase(g_hold.set, dm->accountServer())
        && !isConnectionLost(kConnAccount) && g_depth.value(kConnAccount) == 0) {
        QSqlQuery q(dm->ADOConn());
        askServer(q, releaseOperatorHoldSql(), {g_hold.id, g_hold.id}, QDeadlineTimer(QDeadlineTimer::Forever));
        q.finish();
    }
    g_hold = {};
}

bool operatorHoldLost()
{
    return g_hold.lost;
}

QString operatorHoldLostText(const QString& operatorName)
{
    return QStringLiteral("与数据库服务器的连接中断期间，操作员“%1”已在另一台机器上登录本帐套，同一个操作员不可以同时在不同的机器上登录。\r\n\r\n"
                          "本机不能再以该操作员保存或修改数据，请重新登录：用其他操作员登录，或先在那台机器上退出登录后再登录。")
        .arg(operatorName);
}

TOperatorHoldLostHandler setOperatorHoldLostHandler(TOperatorHoldLostHandler handler)
{
    return std::exchange(holdLostHandler(), std::move(handler));
}

// ---------------------------------------------------------------------------------------------
// Shared queries

TSharedQuery::TSharedQuery(const QString& name, QObject* parent) : QSqlQueryModel(parent), m_name(name)
{
}

void TSharedQuery::setSql(const QString& sql, const SqlArgs& args)
{
    close();
    m_readFailed = false;
    m_sql = sql;
    m_args = args;
}

void TSharedQuery::open(bool fetchAll)
{
    m_readFailed = false;
    try {
        read(fetchAll);
    } catch (const DbError&) {
        m_active = false;
        m_readFailed = true;
        clear(); // the views see the list empty and not read
        throw;
    }
}

void TSharedQuery::read(bool fetchAll)
{
    QSqlQuery q(accountDb());
    q.setForwardOnly(false);
    runQuery(q, m_sql, m_args);
    // A statement left part-way through keeps the connection reading the file as it was when
    // the list opened: other operators' saved work stays invisible and this program's next
    // write transaction is refused ("database is locked"). The rows are read into the query's
    // cache at once, which ends the statement; the view still takes them from there as needed.
    bool read = false;
    {
        const TServerWait wait(q.driver());
        read = q.last();
    }
    if (!read && q.lastError().isValid())
        throw sqlFailure(q, m_sql);
    setQuery(std::move(q));
    if (lastError().isValid())
        throw sqlFailure(lastError());
    m_active = true;
    if (fetchAll) {
        while (canFetchMore())
            fetchMore();
    }
}

void TSharedQuery::close()
{
    if (m_active)
        clear();
    m_active = false;
}

void TSharedQuery::refresh()
{
    open();
}

QVariant TSharedQuery::value(int row, const QString& field) const
{
    const int col = record().indexOf(field);
    if (col < 0 || row < 0)
        return {};
    return record(row).value(col);
}

QString TSharedQuery::text(int row, const QString& field) const
{
    return variantText(value(row, field));
}

// ---------------------------------------------------------------------------------------------
// Data module

namespace {

TF_DataModule* g_dm = nullptr;

// The options of a server set's connection. Every statement planned with its values: a statement
// kept prepared (a list's page, read again for every page) would otherwise get a plan for any
// values after a few runs, and for a period's dates that plan reads the whole period off the date
// index each time.
QString accountServerOptions(int connectTimeoutSec = 10)
{
    return serverConnectionOptions(connectTimeoutSec) + QStringLiteral(";options=-cplan_cache_mode=force_custom_plan");
}

// libpq's connect time-out is in whole seconds, and never less than two.
constexpr qint64 kShortestConnectMs = 2000;

// Queries opened with a fixed text as they stand.
const QHash<QString, QString>& fixedQueries()
{
    static const QHash<QString, QString> q = {
        {QStringLiteral("ADOQueryGoodsClass"), QStringLiteral("select * from jxc_goodsclass order by gc_key")},
        {QStringLiteral("ADOQueryGoodsClass2"), QStringLiteral("select * from jxc_goodsclass where gc_pid<>0 order by gc_key")},
        {QStringLiteral("Q_GCSpxs"), QStringLiteral("select * from jxc_goodsclass where gc_pid<>0 order by gc_key")},
        {QStringLiteral("Q_GoodsClassXsth"), QStringLiteral("select * from jxc_goodsclass where gc_pid<>0 order by gc_key")},
        {QStringLiteral("Q_GClass5"), QStringLiteral("select * from jxc_goodsclass order by gc_key")},
        {QStringLiteral("Q_GClassA"), QStringLiteral("select * from jxc_goodsclass order by gc_key")},
        {QStringLiteral("Q_Color"), QStringLiteral("select * from jxc_color order by id desc")},
        {QStringLiteral("Q_Dw"), QStringLiteral("select * from jxc_dw order by id desc")},
        {QStringLiteral("Q_Hjxx"), QStringLiteral("select * from jxc_hjxx order by id ")},
        {QStringLiteral("Q_GhsType"), QStringLiteral("select * from jxc_ghstype order by id")},
        {QStringLiteral("Q_Zone"), QStringLiteral("select * from jxc_zone order by id")},
        {QStringLiteral("Q_Admin"), QStringLiteral("select a.*,b.r_name from jxc_admin a,jxc_role b where a.r_sn=b.r_sn order by a.id")},
        {QStringLiteral("Q_Role"), QStringLiteral("select * from jxc_role order by id")},
        {QStringLiteral("Q_Dept"), QStringLiteral("select * from jxc_dept order by id")},
        {QStringLiteral("Q_Tm"), QStringLiteral("select a.*,b.g_name,g_sptm,g_sj from jxc_tm a,jxc_goods b where a.g_sn=b.g_sn order by a.id")},
        {QStringLiteral("Q_Goods8"), QStringLiteral("select g_sn,g_name,g_jm,g_sptm,g_sj from jxc_goods where g_sn<>'00000000' and g_jy=0 and g_sptm<>'' order by g_sn")},
    };
    return q;
}

} // namespace

TF_DataModule::TF_DataModule() = default;

TF_DataModule::~TF_DataModule()
{
    g_listsToReread.clear();
    closeShared();
    dropCachedStatements(kConnAccount);
    dropCachedStatements(kConnRegistry);
    qDeleteAll(m_queries);
    m_queries.clear();
    m_tmp.reset();
    m_tmp2.reset();
    m_select.reset();
    m_tmpZT.reset();
    for (const QString& name : {kConnAccount, kConnRegistry}) {
        if (QSqlDatabase::contains(name)) {
            {
                QSqlDatabase db = QSqlDatabase::database(name, false);
                checkpointDatabase(db);
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        }
    }
}

QSqlDatabase TF_DataModule::ADOConn() const
{
    return QSqlDatabase::database(kConnAccount, false);
}

QSqlDatabase TF_DataModule::ADOConnZT() const
{
    return QSqlDatabase::database(kConnRegistry, false);
}

QSqlQuery& TF_DataModule::QueryTmp()
{
    if (!m_tmp) {
        m_tmp = std::make_unique<QSqlQuery>(ADOConn());
        m_tmp->setForwardOnly(true);
    }
    return *m_tmp;
}

QSqlQuery& TF_DataModule::QueryTmp2()
{
    if (!m_tmp2) {
        m_tmp2 = std::make_unique<QSqlQuery>(ADOConn());
        m_tmp2->setForwardOnly(true);
    }
    return *m_tmp2;
}

QSqlQuery& TF_DataModule::QuerySelect()
{
    if (!m_select)
        m_select = std::make_unique<QSqlQuery>(ADOConn());
    return *m_select;
}

QSqlQuery& TF_DataModule::QueryTmpZT()
{
    if (!m_tmpZT) {
        m_tmpZT = std::make_unique<QSqlQuery>(ADOConnZT());
        m_tmpZT->setForwardOnly(true);
    }
    return *m_tmpZT;
}

TSharedQuery* TF_DataModule::query(const QString& name)
{
    auto it = m_queries.find(name);
    if (it != m_queries.end())
        return it.value();
    auto* q = new TSharedQuery(name);
    const auto fixed = fixedQueries().find(name);
    if (fixed != fixedQueries().end())
        q->setSql(fixed.value());
    m_queries.insert(name, q);
    return q;
}

bool TF_DataModule::hasQuery(const QString& name) const
{
    return m_queries.contains(name);
}

void TF_DataModule::closeShared()
{
    for (TSharedQuery* q : std::as_const(m_queries))
        q->close();
}

void TF_DataModule::connectAccountDb(const QString& file, TOpenCheck check)
{
    closeAccountDb();
    const TBooksCheck unbalanced = openSqliteConnection(kConnAccount, dataPath(file), accountDbRequiredTables(), check);
    m_accountFile = file;
    if (!unbalanced.ok()) {
        // The entry has a limited length: what was found goes in shortened to what fits, never
        // cut off in the middle of a finding.
        const QString head = QStringLiteral("帐目对不上时仍打开了帐套数据库 data/%1（上次没有正常关闭）：").arg(file);
        writeLog(head + unbalanced.findingsIn(kLogNoteLength - head.size()));
    }
}

void TF_DataModule::connectAccountServer(const TServerSet& set, const QString& password)
{
    // A server that is down, a refused login or a database that is not ours must leave the set
    // that is open as it is: the set is tried on a connection of its own first.
    const QString probe = QStringLiteral("orv_server_probe");
    openPostgresConnection(probe, set, password, accountDbRequiredTables());
    {
        QSqlDatabase db = QSqlDatabase::database(probe, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(probe);
    closeAccountDb();
    openPostgresConnection(kConnAccount, set, password, accountDbRequiredTables());
    m_accountServer = set;
    m_accountPassword = password;
    // what an earlier session of the program on this set left, and the operator's hold there
    settleAccountSession(QDeadlineTimer(QDeadlineTimer::Forever), 5000);
}

void TF_DataModule::reopenAccountServer(const QDeadlineTimer& by)
{
    // An attempt that could not end by the time given is not begun.
    int connectTimeoutSec = 10;
    if (!by.isForever()) {
        const qint64 left = by.remainingTime();
        if (left < kShortestConnectMs)
            throw DbError(DbFault::Unreachable, dbFaultText(DbFault::Unreachable));
        connectTimeoutSec = int(std::min<qint64>(connectTimeoutSec, left / 1000));
    }
    // While the server is still away the lists on the screen keep the rows they show: a
    // connection of its own is tried first, and only a server that answers it has them let go.
    {
        const QString probe = QStringLiteral("orv_reopen_probe");
        try {
            openPostgresConnection(probe, m_accountServer, m_accountPassword, {}, connectTimeoutSec);
        } catch (const DbError&) {
            QSqlDatabase::removeDatabase(probe);
            throw DbError(DbFault::Unreachable, dbFaultText(DbFault::Unreachable));
        }
        QSqlDatabase::database(probe, false).close();
        QSqlDatabase::removeDatabase(probe);
    }
    // The statements prepared on the broken connection are freed while it is still the broken
    // one (and no transaction is open): on the new connection they do not exist, and freeing one
    // there inside a transaction would fail that transaction.
    dropCachedStatements(kConnAccount);
    for (std::unique_ptr<QSqlQuery>* q : {&m_tmp, &m_tmp2, &m_select}) {
        if (*q) {
            const bool forwardOnly = (*q)->isForwardOnly();
            **q = QSqlQuery(ADOConn()); // the same object: callers may hold a reference to it
            (*q)->setForwardOnly(forwardOnly);
        }
    }
    for (TSharedQuery* q : std::as_const(m_queries)) {
        if (q->isActive()) {
            g_listsToReread.insert(q);
            q->close();
        }
    }
    // the server may keep the old session (a network that dropped it silently): it is ended below
    noteVanishedAccountSession();
    g_hold.held = false;
    QSqlDatabase db = ADOConn();
    db.close();
    if (!m_accountPassword.isEmpty())
        db.setPassword(m_accountPassword);
    db.setConnectOptions(accountServerOptions(connectTimeoutSec));
    const bool opened = db.open();
    db.setConnectOptions(accountServerOptions());
    db.setPassword(QString());
    if (!opened)
        throw DbError(DbFault::Unreachable, dbFaultText(DbFault::Unreachable));
    g_accountProcess = setUpServerSession(db);
    g_lostConnections.remove(kConnAccount);
    settleAccountSession(by, 5000);
    // the lists that showed rows show them again, read on the new connection
    const QSet<TSharedQuery*> shown = std::exchange(g_listsToReread, {});
    for (TSharedQuery* q : shown) {
        try {
            q->open();
        } catch (const DbError&) {
            q->close();
        }
    }
}

void TF_DataModule::closeAccountDb()
{
    closeShared();
    dropCachedStatements(kConnAccount);
    m_tmp.reset();
    m_tmp2.reset();
    m_select.reset();
    if (QSqlDatabase::contains(kConnAccount)) {
        {
            QSqlDatabase db = QSqlDatabase::database(kConnAccount, false);
            checkpointDatabase(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(kConnAccount);
    }
    m_accountFile.clear();
    m_accountServer = TServerSet();
    m_accountPassword.clear();
    // a closed session ends on the server with its hold (a lost one stays noted for its server)
    g_accountProcess = {};
    g_hold.held = false;
    g_lostConnections.remove(kConnAccount);
    g_listsToReread.clear();
}

bool TF_DataModule::accountConnected() const
{
    return QSqlDatabase::contains(kConnAccount) && ADOConn().isOpen();
}

void TF_DataModule::connectRegistryDb()
{
    closeRegistryDb();
    openSqliteConnection(kConnRegistry, dataPath(kRegistryDbFile));
}

void TF_DataModule::closeRegistryDb()
{
    m_tmpZT.reset();
    dropCachedStatements(kConnRegistry);
    if (QSqlDatabase::contains(kConnRegistry)) {
        {
            QSqlDatabase db = QSqlDatabase::database(kConnRegistry, false);
            checkpointDatabase(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(kConnRegistry);
    }
}

bool TF_DataModule::registryConnected() const
{
    return QSqlDatabase::contains(kConnRegistry) && ADOConnZT().isOpen();
}

TF_DataModule* F_DataModule()
{
    return g_dm;
}

void createDataModule()
{
    if (!g_dm)
        g_dm = new TF_DataModule;
}

void destroyDataModule()
{
    delete g_dm;
    g_dm = nullptr;
}

QSqlDatabase accountDb()
{
    return QSqlDatabase::database(kConnAccount, false);
}

QSqlDatabase registryDb()
{
    return QSqlDatabase::database(kConnRegistry, false);
}

bool checkpointPassive(const QSqlDatabase& db)
{
    if (!db.isOpen() || isPostgres(db))
        return false;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("pragma wal_checkpoint(PASSIVE)")) || !q.next())
        return false;
    const bool complete = q.value(0).toInt() == 0 && q.value(1).toInt() == q.value(2).toInt();
    q.finish();
    return complete;
}

bool checkpointDatabase(const QSqlDatabase& db)
{
    if (!db.isOpen() || isPostgres(db))
        return false;
    QSqlQuery q(db);
    // The answer is (busy, log pages, pages folded in); busy 0 means the whole log went in.
    if (!q.exec(QStringLiteral("pragma wal_checkpoint(TRUNCATE)")) || !q.next())
        return false;
    const bool complete = q.value(0).toInt() == 0;
    q.finish();
    return complete;
}

namespace {

int g_busyTimeout = 10000;
int g_writeWait = 30000;

QString busyOption()
{
    return QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(g_busyTimeout);
}

void closeConnection(const QString& connName)
{
    QSqlDatabase db = QSqlDatabase::database(connName, false);
    db.close();
}

[[noreturn]] void refuseFile(const QString& connName, DbFault fault, const QString& path, const QString& detail = {})
{
    closeConnection(connName);
    QString told = detail;
    fault = diskFullOr(fault, path, &told);
    throw DbError(fault, dbFileFaultText(fault, path, told), path);
}

} // namespace

int sqliteBusyTimeout()
{
    return g_busyTimeout;
}

void setSqliteBusyTimeout(int ms)
{
    g_busyTimeout = ms;
}

int writeBusyWait()
{
    return g_writeWait;
}

void setWriteBusyWait(int ms)
{
    g_writeWait = ms;
}

const QStringList& accountDbRequiredTables()
{
    static const QStringList tables = {QStringLiteral("jxc_xtcs"),  QStringLiteral("jxc_admin"),     QStringLiteral("jxc_role"),
                                       QStringLiteral("jxc_company"), QStringLiteral("jxc_goods"),   QStringLiteral("jxc_goodslist"),
                                       QStringLiteral("jxc_ysyfk"), QStringLiteral("jxc_jhd")};
    return tables;
}

bool isDatabaseOpenHere(const QString& path)
{
    const std::filesystem::path wanted(QFile::encodeName(path).toStdString());
    for (const QString& name : QSqlDatabase::connectionNames()) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!db.isValid() || !db.isOpen() || db.driverName() != QLatin1String("QSQLITE"))
            continue;
        std::error_code ec;
        if (std::filesystem::equivalent(wanted, std::filesystem::path(QFile::encodeName(db.databaseName()).toStdString()), ec))
            return true;
    }
    return false;
}

namespace {

// The first bytes of a file that no connection of this process has open. On Linux closing any
// descriptor of a file drops every POSIX lock the process holds on it; with no connection of
// ours on the file there is none to lose, and the damaged file is not handed to SQLite (which
// may delete the log beside a file whose header it cannot read).
bool hasSqliteHeader(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

// Asked when the set's own file, left by an unclean end, is whole but its ledgers do not add up:
// a fault of the books check must not lock a business out of its own books. No keeps it closed.
// findings: what does not add up (the file is the set's own, not a copy from elsewhere).
bool openUnbalancedAnyway(const QString& path, const QString& findings)
{
    return askYesNoDestructive(
        QStringLiteral("数据库文件 %1 上次没有正常关闭（程序异常退出、被强行结束或断电），系统检查了整个文件："
                       "数据库文件本身完好，但帐目对不上：\r\n\r\n%2\r\n\r\n"
                       "是否仍然打开该帐套？\r\n\r\n"
                       "选择“是”将打开帐套，并在操作日志中记下这次打开，请尽快核对上面所说的帐目；"
                       "选择“否”不打开它，也不对它作任何改动，可以从备份恢复。")
            .arg(QDir::toNativeSeparators(path), findings),
        kTitleAsk);
}

// The catalogue of a database file read on a read-only connection of its own: a file that is
// refused is neither written, nor checkpointed, nor has its log removed. Throws the refusal.
// Returns the check of ledgers that do not add up when the user chose to open the file anyway
// (a sound one otherwise).
TBooksCheck checkDatabaseFile(const QString& path, const QStringList& requiredTables, TOpenCheck check)
{
    const QStringList sides = {QStringLiteral("-wal"), QStringLiteral("-shm")};
    QStringList existed;
    for (const QString& side : sides) {
        if (QFileInfo::exists(path + side))
            existed << side;
    }
    DbFault fault = DbFault::General;
    QString detail;
    bool stopped = false;
    TBooksCheck unbalanced;
    {
        ScopedSqliteConnection conn(path, QStringLiteral("orv_opencheck"), true);
        if (!conn.isOpen()) {
            fault = DbFault::Unreadable;
            detail = conn.error();
        } else {
            QSqlQuery q(conn.db());
            QStringList tables;
            if (!q.exec(QStringLiteral("select name from sqlite_master where type='table'"))) {
                fault = sqliteFault(q.lastError());
                detail = q.lastError().text();
                if (fault == DbFault::General)
                    fault = DbFault::Damaged;
            } else {
                while (q.next())
                    tables << q.value(0).toString().toLower();
            }
            q.finish();
            if (fault == DbFault::General && !requiredTables.isEmpty() && !tables.isEmpty()) {
                QStringList missing;
                for (const QString& t : requiredTables) {
                    if (!tables.contains(t.toLower()))
                        missing << t;
                }
                if (!missing.isEmpty()) {
                    fault = DbFault::Foreign;
                    detail = QStringLiteral("缺少数据表 ") + missing.join(QStringLiteral("、"));
                }
            }
            // The whole file and its books: damage anywhere, or ledgers that do not add up (a file
            // torn by a crash), is told now, not at the first statement that happens to read it.
            if (fault == DbFault::General && check == TOpenCheck::Full && !tables.isEmpty()) {
                const TBooksCheck books = requiredTables.isEmpty() ? TBooksCheck() : checkBooks(conn.db());
                switch (books.status) {
                case TBooksCheck::Status::Sound:
                    break;
                case TBooksCheck::Status::Damaged:
                    fault = DbFault::Damaged;
                    detail = books.problem;
                    break;
                case TBooksCheck::Status::Unbalanced:
                    // the set's own file after an unclean end: what was found, without the
                    // surmise about a copy taken from elsewhere
                    fault = DbFault::Unbalanced;
                    detail = books.findingsText();
                    unbalanced = books;
                    break;
                case TBooksCheck::Status::Stopped:
                    stopped = true;
                    break;
                }
            }
        }
    }
    if (stopped)
        throw DbError(DbFault::General,
                      QStringLiteral("已停止检查数据库文件 %1，系统没有打开它。下次打开时会重新检查。").arg(QDir::toNativeSeparators(path)),
                      path);
    // A read-only connection cannot play back a journal left by a crashed writer and says
    // "read-only": that is for the real connection to do, not a reason to refuse.
    if (fault == DbFault::General || fault == DbFault::ReadOnly)
        return {};
    // Asked with the check's connection closed: nothing holds the file while the user decides.
    if (fault == DbFault::Unbalanced && openUnbalancedAnyway(path, detail))
        return unbalanced;
    // The check's connection may have made the log index (and an empty log) beside a file it
    // refuses; what it made goes again, what was there stays.
    for (const QString& side : sides) {
        const QFileInfo fi(path + side);
        if (!existed.contains(side) && fi.exists() && (side == QLatin1String("-shm") || fi.size() == 0))
            QFile::remove(path + side);
    }
    fault = diskFullOr(fault, path, &detail);
    throw DbError(fault, dbFileFaultText(fault, path, detail), path);
}

} // namespace

bool isSqliteFile(const QString& path)
{
    const QFileInfo fi(path);
    if (!fi.isFile() || fi.size() == 0)
        return false;
    if (!isDatabaseOpenHere(path))
        return hasSqliteHeader(path);
    // A file this program has open is asked through SQLite, which keeps one set of locks per file
    // for all connections of the process and closes a descriptor only when none holds a lock.
    ScopedSqliteConnection conn(path, QStringLiteral("orv_check"));
    if (!conn.isOpen())
        return false;
    QSqlQuery q(conn.db());
    const bool ok = q.exec(QStringLiteral("select count(*) from sqlite_master")) && q.next();
    q.finish();
    return ok;
}

TBooksCheck openSqliteConnection(const QString& connName, const QString& path, const QStringList& requiredTables, TOpenCheck check)
{
    // statements prepared on an earlier connection of this name belong to a closed driver
    dropCachedStatements(connName);
    // What can be told without SQLite.
    const QFileInfo fi(path);
    if (fi.exists()) {
        if (!fi.isFile() || !fi.isReadable())
            throw DbError(DbFault::Unreadable, dbFileFaultText(DbFault::Unreadable, path), path);
        if (fi.size() == 0)
            throw DbError(DbFault::Empty, dbFileFaultText(DbFault::Empty, path), path);
        if (!isDatabaseOpenHere(path) && !hasSqliteHeader(path))
            throw DbError(DbFault::NotADatabase, dbFileFaultText(DbFault::NotADatabase, path), path);
        if (!fi.isWritable())
            throw DbError(DbFault::ReadOnly, dbFileFaultText(DbFault::ReadOnly, path), path);
    }
    // The write-ahead log and its index are made beside the file.
    const QFileInfo folder(fi.absolutePath());
    if (folder.isDir() && !folder.isWritable())
        throw DbError(DbFault::ReadOnly, dbFileFaultText(DbFault::ReadOnly, path), path);
    // Busy, damaged, not one of ours: told before the file is opened for writing.
    TBooksCheck openedUnbalanced;
    if (fi.exists())
        openedUnbalanced = checkDatabaseFile(path, requiredTables, check);

    // a name last used for a server set is made again for the file
    if (QSqlDatabase::contains(connName) && QSqlDatabase::database(connName, false).driverName() != QLatin1String("QSQLITE"))
        QSqlDatabase::removeDatabase(connName);
    {
        QSqlDatabase db = QSqlDatabase::contains(connName) ? QSqlDatabase::database(connName, false)
                                                           : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connName);
        db.close();
        db.setDatabaseName(path);
        db.setConnectOptions(busyOption());
        if (!db.open()) {
            const DbFault f = sqliteFault(db.lastError());
            refuseFile(connName, f == DbFault::General ? DbFault::Unreadable : f, path, db.lastError().text());
        }
        QSqlQuery q(db);
        // A file that changed since the check (or another program's lock taken meanwhile) fails here.
        if (!q.exec(QStringLiteral("select count(*) from sqlite_master"))) {
            const QSqlError err = q.lastError();
            q.finish();
            const DbFault f = sqliteFault(err);
            refuseFile(connName, f == DbFault::General ? DbFault::Damaged : f, path, err.text());
        }
        q.finish();
        if (!q.exec(QStringLiteral("pragma journal_mode=WAL"))) {
            const QSqlError err = q.lastError();
            q.finish();
            const DbFault f = sqliteFault(err);
            if (f != DbFault::General)
                refuseFile(connName, f, path, err.text());
        }
        q.finish();
        q.exec(QStringLiteral("pragma synchronous=FULL"));
        q.finish();
        // Once emptied by a checkpoint, the log goes back to this size: a large piece of work (or
        // one that filled the disk) does not leave a log as large as itself behind.
        q.exec(QStringLiteral("pragma journal_size_limit=%1").arg(kWalSizeLimit));
        q.finish();
        // A larger page cache keeps a back-dated recompute of a long ledger in memory.
        q.exec(QStringLiteral("pragma cache_size=-32768"));
        q.finish();
    }
    return openedUnbalanced;
}

QString TServerSet::display() const
{
    return QStringLiteral("%1:%2/%3").arg(host).arg(port).arg(database);
}

namespace {

// libpq tells its failures in English text only.
DbFault serverOpenFault(const QString& text)
{
    const QString t = text.toLower();
    if (t.contains(QLatin1String("password")) || t.contains(QLatin1String("authentication"))
        || (t.contains(QLatin1String("role")) && t.contains(QLatin1String("does not exist")))
        || t.contains(QLatin1String("permission denied")) || t.contains(QLatin1String("not permitted to log in")))
        return DbFault::Refused;
    return DbFault::Unreachable;
}

} // namespace

QString dbServerFaultText(DbFault fault, const TServerSet& set, const QString& detail)
{
    const QString server = QStringLiteral("%1:%2").arg(set.host).arg(set.port);
    const QString untouched = QStringLiteral("系统没有对帐套作任何改动。");
    QString text;
    switch (fault) {
    case DbFault::Refused:
        text = QStringLiteral("数据库服务器 %1 拒绝了用户 %2 的登录：密码不对，或该用户无权使用数据库 %3。\r\n\r\n")
                   .arg(server, set.user, set.database) +
               untouched + QStringLiteral("请输入正确的密码（或在密码文件 ~/.pgpass 中设置）后再试。");
        break;
    case DbFault::Foreign:
        text = QStringLiteral("服务器 %1 上的数据库 %2 不是本系统的帐套数据库（其中没有本系统的数据表）。\r\n\r\n")
                   .arg(server, set.database) +
               untouched + QStringLiteral("请确认帐套的数据库名是否填错。");
        break;
    default:
        text = QStringLiteral("无法连接数据库服务器 %1 上的帐套数据库 %2：服务器没有启动、网络不通，或服务器上没有这个数据库。\r\n\r\n")
                   .arg(server, set.database) +
               untouched + QStringLiteral("请确认服务器已启动、地址和端口无误后再试。");
        break;
    }
    if (!detail.isEmpty())
        text += kDetail + detail;
    return text;
}

void openPostgresConnection(const QString& connName, const TServerSet& set, const QString& password,
                            const QStringList& requiredTables, int connectTimeoutSec)
{
    dropCachedStatements(connName); // as for a file
    const auto refuse = [&](DbFault fault, const QString& detail) {
        closeConnection(connName);
        throw DbError(fault, dbServerFaultText(fault, set, detail));
    };
    {
        if (QSqlDatabase::contains(connName))
            QSqlDatabase::removeDatabase(connName);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connName);
        if (!db.isValid())
            refuse(DbFault::Unreachable, QStringLiteral("QPSQL driver missing (libqt6sql6-psql)"));
        db.setHostName(set.host);
        db.setPort(set.port);
        db.setDatabaseName(set.database);
        db.setUserName(set.user);
        // Without a password libpq reads its own password file.
        if (!password.isEmpty())
            db.setPassword(password);
        db.setConnectOptions(accountServerOptions(connectTimeoutSec));
        const bool opened = db.open();
        db.setConnectOptions(accountServerOptions());
        if (!opened) {
            const QString detail = db.lastError().text();
            refuse(serverOpenFault(detail), detail);
        }
        // A password given here is not kept on the connection object any longer than the login.
        db.setPassword(QString());
        const TServerProcess process = setUpServerSession(db);
        if (connName == kConnAccount)
            g_accountProcess = process;
        QSqlQuery q(db);
        if (!requiredTables.isEmpty()) {
            int tables = 0;
            QStringList missing;
            if (q.exec(tableCountSql(SqlEngine::Postgres)) && q.next())
                tables = q.value(0).toInt();
            q.finish();
            if (tables > 0) {
                for (const QString& t : requiredTables) {
                    if (!tableExists(t, db))
                        missing << t;
                }
            }
            if (!missing.isEmpty()) {
                q = QSqlQuery();
                refuse(DbFault::Foreign, QStringLiteral("缺少数据表：") + missing.join(QStringLiteral("、")));
            }
        }
    }
}

ScopedSqliteConnection::ScopedSqliteConnection(const QString& path, const QString& namePrefix, bool readOnly)
{
    static QAtomicInt serial;
    m_name = QStringLiteral("%1_%2").arg(namePrefix).arg(serial.fetchAndAddRelaxed(1));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;") + busyOption() : busyOption());
    m_open = db.open();
    if (!m_open)
        m_error = db.lastError().text();
}

ScopedSqliteConnection::~ScopedSqliteConnection()
{
    dropCachedStatements(m_name);
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

// ---------------------------------------------------------------------------------------------
// Helpers

QString variantText(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::Double)
        return numberText(v.toDouble());
    return v.toString();
}

bool isNumberValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

QString numberText(double value)
{
    return positionalNumberText(value);
}

namespace {

TStatementWatcher& statementWatcher()
{
    static TStatementWatcher watcher;
    return watcher;
}

} // namespace

TStatementWatcher setStatementWatcher(TStatementWatcher watcher)
{
    return std::exchange(statementWatcher(), std::move(watcher));
}

void watchStatement(const QString& sql)
{
    if (const TStatementWatcher& w = statementWatcher())
        w(sql);
}

void runQuery(QSqlQuery& q, const QString& text, const SqlArgs& args)
{
    watchStatement(text);
    q.finish();
    if (sessionWorkPending())
        beforeStatement(connectionOfDriver(q.driver()), text);
    const QString sql = engineSql(text, sqlEngine(q));
    const auto run = [&q, &sql, &args] {
        const TServerWait wait(q.driver());
        if (args.isEmpty()) {
            if (!q.exec(sql))
                throw sqlFailure(q, sql);
            return;
        }
        if (!q.prepare(sql))
            throw sqlFailure(q, sql);
        const SqlEngine engine = sqlEngine(q);
        for (const QVariant& a : args)
            q.addBindValue(boundValue(a, engine));
        if (!q.exec())
            throw sqlFailure(q, sql);
    };
    const int cutBefore = serverWaitsCut();
    try {
        run();
    } catch (const DbError&) {
        // a read on a connection that broke while idle (the server restarted) is read again once
        // on a new one before anything is told
        const QString conn = connectionOfDriver(q.driver());
        if (!resumeToReadAgain(conn, text, cutBefore))
            throw;
        const bool forwardOnly = q.isForwardOnly();
        q = QSqlQuery(QSqlDatabase::database(conn, false));
        q.setForwardOnly(forwardOnly);
        run();
    }
}

QSqlQuery selectRows(const QString& sql, const SqlArgs& args, const QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    runQuery(q, sql, args);
    return q;
}

void setQuerySql(TSharedQuery* q, const QString& sql, const SqlArgs& args)
{
    q->setSql(sql, args);
}

void openQuery(TSharedQuery* q, const QString& sql, const SqlArgs& args)
{
    q->setSql(sql, args);
    q->open();
}

void openQuery(const QString& queryName, const QString& sql, const SqlArgs& args)
{
    openQuery(F_DataModule()->query(queryName), sql, args);
}

static QVariant firstValue(QSqlQuery& q, const QString& sql, const SqlArgs& args)
{
    runQuery(q, sql, args);
    QVariant v;
    if (q.next())
        v = q.value(0);
    q.finish();
    return v;
}

QVariant getSqlVariant(const QString& sql, const SqlArgs& args)
{
    return firstValue(F_DataModule()->QueryTmp(), sql, args);
}

QString getSqlValue(const QString& sql, const SqlArgs& args)
{
    return variantText(getSqlVariant(sql, args));
}

double getSqlDouble(const QString& sql, const SqlArgs& args)
{
    return getSqlVariant(sql, args).toDouble();
}

QString getSqlValueZT(const QString& sql, const SqlArgs& args)
{
    return variantText(firstValue(F_DataModule()->QueryTmpZT(), sql, args));
}

int execSql(const QString& sql, const SqlArgs& args)
{
    QSqlQuery& q = F_DataModule()->QueryTmp();
    runQuery(q, sql, args);
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

int execSqlZT(const QString& sql, const SqlArgs& args)
{
    QSqlQuery& q = F_DataModule()->QueryTmpZT();
    runQuery(q, sql, args);
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

QSqlQuery& openSelect(const QString& sql, const SqlArgs& args)
{
    QSqlQuery& q = F_DataModule()->QuerySelect();
    runQuery(q, sql, args);
    return q;
}

qint64 lastInsertId()
{
    return getSqlValue(isPostgres(accountDb()) ? QStringLiteral("select lastval()") : QStringLiteral("select last_insert_rowid()"))
        .toLongLong();
}

void dropTableIfExists(const QString& table)
{
    try {
        execSql(QStringLiteral("drop table if exists ") + table);
    } catch (const DbError&) {
        // a table in use or missing is no error here
    }
}

bool existsValue(const QString& table, const QString& column, const QVariant& value)
{
    return !getSqlValue(QStringLiteral("select id from %1 where %2=? order by id desc limit 1").arg(table, column), {value}).isEmpty();
}

QString getFirstId(const QString& table, const QString& column, const QVariant& value)
{
    return getSqlValue(QStringLiteral("select id from %1 where %2=? order by id limit 1").arg(table, column), {value});
}

bool tableExists(const QString& table, const QSqlDatabase& db)
{
    QSqlQuery q(db);
    runQuery(q, tableExistsSql(sqlEngine(db)), {table});
    return q.next();
}

QStringList tableColumns(const QString& table, const QSqlDatabase& db)
{
    QStringList cols;
    QSqlQuery q(db);
    runQuery(q, tableColumnsSql(sqlEngine(db)), {table});
    while (q.next())
        cols << q.value(0).toString();
    return cols;
}

bool columnExists(const QString& table, const QString& column, const QSqlDatabase& db)
{
    for (const QString& c : tableColumns(table, db)) {
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Transactions


namespace {

int g_idleFoldDelay = 2000;
// File connections with commits not yet folded into their files.
QSet<QString> g_unfolded;

void foldUnfoldedLogs();

QTimer* idleFoldTimer()
{
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, [] { foldUnfoldedLogs(); });
    }
    return timer;
}

// The logs of the connections that committed since; a connection inside a transaction now waits
// for the next quiet moment.
void foldUnfoldedLogs()
{
    bool again = false;
    for (const QString& name : std::exchange(g_unfolded, {})) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!db.isOpen())
            continue;
        if (g_depth.value(name) > 0) {
            g_unfolded.insert(name);
            again = true;
            continue;
        }
        checkpointPassive(db);
    }
    if (again)
        idleFoldTimer()->start(g_idleFoldDelay);
}

// After a commit on a file: the log is folded in once nothing more is written for a moment. Only
// the program's own thread has the timer (and the event loop that runs it).
void foldWhenIdle(const QSqlDatabase& db)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread() || isPostgres(db))
        return;
    g_unfolded.insert(db.connectionName());
    idleFoldTimer()->start(g_idleFoldDelay);
}

} // namespace

int idleFoldDelay()
{
    return g_idleFoldDelay;
}

void setIdleFoldDelay(int ms)
{
    g_idleFoldDelay = ms;
}

bool writeTransactionOpen()
{
    for (auto it = g_depth.cbegin(); it != g_depth.cend(); ++it) {
        if (it.value() > 0)
            return true;
    }
    return false;
}

namespace {

// The write lock of a new transaction. While others hold it, each attempt waits the connection's
// busy timeout; after writeBusyWait() the user is asked whether to wait on. Nothing has been
// written yet, so giving up loses nothing: the caller still has what the operator entered.
// On a server set the lock is the set's advisory lock, taken inside the transaction (released
// with it); while another machine holds it the attempt is repeated after a short pause.
bool tryBegin(QSqlQuery& q, SqlEngine engine, QSqlError& err, qint64* serverTx, qint64* serverPid)
{
    const TServerWait wait(q.driver());
    if (engine == SqlEngine::Sqlite) {
        if (q.exec(beginWriteSql(engine)))
            return true;
        err = q.lastError();
        q.finish();
        if (sqliteFault(err) != DbFault::Busy)
            throw sqlFailure(err);
        return false;
    }
    if (!q.exec(beginWriteSql(engine)))
        throw sqlFailure(q);
    if (q.exec(tryWriterLockSql()) && q.next() && q.value(0).toBool()) {
        *serverTx = q.value(1).toLongLong();
        *serverPid = q.value(2).toLongLong();
        q.finish();
        return true;
    }
    if (q.lastError().isValid()) {
        const DbError failed = sqlFailure(q, tryWriterLockSql());
        q.finish();
        q.exec(QStringLiteral("rollback"));
        throw failed;
    }
    q.finish();
    q.exec(QStringLiteral("rollback"));
    q.finish();
    QThread::msleep(20);
    return false;
}

void beginImmediate(QSqlQuery& q, SqlEngine engine, qint64* serverTx, qint64* serverPid)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QSqlError err;
        if (tryBegin(q, engine, err, serverTx, serverPid))
            return;
        if (waited.elapsed() < writeBusyWait())
            continue;
        const QString question =
            QStringLiteral("数据库正忙：其他操作员正在保存或审核数据，已等待 %1 秒仍未轮到本次操作。\r\n\r\n"
                           "本次操作还没有写入任何数据，您录入的内容没有丢失。\r\n\r\n是否继续等待并重试？")
                .arg((waited.elapsed() + 500) / 1000);
        if (!askYesNo(question, kTitleAsk)) {
            // SQLite's own text goes along as the detail, as with its other faults; a server set's
            // turn is the program's own and is told in Chinese only
            const QString refused = QStringLiteral("数据库正忙，本次操作没有进行，数据没有改动。\r\n\r\n"
                                                   "您录入的内容仍然保留，请稍后再试。");
            throw DbError(DbFault::Busy, engine == SqlEngine::Sqlite ? refused + kDetail + err.text() : refused);
        }
        waited.restart();
    }
}

int g_commitOutcomeMs = 30000;
quint64 g_commits = 0;

// The time the wait for a commit's answer leaves for finding out its outcome.
qint64 commitQuestionMs()
{
    return std::min<qint64>(g_commitOutcomeMs / 3, 8000);
}

TLostCommit g_lastUnknownCommit;

// Asks the server, on the account connection that is connected, what became of a transaction: the
// server process still inside it is ended first (the commit never reached it, or it still waits;
// its transaction is then rolled back and its write lock freed), then txid_status is read. nullopt
// when the server did not answer the questions.
std::optional<TCommitOutcome> askOutcomeOnce(const TLostCommit& c, const QDeadlineTimer& by)
{
    const QSqlDatabase db = F_DataModule()->ADOConn();
    // The process still inside that transaction (a process id may have been given again) is ended
    // first. Waiting for it to go leaves time for the question that follows: a process that does
    // not go (it hangs) leaves its transaction unfinished, which is what is told then.
    const qint64 waitMs = by.isForever() ? 5000 : qMin<qint64>(5000, by.remainingTime() - qMin<qint64>(2000, by.remainingTime() / 2));
    const QString xid = QString::number(c.tx & 0xffffffffLL);
    if (endServerSession(db, sessionInTransactionSql(), {c.pid, xid}, by, waitMs) == SessionEnd::Unreachable)
        return std::nullopt;
    QSqlQuery q(db);
    if (!askServer(q, QStringLiteral("select txid_status(?)"), {c.tx}, by) || !q.next())
        return std::nullopt;
    const QString state = q.value(0).toString();
    q.finish();
    if (state == QLatin1String("committed"))
        return TCommitOutcome::Committed;
    if (state == QLatin1String("aborted"))
        return TCommitOutcome::NotCommitted;
    return TCommitOutcome::Unknown;
}

// What became of a transaction whose commit got no answer, found out by `by`: the account
// connection connects again (a server that refuses at once is tried again while an attempt still
// fits) and the server is asked. Unknown when that cannot be done in time.
TCommitOutcome lostCommitOutcome(const TLostCommit& c, const QDeadlineTimer& by)
{
    TF_DataModule* dm = F_DataModule();
    if (!dm)
        return TCommitOutcome::Unknown;
    for (;;) {
        try {
            dm->reopenAccountServer(by);
            break;
        } catch (const DbError&) {
            if (by.remainingTime() < kShortestConnectMs + 500)
                return TCommitOutcome::Unknown;
            QThread::msleep(500);
        }
    }
    return askOutcomeOnce(c, by).value_or(TCommitOutcome::Unknown);
}

} // namespace

const QString kCommitOutcomeUnknown = QStringLiteral(
    "与数据库服务器的连接在提交时中断，无法确认本次操作是否已经完成。\r\n\r\n"
    "请在服务器恢复后重新打开窗口，查看单据是否已经保存或审核，确认没有完成后再重新操作，不要重复录入。");

TLostCommit lastUnknownCommit()
{
    return g_lastUnknownCommit;
}

TCommitOutcome askCommitOutcome(const TLostCommit& commit)
{
    if (commit.isNull())
        return TCommitOutcome::Committed;
    resumeLostConnection(kConnAccount); // throws while the server is still away
    const std::optional<TCommitOutcome> outcome = askOutcomeOnce(commit, QDeadlineTimer(commitOutcomeLimit()));
    if (!outcome) {
        // the server went away again while it was asked
        throw DbError(DbFault::Unreachable, dbFaultText(DbFault::Unreachable));
    }
    return *outcome;
}

QString failedWorkText(const QString& notDone, const DbError& error)
{
    if (error.message() == kCommitOutcomeUnknown)
        return error.message();
    return notDone + error.message();
}

int commitOutcomeLimit()
{
    return g_commitOutcomeMs;
}

void setCommitOutcomeLimit(int ms)
{
    g_commitOutcomeMs = ms;
}

TransactionGuard::TransactionGuard(const QSqlDatabase& db) : m_conn(db.connectionName())
{
    const int depth = g_depth.value(m_conn);
    if (depth == 0) {
        beforeStatement(m_conn, QStringLiteral("begin"));
        QSqlQuery q(db);
        const int cutBefore = serverWaitsCut();
        try {
            beginImmediate(q, sqlEngine(db), &m_serverTx, &m_serverPid);
        } catch (const DbError&) {
            // A connection found broken at the very begin (the server restarted while it was
            // idle): nothing of this work was sent yet, so it may begin on a new connection. Not
            // when it was cut because the server went silent: that is told at once.
            if (!isConnectionLost(m_conn) || serverWaitsCut() != cutBefore)
                throw;
            resumeLostConnection(m_conn);
            beginImmediate(q, sqlEngine(db), &m_serverTx, &m_serverPid);
        }
    } else {
        QSqlQuery q(db);
        m_savepoint = QStringLiteral("sp%1").arg(++g_savepointSerial);
        const TServerWait wait(q.driver());
        if (!q.exec(QStringLiteral("savepoint ") + m_savepoint))
            throw sqlFailure(q);
    }
    ++g_depth[m_conn];
}

TransactionGuard::~TransactionGuard()
{
    if (m_done)
        return;
    QSqlDatabase db = QSqlDatabase::database(m_conn, false);
    QSqlQuery q(db);
    const TServerWait wait(q.driver());
    if (m_savepoint.isEmpty()) {
        q.exec(QStringLiteral("rollback"));
    } else {
        q.exec(QStringLiteral("rollback to ") + m_savepoint);
        q.exec(QStringLiteral("release ") + m_savepoint);
    }
    --g_depth[m_conn];
}

void TransactionGuard::commit()
{
    if (m_done)
        return;
    QSqlDatabase db = QSqlDatabase::database(m_conn, false);
    QSqlQuery q(db);
    const QString sql = m_savepoint.isEmpty() ? QStringLiteral("commit") : QStringLiteral("release ") + m_savepoint;
    // From here the user is told what became of the work within commitOutcomeLimit(), whatever
    // the server does: the wait for the answer is cut in time to leave the question its share.
    const QDeadlineTimer told(g_commitOutcomeMs);
    bool done = false;
    {
        const TServerWait wait(q.driver(), m_savepoint.isEmpty() ? QDeadlineTimer(g_commitOutcomeMs - commitQuestionMs())
                                                                 : QDeadlineTimer(QDeadlineTimer::Forever));
        done = q.exec(sql);
    }
    if (!done) {
        const DbError failed = sqlFailure(q);
        // The connection broke at the commit: the server may have committed before its answer was
        // lost. The work is told as it came out, never as not done when it was done.
        if (!m_savepoint.isEmpty() || m_serverTx == 0 || m_conn != kConnAccount || !isConnectionLost(m_conn))
            throw failed;
        m_done = true;
        --g_depth[m_conn];
        q = QSqlQuery();
        const TLostCommit lost{m_serverTx, m_serverPid};
        switch (lostCommitOutcome(lost, told)) {
        case TCommitOutcome::Committed:
            ++g_commits;
            return;
        case TCommitOutcome::NotCommitted:
            throw failed;
        case TCommitOutcome::Unknown:
            ++g_commits; // it may have written: a window must not offer the same work again as not done
            g_lastUnknownCommit = lost;
            break;
        }
        throw DbError(DbFault::Unreachable, kCommitOutcomeUnknown);
    }
    m_done = true;
    --g_depth[m_conn];
    if (m_savepoint.isEmpty())
        ++g_commits;
    if (m_savepoint.isEmpty() && g_depth.value(m_conn) == 0)
        foldWhenIdle(db);
}

quint64 committedTransactions()
{
    return g_commits;
}

// ---------------------------------------------------------------------------------------------

bool handleApplicationException(const DbError& error)
{
    // An account database that cannot be opened names its file; only a busy one may be tried
    // again later, everything else about it ends the program with the reason in the message.
    const bool accountFile = error.file().isEmpty()
                                 ? error.message().toLower().contains(kAccountDbFile)
                                 : QFileInfo(error.file()).fileName().compare(kAccountDbFile, Qt::CaseInsensitive) == 0;
    const bool fatal = accountFile && error.fault() != DbFault::Busy;
    // only a raw text is lower-cased; what the program wrote for the user (a refusal, a failed
    // statement told in its words with the engine's text as the detail) is shown as written
    QString text = error.fault() == DbFault::General && !error.writtenForUser() ? error.message().toLower() : error.message();
    if (fatal)
        text += QStringLiteral("\r\n\r\n系统将退出！");
    showMsg(text, kTitleInfo);
    return fatal;
}

bool handleApplicationException(const QString& message)
{
    return handleApplicationException(DbError(message));
}
