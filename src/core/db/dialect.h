#pragma once
// The two engines a set of books can live on: a SQLite file on this machine, or a PostgreSQL
// database that several machines open at once. Every statement of the core is written once in
// the SQL both understand; the few fragments that differ are spelled here and nowhere else.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QPair>
#include <QVariant>

class QSqlQuery;

enum class SqlEngine { Sqlite, Postgres };

// The engine behind a connection (its Qt driver).
SqlEngine sqlEngine(const QSqlDatabase& db);
bool isPostgres(const QSqlDatabase& db);

// Column type for a declared type text of the table definitions: Counter is the key that numbers
// new rows; numbers are double on both engines so the books' arithmetic is the same.
QString dialectColumnType(const QString& declaredType, SqlEngine engine);

// Statements that give a new database of the engine what the core's SQL expects of it: on
// PostgreSQL round(double precision, integer), which SQLite has and PostgreSQL has for numeric
// only (rounded as numeric, half away from zero, as SQLite rounds; the callers add 1e-9 first).
QStringList engineSetupSql(SqlEngine engine);

// Statement that begins the outermost write transaction.
QString beginWriteSql(SqlEngine engine);

// The key just given to the row inserted by q (an insert on db).
qint64 insertedRowId(QSqlQuery& q, const QSqlDatabase& db);

// Catalogue lookups: the tables of a database, the columns of a table in their order.
QString tableExistsSql(SqlEngine engine);
QString tableColumnsSql(SqlEngine engine);
QString tableCountSql(SqlEngine engine);
// The names of the tables, in order (SQLite's own sqlite_sequence among them).
QString tableNamesSql(SqlEngine engine);

// Statement that answers the bytes the account database takes on a server; "" for a file, whose
// size is read from the disk.
QString databaseSizeSql(SqlEngine engine);

// Statement that empties a work table of the connection whole. A server keeps a deleted row until
// a vacuum, which never reaches a temporary table: there the table is truncated instead.
QString emptyWorkTableSql(const QString& table, SqlEngine engine);

// "<expr> like ? escape '\'", case-insensitive on both engines.
QString containsSql(const QString& expr, SqlEngine engine);
// "<expr> equals ?" without regard to the case of letters, as names are compared: SQLite's nocase
// collation, which PostgreSQL does not know; there both sides are lower-cased instead.
QString sameTextSql(const QString& expr, SqlEngine engine);

// A statement of the core as the engine is sent it. SQLite's like ignores the case of ASCII
// letters, PostgreSQL's does not: there every like of the statement (outside quoted text) goes as
// ilike, so each search, filter and code lookup finds the same rows on both engines. The text
// comes back unchanged for SQLite.
QString engineSql(const QString& sql, SqlEngine engine);
// The engine of the connection a query runs on.
SqlEngine sqlEngine(const QSqlQuery& q);
// A value as it is bound on the engine. SQLite takes a UTF-16 text that starts with U+FEFF as
// carrying a byte-order mark and drops that character, and QtSql hands it every text as UTF-16:
// such a text goes with one more U+FEFF in front, the one SQLite drops, so it is stored as typed.
QVariant boundValue(const QVariant& value, SqlEngine engine);
// A bound value of the given type inside a values list (a row of "from (values ...)"): SQLite
// takes the value as bound; PostgreSQL types a parameter from where it stands, and a values list
// gives it none, so it is cast there (Int, LongLong, Double or QString).
QString typedMarkSql(QMetaType::Type type, SqlEngine engine);
// Rows of values sent to a server as one array a column: its prepared statements take their values
// as the text of an EXECUTE, which it reads far more slowly as a thousand values than as a few
// arrays. For a source "from <valueArraysSql> where ..": "unnest(cast(? as bigint[]),..)
// v(column1,..)", each mark bound to sqlArrayLiteral of that column's values. SQLite takes the
// values as a list of rows ("(values ..)", see typedMarkSql) instead.
bool sendsValueArrays(SqlEngine engine);
QString valueArraysSql(const QList<QMetaType::Type>& types);
// The values as the text of an array of the type: every number as its shortest text that reads
// back as the same double, texts quoted, NULL for a null value.
QString sqlArrayLiteral(const QVariantList& values, QMetaType::Type type);
// A number cut toward zero to a whole number (3.5 -> 3, -3.5 -> -3): PostgreSQL's cast to
// integer rounds instead.
QString truncTowardZeroSql(const QString& expr, SqlEngine engine);

// Statements, run in the transaction that filled a work table of the connection, that tell the
// engine's planner what the table now holds: a server plans a temporary table it has no
// statistics of as a few rows, and would read and sort every row for each page of a list. A
// small sample is enough for that. None on SQLite, which plans such a table by its indexes.
QStringList tableStatisticsSql(const QString& table, SqlEngine engine);

// On a server set every write transaction first takes this set's one writer lock (a
// transaction-scoped advisory lock; the lock space is per database, so per set). The statement
// answers true when it got the lock, false when another machine holds it.
QString tryWriterLockSql();

// The settings every session of the program on a server starts with, and what it answers: its
// server process and that process's start (the pair names the session; a process id alone may be
// given again to another session). One parameter: the idle limit inside a transaction (ms).
QString serverSessionSetupSql();
// The same settings one at a time (for a server that refuses one of them): name and value.
QList<QPair<QString, QString>> serverSessionSettings(int idleInTransactionMs);
// Conditions on pg_stat_activity that name one session, each with two parameters: by its process
// id and that process's start; by its process id and the transaction it is inside.
QString sessionByStartSql();
QString sessionInTransactionSql();
// Ends the server process of the session the condition names, when it still runs: answers a row
// while it does. Asks whether it is still there (a row while it is).
QString endServerSessionSql(const QString& session);
QString serverSessionAliveSql(const QString& session);
// Lifts the idle limit for the rest of the transaction open now (a person is being waited for).
QString liftIdleLimitSql();

// The hold of a logged-in operator on a server set: a session-level advisory lock in the two-int
// key form (a class of its own and the operator's id), which never meets the writer lock's
// one-bigint key. The take answers true when this session holds it now, taken now or held
// already (a session's advisory locks count up: it is never taken twice); both take the id twice.
QString takeOperatorHoldSql();
QString releaseOperatorHoldSql();

// A database name of ours: lower-case letters, digits and "_", starting with a letter, at most
// 63 characters. Names are never taken from the user unchecked.
bool isValidServerDatabaseName(const QString& name);
// The name as a quoted identifier; throws DbError for a name that fails the check.
QString quotedServerDatabaseName(const QString& name);
