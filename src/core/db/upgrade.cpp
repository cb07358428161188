#include "core/db/upgrade.h"

#include "core/db/dbo.h"
#include "core/db/dialect.h"
#include "core/common/prompt.h"
#include "core/admin/rights.h"
#include "core/db/schema.h"
#include "core/common/text.h"

#include <QDate>
#include <QSqlQuery>

namespace {

using Ctx = TUpgradeContext;

void exec(const QString& sql, const SqlArgs& args = {})
{
    execSql(sql, args);
}

bool has(const QString& table, const QString& column)
{
    return columnExists(table, column);
}

// Adds a column unless the table has it already; true when it was added. A table that is
// missing is an error. (An older database may have had a table re-created in its present shape
// by an earlier step, so a column a later step adds can be there already; adding it again would
// fail that step at every login.)
bool addColumn(const QString& table, const QString& column, const QString& declaredType)
{
    if (!tableExists(table))
        throw DbError(DbFault::General, QStringLiteral("数据表 %1 不存在，无法增加字段 %2").arg(table, column));
    if (has(table, column))
        return false;
    exec(QStringLiteral("alter table %1 add column %2 %3 null").arg(table, column, dialectColumnType(declaredType, sqlEngine(accountDb()))));
    return true;
}

// Adds each column that is missing; true when any was added.
bool addColumns(const QString& table, const QStringList& columns, const QString& declaredType)
{
    bool added = false;
    for (const QString& c : columns)
        added = addColumn(table, c, declaredType) || added;
    return added;
}

QStringList numbered(const QString& prefix, int from, int to)
{
    QStringList l;
    for (int i = from; i <= to; ++i)
        l << prefix + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
    return l;
}

// A statement whose failure is ignored: it runs under a savepoint, so a failure leaves nothing
// half done inside the step.
void guarded(const std::function<void()>& f)
{
    TransactionGuard sp;
    try {
        f();
        sp.commit();
    } catch (const DbError&) {
        // ignored by design; the savepoint is rolled back
    }
}

void create(const QString& table)
{
    createTableByName(table);
}

void createWhenMissing(const QString& table)
{
    if (!tableExists(table))
        create(table);
}

// jxc_nj holds the year-end records: it is made again only when it is missing or not in its
// present shape, never merely because the schema date was set back.
void createNjWhenOutdated()
{
    const TTableDef* def = findTableDef(QStringLiteral("jxc_nj"));
    if (!tableExists(def->name) || tableColumns(def->name) != def->columnNames())
        create(def->name);
}

// --- the units-and-cost conversion --------------------------------------------------------------

const QString kNum = QStringLiteral("numeric(28,6)");
const QString kInt = QStringLiteral("int");
const QString kBit = QStringLiteral("bit");

void convertUnitsAndCost()
{
    for (const char* t : {"jxc_tempspxf", "jxc_goodstm", "jxc_goodsdw", "jxc_goodsdwtmp", "jxc_goodstmp"})
        create(QString::fromLatin1(t));

    const QString gl = QStringLiteral("jxc_goodslist");
    guarded([&] { addColumn(gl, QStringLiteral("id2"), kInt); });
    guarded([&] { addColumn(gl, QStringLiteral("gl_cbj"), kNum); });
    guarded([&] { addColumn(gl, QStringLiteral("gl_zcb"), kNum); });
    exec(QStringLiteral("update jxc_goodslist set gl_cbj=0,gl_zcb=0"));

    guarded([&] {
        if (addColumn(QStringLiteral("jxc_xtcs"), QStringLiteral("cs_fzdw"), kBit))
            exec(QStringLiteral("update jxc_xtcs set cs_fzdw=0"));
    });

    // The line tables get the base-unit quantity, the line link, the unit and its barcode.
    auto lineColumns = [&](const QString& t, const QString& zsl) {
        addColumn(t, zsl, kNum);
        addColumn(t, QStringLiteral("id2"), kInt);
        addColumn(t, QStringLiteral("dw_name"), QStringLiteral("nvarchar (64)"));
        addColumn(t, QStringLiteral("g_sptm"), QStringLiteral("varchar (64)"));
        addColumn(t, QStringLiteral("g_zhxs"), kNum);
    };
    lineColumns(QStringLiteral("jxc_jhsp"), QStringLiteral("jh_zsl"));
    exec(QStringLiteral("update jxc_jhsp set g_zhxs=1,jh_zsl=jh_sl,id2=id"));
    lineColumns(QStringLiteral("jxc_thsp"), QStringLiteral("th_zsl"));
    exec(QStringLiteral("update jxc_thsp set g_zhxs=1,th_zsl=th_sl,id2=id"));

    const QString ls = QStringLiteral("jxc_lsxssp");
    guarded([&] { addColumn(ls, QStringLiteral("ls_zsl"), kNum); });
    guarded([&] { addColumn(ls, QStringLiteral("id2"), kInt); });
    guarded([&] { addColumn(ls, QStringLiteral("ls_cbj"), kNum); });
    guarded([&] { addColumn(ls, QStringLiteral("ls_zcb"), kNum); });
    addColumn(ls, QStringLiteral("dw_name"), QStringLiteral("nvarchar (64)"));
    addColumn(ls, QStringLiteral("g_sptm"), QStringLiteral("varchar (64)"));
    guarded([&] { addColumn(ls, QStringLiteral("g_zhxs"), kNum); });
    exec(QStringLiteral("update jxc_lsxssp set g_zhxs=1,ls_zsl=ls_sl,id2=id,ls_cbj=0,ls_zcb=0"));

    const QString xt = QStringLiteral("jxc_xsthsp");
    guarded([&] { addColumn(xt, QStringLiteral("th_cbj"), kNum); });
    guarded([&] { addColumn(xt, QStringLiteral("th_zcb"), kNum); });
    lineColumns(xt, QStringLiteral("th_zsl"));
    exec(QStringLiteral("update jxc_xsthsp set g_zhxs=1,th_zsl=th_sl,id2=id,th_cbj=0,th_zcb=0"));

    lineColumns(QStringLiteral("jxc_scrksp"), QStringLiteral("sc_zsl"));
    exec(QStringLiteral("update jxc_scrksp set g_zhxs=1,sc_zsl=sc_sl,id2=id"));

    const QString ly = QStringLiteral("jxc_bmlysp");
    guarded([&] { addColumn(ly, QStringLiteral("id2"), kInt); });
    lineColumns(ly, QStringLiteral("ly_zsl"));
    exec(QStringLiteral("update jxc_bmlysp set g_zhxs=1,ly_zsl=ly_sl"));

    // Costs from the goods' present average cost.
    exec(QStringLiteral("update jxc_lsxssp set ls_cbj=jxc_goods.g_pjjj,ls_zcb=jxc_lsxssp.ls_sl*jxc_goods.g_pjjj "
                        "from jxc_goods where jxc_lsxssp.g_sn=jxc_goods.g_sn"));
    exec(QStringLiteral("update jxc_xsthsp set th_cbj=jxc_goods.g_pjjj,th_zcb=jxc_xsthsp.th_sl*jxc_goods.g_pjjj "
                        "from jxc_goods where jxc_xsthsp.g_sn=jxc_goods.g_sn"));
    exec(QStringLiteral("update jxc_goodslist set gl_cbj=jxc_goods.g_pjjj,gl_zcb=jxc_goodslist.gl_sl*jxc_goods.g_pjjj "
                        "from jxc_goods where jxc_goodslist.g_sn=jxc_goods.g_sn"));

    // Ledger rows learn the line they came from.
    const QStringList lines = {QStringLiteral("jxc_lsxssp"), QStringLiteral("jxc_xsthsp"), QStringLiteral("jxc_jhsp"),
                               QStringLiteral("jxc_thsp"),   QStringLiteral("jxc_scrksp"), QStringLiteral("jxc_bmlysp")};
    for (const QString& l : lines)
        exec(QStringLiteral("update jxc_goodslist set id2=%1.id2 from %1 "
                            "where jxc_goodslist.gl_djh=%1.gl_djh and jxc_goodslist.g_sn=%1.g_sn")
                 .arg(l));

    for (const QString& l : {QStringLiteral("jxc_jhsp"), QStringLiteral("jxc_thsp"), QStringLiteral("jxc_lsxssp"),
                             QStringLiteral("jxc_xsthsp"), QStringLiteral("jxc_scrksp"), QStringLiteral("jxc_bmlysp")})
        copyGoodsUnitAndBarcode(l);
}

// Every receivable, receipt, payable and payment of the partner ledger becomes an audited
// registration whose auditor is its operator and whose audit date is its date.
void copyRegistrations()
{
    exec(QStringLiteral("insert into jxc_ysyfk_dj (gl_djh,k_rq,k_fkfs,k_yfje,k_sfje,k_qcje,k_yhje,k_ljje,k_flag,k_type,"
                        "k_djlx,k_djtxt,k_note,k_check,k_checker,k_chkrq,u_sn,a_name,k_ghskh) "
                        "select gl_djh,k_rq,k_fkfs,k_yfje,k_sfje,k_qcje,k_yhje,k_ljje,k_flag,k_type,k_djlx,k_djtxt,k_note,"
                        "1,a_name,k_rq,u_sn,a_name,k_ghskh from jxc_ysyfk where k_djlx=? or k_djlx=? or k_djlx=? or k_djlx=? "
                        "order by id"),
         {QStringLiteral("YF"), QStringLiteral("FK"), QStringLiteral("YS"), QStringLiteral("SK")});
}

void fillZoneShortCodes()
{
    QList<QPair<qint64, QString>> rows;
    {
        QSqlQuery q = selectRows(QStringLiteral("select id,z_name from jxc_zone order by id"));
        while (q.next())
            rows.append({q.value(0).toLongLong(), variantText(q.value(1))});
    }
    for (const auto& r : rows)
        exec(QStringLiteral("update jxc_zone set z_jm=? where id=?"), {getPyCodeAnsi(r.second.trimmed()), r.first});
}

// --- the steps ----------------------------------------------------------------------------------

QList<TUpgradeStep> makeSteps()
{
    const QString xtcs = QStringLiteral("jxc_xtcs");
    const QString goods = QStringLiteral("jxc_goods");
    QList<TUpgradeStep> s;
    auto step = [&s](const char* test, const char* stored, std::function<void(const Ctx&)> run) {
        s.append({QString::fromLatin1(test), QString::fromLatin1(stored ? stored : test), std::move(run)});
    };

    step("2013-10-30", nullptr, [](const Ctx&) {
        createNjWhenOutdated();
        if (has(QStringLiteral("jxc_lsxssp"), QStringLiteral("t_zp")))
            return;
        for (const char* t : {"jxc_lsxssp", "jxc_goodslist", "jxc_tempspxf"}) {
            const QString table = QString::fromLatin1(t);
            if (addColumn(table, QStringLiteral("t_zp"), QStringLiteral("varchar (8)")))
                exec(QStringLiteral("update %1 set t_zp=?").arg(table), {QStringLiteral("")});
        }
        exec(QStringLiteral("update jxc_goods set g_iszp=0"));
    });
    step("2013-12-08", nullptr, [](const Ctx&) {
        if (has(QStringLiteral("jxc_skin"), QStringLiteral("a_name")))
            return;
        addColumn(QStringLiteral("jxc_skin"), QStringLiteral("a_name"), QStringLiteral("varchar (32)"));
        exec(QStringLiteral("update jxc_skin set a_name=?"), {QStringLiteral("admin")});
        exec(QStringLiteral("update jxc_xtcs set cs_xsjgts=1,cs_activatets=0"));
        exec(QStringLiteral("update jxc_goodsclass set gc_sn=?,gc_jm=? where gc_sn is null"), {QStringLiteral(""), QStringLiteral("")});
    });
    step("2013-12-15", nullptr, [goods](const Ctx&) {
        if (has(goods, QStringLiteral("g_sj1")))
            return;
        create(QStringLiteral("jxc_import"));
        create(QStringLiteral("jxc_khtype"));
        addColumn(QStringLiteral("jxc_khxx"), QStringLiteral("kt_sn"), QStringLiteral("varchar (8)"));
        exec(QStringLiteral("update jxc_khxx set kt_sn=?,kt_name=?"), {QStringLiteral("1000"), QStringLiteral("零售客户")});
        addColumns(goods, {QStringLiteral("g_sj1"), QStringLiteral("g_sj2"), QStringLiteral("g_sj3"), QStringLiteral("g_sj4"), QStringLiteral("g_sj5")},
                   kNum);
        exec(QStringLiteral("update jxc_goods set g_sj1=g_sj,g_sj2=g_sj,g_sj3=g_sj,g_sj4=g_sj,g_sj5=g_sj"));
    });
    step("2013-12-18", nullptr, [](const Ctx& c) {
        // Adds the discount back into the payable/receivable of audited documents; a second
        // application would add it twice.
        if (c.passedBefore)
            return;
        exec(QStringLiteral("update jxc_jhd set j_yfje=j_yfje+j_yhje where j_status=1 and j_yfje=j_sfje and j_yhje<>0"));
        exec(QStringLiteral("update jxc_lsxsd set ls_yfje=ls_yfje+ls_yhje where ls_status=1 and ls_yfje=ls_sfje and ls_yhje<>0"));
    });
    step("2014-01-01", nullptr, [](const Ctx&) {
        if (has(QStringLiteral("jxc_zone"), QStringLiteral("z_jm")))
            return;
        for (const char* t : {"jxc_txm", "jxc_tm", "jxc_import", "jxc_ysyfk_dj"})
            create(QString::fromLatin1(t));
        copyRegistrations();
        // g_name, g_sccs, g_bz widened: nothing to do on SQLite.
        addColumn(QStringLiteral("jxc_zone"), QStringLiteral("z_jm"), QStringLiteral("varchar (32)"));
        fillZoneShortCodes();
    });
    step("2014-01-02", nullptr, [xtcs](const Ctx&) {
        if (has(xtcs, QStringLiteral("cs_cgje")))
            return;
        create(xtcs); // the parameters return to their defaults
        create(QStringLiteral("jxc_import"));
    });
    step("2014-02-08", nullptr, [](const Ctx&) {
        if (addColumn(QStringLiteral("jxc_backup"), QStringLiteral("back_days"), kInt))
            exec(QStringLiteral("update jxc_backup set back_days=0"));
    });
    step("2014-02-09", nullptr, [](const Ctx&) { create(QStringLiteral("jxc_import")); });
    step("2014-12-10", nullptr, [](const Ctx&) {
        const QString ly = QStringLiteral("jxc_bmlysp");
        if (has(ly, QStringLiteral("id2")))
            return;
        create(QStringLiteral("jxc_tempspxf"));
        addColumn(ly, QStringLiteral("gl_djh2"), QStringLiteral("varchar (16)"));
        addColumn(ly, QStringLiteral("id2"), kInt);
        addColumn(ly, QStringLiteral("ly_hhsl"), kNum);
        addColumn(ly, QStringLiteral("ly_qxsl"), kNum);
        exec(QStringLiteral("update jxc_bmlysp set gl_djh2=?,id2=id,ly_hhsl=0,ly_qxsl=0"), {QStringLiteral("")});
        addColumn(QStringLiteral("jxc_bmlyd"), QStringLiteral("ly_flag"), kInt);
        exec(QStringLiteral("update jxc_bmlyd set ly_flag=1 where substr(gl_djh,1,2)=?"), {QStringLiteral("LY")});
        exec(QStringLiteral("update jxc_bmlyd set ly_flag=-1 where substr(gl_djh,1,2)=?"), {QStringLiteral("LT")});
    });
    step("2015-02-21", nullptr, [xtcs](const Ctx&) {
        if (addColumn(xtcs, QStringLiteral("cs_djrq"), kInt))
            exec(QStringLiteral("update jxc_xtcs set cs_djrq=0"));
    });
    step("2015-02-22", nullptr, [](const Ctx&) {
        if (!has(QStringLiteral("jxc_jhsp"), QStringLiteral("jh_zsl")))
            convertUnitsAndCost();
    });
    step("2015-02-24", nullptr, [](const Ctx&) {
        // One more granted position for every role but the administrator's.
        guarded([] { exec(QStringLiteral("update jxc_role set cggl=cggl||'1',xsgl=xsgl||'1' where r_sn<>?"), {QStringLiteral("100001")}); });
    });
    step("2015-02-27", nullptr, [xtcs](const Ctx&) {
        if (addColumn(xtcs, QStringLiteral("cs_hcj"), kBit))
            exec(QStringLiteral("update jxc_xtcs set cs_hcj=0"));
    });
    step("2015-03-10", nullptr, [xtcs](const Ctx&) {
        if (addColumn(xtcs, QStringLiteral("cs_zjews"), kBit))
            exec(QStringLiteral("update jxc_xtcs set cs_zjews=0"));
    });
    step("2015-03-16", nullptr, [xtcs](const Ctx&) {
        // The payment records, their parameters and the sale columns come together; a database
        // whose parameters were re-created in their present shape still needs the other two.
        const QString ls = QStringLiteral("jxc_lsxsd");
        if (has(xtcs, QStringLiteral("cs_wxzf")) && tableExists(QStringLiteral("jxc_wxfk")) && has(ls, QStringLiteral("ls_zftype"))
            && has(ls, QStringLiteral("ls_transactionid")))
            return;
        createWhenMissing(QStringLiteral("jxc_wxfk"));
        const bool added = addColumn(xtcs, QStringLiteral("cs_wxzf"), kBit);
        addColumn(xtcs, QStringLiteral("cs_mchid"), QStringLiteral("varchar (64)"));
        addColumn(xtcs, QStringLiteral("cs_key"), QStringLiteral("varchar (64)"));
        if (added)
            exec(QStringLiteral("update jxc_xtcs set cs_wxzf=0,cs_mchid=?,cs_key=?"), {QStringLiteral(""), QStringLiteral("")});
        addColumn(ls, QStringLiteral("ls_zftype"), QStringLiteral("varchar (32)"));
        addColumn(ls, QStringLiteral("ls_transactionid"), QStringLiteral("varchar (64)"));
    });
    step("2015-03-22", nullptr, [xtcs](const Ctx&) {
        if (addColumn(xtcs, QStringLiteral("cs_jews"), kInt))
            exec(QStringLiteral("update jxc_xtcs set cs_jews=0"));
    });
    step("2015-04-22", nullptr, [xtcs](const Ctx&) {
        if (has(xtcs, QStringLiteral("cs_bcqdy")))
            return;
        if (addColumns(xtcs, {QStringLiteral("cs_bcqdy"), QStringLiteral("cs_cs001"), QStringLiteral("cs_cs002"), QStringLiteral("cs_cs003")}, kBit))
            exec(QStringLiteral("update jxc_xtcs set cs_bcqdy=0,cs_cs001=0,cs_cs002=0,cs_cs003=0"));
    });
    step("2015-04-26", nullptr, [xtcs](const Ctx&) {
        if (has(xtcs, QStringLiteral("cs_dysx")))
            return;
        if (addColumns(xtcs, {QStringLiteral("cs_dysx"), QStringLiteral("cs_cs004"), QStringLiteral("cs_cs005"), QStringLiteral("cs_cs006")}, kInt))
            exec(QStringLiteral("update jxc_xtcs set cs_dysx=0,cs_cs004=0,cs_cs005=0,cs_cs006=0"));
    });
    step("2016-06-06", nullptr, [](const Ctx&) {
        addColumn(QStringLiteral("jxc_goodslist"), QStringLiteral("gl_bz"), QStringLiteral("nvarchar (64)"));
    });
    step("2016-08-08", nullptr, [](const Ctx&) { create(QStringLiteral("jxc_jxchz")); });
    step("2016-08-28", nullptr, [](const Ctx&) {
        if (has(QStringLiteral("jxc_lsxssp"), QStringLiteral("ls_cbj2")))
            return;
        addColumn(QStringLiteral("jxc_lsxssp"), QStringLiteral("ls_cbj2"), kNum);
        exec(QStringLiteral("update jxc_lsxssp set ls_cbj2=ls_cbj"));
        create(QStringLiteral("jxc_tempspxf"));
    });
    step("2016-09-02", nullptr, [](const Ctx&) { createNjWhenOutdated(); });
    step("2018-12-28", nullptr, [xtcs](const Ctx&) {
        const QString gc = QStringLiteral("jxc_goodsclass");
        if (has(gc, QStringLiteral("gc_key")))
            return;
        addColumn(gc, QStringLiteral("gc_key"), kInt);
        exec(QStringLiteral("update jxc_goodsclass set gc_key=gc_cid"));
        if (addColumns(xtcs, numbered(QStringLiteral("cs_cs"), 7, 14), kBit))
            exec(QStringLiteral("update jxc_xtcs set cs_cs007=0,cs_cs008=0,cs_cs009=0,cs_cs010=0,cs_cs011=0,cs_cs012=0,"
                                "cs_cs013=1,cs_cs014=0"));
        create(QStringLiteral("jxc_import"));
    });
    step("2019-03-16", nullptr, [xtcs](const Ctx&) {
        if (has(xtcs, QStringLiteral("cs_jhzk")))
            return;
        addColumn(xtcs, QStringLiteral("cs_jhzk"), kBit);
        addColumn(xtcs, QStringLiteral("cs_zdzk"), kNum);
        exec(QStringLiteral("update jxc_xtcs set cs_jhzk=0,cs_zdzk=0"));
    });
    step("2019-04-01", nullptr, [xtcs](const Ctx&) {
        if (has(xtcs, QStringLiteral("cs_cs015")))
            return;
        if (addColumns(xtcs, numbered(QStringLiteral("cs_cs"), 15, 20), kBit))
            exec(QStringLiteral("update jxc_xtcs set cs_cs015=0,cs_cs016=0,cs_cs017=0,cs_cs018=0,cs_cs019=0,cs_cs020=0"));
    });
    step("2019-04-04", nullptr, [](const Ctx&) { addColumn(QStringLiteral("jxc_jxchz"), QStringLiteral("id2"), kInt); });
    step("2019-04-27", nullptr, [](const Ctx&) { addColumn(QStringLiteral("jxc_tempspxf"), QStringLiteral("rid"), kInt); });
    step("2019-05-13", nullptr, [](const Ctx&) {
        if (addColumn(QStringLiteral("jxc_ysyfk_dj"), QStringLiteral("k_mlje"), kNum))
            exec(QStringLiteral("update jxc_ysyfk_dj set k_mlje=0"));
    });
    step("2019-05-25", nullptr, [xtcs](const Ctx&) {
        if (addColumn(xtcs, QStringLiteral("cs_hbfh"), QStringLiteral("nvarchar (4)")))
            exec(QStringLiteral("update jxc_xtcs set cs_hbfh=?"), {QStringLiteral("￥")});
    });
    step("2019-05-30", nullptr, [goods](const Ctx&) {
        if (has(goods, QStringLiteral("g_zhxs")))
            return;
        addColumn(goods, QStringLiteral("g_zhxs"), kNum);
        addColumn(goods, QStringLiteral("dw_name2"), QStringLiteral("nvarchar (64)"));
        exec(QStringLiteral("update jxc_goods set g_zhxs=1,dw_name2=dw_name"));
    });
    // Goods and ledger names widened to 128 characters: SQLite keeps no widths.
    step("2019-08-20", "2019-08-21", [](const Ctx&) {});
    step("2019-12-21", nullptr, [](const Ctx&) {
        // (c_tele widened as well: nothing to do here)
        addColumn(QStringLiteral("jxc_company"), QStringLiteral("c_lxr"), QStringLiteral("nvarchar (32)"));
    });
    step("2020-02-13", nullptr, [](const Ctx&) {
        if (!has(QStringLiteral("jxc_tempspxf"), QStringLiteral("id3")))
            create(QStringLiteral("jxc_tempspxf"));
    });
    step("2020-05-21", nullptr, [](const Ctx&) {}); // de_name widened
    step("2020-06-19", nullptr, [goods](const Ctx&) {
        if (has(goods, QStringLiteral("g_tssp")))
            return;
        addColumn(goods, QStringLiteral("g_tssp"), kBit);
        addColumn(goods, QStringLiteral("g_tsjf"), kNum);
    });
    step("2020-06-19", "2020-06-21", [](const Ctx& c) {
        // Gives the two new columns their start value; values already set are kept.
        if (c.passedBefore)
            return;
        exec(QStringLiteral("update jxc_goods set g_tssp=0 where g_tssp is null"));
        exec(QStringLiteral("update jxc_goods set g_tsjf=0 where g_tsjf is null"));
    });
    step("2020-07-11", nullptr, [](const Ctx&) {
        // The barcode remark reaches four tables; an older database whose extra-barcode tables
        // were made in their present shape still lacks it on the lines.
        const QString b = QStringLiteral("g_tmbz");
        const QString type = QStringLiteral("nvarchar (32)");
        if (!(has(QStringLiteral("jxc_goodstm"), b) && has(QStringLiteral("jxc_goodstmp"), b) && has(QStringLiteral("jxc_jhsp"), b)
              && has(QStringLiteral("jxc_lsxssp"), b))) {
            addColumn(QStringLiteral("jxc_goodstm"), b, type);
            addColumn(QStringLiteral("jxc_goodstmp"), b, type);
            if (addColumn(QStringLiteral("jxc_jhsp"), b, type))
                exec(QStringLiteral("update jxc_jhsp set g_tmbz=?"), {QStringLiteral("")});
            if (addColumn(QStringLiteral("jxc_lsxssp"), b, type))
                exec(QStringLiteral("update jxc_lsxssp set g_tmbz=?"), {QStringLiteral("")});
        }
        guarded([&] { addColumn(QStringLiteral("jxc_tempspxf"), b, type); });
    });
    step("2020-07-24", nullptr, [goods](const Ctx&) {
        if (addColumn(goods, QStringLiteral("g_lsj"), kNum))
            exec(QStringLiteral("update jxc_goods set g_lsj=0"));
    });
    step("2020-08-16", nullptr, [](const Ctx&) {
        if (!addColumn(QStringLiteral("jxc_admin"), QStringLiteral("a_pos"), kBit))
            return;
        exec(QStringLiteral("update jxc_admin set a_pos=0"));
        exec(QStringLiteral("update jxc_admin set a_pos=1 where a_sn=?"), {QStringLiteral("100001")});
    });
    step("2020-11-28", nullptr, [goods](const Ctx&) {
        // (g_sptm widened as well: nothing to do here)
        addColumn(goods, QStringLiteral("g_sptm2"), QStringLiteral("nvarchar (64)"));
    });
    step("2020-11-02", "2020-11-03", [](const Ctx&) {
        create(QStringLiteral("jxc_importchk"));
        create(QStringLiteral("jxc_importdata"));
    });
    step("2020-11-30", "2020-12-01", [](const Ctx&) { create(QStringLiteral("jxc_import")); });
    step("2020-12-23", nullptr, [](const Ctx&) { createWhenMissing(QStringLiteral("jxc_email")); });
    step("2021-02-20", "2021-02-21", [](const Ctx&) {}); // c_name widened
    step("2021-02-23", nullptr, [goods](const Ctx&) {
        if (addColumn(goods, QStringLiteral("g_gdcbj"), kBit))
            exec(QStringLiteral("update jxc_goods set g_gdcbj=0"));
    });
    step("2021-04-03", nullptr, [xtcs](const Ctx&) {
        if (has(xtcs, QStringLiteral("cs_cs021")))
            return;
        const bool bits = addColumns(xtcs, numbered(QStringLiteral("cs_cs"), 21, 30), kBit);
        const bool ints = addColumns(xtcs, numbered(QStringLiteral("cs_cs"), 31, 33), kInt);
        if (bits || ints)
            exec(QStringLiteral("update jxc_xtcs set cs_cs021=0,cs_cs022=0,cs_cs023=0,cs_cs024=0,cs_cs025=0,cs_cs026=0,"
                                "cs_cs027=0,cs_cs028=0,cs_cs029=0,cs_cs030=0,cs_cs031=0,cs_cs032=0,cs_cs033=0"));
    });
    step("2021-05-05", nullptr, [](const Ctx&) { createWhenMissing(QStringLiteral("jxc_bqjl")); });
    step("2021-05-13", nullptr, [](const Ctx&) {
        const QString a = QStringLiteral("jxc_admin");
        if (has(a, QStringLiteral("a_jy")))
            return;
        addColumn(a, QStringLiteral("a_jy"), kBit);
        addColumn(a, QStringLiteral("a_jyt"), kInt);
        exec(QStringLiteral("update jxc_admin set a_jy=0,a_jyt=0"));
    });
    step("2021-07-05", nullptr, [](const Ctx&) {
        const QString a = QStringLiteral("jxc_admin");
        addColumn(a, QStringLiteral("a_dbsn"), QStringLiteral("varchar (8)"));
        addColumn(a, QStringLiteral("a_ip"), QStringLiteral("varchar (32)"));
        addColumn(a, QStringLiteral("a_time"), QStringLiteral("varchar (64)"));
    });
    step("2021-07-15", nullptr, [goods](const Ctx&) {
        if (addColumn(goods, QStringLiteral("g_tclr"), kNum))
            exec(QStringLiteral("update jxc_goods set g_tclr=0"));
    });
    step("2021-11-18", nullptr, [](const Ctx&) {
        if (has(QStringLiteral("jxc_jhsp"), QStringLiteral("t_lh")))
            return;
        addColumn(QStringLiteral("jxc_jhsp"), QStringLiteral("t_lh"), QStringLiteral("nvarchar (32)"));
        addColumn(QStringLiteral("jxc_jhd"), QStringLiteral("gl_djh2"), QStringLiteral("varchar (16)"));
        addColumn(QStringLiteral("jxc_lsxssp"), QStringLiteral("t_lh"), QStringLiteral("nvarchar (32)"));
        addColumn(QStringLiteral("jxc_goodslist"), QStringLiteral("t_lh"), QStringLiteral("nvarchar (32)"));
        create(QStringLiteral("jxc_tempspxf"));
    });
    step("2021-11-19", nullptr, [](const Ctx&) {
        if (has(QStringLiteral("jxc_lsxssp"), QStringLiteral("t_khdh")))
            return;
        addColumn(QStringLiteral("jxc_lsxssp"), QStringLiteral("t_khdh"), QStringLiteral("nvarchar (32)"));
        addColumn(QStringLiteral("jxc_goodslist"), QStringLiteral("t_khdh"), QStringLiteral("nvarchar (32)"));
        create(QStringLiteral("jxc_tempspxf"));
    });
    step("2021-12-29", nullptr, [](const Ctx&) {
        if (tableExists(QStringLiteral("jxc_numeric")))
            return;
        create(QStringLiteral("jxc_numeric"));
        widenNumericColumns();
    });
    step("2022-01-07", nullptr, [](const Ctx&) {
        if (addColumn(QStringLiteral("jxc_tempspxf"), QStringLiteral("ts_cbj2"), QStringLiteral("numeric(28,8)")))
            guarded([] { addColumn(QStringLiteral("jxc_lsxssp"), QStringLiteral("ls_cbj2"), QStringLiteral("numeric(28,8)")); });
    });
    step("2026-12-12", nullptr, [xtcs](const Ctx&) {
        // The payment gateway's base address is a setting, never built in.
        if (addColumn(xtcs, QStringLiteral("cs_gateway"), QStringLiteral("varchar (255)")))
            exec(QStringLiteral("update jxc_xtcs set cs_gateway=?"), {QStringLiteral("")});
    });
    // The lookup indexes of the goods, document and partner lists that new sets are made with;
    // an index whose columns an odd old table lacks is left out.
    const auto createIndexes = [](const Ctx&) {
        for (const TTableDef& def : accountTables()) {
            if (!tableExists(def.name))
                continue;
            for (int i = 0; i < def.indexes.size(); ++i)
                guarded([&] {
                    exec(QStringLiteral("create index if not exists %1 on %2 (%3)").arg(def.indexName(i), def.name, def.indexes.at(i)));
                });
        }
    };
    step("2026-12-13", nullptr, createIndexes);
    // The indexes the reports read their period by (partner and document lookups, status and date
    // of every document header listed by date).
    step("2026-12-15", nullptr, createIndexes);
    // A return's lines name the document they were taken from whole, so that it is returned whole once.
    step("2026-12-17", nullptr, [](const Ctx&) {
        for (const char* t : {"jxc_thsp", "jxc_xsthsp"})
            addColumn(QString::fromLatin1(t), QStringLiteral("gl_djh2"), QStringLiteral("varchar (16)"));
    });
    // The summaries' work rows in their listed order, and goods with their category for the
    // statements' joins.
    step("2026-12-18", nullptr, createIndexes);
    // A stocktaking sheet with one goods item on several lines counts the item's book quantity
    // once (from its last line, as its audit posts it).
    step("2026-12-19", nullptr, [](const Ctx&) {
        exec(QStringLiteral("update jxc_kcpd set kc_sl=(select sum(b.kc_sl) from jxc_kcpdsp b where b.id in "
                            "(select max(c.id) from jxc_kcpdsp c where c.gl_djh=jxc_kcpd.gl_djh group by c.g_sn)) "
                            "where gl_djh in (select gl_djh from jxc_kcpdsp group by gl_djh,g_sn having count(*)>1)"));
    });
    // The ledger's date index holds the id beside the date, so that the statements find their
    // period's first and last id in the index alone on a server too.
    step("2026-12-20", nullptr, [](const Ctx&) {
        if (!tableExists(QStringLiteral("jxc_goodslist")))
            return;
        guarded([] {
            exec(QStringLiteral("drop index if exists jxc_goodslist_ix3"));
            exec(QStringLiteral("create index jxc_goodslist_ix3 on jxc_goodslist (gl_kdrq,id)"));
        });
    });
    // The ledger's goods index carries the figures the stock reports and the sales summaries sum
    // over a period. Made again under a savepoint: should it fail, the former index stays.
    step("2026-12-21", nullptr, [](const Ctx&) {
        const TTableDef* def = findTableDef(QStringLiteral("jxc_goodslist"));
        if (!tableExists(def->name))
            return;
        guarded([def] {
            exec(QStringLiteral("drop index if exists %1").arg(def->indexName(0)));
            exec(QStringLiteral("create index %1 on %2 (%3)").arg(def->indexName(0), def->name, def->indexes.at(0)));
        });
    });
    // Department lines by the issue a return takes back.
    step("2026-12-22", nullptr, createIndexes);
    // Document lines by operator, newest first, for the entry tab's opening.
    step("2026-12-23", nullptr, createIndexes);
    return s;
}

} // namespace

const QList<TUpgradeStep>& upgradeSteps()
{
    static const QList<TUpgradeStep> steps = makeSteps();
    return steps;
}

QString schemaDate()
{
    return getSqlValue(QStringLiteral("select cs_employdate from jxc_xtcs order by id limit 1"));
}

namespace {

// Runs the due steps; the test date of the step running is in *current while it runs.
void runSteps(QString* current)
{
    TUpgradeContext ctx;
    ctx.startDate = schemaDate();
    ctx.passedBefore = ctx.startDate == kSchemaDateRestored;
    for (const TUpgradeStep& step : upgradeSteps()) {
        if (!(ctx.startDate < step.testDate))
            continue;
        *current = step.testDate;
        TransactionGuard tx;
        step.run(ctx);
        // Stored with the step's changes: a step that fails leaves no date behind and runs again.
        execSql(QStringLiteral("update jxc_xtcs set cs_employdate=?"), {step.storedDate});
        tx.commit();
    }
    current->clear();
}

} // namespace

void upgradeDatabase()
{
    QString current;
    runSteps(&current);
}

TUpgradeOutcome upgradeDatabaseAtLogin()
{
    TUpgradeOutcome outcome;
    QString current;
    try {
        runSteps(&current);
        return outcome;
    } catch (const DbError& e) {
        outcome.failedStep = current.isEmpty() ? QStringLiteral("(开始)") : current;
        outcome.error = e.message();
    }
    try {
        writeLog(QStringLiteral("数据库升级步骤 %1 失败，下次登录时重试：%2").arg(outcome.failedStep, outcome.error.simplified()));
    } catch (const DbError&) {
        // the message below still tells it
    }
    showMsg(upgradeFailureText(outcome), kTitleInfo);
    return outcome;
}

QString upgradeFailureText(const TUpgradeOutcome& outcome)
{
    return QStringLiteral("帐套数据库的升级没有完成：升级步骤 %1 失败。\r\n\r\n"
                          "该步骤的改动已全部撤销，数据没有受到影响；系统会在下次登录时再次尝试。"
                          "在升级完成之前，个别功能可能无法正常使用。\r\n\r\n原因：%2")
        .arg(outcome.failedStep, outcome.error);
}

// ---------------------------------------------------------------------------------------------
// The account-set registry

namespace {

bool addRegistryColumn(const QString& column, const QString& declaredType)
{
    const QSqlDatabase db = registryDb();
    if (columnExists(QStringLiteral("jxc_xtzt"), column, db))
        return false;
    execSqlZT(QStringLiteral("alter table jxc_xtzt add column %1 %2 null").arg(column, dialectColumnType(declaredType, SqlEngine::Sqlite)));
    return true;
}

QList<TUpgradeStep> makeRegistrySteps()
{
    QList<TUpgradeStep> s;
    // A set of books on a database server: where it lives instead of a file (no password).
    s.append({QStringLiteral("2026-12-14"), QStringLiteral("2026-12-14"), [](const Ctx&) {
                  const TTableDef& def = registryTableDef();
                  for (const char* c : {"zt_host", "zt_port", "zt_database", "zt_user"})
                      addRegistryColumn(QString::fromLatin1(c), def.columnType(QString::fromLatin1(c)));
              }});
    return s;
}

} // namespace

const QList<TUpgradeStep>& registryUpgradeSteps()
{
    static const QList<TUpgradeStep> steps = makeRegistrySteps();
    return steps;
}

QString registrySchemaDate()
{
    const int n = getSqlValueZT(QStringLiteral("pragma user_version")).toInt();
    if (n <= 0)
        return {};
    return QStringLiteral("%1-%2-%3").arg(n / 10000, 4, 10, QLatin1Char('0')).arg(n / 100 % 100, 2, 10, QLatin1Char('0')).arg(n % 100, 2, 10, QLatin1Char('0'));
}

void setRegistrySchemaDate(const QString& date)
{
    const QDate d = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        throw DbError(DbFault::General, QStringLiteral("帐套登记库的日期不对：%1").arg(date));
    // a pragma takes no bound value; the number is made here
    execSqlZT(QStringLiteral("pragma user_version=%1").arg(d.year() * 10000 + d.month() * 100 + d.day()));
}

void upgradeRegistry()
{
    TUpgradeContext ctx;
    ctx.startDate = registrySchemaDate();
    for (const TUpgradeStep& step : registryUpgradeSteps()) {
        if (!(ctx.startDate < step.testDate))
            continue;
        TransactionGuard tx(registryDb());
        step.run(ctx);
        setRegistrySchemaDate(step.storedDate);
        tx.commit();
    }
}

void copyGoodsUnitAndBarcode(const QString& table)
{
    execSql(QStringLiteral("update %1 set dw_name=jxc_goods.dw_name,g_sptm=jxc_goods.g_sptm from jxc_goods "
                           "where %1.g_sn=jxc_goods.g_sn")
                .arg(table));
}

void widenNumericColumns()
{
    // SQLite stores every decimal column as REAL whatever its declared precision.
}
