#pragma once
// Database access: the two connections, the scratch queries, the shared named queries and
// the small SQL helpers every form and rule uses. Every value reaches SQL as a bound
// parameter; table and column names passed in come from the program, never from the user.
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QString>
#include <QVariantList>
#include <memory>
#include <stdexcept>

using SqlArgs = QVariantList;

// A database failure; reaches the caller unless it is caught (the application handler shows it).
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

inline const QString kConnAccount = QStringLiteral("ADOConn");
inline const QString kConnRegistry = QStringLiteral("ADOConnZT");
inline const QString kAccountDbFile = QStringLiteral("jxc.mdb");
inline const QString kRegistryDbFile = QStringLiteral("codeinfo.dll");

// A shared query of the data module: a model that grids bind to, whose text is set by
// openQuery and re-run by refresh. Forms that must see the same rows use the same object.
class TSharedQuery : public QSqlQueryModel
{
    Q_OBJECT
public:
    explicit TSharedQuery(const QString& name, QObject* parent = nullptr);
    QString name() const { return m_name; }
    QString sql() const { return m_sql; }
    SqlArgs args() const { return m_args; }
    void setSql(const QString& sql, const SqlArgs& args = {});
    // Runs the text set last and reads every row from the database at once (a statement left
    // open would hold this connection on an old picture of the file and block its writes). The
    // model shows them all with fetchAll, else the first rows and the view fetches more.
    void open(bool fetchAll = false);
    void close();
    bool isActive() const { return m_active; }
    void refresh();
    // Value of a field of a row by column name ("" for NULL).
    QString text(int row, const QString& field) const;
    QVariant value(int row, const QString& field) const;

private:
    QString m_name;
    QString m_sql;
    SqlArgs m_args;
    bool m_active = false;
};

class TF_DataModule
{
public:
    TF_DataModule();
    ~TF_DataModule();

    QSqlDatabase ADOConn() const;
    QSqlDatabase ADOConnZT() const;

    // Scratch queries (re-created whenever their connection is switched).
    QSqlQuery& QueryTmp();
    QSqlQuery& QueryTmp2();
    QSqlQuery& QuerySelect();
    QSqlQuery& QueryTmpZT();

    // Shared named query, created on first use on the account connection. The fixed-text
    // queries (ADOQueryGoodsClass, Q_Color ...) come with their text set.
    TSharedQuery* query(const QString& name);
    bool hasQuery(const QString& name) const;

    // Points ADOConn at data/<file>; throws DbError (naming the file) when it cannot be opened
    // or is not a database of ours. Closing a connection checkpoints its file first.
    void connectAccountDb(const QString& file);
    void closeAccountDb();
    bool accountConnected() const;
    QString accountFile() const { return m_accountFile; }

    void connectRegistryDb();
    void closeRegistryDb();
    bool registryConnected() const;

private:
    void closeShared();
    QString m_accountFile;
    std::unique_ptr<QSqlQuery> m_tmp, m_tmp2, m_select, m_tmpZT;
    QHash<QString, TSharedQuery*> m_queries;
};

// The one data module, created in main (or by a test fixture) and alive until the end.
TF_DataModule* F_DataModule();
void createDataModule();
void destroyDataModule();

QSqlDatabase accountDb();
QSqlDatabase registryDb();

// Opens (creates when missing) a SQLite file under the given connection name with the
// program's settings (busy timeout, WAL journal). Throws DbError naming the file on failure.
void openSqliteConnection(const QString& connName, const QString& path);
// Folds the write-ahead log of the connection's file into the file itself (and empties the log),
// so that the database file alone holds the books, as a user who copies it expects. False when
// a reader elsewhere kept part of the log from being folded in (it goes at a later checkpoint).
bool checkpointDatabase(const QSqlDatabase& db = accountDb());
// True when the file starts with the SQLite 3 header.
bool isSqliteFile(const QString& path);

// A connection of its own to one SQLite file for one piece of work (a check, a copy), closed
// and removed when the object goes. Unlike openSqliteConnection it neither throws nor changes
// the file's settings: the caller asks isOpen() and reads error().
class ScopedSqliteConnection
{
public:
    explicit ScopedSqliteConnection(const QString& path, const QString& namePrefix = QStringLiteral("orv_file"));
    ~ScopedSqliteConnection();
    ScopedSqliteConnection(const ScopedSqliteConnection&) = delete;
    ScopedSqliteConnection& operator=(const ScopedSqliteConnection&) = delete;

    bool isOpen() const { return m_open; }
    QString error() const { return m_error; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    QString m_error;
    bool m_open = false;
};

// Prepares and runs sql with args on q; throws DbError on failure.
void runQuery(QSqlQuery& q, const QString& sql, const SqlArgs& args = {});
// A fresh query on the account database that is already run (for walks of one's own).
QSqlQuery selectRows(const QString& sql, const SqlArgs& args = {}, const QSqlDatabase& db = accountDb());

void setQuerySql(TSharedQuery* q, const QString& sql, const SqlArgs& args = {});
void openQuery(TSharedQuery* q, const QString& sql, const SqlArgs& args = {});
void openQuery(const QString& queryName, const QString& sql, const SqlArgs& args = {});

// First field of the first row as text; "" for no row or NULL.
QString getSqlValue(const QString& sql, const SqlArgs& args = {});
QString getSqlValueZT(const QString& sql, const SqlArgs& args = {});
QVariant getSqlVariant(const QString& sql, const SqlArgs& args = {});
double getSqlDouble(const QString& sql, const SqlArgs& args = {});
// Runs a statement without rows; returns the number of rows it changed.
int execSql(const QString& sql, const SqlArgs& args = {});
int execSqlZT(const QString& sql, const SqlArgs& args = {});
// Opens the shared QuerySelect on sql; the caller walks it before calling anything else that
// re-opens it (writeLog, loadSystemParameters ...).
QSqlQuery& openSelect(const QString& sql, const SqlArgs& args = {});
// id of the last row inserted on the account connection
qint64 lastInsertId();

void dropTableIfExists(const QString& table);
bool existsValue(const QString& table, const QString& column, const QVariant& value);
QString getFirstId(const QString& table, const QString& column, const QVariant& value);
bool tableExists(const QString& table, const QSqlDatabase& db = accountDb());
bool columnExists(const QString& table, const QString& column, const QSqlDatabase& db = accountDb());
QStringList tableColumns(const QString& table, const QSqlDatabase& db = accountDb());

// Text of a field value as the program shows it: NULL is "", numbers in their shortest form.
QString variantText(const QVariant& v);
// Text of a number as the program writes it into messages, logs, lookups and report variables:
// up to 15 significant digits, always positional ("0.00001", never "1e-05"), never "-0".
QString numberText(double value);

// Writes that belong together: the first guard on a connection begins an immediate
// transaction, nested guards take savepoints. Rolls back unless commit() was called.
class TransactionGuard
{
public:
    explicit TransactionGuard(const QSqlDatabase& db = accountDb());
    ~TransactionGuard();
    void commit();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

private:
    QString m_conn;
    QString m_savepoint;
    bool m_done = false;
};

// The application's handler of an exception that no caller caught. A message naming the
// account database file is fatal ("数据库格式不可识别！..."): returns true and the caller ends
// the program; any other message is shown lower-cased and work goes on.
bool handleApplicationException(const QString& message);
