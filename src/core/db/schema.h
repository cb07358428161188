#pragma once
// The account database's tables: one definition per table (columns in CREATE order with their
// declared type text, seed rows, lookup indexes), one creator per table, the complete creation of
// a new account database, the clearing of business data and the emptying of the operator's
// scratch rows; and the account-set registry's table.
//
// A creator drops its table when it exists, creates it empty and writes its seed rows. Creating
// a table again is how data is reset, so everything here runs on the open account connection.
#include "core/db/dbo.h"
#include "core/db/dialect.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>

// One seed row: the columns it fills and their values, written as a bound insert.
struct TSeedRow
{
    QStringList columns;
    QVariantList values;
};

struct TTableDef
{
    QString name;
    // (column, declared type text as "varchar (32)", "numeric(28,8)", "int", "bit", "text",
    // "Counter"); the first is always ("id", "Counter").
    QList<QPair<QString, QString>> columns;
    // Seed rows in the order they are written. jxc_company takes its row from gProduct when it
    // is created, so its definition carries none (see seedRows()).
    QList<TSeedRow> seeds;
    // Lookup indexes, each a comma-separated column list; made with the table, so they go and
    // come back with it.
    QStringList indexes;

    QStringList columnNames() const;
    QString columnType(const QString& column) const;
    bool hasColumn(const QString& column) const;
    // Name of the index at position i: "<table>_ix<i+1>".
    QString indexName(int i) const;
};

// Every table of an account database, in the order createAllTables makes them.
const QList<TTableDef>& accountTables();
// The definition of one table (nullptr for a name the program does not know).
const TTableDef* findTableDef(const QString& table);
// Seed rows as written now (jxc_company's from gProduct).
QList<TSeedRow> seedRows(const TTableDef& def);
// The registry's one table jxc_xtzt.
const TTableDef& registryTableDef();

// SQLite type for a declared type text: Counter -> INTEGER PRIMARY KEY AUTOINCREMENT;
// varchar/nvarchar/text -> TEXT; numeric -> REAL; int and bit -> INTEGER.
QString sqliteColumnType(const QString& declaredType);
// The CREATE TABLE text of a definition for an engine.
QString createTableSql(const TTableDef& def, SqlEngine engine = SqlEngine::Sqlite);

// Drops, creates, indexes and seeds one table on the given connection (account by default);
// without seeds the table is left empty (for a copy of a whole set).
void createTable(const TTableDef& def, const QSqlDatabase& db = accountDb(), bool withSeeds = true);
// The creator of a table by name; throws DbError for a name the program does not know.
void createTableByName(const QString& table);

// Creators of the account tables.
void createSkinTable();
void createGoodsclassTable();
void createGoodsTable();
void createColorTable();
void createDwTable();
void createGgxhTable();
void createGhsxxTable();
void createImportTable();
void createImportchkTable();
void createImportdataTable();
void createGhstypeTable();
void createZoneTable();
void createKhxxTable();
void createKhtypeTable();
void createAdminTable();
void createCompanyTable();
void createGoodslistTable();
void createJhspTable();
void createJhdTable();
void createTempspxfTable();
void createWxfkTable();
void createThdTable();
void createThspTable();
void createLogTable();
void createLsxsspTable();
void createLsxsdTable();
void createXsthspTable();
void createXsthdTable();
void createBackupTable();
void createNjTable();
void createRoleTable();
void createMrytTable();
void createXtcsTable();
void createDeptTable();
void createYsyfkTable();
void createPlxxTable();
void createHjxxTable();
void createScrkdTable();
void createScrkspTable();
void createBmlydTable();
void createBmlyspTable();
void createKcpdTable();
void createKcpdspTable();
void createJxchzTable();
void createKhbjTable();
void createTxmTable();
void createTmTable();
void createEmailTable();
void createNumericTable();
void createYsyfkDjTable();
void createGoodstmTable();
void createGoodsdwTable();
void createGoodsdwtmpTable();
void createGoodstmpTable();
void createBqjlTable();

// The 36 tables that clearing re-creates, in order.
const QStringList& businessDataTables();

// What the engine of db must provide for the core's SQL beyond the tables (nothing on SQLite).
void createEngineFunctions(const QSqlDatabase& db = accountDb());

// Makes every table anew (a new account database: admin with an empty password, the default
// parameters with an empty schema date ...). One transaction: a failure leaves the database as
// it was. On the account connection unless another is given (a new set on a server).
void createAllTables(const QSqlDatabase& db = accountDb());
// Stock of every goods item to 0 and supplier to "100001", then the business and work tables
// re-created; master data, operators, roles and settings stay. One transaction.
void clearBusinessData();
// The same end state as clearBusinessData.
void resetStockAndClearData();
// Deletes the current operator's rows of jxc_tempspxf.
void clearTempspxf();

// Creates jxc_xtzt in the open registry (ADOConnZT) when it is missing, with the built-in set
// "100001" (file "jxc.mdb", name "总帐套", default, not disabled) and the current registry date.
// Returns true when it made the table. A registry that has the table keeps its rows and gets the
// registry's dated upgrade steps that are due (upgradeRegistry).
bool createRegistryTables();
