/*
 * Opens and holds the SQLite connections for the account database and the registry, and gives the
 * rest of the program a small set of helpers over them. A single data module (made by
 * createDataModule, reached through F_DataModule) owns named shared list queries, made on first
 * request and preset from a fixed table of statements, plus four reused scratch queries: three on
 * the account connection and one on the registry. The statement helpers go through runQuery, which
 * turns any failure into a DbError carrying the statement text. TransactionGuard nests per
 * connection: the outermost guard begins an immediate transaction, inner ones use savepoints, and
 * each rolls back when destroyed unless commit ran. Closing a connection first resets its scratch
 * queries and drops its cached statements, then removes it.
 */
#include "core/dbo.h"

#include "core/paths.h"
#include "core/prompt.h"
#include "core/sqlquery.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

// The QString message is kept beside the std::string copy that runtime_error holds.
DbError::DbError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

// ---------------------------------------------------------------------------------------------
// Shared queries

TSharedQuery::TSharedQuery(const QString& name, QObject* parent) : QSqlQueryModel(parent), m_name(name)
{
}

void TSharedQuery::setSql(const QString& sql, const SqlArgs& args)
{
    // Closing first drops the rows of the old statement; the new one is only read by open().
    close();
    m_sql = sql;
    m_args = args;
}

void TSharedQuery::open(bool fetchAll)
{
    QSqlQuery q(accountDb());
    // Scrollable, so that last() can walk to the end and the model can still go back over the
    // cached rows.
    q.setForwardOnly(false);
    runQuery(q, m_sql, m_args);
    // A statement left part-way through keeps the connection reading the file as it was when
    // the list opened: other operators' saved work stays invisible and this program's next
    // write transaction is refused ("database is locked"). The rows are read into the query's
    // cache at once, which ends the statement; the view still takes them from there as needed.
    if (!q.last() && q.lastError().isValid())
        throw DbError(q.lastError().text() + QStringLiteral("\n") + m_sql);
    // The query is moved into the model, which then reports its own errors through lastError().
    setQuery(std::move(q));
    if (lastError().isValid())
        throw DbError(lastError().text());
    // Only an opened model is cleared by close(); a failed open leaves m_active false.
    m_active = true;
    // With fetchAll the model pulls every row now instead of in batches as a view asks for them.
    if (fetchAll) {
        while (canFetchMore())
            fetchMore();
    }
}

void TSharedQuery::close()
{
    if (m_active)
        clear();
    m_active = false;
}

void TSharedQuery::refresh()
{
    // Reruns the stored statement and arguments; setQuery replaces the rows read before.
    open();
}

QVariant TSharedQuery::value(int row, const QString& field) const
{
    // Column names come from the model's header record; an unknown field or a negative row gives
    // an invalid QVariant, which text() turns into "".
    const int col = record().indexOf(field);
    if (col < 0 || row < 0)
        return {};
    return record(row).value(col);
}

QString TSharedQuery::text(int row, const QString& field) const
{
    return variantText(value(row, field));
}

// ---------------------------------------------------------------------------------------------
// Data module

namespace {

// The one data module; null before createDataModule and after destroyDataModule, so every helper
// below needs it made first.
TF_DataModule* g_dm = nullptr;

// Queries opened with a fixed text as they stand.
const QHash<QString, QString>& fixedQueries()
{
    // Names listed here get their statement when query() first creates them; any other name starts
    // with none and needs setSql or openQuery.
    static const QHash<QString, QString> q = {
        {QStringLiteral("ADOQueryGoodsClass"), QStringLiteral("select * from jxc_goodsclass order by gc_key")},
        {QStringLiteral("ADOQueryGoodsClass2"), QStringLiteral("select * from jxc_goodsclass where gc_pid<>0 order by gc_key")},
        {QStringLiteral("Q_GCSpxs"), QStringLiteral("select * from jxc_goodsclass where gc_pid<>0 order by gc_key")},
        {QStringLiteral("Q_GoodsClassXsth"), QStringLiteral("select * from jxc_goodsclass where gc_pid<>0 order by gc_key")},
        {QStringLiteral("Q_GClass5"), QStringLiteral("select * from jxc_goodsclass order by gc_key")},
        {QStringLiteral("Q_GClassA"), QStringLiteral("select * from jxc_goodsclass order by gc_key")},
        {QStringLiteral("Q_Color"), QStringLiteral("select * from jxc_color order by id desc")},
        {QStringLiteral("Q_Dw"), QStringLiteral("select * from jxc_dw order by id desc")},
        {QStringLiteral("Q_Hjxx"), QStringLiteral("select * from jxc_hjxx order by id ")},
        {QStringLiteral("Q_GhsType"), QStringLiteral("select * from jxc_ghstype order by id")},
        {QStringLiteral("Q_Zone"), QStringLiteral("select * from jxc_zone order by id")},
        {QStringLiteral("Q_Admin"), QStringLiteral("select a.*,b.r_name from jxc_admin a,jxc_role b where a.r_sn=b.r_sn order by a.id")},
        {QStringLiteral("Q_Role"), QStringLiteral("select * from jxc_role order by id")},
        {QStringLiteral("Q_Dept"), QStringLiteral("select * from jxc_dept order by id")},
        {QStringLiteral("Q_Tm"), QStringLiteral("select a.*,b.g_name,g_sptm,g_sj from jxc_tm a,jxc_goods b where a.g_sn=b.g_sn order by a.id")},
        {QStringLiteral("Q_Goods8"), QStringLiteral("select g_sn,g_name,g_jm,g_sptm,g_sj from jxc_goods where g_sn<>'00000000' and g_jy=0 and g_sptm<>'' order by g_sn")},
    };
    return q;
}

} // namespace

TF_DataModule::TF_DataModule() = default;

TF_DataModule::~TF_DataModule()
{
    // Lists, cached statements and scratch queries go before the connections, since a connection
    // still used by a query cannot be removed cleanly.
    closeShared();
    dropCachedStatements(kConnAccount);
    dropCachedStatements(kConnRegistry);
    qDeleteAll(m_queries);
    m_queries.clear();
    m_tmp.reset();
    m_tmp2.reset();
    m_select.reset();
    m_tmpZT.reset();
    for (const QString& name : {kConnAccount, kConnRegistry}) {
        if (QSqlDatabase::contains(name)) {
            {
                QSqlDatabase db = QSqlDatabase::database(name, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        }
    }
}

QSqlDatabase TF_DataModule::ADOConn() const
{
    // Passing false returns the connection as it is, without trying to open a closed one.
    return QSqlDatabase::database(kConnAccount, false);
}

QSqlDatabase TF_DataModule::ADOConnZT() const
{
    return QSqlDatabase::database(kConnRegistry, false);
}

QSqlQuery& TF_DataModule::QueryTmp()
{
    // Made on first use on whatever account connection exists then; closeAccountDb resets it so
    // the next call binds to the new connection. getSqlValue, execSql and the other helpers share
    // it, so its rows do not survive another helper call.
    if (!m_tmp) {
        m_tmp = std::make_unique<QSqlQuery>(ADOConn());
        m_tmp->setForwardOnly(true);
    }
    return *m_tmp;
}

QSqlQuery& TF_DataModule::QueryTmp2()
{
    if (!m_tmp2) {
        m_tmp2 = std::make_unique<QSqlQuery>(ADOConn());
        m_tmp2->setForwardOnly(true);
    }
    return *m_tmp2;
}

QSqlQuery& TF_DataModule::QuerySelect()
{
    // Unlike the other scratch queries this one is scrollable; openSelect hands it out, so its
    // rows last only until the next openSelect.
    if (!m_select)
        m_select = std::make_unique<QSqlQuery>(ADOConn());
    return *m_select;
}

QSqlQuery& TF_DataModule::QueryTmpZT()
{
    if (!m_tmpZT) {
        m_tmpZT = std::make_unique<QSqlQuery>(ADOConnZT());
        m_tmpZT->setForwardOnly(true);
    }
    return *m_tmpZT;
}

TSharedQuery* TF_DataModule::query(const QString& name)
{
    // A name always maps to the same object for the module's life; the module owns it (no parent,
    // deleted in the destructor), so callers must not delete it.
    auto it = m_queries.find(name);
    if (it != m_queries.end())
        return it.value();
    auto* q = new TSharedQuery(name);
    const auto fixed = fixedQueries().find(name);
    if (fixed != fixedQueries().end())
        q->setSql(fixed.value());
    m_queries.insert(name, q);
    return q;
}

bool TF_DataModule::hasQuery(const QString& name) const
{
    return m_queries.contains(name);
}

void TF_DataModule::closeShared()
{
    // Statements stay set, so each list can be opened again with open().
    for (TSharedQuery* q : std::as_const(m_queries))
        q->close();
}

void TF_DataModule::connectAccountDb(const QString& file)
{
    // The previous account connection, its lists and scratch queries are closed first; if opening
    // throws, m_accountFile stays empty.
    closeAccountDb();
    openSqliteConnection(kConnAccount, dataPath(file));
    m_accountFile = file;
}

void TF_DataModule::closeAccountDb()
{
    closeShared();
    dropCachedStatements(kConnAccount);
    m_tmp.reset();
    m_tmp2.reset();
    m_select.reset();
    if (QSqlDatabase::contains(kConnAccount)) {
        {
            QSqlDatabase db = QSqlDatabase::database(kConnAccount, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(kConnAccount);
    }
    m_accountFile.clear();
}

bool TF_DataModule::accountConnected() const
{
    return QSqlDatabase::contains(kConnAccount) && ADOConn().isOpen();
}

void TF_DataModule::connectRegistryDb()
{
    closeRegistryDb();
    openSqliteConnection(kConnRegistry, dataPath(kRegistryDbFile));
}

void TF_DataModule::closeRegistryDb()
{
    // Only registry state is touched; the shared lists run on the account connection.
    m_tmpZT.reset();
    dropCachedStatements(kConnRegistry);
    if (QSqlDatabase::contains(kConnRegistry)) {
        {
            QSqlDatabase db = QSqlDatabase::database(kConnRegistry, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(kConnRegistry);
    }
}

bool TF_DataModule::registryConnected() const
{
    return QSqlDatabase::contains(kConnRegistry) && ADOConnZT().isOpen();
}

TF_DataModule* F_DataModule()
{
    return g_dm;
}

void createDataModule()
{
    // Calling it again keeps the existing module.
    if (!g_dm)
        g_dm = new TF_DataModule;
}

void destroyDataModule()
{
    delete g_dm;
    g_dm = nullptr;
}

QSqlDatabase accountDb()
{
    return QSqlDatabase::database(kConnAccount, false);
}

QSqlDatabase registryDb()
{
    return QSqlDatabase::database(kConnRegistry, false);
}

bool isSqliteFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(16);
    // Compares the 16-byte SQLite header, its trailing NUL included; a shorter or unreadable file
    // is not a database.
    return head == QByteArray("SQLite format 3\0", 16);
}

void openSqliteConnection(const QString& connName, const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    // An existing non-empty file without the header is refused; a missing or empty file is left
    // for SQLite to create.
    if (QFile::exists(path) && QFileInfo(path).size() > 0 && !isSqliteFile(path))
        throw DbError(QStringLiteral("无法打开数据库文件 %1：不是可识别的数据库").arg(shown));
    {
        QSqlDatabase db = QSqlDatabase::contains(connName) ? QSqlDatabase::database(connName, false)
                                                           : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connName);
        db.close();
        db.setDatabaseName(path);
        // A locked database is waited on for up to 10000 ms before a statement fails with
        // "database is locked".
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open())
            throw DbError(QStringLiteral("无法打开数据库文件 %1：%2").arg(shown, db.lastError().text()));
        QSqlQuery q(db);
        // A file that is not a database fails here; the message names the file.
        if (!q.exec(QStringLiteral("select count(*) from sqlite_master"))) {
            const QString err = q.lastError().text();
            q.finish();
            db.close();
            throw DbError(QStringLiteral("无法打开数据库文件 %1：%2").arg(shown, err));
        }
        q.finish();
        q.exec(QStringLiteral("pragma journal_mode=WAL"));
        q.finish();
        q.exec(QStringLiteral("pragma synchronous=FULL"));
        q.finish();
        // A larger page cache keeps a back-dated recompute of a long ledger in memory.
        q.exec(QStringLiteral("pragma cache_size=-32768"));
        q.finish();
    }
}

ScopedSqliteConnection::ScopedSqliteConnection(const QString& path, const QString& namePrefix)
{
    static QAtomicInt serial;
    // Prefix and a process-wide counter make each name unique, e.g. "bk_0", then "bk_1", so
    // several such connections can be open together.
    m_name = QStringLiteral("%1_%2").arg(namePrefix).arg(serial.fetchAndAddRelaxed(1));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    m_open = db.open();
    // A failed open does not throw; the caller checks m_open and m_error.
    if (!m_open)
        m_error = db.lastError().text();
}

ScopedSqliteConnection::~ScopedSqliteConnection()
{
    // The connection is removed whether or not it opened.
    dropCachedStatements(m_name);
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

// ---------------------------------------------------------------------------------------------
// Helpers

QString variantText(const QVariant& v)
{
    // Null and invalid values become "".
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        // Doubles show 15 significant digits in 'g' form, so a stored 0.30000000000000004 reads
        // "0.3" and 1e20 reads "1e+20".
        return QString::number(d, 'g', 15);
    }
    return v.toString();
}

void runQuery(QSqlQuery& q, const QString& sql, const SqlArgs& args)
{
    // finish() ends whatever the reused query still held before it runs again.
    q.finish();
    if (args.isEmpty()) {
        if (!q.exec(sql))
            throw DbError(q.lastError().text() + QStringLiteral("\n") + sql);
        return;
    }
    // Arguments are bound by position in list order, one per "?" in the statement.
    if (!q.prepare(sql))
        throw DbError(q.lastError().text() + QStringLiteral("\n") + sql);
    for (const QVariant& a : args)
        q.addBindValue(a);
    if (!q.exec())
        throw DbError(q.lastError().text() + QStringLiteral("\n") + sql);
}

QSqlQuery selectRows(const QString& sql, const SqlArgs& args, const QSqlDatabase& db)
{
    QSqlQuery q(db);
    // Forward-only and positioned before the first row; the caller walks it with next().
    q.setForwardOnly(true);
    runQuery(q, sql, args);
    return q;
}

void setQuerySql(TSharedQuery* q, const QString& sql, const SqlArgs& args)
{
    q->setSql(sql, args);
}

void openQuery(TSharedQuery* q, const QString& sql, const SqlArgs& args)
{
    q->setSql(sql, args);
    q->open();
}

void openQuery(const QString& queryName, const QString& sql, const SqlArgs& args)
{
    openQuery(F_DataModule()->query(queryName), sql, args);
}

static QVariant firstValue(QSqlQuery& q, const QString& sql, const SqlArgs& args)
{
    runQuery(q, sql, args);
    QVariant v;
    // No row gives an invalid QVariant; finish() then ends the statement so it keeps no read open
    // on the file.
    if (q.next())
        v = q.value(0);
    q.finish();
    return v;
}

QVariant getSqlVariant(const QString& sql, const SqlArgs& args)
{
    return firstValue(F_DataModule()->QueryTmp(), sql, args);
}

QString getSqlValue(const QString& sql, const SqlArgs& args)
{
    return variantText(getSqlVariant(sql, args));
}

double getSqlDouble(const QString& sql, const SqlArgs& args)
{
    return getSqlVariant(sql, args).toDouble();
}

QString getSqlValueZT(const QString& sql, const SqlArgs& args)
{
    return variantText(firstValue(F_DataModule()->QueryTmpZT(), sql, args));
}

int execSql(const QString& sql, const SqlArgs& args)
{
    QSqlQuery& q = F_DataModule()->QueryTmp();
    runQuery(q, sql, args);
    // Rows changed by the statement, read before finish() releases the result.
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

int execSqlZT(const QString& sql, const SqlArgs& args)
{
    QSqlQuery& q = F_DataModule()->QueryTmpZT();
    runQuery(q, sql, args);
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

QSqlQuery& openSelect(const QString& sql, const SqlArgs& args)
{
    QSqlQuery& q = F_DataModule()->QuerySelect();
    runQuery(q, sql, args);
    return q;
}

qint64 lastInsertId()
{
    // last_insert_rowid belongs to the connection, so this sees only inserts made on the account
    // connection; with none it gives 0.
    return getSqlValue(QStringLiteral("select last_insert_rowid()")).toLongLong();
}

void dropTableIfExists(const QString& table)
{
    try {
        // The table name is pasted into the statement text, not bound.
        execSql(QStringLiteral("drop table if exists ") + table);
    } catch (const DbError&) {
        // a table in use or missing is no error here
    }
}

bool existsValue(const QString& table, const QString& column, const QVariant& value)
{
    // Table and column are pasted in, the value is bound; true when any row matches.
    return !getSqlValue(QStringLiteral("select id from %1 where %2=? order by id desc limit 1").arg(table, column), {value}).isEmpty();
}

QString getFirstId(const QString& table, const QString& column, const QVariant& value)
{
    // The lowest matching id, or "" when none matches.
    return getSqlValue(QStringLiteral("select id from %1 where %2=? order by id limit 1").arg(table, column), {value});
}

bool tableExists(const QString& table, const QSqlDatabase& db)
{
    QSqlQuery q(db);
    // The name is matched regardless of case.
    runQuery(q, QStringLiteral("select 1 from sqlite_master where type='table' and name=? collate nocase"), {table});
    return q.next();
}

QStringList tableColumns(const QString& table, const QSqlDatabase& db)
{
    QStringList cols;
    QSqlQuery q(db);
    runQuery(q, QStringLiteral("select name from pragma_table_info(?)"), {table});
    while (q.next())
        cols << q.value(0).toString();
    return cols;
}

bool columnExists(const QString& table, const QString& column, const QSqlDatabase& db)
{
    for (const QString& c : tableColumns(table, db)) {
        // Column names are matched regardless of case.
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Transactions

namespace {
// Per connection name, the number of guards open now; the serial keeps savepoint names unique
// across all connections (sp1, sp2, ...).
QHash<QString, int> g_depth;
int g_savepointSerial = 0;
}

TransactionGuard::TransactionGuard(const QSqlDatabase& db) : m_conn(db.connectionName())
{
    // Example: guard A begins the transaction (depth 1); guard B inside it makes savepoint sp1
    // (depth 2). If B is destroyed without commit only its work since sp1 is undone and A goes on.
    int& depth = g_depth[m_conn];
    QSqlQuery q(db);
    if (depth == 0) {
        // "immediate" takes the write lock at once, so a competing writer waits here under the
        // busy timeout instead of failing part-way through the work. A failure throws before the
        // depth is raised.
        if (!q.exec(QStringLiteral("begin immediate")))
            throw DbError(q.lastError().text());
    } else {
        m_savepoint = QStringLiteral("sp%1").arg(++g_savepointSerial);
        if (!q.exec(QStringLiteral("savepoint ") + m_savepoint))
            throw DbError(q.lastError().text());
    }
    ++depth;
}

TransactionGuard::~TransactionGuard()
{
    if (m_done)
        return;
    // An uncommitted guard rolls back; errors here are ignored.
    QSqlDatabase db = QSqlDatabase::database(m_conn, false);
    QSqlQuery q(db);
    if (m_savepoint.isEmpty()) {
        q.exec(QStringLiteral("rollback"));
    } else {
        // rollback to keeps the savepoint on the stack, so it is then released.
        q.exec(QStringLiteral("rollback to ") + m_savepoint);
        q.exec(QStringLiteral("release ") + m_savepoint);
    }
    --g_depth[m_conn];
}

void TransactionGuard::commit()
{
    if (m_done)
        return;
    QSqlDatabase db = QSqlDatabase::database(m_conn, false);
    QSqlQuery q(db);
    // An inner commit only releases its savepoint into the outer transaction; an outer rollback
    // later still undoes it.
    const QString sql = m_savepoint.isEmpty() ? QStringLiteral("commit") : QStringLiteral("release ") + m_savepoint;
    // On failure m_done stays false, so the destructor then rolls back.
    if (!q.exec(sql))
        throw DbError(q.lastError().text());
    m_done = true;
    --g_depth[m_conn];
}

// ---------------------------------------------------------------------------------------------

bool handleApplicationException(const QString& message)
{
    // A message naming the account database file shows the unrecognised-format notice and returns
    // true; any other is shown lowercased and returns false.
    const QString lower = message.toLower();
    if (lower.contains(kAccountDbFile)) {
        showMsg(QStringLiteral("数据库格式不可识别！\r\n\r\n系统将退出！"), kTitleInfo);
        return true;
    }
    showMsg(lower, kTitleInfo);
    return false;
}
