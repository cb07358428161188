/*
 * Converts QVariant values to typed results, runs statements through prepared QSqlQuery objects
 * kept idle per connection and per text, walks long reads either through QtSql or straight through
 * SQLite, splits statements over large sets of values into batches, reads and writes simple
 * records, and holds back change notices until the outermost write unit commits. PreparedSql
 * leases a cached statement or prepares a new one, runs it under TServerWait and, when
 * resumeToReadAgain agrees, prepares and runs it once more on the named connection. Its destructor
 * gives the statement back unless dropCachedStatements has bumped that connection's generation.
 * The batch helpers cut their input with setSizes and build each batch's text from one template.
 */
#include "core/db/sqlquery.h"

#include "core/db/dialect.h"
#include "core/db/serverwatch.h"
#include "core/basicdata/goods.h"
#include "core/db/nativedb.h"

#include <QDate>
#include <algorithm>
#include <cstring>
#include <QHash>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

// ---------------------------------------------------------------------------------------------
// Typed values

template <>
QString fromSql<QString>(const QVariant& v)
{
    return variantText(v);
}
template <>
double fromSql<double>(const QVariant& v)
{
    // A null gives 0.0 instead of going through a conversion.
    return v.isNull() ? 0.0 : v.toDouble();
}
template <>
int fromSql<int>(const QVariant& v)
{
    // Goes through double and truncates toward zero, so a value of "3.7" gives 3 and "-2.9" gives
    // -2.
    return v.isNull() ? 0 : int(v.toDouble());
}
template <>
qint64 fromSql<qint64>(const QVariant& v)
{
    return v.isNull() ? 0 : v.toLongLong();
}
template <>
bool fromSql<bool>(const QVariant& v)
{
    const QString t = variantText(v);
    // False only for an empty text, "0" or any casing of "false"; every other text, such as "f" or
    // "no", reads as true.
    return !t.isEmpty() && t != QLatin1String("0") && t.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}
template <>
QDate fromSql<QDate>(const QVariant& v)
{
    // Only the first ten characters are parsed, so a text with a time after its date still yields
    // the date; a text in any other form gives an invalid QDate.
    return QDate::fromString(variantText(v).left(10), QStringLiteral("yyyy-MM-dd"));
}
template <>
QVariant fromSql<QVariant>(const QVariant& v)
{
    return v;
}

// ---------------------------------------------------------------------------------------------
// Statement cache

namespace {

// One per connection name. generation is raised by dropCachedStatements, and a statement leased
// under an older generation is deleted instead of kept when its lease ends.
struct ConnCache
{
    int generation = 0;
    QHash<QString, QList<QSqlQuery*>> idle; // by SQL text
};

QHash<QString, ConnCache>& statementCache()
{
    static QHash<QString, ConnCache> c;
    return c;
}

// Idle statements kept per text: enough for a statement nested in a walk of the same text.
constexpr int kIdlePerText = 4;

} // namespace

// What a PreparedSql holds: the leased statement, the connection name to give it back to, and that
// connection's cache generation at the time of the lease.
struct PreparedSql::Lease
{
    QSqlQuery* q = nullptr;
    QString conn;
    int generation = 0;
};

// A constructor that throws runs no destructor, so every failure path below deletes m_lease itself
// before rethrowing.
PreparedSql::PreparedSql(const QString& sql, const QSqlDatabase& db) : m_lease(new Lease), m_sql(sql)
{
    watchStatement(sql);
    m_lease->conn = db.connectionName();
    try {
        beforeStatement(m_lease->conn, sql);
    } catch (...) {
        delete m_lease;
        throw;
    }
    // operator[] creates an empty cache the first time a connection name is seen.
    ConnCache& cache = statementCache()[m_lease->conn];
    m_lease->generation = cache.generation;
    QList<QSqlQuery*>& idle = cache.idle[sql];
    // An idle statement of the same text is reused as it is, without preparing it again.
    if (!idle.isEmpty()) {
        m_lease->q = idle.takeLast();
        return;
    }
    // The watch's count of cut connections is taken before the attempt and handed to
    // resumeToReadAgain with the connection and text.
    const int cutBefore = serverWaitsCut();
    try {
        m_lease->q = preparedQuery(db, sql);
    } catch (const DbError&) {
        // a read on a connection that broke while idle is prepared again on a new one
        bool again = false;
        try {
            again = resumeToReadAgain(m_lease->conn, sql, cutBefore);
            if (again)
                m_lease->q = preparedQuery(db, sql);
        } catch (...) {
            delete m_lease;
            throw;
        }
        // When no second attempt is made, the bare throw rethrows the original DbError from the
        // first prepare.
        if (!again) {
            delete m_lease;
            throw;
        }
    }
}

QSqlQuery* PreparedSql::preparedQuery(const QSqlDatabase& db, const QString& sql)
{
    // Created on the heap: after return the lease owns it, and later the cache may own it.
    auto* q = new QSqlQuery(db);
    q->setForwardOnly(true);
    // Preparing may also wait on a server, so it is watched; on a connection that is not
    // PostgreSQL the TServerWait does nothing.
    const TServerWait wait(db);
    if (!q->prepare(engineSql(sql, sqlEngine(db)))) {
        const DbError err = sqlFailure(*q, sql);
        delete q;
        throw err;
    }
    return q;
}

PreparedSql::~PreparedSql()
{
    QSqlQuery* q = m_lease->q;
    q->finish();
    auto it = statementCache().find(m_lease->conn);
    // Kept only if the connection's cache still exists under the same generation and holds fewer
    // than kIdlePerText idle statements of this text; with four already idle, a fifth returned one
    // is deleted.
    if (it != statementCache().end() && it->generation == m_lease->generation) {
        QList<QSqlQuery*>& idle = it->idle[m_sql];
        if (idle.size() < kIdlePerText) {
            idle << q;
            q = nullptr;
        }
    }
    delete q;
    delete m_lease;
}

QSqlQuery& PreparedSql::query()
{
    return *m_lease->q;
}

// A reused statement may still hold an earlier result; finishing it lets it be bound and run
// again.
void PreparedSql::start()
{
    if (query().isActive())
        query().finish();
}

QSqlQuery& PreparedSql::finishExec()
{
    QSqlQuery& q = query();
    // the texts as the engine needs them, however they were bound (exec or run)
    const SqlEngine engine = sqlEngine(q);
    // Only QString values are rewritten for SQLite through boundValue; values of other types stay
    // as bound.
    if (engine == SqlEngine::Sqlite) {
        const QVariantList bound = q.boundValues();
        for (int i = 0; i < bound.size(); ++i) {
            if (bound.at(i).typeId() == QMetaType::QString)
                q.bindValue(i, boundValue(bound.at(i), engine));
        }
    }
    const int cutBefore = serverWaitsCut();
    bool done = false;
    {
        const TServerWait wait(q.driver());
        done = q.exec();
    }
    if (!done) {
        const DbError failed = sqlFailure(q, m_sql);
        // a read on a connection that broke while idle is read again once on a new one; the
        // statement prepared on the broken connection goes with it
        if (!resumeToReadAgain(m_lease->conn, m_sql, cutBefore))
            throw failed;
        // The bound values are copied before the old statement is deleted, then rebound by
        // position on the new one; database() is called with open set to false.
        const QVariantList bound = q.boundValues();
        QSqlQuery* fresh = preparedQuery(QSqlDatabase::database(m_lease->conn, false), m_sql);
        delete m_lease->q;
        m_lease->q = fresh;
        for (int i = 0; i < bound.size(); ++i)
            fresh->bindValue(i, bound.at(i));
        const TServerWait wait(fresh->driver());
        // A failure of the second run is thrown as it is; there is no third attempt.
        if (!fresh->exec())
            throw sqlFailure(*fresh, m_sql);
    }
    QSqlQuery& ran = query();
    // A read keeps 0 as its affected rows; only a write takes the driver's count.
    m_rows = ran.isSelect() ? 0 : ran.numRowsAffected();
    return ran;
}

QSqlQuery& PreparedSql::exec(const SqlArgs& args)
{
    start();
    for (int i = 0; i < args.size(); ++i)
        query().bindValue(i, args.at(i));
    return finishExec();
}

QVariant PreparedSql::value(const SqlArgs& args)
{
    // The first column of the first row, or an invalid QVariant when there is no row; finish frees
    // the result at once.
    QSqlQuery& q = exec(args);
    QVariant v;
    if (q.next())
        v = q.value(0);
    q.finish();
    return v;
}

// ---------------------------------------------------------------------------------------------
// Long reads

TRowWalk::TRowWalk(const QString& sql, const SqlArgs& args, const QSqlDatabase& db) : m_sql(sql)
{
    // SQLite's own statement is used only on a non-PostgreSQL connection where it is available and
    // every argument can be bound by it; an empty argument list passes that test.
    const bool native = !isPostgres(db) && SqliteStatement::available(db)
                        && std::all_of(args.cbegin(), args.cend(), [](const QVariant& v) { return SqliteStatement::bindable(v); });
    if (!native) {
        m_prepared = new PreparedSql(sql, db);
        try {
            // m_query points into m_prepared, which the walk owns; if the run throws, m_prepared
            // is deleted here because the destructor will not run.
            m_query = &m_prepared->exec(args);
        } catch (...) {
            delete m_prepared;
            throw;
        }
        return;
    }
    watchStatement(sql);
    // A native statement goes through no statement cache; it is made for this walk and deleted
    // with it.
    m_native = new SqliteStatement(db, engineSql(sql, SqlEngine::Sqlite));
    bool bound = m_native->valid();
    // Binding stops at the first failure, and an invalid statement binds nothing, so both report
    // through the same error path.
    for (int i = 0; bound && i < args.size(); ++i)
        bound = m_native->bind(i, boundValue(args.at(i), SqlEngine::Sqlite));
    if (!bound) {
        const DbError err = sqlFailure(m_native->error(), sql);
        delete m_native;
        throw err;
    }
}

TRowWalk::~TRowWalk()
{
    // The QtSql result is finished before its PreparedSql is deleted and gives the statement back.
    delete m_native;
    if (m_query)
        m_query->finish();
    delete m_prepared;
}

bool TRowWalk::next()
{
    if (!m_native)
        return m_query->next();
    // step returns false both at the end of the rows and on an error; failed tells the two apart.
    if (m_native->step())
        return true;
    if (m_native->failed())
        throw sqlFailure(m_native->error(), m_sql);
    return false;
}

bool TRowWalk::isNull(int column) const
{
    // The native side answers from the column's storage type without converting the value.
    return m_native ? m_native->type(column) == SqliteStatement::Null : m_query->value(column).isNull();
}

bool TRowWalk::isReal(int column) const
{
    if (m_native)
        return m_native->type(column) == SqliteStatement::Float;
    // a server's driver types a null by its column
    const QVariant v = m_query->value(column);
    // So a null in a double column does not count as real here, while the native side types each
    // value by itself.
    return !v.isNull() && v.typeId() == QMetaType::Double;
}

double TRowWalk::real(int column) const
{
    return m_native ? m_native->real(column) : m_query->value(column).toDouble();
}

qint64 TRowWalk::integer(int column) const
{
    // Only an integer column is read directly; any other column goes through value() and
    // toLongLong.
    if (m_native && m_native->type(column) == SqliteStatement::Integer)
        return m_native->integer(column);
    return value(column).toLongLong();
}

QVariant TRowWalk::value(int column) const
{
    return m_native ? m_native->value(column) : m_query->value(column);
}

// Numbers are dense from 0 in the order texts are first seen: adding "a", "b", "a" gives 0, 1, 0.
int TTextNumbers::add(const QString& text)
{
    auto it = m_byText.constFind(text);
    if (it != m_byText.constEnd())
        return *it;
    const int n = int(m_texts.size());
    m_byText.insert(text, n);
    m_texts << text;
    return n;
}

int TTextNumbers::numberOf(const TRowWalk& row, int column)
{
    // Outside SQLite's own text columns, the value's string form is numbered through add.
    if (!row.m_native || row.m_native->type(column) != SqliteStatement::Text)
        return add(row.value(column).toString());
    // the same bytes are the same text: its number is looked up by them, the text made once
    const QByteArrayView bytes = row.m_native->utf8(column);
    // A row whose bytes equal the previous row's takes its number without any hash lookup; while
    // m_last is negative no earlier bytes count.
    if (m_last >= 0 && bytes == QByteArrayView(m_lastBytes))
        return m_last;
    // kept before the text is made: making it may move SQLite's bytes
    m_lastBytes.resize(bytes.size()); // its room kept from row to row
    std::memcpy(m_lastBytes.data(), bytes.data(), size_t(bytes.size()));
    // The lookup wraps the bytes without copying them; an owning copy is stored only when the text
    // is new, since m_lastBytes is overwritten on the next row.
    int n = m_byBytes.value(QByteArray::fromRawData(m_lastBytes.constData(), m_lastBytes.size()), -1);
    if (n < 0) {
        n = add(row.value(column).toString());
        m_byBytes.insert(QByteArray(m_lastBytes.constData(), m_lastBytes.size()), n);
    }
    m_last = n;
    return n;
}

void dropCachedStatements(const QString& connectionName)
{
    // An unknown connection name does nothing.
    auto it = statementCache().find(connectionName);
    if (it == statementCache().end())
        return;
    for (QList<QSqlQuery*>& list : it->idle)
        qDeleteAll(list);
    it->idle.clear();
    ++it->generation; // statements still leased are deleted when they come back
}

int cachedStatementCount(const QString& connectionName)
{
    // Only idle statements are counted; ones still leased are not.
    int n = 0;
    const auto it = statementCache().constFind(connectionName);
    if (it != statementCache().constEnd()) {
        for (const QList<QSqlQuery*>& list : it->idle)
            n += int(list.size());
    }
    return n;
}

// ---------------------------------------------------------------------------------------------
// Statements over sets of values

QList<int> setSizes(int count, int largest)
{
    // The size is halved until it fits the rest, so every batch size is the largest or one of its
    // halves: setSizes(11, 8) gives 8, 2, 1. A count of 0 or less gives an empty list, and a
    // largest below 1 counts as 1.
    QList<int> sizes;
    int size = std::max(1, largest);
    while (count > 0) {
        while (size > count)
            size /= 2;
        sizes << size;
        count -= size;
    }
    return sizes;
}

// sqlMarks(3) gives "?,?,?"; zero or fewer gives an empty text.
QString sqlMarks(int n)
{
    QString marks;
    marks.reserve(2 * n);
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            marks += QLatin1Char(',');
        marks += QLatin1Char('?');
    }
    return marks;
}

namespace {

// Calls run(marks, args) for each set: leading then the set's values.
template <typename Run>
void forEachSet(const SqlArgs& values, const SqlArgs& leading, Run run)
{
    // The leading values are bound first in every set, so their marks must stand before the set's
    // marks in the statement's text.
    int at = 0;
    for (const int n : setSizes(int(values.size()))) {
        SqlArgs args = leading;
        args.reserve(leading.size() + n);
        for (int i = 0; i < n; ++i)
            args << values.at(at + i);
        at += n;
        run(sqlMarks(n), args);
    }
}

// "(?,?),(?,?)": n rows of the types' marks (a value of no type is typed by where it goes).
QString valueRowsSql(const QList<QMetaType::Type>& types, int n, SqlEngine engine)
{
    QStringList row;
    for (const QMetaType::Type t : types)
        row << (t == QMetaType::UnknownType ? QStringLiteral("?") : typedMarkSql(t, engine));
    const QString one = QLatin1Char('(') + row.join(QLatin1Char(',')) + QLatin1Char(')');
    QStringList rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i)
        rows << one;
    return rows.join(QLatin1Char(','));
}

// Rows sent to a server in one statement as arrays: a couple of thousand keys it plans as lookups
// by the key's index; with more, its plans of the first few statements read and hash the whole
// table, and a long table of lines took twice as long to write with 4,096 rows a statement.
constexpr int kArrayRows = 2048;

// Rows of several values per set: a few hundred values to a statement at most.
int rowsPerSet(const QList<QMetaType::Type>& types)
{
    // About 1024 values per statement: three columns give 341 rows, 1023 values; an empty list of
    // types gives 1024 rows.
    return std::max(1, 1024 / std::max(1, int(types.size())));
}

template <typename Run>
void forEachRowSet(const QList<QMetaType::Type>& types, const QList<SqlArgs>& rows, const SqlArgs& leading,
                   SqlEngine engine, Run run)
{
    int at = 0;
    for (const int n : setSizes(int(rows.size()), rowsPerSet(types))) {
        SqlArgs args = leading;
        args.reserve(leading.size() + n * types.size());
        for (int i = 0; i < n; ++i)
            args << rows.at(at + i);
        at += n;
        run(valueRowsSql(types, n, engine), args);
    }
}

} // namespace

int execForSets(const QString& sql, const SqlArgs& values, const SqlArgs& leading, const QSqlDatabase& db)
{
    int changed = 0;
    forEachSet(values, leading, [&](const QString& marks, const SqlArgs& args) {
        // The set's marks replace %1 in the text; the statement goes back to the cache when the
        // lambda ends, so sets of the same size reuse it.
        PreparedSql s(sql.arg(marks), db);
        s.exec(args);
        changed += s.rowsAffected();
    });
    return changed;
}

void readForSets(const QString& sql, const SqlArgs& values, const std::function<void(const TSqlRow&)>& row,
                 const SqlArgs& leading, const QSqlDatabase& db)
{
    // Rows of all sets reach the callback in set order; a row matched by values in two sets is
    // delivered twice.
    forEachSet(values, leading, [&](const QString& marks, const SqlArgs& args) {
        PreparedSql s(sql.arg(marks), db);
        QSqlQuery& q = s.exec(args);
        while (q.next())
            row(TSqlRow(q));
        q.finish();
    });
}

void readForValueRows(const QString& sql, const QList<QMetaType::Type>& types, const QList<SqlArgs>& rows,
                      const std::function<void(const TSqlRow&)>& row, const SqlArgs& leading, const QSqlDatabase& db)
{
    forEachRowSet(types, rows, leading, sqlEngine(db), [&](const QString& list, const SqlArgs& args) {
        PreparedSql s(sql.arg(list), db);
        QSqlQuery& q = s.exec(args);
        while (q.next())
            row(TSqlRow(q));
        q.finish();
    });
}

void walkForValueRows(const QString& sql, const QList<QMetaType::Type>& types, const QList<SqlArgs>& rows,
                      const std::function<void(const TRowWalk&)>& row, const SqlArgs& leading, const QSqlDatabase& db)
{
    forEachRowSet(types, rows, leading, sqlEngine(db), [&](const QString& list, const SqlArgs& args) {
        TRowWalk walk(sql.arg(list), args, db);
        while (walk.next())
            row(walk);
    });
}

TSetUpdate::TSetUpdate(const QString& table, const QString& key, const QList<QMetaType::Type>& types,
                       const QString& assignments, const QSqlDatabase& db)
    : m_table(table), m_key(key), m_assignments(assignments), m_types(types), m_db(db)
{
}

void TSetUpdate::add(const SqlArgs& row)
{
    m_values << row;
}

int TSetUpdate::write()
{
    // m_values holds rows flat, width values each; the integer division leaves out a trailing
    // partial row.
    const int width = int(m_types.size());
    const int count = int(m_values.size()) / width;
    if (count == 0)
        return 0;
    // in the order of the keys: the rows' pages are visited once, in order
    std::vector<int> order(count);
    for (int i = 0; i < count; ++i)
        order[i] = i;
    // The first column is the key; string keys sort as text and others as integers. The sort is
    // stable, so equal keys keep the order they were added in.
    if (m_types.first() == QMetaType::QString) {
        QStringList keys;
        keys.reserve(count);
        for (int i = 0; i < count; ++i)
            keys << m_values.at(i * width).toString();
        std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) { return keys.at(a) < keys.at(b); });
    } else {
        std::vector<qint64> keys(count);
        for (int i = 0; i < count; ++i)
            keys[i] = m_values.at(i * width).toLongLong();
        std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) { return keys[a] < keys[b]; });
    }
    // a key added again is written with its last values: one statement must not hold it twice
    {
        const auto sameKey = [&](int a, int b) {
            const QVariant& x = m_values.at(a * width);
            const QVariant& y = m_values.at(b * width);
            return m_types.first() == QMetaType::QString ? x.toString() == y.toString() : x.toLongLong() == y.toLongLong();
        };
        std::vector<int> kept;
        kept.reserve(order.size());
        // Keeps only the last of each run of equal keys, which the stable sort makes the one added
        // last: keys 5, 3, 5 sort as rows 1, 0, 2 and rows 1 and 2 are kept.
        for (int i = 0; i < count; ++i) {
            if (i + 1 < count && sameKey(order[i], order[i + 1]))
                continue;
            kept.push_back(order[i]);
        }
        order.swap(kept);
    }
    const SqlEngine engine = sqlEngine(m_db);
    int changed = 0;
    if (sendsValueArrays(engine)) {
        // one statement for every set: a column's values as one array
        PreparedSql s(QStringLiteral("update %1 set %2 from %3 where %1.%4=v.column1")
                          .arg(m_table, m_assignments, valueArraysSql(m_types), m_key),
                      m_db);
        const int rows = int(order.size());
        // Every chunk uses the same statement: 5000 rows run as 2048, 2048 and 904.
        for (int at = 0; at < rows; at += kArrayRows) {
            const int n = std::min(kArrayRows, rows - at);
            SqlArgs args;
            for (int c = 0; c < width; ++c) {
                QVariantList column;
                column.reserve(n);
                for (int i = 0; i < n; ++i)
                    column << m_values.at(order[at + i] * width + c);
                // Each column's values go as one array literal, bound as one argument typed by its
                // column.
                args << sqlArrayLiteral(column, m_types.at(c));
            }
            s.exec(args);
            changed += s.rowsAffected();
        }
        // Swapping with an empty list frees the memory, so a second write returns 0; when a
        // statement throws, the values stay.
        QVariantList().swap(m_values);
        return changed;
    }
    // %3 is filled with "%1", so that a later arg() can insert each set's rows into the same
    // template.
    const QString sql = QStringLiteral("update %1 set %2 from (values %3) v where %1.%4=v.column1")
                            .arg(m_table, m_assignments, QStringLiteral("%1"), m_key);
    int at = 0;
    // SQLite binds the values itself: through QtSql every value costs more than its row's write
    if (SqliteStatement::available(m_db)
        && std::all_of(m_values.cbegin(), m_values.cend(), [](const QVariant& v) { return SqliteStatement::bindable(v); })) {
        // Texts differ only by their row count, so one statement per set size is kept and reused;
        // the scope guard deletes them on every exit, a throw included.
        QHash<int, SqliteStatement*> statements; // by the rows of a set
        const auto cleanup = qScopeGuard([&statements] { qDeleteAll(statements); });
        for (const int n : setSizes(int(order.size()), rowsPerSet(m_types))) {
            const QString text = sql.arg(valueRowsSql(m_types, n, engine));
            watchStatement(text);
            SqliteStatement*& st = statements[n];
            if (!st)
                st = new SqliteStatement(m_db, text);
            bool ok = st->valid();
            // A statement reused from an earlier set must be reset before it is bound again.
            if (ok)
                st->reset();
            for (int i = 0; ok && i < n; ++i) {
                const int row = order[at + i];
                for (int c = 0; ok && c < width; ++c)
                    ok = st->bind(i * width + c, boundValue(m_values.at(row * width + c), engine));
            }
            if (ok) {
                // One step runs the whole update; failed tells whether it ended in an error.
                st->step();
                ok = !st->failed();
            }
            if (!ok)
                throw sqlFailure(st->error(), text);
            changed += st->changes();
            at += n;
        }
        QVariantList().swap(m_values);
        return changed;
    }
    // Through QtSql the rows go in the same key order, one PreparedSql per set.
    for (const int n : setSizes(int(order.size()), rowsPerSet(m_types))) {
        SqlArgs args;
        args.reserve(n * width);
        for (int i = 0; i < n; ++i) {
            const int row = order[at + i];
            for (int c = 0; c < width; ++c)
                args << m_values.at(row * width + c);
        }
        at += n;
        PreparedSql s(sql.arg(valueRowsSql(m_types, n, engine)), m_db);
        s.exec(args);
        changed += s.rowsAffected();
    }
    QVariantList().swap(m_values); // its memory too
    return changed;
}

TSetInsert::TSetInsert(const QString& table, const QStringList& columns, const QSqlDatabase& db)
    : m_table(table), m_columns(columns), m_db(db)
{
}

void TSetInsert::add(const SqlArgs& row)
{
    m_rows << row;
}

void TSetInsert::write()
{
    // Nothing to write runs no statement.
    if (m_rows.isEmpty())
        return;
    // the target's columns type the values: plain marks on both engines
    const QList<QMetaType::Type> untyped(m_columns.size(), QMetaType::UnknownType);
    const QString sql = QStringLiteral("insert into %1 (%2) values %3").arg(m_table, m_columns.join(QLatin1Char(',')),
                                                                            QStringLiteral("%1"));
    forEachRowSet(untyped, m_rows, {}, sqlEngine(m_db), [&](const QString& list, const SqlArgs& args) {
        // The temporary PreparedSql is destroyed at the end of the statement, giving its query
        // back to the cache.
        PreparedSql(sql.arg(list), m_db).exec(args);
    });
    QList<SqlArgs>().swap(m_rows);
}

// ---------------------------------------------------------------------------------------------
// Records

void TRecord::set(const QString& column, const QVariant& value)
{
    // An existing column keeps its position and takes the new value; a new one is appended, so
    // columns and values stay in step.
    const int i = int(m_columns.indexOf(column));
    if (i >= 0) {
        m_values[i] = value;
        return;
    }
    m_columns << column;
    m_values << value;
}

bool TRecord::has(const QString& column) const
{
    return m_columns.contains(column);
}

QVariant TRecord::value(const QString& column) const
{
    const int i = int(m_columns.indexOf(column));
    // A column not present gives an invalid QVariant.
    return i < 0 ? QVariant() : m_values.at(i);
}

QString TRecord::text(const QString& column) const
{
    return variantText(value(column));
}

void TRecord::remove(const QString& column)
{
    const int i = int(m_columns.indexOf(column));
    if (i < 0)
        return;
    m_columns.removeAt(i);
    m_values.removeAt(i);
}

std::optional<TRecord> readRecord(const QString& sql, const SqlArgs& args, const QSqlDatabase& db)
{
    PreparedSql s(sql, db);
    QSqlQuery& q = s.exec(args);
    // With no row the query is left active; the PreparedSql destructor finishes it.
    if (!q.next())
        return std::nullopt;
    TRecord r;
    const QSqlRecord rec = q.record();
    // Through set, a later column of the same name overwrites an earlier one, unlike readRecords,
    // which keeps the first.
    for (int i = 0; i < rec.count(); ++i)
        r.set(rec.fieldName(i), q.value(i));
    q.finish();
    return r;
}

QList<TRecord> readRecords(const QString& sql, const SqlArgs& args, const QSqlDatabase& db)
{
    PreparedSql s(sql, db);
    QSqlQuery& q = s.exec(args);
    const QSqlRecord rec = q.record();
    QList<TRecord> rows;
    while (q.next()) {
        TRecord r;
        for (int i = 0; i < rec.count(); ++i) {
            // Of two columns with the same name, only the first one's value is kept.
            if (!r.has(rec.fieldName(i)))
                r.set(rec.fieldName(i), q.value(i));
        }
        rows << r;
    }
    q.finish();
    return rows;
}

qint64 insertRecord(const QString& table, const TRecord& r, const QSqlDatabase& db)
{
    const QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(table, r.columns().join(QLatin1Char(',')),
                                 QStringList(r.columns().size(), QStringLiteral("?")).join(QLatin1Char(',')));
    PreparedSql s(sql, db);
    QSqlQuery& q = s.exec(r.args());
    return insertedRowId(q, db);
}

int updateRecord(const QString& table, const TRecord& r, const QString& where, const SqlArgs& whereArgs, const QSqlDatabase& db)
{
    // An empty record runs no statement and reports 0 changed rows.
    if (r.isEmpty())
        return 0;
    QStringList sets;
    for (const QString& c : r.columns())
        sets << c + QStringLiteral("=?");
    QString sql = QStringLiteral("update %1 set %2").arg(table, sets.join(QLatin1Char(',')));
    // An empty where updates every row of the table; the record's values bind first, then
    // whereArgs, in the order of their marks.
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where;
    PreparedSql s(sql, db);
    s.exec(r.args() + whereArgs);
    return s.rowsAffected();
}

// ---------------------------------------------------------------------------------------------
// Dialect

QString containsCondition(const QString& expr)
{
    // The engine is taken from accountDb, whichever connection the condition is later used on.
    return containsSql(expr, sqlEngine(accountDb()));
}

QString sameTextCondition(const QString& expr)
{
    return sameTextSql(expr, sqlEngine(accountDb()));
}

QVariant containsArgument(const QString& text)
{
    return sqlLikeContains(text);
}

// ---------------------------------------------------------------------------------------------
// Change notices

namespace {
// The number of open TWriteUnit objects, and the lowercase table names they will announce.
int g_unitDepth = 0;
QStringList g_pending;
} // namespace

TChangeNotices* TChangeNotices::instance()
{
    static TChangeNotices n;
    return &n;
}

void TChangeNotices::post(const QStringList& tables)
{
    QStringList lower;
    for (const QString& t : tables)
        lower << t.toLower();
    // Inside a unit a notice waits for the outermost commit; a name already waiting is not added
    // twice.
    if (g_unitDepth > 0) {
        for (const QString& t : std::as_const(lower)) {
            if (!g_pending.contains(t))
                g_pending << t;
        }
        return;
    }
    // An empty list emits nothing.
    if (!lower.isEmpty())
        emit instance()->tablesChanged(lower);
}

bool noticeConcerns(const QStringList& notice, const QStringList& watched)
{
    for (const QString& w : watched) {
        // Names in a notice are lowercase, as post and commit make them, so only the watched name
        // is lowered before the compare.
        if (notice.contains(w.toLower()))
            return true;
    }
    return false;
}

TWriteUnit::TWriteUnit(const QStringList& tables, const QSqlDatabase& db) : m_tx(db), m_tables(tables)
{
    // Only the outermost unit clears what is waiting.
    if (g_unitDepth++ == 0)
        g_pending.clear();
}

TWriteUnit::~TWriteUnit()
{
    // When the outermost unit ends without commit, every waiting notice is dropped, including
    // those of inner units that committed.
    if (!m_done) {
        // m_tx rolls back as it goes; an outer unit that still commits keeps what it did itself
        if (--g_unitDepth == 0)
            g_pending.clear();
    }
}

void TWriteUnit::touch(const QString& table)
{
    if (!m_tables.contains(table))
        m_tables << table;
}

// A second commit does nothing; if m_tx.commit throws, m_done stays false and the destructor then
// lowers the depth.
void TWriteUnit::commit()
{
    if (m_done)
        return;
    m_tx.commit();
    m_done = true;
    for (const QString& t : std::as_const(m_tables)) {
        if (!g_pending.contains(t.toLower()))
            g_pending << t.toLower();
    }
    // Only the outermost commit emits. The list is copied and cleared before the signal, so
    // notices posted by a receiving slot are not mixed into it.
    if (--g_unitDepth == 0 && !g_pending.isEmpty()) {
        const QStringList tables = g_pending;
        g_pending.clear();
        emit TChangeNotices::instance()->tablesChanged(tables);
    }
}
