#include "common/accountdb.h"
#include "test_schema_support.h"

#include "core/db/dbo.h"
#include "core/db/dialect.h"
#include "core/db/schema.h"
#include "core/common/text.h"
#include "core/db/upgrade.h"

#include <QSet>
#include <QSqlQuery>

#include <iterator>

namespace {

class UpgradeTest : public AccountDbTest
{
protected:
    void setDate(const QString& d) { execSql(QStringLiteral("update jxc_xtcs set cs_employdate=?"), {d}); }
    void dropColumns(const QString& table, const QStringList& cols)
    {
        for (const QString& c : cols)
            execSql(QStringLiteral("alter table %1 drop column %2").arg(table, c));
    }
    QString value(const QString& sql, const SqlArgs& args = {}) { return getSqlValue(sql, args); }
};

TEST_F(UpgradeTest, StepListRunsToTheCurrentDate)
{
    const QList<TUpgradeStep>& steps = upgradeSteps();
    ASSERT_EQ(steps.size(), 64);
    EXPECT_EQ(steps.last().storedDate, kSchemaDateCurrent);
    // test date -> stored date where they differ
    const QMap<QString, QString> differing = {{"2019-08-20", "2019-08-21"},
                                              {"2020-11-02", "2020-11-03"},
                                              {"2020-11-30", "2020-12-01"},
                                              {"2021-02-20", "2021-02-21"}};
    int sameTestDate = 0;
    for (int i = 0; i < steps.size(); ++i) {
        const TUpgradeStep& s = steps[i];
        if (s.testDate == QLatin1String("2020-06-19")) {
            ++sameTestDate;
            EXPECT_EQ(s.storedDate, sameTestDate == 1 ? QStringLiteral("2020-06-19") : QStringLiteral("2020-06-21"));
        } else {
            EXPECT_EQ(s.storedDate, differing.value(s.testDate, s.testDate)) << s.testDate.toStdString();
        }
        if (i > 0 && s.testDate != QLatin1String("2020-11-02") && steps[i - 1].testDate != QLatin1String("2020-11-02")) {
            EXPECT_LE(steps[i - 1].testDate, s.testDate);
        }
    }
    EXPECT_EQ(sameTestDate, 2);
    // the step tested at 2020-11-02 comes right after the one tested at 2020-11-28
    for (int i = 1; i < steps.size(); ++i) {
        if (steps[i].testDate == QLatin1String("2020-11-02")) {
            EXPECT_EQ(steps[i - 1].testDate, QStringLiteral("2020-11-28"));
        }
    }
}

TEST_F(UpgradeTest, FreshDatabaseEndsAtTheCurrentDateWithNothingChanged)
{
    EXPECT_EQ(schemaDate(), QString());
    // The only cells a run may touch on a new database: its date, and the two goods columns that
    // the step of 2020-06-21 gives a start value where they are empty.
    const QSet<QString> skip = {QStringLiteral("jxc_xtcs.cs_employdate"), QStringLiteral("jxc_goods.g_tssp"),
                                QStringLiteral("jxc_goods.g_tsjf")};
    const auto before = dumpTables(accountDb(), skip);
    upgradeDatabase();
    EXPECT_EQ(schemaDate(), kSchemaDateCurrent);
    const auto after = dumpTables(accountDb(), skip);
    ASSERT_EQ(after.keys(), before.keys());
    for (const QString& t : before.keys())
        EXPECT_EQ(after.value(t), before.value(t)) << t.toStdString();
    EXPECT_EQ(value(QStringLiteral("select g_tssp from jxc_goods")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("select g_tsjf from jxc_goods")), QStringLiteral("0"));

    // a second login runs nothing at all
    const auto full = dumpTables(accountDb());
    upgradeDatabase();
    EXPECT_EQ(dumpTables(accountDb()), full);
}

// An old database: a fresh one taken back to the shape of late 2013 in the tables the later
// steps touch, with some business rows.
class OldDatabaseTest : public UpgradeTest
{
protected:
    void SetUp() override
    {
        UpgradeTest::SetUp();
        execSql(QStringLiteral("update jxc_xtcs set cs_kc=0"));
        dropColumns(QStringLiteral("jxc_xtcs"), {QStringLiteral("cs_cgje")});
        dropColumns(QStringLiteral("jxc_zone"), {QStringLiteral("z_jm")});
        dropColumns(QStringLiteral("jxc_goodsclass"), {QStringLiteral("gc_key")});
        dropColumns(QStringLiteral("jxc_goods"), {"g_zhxs", "dw_name2", "g_tssp", "g_tsjf", "g_lsj", "g_sptm2", "g_gdcbj", "g_tclr"});
        dropColumns(QStringLiteral("jxc_admin"), {"a_pos", "a_jy", "a_jyt", "a_dbsn", "a_ip", "a_time"});
        dropColumns(QStringLiteral("jxc_backup"), {QStringLiteral("back_days")});
        dropColumns(QStringLiteral("jxc_jhd"), {QStringLiteral("gl_djh2")});
        dropColumns(QStringLiteral("jxc_jhsp"), {"jh_zsl", "id2", "dw_name", "g_sptm", "g_zhxs", "g_tmbz", "t_lh"});
        dropColumns(QStringLiteral("jxc_lsxssp"),
                    {"ls_zsl", "id2", "ls_cbj", "ls_zcb", "dw_name", "g_sptm", "g_zhxs", "ls_cbj2", "g_tmbz", "t_lh", "t_khdh"});
        // the lookup indexes came later (and one of them holds gl_zcb)
        execSql(QStringLiteral("drop index jxc_goodslist_ix1"));
        dropColumns(QStringLiteral("jxc_goodslist"), {"id2", "gl_cbj", "gl_zcb", "gl_bz", "t_lh", "t_khdh"});
        for (const char* t : {"jxc_email", "jxc_bqjl", "jxc_numeric", "jxc_ysyfk_dj"})
            execSql(QStringLiteral("drop table ") + QString::fromLatin1(t));

        execSql(QStringLiteral("insert into jxc_zone (z_sn,z_name,z_default) values ('100004',?,0)"), {QStringLiteral(" 华东 ")});
        execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_sj,g_pjjj,dw_name,g_sptm) values (?,?,?,?,?,?)"),
                {QStringLiteral("10000001"), QStringLiteral("螺丝"), 3.0, 2.5, QStringLiteral("个"), QStringLiteral("690123")});
        execSql(QStringLiteral("insert into jxc_admin (a_sn,a_name,r_sn) values (?,?,?)"),
                {QStringLiteral("100002"), QStringLiteral("张三"), QStringLiteral("100002")});
        execSql(QStringLiteral("insert into jxc_backup (back_auto,back_sj) values (1,2)"));
        // audited purchase with a discount kept apart, and a pending one
        execSql(QStringLiteral("insert into jxc_jhd (gl_djh,j_status,j_yfje,j_sfje,j_yhje) values (?,1,100,100,5)"), {QStringLiteral("CJ13120100001")});
        execSql(QStringLiteral("insert into jxc_jhd (gl_djh,j_status,j_yfje,j_sfje,j_yhje) values (?,0,100,100,5)"), {QStringLiteral("CJ13120100002")});
        execSql(QStringLiteral("insert into jxc_jhsp (gl_djh,g_sn,jh_sl,jh_dj,jh_zje) values (?,?,4,2,8)"),
                {QStringLiteral("CJ13120100001"), QStringLiteral("10000001")});
        execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_sl,ls_dj,ls_zje) values (?,?,3,5,15)"),
                {QStringLiteral("XS13120200001"), QStringLiteral("10000001")});
        execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,g_sn,gl_sl) values ('cj',?,?,4)"),
                {QStringLiteral("CJ13120100001"), QStringLiteral("10000001")});
        execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,g_sn,gl_sl) values ('xs',?,?,3)"),
                {QStringLiteral("XS13120200001"), QStringLiteral("10000001")});
        // partner ledger: two registrations and two document rows
        const char* kinds[] = {"YS", "CJ", "SK", "XS"};
        for (int i = 0; i < 4; ++i)
            execSql(QStringLiteral("insert into jxc_ysyfk (gl_djh,k_rq,k_djlx,k_yfje,k_type,a_name,k_ghskh) values (?,?,?,?,?,?,?)"),
                    {QStringLiteral("D%1").arg(i), QStringLiteral("2013-12-0%1").arg(i + 1), QString::fromLatin1(kinds[i]), 10.0 * (i + 1),
                     QStringLiteral("kh"), QStringLiteral("张三"), QStringLiteral("100001")});
        setDate(QStringLiteral("2013-12-10"));
    }
};

TEST_F(OldDatabaseTest, GainsTheMissingColumnsAndConversions)
{
    upgradeDatabase();
    EXPECT_EQ(schemaDate(), kSchemaDateCurrent);

    // every table has every column of the present schema again (added columns stand last)
    for (const TTableDef& def : accountTables()) {
        SCOPED_TRACE(def.name.toStdString());
        ASSERT_TRUE(tableExists(def.name));
        QStringList got = tableColumns(def.name);
        QStringList want = def.columnNames();
        got.sort();
        want.sort();
        EXPECT_EQ(got, want);
    }

    // the parameters were re-created: defaults again
    EXPECT_EQ(value(QStringLiteral("select cs_kc from jxc_xtcs")), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("select cs_hbfh from jxc_xtcs")), QStringLiteral("￥"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from jxc_xtcs")), QStringLiteral("1"));
    // the discount went back into the payable of the audited receipt only
    EXPECT_EQ(getSqlDouble(QStringLiteral("select j_yfje from jxc_jhd where gl_djh='CJ13120100001'")), 105.0);
    EXPECT_EQ(getSqlDouble(QStringLiteral("select j_yfje from jxc_jhd where gl_djh='CJ13120100002'")), 100.0);
    // registrations copied from the partner ledger, audited by their operator on their date
    QSqlQuery r = selectRows(QStringLiteral("select gl_djh,k_djlx,k_check,k_checker,k_chkrq,k_yfje from jxc_ysyfk_dj order by id"));
    QStringList regs;
    while (r.next())
        regs << QStringList{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                            r.value(4).toString(), variantText(r.value(5))}
                    .join(QLatin1Char(','));
    EXPECT_EQ(regs, (QStringList{"D0,YS,1,张三,2013-12-01,10", "D2,SK,1,张三,2013-12-03,30"}));
    // region short codes from the trimmed names
    EXPECT_EQ(value(QStringLiteral("select z_jm from jxc_zone where z_sn='100002'")), getPyCodeAnsi(QStringLiteral("地市区域")));
    EXPECT_EQ(value(QStringLiteral("select z_jm from jxc_zone where z_sn='100002'")), QStringLiteral("DSQY"));
    EXPECT_EQ(value(QStringLiteral("select z_jm from jxc_zone where z_sn='100004'")), QStringLiteral("HD"));
    // category keys from their ids
    EXPECT_EQ(value(QStringLiteral("select group_concat(gc_key) from (select gc_key from jxc_goodsclass order by id)")), QStringLiteral("1,2"));
    // purchase lines: base quantity, link, unit and barcode of the goods, empty barcode remark
    EXPECT_EQ(value(QStringLiteral("select jh_zsl||','||g_zhxs||','||(id2=id)||','||dw_name||','||g_sptm||','||g_tmbz from jxc_jhsp")),
              QStringLiteral("4.0,1.0,1,个,690123,"));
    // sales lines: cost from the goods' average cost, the dialog cost copied from it
    EXPECT_EQ(value(QStringLiteral("select ls_zsl||','||ls_cbj||','||ls_zcb||','||ls_cbj2||','||dw_name from jxc_lsxssp")),
              QStringLiteral("3.0,2.5,7.5,2.5,个"));
    // ledger rows learn their line and cost
    EXPECT_EQ(value(QStringLiteral("select count(*) from jxc_goodslist g join jxc_jhsp l on g.id2=l.id2 where g.gl_flag='cj'")),
              QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from jxc_goodslist g join jxc_lsxssp l on g.id2=l.id2 where g.gl_flag='xs'")),
              QStringLiteral("1"));
    EXPECT_EQ(getSqlDouble(QStringLiteral("select gl_zcb from jxc_goodslist where gl_flag='xs'")), 7.5);
    // goods: second unit, new prices and flags start at their values
    EXPECT_EQ(value(QStringLiteral("select g_zhxs||','||dw_name2||','||g_lsj||','||g_tssp||','||g_tsjf||','||g_gdcbj||','||g_tclr "
                                   "from jxc_goods where g_sn='10000001'")),
              QStringLiteral("1.0,个,0.0,0,0.0,0,0.0"));
    // operators: the built-in one marked, everybody enabled
    EXPECT_EQ(value(QStringLiteral("select group_concat(a_name||':'||a_pos||a_jy||a_jyt) from (select * from jxc_admin order by id)")),
              QStringLiteral("admin:100,张三:000"));
    EXPECT_EQ(value(QStringLiteral("select back_days from jxc_backup")), QStringLiteral("0"));
    // tables that came later exist with their seed rows
    EXPECT_EQ(value(QStringLiteral("select count(*) from jxc_email")), QStringLiteral("1"));
    EXPECT_TRUE(tableExists(QStringLiteral("jxc_bqjl")));
    EXPECT_TRUE(tableExists(QStringLiteral("jxc_numeric")));
    EXPECT_EQ(value(QStringLiteral("select count(*) from jxc_import")), QStringLiteral("36"));
}

// Single steps on a database that lacks just their change: each does on SQLite what its Jet
// statements did (left() as substr(), text + as ||, the two-table updates as UPDATE .. FROM).
TEST_F(UpgradeTest, SingleStepsConvertTheirData)
{
    const struct
    {
        const char* name;
        const char* date; // the schema date before the run
        QStringList setup;
        QList<QPair<QString, QString>> checks; // query, expected text
    } cases[] = {
        {"2013-10-30 gifts", "2013-10-29",
         {"alter table jxc_lsxssp drop column t_zp", "alter table jxc_goodslist drop column t_zp",
          "alter table jxc_tempspxf drop column t_zp", "insert into jxc_lsxssp (gl_djh,g_sn) values ('XS1','1')",
          "update jxc_goods set g_iszp=1"},
         {{"select '['||t_zp||']' from jxc_lsxssp", "[]"}, {"select g_iszp from jxc_goods", "0"},
          {"select count(*) from pragma_table_info('jxc_tempspxf') where name='t_zp'", "1"}}},
        {"2013-12-08 skins", "2013-12-01",
         {"alter table jxc_skin drop column a_name", "insert into jxc_skin (skin_name) values ('Blue')",
          "update jxc_xtcs set cs_xsjgts=0,cs_activatets=5", "insert into jxc_goodsclass (gc_name,gc_key) values ('旧类',3)"},
         {{"select group_concat(a_name) from jxc_skin", "admin,admin"},
          {"select cs_xsjgts||','||cs_activatets from jxc_xtcs", "1,0"},
          {"select '['||gc_sn||gc_jm||']' from jxc_goodsclass where gc_name='旧类'", "[]"}}},
        {"2013-12-15 price levels", "2013-12-14",
         {"alter table jxc_goods drop column g_sj1", "alter table jxc_goods drop column g_sj2",
          "alter table jxc_goods drop column g_sj3", "alter table jxc_goods drop column g_sj4",
          "alter table jxc_goods drop column g_sj5", "alter table jxc_khxx drop column kt_sn",
          "insert into jxc_goods (g_sn,g_sj) values ('10000001',7.5)", "delete from jxc_khtype"},
         {{"select g_sj1||','||g_sj2||','||g_sj3||','||g_sj4||','||g_sj5 from jxc_goods where g_sn='10000001'",
           "7.5,7.5,7.5,7.5,7.5"},
          {"select kt_sn||','||kt_name from jxc_khxx", "1000,零售客户"},
          {"select count(*) from jxc_khtype", "6"}}},
        {"2014-12-10 department lines", "2014-12-01",
         {"drop index jxc_bmlysp_ix3", "alter table jxc_bmlysp drop column gl_djh2", "alter table jxc_bmlysp drop column id2",
          "alter table jxc_bmlysp drop column ly_hhsl", "alter table jxc_bmlysp drop column ly_qxsl",
          "alter table jxc_bmlyd drop column ly_flag", "insert into jxc_bmlyd (gl_djh) values ('LY14120100001')",
          "insert into jxc_bmlyd (gl_djh) values ('LT14120100001')", "insert into jxc_bmlyd (gl_djh) values ('XLY1')",
          "insert into jxc_bmlysp (gl_djh,g_sn,ly_sl) values ('LY14120100001','1',2)"},
         {{"select group_concat(ifnull(ly_flag,'-')) from (select ly_flag from jxc_bmlyd order by id)", "1,-1,-"},
          {"select '['||gl_djh2||']'||(id2=id)||','||ly_hhsl||','||ly_qxsl from jxc_bmlysp", "[]1,0.0,0.0"}}},
        {"2015-03-16 wallet payment", "2015-03-01",
         {"alter table jxc_xtcs drop column cs_wxzf", "alter table jxc_xtcs drop column cs_mchid",
          "alter table jxc_xtcs drop column cs_key", "alter table jxc_lsxsd drop column ls_zftype",
          "alter table jxc_lsxsd drop column ls_transactionid"},
         {{"select cs_wxzf||',['||cs_mchid||cs_key||']' from jxc_xtcs", "0,[]"},
          {"select count(*) from pragma_table_info('jxc_lsxsd') where name in ('ls_zftype','ls_transactionid')", "2"}}},
        {"2019-05-30 second unit", "2019-05-01",
         {"alter table jxc_goods drop column g_zhxs", "alter table jxc_goods drop column dw_name2",
          "insert into jxc_goods (g_sn,dw_name) values ('10000001','箱')"},
         {{"select g_zhxs||','||dw_name2 from jxc_goods where g_sn='10000001'", "1.0,箱"}}},
    };
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const QString file = QStringLiteral("jxc_step%1.mdb").arg(i);
        makeAccountDatabase(file);
        F_DataModule()->connectAccountDb(file);
        for (const QString& sql : c.setup)
            execSql(sql);
        setDate(QString::fromLatin1(c.date));
        upgradeDatabase();
        EXPECT_EQ(schemaDate(), kSchemaDateCurrent);
        for (const auto& check : c.checks)
            EXPECT_EQ(value(check.first), check.second) << check.first.toStdString();
    }
}

// A failing step is rolled back with its date, and runs again at the next login.
TEST_F(UpgradeTest, FailedStepLeavesNoTraceAndIsRetried)
{
    dropColumns(QStringLiteral("jxc_goods"), {QStringLiteral("g_tclr")});
    dropColumns(QStringLiteral("jxc_admin"), {QStringLiteral("a_time")});
    setDate(QStringLiteral("2021-07-01"));
    injectFault(QStringLiteral("no_goods_update"), QStringLiteral("before update"), QStringLiteral("jxc_goods"), QString(),
                QStringLiteral("locked"));

    EXPECT_THROW(upgradeDatabase(), DbError);
    EXPECT_EQ(schemaDate(), QStringLiteral("2021-07-05")); // the step before it is done and kept
    EXPECT_TRUE(columnExists(QStringLiteral("jxc_admin"), QStringLiteral("a_time")));
    EXPECT_FALSE(columnExists(QStringLiteral("jxc_goods"), QStringLiteral("g_tclr")));

    removeFault(QStringLiteral("no_goods_update"), QStringLiteral("jxc_goods"));
    upgradeDatabase();
    EXPECT_EQ(schemaDate(), kSchemaDateCurrent);
    EXPECT_EQ(value(QStringLiteral("select g_tclr from jxc_goods")), QStringLiteral("0"));
}

// The date stored by a step decides whether the step with the same test date runs.
TEST_F(UpgradeTest, StoredDatesDecideWhichStepsRun)
{
    const struct
    {
        const char* date;
        const char* tssp; // after the run; NULL beforehand
    } cases[] = {{"2020-06-18", "0"}, {"2020-06-19", ""}, {"2020-06-21", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        execSql(QStringLiteral("update jxc_goods set g_tssp=null"));
        setDate(QString::fromLatin1(c.date));
        upgradeDatabase();
        EXPECT_EQ(value(QStringLiteral("select g_tssp from jxc_goods")), QString::fromLatin1(c.tssp));
        EXPECT_EQ(schemaDate(), kSchemaDateCurrent);
    }
}

// After the parameters were restored to their defaults the date is 1900-01-01: every step runs
// again but the statements that would re-initialise stored data are left out.
TEST_F(UpgradeTest, RestoredDateKeepsStoredData)
{
    execSql(QStringLiteral("insert into jxc_nj (nj_jsrq,nj_year,nj_xm,nj_ds) values (?,?,?,3)"),
            {QStringLiteral("2021-12-31"), QStringLiteral("2021"), QStringLiteral("采购进货单")});
    execSql(QStringLiteral("insert into jxc_jhd (gl_djh,j_status,j_yfje,j_sfje,j_yhje) values (?,1,100,100,5)"), {QStringLiteral("CJ21120100001")});
    execSql(QStringLiteral("update jxc_goods set g_tssp=1,g_tsjf=2"));
    setDate(kSchemaDateRestored);
    upgradeDatabase();
    EXPECT_EQ(schemaDate(), kSchemaDateCurrent);
    EXPECT_EQ(value(QStringLiteral("select count(*) from jxc_nj")), QStringLiteral("1"));
    EXPECT_EQ(getSqlDouble(QStringLiteral("select j_yfje from jxc_jhd")), 100.0);
    EXPECT_EQ(getSqlDouble(QStringLiteral("select g_tssp from jxc_goods")), 1.0);
    EXPECT_EQ(getSqlDouble(QStringLiteral("select g_tsjf from jxc_goods")), 2.0);
}

TEST_F(UpgradeTest, EmptyDateStillInitialisesOldData)
{
    // an old database without a date: the discount conversion runs
    execSql(QStringLiteral("insert into jxc_lsxsd (gl_djh,ls_status,ls_yfje,ls_sfje,ls_yhje) values (?,1,50,50,2)"), {QStringLiteral("XS13010100001")});
    upgradeDatabase();
    EXPECT_EQ(getSqlDouble(QStringLiteral("select ls_yfje from jxc_lsxsd")), 52.0);
}

TEST_F(UpgradeTest, LastStepToleratesAColumnThatIsThere)
{
    dropColumns(QStringLiteral("jxc_tempspxf"), {QStringLiteral("ts_cbj2")});
    setDate(QStringLiteral("2022-01-01"));
    EXPECT_NO_THROW(upgradeDatabase());
    EXPECT_TRUE(columnExists(QStringLiteral("jxc_tempspxf"), QStringLiteral("ts_cbj2")));
    EXPECT_EQ(schemaDate(), kSchemaDateCurrent);
}

// Parameters re-created in their present shape by an early step must not make a later step that
// adds parameter columns fail for ever (the columns are there already).
// A set made before the lookup indexes of the lists gets them at its next upgrade; an index whose
// column an odd old table lacks is left out without stopping the run.
TEST_F(UpgradeTest, OlderSetsGetTheListIndexes)
{
    const TTableDef* goods = findTableDef(QStringLiteral("jxc_goods"));
    ASSERT_TRUE(goods && !goods->indexes.isEmpty());
    const QString name = goods->indexName(0);
    execSql(QStringLiteral("drop index %1").arg(name));
    const TTableDef* lines = findTableDef(QStringLiteral("jxc_jhsp"));
    ASSERT_TRUE(lines && !lines->indexes.isEmpty());
    for (int i = 0; i < lines->indexes.size(); ++i)
        execSql(QStringLiteral("drop index %1").arg(lines->indexName(i)));
    execSql(QStringLiteral("alter table jxc_jhsp drop column g_sn"));
    setDate(QStringLiteral("2026-12-12"));
    upgradeDatabase();
    EXPECT_EQ(schemaDate(), kSchemaDateCurrent);
    const QString indexQuery = isPostgres(accountDb())
                                   ? QStringLiteral("select count(*) from pg_indexes where indexname=?")
                                   : QStringLiteral("select count(*) from sqlite_master where type='index' and name=?");
    EXPECT_EQ(value(indexQuery, {name.toLower()}), QStringLiteral("1"));
}

// A set whose ledger date index holds the date alone gets the id beside it; the index stays one.
TEST_F(UpgradeTest, LedgerDateIndexGetsTheId)
{
    const auto dateIndexes = [] {
        QStringList dated;
        for (const QString& columns : indexColumns(accountDb(), QStringLiteral("jxc_goodslist")))
            if (columns.startsWith(QLatin1String("gl_kdrq")))
                dated << columns;
        return dated;
    };
    execSql(QStringLiteral("drop index jxc_goodslist_ix3"));
    execSql(QStringLiteral("create index jxc_goodslist_ix3 on jxc_goodslist (gl_kdrq)"));
    ASSERT_EQ(dateIndexes(), QStringList{QStringLiteral("gl_kdrq")});
    setDate(QStringLiteral("2026-12-19"));
    upgradeDatabase();
    EXPECT_EQ(schemaDate(), kSchemaDateCurrent);
    EXPECT_EQ(dateIndexes(), QStringList{QStringLiteral("gl_kdrq,id")});
    // a set made before the date index at all gets it at the same step
    execSql(QStringLiteral("drop index jxc_goodslist_ix3"));
    setDate(QStringLiteral("2026-12-19"));
    upgradeDatabase();
    EXPECT_EQ(dateIndexes(), QStringList{QStringLiteral("gl_kdrq,id")});
}

// A set of the day before gets the index that finds department lines by the issue they return.
TEST_F(UpgradeTest, ASetOfTheDayBeforeGetsTheIndexOfTheReturnedIssues)
{
    const TTableDef* lines = findTableDef(QStringLiteral("jxc_bmlysp"));
    ASSERT_TRUE(lines);
    const int i = int(lines->indexes.indexOf(QStringLiteral("gl_djh2")));
    ASSERT_GE(i, 0);
    const QString name = lines->indexName(i);
    const QString indexQuery = isPostgres(accountDb())
                                   ? QStringLiteral("select count(*) from pg_indexes where indexname=?")
                                   : QStringLiteral("select count(*) from sqlite_master where type='index' and name=?");
    EXPECT_EQ(value(indexQuery, {name.toLower()}), QStringLiteral("1")); // a new set is made with it
    execSql(QStringLiteral("drop index %1").arg(name));
    setDate(QStringLiteral("2026-12-19"));
    upgradeDatabase();
    EXPECT_EQ(schemaDate(), kSchemaDateCurrent);
    EXPECT_EQ(value(indexQuery, {name.toLower()}), QStringLiteral("1"));
}

TEST_F(UpgradeTest, ColumnsThatAreThereAlreadyDoNotStopTheRun)
{
    dropColumns(QStringLiteral("jxc_xtcs"), {QStringLiteral("cs_cgje")});
    dropColumns(QStringLiteral("jxc_goodsclass"), {QStringLiteral("gc_key")});
    dropColumns(QStringLiteral("jxc_lsxsd"), {QStringLiteral("ls_zftype"), QStringLiteral("ls_transactionid")});
    execSql(QStringLiteral("drop table jxc_wxfk"));
    setDate(QStringLiteral("2014-01-01"));
    upgradeDatabase();
    EXPECT_EQ(schemaDate(), kSchemaDateCurrent);
    EXPECT_TRUE(columnExists(QStringLiteral("jxc_goodsclass"), QStringLiteral("gc_key")));
    EXPECT_TRUE(tableExists(QStringLiteral("jxc_wxfk")));
    EXPECT_TRUE(columnExists(QStringLiteral("jxc_lsxsd"), QStringLiteral("ls_transactionid")));
    EXPECT_EQ(value(QStringLiteral("select cs_cs013 from jxc_xtcs")), QStringLiteral("1"));
}

TEST_F(UpgradeTest, RolesGainOnePositionPerRun)
{
    execSql(QStringLiteral("insert into jxc_role (r_sn,r_name,cggl,xsgl) values (?,?,?,?)"),
            {QStringLiteral("100002"), QStringLiteral("仓管"), QStringLiteral("0101"), QStringLiteral("11")});
    setDate(QStringLiteral("2015-02-23"));
    upgradeDatabase();
    EXPECT_EQ(value(QStringLiteral("select cggl||','||xsgl from jxc_role where r_sn='100002'")), QStringLiteral("01011,111"));
    EXPECT_EQ(value(QStringLiteral("select length(cggl) from jxc_role where r_sn='100001'")), QStringLiteral("60"));
}

TEST_F(UpgradeTest, RunWithoutParameterRowChangesNothing)
{
    // no row: nothing to store the date in, but the probes keep the run harmless
    execSql(QStringLiteral("delete from jxc_xtcs"));
    const auto before = dumpTables(accountDb(), {QStringLiteral("jxc_goods.g_tssp"), QStringLiteral("jxc_goods.g_tsjf")});
    EXPECT_NO_THROW(upgradeDatabase());
    EXPECT_EQ(schemaDate(), QString());
    EXPECT_EQ(dumpTables(accountDb(), {QStringLiteral("jxc_goods.g_tssp"), QStringLiteral("jxc_goods.g_tsjf")}), before);
}


// The payment gateway's address came after every other parameter: a database of the previous
// schema date gains the column, empty, and keeps its other parameters.
TEST_F(UpgradeTest, GatewayAddressArrivesEmpty)
{
    dropColumns(QStringLiteral("jxc_xtcs"), {QStringLiteral("cs_gateway")});
    execSql(QStringLiteral("update jxc_xtcs set cs_mchid=?,cs_wxzf=1"), {QStringLiteral("M1")});
    setDate(QStringLiteral("2022-01-07"));
    upgradeDatabase();
    EXPECT_EQ(schemaDate(), kSchemaDateCurrent);
    ASSERT_TRUE(columnExists(QStringLiteral("jxc_xtcs"), QStringLiteral("cs_gateway")));
    EXPECT_EQ(value(QStringLiteral("select count(*) from jxc_xtcs where cs_gateway=''")), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("select cs_mchid||cs_wxzf from jxc_xtcs")), QStringLiteral("M11"));
}

// Sheets saved while a goods item on two lines added its book quantity twice get their book total
// again, once per goods item (from its last line); the other sheets keep theirs.
TEST_F(UpgradeTest, StocktakingSheetsCountABookQuantityOnce)
{
    execSql(QStringLiteral("insert into jxc_kcpd (gl_djh,pd_sl,kc_sl,pd_status) values ('PD26121800001',198,300,1),"
                           "('PD26121800002',5,7,0)"));
    execSql(QStringLiteral("insert into jxc_kcpdsp (gl_djh,g_sn,pd_sl,kc_sl) values ('PD26121800001','A',40,100),"
                           "('PD26121800001','B',98,100),('PD26121800001','A',60,100),('PD26121800002','A',5,7)"));
    setDate(QStringLiteral("2026-12-18"));
    upgradeDatabase();
    EXPECT_EQ(schemaDate(), kSchemaDateCurrent);
    EXPECT_EQ(getSqlDouble(QStringLiteral("select kc_sl from jxc_kcpd where gl_djh='PD26121800001'")), 200);
    EXPECT_EQ(getSqlDouble(QStringLiteral("select kc_sl from jxc_kcpd where gl_djh='PD26121800002'")), 7);
}

// The ledger's goods index of an earlier set (goods, date, id) is made again carrying the figures
// the stock reports sum; should that fail (here: a column the odd table lacks), the former index
// stays and the run goes on.
TEST_F(UpgradeTest, LedgerGoodsIndexCarriesTheSummedFigures)
{
    const TTableDef* ledger = findTableDef(QStringLiteral("jxc_goodslist"));
    ASSERT_TRUE(ledger && !ledger->indexes.isEmpty());
    const QString name = ledger->indexName(0);
    const QString wide = ledger->indexes.at(0);
    ASSERT_TRUE(wide.startsWith(QStringLiteral("g_sn,gl_kdrq,id,")));
    const QString former = QStringLiteral("g_sn,gl_kdrq,id");
    const auto makeFormer = [&] {
        execSql(QStringLiteral("drop index %1").arg(name));
        execSql(QStringLiteral("create index %1 on jxc_goodslist (%2)").arg(name, former));
        ASSERT_TRUE(indexColumns(accountDb(), ledger->name).contains(former));
    };
    makeFormer();
    execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,g_sn,gl_kdrq,gl_sl,gl_zje) values ('cj','G1','2026-12-01',2,8)"));
    setDate(QStringLiteral("2026-12-19"));
    upgradeDatabase();
    EXPECT_EQ(schemaDate(), kSchemaDateCurrent);
    QStringList found = indexColumns(accountDb(), ledger->name);
    EXPECT_TRUE(found.contains(wide)) << found.join(u' ').toStdString();
    EXPECT_FALSE(found.contains(former)) << found.join(u' ').toStdString();
    EXPECT_EQ(value(QStringLiteral("select count(*) from jxc_goodslist where g_sn='G1'")), QStringLiteral("1"));

    makeFormer();
    dropColumns(ledger->name, {QStringLiteral("gl_lr")});
    setDate(QStringLiteral("2026-12-19"));
    EXPECT_NO_THROW(upgradeDatabase());
    EXPECT_EQ(schemaDate(), kSchemaDateCurrent);
    found = indexColumns(accountDb(), ledger->name);
    EXPECT_TRUE(found.contains(former)) << found.join(u' ').toStdString();
}

} // namespace
