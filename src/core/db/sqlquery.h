#pragma once
// Typed statements of the database layer: outcomes and refusals as values, prepared statements
// kept per SQL text, typed reads (a value, an optional value, a row into a struct), records of
// named columns for writes, and the write unit that announces which tables a commit changed.
//
// A core function, typically:
//   TOutcome deleteThing(qint64 id)
//   {
//       if (PreparedSql("select 1 from jxc_used where thing=?").optional<int>({id}))
//           return TOutcome::refused("已在使用，不能删除！");
//       TWriteUnit w({"jxc_thing"});                 // one transaction, one change notice
//       PreparedSql("delete from jxc_thing where id=?").exec({id});
//       w.commit();
//       return TOutcome::ok();
//   }
//   struct TThing { qint64 id; QString name; };
//   std::optional<TThing> thing(qint64 id)
//   {
//       return PreparedSql("select id,name from jxc_thing where id=?").row<TThing>({id}, [](const TSqlRow& r) {
//           return TThing{r.get<qint64>(0), r.get<QString>(1)};
//       });
//   }
#include "core/db/dbo.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

// ---------------------------------------------------------------------------------------------
// Outcomes

// What a routine that may refuse returns: done, or refused with the reason the window shows.
class [[nodiscard]] TOutcome
{
public:
    static TOutcome ok() { return TOutcome(); }
    static TOutcome refused(const QString& reason) { return TOutcome(reason); }
    // "" means done: for routines whose refusal texts are built elsewhere.
    static TOutcome fromRefusal(const QString& reasonOrEmpty) { return TOutcome(reasonOrEmpty); }

    bool isOk() const { return m_reason.isEmpty(); }
    explicit operator bool() const { return isOk(); }
    const QString& reason() const { return m_reason; }

private:
    TOutcome() = default;
    explicit TOutcome(const QString& reason) : m_reason(reason) {}
    QString m_reason;
};

// A value, or the reason there is none.
template <typename T>
class [[nodiscard]] TResult
{
public:
    TResult(T value) : m_value(std::move(value)) {}
    TResult(const TOutcome& refusal) : m_reason(refusal.reason()) {}
    static TResult refused(const QString& reason) { return TResult(TOutcome::refused(reason)); }

    bool isOk() const { return m_value.has_value(); }
    explicit operator bool() const { return isOk(); }
    const T& value() const { return *m_value; }
    const T& operator*() const { return *m_value; }
    const T* operator->() const { return &*m_value; }
    const QString& reason() const { return m_reason; }
    TOutcome outcome() const { return isOk() ? TOutcome::ok() : TOutcome::refused(m_reason); }

private:
    std::optional<T> m_value;
    QString m_reason;
};

// ---------------------------------------------------------------------------------------------
// Typed values

// Conversion of a database value to a C++ type: QString ("" for NULL, numbers in their shortest
// form), double, int, qint64, bool (isParamOn's test: "", "0" and "False" are false), QDate
// (from "yyyy-MM-dd" text) and QVariant as it stands.
template <typename T>
T fromSql(const QVariant& v);

// One row of a result, read by position or by column name.
class TSqlRow
{
public:
    explicit TSqlRow(const QSqlQuery& q) : m_q(q) {}
    QVariant raw(int i) const { return m_q.value(i); }
    QVariant raw(const QString& column) const { return m_q.value(column); }
    template <typename T>
    T get(int i) const { return fromSql<T>(m_q.value(i)); }
    template <typename T>
    T get(const QString& column) const { return fromSql<T>(m_q.value(column)); }

private:
    const QSqlQuery& m_q;
};

// ---------------------------------------------------------------------------------------------
// Prepared statements

// One statement, prepared once per connection and SQL text and kept for the next object with
// the same text (a statement in use is never shared: a second user of the same text gets a
// statement of its own). Values are bound by position. Every failure throws DbError with the
// statement's text. Reads end their statement as soon as the rows are taken, so no statement is
// left open on the file.
class PreparedSql
{
public:
    explicit PreparedSql(const QString& sql, const QSqlDatabase& db = accountDb());
    ~PreparedSql();
    PreparedSql(const PreparedSql&) = delete;
    PreparedSql& operator=(const PreparedSql&) = delete;

    // Runs the statement; the returned query is positioned before the first row. A walk over it
    // ends with the next run or when this object goes.
    QSqlQuery& exec(const SqlArgs& args = {});
    // The same with the values bound in order, without building a list (for hot loops).
    template <typename... T>
    QSqlQuery& run(const T&... values)
    {
        start();
        int i = 0;
        (query().bindValue(i++, QVariant::fromValue(values)), ...);
        return finishExec();
    }
    // Rows changed by the last run.
    int rowsAffected() const { return m_rows; }

    // First column of the first row; an invalid QVariant when there is no row.
    QVariant value(const SqlArgs& args = {});
    // First column of the first row as T; fallback when there is no row.
    template <typename T>
    T value(const SqlArgs& args, const T& fallback)
    {
        const std::optional<T> v = optional<T>(args);
        return v ? *v : fallback;
    }
    // First column of the first row as T; nullopt when there is no row (a NULL is a value).
    template <typename T>
    std::optional<T> optional(const SqlArgs& args = {})
    {
        QSqlQuery& q = exec(args);
        std::optional<T> out;
        if (q.next())
            out = fromSql<T>(q.value(0));
        q.finish();
        return out;
    }
    // The first row made into a struct; nullopt when there is none.
    template <typename Row>
    std::optional<Row> row(const SqlArgs& args, const std::function<Row(const TSqlRow&)>& make)
    {
        QSqlQuery& q = exec(args);
        std::optional<Row> out;
        if (q.next())
            out = make(TSqlRow(q));
        q.finish();
        return out;
    }
    // Every row made into a struct.
    template <typename Row>
    QList<Row> rows(const SqlArgs& args, const std::function<Row(const TSqlRow&)>& make)
    {
        QSqlQuery& q = exec(args);
        QList<Row> out;
        while (q.next())
            out << make(TSqlRow(q));
        q.finish();
        return out;
    }
    // Every row's first column as T.
    template <typename T>
    QList<T> column(const SqlArgs& args = {})
    {
        QSqlQuery& q = exec(args);
        QList<T> out;
        while (q.next())
            out << fromSql<T>(q.value(0));
        q.finish();
        return out;
    }

    QString sql() const { return m_sql; }

private:
    // A new statement of sql prepared on db; throws DbError.
    static QSqlQuery* preparedQuery(const QSqlDatabase& db, const QString& sql);
    QSqlQuery& query();
    void start();
    QSqlQuery& finishExec();
    struct Lease;
    Lease* m_lease;
    QString m_sql;
    int m_rows = 0;
};

// ---------------------------------------------------------------------------------------------
// Long reads
//
// A walk over the rows of a select that hands out each value without making a QVariant of it
// where the engine allows (a SQLite statement stepped by SQLite itself): for the reads of hundreds
// of thousands of rows, where a QVariant for every value costs more than the reading. Every value
// is the one QSqlQuery would give; on a server the walk reads through QSqlQuery. The statement
// ends when the walk does.
class SqliteStatement;
class TRowWalk
{
public:
    explicit TRowWalk(const QString& sql, const SqlArgs& args = {}, const QSqlDatabase& db = accountDb());
    ~TRowWalk();
    TRowWalk(const TRowWalk&) = delete;
    TRowWalk& operator=(const TRowWalk&) = delete;

    bool next();
    bool isNull(int column) const;
    // The value is a double, not null (QSqlQuery would give a double): real() is it.
    bool isReal(int column) const;
    double real(int column) const;
    // QVariant::toLongLong of the value.
    qint64 integer(int column) const;
    // QSqlQuery::value.
    QVariant value(int column) const;

private:
    friend class TTextNumbers;
    QString m_sql;
    SqliteStatement* m_native = nullptr;
    PreparedSql* m_prepared = nullptr;
    QSqlQuery* m_query = nullptr;
};

// A number for each text, given the first time the text is seen: the texts of a long walk's
// column (dates, codes, numbers) as small numbers, read from SQLite's bytes without a QString for
// every row (the bytes of a text once taken are known). A null text is the empty text, as
// QVariant::toString makes it.
class TTextNumbers
{
public:
    // The text's number; a new text gets the next one.
    int add(const QString& text);
    // The number of the text of the walk's column, added when new.
    int numberOf(const TRowWalk& row, int column);
    // -1 for a text not seen.
    int find(const QString& text) const { return m_byText.value(text, -1); }
    const QString& text(int number) const { return m_texts.at(number); }
    const QStringList& texts() const { return m_texts; }
    int size() const { return int(m_texts.size()); }

private:
    QHash<QString, int> m_byText;
    QHash<QByteArray, int> m_byBytes;
    QStringList m_texts;
    QByteArray m_lastBytes;
    int m_last = -1;
};

// Statements kept for a connection; dropped when the connection closes.
void dropCachedStatements(const QString& connectionName);
int cachedStatementCount(const QString& connectionName);

// ---------------------------------------------------------------------------------------------
// Statements over sets of values
//
// A routine that reads or writes many rows by their keys sends them a few hundred to a statement
// instead of one by one (on a server each statement is a round trip). The values are cut into
// sets of a few fixed sizes, so that only a few texts of each statement are ever prepared.

// The sizes count values are sent in: as many of the largest as fit, then halves down to 1.
QList<int> setSizes(int count, int largest = 256);
// "?,?,?" for n values.
QString sqlMarks(int n);

// Runs sql once for each set of values, "%1" in sql standing for the set's marks ("?,?,.."); the
// leading arguments are bound before each set's values. Returns the rows changed.
int execForSets(const QString& sql, const SqlArgs& values, const SqlArgs& leading = {},
                const QSqlDatabase& db = accountDb());
// Reads sql once for each set of values, as execForSets, and hands every row to row.
void readForSets(const QString& sql, const SqlArgs& values, const std::function<void(const TSqlRow&)>& row,
                 const SqlArgs& leading = {}, const QSqlDatabase& db = accountDb());
// The same with rows of several values: "%1" stands for "(?,?),(?,?),.." (each value typed for
// the engine, see typedMarkSql), for a "from (values %1) v" whose columns are v.column1, ...
void readForValueRows(const QString& sql, const QList<QMetaType::Type>& types, const QList<SqlArgs>& rows,
                      const std::function<void(const TSqlRow&)>& row, const SqlArgs& leading = {},
                      const QSqlDatabase& db = accountDb());

// The same, each set's rows read by a TRowWalk.
void walkForValueRows(const QString& sql, const QList<QMetaType::Type>& types, const QList<SqlArgs>& rows,
                      const std::function<void(const TRowWalk&)>& row, const SqlArgs& leading = {},
                      const QSqlDatabase& db = accountDb());

// Rows changed by their key, held and written in sets, in the order of their keys:
//   update <table> set <assignments> from (values (k,a,b),..) v where <table>.<key>=v.column1
// The assignments name the values v.column2, v.column3, .. in the order of the types after the
// key's; they may name the row's own columns too ("gl_zcb=gl_sl*v.column2"). A key added again
// is written with its last values.
class TSetUpdate
{
public:
    TSetUpdate(const QString& table, const QString& key, const QList<QMetaType::Type>& types, const QString& assignments,
               const QSqlDatabase& db = accountDb());
    // The key, then the values.
    void add(const SqlArgs& row);
    template <typename... T>
    void add(const T&... values)
    {
        (m_values.append(QVariant::fromValue(values)), ...);
    }
    int size() const { return int(m_values.size() / m_types.size()); }
    // Writes the rows held (and holds none after); returns the rows changed.
    int write();

private:
    QString m_table, m_key, m_assignments;
    QList<QMetaType::Type> m_types;
    QSqlDatabase m_db;
    QVariantList m_values; // the rows one after the other
};

// Rows inserted in sets, in the order they were added.
class TSetInsert
{
public:
    TSetInsert(const QString& table, const QStringList& columns, const QSqlDatabase& db = accountDb());
    void add(const SqlArgs& row);
    int size() const { return int(m_rows.size()); }
    void write();

private:
    QString m_table;
    QStringList m_columns;
    QSqlDatabase m_db;
    QList<SqlArgs> m_rows;
};

// ---------------------------------------------------------------------------------------------
// Records: named values for a row

// Columns with their values in order: what an edit dialog stores and a core function writes.
class TRecord
{
public:
    void set(const QString& column, const QVariant& value);
    bool has(const QString& column) const;
    QVariant value(const QString& column) const;
    QString text(const QString& column) const;
    void remove(const QString& column);
    const QStringList& columns() const { return m_columns; }
    const SqlArgs& args() const { return m_values; }
    bool isEmpty() const { return m_columns.isEmpty(); }

private:
    QStringList m_columns;
    SqlArgs m_values;
};

// The first row of a select as a record (every column by its name); nullopt when none.
std::optional<TRecord> readRecord(const QString& sql, const SqlArgs& args = {}, const QSqlDatabase& db = accountDb());
// Every row of a select as records; a column name that repeats keeps its first value.
QList<TRecord> readRecords(const QString& sql, const SqlArgs& args = {}, const QSqlDatabase& db = accountDb());
// "insert into <table> (cols) values (?,..)" with the record's values; returns the new row id.
qint64 insertRecord(const QString& table, const TRecord& r, const QSqlDatabase& db = accountDb());
// "update <table> set col=?,.. where <where>"; returns the rows changed.
int updateRecord(const QString& table, const TRecord& r, const QString& where, const SqlArgs& whereArgs = {},
                 const QSqlDatabase& db = accountDb());

// ---------------------------------------------------------------------------------------------
// Dialect

// "<expr> like ? escape '\'" and its argument: rows whose expr contains the text, any case.
// The one place that knows how an engine spells a case-insensitive "contains".
QString containsCondition(const QString& expr);
QVariant containsArgument(const QString& text);
// "<expr> equals ?" without regard to the case of letters, on the account connection's engine.
QString sameTextCondition(const QString& expr);

// ---------------------------------------------------------------------------------------------
// Change notices

// After a commit that changed tables, one notice names them (lower case); open lists whose
// tables are named re-read, and only those.
class TChangeNotices : public QObject
{
    Q_OBJECT
public:
    static TChangeNotices* instance();
    // Emits now, or at the commit of the outermost write unit open.
    static void post(const QStringList& tables);

signals:
    void tablesChanged(const QStringList& tables);
};

// True when any of the watched tables is named in a notice.
bool noticeConcerns(const QStringList& notice, const QStringList& watched);

// Writes that belong together and the tables they change: a transaction (TransactionGuard) that
// posts one change notice naming the tables after the outermost unit commits; nothing is posted
// when it rolls back.
class TWriteUnit
{
public:
    explicit TWriteUnit(const QStringList& tables, const QSqlDatabase& db = accountDb());
    ~TWriteUnit();
    // Another table changed inside the unit.
    void touch(const QString& table);
    void commit();
    TWriteUnit(const TWriteUnit&) = delete;
    TWriteUnit& operator=(const TWriteUnit&) = delete;

private:
    TransactionGuard m_tx;
    QStringList m_tables;
    bool m_done = false;
};
