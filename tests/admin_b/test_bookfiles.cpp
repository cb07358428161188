// The files the books live in: after a settlement, a clearing and a restore the database file
// alone holds the books (users copy data/jxc.mdb to move or keep them); copies are on the disk
// before success is reported; temporary files a killed backup or restore left behind are
// removed, and only those; a set's name can never turn a backup's name into a path.
#include "adminb_fixture.h"

#include "common/accountdb.h"

#include "core/admin/accountsets.h"
#include "core/admin/backup.h"
#include "core/db/dbo.h"
#include "core/common/paths.h"
#include "core/admin/restore.h"
#include "core/admin/session.h"
#include "core/admin/settlement.h"
#include "core/common/tempfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class BookFilesTest : public AdminBTest
{
protected:
    void TearDown() override
    {
        setSyncObserver({});
        AdminBTest::TearDown();
    }
    QString subFolder(const QString& name)
    {
        const QString f = folder->file(name);
        QDir().mkpath(f);
        return f;
    }
    // The same value read live and from a copy of the file alone.
    void expectFileAloneHolds(const QString& sql)
    {
        EXPECT_EQ(valueInFileAlone(accountDbPath(), sql), getSqlValue(sql)) << qPrintable(sql);
    }
    static void writeFile(const QString& path, const QDateTime& modified)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
        f.write("x");
        f.flush();
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
};

TEST_F(BookFilesTest, SettledClearedAndRestoredBooksAreInTheDatabaseFileAlone)
{
    postBooks();
    checkpoint();
    runSettlement(settleDate());
    expectFileAloneHolds(QStringLiteral("select count(*)||'/'||sum(nj_ds) from jxc_nj"));
    expectFileAloneHolds(QStringLiteral("select count(*)||'/'||min(gl_kdrq) from jxc_goodslist"));
    ASSERT_NE(getSqlValue(QStringLiteral("select count(*) from jxc_nj")), QStringLiteral("0"));

    const TBackupResult b = copyAccountDatabase(gSession.zt_dbname, subFolder(QStringLiteral("bak")), gSession.zt_name);
    ASSERT_TRUE(b.ok()) << qPrintable(b.error);

    clearAccountData(TClearMode::KeepBasicData);
    expectFileAloneHolds(QStringLiteral("select count(*) from jxc_goodslist"));
    expectFileAloneHolds(QStringLiteral("select count(*) from jxc_nj"));

    // the restore brings the settled books back, and the upgrade run on them lands in the file too
    const TRestoreResult r = restoreCurrentDatabase(b.file, [](const QString&) { return true; });
    ASSERT_TRUE(r.ok()) << qPrintable(r.message);
    ASSERT_NE(getSqlValue(QStringLiteral("select cs_employdate from jxc_xtcs")), QString());
    expectFileAloneHolds(QStringLiteral("select cs_employdate from jxc_xtcs"));
    expectFileAloneHolds(QStringLiteral("select count(*)||'/'||sum(nj_ds) from jxc_nj"));
}

TEST_F(BookFilesTest, CopiesAndTheirFoldersAreOnTheDiskBeforeSuccess)
{
    QStringList synced;
    setSyncObserver([&synced](const QString& path) { synced << QDir::cleanPath(path); });
    const QString bak = QDir::cleanPath(QFileInfo(subFolder(QStringLiteral("bak"))).absoluteFilePath());

    const TBackupResult b = copyAccountDatabase(gSession.zt_dbname, bak, gSession.zt_name);
    ASSERT_TRUE(b.ok()) << qPrintable(b.error);
    EXPECT_EQ(synced, (QStringList{QDir::cleanPath(b.file + QStringLiteral(".tmp")), bak}))
        << "the copy's bytes, then its folder after the rename";

    addSet(QStringLiteral("100002"), QStringLiteral("分店"), QStringLiteral("jxc_100002.mdb"));
    synced.clear();
    const TRestoreResult r = restoreAccountDatabase(QStringLiteral("jxc_100002.mdb"), QStringLiteral("分店"), b.file,
                                                    [](const QString&) { return true; });
    ASSERT_TRUE(r.ok()) << qPrintable(r.message);
    const QString data = QDir::cleanPath(QFileInfo(dataPath(QString())).absoluteFilePath());
    const QString stage = QDir::cleanPath(dataPath(QStringLiteral("jxc_100002.mdb.restore")));
    // the safety copy (its bytes and folder), then the staged file and the data folder
    ASSERT_GE(synced.size(), 4) << qPrintable(synced.join(QLatin1Char('\n')));
    EXPECT_EQ(synced.mid(synced.size() - 2), (QStringList{stage, data}));
    EXPECT_TRUE(synced.contains(QDir::cleanPath(r.safetyCopy + QStringLiteral(".tmp"))));
}

TEST_F(BookFilesTest, StaleTemporaryFilesOfOursAreRemovedAndNothingElse)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime old = now.addSecs(-3600);
    const QDateTime fresh = now.addSecs(-60);
    const QString bak = subFolder(QStringLiteral("bak"));

    // a killed restore, a killed set creation and a killed backup, hours ago
    const QStringList stale = {dataPath(QStringLiteral("jxc.mdb.restore")), dataPath(QStringLiteral("jxc.mdb.restore-wal")),
                               dataPath(QStringLiteral("jxc_100002.mdb.new")), dataPath(QStringLiteral("jxc.mdb.back")),
                               programPath(QStringLiteral("总帐套(恢复前)24_03_01_14_05_09.DAT.tmp")),
                               programPath(QStringLiteral("总帐套(恢复前)24_03_01_14_05_09.DAT.tmp-journal")),
                               bak + QStringLiteral("/总帐套24_03_01_14_05_09_2.DAT.tmp"),
                               bak + QStringLiteral("/总帐套24_03_01_14_05_09_2.DAT.tmp-journal")};
    // someone else's files, finished copies, and work in progress right now
    const QStringList kept = {dataPath(QStringLiteral("jxc_100003.mdb.restore")), // written a minute ago
                              dataPath(QStringLiteral("notes.restore")),
                              dataPath(QStringLiteral("jxc_100004.mdb.restore.bak")),
                              programPath(QStringLiteral("report.tmp")),
                              bak + QStringLiteral("/总帐套24_03_01_14_05_09.DAT"),
                              bak + QStringLiteral("/总帐套99_99_99_99_99_99.DAT.tmp"),
                              bak + QStringLiteral("/总帐套99_99_99_99_99_99.DAT.tmp-journal"),
                              bak + QStringLiteral("/总帐套24_03_01_14_05_09.DAT-journal"),
                              bak + QStringLiteral("/在用24_03_01_14_05_09.DAT.tmp-journal"),
                              bak + QStringLiteral("/在用24_03_01_14_05_09.DAT.tmp")}; // registered in use below
    for (const QString& f : stale)
        writeFile(f, old);
    for (const QString& f : kept)
        writeFile(f, kept.first() == f ? fresh : old);
    const TTempFileInUse inUse(kept.last());

    EXPECT_EQ(removeStaleTempFilesAtStart(now), 6);
    EXPECT_EQ(deleteBackupFiles(bak, 0, now), 0) << "pruning counts copies, not temporary files";
    for (const QString& f : stale)
        EXPECT_FALSE(QFileInfo::exists(f)) << qPrintable(f);
    for (const QString& f : kept)
        EXPECT_TRUE(QFileInfo::exists(f)) << qPrintable(f);
    EXPECT_TRUE(QFileInfo::exists(accountDbPath()));
}

TEST_F(BookFilesTest, SetNamesThatArePathsAreRefusedAndStoredOnesStayInTheFolder)
{
    const QString bad[] = {QStringLiteral("../外面"), QStringLiteral("a/b"), QStringLiteral("a\\b"), QStringLiteral(".."),
                           QStringLiteral("分..店"), QStringLiteral("a:b"), QStringLiteral("a*b"), QStringLiteral("a?b"),
                           QStringLiteral("a\"b"), QStringLiteral("a<b"), QStringLiteral("a>b"), QStringLiteral("a|b"),
                           QStringLiteral("a\tb")};
    const QString rowsBefore = registryValue(QStringLiteral("select count(*) from jxc_xtzt"));
    const QStringList filesBefore = QDir(dataPath(QString())).entryList(QDir::Files);
    for (const QString& name : bad) {
        const TAccountSetResult r = createAccountSet(name, QString());
        EXPECT_FALSE(r.ok) << qPrintable(name);
        EXPECT_TRUE(r.message.startsWith(QStringLiteral("帐套名称不能含有“..”"))) << qPrintable(r.message);
    }
    EXPECT_EQ(registryValue(QStringLiteral("select count(*) from jxc_xtzt")), rowsBefore);
    EXPECT_EQ(QDir(dataPath(QString())).entryList(QDir::Files), filesBefore);

    const TAccountSetResult good = createAccountSet(QStringLiteral("分店 一 v1.2"), QString());
    ASSERT_TRUE(good.ok) << qPrintable(good.message);
    const qint64 id = registryValue(QStringLiteral("select id from jxc_xtzt where zt_sn=?"), {good.sn}).toLongLong();
    // the new set is in the registry file and its tables in its database file, each alone
    EXPECT_EQ(valueInFileAlone(dataPath(kRegistryDbFile),
                               QStringLiteral("select zt_dbname from jxc_xtzt where zt_sn='%1'").arg(good.sn)),
              good.file);
    EXPECT_EQ(valueInFileAlone(dataPath(good.file), QStringLiteral("select a_name from jxc_admin")), QStringLiteral("admin"));
    const TAccountSetResult renamed = modifyAccountSet(id, QStringLiteral("../../分店"), QString(), false);
    EXPECT_FALSE(renamed.ok);
    EXPECT_TRUE(renamed.message.startsWith(QStringLiteral("帐套名称不能含有"))) << qPrintable(renamed.message);
    EXPECT_EQ(registryValue(QStringLiteral("select zt_name from jxc_xtzt where id=?"), {id}), QStringLiteral("分店 一 v1.2"));

    // names an older database already holds: the copy stays in the chosen folder under one name
    const QString bak = QFileInfo(subFolder(QStringLiteral("a/b/bak"))).absoluteFilePath();
    for (const QString& stored : {QStringLiteral("../../外面"), QStringLiteral("分/店"), QStringLiteral(".隐藏")}) {
        execSqlZT(QStringLiteral("update jxc_xtzt set zt_name=? where id=?"), {stored, id});
        const TBackupResult b = backupAccountSet(*findAccountSet(id), bak);
        ASSERT_TRUE(b.ok()) << qPrintable(stored) << " " << qPrintable(b.error);
        EXPECT_EQ(QFileInfo(b.file).absolutePath(), bak) << qPrintable(b.file);
        EXPECT_TRUE(isBackupFileName(QFileInfo(b.file).fileName()));
        EXPECT_FALSE(QFileInfo(b.file).fileName().startsWith(QLatin1Char('.')));
    }
    EXPECT_EQ(QDir(folder->file(QStringLiteral("a"))).entryList(QDir::Files), QStringList());
    EXPECT_EQ(QDir(folder->file(QStringLiteral("a/b"))).entryList(QDir::Files), QStringList());
    EXPECT_EQ(QDir(folder->path()).entryList({QStringLiteral("*.DAT")}, QDir::Files), QStringList());
    EXPECT_EQ(QDir(bak).entryList({QStringLiteral("*.DAT")}, QDir::Files).size(), 3);
}

} // namespace
