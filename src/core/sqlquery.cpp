#include "core/sqlquery.h"

#include "core/dialect.h"
#include "core/serverwatch.h"
#include "core/goods.h"

#include <QDate>
#include <QHash>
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
    return v.isNull() ? 0.0 : v.toDouble();
}
template <>
int fromSql<int>(const QVariant& v)
{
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
    return !t.isEmpty() && t != QLatin1String("0") && t.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}
template <>
QDate fromSql<QDate>(const QVariant& v)
{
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

struct PreparedSql::Lease
{
    QSqlQuery* q = nullptr;
    QString conn;
    int generation = 0;
};

PreparedSql::PreparedSql(const QString& sql, const QSqlDatabase& db) : m_lease(new Lease), m_sql(sql)
{
    watchStatement(sql);
    m_lease->conn = db.connectionName();
    try {
        resumeLostConnection(m_lease->conn);
    } catch (...) {
        delete m_lease;
        throw;
    }
    ConnCache& cache = statementCache()[m_lease->conn];
    m_lease->generation = cache.generation;
    QList<QSqlQuery*>& idle = cache.idle[sql];
    if (!idle.isEmpty()) {
        m_lease->q = idle.takeLast();
        return;
    }
    auto* q = new QSqlQuery(db);
    q->setForwardOnly(true);
    const TServerWait wait(db);
    if (!q->prepare(engineSql(sql, sqlEngine(db)))) {
        const DbError err = sqlFailure(*q, sql);
        delete q;
        delete m_lease;
        throw err;
    }
    m_lease->q = q;
}

PreparedSql::~PreparedSql()
{
    QSqlQuery* q = m_lease->q;
    q->finish();
    auto it = statementCache().find(m_lease->conn);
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
    if (engine == SqlEngine::Sqlite) {
        const QVariantList bound = q.boundValues();
        for (int i = 0; i < bound.size(); ++i) {
            if (bound.at(i).typeId() == QMetaType::QString)
                q.bindValue(i, boundValue(bound.at(i), engine));
        }
    }
    {
        const TServerWait wait(q.driver());
        if (!q.exec())
            throw sqlFailure(q, m_sql);
    }
    m_rows = q.isSelect() ? 0 : q.numRowsAffected();
    return q;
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
    QSqlQuery& q = exec(args);
    QVariant v;
    if (q.next())
        v = q.value(0);
    q.finish();
    return v;
}

void dropCachedStatements(const QString& connectionName)
{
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
    int n = 0;
    const auto it = statementCache().constFind(connectionName);
    if (it != statementCache().constEnd()) {
        for (const QList<QSqlQuery*>& list : it->idle)
            n += int(list.size());
    }
    return n;
}

// ---------------------------------------------------------------------------------------------
// Records

void TRecord::set(const QString& column, const QVariant& value)
{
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
    if (!q.next())
        return std::nullopt;
    TRecord r;
    const QSqlRecord rec = q.record();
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
    if (r.isEmpty())
        return 0;
    QStringList sets;
    for (const QString& c : r.columns())
        sets << c + QStringLiteral("=?");
    QString sql = QStringLiteral("update %1 set %2").arg(table, sets.join(QLatin1Char(',')));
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
    return containsSql(expr, sqlEngine(accountDb()));
}

QVariant containsArgument(const QString& text)
{
    return sqlLikeContains(text);
}

// ---------------------------------------------------------------------------------------------
// Change notices

namespace {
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
    if (g_unitDepth > 0) {
        for (const QString& t : std::as_const(lower)) {
            if (!g_pending.contains(t))
                g_pending << t;
        }
        return;
    }
    if (!lower.isEmpty())
        emit instance()->tablesChanged(lower);
}

bool noticeConcerns(const QStringList& notice, const QStringList& watched)
{
    for (const QString& w : watched) {
        if (notice.contains(w.toLower()))
            return true;
    }
    return false;
}

TWriteUnit::TWriteUnit(const QStringList& tables, const QSqlDatabase& db) : m_tx(db), m_tables(tables)
{
    if (g_unitDepth++ == 0)
        g_pending.clear();
}

TWriteUnit::~TWriteUnit()
{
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
    if (--g_unitDepth == 0 && !g_pending.isEmpty()) {
        const QStringList tables = g_pending;
        g_pending.clear();
        emit TChangeNotices::instance()->tablesChanged(tables);
    }
}
