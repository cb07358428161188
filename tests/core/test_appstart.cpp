#include "common/accountdb.h"
#include "common/testenv.h"
#include "test_schema_support.h"

#include "core/appstart.h"
#include "core/dbo.h"
#include "core/paths.h"
#include "core/prompt.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace {

class AppStartTest : public ProgramFolderTest
{
protected:
    QByteArray readFile(const QString& path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(AppStartTest, EmptyProgramFolderGetsRegistryAndBuiltInDatabase)
{
    ASSERT_TRUE(QDir(folder->file(QStringLiteral("data"))).removeRecursively());

    const TStartupResult r = ensureStartupDatabases();
    EXPECT_TRUE(r.dataFolderCreated);
    EXPECT_TRUE(r.registryCreated);
    EXPECT_TRUE(r.accountDbCreated);
    EXPECT_EQ(r.lines().size(), 3);
    EXPECT_TRUE(QFile::exists(dataPath(QStringLiteral("codeinfo.dll"))));
    EXPECT_TRUE(QFile::exists(dataPath(QStringLiteral("jxc.mdb"))));

    // the new tables are in data/jxc.mdb itself, not only in its log, though it stays open
    EXPECT_EQ(valueInFileAlone(dataPath(QStringLiteral("jxc.mdb")), QStringLiteral("select a_name from jxc_admin")),
              QStringLiteral("admin"));

    // the registry is closed again, the account database stays connected
    EXPECT_FALSE(F_DataModule()->registryConnected());
    ASSERT_TRUE(F_DataModule()->accountConnected());
    EXPECT_EQ(F_DataModule()->accountFile(), QStringLiteral("jxc.mdb"));
    EXPECT_EQ(userTables(accountDb()).size(), 55);
    EXPECT_EQ(getSqlValue(QStringLiteral("select a_name from jxc_admin")), QStringLiteral("admin"));

    F_DataModule()->connectRegistryDb();
    EXPECT_EQ(userTables(registryDb()), QStringList{QStringLiteral("jxc_xtzt")});
    QSqlQuery q(registryDb());
    q.exec(QStringLiteral("select zt_sn,zt_name,zt_default,zt_forbid,zt_dbname from jxc_xtzt"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("100001"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("总帐套"));
    EXPECT_EQ(q.value(2).toInt(), 1);
    EXPECT_EQ(q.value(3).toInt(), 0);
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("jxc.mdb"));
    EXPECT_FALSE(q.next());
    q.finish();
    QStringList cols;
    q.exec(QStringLiteral("select name||' '||type from pragma_table_info('jxc_xtzt')"));
    while (q.next())
        cols << q.value(0).toString();
    QStringList want{QStringLiteral("id INTEGER")};
    for (const auto& c : expectedRegistryTable().columns)
        want << c.first + QLatin1Char(' ') + expectedSqliteType(c.second);
    EXPECT_EQ(cols, want);
}

TEST_F(AppStartTest, SecondStartCreatesNothingAndKeepsTheData)
{
    ensureStartupDatabases();
    execSql(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name) values (?,?)"), {QStringLiteral("100002"), QStringLiteral("老客户")});
    F_DataModule()->connectRegistryDb();
    execSqlZT(QStringLiteral("insert into jxc_xtzt (zt_sn,zt_name,zt_dbname) values (?,?,?)"),
              {QStringLiteral("100002"), QStringLiteral("分店"), QStringLiteral("jxc_100002.mdb")});
    F_DataModule()->closeRegistryDb();
    F_DataModule()->closeAccountDb();

    const TStartupResult r = ensureStartupDatabases();
    EXPECT_FALSE(r.createdAnything());
    EXPECT_TRUE(r.lines().isEmpty());
    EXPECT_EQ(getSqlValue(QStringLiteral("select kh_name from jxc_khxx where kh_sn='100002'")), QStringLiteral("老客户"));
    F_DataModule()->connectRegistryDb();
    EXPECT_EQ(getSqlValueZT(QStringLiteral("select count(*) from jxc_xtzt")), QStringLiteral("2"));
}

TEST_F(AppStartTest, OnlyTheMissingFileIsMade)
{
    ensureStartupDatabases();
    F_DataModule()->closeAccountDb();
    ASSERT_TRUE(QFile::remove(dataPath(QStringLiteral("jxc.mdb"))));
    TStartupResult r = ensureStartupDatabases();
    EXPECT_FALSE(r.registryCreated);
    EXPECT_TRUE(r.accountDbCreated);

    F_DataModule()->closeAccountDb();
    ASSERT_TRUE(QFile::remove(dataPath(QStringLiteral("codeinfo.dll"))));
    r = ensureStartupDatabases();
    EXPECT_TRUE(r.registryCreated);
    EXPECT_FALSE(r.accountDbCreated);
}

// A file that is there but is no database: reported naming the file, never overwritten.
TEST_F(AppStartTest, CorruptFilesAreReportedAndLeftUntouched)
{
    const struct
    {
        const char* file;
        bool fatal; // the application handler ends the program
    } cases[] = {{"jxc.mdb", true}, {"codeinfo.dll", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        F_DataModule()->closeAccountDb();
        QDir(folder->file(QStringLiteral("data"))).removeRecursively();
        QDir().mkpath(folder->file(QStringLiteral("data")));
        const QString path = dataPath(QString::fromLatin1(c.file));
        const QByteArray garbage = QByteArray("Standard Jet DB\0\0\0 not a SQLite file", 38).repeated(200);
        writeFile(path, garbage);

        QString message;
        try {
            ensureStartupDatabases();
        } catch (const DbError& e) {
            message = e.message();
        }
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.file))) << message.toStdString();
        EXPECT_EQ(readFile(path), garbage);
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));

        ScriptedPrompt prompt;
        PromptScope scope(&prompt);
        EXPECT_EQ(handleApplicationException(message), c.fatal);
        ASSERT_EQ(prompt.messages.size(), 1);
        if (c.fatal) {
            EXPECT_EQ(prompt.messages[0], QStringLiteral("数据库格式不可识别！\r\n\r\n系统将退出！"));
        }
    }
}

// A database copied from read-only media: the program writes to it, so it is made writable
// first, and its data stay.
TEST_F(AppStartTest, ReadOnlyAccountDatabaseIsMadeWritable)
{
    ensureStartupDatabases();
    execSql(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name) values (?,?)"), {QStringLiteral("100002"), QStringLiteral("老客户")});
    F_DataModule()->closeAccountDb();
    const QString path = dataPath(QStringLiteral("jxc.mdb"));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser));
    ASSERT_FALSE(QFile::permissions(path) & QFileDevice::WriteOwner);

    const TStartupResult r = ensureStartupDatabases();
    EXPECT_FALSE(r.accountDbCreated);
    EXPECT_TRUE(QFile::permissions(path) & QFileDevice::WriteOwner);
    EXPECT_EQ(getSqlValue(QStringLiteral("select kh_name from jxc_khxx where kh_sn='100002'")), QStringLiteral("老客户"));
    EXPECT_NO_THROW(execSql(QStringLiteral("update jxc_khxx set kh_name=? where kh_sn='100002'"), {QStringLiteral("新客户")}));
}

TEST_F(AppStartTest, EmptyDatabaseFileIsMadeComplete)
{
    writeFile(dataPath(QStringLiteral("jxc.mdb")), QByteArray());
    const TStartupResult r = ensureStartupDatabases();
    EXPECT_TRUE(r.accountDbCreated);
    EXPECT_EQ(userTables(accountDb()).size(), 55);
}

TEST_F(AppStartTest, DatabaseWithTablesIsNeverReCreated)
{
    F_DataModule()->connectAccountDb(QStringLiteral("jxc.mdb"));
    execSql(QStringLiteral("create table jxc_goods (id integer primary key, g_sn text)"));
    execSql(QStringLiteral("insert into jxc_goods (g_sn) values ('x')"));
    F_DataModule()->closeAccountDb();
    const TStartupResult r = ensureStartupDatabases();
    EXPECT_FALSE(r.accountDbCreated);
    EXPECT_EQ(getSqlValue(QStringLiteral("select g_sn from jxc_goods")), QStringLiteral("x"));
    EXPECT_EQ(userTables(accountDb()), QStringList{QStringLiteral("jxc_goods")});
}

} // namespace
