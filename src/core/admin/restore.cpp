#include "core/admin/restore.h"

#include "core/admin/accountsets.h"
#include "core/ledger/bookscheck.h"
#include "core/db/dbo.h"
#include "core/db/dialect.h"
#include "core/admin/movebooks.h"
#include "core/common/paths.h"
#include "core/db/schema.h"
#include "core/admin/serversets.h"
#include "core/admin/setplace.h"
#include "core/admin/session.h"
#include "core/common/tempfiles.h"
#include "core/db/upgrade.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTemporaryDir>

#include <filesystem>

namespace {

const QStringList kSideFiles = {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};

std::function<void()>& sessionEndHandler()
{
    static std::function<void()> handler;
    return handler;
}

std::function<void(int)>& progressHandler()
{
    static std::function<void(int)> handler;
    return handler;
}

void progress(int percent)
{
    if (progressHandler())
        progressHandler()(percent);
}

void removeWithSideFiles(const QString& path)
{
    QFile::remove(path);
    for (const QString& side : kSideFiles)
        QFile::remove(path + side);
}

bool samePath(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    return !ca.isEmpty() && ca == cb;
}

TRestoreResult finish(TRestoreResult::Status status, const QString& message, const QString& safety = {})
{
    TRestoreResult r;
    r.status = status;
    r.message = message;
    r.safetyCopy = safety;
    // The window's bar shows the outcome before the window shows the message.
    progress(status == TRestoreResult::Status::Done ? 100 : 0);
    return r;
}

// Replaces target by the checked file stage in one rename; the target's old journal files go
// first, since they belong to the data being replaced (already kept in the safety copy).
bool swapIn(const QString& stage, const QString& target, QString* why)
{
    // The staged bytes reach the disk before they take the target's name, and the name before
    // the restore is reported done.
    if (!syncFile(stage)) {
        *why = QStringLiteral("无法写入文件：%1").arg(QDir::toNativeSeparators(stage));
        return false;
    }
    // The file keeps the permissions it had (the checked copy was made readable by us alone);
    // SQLite gives its journal files those of the database.
    const QFileDevice::Permissions kept = QFileInfo::exists(target) ? QFile::permissions(target)
                                                                  : QFileDevice::Permissions();
    for (const QString& side : kSideFiles)
        QFile::remove(target + side);
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(stage).toStdString(), QFile::encodeName(target).toStdString(), ec);
    if (ec) {
        *why = QString::fromStdString(ec.message());
        return false;
    }
    if (kept)
        QFile::setPermissions(target, kept);
    // The swap has happened and is not undone should the folder refuse the sync.
    syncFolder(QFileInfo(target).absolutePath());
    return true;
}

// A database in WAL mode keeps its -wal file while any connection has it open: the last one to
// close folds the log into the file and removes it. With every connection of ours closed, a log
// still there means another program is working on the file, and replacing the file under it
// would silently lose whatever it writes from then on.
bool openElsewhere(const QString& target)
{
    return QFileInfo(target).isFile() && QFileInfo::exists(target + QStringLiteral("-wal"));
}

// A byte copy of the backup file beside the target, checked there: the user's file is only read.
// The journal beside a database is part of it (its latest transactions wait in the -wal until a
// checkpoint: a copy of a data folder taken while the program ran, the file of a set in use), so
// it comes along; the check opens the copy, and its close folds the journal into the file.
TAccountFileCheck stageBackup(const QString& backupPath, const QString& stage)
{
    removeWithSideFiles(stage);
    TAccountFileCheck check;
    // A database that a connection of this program has open (the file of another set chosen as
    // the backup) is copied through SQLite: a plain copy would open and close the file, and the
    // close drops this process's locks on it.
    if (isDatabaseOpenHere(backupPath)) {
        if (!copySqliteDatabase(backupPath, stage, &check.problem)) {
            removeWithSideFiles(stage);
            check.kind = TAccountFileCheck::Kind::Unreadable;
            return check;
        }
        check = checkAccountFile(stage);
        if (!check.ok())
            removeWithSideFiles(stage);
        return check;
    }
    for (const QString& side : {QString(), QStringLiteral("-wal"), QStringLiteral("-journal")}) {
        if (!side.isEmpty() && !QFileInfo(backupPath + side).isFile())
            continue;
        if (!QFile::copy(backupPath + side, stage + side)) {
            removeWithSideFiles(stage);
            check.kind = TAccountFileCheck::Kind::Unreadable;
            check.problem = QStringLiteral("无法读取所选文件：%1").arg(QDir::toNativeSeparators(backupPath + side));
            return check;
        }
        QFile(stage + side).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    check = checkAccountFile(stage);
    if (check.ok() && QFileInfo::exists(stage + QStringLiteral("-wal"))) {
        check.kind = TAccountFileCheck::Kind::Damaged;
        check.problem = QStringLiteral("数据库的日志文件无法并入数据库。");
    }
    if (!check.ok()) {
        removeWithSideFiles(stage);
        return check;
    }
    // A rollback journal that was needed has been played back and removed; one left over was not.
    QFile::remove(stage + QStringLiteral("-journal"));
    QFile::remove(stage + QStringLiteral("-shm"));
    return check;
}

// A chosen file that did not pass the check: refused (or, when the user stopped the check,
// cancelled), the set's data untouched.
TRestoreResult refusedFile(const TAccountFileCheck& check)
{
    const QString unchanged = QStringLiteral("\r\n\r\n帐套现有的数据没有任何改动。");
    switch (check.kind) {
    case TAccountFileCheck::Kind::Stopped:
        return finish(TRestoreResult::Status::Cancelled, QStringLiteral("已停止检查所选文件，没有恢复。") + unchanged);
    case TAccountFileCheck::Kind::Unreadable:
        return finish(TRestoreResult::Status::Refused,
                      QStringLiteral("所选文件无法读取，不能恢复！\r\n\r\n") + check.problem + unchanged);
    case TAccountFileCheck::Kind::Damaged:
        return finish(TRestoreResult::Status::Refused,
                      QStringLiteral("所选文件已损坏，不能恢复！\r\n\r\n") + check.problem + unchanged);
    case TAccountFileCheck::Kind::NotOurs:
    case TAccountFileCheck::Kind::Usable:
        break;
    }
    return finish(TRestoreResult::Status::Refused,
                  QStringLiteral("所选文件不是本系统的帐套数据库，不能恢复！\r\n\r\n") + check.problem + unchanged);
}

// A damaged database cannot be copied as a database, and it is what a restore is most often for:
// its bytes (with its journal, as "<copy>-wal" ...) are kept as they are.
TBackupResult keepDamagedBytes(const QString& target, const QString& setName)
{
    TBackupResult r;
    r.status = TBackupResult::Status::Failed;
    // Bytes are copied only of a file that no connection of this program has open (the close of a
    // plain copy's handle would drop this process's locks on it).
    if (isDatabaseOpenHere(target)) {
        r.error = QStringLiteral("数据库文件正在使用中，无法复制：%1").arg(QDir::toNativeSeparators(target));
        return r;
    }
    const QString folder = normalizeBackupFolder(programFolder());
    const QString base = backupFileName(setName, QDateTime::currentDateTime(), QStringLiteral("(恢复前)"));
    QString copy = folder + QLatin1Char('/') + base;
    for (int n = 2; QFileInfo::exists(copy); ++n)
        copy = folder + QLatin1Char('/') + base.chopped(4) + QStringLiteral("_%1.DAT").arg(n);
    for (const QString& side : {QString(), QStringLiteral("-wal"), QStringLiteral("-journal")}) {
        if (!side.isEmpty() && !QFileInfo(target + side).isFile())
            continue;
        if (!QFile::copy(target + side, copy + side) || !syncFileAndFolder(copy + side)) {
            removeWithSideFiles(copy);
            r.error = QStringLiteral("无法复制文件：%1").arg(QDir::toNativeSeparators(target + side));
            return r;
        }
    }
    r.status = TBackupResult::Status::Done;
    r.file = copy;
    return r;
}

// Checks, asks, keeps the safety copy and swaps; the account connection is not on dbFile.
TRestoreResult restoreClosedFile(const QString& dbFile, const QString& setName, const QString& backupPath,
                                 const TRestoreConfirm& confirm, const std::function<void()>& beforeSwap,
                                 const std::function<QString(const QString& safetyCopy)>& afterSwap)
{
    const QString chosen = backupPath.trimmed();
    if (chosen.isEmpty())
        return finish(TRestoreResult::Status::Refused, QStringLiteral("恢复路径必须填写！"));
    const QString target = dataPath(dbFile);
    if (!QFileInfo(chosen).isFile())
        return finish(TRestoreResult::Status::Refused,
                      QStringLiteral("恢复文件不存在：%1").arg(QDir::toNativeSeparators(chosen)));
    if (samePath(chosen, target))
        return finish(TRestoreResult::Status::Refused, QStringLiteral("所选文件就是该帐套正在使用的数据库文件，不能用它恢复！"));

    const QString stage = target + QStringLiteral(".restore");
    const TTempFileInUse stageInUse(stage);
    if (const TAccountFileCheck check = stageBackup(chosen, stage); !check.ok())
        return refusedFile(check);
    QString why;

    if (!confirm || !confirm(restoreQuestion(setName))) {
        removeWithSideFiles(stage);
        return finish(TRestoreResult::Status::Cancelled, {});
    }
    progress(50);

    QString safety;
    bool damaged = false; // its journal may be a stale one that nobody holds
    bool closed = false;  // the account connection was closed for the copy of the bytes
    if (QFileInfo(target).isFile()) {
        TBackupResult copy = copyAccountDatabase(dbFile, programFolder(), setName, QStringLiteral("(恢复前)"));
        if (!copy.ok() && !accountDatabaseProblem(target).isEmpty()) {
            damaged = true;
            if (beforeSwap) {
                beforeSwap();
                closed = true;
            }
            copy = keepDamagedBytes(target, setName);
        }
        if (!copy.ok()) {
            removeWithSideFiles(stage);
            const QString back = closed && afterSwap ? afterSwap(QString()) : QString();
            return finish(TRestoreResult::Status::Failed,
                          QStringLiteral("恢复没有进行：无法先备份当前的数据，数据没有改动。\r\n\r\n") + copy.error + back);
        }
        safety = copy.file;
    }

    if (beforeSwap)
        beforeSwap();
    if (!damaged && openElsewhere(target)) {
        removeWithSideFiles(stage);
        if (!safety.isEmpty())
            removeWithSideFiles(safety); // nothing was changed, the copy of it is not needed
        const QString back = afterSwap ? afterSwap(QString()) : QString();
        return finish(TRestoreResult::Status::Refused,
                      QStringLiteral("恢复没有进行：该帐套的数据库正在被其他程序使用，数据没有改动。\r\n\r\n"
                                     "请先在其他程序中退出该帐套，再进行恢复。") +
                          back);
    }
    if (!swapIn(stage, target, &why)) {
        removeWithSideFiles(stage);
        const QString back = afterSwap ? afterSwap(QString()) : QString();
        return finish(TRestoreResult::Status::Failed,
                      QStringLiteral("恢复失败，数据没有改动！\r\n\r\n") + why + back, safety);
    }
    if (afterSwap) {
        const QString problem = afterSwap(safety);
        if (!problem.isEmpty())
            return finish(TRestoreResult::Status::Failed, problem, safety);
    }
    QString done = QStringLiteral("恢复完成！");
    if (!safety.isEmpty())
        done += QStringLiteral("\r\n\r\n恢复前的数据已备份到：") + QDir::toNativeSeparators(safety);
    return finish(TRestoreResult::Status::Done, done, safety);
}

} // namespace

RestoreProgressScope::RestoreProgressScope(std::function<void(int)> handler) : m_prev(progressHandler())
{
    progressHandler() = std::move(handler);
}

RestoreProgressScope::~RestoreProgressScope()
{
    progressHandler() = m_prev;
}

TAccountFileCheck checkAccountFile(const QString& path)
{
    TAccountFileCheck r;
    const auto refuse = [&r](TAccountFileCheck::Kind kind, const QString& problem) {
        r.kind = kind;
        r.problem = problem;
        return r;
    };
    const QFileInfo fi(path);
    if (!fi.isFile() || fi.size() == 0)
        return refuse(TAccountFileCheck::Kind::NotOurs, QStringLiteral("文件不存在或为空。"));
    if (!isSqliteFile(path))
        return refuse(TAccountFileCheck::Kind::NotOurs, QStringLiteral("文件不是数据库。"));
    ScopedSqliteConnection conn(path, QStringLiteral("orv_restore"));
    if (!conn.isOpen())
        return refuse(TAccountFileCheck::Kind::Damaged, QStringLiteral("数据库无法打开：") + DbError(conn.error()).message());
    QStringList missing;
    try {
        for (const QString& table : accountDbRequiredTables()) {
            if (!tableExists(table, conn.db()))
                missing << table;
        }
        if (missing.isEmpty()) {
            for (const QString& column : {QStringLiteral("a_name"), QStringLiteral("a_pwd"), QStringLiteral("r_sn")}) {
                if (!columnExists(QStringLiteral("jxc_admin"), column, conn.db()))
                    return refuse(TAccountFileCheck::Kind::NotOurs, QStringLiteral("数据库中的操作员表不完整。"));
            }
        }
    } catch (const DbError& e) {
        return refuse(TAccountFileCheck::Kind::Damaged, QStringLiteral("数据库无法读取：") + e.message());
    }
    if (!missing.isEmpty())
        return refuse(TAccountFileCheck::Kind::NotOurs,
                      QStringLiteral("数据库中没有本系统的数据表：") + missing.join(QStringLiteral("、")));
    const TBooksCheck books = checkBooks(conn.db());
    switch (books.status) {
    case TBooksCheck::Status::Sound:
        break;
    case TBooksCheck::Status::Stopped:
        return refuse(TAccountFileCheck::Kind::Stopped, books.problem);
    case TBooksCheck::Status::Damaged:
    case TBooksCheck::Status::Unbalanced:
        return refuse(TAccountFileCheck::Kind::Damaged, books.problem);
    }
    return r;
}

QString accountDatabaseProblem(const QString& path)
{
    return checkAccountFile(path).problem;
}

QString restoreQuestion(const QString& setName)
{
    return QStringLiteral("恢复后，帐套“%1”现有的数据将被备份文件中的数据替换。\r\n\r\n"
                          "恢复前系统会先把现有数据备份到软件所在文件夹。\r\n\r\n确定要恢复吗？")
        .arg(setName);
}

TRestoreResult restoreAccountDatabase(const QString& dbFile, const QString& setName, const QString& backupPath,
                                      const TRestoreConfirm& confirm)
{
    if (F_DataModule()->accountConnected() && F_DataModule()->accountFile() == dbFile)
        return restoreCurrentDatabase(backupPath, confirm);
    return restoreClosedFile(dbFile, setName, backupPath, confirm, {}, {});
}

namespace {

// A name for a database beside base on the server: base (cut to fit) + tag + stamp, not yet used.
QString freeDatabaseName(const QSqlDatabase& maintenance, const QString& base, const QString& tag)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmmss"));
    for (int n = 1;; ++n) {
        const QString suffix = tag + stamp + (n == 1 ? QString() : QStringLiteral("_%1").arg(n));
        const QString name = base.left(63 - suffix.size()) + suffix;
        QSqlQuery q = selectRows(QStringLiteral("select count(*) from pg_database where datname=?"), {name}, maintenance);
        if (q.next() && q.value(0).toInt() == 0)
            return name;
    }
}

TServerSet withDatabase(const TServerSet& set, const QString& database)
{
    TServerSet s = set;
    s.database = database;
    return s;
}

// Fills the fresh database from the chosen file; "" when done, else why not.
QString fillFreshDatabase(const TServerSet& fresh, const QString& password, const QString& chosen, bool dump)
{
    if (dump) {
        QString output;
        // the objects belong to the restoring user; one transaction: all of it or nothing
        if (!runServerTool(QStringLiteral("pg_restore"),
                           serverToolArgs(fresh) + QStringList{QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                                                               QStringLiteral("--exit-on-error"), QStringLiteral("--single-transaction"),
                                                               QStringLiteral("-d"), fresh.database, chosen},
                           password, &output))
            return output.isEmpty() ? QStringLiteral("pg_restore 没有完成。") : output;
        return {};
    }
    ScopedSqliteConnection from(chosen, QStringLiteral("orv_restore_source"), true);
    if (!from.isOpen())
        return DbError(from.error()).message();
    ScopedServerConnection to(QStringLiteral("orv_restore_target"));
    const TServerOpen o = to.open(fresh, password, {});
    if (!o.ok())
        return o.message;
    try {
        const TOutcome copied = copyBooks(from.db(), to.db());
        if (!copied)
            return copied.reason();
    } catch (const DbError& e) {
        return e.message();
    }
    return {};
}

TRestoreResult restoreServer(const TServerSet& set, const QString& setName, const QString& backupPath,
                             const TRestoreConfirm& confirm, bool current)
{
    const QString chosen = backupPath.trimmed();
    if (chosen.isEmpty())
        return finish(TRestoreResult::Status::Refused, QStringLiteral("恢复路径必须填写！"));
    if (!QFileInfo(chosen).isFile())
        return finish(TRestoreResult::Status::Refused,
                      QStringLiteral("恢复文件不存在：%1").arg(QDir::toNativeSeparators(chosen)));

    // The chosen file is only read: a backup of a file set is checked and read in a copy of it.
    const bool dump = isServerDumpFile(chosen);
    QTemporaryDir scratch;
    QString source = chosen;
    if (dump) {
        QString list;
        bool ours = runServerTool(QStringLiteral("pg_restore"), {QStringLiteral("-l"), chosen}, {}, &list);
        for (const QString& table : accountDbRequiredTables())
            ours = ours && list.contains(QStringLiteral(" TABLE public %1 ").arg(table));
        if (!ours)
            return finish(TRestoreResult::Status::Refused,
                          QStringLiteral("所选文件不是本系统的帐套备份，不能恢复！\r\n\r\n该备份中没有本系统的数据表。"));
    } else {
        source = scratch.filePath(QStringLiteral("backup.mdb"));
        if (!scratch.isValid())
            return finish(TRestoreResult::Status::Failed, QStringLiteral("恢复没有进行：无法建立临时文件夹，数据没有改动。"));
        if (const TAccountFileCheck check = stageBackup(chosen, source); !check.ok())
            return refusedFile(check);
    }

    if (!confirm || !confirm(serverRestoreQuestion(setName, set)))
        return finish(TRestoreResult::Status::Cancelled, {});
    progress(50);

    const QString password = serverPassword(set);
    const QString untouched = QStringLiteral("数据没有改动。");
    ScopedServerConnection maintenance(QStringLiteral("orv_restore_admin"));
    const TServerOpen m = maintenance.open(withDatabase(set, QStringLiteral("postgres")), password, {});
    if (!m.ok())
        return finish(TRestoreResult::Status::Failed, QStringLiteral("恢复没有进行，") + untouched + QStringLiteral("\r\n\r\n") + m.message);
    const auto exec = [&maintenance](const QString& sql) -> QString {
        QSqlQuery q(maintenance.db());
        if (q.exec(sql))
            return {};
        return q.lastError().text();
    };
    QString fresh;
    QString old;
    try {
        fresh = freeDatabaseName(maintenance.db(), set.database, QStringLiteral("_r"));
        old = freeDatabaseName(maintenance.db(), set.database, QStringLiteral("_old"));
    } catch (const DbError& e) {
        return finish(TRestoreResult::Status::Failed, QStringLiteral("恢复没有进行，") + untouched + QStringLiteral("\r\n\r\n") + e.message());
    }
    const QString quotedSet = quotedServerDatabaseName(set.database);
    const QString quotedFresh = quotedServerDatabaseName(fresh);
    const QString quotedOld = quotedServerDatabaseName(old);
    if (const QString why = exec(QStringLiteral("create database ") + quotedFresh); !why.isEmpty())
        return finish(TRestoreResult::Status::Failed,
                      QStringLiteral("恢复没有进行：无法在服务器上建立恢复用的新数据库（用户 %1 需要建立数据库的权限），").arg(set.user) +
                          untouched + QStringLiteral("\r\n\r\n") + why);
    const auto dropFresh = [&] { exec(QStringLiteral("drop database if exists ") + quotedFresh); };

    // Filled and checked while the set's own database is not touched.
    QString why = fillFreshDatabase(withDatabase(set, fresh), password, source, dump);
    if (why.isEmpty()) {
        const TServerOpen check = checkServerSet(withDatabase(set, fresh), password, {});
        if (!check.ok())
            why = check.message;
    }
    // An archive's books must add up as a file's do (a file's were checked before it was read).
    if (why.isEmpty() && dump) {
        ScopedServerConnection restored(QStringLiteral("orv_restore_check"));
        const TServerOpen o = restored.open(withDatabase(set, fresh), password, {});
        const TBooksCheck books = o.ok() ? checkLedgers(restored.db()) : TBooksCheck();
        if (!o.ok()) {
            why = o.message;
        } else if (books.status == TBooksCheck::Status::Stopped) {
            restored.close();
            dropFresh();
            return finish(TRestoreResult::Status::Cancelled, QStringLiteral("已停止检查备份中的帐目，没有恢复，") + untouched);
        } else if (!books.ok()) {
            why = QStringLiteral("备份中的帐目对不上：") + books.problem;
        }
    }
    if (!why.isEmpty()) {
        dropFresh();
        return finish(TRestoreResult::Status::Failed, QStringLiteral("恢复失败，") + untouched + QStringLiteral("\r\n\r\n") + why);
    }

    // The swap: nobody may be connected to the set's database while it is renamed.
    const auto reopen = [&]() -> QString {
        if (!current)
            return {};
        try {
            F_DataModule()->connectAccountServer(set, password);
            loadSystemParameters();
            return {};
        } catch (const DbError& e) {
            return QStringLiteral("\r\n\r\n") + e.message();
        }
    };
    if (current)
        F_DataModule()->closeAccountDb();
    // A connection just closed (our own, a moment ago) leaves its server process for a short
    // while: only sessions that are still there after a few seconds count as other machines.
    int others = 0;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QSqlQuery q(maintenance.db());
        q.prepare(QStringLiteral("select count(*) from pg_stat_activity where datname=? and pid<>pg_backend_pid()"));
        q.addBindValue(set.database);
        others = q.exec() && q.next() ? q.value(0).toInt() : 0;
        if (others == 0 || waited.elapsed() > 5000)
            break;
        QThread::msleep(100);
    }
    if (others > 0) {
        dropFresh();
        const QString back = reopen();
        return finish(TRestoreResult::Status::Refused,
                      QStringLiteral("恢复没有进行：其他电脑（或程序）正在使用该帐套（%1 个连接），").arg(others) + untouched +
                          QStringLiteral("\r\n\r\n请先让其他电脑退出该帐套，再进行恢复。") + back);
    }
    // a set whose database is gone altogether gets the restored one under its name
    bool setExists = true;
    {
        QSqlQuery q(maintenance.db());
        q.prepare(QStringLiteral("select count(*) from pg_database where datname=?"));
        q.addBindValue(set.database);
        if (q.exec() && q.next())
            setExists = q.value(0).toInt() > 0;
    }
    if (!setExists)
        old.clear();
    if (const QString e = setExists ? exec(QStringLiteral("alter database %1 rename to %2").arg(quotedSet, quotedOld)) : QString();
        !e.isEmpty()) {
        dropFresh();
        const QString back = reopen();
        const bool inUse = e.contains(QLatin1String("being accessed by other users"));
        return finish(inUse ? TRestoreResult::Status::Refused : TRestoreResult::Status::Failed,
                      (inUse ? QStringLiteral("恢复没有进行：其他电脑（或程序）正在使用该帐套，")
                             : QStringLiteral("恢复没有进行：无法改换服务器上的数据库（用户 %1 需要是该数据库的所有者），").arg(set.user)) +
                          untouched + QStringLiteral("\r\n\r\n") + e + back);
    }
    if (const QString e = exec(QStringLiteral("alter database %1 rename to %2").arg(quotedFresh, quotedSet)); !e.isEmpty()) {
        if (setExists)
            exec(QStringLiteral("alter database %1 rename to %2").arg(quotedOld, quotedSet));
        dropFresh();
        const QString back = reopen();
        return finish(TRestoreResult::Status::Failed, QStringLiteral("恢复失败，") + untouched + QStringLiteral("\r\n\r\n") + e + back);
    }
    if (current) {
        try {
            F_DataModule()->connectAccountServer(set, password);
            upgradeDatabase();
            loadSystemParameters();
        } catch (const DbError& e) {
            // the restored books do not open: the swap is undone
            F_DataModule()->closeAccountDb();
            exec(QStringLiteral("alter database %1 rename to %2").arg(quotedSet, quotedFresh));
            if (setExists)
                exec(QStringLiteral("alter database %1 rename to %2").arg(quotedOld, quotedSet));
            dropFresh();
            const QString back = reopen();
            return finish(TRestoreResult::Status::Failed,
                          QStringLiteral("恢复失败：恢复的数据库无法使用，已放回恢复前的数据。\r\n\r\n") + e.message() + back);
        }
    }
    if (old.isEmpty())
        return finish(TRestoreResult::Status::Done, QStringLiteral("恢复完成！"));
    return finish(TRestoreResult::Status::Done,
                  QStringLiteral("恢复完成！\r\n\r\n恢复前的数据保留在服务器上的数据库 %1 中（确认无误后可由服务器管理员删除）。").arg(old),
                  old);
}

// The restored books of the session no longer know its operator: the session ends.
void endSessionWithoutOperator(TRestoreResult& r)
{
    if (r.ok() && !gSession.a_name.isEmpty() &&
        getSqlValue(QStringLiteral("select a_name from jxc_admin where a_name=?"), {gSession.a_name}).isEmpty()) {
        r.notice = QStringLiteral("恢复的数据中没有操作员“%1”，请重新登录！").arg(gSession.a_name);
        endSessionForLogin();
    }
}

} // namespace

QString serverRestoreQuestion(const QString& setName, const TServerSet& set)
{
    return QStringLiteral("恢复后，帐套“%1”（服务器 %2）现有的数据将被备份文件中的数据替换。\r\n\r\n"
                          "恢复前的数据会保留在服务器上的另一个数据库中。恢复时其他电脑不能使用该帐套。\r\n\r\n确定要恢复吗？")
        .arg(setName, set.display());
}

TRestoreResult restoreServerDatabase(const TServerSet& set, const QString& setName, const QString& backupPath,
                                     const TRestoreConfirm& confirm)
{
    if (sessionPlace().sameAs(TSetPlace::ofServer(set)) && F_DataModule()->accountConnected() &&
        connectedPlace().sameAs(TSetPlace::ofServer(set)))
        return restoreCurrentDatabase(backupPath, confirm);
    return restoreServer(set, setName, backupPath, confirm, false);
}

TRestoreResult restoreAccountSet(const TAccountSet& set, const QString& backupPath, const TRestoreConfirm& confirm)
{
    if (set.onServer())
        return restoreServerDatabase(set.zt_server, set.zt_name, backupPath, confirm);
    return restoreAccountDatabase(set.zt_dbname, set.zt_name, backupPath, confirm);
}

TRestoreResult restoreCurrentDatabase(const QString& backupPath, const TRestoreConfirm& confirm)
{
    if (sessionPlace().onServer()) {
        TRestoreResult r = restoreServer(gSession.zt_server, gSession.zt_name, backupPath, confirm, true);
        endSessionWithoutOperator(r);
        return r;
    }
    const QString dbFile = gSession.zt_dbname;
    const QString setName = gSession.zt_name;
    const QString target = dataPath(dbFile);

    auto close = [] { F_DataModule()->closeAccountDb(); };
    // Opens the restored file; when it does not open, the safety copy goes back in its place.
    auto reopen = [&](const QString& safety) -> QString {
        try {
            F_DataModule()->connectAccountDb(dbFile);
            upgradeDatabase();
            loadSystemParameters();
            checkpointDatabase(); // the upgrade's changes belong in the file the user may copy
            return {};
        } catch (const DbError& e) {
            F_DataModule()->closeAccountDb();
            const QString why = e.message();
            if (!safety.isEmpty()) {
                const QString back = target + QStringLiteral(".back");
                const TTempFileInUse backInUse(back);
                removeWithSideFiles(back);
                QString swapWhy;
                if (QFile::copy(safety, back) && swapIn(back, target, &swapWhy)) {
                    try {
                        F_DataModule()->connectAccountDb(dbFile);
                        loadSystemParameters();
                    } catch (const DbError&) {
                    }
                    return QStringLiteral("恢复失败：恢复的数据库无法使用，已放回恢复前的数据。\r\n\r\n") + why;
                }
            }
            return QStringLiteral("恢复失败：恢复的数据库无法使用！\r\n\r\n") + why;
        }
    };

    TRestoreResult r = restoreClosedFile(dbFile, setName, backupPath, confirm, close, reopen);
    endSessionWithoutOperator(r);
    return r;
}

// ---------------------------------------------------------------------------------------------

void clearAccountData(TClearMode mode)
{
    {
        TransactionGuard guard;
        switch (mode) {
        case TClearMode::KeepBasicData:
            clearBusinessData();
            break;
        case TClearMode::ResetStock:
            resetStockAndClearData();
            break;
        case TClearMode::DeleteAll:
            createAllTables();
            break;
        }
        guard.commit();
    }
    checkpointDatabase();
    if (mode == TClearMode::DeleteAll)
        endSessionForLogin();
}

TBackupResult backupIntoProgramFolder(const QString& label)
{
    return backupSessionSet(programFolder(), label);
}

QString backupReport(const TBackupResult& r, const QString& successPrefix)
{
    if (r.ok())
        return successPrefix + QDir::toNativeSeparators(r.file);
    return QStringLiteral("备份失败！\r\n\r\n") + r.error;
}

// ---------------------------------------------------------------------------------------------

void endSessionForLogin()
{
    gSession.loggedIn = QStringLiteral("0");
    if (sessionEndHandler())
        sessionEndHandler()();
}

void setSessionEndHandler(std::function<void()> handler)
{
    sessionEndHandler() = std::move(handler);
}

bool sessionEnded()
{
    return gSession.loggedIn != QLatin1String("1");
}
