// Account sets: a new set gets a working database of its own, the default flag stays on one set,
// the default, built-in and in-use sets cannot be deleted, a deleted set's data are kept aside,
// and a set's backup is a copy of its database.
#include "adminb_fixture.h"

#include "core/admin/accountsets.h"
#include "core/admin/backup.h"
#include "core/db/dbo.h"
#include "core/admin/password.h"
#include "core/common/paths.h"
#include "core/admin/restore.h"
#include "core/db/schema.h"
#include "core/admin/session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace {

class AccountSetTest : public AdminBTest
{
protected:
    TableRows registry() const
    {
        TableRows out;
        for (const TAccountSet& s : listAccountSets())
            out << QVariantList{s.zt_sn, s.zt_name, s.zt_default, s.zt_forbid, s.zt_note, s.zt_dbname};
        return out;
    }
    static QString fileText(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST_F(AccountSetTest, AddCreatesAWorkingDatabaseAndLeavesTheSetInUseConnected)
{
    addGoods(QStringLiteral("MARK"), QStringLiteral("在用帐套的商品"));
    const TAccountSetResult r = createAccountSet(QStringLiteral("  分公司'帐套  "), QStringLiteral("北京,分部"));
    ASSERT_TRUE(r.ok) << qPrintable(r.message);
    EXPECT_EQ(r.sn, QStringLiteral("100002"));
    EXPECT_EQ(r.file, QStringLiteral("jxc_100002.mdb"));

    // registered with sanitised texts, not default, not disabled
    const std::optional<TAccountSet> set = findAccountSet(
        registryValue(QStringLiteral("select id from jxc_xtzt where zt_sn=?"), {r.sn}).toLongLong());
    ASSERT_TRUE(set.has_value());
    EXPECT_EQ(set->zt_name, QStringLiteral("分公司‘帐套"));
    EXPECT_EQ(set->zt_note, QStringLiteral("北京，分部"));
    EXPECT_FALSE(set->zt_default);
    EXPECT_FALSE(set->zt_forbid);
    EXPECT_EQ(set->zt_dbname, QStringLiteral("jxc_100002.mdb"));

    // the set in use is still connected and still has its data
    EXPECT_EQ(F_DataModule()->accountFile(), kAccountDbFile);
    EXPECT_EQ(getSqlValue(QStringLiteral("select g_name from jxc_goods where g_sn='MARK'")), QStringLiteral("在用帐套的商品"));

    // the new database holds every table with only the seed rows; admin logs in with ""
    const QString path = dataPath(r.file);
    EXPECT_EQ(accountDatabaseProblem(path), QString());
    const QMap<QString, TableRows> made = snapshotOf(path);
    for (const TTableDef& def : accountTables())
        EXPECT_TRUE(made.contains(def.name)) << qPrintable(def.name);
    const TableRows admin = rowsIn(path, QStringLiteral("select a_name,a_pwd from jxc_admin"));
    ASSERT_EQ(admin.size(), 1);
    EXPECT_EQ(admin[0][0].toString(), QStringLiteral("admin"));
    EXPECT_TRUE(verifyPassword(QString(), admin[0][1].toString()));
    EXPECT_TRUE(rowsIn(path, QStringLiteral("select * from jxc_goods where g_sn='MARK'")).isEmpty());
    EXPECT_TRUE(rowsIn(path, QStringLiteral("select * from jxc_goodslist")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".new")));

    // and it can be worked on
    F_DataModule()->connectAccountDb(r.file);
    gSession.zt_dbname = r.file;
    addGoods(QStringLiteral("NEW"), QStringLiteral("新帐套商品"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_goods where g_sn='NEW'")), QStringLiteral("1"));

    // a set made while another created set is in use leaves that one connected
    const TAccountSetResult second = createAccountSet(QStringLiteral("三号"), QString());
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(second.sn, QStringLiteral("100003"));
    EXPECT_EQ(F_DataModule()->accountFile(), r.file);
    EXPECT_EQ(getSqlValue(QStringLiteral("select g_name from jxc_goods where g_sn='NEW'")), QStringLiteral("新帐套商品"));
}

TEST_F(AccountSetTest, AddRefusesAnEmptyNameAndNeverOverwritesAStrayFile)
{
    const TableRows before = registry();
    EXPECT_EQ(createAccountSet(QStringLiteral("   "), QStringLiteral("x")).message, QStringLiteral("帐套名称必须填写！"));
    EXPECT_EQ(registry(), before);
    EXPECT_FALSE(QFileInfo::exists(dataPath(QStringLiteral("jxc_100002.mdb"))));

    // a file left under the new name (say, of a set whose registry row was lost) is moved aside
    {
        QFile stray(dataPath(QStringLiteral("jxc_100002.mdb")));
        ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
        stray.write("somebody's data");
        QFile wal(dataPath(QStringLiteral("jxc_100002.mdb-wal")));
        ASSERT_TRUE(wal.open(QIODevice::WriteOnly));
        wal.write("stale journal");
    }
    const TAccountSetResult r = createAccountSet(QStringLiteral("新帐套"), QString());
    ASSERT_TRUE(r.ok) << qPrintable(r.message);
    EXPECT_EQ(accountDatabaseProblem(dataPath(r.file)), QString());
    const QStringList aside = QDir(dataPath(QString())).entryList({QStringLiteral("jxc_100002.mdb.*.old")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(fileText(dataPath(aside.first())), QStringLiteral("somebody's data"));
    EXPECT_EQ(QDir(dataPath(QString())).entryList({QStringLiteral("jxc_100002.mdb-wal.*.old")}, QDir::Files).size(), 1);
}

TEST_F(AccountSetTest, AFailedAddLeavesNeitherARegistryRowNorAFile)
{
    // the database cannot be built where it must be staged
    ASSERT_TRUE(QDir().mkpath(dataPath(QStringLiteral("jxc_100002.mdb.new"))));
    const TableRows before = registry();
    const TAccountSetResult r = createAccountSet(QStringLiteral("新帐套"), QString());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("建立帐套失败！")));
    EXPECT_EQ(registry(), before);
    EXPECT_FALSE(QFileInfo::exists(dataPath(QStringLiteral("jxc_100002.mdb"))));
    EXPECT_EQ(F_DataModule()->accountFile(), kAccountDbFile);
    EXPECT_TRUE(F_DataModule()->accountConnected());
}

TEST_F(AccountSetTest, ModifyKeepsExactlyOneDefault)
{
    addSet(QStringLiteral("100002"), QStringLiteral("二"), QStringLiteral("jxc_100002.mdb"));
    addSet(QStringLiteral("100003"), QStringLiteral("三"), QStringLiteral("jxc_100003.mdb"));
    auto idOf = [](const QString& sn) {
        return registryValue(QStringLiteral("select id from jxc_xtzt where zt_sn=?"), {sn}).toLongLong();
    };
    auto defaults = [] {
        QStringList out;
        for (const TAccountSet& s : listAccountSets())
            if (s.zt_default)
                out << s.zt_sn;
        return out;
    };
    struct Step
    {
        const char* sn;
        bool isDefault;
        QStringList expected;
    };
    const Step steps[] = {
        {"100002", true, {QStringLiteral("100002")}},
        {"100003", true, {QStringLiteral("100003")}},
        {"100002", false, {QStringLiteral("100003")}},
        {"100003", false, {QStringLiteral("100001")}}, // nobody marked: the built-in set again
        {"100001", false, {QStringLiteral("100001")}},
        {"100002", true, {QStringLiteral("100002")}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.sn);
        const QString sn = QString::fromLatin1(s.sn);
        const TAccountSetResult r = modifyAccountSet(idOf(sn), QStringLiteral("改名") + sn, QStringLiteral("备注"), s.isDefault);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(defaults(), s.expected);
        EXPECT_EQ(registryValue(QStringLiteral("select zt_name from jxc_xtzt where zt_sn=?"), {sn}), QStringLiteral("改名") + sn);
    }
    EXPECT_EQ(modifyAccountSet(idOf(QStringLiteral("100002")), QStringLiteral(" "), QString(), false).message,
              QStringLiteral("帐套名称必须填写！"));
    EXPECT_EQ(defaults(), QStringList{QStringLiteral("100002")});
}

TEST_F(AccountSetTest, TheDefaultTheBuiltInAndTheSetInUseCannotBeDeleted)
{
    addSet(QStringLiteral("100002"), QStringLiteral("二"), QStringLiteral("jxc_100002.mdb"), true);
    addSet(QStringLiteral("100003"), QStringLiteral("三"), QStringLiteral("jxc_100003.mdb"));
    addSet(QStringLiteral("100004"), QStringLiteral("四"), QStringLiteral("jxc_100004.mdb"));
    gSession.zt_dbname = QStringLiteral("jxc_100004.mdb");
    F_DataModule()->connectAccountDb(gSession.zt_dbname);

    const QPair<const char*, QString> cases[] = {
        {"100002", QStringLiteral("默认帐套不能删除！")},
        {"100001", QStringLiteral("系统内置帐套不能删除！")},
        {"100004", QStringLiteral("该帐套为当前正在使用帐套，不能删除！")},
    };
    const TableRows before = registry();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const TAccountSet set = *findAccountSet(
            registryValue(QStringLiteral("select id from jxc_xtzt where zt_sn=?"), {QString::fromLatin1(c.first)}).toLongLong());
        EXPECT_EQ(accountSetDeleteRefusal(set, gSession.zt_dbname), c.second);
        const TAccountSetResult r = deleteAccountSet(set, gSession.zt_dbname);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.second);
        EXPECT_TRUE(QFileInfo::exists(dataPath(set.zt_dbname)));
    }
    EXPECT_EQ(registry(), before);
    EXPECT_TRUE(programFiles(QStringLiteral(".DAT")).isEmpty());
}

TEST_F(AccountSetTest, DeletingASetKeepsItsDataAsideFirst)
{
    addSet(QStringLiteral("100002"), QStringLiteral("分店"), QStringLiteral("jxc_100002.mdb"));
    F_DataModule()->connectAccountDb(QStringLiteral("jxc_100002.mdb"));
    addGoods(QStringLiteral("KEEP"), QStringLiteral("分店商品"));
    F_DataModule()->connectAccountDb(kAccountDbFile);

    const TAccountSet set = *findAccountSet(registryValue(QStringLiteral("select id from jxc_xtzt where zt_sn='100002'")).toLongLong());
    ASSERT_EQ(accountSetDeleteRefusal(set, gSession.zt_dbname), QString());
    const TAccountSetResult r = deleteAccountSet(set, gSession.zt_dbname);
    ASSERT_TRUE(r.ok) << qPrintable(r.message);
    EXPECT_TRUE(registryValue(QStringLiteral("select id from jxc_xtzt where zt_sn='100002'")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dataPath(QStringLiteral("jxc_100002.mdb"))));
    EXPECT_FALSE(QFileInfo::exists(dataPath(QStringLiteral("jxc_100002.mdb-wal"))));

    // the copy in the program folder is the set's database with its data
    EXPECT_TRUE(QFileInfo(r.file).fileName().startsWith(QStringLiteral("分店(删除帐套)")));
    EXPECT_EQ(r.message, QStringLiteral("帐套已删除。该帐套的数据已备份到：") + QDir::toNativeSeparators(r.file));
    EXPECT_EQ(accountDatabaseProblem(r.file), QString());
    EXPECT_EQ(rowsIn(r.file, QStringLiteral("select g_name from jxc_goods where g_sn='KEEP'")),
              (TableRows{{QStringLiteral("分店商品")}}));
    // the built-in set is still the default
    EXPECT_EQ(registryValue(QStringLiteral("select zt_sn from jxc_xtzt where zt_default<>0")), QStringLiteral("100001"));

    // a set whose file another set also names is unregistered, and the file stays for that set
    addSet(QStringLiteral("100004"), QStringLiteral("四"), QStringLiteral("jxc_100004.mdb"));
    execSqlZT(QStringLiteral("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,zt_dbpwd) "
                             "values ('100005','四的副本',0,0,'','jxc_100004.mdb','')"));
    const TAccountSet twin = *findAccountSet(registryValue(QStringLiteral("select id from jxc_xtzt where zt_sn='100005'")).toLongLong());
    EXPECT_TRUE(deleteAccountSet(twin, gSession.zt_dbname).ok);
    EXPECT_TRUE(QFileInfo::exists(dataPath(QStringLiteral("jxc_100004.mdb"))));
    EXPECT_EQ(registryValue(QStringLiteral("select zt_name from jxc_xtzt where zt_dbname='jxc_100004.mdb'")), QStringLiteral("四"));

    // a set whose file is already gone is simply unregistered
    addSet(QStringLiteral("100003"), QStringLiteral("三"), QStringLiteral("jxc_100003.mdb"));
    QFile::remove(dataPath(QStringLiteral("jxc_100003.mdb")));
    const TAccountSet gone = *findAccountSet(registryValue(QStringLiteral("select id from jxc_xtzt where zt_sn='100003'")).toLongLong());
    const TAccountSetResult r2 = deleteAccountSet(gone, gSession.zt_dbname);
    EXPECT_TRUE(r2.ok);
    EXPECT_EQ(r2.message, QStringLiteral("帐套已删除。"));
    EXPECT_TRUE(registryValue(QStringLiteral("select id from jxc_xtzt where zt_sn='100003'")).isEmpty());
}

TEST_F(AccountSetTest, ADeleteWhoseCopyFailsDeletesNothing)
{
    addSet(QStringLiteral("100002"), QString(100, QChar(0x957F)) /* a file name of 300 bytes cannot be made */, QStringLiteral("jxc_100002.mdb"));
    const TAccountSet set = *findAccountSet(registryValue(QStringLiteral("select id from jxc_xtzt where zt_sn='100002'")).toLongLong());
    const TableRows before = registry();
    const TAccountSetResult r = deleteAccountSet(set, gSession.zt_dbname);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("帐套没有删除")));
    EXPECT_EQ(registry(), before);
    EXPECT_TRUE(QFileInfo::exists(dataPath(QStringLiteral("jxc_100002.mdb"))));
}

// Another program still working on the set would go on writing into a deleted file and lose all
// of it: the set stays until it has let go.
TEST_F(AccountSetTest, ASetThatAnotherProgramHasOpenIsNotDeleted)
{
    addSet(QStringLiteral("100002"), QStringLiteral("分店"), QStringLiteral("jxc_100002.mdb"));
    const QString path = dataPath(QStringLiteral("jxc_100002.mdb"));
    const TAccountSet set = *findAccountSet(registryValue(QStringLiteral("select id from jxc_xtzt where zt_sn='100002'")).toLongLong());
    const TableRows before = registry();
    const QString sql = QStringLiteral("select g_name from jxc_goods where g_sn='W1'");
    {
        ScopedSqliteConnection other(path, QStringLiteral("other_program"));
        ASSERT_TRUE(other.isOpen());
        QSqlQuery q(other.db());
        ASSERT_TRUE(q.exec(QStringLiteral("insert into jxc_goods (g_sn,g_name) values ('W1','另一程序录入的商品')")));

        const TAccountSetResult r = deleteAccountSet(set, gSession.zt_dbname);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.contains(QStringLiteral("正在被其他程序使用"))) << qPrintable(r.message);
        EXPECT_EQ(registry(), before);
        EXPECT_TRUE(programFiles(QStringLiteral(".DAT")).isEmpty());
        ASSERT_TRUE(q.exec(QStringLiteral("update jxc_goods set g_name='删除之后改的名' where g_sn='W1'")));
    }
    EXPECT_EQ(rowsIn(path, sql), (TableRows{{QStringLiteral("删除之后改的名")}}));

    // once it has let go, the delete goes through
    const TAccountSetResult r = deleteAccountSet(set, gSession.zt_dbname);
    ASSERT_TRUE(r.ok) << qPrintable(r.message);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(rowsIn(r.file, sql), (TableRows{{QStringLiteral("删除之后改的名")}}));
}

TEST_F(AccountSetTest, BackupOfASetIsACopyOfItsDatabaseNamedAfterIt)
{
    addSet(QStringLiteral("100002"), QStringLiteral("分店"), QStringLiteral("jxc_100002.mdb"));
    addSet(QStringLiteral("100003"), QStringLiteral("分店"), QStringLiteral("jxc_100003.mdb"));
    F_DataModule()->connectAccountDb(QStringLiteral("jxc_100002.mdb"));
    addGoods(QStringLiteral("B2"), QStringLiteral("二号商品"));
    F_DataModule()->connectAccountDb(kAccountDbFile);

    const QString target = folder->file(QStringLiteral("backups"));
    ASSERT_TRUE(QDir().mkpath(target));
    const TAccountSet two = *findAccountSet(registryValue(QStringLiteral("select id from jxc_xtzt where zt_sn='100002'")).toLongLong());
    const TAccountSet three = *findAccountSet(registryValue(QStringLiteral("select id from jxc_xtzt where zt_sn='100003'")).toLongLong());
    const TBackupResult a = backupAccountSet(two, target + QStringLiteral("/"));
    const TBackupResult b = backupAccountSet(three, target);
    ASSERT_TRUE(a.ok()) << qPrintable(a.error);
    ASSERT_TRUE(b.ok()) << qPrintable(b.error);
    // two sets of one name: the names differ only after the set name
    EXPECT_TRUE(QFileInfo(a.file).fileName().startsWith(QStringLiteral("分店")));
    EXPECT_TRUE(QFileInfo(b.file).fileName().startsWith(QStringLiteral("分店")));
    EXPECT_NE(a.file, b.file);
    EXPECT_TRUE(isBackupFileName(QFileInfo(a.file).fileName()));
    EXPECT_EQ(rowsIn(a.file, QStringLiteral("select g_name from jxc_goods where g_sn='B2'")),
              (TableRows{{QStringLiteral("二号商品")}}));
    EXPECT_TRUE(rowsIn(b.file, QStringLiteral("select g_name from jxc_goods where g_sn='B2'")).isEmpty());

    // the set in use can be backed up too, and a missing folder is reported, not papered over
    const TAccountSet one = *findAccountSet(registryValue(QStringLiteral("select id from jxc_xtzt where zt_sn='100001'")).toLongLong());
    EXPECT_TRUE(backupAccountSet(one, target).ok());
    const TBackupResult missing = backupAccountSet(two, folder->file(QStringLiteral("nowhere")));
    EXPECT_TRUE(missing.failed());
    EXPECT_FALSE(missing.error.isEmpty());
}

} // namespace
