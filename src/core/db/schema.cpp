/*
 * Builds and rebuilds database tables from their definitions. createTableSql turns a definition's
 * column list into one engine's CREATE text, and createTable drops, creates, indexes and seeds a
 * table on a given connection. The per-table creators and the clearing functions reach createTable
 * through createTableByName on the account connection. createAllTables, the clearing functions and
 * the registry creation each hold a TransactionGuard and reach commit only when no earlier step
 * threw.
 */
#include "core/db/schema.h"

#include "core/db/dialect.h"
#include "core/admin/password.h"
#include "core/admin/session.h"
#include "core/db/upgrade.h"

#include <QSqlQuery>

QStringList TTableDef::columnNames() const
{
    QStringList names;
    for (const auto& c : columns)
        names << c.first;
    return names;
}

// Compares names in any case; an unknown column yields an empty string, which is what hasColumn
// tests for.
QString TTableDef::columnType(const QString& column) const
{
    for (const auto& c : columns) {
        if (c.first.compare(column, Qt::CaseInsensitive) == 0)
            return c.second;
    }
    return {};
}

bool TTableDef::hasColumn(const QString& column) const
{
    // A column declared with empty type text would also count as missing.
    return !columnType(column).isEmpty();
}

// For example, jxc_goods with i = 0 gives "jxc_goods_ix1".
QString TTableDef::indexName(int i) const
{
    return QStringLiteral("%1_ix%2").arg(name).arg(i + 1);
}

QString sqliteColumnType(const QString& declaredType)
{
    return dialectColumnType(declaredType, SqlEngine::Sqlite);
}

QString createTableSql(const TTableDef& def, SqlEngine engine)
{
    QStringList parts;
    for (const auto& c : def.columns) {
        // On SQLite a Counter column is written out here as an autoincrement primary key. On other
        // engines Counter takes the dialect's type and is not marked NULL. Every other column gets
        // the dialect's type and is declared nullable.
        if (engine == SqlEngine::Sqlite && c.second.compare(QLatin1String("Counter"), Qt::CaseInsensitive) == 0)
            parts << c.first + QStringLiteral(" INTEGER CONSTRAINT StatePrimary PRIMARY KEY AUTOINCREMENT");
        else if (c.second.compare(QLatin1String("Counter"), Qt::CaseInsensitive) == 0)
            parts << c.first + QLatin1Char(' ') + dialectColumnType(c.second, engine);
        else
            parts << c.first + QLatin1Char(' ') + dialectColumnType(c.second, engine) + QStringLiteral(" NULL");
    }
    return QStringLiteral("create table %1 (%2)").arg(def.name, parts.join(QStringLiteral(", ")));
}

QList<TSeedRow> seedRows(const TTableDef& def)
{
    // jxc_company ignores def.seeds: its single row is built from gProduct at each call, with set
    // number "100001".
    if (def.name == QLatin1String("jxc_company")) {
        TSeedRow r;
        r.columns = QStringList{QStringLiteral("c_sn"), QStringLiteral("c_name"), QStringLiteral("c_jc"), QStringLiteral("c_tele")};
        r.values = QVariantList{QStringLiteral("100001"), gProduct.companyName, gProduct.brandName, gProduct.telephone};
        return {r};
    }
    QList<TSeedRow> rows = def.seeds;
    // Every jxc_admin seed row that has an a_pwd column gets a hash of the empty password, made
    // anew at this call; rows without that column pass through unchanged.
    if (def.name == QLatin1String("jxc_admin")) {
        // A fresh salt for every database made.
        for (TSeedRow& r : rows) {
            const int i = r.columns.indexOf(QStringLiteral("a_pwd"));
            if (i >= 0)
                r.values[i] = hashPassword(QStringLiteral(""));
        }
    }
    return rows;
}

void createTable(const TTableDef& def, const QSqlDatabase& db, bool withSeeds)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // A missing table is no error here.
    if (!q.exec(QStringLiteral("drop table if exists ") + def.name))
        q.finish();
    // The drop's outcome is ignored apart from finishing the query, so the create runs whether or
    // not the table existed. Column types follow the engine of db.
    runQuery(q, createTableSql(def, sqlEngine(db)));
    // Names follow the order of def.indexes: the second entry becomes "<table>_ix2".
    for (int i = 0; i < def.indexes.size(); ++i)
        runQuery(q, QStringLiteral("create index %1 on %2 (%3)").arg(def.indexName(i), def.name, def.indexes.at(i)));
    // With withSeeds false the loop runs over an empty list and the table stays empty. Otherwise
    // seedRows builds the company and admin rows now.
    for (const TSeedRow& r : withSeeds ? seedRows(def) : QList<TSeedRow>()) {
        // One placeholder per column, so values bind by position in the order of r.columns.
        QStringList marks;
        for (int i = 0; i < r.columns.size(); ++i)
            marks << QStringLiteral("?");
        runQuery(q, QStringLiteral("insert into %1 (%2) values (%3)").arg(def.name, r.columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                 r.values);
    }
    q.finish();
}

void createTableByName(const QString& table)
{
    // An unknown name raises a General DbError naming the table; nothing is dropped.
    const TTableDef* def = findTableDef(table);
    if (!def)
        throw DbError(DbFault::General, QStringLiteral("未知的数据表 %1").arg(table));
    createTable(*def);
}

// Each use defines a parameterless function that re-creates one named table, with its seeds, on
// the account connection.
#define ORV_CREATOR(fn, table) \
    void fn() { createTableByName(QStringLiteral(table)); }

ORV_CREATOR(createSkinTable, "jxc_skin")
ORV_CREATOR(createGoodsclassTable, "jxc_goodsclass")
ORV_CREATOR(createGoodsTable, "jxc_goods")
ORV_CREATOR(createColorTable, "jxc_color")
ORV_CREATOR(createDwTable, "jxc_dw")
ORV_CREATOR(createGgxhTable, "jxc_ggxh")
ORV_CREATOR(createGhsxxTable, "jxc_ghsxx")
ORV_CREATOR(createImportTable, "jxc_import")
ORV_CREATOR(createImportchkTable, "jxc_importchk")
ORV_CREATOR(createImportdataTable, "jxc_importdata")
ORV_CREATOR(createGhstypeTable, "jxc_ghstype")
ORV_CREATOR(createZoneTable, "jxc_zone")
ORV_CREATOR(createKhxxTable, "jxc_khxx")
ORV_CREATOR(createKhtypeTable, "jxc_khtype")
ORV_CREATOR(createAdminTable, "jxc_admin")
ORV_CREATOR(createCompanyTable, "jxc_company")
ORV_CREATOR(createGoodslistTable, "jxc_goodslist")
ORV_CREATOR(createJhspTable, "jxc_jhsp")
ORV_CREATOR(createJhdTable, "jxc_jhd")
ORV_CREATOR(createTempspxfTable, "jxc_tempspxf")
ORV_CREATOR(createWxfkTable, "jxc_wxfk")
ORV_CREATOR(createThdTable, "jxc_thd")
ORV_CREATOR(createThspTable, "jxc_thsp")
ORV_CREATOR(createLogTable, "jxc_log")
ORV_CREATOR(createLsxsspTable, "jxc_lsxssp")
ORV_CREATOR(createLsxsdTable, "jxc_lsxsd")
ORV_CREATOR(createXsthspTable, "jxc_xsthsp")
ORV_CREATOR(createXsthdTable, "jxc_xsthd")
ORV_CREATOR(createBackupTable, "jxc_backup")
ORV_CREATOR(createNjTable, "jxc_nj")
ORV_CREATOR(createRoleTable, "jxc_role")
ORV_CREATOR(createMrytTable, "jxc_mryt")
ORV_CREATOR(createXtcsTable, "jxc_xtcs")
ORV_CREATOR(createDeptTable, "jxc_dept")
ORV_CREATOR(createYsyfkTable, "jxc_ysyfk")
ORV_CREATOR(createPlxxTable, "jxc_plxx")
ORV_CREATOR(createHjxxTable, "jxc_hjxx")
ORV_CREATOR(createScrkdTable, "jxc_scrkd")
ORV_CREATOR(createScrkspTable, "jxc_scrksp")
ORV_CREATOR(createBmlydTable, "jxc_bmlyd")
ORV_CREATOR(createBmlyspTable, "jxc_bmlysp")
ORV_CREATOR(createKcpdTable, "jxc_kcpd")
ORV_CREATOR(createKcpdspTable, "jxc_kcpdsp")
ORV_CREATOR(createJxchzTable, "jxc_jxchz")
ORV_CREATOR(createKhbjTable, "jxc_khbj")
ORV_CREATOR(createTxmTable, "jxc_txm")
ORV_CREATOR(createTmTable, "jxc_tm")
ORV_CREATOR(createEmailTable, "jxc_email")
ORV_CREATOR(createNumericTable, "jxc_numeric")
ORV_CREATOR(createYsyfkDjTable, "jxc_ysyfk_dj")
ORV_CREATOR(createGoodstmTable, "jxc_goodstm")
ORV_CREATOR(createGoodsdwTable, "jxc_goodsdw")
ORV_CREATOR(createGoodsdwtmpTable, "jxc_goodsdwtmp")
ORV_CREATOR(createGoodstmpTable, "jxc_goodstmp")
ORV_CREATOR(createBqjlTable, "jxc_bqjl")

#undef ORV_CREATOR

const QStringList& businessDataTables()
{
    // Built once, on the first call. Its order is the order in which clearBusinessData re-creates
    // the tables; tables not listed keep their rows.
    static const QStringList tables = {
        QStringLiteral("jxc_importchk"), QStringLiteral("jxc_importdata"), QStringLiteral("jxc_goodslist"),
        QStringLiteral("jxc_jhsp"),      QStringLiteral("jxc_jhd"),        QStringLiteral("jxc_tempspxf"),
        QStringLiteral("jxc_wxfk"),      QStringLiteral("jxc_thd"),        QStringLiteral("jxc_thsp"),
        QStringLiteral("jxc_log"),       QStringLiteral("jxc_lsxssp"),     QStringLiteral("jxc_lsxsd"),
        QStringLiteral("jxc_xsthsp"),    QStringLiteral("jxc_xsthd"),      QStringLiteral("jxc_dept"),
        QStringLiteral("jxc_ysyfk"),     QStringLiteral("jxc_plxx"),       QStringLiteral("jxc_hjxx"),
        QStringLiteral("jxc_scrkd"),     QStringLiteral("jxc_scrksp"),     QStringLiteral("jxc_bmlyd"),
        QStringLiteral("jxc_bmlysp"),    QStringLiteral("jxc_kcpd"),       QStringLiteral("jxc_kcpdsp"),
        QStringLiteral("jxc_jxchz"),     QStringLiteral("jxc_khbj"),       QStringLiteral("jxc_txm"),
        QStringLiteral("jxc_tm"),        QStringLiteral("jxc_email"),      QStringLiteral("jxc_numeric"),
        QStringLiteral("jxc_ysyfk_dj"),  QStringLiteral("jxc_goodstm"),    QStringLiteral("jxc_goodsdw"),
        QStringLiteral("jxc_goodsdwtmp"), QStringLiteral("jxc_goodstmp"),  QStringLiteral("jxc_bqjl"),
    };
    return tables;
}

namespace {

void resetGoodsStock()
{
    // Every goods row gets stock 0 and supplier "100001", with the supplier bound as an argument.
    execSql(QStringLiteral("update jxc_goods set g_kc=0,ghs_sn=?"), {QStringLiteral("100001")});
}

} // namespace

void createEngineFunctions(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    // Runs the dialect's setup statements in order on db's own connection.
    for (const QString& sql : engineSetupSql(sqlEngine(db)))
        runQuery(q, sql);
    q.finish();
}

void createAllTables(const QSqlDatabase& db)
{
    // Engine functions come first, then every table in accountTables order, all on db inside one
    // guard.
    TransactionGuard tx(db);
    createEngineFunctions(db);
    for (const TTableDef& def : accountTables())
        createTable(def, db);
    tx.commit();
}

void clearBusinessData()
{
    // The guard is on the default connection, the one createTableByName also uses.
    TransactionGuard tx;
    resetGoodsStock();
    for (const QString& table : businessDataTables())
        createTableByName(table);
    tx.commit();
}

void resetStockAndClearData()
{
    TransactionGuard tx;
    resetGoodsStock();
    // resetGoodsStock therefore runs twice. The repeat writes the same values, so the end state
    // equals that of clearBusinessData.
    clearBusinessData();
    tx.commit();
}

void clearTempspxf()
{
    // Only the current session operator's rows are deleted; other operators' scratch rows stay.
    execSql(QStringLiteral("delete from jxc_tempspxf where a_name=?"), {gSession.a_name});
}

bool createRegistryTables()
{
    const QSqlDatabase db = registryDb();
    // An existing registry table is only upgraded and keeps its rows; false tells the caller
    // nothing was created.
    if (tableExists(registryTableDef().name, db)) {
        upgradeRegistry();
        return false;
    }
    TransactionGuard tx(db);
    createTable(registryTableDef(), db);
    // The schema date is written in the same transaction as the new table, before commit.
    setRegistrySchemaDate(kRegistryDateCurrent);
    tx.commit();
    return true;
}
