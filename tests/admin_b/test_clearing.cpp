// Clearing the database in use on books with documents of every kind: what is kept, what is
// emptied, the end of the session after everything is deleted, and a clearing that fails
// half-way leaving the database exactly as it was.
#include "adminb_fixture.h"

#include "common/pgserver.h"

#include "core/db/dbo.h"
#include "core/common/paths.h"
#include "core/admin/restore.h"
#include "core/db/schema.h"
#include "core/admin/session.h"

#include <QFile>

namespace {

class ClearingTest : public AdminBTest
{
};

// Tables that keeping the basic information leaves as they are (jxc_goods but for stock and
// supplier).
const QStringList kKeptTables = {
    QStringLiteral("jxc_skin"),   QStringLiteral("jxc_goodsclass"), QStringLiteral("jxc_color"),
    QStringLiteral("jxc_dw"),     QStringLiteral("jxc_ggxh"),       QStringLiteral("jxc_import"),
    QStringLiteral("jxc_ghsxx"),  QStringLiteral("jxc_ghstype"),    QStringLiteral("jxc_zone"),
    QStringLiteral("jxc_khxx"),   QStringLiteral("jxc_khtype"),     QStringLiteral("jxc_admin"),
    QStringLiteral("jxc_company"), QStringLiteral("jxc_backup"),    QStringLiteral("jxc_nj"),
    QStringLiteral("jxc_role"),   QStringLiteral("jxc_mryt"),       QStringLiteral("jxc_xtcs"),
};

// Tables of business data that must be empty afterwards.
const QStringList kEmptiedTables = {
    QStringLiteral("jxc_goodslist"), QStringLiteral("jxc_ysyfk"),  QStringLiteral("jxc_ysyfk_dj"),
    QStringLiteral("jxc_jhd"),       QStringLiteral("jxc_jhsp"),   QStringLiteral("jxc_thd"),
    QStringLiteral("jxc_thsp"),      QStringLiteral("jxc_lsxsd"),  QStringLiteral("jxc_lsxssp"),
    QStringLiteral("jxc_xsthd"),     QStringLiteral("jxc_xsthsp"), QStringLiteral("jxc_scrkd"),
    QStringLiteral("jxc_scrksp"),    QStringLiteral("jxc_bmlyd"),  QStringLiteral("jxc_bmlysp"),
    QStringLiteral("jxc_kcpd"),      QStringLiteral("jxc_kcpdsp"), QStringLiteral("jxc_log"),
    QStringLiteral("jxc_tempspxf"),
};

TEST_F(ClearingTest, KeepingBasicInformationEmptiesTheBusinessDataOnly)
{
    postBooks();
    checkpoint();
    ASSERT_TRUE(QFile::copy(accountDbPath(), dataPath(QStringLiteral("copy.mdb"))));

    const QMap<QString, TableRows> before = snapshot();
    const TableRows goodsBefore =
        rows(QStringLiteral("select g_sn,g_name,g_pjjj,g_hyj,g_scjj,g_cgpl,g_xspl from jxc_goods order by id"));
    ASSERT_NE(getSqlValue(QStringLiteral("select count(*) from jxc_goods where g_kc<>0")), QStringLiteral("0"));
    clearAccountData(TClearMode::KeepBasicData);
    const QMap<QString, TableRows> after = snapshot();

    for (const QString& t : kKeptTables)
        EXPECT_EQ(after.value(t), before.value(t)) << qPrintable(t);
    for (const QString& t : kEmptiedTables) {
        EXPECT_FALSE(before.value(t).isEmpty() && t != QLatin1String("jxc_tempspxf")) << qPrintable(t);
        EXPECT_TRUE(after.value(t).isEmpty()) << qPrintable(t);
    }
    // goods keep everything but their stock and supplier
    EXPECT_EQ(rows(QStringLiteral("select g_sn,g_name,g_pjjj,g_hyj,g_scjj,g_cgpl,g_xspl from jxc_goods order by id")),
              goodsBefore);
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_goods where g_kc<>0 or ghs_sn<>'100001'")),
              QStringLiteral("0"));
    EXPECT_EQ(rows(QStringLiteral("select de_name from jxc_dept order by id")),
              (TableRows{{QStringLiteral("默认部门")}, {QStringLiteral("生产部")}, {QStringLiteral("设备部")},
                         {QStringLiteral("工程部")}, {QStringLiteral("其他部门")}}));
    EXPECT_EQ(sessionEnds, 0);
    EXPECT_EQ(gSession.loggedIn, QStringLiteral("1"));

    // The wizard's "keep goods and operators" choice ends in the very same state.
    F_DataModule()->connectAccountDb(QStringLiteral("copy.mdb"));
    clearAccountData(TClearMode::ResetStock);
    expectSameDatabase(after, snapshot());
}

TEST_F(ClearingTest, DeletingEverythingGivesANewDatabaseAndEndsTheSession)
{
    postBooks();
    if (!testOnPostgres())
        makeAccountDatabase(QStringLiteral("fresh.mdb"));
    clearAccountData(TClearMode::DeleteAll);
    EXPECT_EQ(sessionEnds, 1);
    EXPECT_EQ(gSession.loggedIn, QStringLiteral("0"));
    EXPECT_TRUE(sessionEnded());

    QMap<QString, TableRows> now = snapshot();
    QMap<QString, TableRows> fresh;
    if (testOnPostgres()) {
        // a new set made by the schema creator on the same server
        TestPgServer& server = TestPgServer::instance();
        const QString name = server.createDatabase(server.accountTemplate());
        F_DataModule()->connectAccountServer(server.set(name));
        fresh = snapshot();
        F_DataModule()->connectAccountServer(server.set(m_serverDatabase));
        server.dropDatabase(name);
    } else {
        fresh = snapshotOf(dataPath(QStringLiteral("fresh.mdb")));
    }
    // The administrator's password hash is salted anew each time: compare the rest of the row.
    const int pwd = tableColumns(QStringLiteral("jxc_admin")).indexOf(QStringLiteral("a_pwd"));
    ASSERT_GE(pwd, 0);
    for (auto* s : {&fresh, &now})
        for (QVariantList& r : (*s)[QStringLiteral("jxc_admin")])
            r[pwd] = QVariant();
    now.remove(QStringLiteral("sqlite_sequence"));
    fresh.remove(QStringLiteral("sqlite_sequence"));
    expectSameDatabase(fresh, now);
    EXPECT_EQ(rows(QStringLiteral("select a_name from jxc_admin")), (TableRows{{QStringLiteral("admin")}}));
}

// A table that cannot be made again stops the clearing part way: everything done before it is
// rolled back.
TEST_F(ClearingTest, FailureHalfWayLeavesTheDatabaseAsItWas)
{
    postBooks();
    // jxc_numeric is re-created late in every clearing; a view of that name cannot be dropped as a
    // table, so its creation fails after most tables were made again.
    execSql(QStringLiteral("drop table jxc_numeric"));
    execSql(QStringLiteral("create view jxc_numeric as select 1 as id"));
    for (const TClearMode mode : {TClearMode::KeepBasicData, TClearMode::ResetStock, TClearMode::DeleteAll}) {
        SCOPED_TRACE(int(mode));
        const QMap<QString, TableRows> before = snapshot();
        EXPECT_THROW(clearAccountData(mode), DbError);
        expectSameDatabase(before, snapshot());
        EXPECT_EQ(sessionEnds, 0);
        EXPECT_EQ(gSession.loggedIn, QStringLiteral("1"));
    }
}

} // namespace
