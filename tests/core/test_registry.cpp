// The account-set registry (data/codeinfo.dll): a new one has the columns of a server set and the
// current registry date; an older one keeps its sets and gets the columns by its dated step, once.
#include "common/testenv.h"

#include "core/admin/accountsets.h"
#include "core/db/dbo.h"
#include "core/common/paths.h"
#include "core/db/schema.h"
#include "core/db/upgrade.h"

#include <QSqlQuery>

namespace {

class RegistryTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        F_DataModule()->connectRegistryDb();
    }
    void TearDown() override
    {
        F_DataModule()->closeRegistryDb();
        ProgramFolderTest::TearDown();
    }
    static QStringList columns() { return tableColumns(QStringLiteral("jxc_xtzt"), registryDb()); }
};

const QStringList kServerColumns = {QStringLiteral("zt_host"), QStringLiteral("zt_port"), QStringLiteral("zt_database"),
                                    QStringLiteral("zt_user")};

TEST_F(RegistryTest, NewRegistryHasTheServerColumnsAndTheCurrentDate)
{
    EXPECT_TRUE(createRegistryTables());
    EXPECT_EQ(columns(), registryTableDef().columnNames());
    for (const QString& c : kServerColumns)
        EXPECT_TRUE(columns().contains(c)) << qPrintable(c);
    EXPECT_EQ(registrySchemaDate(), kRegistryDateCurrent);
    EXPECT_EQ(registryUpgradeSteps().last().storedDate, kRegistryDateCurrent);
    const QList<TAccountSet> sets = listAccountSets();
    ASSERT_EQ(sets.size(), 1);
    EXPECT_FALSE(sets[0].onServer());
    EXPECT_EQ(sets[0].place().display(), QStringLiteral("data/jxc.mdb"));
    // a second start changes nothing
    EXPECT_FALSE(createRegistryTables());
    EXPECT_EQ(listAccountSets().size(), 1);
}

TEST_F(RegistryTest, OldRegistryKeepsItsSetsAndGetsTheServerColumnsOnce)
{
    // a registry as the program made it before server sets: no date, the seven columns
    QSqlQuery q(registryDb());
    ASSERT_TRUE(q.exec(QStringLiteral("create table jxc_xtzt (id INTEGER CONSTRAINT StatePrimary PRIMARY KEY AUTOINCREMENT, "
                                      "zt_sn TEXT NULL, zt_name TEXT NULL, zt_default INTEGER NULL, zt_forbid INTEGER NULL, "
                                      "zt_dbname TEXT NULL, zt_dbpwd TEXT NULL, zt_note TEXT NULL)")));
    ASSERT_TRUE(q.exec(QStringLiteral("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_dbname,zt_dbpwd,zt_note) "
                                      "values ('100001','总帐套',1,0,'jxc.mdb','',''),('100002','分店',0,1,'jxc_100002.mdb','','北区')")));
    q.finish();
    EXPECT_EQ(registrySchemaDate(), QString());
    // the sets are read before the upgrade as file sets
    ASSERT_EQ(listAccountSets().size(), 2);
    EXPECT_FALSE(listAccountSets()[1].onServer());

    EXPECT_FALSE(createRegistryTables());
    EXPECT_EQ(columns(), registryTableDef().columnNames());
    EXPECT_EQ(registrySchemaDate(), kRegistryDateCurrent);
    const QList<TAccountSet> sets = listAccountSets();
    ASSERT_EQ(sets.size(), 2);
    EXPECT_EQ(sets[1].zt_sn, QStringLiteral("100002"));
    EXPECT_EQ(sets[1].zt_name, QStringLiteral("分店"));
    EXPECT_EQ(sets[1].zt_note, QStringLiteral("北区"));
    EXPECT_EQ(sets[1].zt_dbname, QStringLiteral("jxc_100002.mdb"));
    EXPECT_TRUE(sets[1].zt_forbid);
    EXPECT_FALSE(sets[1].onServer());

    // a server set is written into the new columns; no password is stored anywhere
    execSqlZT(QStringLiteral("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_dbname,zt_dbpwd,zt_note,"
                             "zt_host,zt_port,zt_database,zt_user) values ('100003','服务器帐套',0,0,'','','','db.local',5433,'books','clerk')"));
    const std::optional<TAccountSet> server = findAccountSet(listAccountSets().last().id);
    ASSERT_TRUE(server);
    EXPECT_TRUE(server->onServer());
    EXPECT_EQ(server->zt_server.host, QStringLiteral("db.local"));
    EXPECT_EQ(server->zt_server.port, 5433);
    EXPECT_EQ(server->zt_server.database, QStringLiteral("books"));
    EXPECT_EQ(server->zt_server.user, QStringLiteral("clerk"));
    EXPECT_EQ(server->place().display(), QStringLiteral("db.local:5433/books"));

    // the step is not run again
    EXPECT_FALSE(createRegistryTables());
    EXPECT_EQ(listAccountSets().size(), 3);
}

} // namespace
