#include "core/db/appstart.h"

#include "core/db/dbo.h"
#include "core/db/dialect.h"
#include "core/common/paths.h"
#include "core/common/prompt.h"
#include "core/db/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <filesystem>
#include <functional>

QStringList TStartupResult::lines() const
{
    QStringList l;
    if (dataFolderCreated)
        l << QStringLiteral("已创建数据文件夹 data");
    if (registryCreated)
        l << QStringLiteral("已创建帐套登记数据库 data/%1").arg(kRegistryDbFile);
    if (accountDbCreated)
        l << QStringLiteral("已创建帐套数据库 data/%1").arg(kAccountDbFile);
    return l;
}

namespace {

const QStringList kSideFiles = {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};

bool fileMissing(const QString& path)
{
    return !QFileInfo::exists(path);
}

void removeWithSideFiles(const QString& path)
{
    QFile::remove(path);
    for (const QString& side : kSideFiles)
        QFile::remove(path + side);
}

// A database with no table at all has nothing to lose.
bool hasNoTables(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    runQuery(q, tableCountSql(sqlEngine(db)));
    return q.next() && q.value(0).toInt() == 0;
}

// Runs open; while it fails because another program holds the file busy, asks whether to try
// again. False when the user says no.
bool openAskingOnBusy(const std::function<void()>& open)
{
    for (;;) {
        try {
            open();
            return true;
        } catch (const DbError& e) {
            if (!e.isBusy())
                throw;
            if (!askYesNo(e.message() + QStringLiteral("\r\n\r\n是否重试？（选择“否”将退出系统）"), kTitleAsk))
                return false;
        }
    }
}

// Builds a new database under file + ".new" with fill and gives it its name when complete.
// open and close put the connection on a path and take it off (the last close folds the log in).
void buildComplete(const QString& path, const std::function<void(const QString&)>& open, const std::function<void()>& fill,
                   const std::function<void()>& close)
{
    const QString stage = path + QStringLiteral(".new");
    removeWithSideFiles(stage);
    try {
        open(stage);
        fill();
        close();
    } catch (...) {
        close();
        removeWithSideFiles(stage);
        throw;
    }
    QFile::remove(stage + QStringLiteral("-wal"));
    QFile::remove(stage + QStringLiteral("-shm"));
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(stage).toStdString(), QFile::encodeName(path).toStdString(), ec);
    if (ec) {
        removeWithSideFiles(stage);
        throw DbError(DbFault::General, QStringLiteral("无法建立数据库文件 %1：%2")
                                            .arg(QDir::toNativeSeparators(path), QString::fromStdString(ec.message())),
                      path);
    }
}

} // namespace

TOpenCheck startupCheckOf(const QString& path)
{
    // SQLite removes the log (and a rollback journal) when the last connection closes cleanly:
    // one left beside the file means its last writer ended without closing it, or that another
    // program has it open now.
    for (const char* side : {"-wal", "-journal"}) {
        if (QFileInfo::exists(path + QLatin1String(side)))
            return TOpenCheck::Full;
    }
    return TOpenCheck::Quick;
}

TStartupResult ensureStartupDatabases()
{
    TStartupResult result;
    TF_DataModule* dm = F_DataModule();

    const QString dataDir = programPath(QStringLiteral("data"));
    if (!QFileInfo(dataDir).isDir()) {
        if (!QDir().mkpath(dataDir))
            throw DbError(DbFault::General, QStringLiteral("无法创建数据文件夹 %1").arg(QDir::toNativeSeparators(dataDir)));
        result.dataFolderCreated = true;
    }

    // The registry. Opening an existing file checks it (DbError naming it).
    {
        const QString path = dataPath(kRegistryDbFile);
        if (fileMissing(path)) {
            buildComplete(
                path, [](const QString& stage) { openSqliteConnection(kConnRegistry, stage); },
                [] { createRegistryTables(); }, [dm] { dm->closeRegistryDb(); });
            result.registryCreated = true;
        }
        if (!openAskingOnBusy([dm] { dm->connectRegistryDb(); })) {
            result.gaveUp = true;
            return result;
        }
        try {
            if (createRegistryTables())
                result.registryCreated = true;
        } catch (...) {
            dm->closeRegistryDb();
            throw;
        }
        dm->closeRegistryDb();
    }

    // The built-in account database. A copy taken from read-only media keeps its read-only
    // mark, and every write would then fail: make it writable (when that is not possible, the
    // open says the file is read-only).
    {
        const QString path = dataPath(kAccountDbFile);
        if (fileMissing(path)) {
            const QString stageFile = kAccountDbFile + QStringLiteral(".new");
            buildComplete(
                path, [dm, stageFile](const QString&) { dm->connectAccountDb(stageFile); }, [] { createAllTables(); },
                [dm] { dm->closeAccountDb(); });
            result.accountDbCreated = true;
        } else {
            QFile f(path);
            if (!(f.permissions() & QFileDevice::WriteOwner))
                f.setPermissions(f.permissions() | QFileDevice::WriteOwner);
        }
        const TOpenCheck check = startupCheckOf(path);
        if (!openAskingOnBusy([dm, check] { dm->connectAccountDb(kAccountDbFile, check); })) {
            result.gaveUp = true;
            return result;
        }
        if (!result.accountDbCreated && hasNoTables(accountDb())) {
            createAllTables();
            // the new tables wait in the log until folded in: data/jxc.mdb alone must hold them
            checkpointDatabase();
            result.accountDbCreated = true;
        }
    }
    return result;
}
