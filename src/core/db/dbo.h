#pragma once
// Database access: the two connections, the scratch queries, the shared named queries and
// the small SQL helpers every form and rule uses. Every value reaches SQL as a bound
// parameter; table and column names passed in come from the program, never from the user.
#include "core/ledger/bookscheck.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <stdexcept>

using SqlArgs = QVariantList;

class QSqlError;

// What went wrong with a database, as far as the user and the caller need to tell it apart.
enum class DbFault {
    General,      // anything else (a statement the program got wrong, a table that is missing ...)
    Busy,         // another connection held the lock for longer than this one waited
    ReadOnly,     // the file, its folder or its disk cannot be written
    DiskFull,     // the disk is full
    IoError,      // the disk or the network failed while reading or writing
    Damaged,      // a SQLite file whose contents are damaged ("database disk image is malformed")
    NotADatabase, // not a SQLite file at all (its header is wrong)
    Unreadable,   // the file cannot be opened (no right to read it, a folder, gone)
    Empty,        // a file of zero bytes where a database was expected
    Foreign,      // a sound SQLite file that is not one of this program's account databases
    Unbalanced,   // a readable account database whose running ledgers do not add up (a torn copy)
    Unreachable,  // a database server that does not answer, or has no such database
    Refused,      // a database server that refused the user name or the password
    Elsewhere,    // the operator's hold on a server set went to another machine: no more writes here
};

// A database failure; reaches the caller unless it is caught (the application handler shows it).
// A failure that SQLite reports in English (busy, read-only, disk full, damaged, I/O) carries a
// message in Chinese for the user with SQLite's own text after it as the detail.
class DbError : public std::runtime_error
{
public:
    // A raw text (an engine's, a library's): the fault is read from it, and a text of SQLite's
    // gets the Chinese explanation in front.
    explicit DbError(const QString& message);
    // A message written for the user as it stands (a refusal of the program's own, or a failure
    // told in its words); file names the database file it concerns.
    DbError(DbFault fault, const QString& message, const QString& file = {});
    QString message() const { return m_message; }
    DbFault fault() const { return m_fault; }
    // The database file that could not be opened ("" for a failed statement).
    QString file() const { return m_file; }
    bool isBusy() const { return m_fault == DbFault::Busy; }
    // False for a raw text, which the application's handler shows lower-cased.
    bool writtenForUser() const { return m_written; }

private:
    QString m_message;
    DbFault m_fault = DbFault::General;
    QString m_file;
    bool m_written = true;
};

// The fault of a SQLite error: by its result code, else by its text; of a server's error by its
// SQLSTATE.
DbFault sqliteFault(const QSqlError& error);
DbFault sqliteFaultOfText(const QString& text);
// The failure of a statement: the Chinese explanation of the fault with the raw text and the
// statement as detail; a fault without one is told as what was being done (read from the
// statement) and "本次操作没有完成". A server that went away is told with the explanation
// alone (the driver's English text and the statement mean nothing to the user).
DbError sqlFailure(const QSqlError& error, const QString& statement = {});
// The same for the failure of a query, which may tell more: a connection to a server that broke
// (libpq says so without a SQLSTATE, in the user's language) is found by asking the connection,
// and is marked lost, so that the next piece of work on it connects again (resumeLostConnection).
DbError sqlFailure(const QSqlQuery& query, const QString& statement = {});
// A connection whose server went away is connected again before the next statement that is not
// inside a transaction: the account connection on a server set, with the password it was opened
// with (kept in memory). Throws DbError Unreachable while the server is still away, and for a
// statement inside the transaction that the loss ended (whatever it wrote is gone with it, and
// nothing of it is sent again). Nothing for a connection that is not marked lost.
void resumeLostConnection(const QString& connectionName);
bool isConnectionLost(const QString& connectionName);
// A statement that only reads (its text begins with "select").
bool isReadStatement(const QString& sql);
// Before a statement on a connection: a connection that was lost is connected again
// (resumeLostConnection), what its lost server sessions left is settled on the account connection
// (see settleAccountSession), and a statement that writes is refused with DbError Elsewhere while
// the operator's hold went to another machine (see holdOperator).
void beforeStatement(const QString& connectionName, const QString& sql);
// After the statement sql failed: when it reads, outside any transaction, on a connection that
// was found broken (not cut by the server watch since its count was cutBefore, serverWaitsCut),
// the connection is connected again and true comes back: the caller runs the read once more.
// Throws DbError Unreachable while the server is still away; false for anything else (the
// failure is told as it is). A write is never sent again: its outcome is asked at the commit.
bool resumeToReadAgain(const QString& connectionName, const QString& sql, int cutBefore);
// The Chinese explanation of a failed statement's fault ("" for General).
QString dbFaultText(DbFault fault);
// The message for a database file that cannot be opened: names the file, says what is wrong
// with it and what to do; detail (SQLite's text) is added when there is one.
QString dbFileFaultText(DbFault fault, const QString& path, const QString& detail = {});

inline const QString kConnAccount = QStringLiteral("ADOConn");
inline const QString kConnRegistry = QStringLiteral("ADOConnZT");
inline const QString kAccountDbFile = QStringLiteral("jxc.mdb");
inline const QString kRegistryDbFile = QStringLiteral("codeinfo.dll");

// Where a set of books lives on a database server. No password: it comes from libpq's password
// file (~/.pgpass or PGPASSFILE) or is asked at login and kept only in memory.
struct TServerSet
{
    QString host; // a host name, an address, or the folder of a Unix socket
    int port = 5432;
    QString database;
    QString user;
    // "host:port/database" as the set's lists show it
    QString display() const;
};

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
    // A read that fails leaves the list empty and marked as not read (readFailed) before the
    // DbError goes on: a list that could not be read is never shown as a list without rows.
    void open(bool fetchAll = false);
    void close();
    bool isActive() const { return m_active; }
    // True when the last reading failed (until the next one, or a new text).
    bool readFailed() const { return m_readFailed; }
    void refresh();
    // Value of a field of a row by column name ("" for NULL).
    QString text(int row, const QString& field) const;
    QVariant value(int row, const QString& field) const;

private:
    void read(bool fetchAll);
    QString m_name;
    QString m_sql;
    SqlArgs m_args;
    bool m_active = false;
    bool m_readFailed = false;
};

// How much of a database file is checked when it is opened: the header and the catalogue, or
// the whole file and its books (checkBooks: every page and index, the ledgers add up). Full is
// for the set's own file after an unclean end: a damaged file is refused, but one that is whole
// with ledgers that do not add up is only refused when the user, asked what does not add up,
// keeps it closed (the default answer); an opening is written to the operation log.
enum class TOpenCheck { Quick, Full };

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

    // Points ADOConn at data/<file>; throws DbError (naming the file, with its fault) when it
    // cannot be opened or is not a database of ours (see openSqliteConnection). Closing a connection checkpoints its file first.
    // Books opened although their ledgers do not add up (the user's choice) get a line in the
    // operation log saying what did not add up.
    void connectAccountDb(const QString& file, TOpenCheck check = TOpenCheck::Quick);
    // Points ADOConn at a set on a database server; throws DbError (Unreachable, Refused,
    // Foreign) when it cannot be opened or is not a database of ours. password may be empty.
    // The set is tried on a connection of its own first: a set that fails leaves ADOConn as it
    // was (still on the set it had, or closed).
    void connectAccountServer(const TServerSet& set, const QString& password = {});
    // Connects ADOConn again to the server set it is on, after the server went away: the same
    // connection object, so queries held on it stay usable; the statements prepared on the old
    // connection are dropped (they do not exist on the new one). Throws DbError Unreachable.
    // Given a time, the attempt ends by it: its connect time-out is the whole seconds left (libpq
    // takes no less than 2), and with less than 2 s left it is not begun.
    void reopenAccountServer(const QDeadlineTimer& by = QDeadlineTimer(QDeadlineTimer::Forever));
    // Closing the account connection ends its server session, and with it the operator's hold
    // there; a connection to the same set later takes the hold again (see holdOperator).
    void closeAccountDb();
    bool accountConnected() const;
    // The file of a file set ADOConn is on ("" for a server set or none).
    QString accountFile() const { return m_accountFile; }
    // The server set ADOConn is on (database "" for a file set or none).
    TServerSet accountServer() const { return m_accountServer; }

    void connectRegistryDb();
    void closeRegistryDb();
    bool registryConnected() const;

private:
    void closeShared();
    QString m_accountFile;
    TServerSet m_accountServer;
    // The password the server set was opened with, for connecting again after the server went
    // away; in memory only, never written anywhere.
    QString m_accountPassword;
    std::unique_ptr<QSqlQuery> m_tmp, m_tmp2, m_select, m_tmpZT;
    QHash<QString, TSharedQuery*> m_queries;
};

// The one data module, created in main (or by a test fixture) and alive until the end.
TF_DataModule* F_DataModule();
void createDataModule();
void destroyDataModule();

QSqlDatabase accountDb();
QSqlDatabase registryDb();

// Tables that every account database of the program has had since its first version.
const QStringList& accountDbRequiredTables();

// Opens (creates when missing) a SQLite file under the given connection name with the
// program's settings (busy timeout, WAL journal). Throws DbError naming the file on failure,
// with the fault told apart: Busy, Empty (zero bytes), NotADatabase, Damaged, Unreadable,
// ReadOnly, IoError; and Foreign when requiredTables are given and the file has tables but not
// these. A file that is refused is left exactly as it was (its journal mode is set only after
// the checks). A file with no table at all passes (it has nothing to lose). Returns the check of
// a file the user chose to open although its ledgers do not add up (TOpenCheck::Full), else a
// sound one.
TBooksCheck openSqliteConnection(const QString& connName, const QString& path, const QStringList& requiredTables = {},
                                 TOpenCheck check = TOpenCheck::Quick);
// Opens a set on a database server under the given connection name. Throws DbError: Unreachable
// (the server does not answer, or has no such database), Refused (user or password refused),
// Foreign (a database with tables, but not requiredTables). The password is neither stored nor
// shown in any message. connectTimeoutSec bounds the attempt (libpq takes no less than 2).
void openPostgresConnection(const QString& connName, const TServerSet& set, const QString& password = {},
                            const QStringList& requiredTables = {}, int connectTimeoutSec = 10);
// The message for a server set that cannot be opened.
QString dbServerFaultText(DbFault fault, const TServerSet& set, const QString& detail = {});

// Every session the program opens on a server starts with its settings (the account connection and
// every connection of its own for a piece of work): warnings only as messages, and limits that let
// the server end a session whose client vanished within about a minute, whoever notices first:
// a session left idle inside a transaction (its client gone before the commit) is ended after
// serverIdleLimit(), and the server's own TCP keepalives and user time-out end one whose network is
// gone (some 30 s of silence, then three probes 10 s apart). Nothing the program does waits that
// long idle inside a transaction: a question or a dialog lifts the limit for the transaction open
// while it waits (liftIdleLimits). ms; 60 s; a test may shorten it (new sessions take it).
int serverIdleLimit();
void setServerIdleLimit(int ms);
// Lifts the idle limit for the rest of the transaction open now on db: the program is about to wait
// for a person, or for work of its own that sends nothing on that connection for a while. Nothing
// on SQLite or without a transaction.
// (liftIdleLimits, for every open transaction, is declared in transactioncheck.h.)
void liftIdleLimit(const QSqlDatabase& db);

// The account connection's server session is named by its process and the process's start (a
// process id may be given again to another session). A session of the account connection that was
// lost (the network dropped it silently: the server may keep it, idle, even inside the transaction
// whose commit never came, holding the set's writer lock and the operator's hold) is ended at the
// program's next reach of that server: the next connection of the account connection to it, or
// whatever later work first reaches it (beforeStatement), and forgotten once it is gone. The
// operator's hold is then taken again on the new session; when another machine took the operator
// meanwhile, the hold is lost (operatorHoldLost). Nothing on a file set or inside a transaction.
void settleAccountSession();
// The server processes of lost sessions not yet ended (for tests).
int vanishedSessionsLeft();

// One operator works on one machine at a time on a server set (entry lines are the operator's):
// the account connection's server session holds the logged-in operator's hold (the session-level
// advisory lock keyed by the operator row's id). The server lets it go with the session: a change
// of set, the end of the program, a machine gone (its session ends by the limits above).
// Takes the hold of the named operator on the account connection's session: true when it holds it
// now (also when it held it already, never twice), false when another session holds it. A hold of
// another operator held before is let go once the new one is held; nothing changes when it is
// refused. On a file set nothing is held and true comes back. Throws DbError when the server
// cannot be asked.
bool holdOperator(const QString& operatorName);
// Lets the hold go (the program ends); nothing when none is held. A login of another operator lets
// the one before go by itself (holdOperator); a session ended for a new login (endSessionForLogin)
// keeps its hold until that login.
void releaseOperatorHold();
// True after the account connection was connected again and found the operator's hold taken by
// another machine: every write on the account connection is refused (DbError Elsewhere,
// operatorHoldLostText) until an operator holds again (holdOperator), whatever window is still
// open; the main window ends the session and offers the login.
bool operatorHoldLost();
QString operatorHoldLostText(const QString& operatorName);
// Called once when the hold is found lost, with the text to tell the clerk (the main window shows
// it and offers the login). Returns the handler it replaces.
using TOperatorHoldLostHandler = std::function<void(const QString& text)>;
TOperatorHoldLostHandler setOperatorHoldLostHandler(TOperatorHoldLostHandler handler);

// Folds the write-ahead log of the connection's file into the file itself (and empties the log),
// so that the database file alone holds the books, as a user who copies it expects. False when
// a reader elsewhere kept part of the log from being folded in (it goes at a later checkpoint).
// Run when a set is closed (at exit, at a change of set), after a set is created or restored, a
// settlement and a clearing.
bool checkpointDatabase(const QSqlDatabase& db = accountDb());
// The same without waiting for anyone (a passive checkpoint): what no reader still needs goes
// into the file.
bool checkpointPassive(const QSqlDatabase& db = accountDb());
// What is committed on a file set lives in the write-ahead log until it is folded into the file;
// the file together with its log (data/jxc.mdb and data/jxc.mdb-wal) holds every piece of work
// reported done, also after a crash or a power cut. The log is folded in (a passive checkpoint)
// once the program has written nothing for this long after a commit (and by SQLite itself whenever
// the log passes some 4 MB), not after every commit: each fold writes the changed pages a second
// time and waits for the disk once more. Milliseconds.
int idleFoldDelay();
void setIdleFoldDelay(int ms);
// How large the write-ahead log may stay after it was emptied (bytes; journal_size_limit).
constexpr qint64 kWalSizeLimit = 4 * 1024 * 1024;
// True when the file starts with the SQLite header; a file of zero bytes is not a database here.
// A file that a connection of this process has open is asked through SQLite itself: a plain
// handle's close would drop this process's locks on it (on Linux the close of any descriptor of
// a file drops every POSIX lock of the process on that file).
bool isSqliteFile(const QString& path);
// True when a connection of this process has the database file open (under any name or link).
// Such a file may be read, copied or checked only through SQLite.
bool isDatabaseOpenHere(const QString& path);

// How long a connection waits for another one's lock before a statement fails as busy (ms).
int sqliteBusyTimeout();
void setSqliteBusyTimeout(int ms);
// How long the first transaction guard of a piece of work tries to begin before it asks the user
// whether to wait on (ms).
int writeBusyWait();
void setWriteBusyWait(int ms);

// A connection of its own to one SQLite file for one piece of work (a check, a copy), closed
// and removed when the object goes. Unlike openSqliteConnection it neither throws nor changes
// the file's settings: the caller asks isOpen() and reads error().
class ScopedSqliteConnection
{
public:
    // readOnly: the connection never writes the file (nor folds its log in when it closes).
    explicit ScopedSqliteConnection(const QString& path, const QString& namePrefix = QStringLiteral("orv_file"),
                                    bool readOnly = false);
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

// Watches the text of every statement sent on any connection, as the program wrote it (before the
// dialect's changes); for tests that pin what the program sends. Returns the watcher it replaces.
using TStatementWatcher = std::function<void(const QString& sql)>;
TStatementWatcher setStatementWatcher(TStatementWatcher watcher);
// Hands sql to the watcher, when one is installed (the two places that prepare statements call it).
void watchStatement(const QString& sql);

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
// Whether a value holds a number (a whole number or a floating-point one), not a text.
bool isNumberValue(const QVariant& v);
// Text of a number as the program writes it into messages, logs, lookups and report variables:
// up to 15 significant digits, always positional ("0.00001", never "1e-05"), never "-0".
QString numberText(double value);

// Writes that belong together: the first guard on a connection begins an immediate
// transaction, nested guards take savepoints. Rolls back unless commit() was called.
// On a server set the answer to the commit may be lost (the connection breaks, the server is cut
// off) after the server committed. The account connection then connects again and asks the server
// what became of the transaction: commit() returns when it was committed, and throws DbError
// Unreachable ("本次操作没有完成") when it was not; when the server cannot be asked within
// commitOutcomeLimit(), the DbError says that the outcome is not known (kCommitOutcomeUnknown).
// When other operators hold the write lock, the first guard tries to begin for writeBusyWait()
// and then asks (through the prompt) whether to wait on; when the user says no it throws a
// DbError of fault Busy before anything was written, so the caller keeps what was entered.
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
    // On a server: the transaction's id and the server process that runs it (0 when unknown).
    qint64 m_serverTx = 0;
    qint64 m_serverPid = 0;
};

// How many outermost transactions have committed since the program started (a commit whose lost
// answer turned out committed included, and one whose outcome could not be found out, which may
// have): a window tells from it whether a piece of work that failed may have written anything.
quint64 committedTransactions();

// The message of a commit whose answer was lost while the server could not be asked afterwards.
extern const QString kCommitOutcomeUnknown;

// A transaction on the account connection of a server set whose commit was told as not known
// (kCommitOutcomeUnknown): its id on the server and the server process that ran it. tx 0: none.
struct TLostCommit
{
    qint64 tx = 0;
    qint64 pid = 0;
    bool isNull() const { return tx == 0; }
};
// The last such transaction since the program started (null when every commit was told).
TLostCommit lastUnknownCommit();
// What became of a transaction, as the server tells it now.
enum class TCommitOutcome { Committed, NotCommitted, Unknown };
// Asks the server what became of a lost commit: the account connection connects again when it was
// lost, the server process still inside that transaction is ended (it rolls back and frees the
// set's write lock), then the server's record of the transaction is read. Unknown while the server
// still runs it (the commit may yet come about). Throws DbError Unreachable while the server
// cannot be reached. The questions take at most commitOutcomeLimit() from when the server is
// reached: what the new connection settles first (a lost session waited for) does not eat their
// time.
TCommitOutcome askCommitOutcome(const TLostCommit& commit);
// What a piece of work that failed tells: notDone (which says that nothing was changed) before the
// failure's own text; a commit whose outcome is not known is told alone, as it may have been done.
QString failedWorkText(const QString& notDone, const DbError& error);
// The longest time from sending a commit on a server set to telling what became of it (ms; 30 s)
// when its answer does not come: the wait for the answer (cut by the server watch, and at the
// latest when only the time kept for the question is left: a third of the limit, at most 8 s) and
// the connection attempts and questions that find out the outcome share this one limit.
int commitOutcomeLimit();
void setCommitOutcomeLimit(int ms);

// The application's handler of an exception that no caller caught. A failure to open the account
// database (its message names jxc.mdb) is fatal unless the file was only busy: its message, which
// says what is wrong with the file, is shown with "系统将退出！" and the handler returns true (the
// caller ends the program). Any other failure is shown and work goes on: a fault of SQLite's in
// its Chinese words with the detail, as is a failed statement without one; any other message
// lower-cased.
bool handleApplicationException(const DbError& error);
// The same for a message alone (its fault read from the text).
bool handleApplicationException(const QString& message);
