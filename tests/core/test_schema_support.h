#pragma once
// Shared by the schema, upgrade and first-start tests: the expected tables of an account
// database written out independently of the program's own definitions, and a text dump of a
// database for before/after comparisons.
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct ExpectedTable
{
    QString name;
    QList<QPair<QString, QString>> columns; // without id
    QStringList names() const;
};

// The 55 tables of an account database, in creation order.
const QList<ExpectedTable>& expectedAccountTables();
// The registry's table.
const ExpectedTable& expectedRegistryTable();
const ExpectedTable* expectedTable(const QString& name);

// The SQLite declared type a column of this declared type text must have.
QString expectedSqliteType(const QString& declaredType);
// The type it must have on a server set (PostgreSQL's name for it).
QString expectedServerType(const QString& declaredType);
// The type for the engine of db.
QString expectedColumnType(const QString& declaredType, const QSqlDatabase& db);

// What the catalogue of either engine says of a column.
struct ColumnFacts
{
    QString name;
    QString type;
    bool notNull = false;
    bool hasDefault = false;
    bool key = false;
    bool counter = false; // numbers new rows upward, never re-using a number
};
QList<ColumnFacts> columnFacts(const QSqlDatabase& db, const QString& table);
// The columns of each index of a table ("a,b,c"), the primary key's own index left out.
QStringList indexColumns(const QSqlDatabase& db, const QString& table);
// A cell as type and value, one type name per kind of value on either engine ("int:5",
// "double:2.5", "text:甲", "NULL").
QString typedCell(const QVariant& v);

// Every user table with its CREATE text and its rows ordered by id, one text per table. Cells
// named in skip ("table.column") are left out. The key "(schema)" holds the indexes, views and
// triggers.
QMap<QString, QString> dumpTables(const QSqlDatabase& db, const QSet<QString>& skip = {});

// Names of the user tables (not sqlite_sequence), sorted.
QStringList userTables(const QSqlDatabase& db);
