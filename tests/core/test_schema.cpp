/*
 * Checks that a new account database has exactly the expected tables, columns, types, seed rows
 * and lookup indexes, and that the table creators and the two clearing routines re-create what
 * they should and keep the rest. Expected seed rows are built independently: ExpectedSeeds creates
 * an in-memory SQLite database shaped like the expected tables and fills it from literal
 * statements, the import catalogue and the parameter defaults. allRows then reads both databases
 * by id so they can be compared cell by cell. SchemaTest works on the fixture's account database,
 * ClearingTest first plants marker rows through fill(), and storedType maps a server's type names
 * to SQLite's so one assertion serves either engine.
 */
#include "common/accountdb.h"
#include "test_schema_support.h"

#include "core/db/dbo.h"
#include "core/db/dialect.h"
#include "core/admin/password.h"
#include "core/db/schema.h"
#include "core/admin/session.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The seed rows of a new account database as literal statements, written out apart from the
// program's own definitions; they are run into a scratch database of the expected shape and the
// rows compared with what the creators wrote.
const char* kSeedStatements[] = {
    "insert into jxc_skin (skin_name,a_name) values ('iMaginary','admin')",
    "insert into jxc_goodsclass (gc_name,gc_pid,gc_cid,gc_sn,gc_jm,gc_key) values ('所有类别',0,1,'','SYLB',1)",
    "insert into jxc_goodsclass (gc_name,gc_pid,gc_cid,gc_sn,gc_jm,gc_key) values ('默认类别',1,2,'1000','MRLB',2)",
    "insert into jxc_goods (g_sn,g_name,g_jm,g_zhxs,g_jj,g_sj,g_zdkc,g_tjsp,g_sccs,g_bz,g_kc,g_scjj,g_cbj,g_cgpl,g_xspl,g_jy,g_sptm,"
    "g_pjjj,ghs_sn,gc_cid,gc_sn,dw_name,gg_name,color_name,g_dzll,g_hyj,g_tj,g_tjqx,g_dxdz,g_iszp,g_zpjf,hj_name,g_sj1,g_sj2,g_sj3,g_sj4,g_sj5) "
    "values ('00000000','优惠商品','YHSP',1,0,0,0,0,'','在销售或进货有优惠时,平衡商品总额!',0,0,0,0,0,"
    "1,'',0,'100001',2,'','','','',1,0,0,0,0,0,0,'',0,0,0,0,0)",
    "insert into jxc_color (color_sn,color_name,color_jm,color_date,color_click) values ('100001','红色','FXG','2012-01-01',0)",
    "insert into jxc_color (color_sn,color_name,color_jm,color_date,color_click) values ('100002','蓝色','MKE B','2012-01-01',0)",
    "insert into jxc_dw (dw_sn,dw_name) values ('100001','台')",
    "insert into jxc_dw (dw_sn,dw_name) values ('100002','套')",
    "insert into jxc_ggxh (gg_sn,gg_name) values ('100001','华硕')",
    "insert into jxc_ggxh (gg_sn,gg_name) values ('100002','捷波')",
    "insert into jxc_hjxx (hj_sn,hj_name,hj_wz,hj_flag) values ('100001','默认货架','默认位置','1')",
    "insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_jm,ghs_lxr,ghs_tele,ghs_address,ghs_note,ghs_lwje,ghs_default,ghs_pl,"
    "ghs_forbid,gt_name,z_name) values ('100001','普通供货商','PTGHS','','','','普通供货商为一些零碎的,不固定的商品供货商',0,1,0,0,'','')",
    "insert into jxc_ghstype (gt_sn,gt_name,gt_default) values ('100001','A级供货商',0)",
    "insert into jxc_ghstype (gt_sn,gt_name,gt_default) values ('100002','B级供货商',0)",
    "insert into jxc_ghstype (gt_sn,gt_name,gt_default) values ('100003','C级供货商',0)",
    "insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_lxr,kh_tele,kh_address,kh_note,kh_lwje,kh_default,kh_pl,kh_forbid,kt_name,z_name,kt_sn) "
    "values ('100001','普通客户','PTKH','','','','',0,1,0,0,'','','1000')",
    "insert into jxc_khtype (kt_sn,kt_name,kt_default) values ('1000','零售客户',0)",
    "insert into jxc_khtype (kt_sn,kt_name,kt_default) values ('1001','一级',0)",
    "insert into jxc_khtype (kt_sn,kt_name,kt_default) values ('1002','二级',0)",
    "insert into jxc_khtype (kt_sn,kt_name,kt_default) values ('1003','三级',0)",
    "insert into jxc_khtype (kt_sn,kt_name,kt_default) values ('1004','四级',0)",
    "insert into jxc_khtype (kt_sn,kt_name,kt_default) values ('1005','五级',0)",
    "insert into jxc_zone (z_sn,z_name,z_jm,z_default) values ('100001','省会地区','SHDQ',0)",
    "insert into jxc_zone (z_sn,z_name,z_jm,z_default) values ('100002','地市区域','DSDQ',0)",
    "insert into jxc_zone (z_sn,z_name,z_jm,z_default) values ('100003','其他区域','QTDQ',0)",
    "insert into jxc_dept (de_sn,de_name) values ('100001','默认部门')",
    "insert into jxc_dept (de_sn,de_name) values ('100002','生产部')",
    "insert into jxc_dept (de_sn,de_name) values ('100003','设备部')",
    "insert into jxc_dept (de_sn,de_name) values ('100004','工程部')",
    "insert into jxc_dept (de_sn,de_name) values ('100005','其他部门')",
    "insert into jxc_email (e_smtp,e_sqpwd,e_email,e_lx,e_date,e_fj1,e_fj2,e_fj3,e_fj4,e_fj5,e_fj6,e_fj7,e_fj8,e_fj9,e_send)"
    " values ('','','',0,'',0,0,0,0,0,0,0,0,0,0)",
    // a_pwd: the text is '' here; the database holds a hash of it (compared apart)
    "insert into jxc_admin (a_sn,a_name,r_sn,a_pwd,a_zreoje,a_pos,a_jy,a_jyt) values ('100001','admin','100001','',0,1,0,0)",
    "insert into jxc_mryt (mr_ts,mr_state,mr_rq) values ('同一个操作员不可以同时在不同的机器上登录，因为系统要记录下一些操作的操作员。"
    "单据的单号中也有操作员的编号，如果同时登录可能会造成单据号的重复。','0','2011-1-1')",
    "insert into jxc_mryt (mr_ts,mr_state,mr_rq) values ('商品的自动编号规则：例如商品编号5400012，其中54是该商品的类别号，"
    "00012是该类商品的序号，由00001开始向后排。','0','2011-1-1')",
    "insert into jxc_mryt (mr_ts,mr_state,mr_rq) values ('普通供货商是指那些零散的，或者是因为某种原因不能记录下具体信息的商品供应商，"
    "统称为普通供货商。','0','2011-1-1')",
    "insert into jxc_mryt (mr_ts,mr_state,mr_rq) values ('普通客户是指那些零散的，或者是因为某种原因不能记录下具体信息的客户,"
    "统称为普通客户。','0','2011-1-1')",
    "insert into jxc_mryt (mr_ts,mr_state,mr_rq) values ('系统中默认采用小单位，即以销售时的最小销售单位为准；"
    "采购进货时的进货单位也是以最小单位为准。','0','2011-1-1')",
    "insert into jxc_mryt (mr_ts,mr_state,mr_rq) values ('系统对商品成本价，采用加权平均算法! ','0','2011-1-1')",
};

// The field catalogue of the import: field=caption per target table, in order.
const char* kImportRows =
    "jxc_goods g_sn=商品编号 g_name=商品名称 dw_name=单位 gg_name=规格型号 color_name=颜色 g_jj=预设进价 g_sj=预设售价 "
    "g_sj1=一级价格 g_sj2=二级价格 g_sj3=三级价格 g_sj4=四级价格 g_sj5=五级价格 hj_name=所在库位 g_pjjj=成本均价 "
    "g_hyj=成本总额 g_zdkc=最低库存 g_kc=期初库存 g_sptm=商品条码 g_sccs=生产厂商 g_bz=备注\n"
    "jxc_ghsxx ghs_name=供货商名称 ghs_lxr=联系人 ghs_tele=联系电话 ghs_lwje=期初应付 gt_name=供货商类型 z_name=所属地区 "
    "ghs_address=联系地址 ghs_note=备注\n"
    "jxc_khxx kh_name=客户名称 kh_lxr=联系人 kh_tele=联系电话 kh_lwje=期初应收 kt_name=客户类型 z_name=所属地区 "
    "kh_address=联系地址 kh_note=备注";

// The default parameter row, every column with its default ("" for empty text).
const char* kParameterDefaults =
    "cs_cgdj=0 cs_xsdj=1 cs_xgdj=1 cs_kc=1 cs_ysdh=0 cs_spbh=1 cs_ct=0 cs_xt=0 cs_cgyh=0 cs_xsyh=0 cs_shdj=0 cs_shtc=0 "
    "cs_xjyh=0 cs_cbjs=2 cs_xsws=2 cs_zjews=0 cs_jews=0 cs_pyjm=0 cs_zjbj=1 cs_ys=0 cs_huojia=0 cs_chandi=0 cs_ts=\"\" "
    "cs_hbfh=\"￥\" cs_tx=1 cs_mryt=1 cs_posfkws=0 cs_posblur=0 cs_poshooktoday=0 cs_barcode=0 cs_barunique=0 cs_zerocost=0 "
    "cs_possk=1 cs_xsjgts=1 cs_djsh=0 cs_employ=0 cs_employts=0 cs_employdate=\"\" cs_wxzf=0 cs_mchid=\"\" cs_key=\"\" cs_kp=0 "
    "cs_hs=0 cs_tax=0 cs_sms=0 cs_hcj=0 cs_sprk=0 cs_spck=0 cs_lsj=0 cs_jhzk=0 cs_zdzk=0 cs_cgje=0 cs_xsje=0 cs_fzdw=0 "
    "cs_activate=0 cs_activatets=1 cs_djrq=0 cs_dysx=0 cs_cs001=0 cs_cs002=0 cs_cs003=0 cs_cs004=0 cs_cs005=0 cs_cs006=0 "
    "cs_cs007=0 cs_cs008=0 cs_cs009=0 cs_cs010=0 cs_cs011=0 cs_cs012=0 cs_cs013=1 cs_cs014=0 cs_cs015=0 cs_cs016=0 "
    "cs_cs017=0 cs_cs018=0 cs_cs019=0 cs_cs020=0 cs_cs021=0 cs_cs022=0 cs_cs023=0 cs_cs024=0 cs_cs025=0 cs_cs026=0 "
    "cs_cs027=0 cs_cs028=0 cs_cs029=0 cs_cs030=0 cs_cs031=0 cs_cs032=0 cs_cs033=0 cs_bcqdy=0 cs_djzddy=0 cs_djzddysl=0 "
    "cs_tmzdsc=0 cs_tmscff=0 cs_posrq=1 cs_gateway=\"\"";

// Tables that clearing re-creates, and those it keeps.
const char* kClearedTables =
    "jxc_importchk jxc_importdata jxc_goodslist jxc_jhsp jxc_jhd jxc_tempspxf jxc_wxfk jxc_thd jxc_thsp jxc_log "
    "jxc_lsxssp jxc_lsxsd jxc_xsthsp jxc_xsthd jxc_dept jxc_ysyfk jxc_plxx jxc_hjxx jxc_scrkd jxc_scrksp jxc_bmlyd "
    "jxc_bmlysp jxc_kcpd jxc_kcpdsp jxc_jxchz jxc_khbj jxc_txm jxc_tm jxc_email jxc_numeric jxc_ysyfk_dj jxc_goodstm "
    "jxc_goodsdw jxc_goodsdwtmp jxc_goodstmp jxc_bqjl";
const char* kKeptTables =
    "jxc_skin jxc_goodsclass jxc_goods jxc_color jxc_dw jxc_ggxh jxc_import jxc_ghsxx jxc_ghstype jxc_zone jxc_khxx "
    "jxc_khtype jxc_admin jxc_company jxc_backup jxc_nj jxc_role jxc_mryt jxc_xtcs";

// Splits a space-separated catalogue into its words, dropping empty parts so a doubled space
// yields no empty name; "jxc_skin jxc_goods" gives two names. The parameter catalogue relies on no
// value containing a space, since each value must stay inside its word.
QStringList words(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Binds the arguments positionally in list order and executes. A failed prepare or exec records
// the statement with the driver's error text and returns from this helper, so later statements
// still run.
void run(QSqlQuery& q, const QString& sql, const QVariantList& args = {})
{
    ASSERT_TRUE(q.prepare(sql)) << qPrintable(sql) << qPrintable(q.lastError().text());
    for (const QVariant& a : args)
        q.addBindValue(a);
    ASSERT_TRUE(q.exec()) << qPrintable(sql) << qPrintable(q.lastError().text());
}

// A scratch database with the expected tables and the expected seed rows.
class ExpectedSeeds
{
public:
    // The connection name is fixed, and the destructor removes it, so the next ExpectedSeeds can
    // add it again.
    ExpectedSeeds()
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("expected_seeds"));
        m_db.setDatabaseName(QStringLiteral(":memory:"));
        m_db.open();
        QSqlQuery q(m_db);
        // Each table gets an autoincrementing id first, then its expected columns with SQLite
        // types mapped from the declared type texts, so ids start at 1 as they do in the tables
        // the creators make.
        for (const ExpectedTable& t : expectedAccountTables()) {
            QStringList cols{QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT")};
            for (const auto& c : t.columns)
                cols << c.first + QLatin1Char(' ') + expectedSqliteType(c.second);
            run(q, QStringLiteral("create table %1 (%2)").arg(t.name, cols.join(QLatin1Char(','))));
        }
        // Statements run in array order, and allRows compares by id, so the order of the inserts
        // for one table decides which expected row meets which stored row.
        for (const char* s : kSeedStatements)
            run(q, QString::fromUtf8(s));
        // Each catalogue line starts with the target table and continues with field=caption pairs,
        // inserted in order. The first line gives rows such as (g_sn, its caption, jxc_goods). The
        // three lines hold 20, 8 and 8 pairs, which is the 36 rows counted later.
        for (const QString& line : QString::fromUtf8(kImportRows).split(QLatin1Char('\n'))) {
            const QStringList w = line.split(QLatin1Char(' '));
            for (int i = 1; i < w.size(); ++i) {
                const QStringList fc = w[i].split(QLatin1Char('='));
                run(q, QStringLiteral("insert into jxc_import (i_fieldid,i_fieldname,i_tablename) values (?,?,?)"), {fc[0], fc[1], w[0]});
            }
        }
        // Sixty '1' characters, the same text in each of the seven permission columns of the first
        // role.
        const QString all = QString(60, QLatin1Char('1'));
        run(q, QStringLiteral("insert into jxc_role (r_sn,r_name,cggl,xsgl,kcgl,wlzk,tjgl,rcgl,qtcz) values (?,?,?,?,?,?,?,?,?)"),
            {QStringLiteral("100001"), QStringLiteral("系统管理员"), all, all, all, all, all, all, all});
        // The company row takes its values from gProduct, so the expected row follows whatever
        // product the build names.
        run(q, QStringLiteral("insert into jxc_company (c_sn,c_name,c_jc,c_tele) values (?,?,?,?)"),
            {QStringLiteral("100001"), gProduct.companyName, gProduct.brandName, gProduct.telephone});
        QStringList cols;
        QVariantList vals;
        // Quoted values lose their quotes and stay text: "\"￥\"" gives ￥ and "\"\"" gives an empty
        // text, because mid(1, 0) is empty. Every other value becomes an integer, so cs_cbjs=2
        // gives 2.
        for (const QString& item : words(kParameterDefaults)) {
            const QStringList kv = item.split(QLatin1Char('='));
            cols << kv[0];
            if (kv[1].startsWith(QLatin1Char('"')))
                vals << kv[1].mid(1, kv[1].size() - 2);
            else
                vals << kv[1].toInt();
        }
        // One placeholder per column, and a single insert, so the parameter row gets id 1.
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
        run(q, QStringLiteral("insert into jxc_xtcs (%1) values (%2)").arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))), vals);
    }
    // The handle is released before removeDatabase, because Qt warns when a connection is removed
    // while a QSqlDatabase copy of it is still alive.
    ~ExpectedSeeds()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("expected_seeds"));
    }
    QSqlDatabase db() const { return m_db; }

private:
    QSqlDatabase m_db;
};

using Rows = QList<QList<QVariant>>;

// Reads every column, id included, in table order, so the comparison is positional. It only works
// when both databases declare their columns in the same order.
Rows allRows(const QSqlDatabase& db, const QString& table)
{
    Rows rows;
    QSqlQuery q(db);
    q.exec(QStringLiteral("select * from %1 order by id").arg(table));
    while (q.next()) {
        QList<QVariant> r;
        for (int i = 0; i < q.record().count(); ++i)
            r << q.value(i);
        rows << r;
    }
    return rows;
}

QString cellText(const QVariant& v)
{
    return typedCell(v);
}

// The type a value is stored as, in SQLite's words ("real", "integer", "text") on either engine.
QString storedType(const QString& column, const QString& table)
{
    // On SQLite, typeof reports the storage class of the value in the first row. On the server,
    // pg_typeof's names are mapped so "double precision" reads "real" and "bigint" reads
    // "integer"; other names such as "text" pass through unchanged.
    if (!isPostgres(accountDb()))
        return getSqlValue(QStringLiteral("select typeof(%1) from %2").arg(column, table));
    const QString t = getSqlValue(QStringLiteral("select pg_typeof(%1)::text from %2").arg(column, table));
    if (t == QLatin1String("double precision"))
        return QStringLiteral("real");
    if (t == QLatin1String("bigint"))
        return QStringLiteral("integer");
    return t;
}

class SchemaTest : public AccountDbTest
{
};

TEST_F(SchemaTest, NewDatabaseHasExactlyTheTablesAndColumns)
{
    QStringList expectedNames;
    for (const ExpectedTable& t : expectedAccountTables())
        expectedNames << t.name;
    // The count of expected tables is pinned, so a table added to the expectations without
    // changing this number fails here first.
    ASSERT_EQ(expectedNames.size(), 55);
    QStringList sorted = expectedNames;
    sorted.sort();
    // userTables is compared with the sorted expected names, so an extra table in the database
    // fails as surely as a missing one.
    EXPECT_EQ(userTables(accountDb()), sorted);

    for (const ExpectedTable& t : expectedAccountTables()) {
        SCOPED_TRACE(t.name.toStdString());
        QStringList got;
        // Only id may be not-null, no column may carry a default, and id must be the single key
        // and the single counter.
        for (const ColumnFacts& c : columnFacts(accountDb(), t.name)) {
            got << c.name + QLatin1Char(' ') + c.type;
            const bool id = c.name == QLatin1String("id");
            if (!id) {
                EXPECT_FALSE(c.notNull) << "nullable";
            }
            EXPECT_FALSE(c.hasDefault) << "no default";
            EXPECT_EQ(c.key, id);
            // the key counts upward and never re-uses a number
            EXPECT_EQ(c.counter, id);
        }
        // The column list is compared in order. The id column's type is whatever the engine's
        // expected "Counter" type is, and the other declared types are mapped the same way.
        QStringList want{QStringLiteral("id ") + expectedColumnType(QStringLiteral("Counter"), accountDb())};
        for (const auto& c : t.columns)
            want << c.first + QLatin1Char(' ') + expectedColumnType(c.second, accountDb());
        EXPECT_EQ(got, want);
    }
}

TEST_F(SchemaTest, DefinitionsKeepTheDeclaredTypeTexts)
{
    // The definitions keep the declared type texts, "Counter" included, rather than engine types,
    // and they list tables in creation order, which must match the expected list.
    const QList<TTableDef>& defs = accountTables();
    ASSERT_EQ(defs.size(), expectedAccountTables().size());
    for (int i = 0; i < defs.size(); ++i) {
        const ExpectedTable& e = expectedAccountTables().at(i);
        SCOPED_TRACE(e.name.toStdString());
        EXPECT_EQ(defs[i].name, e.name) << "creation order";
        QList<QPair<QString, QString>> want{{QStringLiteral("id"), QStringLiteral("Counter")}};
        want += e.columns;
        EXPECT_EQ(defs[i].columns, want);
    }
    // The registry table jxc_xtzt has its own definition and is not one of the account tables.
    const TTableDef& reg = registryTableDef();
    QList<QPair<QString, QString>> want{{QStringLiteral("id"), QStringLiteral("Counter")}};
    want += expectedRegistryTable().columns;
    EXPECT_EQ(reg.name, QStringLiteral("jxc_xtzt"));
    EXPECT_EQ(reg.columns, want);
    // The lookup ignores letter case, because "JXC_GOODS" finds the third definition. An unknown
    // name gives null from the lookup and a DbError from the creator.
    EXPECT_EQ(findTableDef(QStringLiteral("JXC_GOODS")), &defs[2]);
    EXPECT_EQ(findTableDef(QStringLiteral("jxc_nothing")), nullptr);
    EXPECT_THROW(createTableByName(QStringLiteral("jxc_nothing")), DbError);
}

TEST_F(SchemaTest, NewDatabaseHoldsExactlyTheSeedRows)
{
    ExpectedSeeds expected;
    for (const ExpectedTable& t : expectedAccountTables()) {
        SCOPED_TRACE(t.name.toStdString());
        const Rows want = allRows(expected.db(), t.name);
        Rows got = allRows(accountDb(), t.name);
        ASSERT_EQ(got.size(), want.size());
        // The stored hash cannot equal the scratch row's empty text, so after checking that it
        // verifies the empty password and rejects "admin", the cell is overwritten with the
        // expected value so the row comparison can go on.
        if (t.name == QLatin1String("jxc_admin")) {
            // the password is stored as a hash of the empty text, never as text
            const int pwd = t.names().indexOf(QStringLiteral("a_pwd"));
            const QString stored = got[0][pwd].toString();
            EXPECT_NE(stored, QString());
            EXPECT_TRUE(verifyPassword(QStringLiteral(""), stored));
            EXPECT_FALSE(verifyPassword(QStringLiteral("admin"), stored));
            got[0][pwd] = want[0][pwd];
        }
        for (int r = 0; r < want.size(); ++r) {
            ASSERT_EQ(got[r].size(), want[r].size());
            for (int c = 0; c < want[r].size(); ++c)
                EXPECT_EQ(cellText(got[r][c]), cellText(want[r][c])) << "row " << r << " column " << t.names().value(c).toStdString();
        }
    }
    // 36 is the 20 goods, 8 supplier and 8 customer pairs of the import catalogue.
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_import")), QStringLiteral("36"));
}

TEST_F(SchemaTest, DecimalColumnsKeepFractions)
{
    // Storing 10.0 and dividing by 4 gives 2.5 only when the column holds a real number. An
    // integer column would divide to 2 on either engine.
    execSql(QStringLiteral("update jxc_goods set g_kc=?"), {10.0});
    EXPECT_EQ(storedType(QStringLiteral("g_kc"), QStringLiteral("jxc_goods")), QStringLiteral("real"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select g_kc/4 from jxc_goods")), QStringLiteral("2.5"));
    // the bit columns of the seeds are 1/0, never Jet's -1
    EXPECT_EQ(getSqlValue(QStringLiteral("select g_jy from jxc_goods")), QStringLiteral("1"));
    EXPECT_EQ(storedType(QStringLiteral("g_jy"), QStringLiteral("jxc_goods")), QStringLiteral("integer"));
}

TEST_F(SchemaTest, LookupIndexesExist)
{
    // Each case names a table and one index's columns joined by commas. The test looks for an
    // exact match, so the column order inside the index matters too.
    const struct
    {
        const char* table;
        const char* columns;
    } cases[] = {
        // the goods walk, carrying the figures the stock reports and sales summaries sum
        {"jxc_goodslist", "g_sn,gl_kdrq,id,gl_flag,gl_sl,gl_zje,gl_zcb,ghs_sn,ghs_name,gl_lr"},
        {"jxc_goodslist", "gl_djh"}, {"jxc_goodslist", "gl_kdrq,id"},
        {"jxc_ysyfk", "k_type,k_ghskh,k_rq,id"},
        {"jxc_ysyfk", "gl_djh"},              {"jxc_goods", "g_sn"},      {"jxc_goods", "g_sptm"},
        {"jxc_tempspxf", "a_name"},           {"jxc_jhd", "gl_djh"},      {"jxc_jhsp", "gl_djh"},
        {"jxc_thd", "gl_djh"},                {"jxc_thsp", "gl_djh"},     {"jxc_lsxsd", "gl_djh"},
        {"jxc_lsxssp", "gl_djh"},             {"jxc_xsthd", "gl_djh"},    {"jxc_xsthsp", "gl_djh"},
        {"jxc_scrkd", "gl_djh"},              {"jxc_scrksp", "gl_djh"},   {"jxc_bmlyd", "gl_djh"},
        {"jxc_bmlysp", "gl_djh"},             {"jxc_kcpd", "gl_djh"},     {"jxc_kcpdsp", "gl_djh"},
        {"jxc_ysyfk_dj", "gl_djh"},           {"jxc_khxx", "kh_sn"},      {"jxc_dept", "de_sn"},
        {"jxc_thd", "th_status,th_thrq"},     {"jxc_xsthd", "th_status,th_xsrq"},
        {"jxc_scrkd", "sc_status,sc_rq"},     {"jxc_bmlyd", "ly_status,ly_rq"},
        {"jxc_kcpd", "pd_status,pd_rq"},      {"jxc_goodslist", "ghs_sn,gl_kdrq"},
        // an entry tab opens on its operator's latest lines
        {"jxc_jhsp", "a_name,id"},            {"jxc_thsp", "a_name,id"},  {"jxc_lsxssp", "a_name,id"},
        {"jxc_xsthsp", "a_name,id"},          {"jxc_scrksp", "a_name,id"}, {"jxc_bmlysp", "a_name,id"},
        {"jxc_kcpdsp", "a_name,id"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.columns);
        const QStringList found = indexColumns(accountDb(), QString::fromLatin1(c.table));
        EXPECT_TRUE(found.contains(QString::fromLatin1(c.columns))) << found.join(QLatin1Char(' ')).toStdString();
    }
    // the ledger walk by goods uses the index, not a scan of the table (a server scans a table this
    // small anyway unless told not to)
    const QString walk = QStringLiteral("select * from jxc_goodslist where g_sn='1' and gl_kdrq>='2022-01-01' order by gl_kdrq,id");
    const bool server = isPostgres(accountDb());
    QSqlQuery plan(accountDb());
    // Switching off sequential scans makes the server's planner use an index whenever one fits. It
    // is reset after the plan is read so the setting does not carry over to later statements on
    // this connection.
    if (server) {
        ASSERT_TRUE(plan.exec(QStringLiteral("set enable_seqscan=off")));
    }
    ASSERT_TRUE(plan.exec((server ? QStringLiteral("explain ") : QStringLiteral("explain query plan ")) + walk));
    QString detail;
    // The server's explain returns its plan text in the first column, while SQLite's query plan
    // puts the detail text in the fourth column after its id, parent and unused columns.
    while (plan.next())
        detail += plan.value(server ? 0 : 3).toString() + QLatin1Char(';');
    if (server)
        plan.exec(QStringLiteral("reset enable_seqscan"));
    EXPECT_TRUE(detail.contains(QStringLiteral("jxc_goodslist_ix1"))) << detail.toStdString();
}

TEST_F(SchemaTest, CreateAllTablesMakesMissingTablesAndLeavesForeignOnes)
{
    // Two of the program's tables are dropped, a table the program does not define is added, and a
    // second customer and a schema date are written, so each kind of change can be checked after
    // creation.
    execSql(QStringLiteral("drop table jxc_goods"));
    execSql(QStringLiteral("drop table jxc_bqjl"));
    execSql(QStringLiteral("create table jxc_oldthing (id integer primary key, note text)"));
    execSql(QStringLiteral("insert into jxc_oldthing (id,note) values (1,?)"), {QStringLiteral("kept")});
    execSql(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name) values (?,?)"), {QStringLiteral("100002"), QStringLiteral("老客户")});
    execSql(QStringLiteral("update jxc_xtcs set cs_employdate=?"), {QStringLiteral("2022-01-07")});

    // The database afterwards shows that every table the program defines is made again with only
    // its seed rows: the dropped tables return, the added customer is gone and the schema date is
    // empty. The table the program does not define keeps its row.
    createAllTables();

    EXPECT_TRUE(tableExists(QStringLiteral("jxc_goods")));
    EXPECT_EQ(getSqlValue(QStringLiteral("select g_sn from jxc_goods")), QStringLiteral("00000000"));
    EXPECT_TRUE(tableExists(QStringLiteral("jxc_bqjl")));
    EXPECT_EQ(getSqlValue(QStringLiteral("select note from jxc_oldthing")), QStringLiteral("kept"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_khxx")), QStringLiteral("1"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_admin")), QStringLiteral("1"));
    // the schema date is empty again: every upgrade step runs at the next login
    EXPECT_EQ(getSqlValue(QStringLiteral("select cs_employdate from jxc_xtcs")), QString());
}

TEST_F(SchemaTest, SingleCreatorResetsItsTableOnly)
{
    execSql(QStringLiteral("insert into jxc_dept (de_sn,de_name) values (?,?)"), {QStringLiteral("100006"), QStringLiteral("销售部")});
    execSql(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name) values (?,?)"), {QStringLiteral("100002"), QStringLiteral("甲")});
    // Only the department table is reset to its five seed rows, with ids restarting at 1, so
    // max(id) is 5 although a sixth row had been added. The customer row added alongside survives.
    createDeptTable();
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_dept")), QStringLiteral("5"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select max(id) from jxc_dept")), QStringLiteral("5"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_khxx")), QStringLiteral("2"));
    // its indexes come back with it
    createGoodslistTable();
    EXPECT_EQ(indexColumns(accountDb(), QStringLiteral("jxc_goodslist")).size(),
              findTableDef(QStringLiteral("jxc_goodslist"))->indexes.size());
}

// A failure in the middle leaves the database as it was: here a view takes the name of the index
// that jxc_ysyfk_dj's creator makes, so that creator fails after 30 others have run.
TEST_F(SchemaTest, FailedCreationChangesNothing)
{
    execSql(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name) values (?,?)"), {QStringLiteral("100002"), QStringLiteral("老客户")});
    execSql(QStringLiteral("insert into jxc_jhd (gl_djh) values (?)"), {QStringLiteral("CJ22010100001")});
    execSql(QStringLiteral("drop index jxc_ysyfk_dj_ix1"));
    execSql(QStringLiteral("create view jxc_ysyfk_dj_ix1 as select 1 as x"));
    // The same snapshot is checked after each of the three entry points that run the creators, so
    // a partial run of any of them would show as a difference.
    const auto before = dumpTables(accountDb());

    EXPECT_THROW(createAllTables(), DbError);
    EXPECT_EQ(dumpTables(accountDb()), before);
    EXPECT_THROW(clearBusinessData(), DbError);
    EXPECT_EQ(dumpTables(accountDb()), before);
    EXPECT_THROW(resetStockAndClearData(), DbError);
    EXPECT_EQ(dumpTables(accountDb()), before);
}

class ClearingTest : public AccountDbTest
{
protected:
    // A marker row (id 1000) in every table, a goods item with stock and value, partners with
    // balances.
    void fill()
    {
        // A marker row with id 1000 in every expected table. Afterwards it must be gone from the
        // cleared tables and still present in the kept ones.
        for (const ExpectedTable& t : expectedAccountTables())
            execSql(QStringLiteral("insert into %1 (id) values (1000)").arg(t.name));
        // The stock, cost, value, last price, counter and supplier values are all distinct, so
        // each column's result after clearing identifies itself. Supplier 100009 differs from the
        // default 100001.
        execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_kc,g_pjjj,g_hyj,g_scjj,g_cgpl,ghs_sn) values (?,?,?,?,?,?,?,?)"),
                {QStringLiteral("10000001"), QStringLiteral("螺丝"), 5.0, 3.0, 15.0, 2.8, 4, QStringLiteral("100009")});
        execSql(QStringLiteral("update jxc_khxx set kh_lwje=? where kh_sn=?"), {50.0, QStringLiteral("100001")});
        execSql(QStringLiteral("update jxc_ghsxx set ghs_lwje=? where ghs_sn=?"), {20.0, QStringLiteral("100001")});
        execSql(QStringLiteral("insert into jxc_dept (de_sn,de_name) values (?,?)"), {QStringLiteral("100006"), QStringLiteral("销售部")});
    }
};

TEST_F(ClearingTest, ClearBusinessDataReCreatesExactlyTheBusinessTables)
{
    const QStringList cleared = words(kClearedTables);
    const QStringList kept = words(kKeptTables);
    // 36 cleared tables plus the 19 kept ones make up all 55 expected tables, so every table falls
    // in exactly one list.
    ASSERT_EQ(cleared.size(), 36);
    ASSERT_EQ(cleared.size() + kept.size(), expectedAccountTables().size());
    // The business table list must match both in content and in order.
    EXPECT_EQ(businessDataTables(), cleared);

    fill();
    // The scratch database is built only so each cleared table's row count can be compared with
    // its seed count. The department table, for example, must end with five rows.
    ExpectedSeeds seeds;
    clearBusinessData();

    for (const QString& t : cleared) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from %1 where id=1000").arg(t)), QStringLiteral("0"));
        EXPECT_EQ(allRows(accountDb(), t).size(), allRows(seeds.db(), t).size()) << "back to its seed rows";
    }
    for (const QString& t : kept) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from %1 where id=1000").arg(t)), QStringLiteral("1"));
    }

    // stock 0 and the default supplier; cost, value, last price and counters stay
    QSqlQuery& q = openSelect(QStringLiteral("select g_kc,ghs_sn,g_pjjj,g_hyj,g_scjj,g_cgpl from jxc_goods where g_sn=?"),
                              {QStringLiteral("10000001")});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toDouble(), 0.0);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("100001"));
    EXPECT_EQ(q.value(2).toDouble(), 3.0);
    EXPECT_EQ(q.value(3).toDouble(), 15.0);
    EXPECT_EQ(q.value(4).toDouble(), 2.8);
    EXPECT_EQ(q.value(5).toInt(), 4);
    q.finish();
    // No goods row may keep stock or a supplier other than the default after clearing, not only
    // the planted one.
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_goods where g_kc<>0 or ghs_sn<>'100001'")), QStringLiteral("0"));
    // partner balances are not reset although their ledger is empty
    EXPECT_EQ(getSqlDouble(QStringLiteral("select kh_lwje from jxc_khxx where kh_sn='100001'")), 50.0);
    EXPECT_EQ(getSqlDouble(QStringLiteral("select ghs_lwje from jxc_ghsxx where ghs_sn='100001'")), 20.0);
    QStringList depts;
    QSqlQuery d = selectRows(QStringLiteral("select de_name from jxc_dept order by id"));
    while (d.next())
        depts << d.value(0).toString();
    // The sixth department added by fill is gone, and the five seed departments are back in their
    // seed order.
    EXPECT_EQ(depts, (QStringList{"默认部门", "生产部", "设备部", "工程部", "其他部门"}));
    EXPECT_EQ(getSqlValue(QStringLiteral("select hj_name from jxc_hjxx")), QStringLiteral("默认货架"));
    // the widening marker survives, so the widening does not run again
    EXPECT_TRUE(tableExists(QStringLiteral("jxc_numeric")));
}

TEST_F(ClearingTest, ResetStockAndClearDataEndsLikeClearBusinessData)
{
    fill();
    // Both routes start from the same fill on separate books, so the dumps taken after each route
    // can be compared table by table.
    openSecondBooks(QStringLiteral("jxc_second.mdb"));
    fill();
    resetStockAndClearData();
    const auto viaReset = dumpTables(accountDb());

    reconnectBooks();
    clearBusinessData();
    const auto viaClear = dumpTables(accountDb());
    // Keys are compared first, so a table present after one route only shows as such rather than
    // as a difference in rows.
    ASSERT_EQ(viaReset.keys(), viaClear.keys());
    for (const QString& t : viaClear.keys())
        EXPECT_EQ(viaReset.value(t), viaClear.value(t)) << t.toStdString();
}

TEST_F(ClearingTest, ClearTempspxfTakesOnlyTheOperatorsRows)
{
    // The four names test exact matching: a name in other letters ("ADMIN") and a name with a
    // quote ("o'brien").
    const QStringList names = {QStringLiteral("admin"), QStringLiteral("张三"), QStringLiteral("o'brien"), QStringLiteral("ADMIN")};
    for (const QString& n : names)
        execSql(QStringLiteral("insert into jxc_tempspxf (g_sn,a_name) values (?,?)"), {QStringLiteral("1"), n});
    // With the session's operator at "admin", only the exact "admin" row goes. "ADMIN" stays, so
    // the match is case-sensitive.
    clearTempspxf();
    QStringList left;
    QSqlQuery q = selectRows(QStringLiteral("select a_name from jxc_tempspxf order by id"));
    while (q.next())
        left << q.value(0).toString();
    EXPECT_EQ(left, (QStringList{"张三", "o'brien", "ADMIN"}));

    // An operator name with a quote removes exactly its own row, leaving the other two.
    gSession.a_name = QStringLiteral("o'brien");
    clearTempspxf();
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_tempspxf")), QStringLiteral("2"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_tempspxf where a_name=?"), {QStringLiteral("o'brien")}), QStringLiteral("0"));
}

} // namespace
