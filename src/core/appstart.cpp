#include "core/appstart.h"

#include "core/dbo.h"
#include "core/paths.h"
#include "core/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

bool fileMissing(const QString& path)
{
    return !QFileInfo::exists(path);
}

// A database with no table at all (an empty file) has nothing to lose.
bool hasNoTables(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    runQuery(q, QStringLiteral("select count(*) from sqlite_master where type='table'"));
    return q.next() && q.value(0).toInt() == 0;
}

} // namespace

TStartupResult ensureStartupDatabases()
{
    TStartupResult result;
    TF_DataModule* dm = F_DataModule();

    const QString dataDir = programPath(QStringLiteral("data"));
    if (!QFileInfo(dataDir).isDir()) {
        if (!QDir().mkpath(dataDir))
            throw DbError(QStringLiteral("无法创建数据文件夹 %1").arg(QDir::toNativeSeparators(dataDir)));
        result.dataFolderCreated = true;
    }

    // The registry. Opening an existing file checks that it is a database (DbError naming it).
    {
        const bool missing = fileMissing(dataPath(kRegistryDbFile));
        dm->connectRegistryDb();
        try {
            if (createRegistryTables() || missing)
                result.registryCreated = true;
        } catch (...) {
            dm->closeRegistryDb();
            throw;
        }
        dm->closeRegistryDb();
    }

    // The built-in account database. A copy taken from read-only media keeps its read-only
    // mark, and every write would then fail: make it writable (a failure shows at the first write).
    {
        const bool missing = fileMissing(dataPath(kAccountDbFile));
        if (!missing) {
            QFile f(dataPath(kAccountDbFile));
            if (!(f.permissions() & QFileDevice::WriteOwner))
                f.setPermissions(f.permissions() | QFileDevice::WriteOwner);
        }
        dm->connectAccountDb(kAccountDbFile);
        if (missing || hasNoTables(accountDb())) {
            createAllTables();
            // the new tables wait in the log until folded in: data/jxc.mdb alone must hold them
            checkpointDatabase();
            result.accountDbCreated = true;
        }
    }
    return result;
}
