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

// Every user table with its CREATE text and its rows ordered by id, one text per table. Cells
// named in skip ("table.column") are left out. The key "(schema)" holds the indexes, views and
// triggers.
QMap<QString, QString> dumpTables(const QSqlDatabase& db, const QSet<QString>& skip = {});

// Names of the user tables (not sqlite_sequence), sorted.
QStringList userTables(const QSqlDatabase& db);
