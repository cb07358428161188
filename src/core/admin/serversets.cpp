/*
 * Registers, creates and moves account sets whose books live in a PostgreSQL server database,
 * keeping their registry rows in jxc_xtzt through the ZT helpers. Each operation first validates
 * the name, the server settings, and that no other set is registered on the same database. It then
 * opens or makes the target through a ScopedServerConnection, copies or builds the tables, and
 * closes the connection; only after that does it write or repoint the registry row and checkpoint
 * the registry. A failing step after the target was opened runs an undo that closes the connection
 * and drops any database this code made. Copies read their source inside a ReadSnapshot, and a
 * move to a file is built in a ".new" stage that is synced and renamed into place.
 */
#include "core/admin/serversets.h"

#include "core/ledger/codes.h"
#include "core/db/dialect.h"
#include "core/common/paths.h"
#include "core/admin/restore.h"
#include "core/db/schema.h"
#include "core/db/sqlquery.h"
#include "core/common/tempfiles.h"
#include "core/common/text.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <filesystem>
#include <functional>

namespace {

// Only the message is set; every other field keeps the value TAccountSetResult starts it with.
TAccountSetResult failed(const QString& message)
{
    TAccountSetResult r;
    r.message = message;
    return r;
}

// The refusal of an open that failed; a server that wants a password the dialog did not give is
// told so first. A cancelled question says nothing.
QString openRefusal(const TServerOpen& o, const QString& typed)
{
    if (o.status == TServerOpen::Status::Cancelled)
        return QStringLiteral("操作已取消，没有作任何改动。");
    // When no password was typed and the server demands one, a hint is put before the server's own
    // message; otherwise the message stands alone.
    if (typed.isEmpty() && serverWantsPassword(DbError(o.fault, o.message)))
        return QStringLiteral("数据库服务器要求输入密码：请在“密码”一栏填写后再试（密码不会保存）。\r\n\r\n") + o.message;
    return o.message;
}

int serverTableCount(const QSqlDatabase& db)
{
    QSqlQuery q = selectRows(tableCountSql(sqlEngine(db)), {}, db);
    // No result row counts as zero tables.
    return q.next() ? q.value(0).toInt() : 0;
}

// The set registered with this server database ("" when none); an id to leave out.
QString registeredAs(const TServerSet& set, qint64 except = 0)
{
    // Nulls are compared through coalesce: a row with no host matches an empty host, and a row
    // with no port matches port 5432. The default except of 0 only leaves out id 0;
    // moveSetToServer passes the set's own id so its own row is not a clash. When several rows
    // match, the lowest id wins.
    return getSqlValueZT(QStringLiteral("select zt_name from jxc_xtzt where zt_database=? and coalesce(zt_host,'')=? "
                                        "and coalesce(zt_port,5432)=? and id<>? order by id limit 1"),
                         {set.database, set.host, set.port, except});
}

QString nameProblem(const QString& trimmedName)
{
    // An empty name is reported before fileNameTextProblem checks the text for use as part of a
    // file name.
    if (trimmedName.isEmpty())
        return QStringLiteral("帐套名称必须填写！");
    return fileNameTextProblem(trimmedName, QStringLiteral("帐套名称"));
}

// Why a set of that name cannot be registered on that server database ("" when it can): the
// name, the server's settings, then another set registered there (the sentence ends in the tail).
QString newServerSetRefusal(const QString& trimmedName, const TServerSet& set, const QString& takenTail)
{
    if (const QString problem = nameProblem(trimmedName); !problem.isEmpty())
        return problem;
    if (const QString problem = serverSetProblem(set); !problem.isEmpty())
        return problem;
    // The tail finishes the sentence, and registerServerSet and createServerSet pass different
    // tails.
    if (const QString other = registeredAs(set); !other.isEmpty())
        return QStringLiteral("服务器上的数据库 %1 已登记为帐套“%2”").arg(set.display(), other) + takenTail;
    return {};
}

// Writes the registry row of a new server set; the code made.
QString registerRow(const QString& name, const QString& note, const TServerSet& set)
{
    const QString sn = getNewSnZT(QStringLiteral("jxc_xtzt"), QStringLiteral("zt_sn"));
    // The code is checked as file-name text because moveSetToFile later builds a file name from
    // zt_sn. No row is written when the check fails.
    if (sn.isEmpty() || !fileNameTextProblem(sn, QStringLiteral("帐套编号")).isEmpty())
        throw DbError(DbFault::General, QStringLiteral("无法取得新的帐套编号。"));
    TransactionGuard guard(registryDb());
    // A server set leaves zt_dbname and zt_dbpwd empty and keeps host, port, database and user.
    // The typed password is not among the values written.
    execSqlZT(QStringLiteral("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,zt_dbpwd,"
                             "zt_host,zt_port,zt_database,zt_user) values (?,?,?,?,?,?,?,?,?,?,?)"),
              {sn, safeText(name), 0, 0, safeText(note.trimmed()), QString(), QString(), set.host, set.port, set.database,
               set.user});
    guard.commit();
    checkpointDatabase(registryDb()); // the registry file alone knows the new set
    return sn;
}

// The registry row of a set pointed at a place.
void repointRow(qint64 id, const TSetPlace& place)
{
    TransactionGuard guard(registryDb());
    // A server place clears zt_dbname and fills the server columns; a file place sets zt_dbname
    // and nulls the server columns, so the row names exactly one kind of place.
    const int n = place.onServer()
                      ? execSqlZT(QStringLiteral("update jxc_xtzt set zt_dbname=?,zt_host=?,zt_port=?,zt_database=?,zt_user=? where id=?"),
                                  {QString(), place.server.host, place.server.port, place.server.database, place.server.user, id})
                      : execSqlZT(QStringLiteral("update jxc_xtzt set zt_dbname=?,zt_host=null,zt_port=null,zt_database=null,"
                                                 "zt_user=null where id=?"),
                                  {place.file, id});
    // Any count other than one updated row throws before the commit.
    if (n != 1)
        throw DbError(DbFault::General, QStringLiteral("该帐套已不存在！"));
    guard.commit();
    checkpointDatabase(registryDb());
}

// Opens target on conn, making its database when it does not exist and the role may (*created).
TServerOpen openOrMakeDatabase(ScopedServerConnection& conn, const TServerSet& set, const QString& password,
                               const TPasswordAsk& ask, bool* created, QString* why)
{
    *created = false;
    TServerOpen o = conn.open(set, password, ask);
    // Any failure other than a missing database, including a cancelled question, is returned as
    // is, with its refusal in *why.
    if (o.ok() || !serverDatabaseMissing(o)) {
        if (!o.ok())
            *why = openRefusal(o, password);
        return o;
    }
    // Creating and dropping use the typed password or, when none was typed, serverPassword(set).
    const QString pw = password.isEmpty() ? serverPassword(set) : password;
    *why = createServerDatabase(set, pw);
    if (!why->isEmpty())
        return o;
    *created = true;
    // The reopen uses the same password and question as the first try. If it fails, the database
    // just made is dropped again and *created goes back to false, so nothing is left behind.
    o = conn.open(set, password, ask);
    if (!o.ok()) {
        *why = openRefusal(o, password);
        dropServerDatabase(set, pw);
        *created = false;
    }
    return o;
}

// The undo of a failed step after openOrMakeDatabase: the connection closed and the database
// dropped again when this program made it.
std::function<void()> closeAndDropMade(ScopedServerConnection& conn, const TServerSet& set, bool created,
                                       const QString& password)
{
    // conn is captured by reference, so the closure must not outlive the connection; set, created
    // and password are copied when the closure is made.
    return [&conn, set, created, password] {
        conn.close();
        if (created)
            dropServerDatabase(set, password);
    };
}

// Reads the source of a copy in one snapshot: other machines may go on writing meanwhile.
class ReadSnapshot
{
public:
    explicit ReadSnapshot(const QSqlDatabase& db) : m_db(db)
    {
        QSqlQuery q(m_db);
        // On PostgreSQL, the read-only repeatable-read transaction fixes one view of all tables
        // for the whole copy.
        m_open = q.exec(isPostgres(m_db) ? QStringLiteral("begin transaction isolation level repeatable read read only")
                                         : QStringLiteral("begin"));
        // SQLite takes its snapshot at the first read
        if (m_open)
            q.exec(tableCountSql(sqlEngine(m_db)));
        // finish() releases the statement's result so later queries on the same connection start
        // clean.
        q.finish();
    }
    ~ReadSnapshot()
    {
        if (m_open) {
            QSqlQuery q(m_db);
            // The snapshot only read, so it is rolled back. Nothing is rolled back when begin
            // failed.
            q.exec(QStringLiteral("rollback"));
        }
    }

private:
    QSqlDatabase m_db;
    bool m_open = false;
};

// SQLite keeps these files beside a database. A stage or target is removed together with them so
// none of them outlives its file.
const QStringList kSideFiles = {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};

void removeWithSideFiles(const QString& path)
{
    QFile::remove(path);
    for (const QString& side : kSideFiles)
        QFile::remove(path + side);
}

} // namespace

QString serverSetProblem(const TServerSet& set)
{
    // Checks run in order (empty database name, its form, user, port), and the first problem found
    // is returned.
    if (set.database.trimmed().isEmpty())
        return QStringLiteral("数据库名必须填写！");
    if (!isValidServerDatabaseName(set.database))
        return QStringLiteral("数据库名“%1”不合规定：只能由小写英文字母、数字和下划线组成，以字母开头，最长 63 个字符。")
            .arg(set.database);
    if (set.user.trimmed().isEmpty())
        return QStringLiteral("用户名必须填写！");
    if (set.port < 1 || set.port > 65535)
        return QStringLiteral("端口必须在 1 到 65535 之间！");
    return {};
}

// ---------------------------------------------------------------------------------------------

ScopedServerConnection::ScopedServerConnection(const QString& namePrefix)
{
    static QAtomicInt serial;
    // fetchAndAddRelaxed returns the old value, so the first connection with prefix
    // "orv_server_check" is "orv_server_check_0" and the next is "_1". Each instance gets its own
    // name, even across threads.
    m_name = QStringLiteral("%1_%2").arg(namePrefix).arg(serial.fetchAndAddRelaxed(1));
}

ScopedServerConnection::~ScopedServerConnection()
{
    close();
}

TServerOpen ScopedServerConnection::open(const TServerSet& set, const QString& typed, const TPasswordAsk& ask,
                                         const QStringList& requiredTables)
{
    // Closing first frees the name; openWithServerPassword then calls the lambda to connect with a
    // password.
    close();
    return openWithServerPassword(set, typed, ask, [this, &set, &requiredTables](const QString& password) {
        openPostgresConnection(m_name, set, password, requiredTables);
    });
}

bool ScopedServerConnection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && db().isOpen();
}

void ScopedServerConnection::close()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    dropCachedStatements(m_name);
    {
        // The handle is scoped so it is destroyed before removeDatabase, which Qt otherwise
        // reports as a connection still in use.
        QSqlDatabase d = QSqlDatabase::database(m_name, false);
        d.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

bool serverDatabaseMissing(const TServerOpen& open)
{
    // Only a message containing that English phrase counts, together with the Failed status and
    // the Unreachable fault.
    return open.status == TServerOpen::Status::Failed && open.fault == DbFault::Unreachable &&
           open.message.contains(QLatin1String("does not exist"));
}

QString runOnServerMaintenance(const TServerSet& set, const QString& password, const QString& sql)
{
    // The maintenance database "postgres" is used because the target database may not exist yet.
    TServerSet m = set;
    m.database = QStringLiteral("postgres");
    ScopedServerConnection conn(QStringLiteral("orv_server_admin"));
    const TServerOpen o = conn.open(m, password, {});
    if (!o.ok())
        return o.message;
    QSqlQuery q(conn.db());
    // Returns "" on success; otherwise it returns the open failure or the statement's error text.
    if (!q.exec(sql)) {
        const QString why = q.lastError().text();
        q.finish();
        return why;
    }
    q.finish();
    return {};
}

QString createServerDatabase(const TServerSet& set, const QString& password)
{
    QString sql;
    try {
        // quotedServerDatabaseName may throw DbError, and its message is returned as the reason.
        sql = QStringLiteral("create database %1").arg(quotedServerDatabaseName(set.database));
    } catch (const DbError& e) {
        return e.message();
    }
    const QString error = runOnServerMaintenance(set, password, sql);
    if (error.isEmpty())
        return {};
    // The chained arg calls fill %1 with the host, %2 with the port, then %3 with the database and
    // %4 with the user.
    return QStringLiteral("服务器 %1:%2 上没有数据库 %3，用户 %4 也无法建立它。\r\n\r\n"
                          "请由服务器的管理员建立这个数据库（createdb -O %4 %3），或给该用户建立数据库的权限后再试。")
               .arg(set.host)
               .arg(set.port)
               .arg(set.database, set.user) +
           QStringLiteral("\r\n\r\n详细信息：") + error;
}

void dropServerDatabase(const TServerSet& set, const QString& password)
{
    try {
        // Only DbError from quoting is caught; a failing drop statement returns its text, which is
        // discarded.
        runOnServerMaintenance(set, password, QStringLiteral("drop database if exists %1").arg(quotedServerDatabaseName(set.database)));
    } catch (const DbError&) {
        // what cannot be dropped stays as an empty database
    }
}

TServerOpen checkServerSet(const TServerSet& set, const QString& typed, const TPasswordAsk& ask)
{
    ScopedServerConnection conn(QStringLiteral("orv_server_check"));
    TServerOpen o = conn.open(set, typed, ask, accountDbRequiredTables());
    // A database that opens but counts zero tables is reported as a Foreign failure that tells the
    // user it holds no set yet.
    if (o.ok() && serverTableCount(conn.db()) == 0) {
        o.status = TServerOpen::Status::Failed;
        o.fault = DbFault::Foreign;
        o.message = QStringLiteral("服务器 %1:%2 上的数据库 %3 是空的，其中还没有帐套。\r\n\r\n"
                                   "请用“在服务器上建立新帐套”在其中建立帐套，或把帐套移到服务器。")
                        .arg(set.host)
                        .arg(set.port)
                        .arg(set.database);
    }
    return o;
}

TAccountSetResult registerServerSet(const QString& name, const QString& note, const TServerSet& set,
                                    const QString& password, const TPasswordAsk& ask)
{
    const QString trimmedName = name.trimmed();
    if (const QString refusal = newServerSetRefusal(trimmedName, set, QStringLiteral("，不能重复登记。")); !refusal.isEmpty())
        return failed(refusal);
    // the set is tried before anything is written: reachable, and the books of an account set
    const TServerOpen o = checkServerSet(set, password, ask);
    if (!o.ok())
        return failed(QStringLiteral("帐套没有登记。\r\n\r\n") + openRefusal(o, password));
    TAccountSetResult r;
    try {
        // registerRow throws DbError for a bad code or a failed write. Nothing was created on the
        // server here, so there is nothing to undo.
        r.sn = registerRow(trimmedName, note, set);
    } catch (const DbError& e) {
        return failed(QStringLiteral("登记帐套失败！\r\n\r\n") + e.message());
    }
    r.ok = true;
    return r;
}

TAccountSetResult createServerSet(const QString& name, const QString& note, const TServerSet& set,
                                  const QString& password, const TPasswordAsk& ask)
{
    const QString trimmedName = name.trimmed();
    if (const QString refusal = newServerSetRefusal(trimmedName, set, QStringLiteral("。")); !refusal.isEmpty())
        return failed(refusal);

    ScopedServerConnection conn(QStringLiteral("orv_server_new"));
    bool created = false;
    QString why;
    const TServerOpen o = openOrMakeDatabase(conn, set, password, ask, &created, &why);
    if (!o.ok())
        return failed(QStringLiteral("建立帐套失败！\r\n\r\n") + why);
    // o.password, the password the open actually used, is what the undo later hands to the drop.
    const auto undo = closeAndDropMade(conn, set, created, o.password);
    try {
        // A database that already holds tables is left untouched: only the connection is closed,
        // and nothing is dropped.
        if (serverTableCount(conn.db()) > 0) {
            conn.close();
            return failed(QStringLiteral("服务器 %1:%2 上的数据库 %3 中已有数据表，系统不会覆盖它。\r\n\r\n"
                                         "请换一个空的数据库；其中已是帐套的，可用“登记服务器上已有的帐套”登记它。")
                              .arg(set.host)
                              .arg(set.port)
                              .arg(set.database));
        }
        // Any DbError from building the tables runs the undo, which drops a database made here.
        createAllTables(conn.db());
    } catch (const DbError& e) {
        undo();
        return failed(QStringLiteral("建立帐套失败！\r\n\r\n") + e.message());
    }
    // The connection is closed before the registry write. If undo runs later, its close finds no
    // name and does nothing, and only the drop takes effect.
    conn.close();

    TAccountSetResult r;
    try {
        r.sn = registerRow(trimmedName, note, set);
    } catch (const DbError& e) {
        undo();
        return failed(QStringLiteral("建立帐套失败！\r\n\r\n") + e.message());
    }
    r.ok = true;
    return r;
}

// Direction is checked before the in-use test, so a set already at the target kind of place gets
// that message first.
QString moveSetRefusal(const TAccountSet& set, const TSetPlace& inUse, bool toServer)
{
    if (toServer && set.onServer())
        return QStringLiteral("该帐套已在数据库服务器上！");
    if (!toServer && !set.onServer())
        return QStringLiteral("该帐套的数据在本机的数据库文件中，不在数据库服务器上！");
    if (set.place().sameAs(inUse))
        return QStringLiteral("该帐套为当前正在使用帐套，不能移动！\r\n\r\n请先登录其他帐套，再移动该帐套。");
    return {};
}

TAccountSetResult moveSetToServer(const TAccountSet& set, const TServerSet& target, const QString& password,
                                  const TSetPlace& inUse, const TCopyProgress& progress, const TPasswordAsk& ask)
{
    if (const QString refusal = moveSetRefusal(set, inUse, true); !refusal.isEmpty())
        return failed(refusal);
    if (const QString problem = serverSetProblem(target); !problem.isEmpty())
        return failed(problem);
    // The set's own registry row is excluded from the clash test.
    if (const QString other = registeredAs(target, set.id); !other.isEmpty())
        return failed(QStringLiteral("服务器上的数据库 %1 已登记为帐套“%2”，不能作为目标。").arg(target.display(), other));
    const QString path = dataPath(set.zt_dbname);
    // The source file must pass accountDatabaseProblem before any server database is opened or
    // made.
    if (const QString problem = accountDatabaseProblem(path); !problem.isEmpty())
        return failed(QStringLiteral("帐套没有移动：该帐套的数据库文件 %1 不能使用。\r\n\r\n").arg(QDir::toNativeSeparators(path)) +
                      problem);
    // With no connection of ours on the file, a write-ahead log beside it means another program
    // works on it: what it writes after the copy would be lost to the server set.
    if (!isDatabaseOpenHere(path) && QFileInfo::exists(path + QStringLiteral("-wal")))
        return failed(QStringLiteral("帐套没有移动：该帐套的数据库正在被其他程序使用。\r\n\r\n请先在其他程序中退出该帐套，再移动。"));

    ScopedServerConnection to(QStringLiteral("orv_move_target"));
    bool created = false;
    QString why;
    const TServerOpen o = openOrMakeDatabase(to, target, password, ask, &created, &why);
    if (!o.ok())
        return failed(QStringLiteral("帐套没有移动。\r\n\r\n") + why);
    const auto undo = closeAndDropMade(to, target, created, o.password);

    TOutcome copied = TOutcome::ok();
    try {
        ScopedSqliteConnection from(path, QStringLiteral("orv_move_source"), true);
        if (!from.isOpen()) {
            undo();
            return failed(QStringLiteral("帐套没有移动：无法打开数据库文件。\r\n\r\n") + DbError(from.error()).message());
        }
        {
            // The snapshot ends with its block, before the cached statements of the source
            // connection are dropped.
            const ReadSnapshot snapshot(from.db());
            copied = copyBooks(from.db(), to.db(), progress);
        }
        dropCachedStatements(from.db().connectionName());
    } catch (const DbError& e) {
        undo();
        return failed(QStringLiteral("帐套没有移动，目标数据库没有改动。\r\n\r\n") + e.message());
    }
    // A failed copy runs the undo just as an exception does, dropping a database made here.
    if (!copied) {
        undo();
        return failed(QStringLiteral("帐套没有移动。\r\n\r\n") + copied.reason());
    }
    to.close();
    try {
        // Repointing happens only after the target is closed. If it fails, the server copy is kept
        // and the set goes on using the file.
        repointRow(set.id, TSetPlace::ofServer(target));
    } catch (const DbError& e) {
        return failed(QStringLiteral("帐套已复制到服务器，但帐套登记没有改动，该帐套仍使用原来的数据库文件。\r\n\r\n") + e.message());
    }
    TAccountSetResult r;
    r.ok = true;
    r.sn = set.zt_sn;
    r.message = QStringLiteral("帐套“%1”已移到数据库服务器 %2，复制后的核对无误（各数据表的每一行都与原帐套相同，帐目相符）。\r\n\r\n"
                               "原来的数据库文件 data/%3 仍保留原样，今后不再使用。")
                    .arg(set.zt_name, target.display(), set.zt_dbname);
    return r;
}

TAccountSetResult moveSetToFile(const TAccountSet& set, const TSetPlace& inUse, const TCopyProgress& progress,
                                const TPasswordAsk& ask)
{
    if (const QString refusal = moveSetRefusal(set, inUse, false); !refusal.isEmpty())
        return failed(refusal);
    if (const QString problem = fileNameTextProblem(set.zt_sn, QStringLiteral("帐套编号")); !problem.isEmpty())
        return failed(problem);

    ScopedServerConnection from(QStringLiteral("orv_move_source"));
    // The source must carry the account tables.
    const TServerOpen o = from.open(set.zt_server, QString(), ask, accountDbRequiredTables());
    if (!o.ok())
        return failed(QStringLiteral("帐套没有移动。\r\n\r\n") + openRefusal(o, QString()));

    const QString file = accountSetFileName(set.zt_sn);
    const QString target = dataPath(file);
    // The copy is built in target + ".new" and only renamed onto the real name after it checks
    // out, so a failed copy never touches the target name.
    const QString stage = target + QStringLiteral(".new");
    const TTempFileInUse stageInUse(stage);
    // Leftovers of an earlier stage are removed before the stage is created.
    removeWithSideFiles(stage);
    TOutcome copied = TOutcome::ok();
    try {
        ScopedSqliteConnection to(stage, QStringLiteral("orv_move_target"));
        if (!to.isOpen()) {
            removeWithSideFiles(stage);
            return failed(QStringLiteral("帐套没有移动：无法建立数据库文件。\r\n\r\n") + DbError(to.error()).message());
        }
        {
            const ReadSnapshot snapshot(from.db());
            copied = copyBooks(from.db(), to.db(), progress);
        }
        dropCachedStatements(to.db().connectionName());
    } catch (const DbError& e) {
        removeWithSideFiles(stage);
        return failed(QStringLiteral("帐套没有移动，没有作任何改动。\r\n\r\n") + e.message());
    }
    from.close();
    if (!copied) {
        removeWithSideFiles(stage);
        return failed(QStringLiteral("帐套没有移动。\r\n\r\n") + copied.reason());
    }
    // The stage is checked as an account database after its connection has closed at the end of
    // the try block.
    if (const QString problem = accountDatabaseProblem(stage); !problem.isEmpty()) {
        removeWithSideFiles(stage);
        return failed(QStringLiteral("帐套没有移动：复制出的数据库文件不能使用。\r\n\r\n") + problem);
    }
    // Leftover -wal and -shm files of the stage are removed, so nothing under the stage name
    // remains after the rename.
    QFile::remove(stage + QStringLiteral("-wal"));
    QFile::remove(stage + QStringLiteral("-shm"));
    try {
        // Order: sync the stage, move an existing target aside, rename, then sync the folder so
        // the rename itself reaches the disk.
        if (!syncFile(stage))
            throw DbError(DbFault::General, QStringLiteral("无法写入数据库文件：%1").arg(QDir::toNativeSeparators(stage)));
        moveFileAside(target);
        std::error_code ec;
        std::filesystem::rename(QFile::encodeName(stage).toStdString(), QFile::encodeName(target).toStdString(), ec);
        if (ec)
            throw DbError(DbFault::General, QStringLiteral("无法建立数据库文件：%1").arg(QDir::toNativeSeparators(target)));
        syncFolder(QFileInfo(target).absolutePath());
    } catch (const DbError& e) {
        removeWithSideFiles(stage);
        return failed(QStringLiteral("帐套没有移动。\r\n\r\n") + e.message());
    }
    try {
        repointRow(set.id, TSetPlace::ofFile(file));
    } catch (const DbError& e) {
        // A failed repoint removes the new file and its side files again, matching a registry that
        // still points at the server.
        removeWithSideFiles(target);
        return failed(QStringLiteral("帐套没有移动：帐套登记无法改动，该帐套仍在服务器上。\r\n\r\n") + e.message());
    }
    TAccountSetResult r;
    r.ok = true;
    r.sn = set.zt_sn;
    r.file = file;
    r.message = QStringLiteral("帐套“%1”已移回本机的数据库文件 data/%2，复制后的核对无误（各数据表的每一行都与原帐套相同，帐目相符）。\r\n\r\n"
                               "服务器上的数据库 %3 仍保留原样，本机今后不再使用它；其他电脑上登记的该帐套仍指向服务器。")
                    .arg(set.zt_name, file, set.zt_server.display());
    return r;
}
