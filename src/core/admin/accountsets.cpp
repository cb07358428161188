/*
 * Keeps the registry of account sets in jxc_xtzt and the database files behind file sets. Creating
 * a set builds a new database in a staged ".new" file, checkpoints and closes it, and moves any
 * old file at the target aside. It then renames the stage into place and only then inserts the
 * registry row. AccountConnectionKeeper restores the account connection afterwards. Deleting
 * refuses the default, built-in or in-use set, copies a file set's data aside first, and removes
 * the row in a transaction before removing files. For a server set only the row goes. Every
 * registry change calls setDefaultZT inside its transaction.
 */
#include "core/admin/accountsets.h"

#include "core/ledger/codes.h"
#include "core/db/dbo.h"
#include "core/common/paths.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "core/common/tempfiles.h"
#include "core/common/text.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

#include <filesystem>

namespace {

// These are the suffixes of SQLite's write-ahead log, shared-memory and rollback-journal files,
// which sit beside a database file.
const QStringList kSideFiles = {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};

TAccountSet setFromRecord(const QSqlQuery& q)
{
    const QSqlRecord r = q.record();
    TAccountSet s;
    s.id = r.value(QStringLiteral("id")).toLongLong();
    s.zt_sn = variantText(r.value(QStringLiteral("zt_sn")));
    s.zt_name = variantText(r.value(QStringLiteral("zt_name")));
    // The flag columns are read as text through isParamOn, not as integers.
    s.zt_default = isParamOn(variantText(r.value(QStringLiteral("zt_default"))));
    s.zt_forbid = isParamOn(variantText(r.value(QStringLiteral("zt_forbid"))));
    s.zt_note = variantText(r.value(QStringLiteral("zt_note")));
    s.zt_dbname = variantText(r.value(QStringLiteral("zt_dbname")));
    // a registry from before server sets has none of these columns: every set is a file set
    s.zt_server.host = variantText(r.value(QStringLiteral("zt_host")));
    // A null port reads as 5432.
    s.zt_server.port = r.value(QStringLiteral("zt_port")).isNull() ? 5432 : r.value(QStringLiteral("zt_port")).toInt();
    s.zt_server.database = variantText(r.value(QStringLiteral("zt_database")));
    s.zt_server.user = variantText(r.value(QStringLiteral("zt_user")));
    // Without a database name, host, port and user are all dropped, so such a row stays a file
    // set.
    if (s.zt_server.database.isEmpty())
        s.zt_server = TServerSet();
    return s;
}

// Only the message is filled in. The success paths set ok themselves.
TAccountSetResult failed(const QString& message)
{
    TAccountSetResult r;
    r.message = message;
    return r;
}

// Removes a database file with its journal files; true when none of them is left.
bool removeDatabaseFiles(const QString& path)
{
    bool ok = true;
    if (QFileInfo::exists(path))
        ok = QFile::remove(path) && ok;
    for (const QString& side : kSideFiles) {
        if (QFileInfo::exists(path + side))
            ok = QFile::remove(path + side) && ok;
    }
    return ok;
}

} // namespace

void moveFileAside(const QString& path)
{
    // The time stamp is taken once, so the main file and its side files share one suffix.
    const QString suffix = QStringLiteral(".") + QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmmss")) +
                           QStringLiteral(".old");
    // The empty entry stands for the database file itself, which is renamed first.
    for (const QString& side : QStringList{QString()} + kSideFiles) {
        const QString from = path + side;
        if (!QFileInfo::exists(from))
            continue;
        QString to = from + suffix;
        // When the aside name is taken, 2, 3 and so on are appended after ".old" until a free name
        // is found.
        for (int n = 2; QFileInfo::exists(to); ++n)
            to = from + suffix + QString::number(n);
        if (!QFile::rename(from, to))
            throw DbError(DbFault::General, QStringLiteral("无法移开已有的文件：%1").arg(QDir::toNativeSeparators(from)));
    }
}

namespace {

// Puts the account connection back on the set it had, a file set or a server set (none: stays
// closed).
class AccountConnectionKeeper
{
public:
    // The place connected at construction is what the destructor or restore() brings back.
    AccountConnectionKeeper() : m_place(connectedPlace()) {}
    ~AccountConnectionKeeper()
    {
        try {
            restore();
        } catch (const DbError&) {
            // the caller learns of it at its next database access
        }
    }
    void restore()
    {
        // Only the first restore call has any effect, so an explicit restore is not repeated by
        // the destructor.
        if (m_restored)
            return;
        m_restored = true;
        if (m_place.isEmpty()) {
            F_DataModule()->closeAccountDb();
            return;
        }
        // The keeper reconnects only when the connection is closed or open on another place, and
        // leaves a correct connection alone.
        if (!F_DataModule()->accountConnected() || !connectedPlace().sameAs(m_place))
            connectPlace(m_place);
    }

private:
    TSetPlace m_place;
    bool m_restored = false;
};

// A connection's last close folds the write-ahead log into the file; this makes sure of it
// before the file is renamed.
void checkpointAndClose()
{
    // The checkpoint comes before the close.
    checkpointDatabase();
    F_DataModule()->closeAccountDb();
}

bool samePath(const QString& a, const QString& b)
{
    // canonicalFilePath is empty for a file that does not exist. In that case absolute paths are
    // compared, which do not resolve links.
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// A copy of a set's data kept aside before it goes: a checked database copy when the file is a
// database, else the bytes as they are.
TBackupResult keepCopyAside(const TAccountSet& set, const QString& label)
{
    const QString source = dataPath(set.zt_dbname);
    // A database is copied through copyAccountDatabase with the label. Any other file is copied
    // byte for byte below.
    if (isSqliteFile(source))
        return copyAccountDatabase(set.zt_dbname, programFolder(), set.zt_name, label);
    TBackupResult r;
    // Bytes are copied only of a file that no connection of this program has open: the close of
    // the copy's handle would drop this process's locks on it.
    if (isDatabaseOpenHere(source)) {
        r.status = TBackupResult::Status::Failed;
        r.error = QStringLiteral("数据库文件正在使用中，无法复制：%1").arg(QDir::toNativeSeparators(source));
        return r;
    }
    const QString folder = normalizeBackupFolder(programFolder());
    const QString base = backupFileName(set.zt_name, QDateTime::currentDateTime(), label);
    QString target = folder + QLatin1Char('/') + base;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = folder + QLatin1Char('/') + base.chopped(4) + QStringLiteral("_%1.DAT").arg(n);
    if (!QFile::copy(source, target) || !syncFileAndFolder(target)) {
        // A failed copy or sync removes the partial target, so no incomplete backup is reported.
        QFile::remove(target);
        r.status = TBackupResult::Status::Failed;
        r.error = QStringLiteral("无法复制文件：%1").arg(QDir::toNativeSeparators(source));
        return r;
    }
    r.status = TBackupResult::Status::Done;
    r.file = target;
    return r;
}

} // namespace

QList<TAccountSet> listAccountSets(const QString& clause)
{
    QList<TAccountSet> sets;
    // clause is appended as written after the table, so it can hold a where or order by part, or
    // be empty.
    QSqlQuery q = selectRows(QStringLiteral("select * from jxc_xtzt ") + clause, {}, registryDb());
    while (q.next())
        sets << setFromRecord(q);
    return sets;
}

std::optional<TAccountSet> findAccountSet(qint64 id)
{
    QSqlQuery q = selectRows(QStringLiteral("select * from jxc_xtzt where id=?"), {id}, registryDb());
    // No row with that id gives nullopt.
    if (!q.next())
        return std::nullopt;
    return setFromRecord(q);
}

QString accountSetFileName(const QString& sn)
{
    // For example, code "007" gives "jxc_007.mdb".
    return QStringLiteral("jxc_") + sn + QStringLiteral(".mdb");
}

QString fileNameTextProblem(const QString& text, const QString& what)
{
    // ".." anywhere, or any character that fileNameCharAllowed rejects, yields the message with
    // the caller's subject in front. Acceptable text yields an empty string.
    bool bad = text.contains(QStringLiteral(".."));
    for (const QChar c : text)
        bad = bad || !fileNameCharAllowed(c);
    if (!bad)
        return {};
    return what + QStringLiteral("不能含有“..”，也不能含有下列字符：/ \\ : * ? \" < > |");
}

TAccountSetResult createAccountSet(const QString& name, const QString& note)
{
    const QString trimmedName = name.trimmed();
    if (trimmedName.isEmpty())
        return failed(QStringLiteral("帐套名称必须填写！"));
    if (const QString problem = fileNameTextProblem(trimmedName, QStringLiteral("帐套名称")); !problem.isEmpty())
        return failed(problem);

    QString sn;
    try {
        // Any database error while drawing the code ends the creation before any file is touched.
        sn = getNewSnZT(QStringLiteral("jxc_xtzt"), QStringLiteral("zt_sn"));
    } catch (const DbError& e) {
        return failed(QStringLiteral("建立帐套失败！\r\n\r\n") + e.message());
    }
    // The code names the database file: a registry holding an odd code must not lead it astray.
    if (const QString problem = fileNameTextProblem(sn, QStringLiteral("帐套编号")); !problem.isEmpty() || sn.isEmpty())
        return failed(QStringLiteral("建立帐套失败！\r\n\r\n") +
                      (problem.isEmpty() ? QStringLiteral("无法取得新的帐套编号。") : problem));
    const QString file = accountSetFileName(sn);
    const QString target = dataPath(file);
    const QString stageFile = file + QStringLiteral(".new");
    const QString stage = dataPath(stageFile);
    const TTempFileInUse stageInUse(stage);

    // The keeper is declared before the try, so every return, including the error ones, reconnects
    // the previous place.
    AccountConnectionKeeper keeper;
    try {
        // A stage left from an earlier failed attempt is cleared first, so createAllTables starts
        // on an empty file.
        removeDatabaseFiles(stage);
        F_DataModule()->connectAccountDb(stageFile);
        createAllTables();
        checkpointAndClose();
        // After the close, leftover log and shared-memory files are removed, so only the single
        // stage file is renamed.
        QFile::remove(stage + QStringLiteral("-wal"));
        QFile::remove(stage + QStringLiteral("-shm"));
        // A file already at the target name is moved aside and kept rather than overwritten.
        moveFileAside(target);
        std::error_code ec;
        // The stage is synced before the rename, so the renamed file has its data on disk.
        if (!syncFile(stage))
            throw DbError(DbFault::General, QStringLiteral("无法建立数据库文件：%1").arg(QDir::toNativeSeparators(target)));
        // The error_code overload reports failure in ec instead of throwing. encodeName gives the
        // platform's path bytes.
        std::filesystem::rename(QFile::encodeName(stage).toStdString(), QFile::encodeName(target).toStdString(), ec);
        if (ec)
            throw DbError(DbFault::General, QStringLiteral("无法建立数据库文件：%1").arg(QDir::toNativeSeparators(target)));
        syncFolder(QFileInfo(target).absolutePath()); // the file is in place either way
    } catch (const DbError& e) {
        // The stage is closed and removed. An old target that was already moved aside stays aside.
        F_DataModule()->closeAccountDb();
        removeDatabaseFiles(stage);
        return failed(QStringLiteral("建立帐套失败！\r\n\r\n") + e.message());
    }

    try {
        TransactionGuard guard(registryDb());
        // New sets start neither default nor forbidden, with an empty password.
        execSqlZT(QStringLiteral("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,zt_dbpwd) "
                                 "values (?,?,?,?,?,?,?)"),
                  {sn, safeText(trimmedName), 0, 0, safeText(note.trimmed()), file, QString()});
        guard.commit();
        checkpointDatabase(registryDb()); // the registry file alone knows the new set
    } catch (const DbError& e) {
        // When registration fails, the new database at the target is removed, so no unregistered
        // file remains.
        removeDatabaseFiles(target);
        return failed(QStringLiteral("建立帐套失败！\r\n\r\n") + e.message());
    }

    TAccountSetResult r;
    r.ok = true;
    r.sn = sn;
    r.file = file;
    return r;
}

TAccountSetResult modifyAccountSet(qint64 id, const QString& name, const QString& note, bool isDefault)
{
    const QString trimmedName = name.trimmed();
    if (trimmedName.isEmpty())
        return failed(QStringLiteral("帐套名称必须填写！"));
    if (const QString problem = fileNameTextProblem(trimmedName, QStringLiteral("帐套名称")); !problem.isEmpty())
        return failed(problem);
    TransactionGuard guard(registryDb());
    const int n = execSqlZT(QStringLiteral("update jxc_xtzt set zt_name=?,zt_note=?,zt_default=? where id=?"),
                            {safeText(trimmedName), safeText(note.trimmed()), isDefault ? 1 : 0, id});
    // Zero updated rows means the id is gone, and nothing else is changed.
    if (n == 0)
        return failed(QStringLiteral("该帐套已不存在！"));
    if (isDefault)
        execSqlZT(QStringLiteral("update jxc_xtzt set zt_default=0 where id<>?"), {id});
    // Clearing this row's default leaves none. setDefaultZT then gives the default back to the
    // built-in set.
    setDefaultZT();
    guard.commit();
    TAccountSetResult r;
    r.ok = true;
    return r;
}

void setDefaultZT()
{
    // The function does nothing while any row is default. Otherwise it marks the lowest-id row
    // whose code is kBuiltinSetSn, and changes nothing when no such row exists.
    if (!getSqlValueZT(QStringLiteral("select zt_sn from jxc_xtzt where zt_default<>0")).isEmpty())
        return;
    execSqlZT(QStringLiteral("update jxc_xtzt set zt_default=1 where id=(select min(id) from jxc_xtzt where zt_sn=?)"),
              {kBuiltinSetSn});
}

QString accountSetDeleteRefusal(const TAccountSet& set, const QString& inUseDbFile)
{
    // The checks run in this order: default, built-in, then in use. The first that applies gives
    // the message.
    if (set.zt_default)
        return QStringLiteral("默认帐套不能删除！");
    if (set.zt_sn == kBuiltinSetSn)
        return QStringLiteral("系统内置帐套不能删除！");
    if (!inUseDbFile.isEmpty() &&
        (set.zt_dbname == inUseDbFile || samePath(dataPath(set.zt_dbname), dataPath(inUseDbFile))))
        return QStringLiteral("该帐套为当前正在使用帐套，不能删除！");
    return {};
}

QString accountSetDeleteRefusal(const TAccountSet& set, const TSetPlace& inUse)
{
    // When both sides are file sets, the file-name overload decides. Otherwise the places are
    // compared.
    if (!set.onServer() && !inUse.onServer())
        return accountSetDeleteRefusal(set, inUse.file);
    if (set.zt_default)
        return QStringLiteral("默认帐套不能删除！");
    if (set.zt_sn == kBuiltinSetSn)
        return QStringLiteral("系统内置帐套不能删除！");
    if (set.place().sameAs(inUse))
        return QStringLiteral("该帐套为当前正在使用帐套，不能删除！");
    return {};
}

TAccountSetResult deleteAccountSet(const TAccountSet& set, const TSetPlace& inUse)
{
    // A file set goes to the file overload. An in-use server place passes an empty name there,
    // because a file set cannot be that place.
    if (!set.onServer())
        return deleteAccountSet(set, inUse.onServer() ? QString() : inUse.file);
    const QString refusal = accountSetDeleteRefusal(set, inUse);
    if (!refusal.isEmpty())
        return failed(refusal);
    {
        // The row removal and the default repair commit together. The server's database itself is
        // left untouched.
        TransactionGuard guard(registryDb());
        execSqlZT(QStringLiteral("delete from jxc_xtzt where id=?"), {set.id});
        setDefaultZT();
        guard.commit();
    }
    TAccountSetResult r;
    r.ok = true;
    r.message = QStringLiteral("帐套已删除。\r\n\r\n它在数据库服务器 %1 上的数据库没有删除，其中的数据仍在，其他电脑仍可使用。")
                    .arg(set.zt_server.display());
    return r;
}

QString accountSetDeleteQuestion()
{
    return QStringLiteral("删除帐套后，该帐套所包含的数据也将一起被删除，\r\n\r\n确定要删除所选的帐套信息吗？");
}

TAccountSetResult deleteAccountSet(const TAccountSet& set, const QString& inUseDbFile)
{
    const QString refusal = accountSetDeleteRefusal(set, inUseDbFile);
    if (!refusal.isEmpty())
        return failed(refusal);

    // The set's data are copied aside first; without that copy nothing is deleted. A file that
    // another registered set also names stays where it is.
    TAccountSetResult r;
    const QString path = dataPath(set.zt_dbname);
    // Another row naming the same database file marks it as shared, and a shared file is neither
    // copied nor removed.
    const bool shared = !getSqlValueZT(QStringLiteral("select id from jxc_xtzt where zt_dbname=? and id<>?"),
                                       {set.zt_dbname, set.id})
                             .isEmpty();
    // Files are handled only when the name is set, the file is not shared and the path is a
    // regular file. Otherwise only the row is deleted.
    const bool hasFile = !set.zt_dbname.isEmpty() && !shared && QFileInfo(path).isFile();
    if (hasFile) {
        const TBackupResult copy = keepCopyAside(set, QStringLiteral("(删除帐套)"));
        if (!copy.ok())
            return failed(QStringLiteral("帐套没有删除：无法先备份该帐套的数据。\r\n\r\n") + copy.error);
        r.file = copy.file;
        // The copy's connection was the last one when its close took the write-ahead log away; a
        // log still there means another program works on the file and would go on writing into
        // a deleted file.
        if (QFileInfo::exists(path + QStringLiteral("-wal"))) {
            // The fresh backup is removed before refusing, so no copy is left behind for a set
            // that is not deleted.
            QFile::remove(copy.file);
            return failed(QStringLiteral("帐套没有删除：该帐套的数据库正在被其他程序使用。\r\n\r\n"
                                         "请先在其他程序中退出该帐套，再删除。"));
        }
    }

    {
        TransactionGuard guard(registryDb());
        // The registry row is removed before the files. A file removal that fails afterwards still
        // leaves the set deleted, with ok true and a warning message.
        execSqlZT(QStringLiteral("delete from jxc_xtzt where id=?"), {set.id});
        setDefaultZT();
        guard.commit();
    }

    r.ok = true;
    if (hasFile && !removeDatabaseFiles(path)) {
        r.message = QStringLiteral("帐套已删除，但其数据库文件无法删除：%1").arg(QDir::toNativeSeparators(path));
        return r;
    }
    if (hasFile)
        r.message = QStringLiteral("帐套已删除。该帐套的数据已备份到：%1").arg(QDir::toNativeSeparators(r.file));
    else
        r.message = QStringLiteral("帐套已删除。");
    return r;
}

TBackupResult backupAccountSet(const TAccountSet& set, const QString& folder)
{
    // A server set is copied with its stored password. A file set is copied without a label.
    if (set.onServer())
        return copyServerDatabase(set.zt_server, serverPassword(set.zt_server), folder, set.zt_name);
    return copyAccountDatabase(set.zt_dbname, folder, set.zt_name);
}
