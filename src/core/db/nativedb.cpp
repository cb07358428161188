/*
 * Reaches into the SQLite and libpq libraries that the Qt drivers have already loaded, finding
 * their functions at run time instead of linking them. A connection's native handle comes from the
 * driver's handle() variant and is checked by its type name. SqliteProgressHook installs a
 * progress handler on an open SQLite connection for its own lifetime and removes it in its
 * destructor. serverConnectionSocket asks libpq for a server connection's socket. SqliteStatement
 * prepares one statement on the driver's connection, then binds, steps and reads it through a
 * table of function pointers that is resolved once per process; where a call is missing, the
 * statement is simply not valid.
 */
#include "core/db/nativedb.h"

#include <QSqlDriver>
#include <QVariant>

#ifdef Q_OS_UNIX
#include <dlfcn.h>
#endif

namespace {

// A function of a library the process has loaded already (the Qt driver's), or null.
void* loadedFunction(const char* library, const char* name)
{
#ifdef Q_OS_UNIX
    // RTLD_NOLOAD answers a handle only for a library already in the process, so this never loads
    // one. When the library is absent the result is null, and every caller then does nothing.
    void* lib = ::dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    if (!lib)
        return nullptr;
    void* f = ::dlsym(lib, name);
    ::dlclose(lib); // the driver still holds it
    return f;
#else
    // Off Unix no function is found, so the hook, the socket lookup and the statement all fall
    // back to doing nothing.
    Q_UNUSED(library);
    Q_UNUSED(name);
    return nullptr;
#endif
}

// The driver's handle of the connection when it is of the type named ("sqlite3*", "pg_conn*":
// the names the drivers register).
void* driverHandle(const QSqlDriver* driver, const char* type)
{
    // A closed driver gives no handle, so a hook or statement made on it stays inert.
    if (!driver || !driver->isOpen())
        return nullptr;
    QVariant h = driver->handle();
    // The type name tells the drivers apart. A SQLite connection asked for "pg_conn*" (or the
    // reverse) answers null, never a pointer of the other kind.
    if (!h.isValid() || qstrcmp(h.typeName(), type) != 0)
        return nullptr;
    // The variant holds the pointer itself; data() is the address of that pointer, which is read
    // once here.
    return *static_cast<void**>(h.data());
}

using ProgressHandlerFn = void (*)(void*, int, int (*)(void*), void*);
using SocketFn = int (*)(const void*);

// The calls of SQLite's C interface a statement of ours makes.
struct SqliteCalls
{
    int (*prepare)(void*, const void*, int, void**, const void**) = nullptr; // sqlite3_prepare16_v2
    int (*bindNull)(void*, int) = nullptr;
    int (*bindInt64)(void*, int, qint64) = nullptr;
    int (*bindDouble)(void*, int, double) = nullptr;
    int (*bindText16)(void*, int, const void*, int, void (*)(void*)) = nullptr;
    int (*bindBlob)(void*, int, const void*, int, void (*)(void*)) = nullptr;
    int (*step)(void*) = nullptr;
    int (*reset)(void*) = nullptr;
    int (*finalize)(void*) = nullptr;
    int (*columnType)(void*, int) = nullptr;
    qint64 (*columnInt64)(void*, int) = nullptr;
    double (*columnDouble)(void*, int) = nullptr;
    const unsigned char* (*columnText)(void*, int) = nullptr;
    int (*columnBytes)(void*, int) = nullptr;
    const void* (*columnText16)(void*, int) = nullptr;
    int (*columnBytes16)(void*, int) = nullptr;
    const void* (*columnBlob)(void*, int) = nullptr;
    const void* (*errmsg16)(void*) = nullptr;
    int (*extendedErrcode)(void*) = nullptr;
    int (*changes)(void*) = nullptr;
    // True only when every pointer above was found. The statement's constructor and available()
    // check it before any pointer is used.
    bool complete = false;
};

const SqliteCalls& sqliteCalls()
{
    // A function-local static: the lookups run once, on first use. A library loaded after that
    // first use is therefore never picked up.
    static const SqliteCalls calls = [] {
        SqliteCalls c;
        // Stores the found address in f, cast to f's own pointer type, and reports whether it was
        // found.
        const auto get = [](auto& f, const char* name) {
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(loadedFunction("libsqlite3.so.0", name));
            return f != nullptr;
        };
        // The && chain stops at the first missing function and leaves the later pointers null.
        // complete is then false and the table goes unused.
        c.complete = get(c.prepare, "sqlite3_prepare16_v2") && get(c.bindNull, "sqlite3_bind_null")
                     && get(c.bindInt64, "sqlite3_bind_int64") && get(c.bindDouble, "sqlite3_bind_double")
                     && get(c.bindText16, "sqlite3_bind_text16") && get(c.bindBlob, "sqlite3_bind_blob")
                     && get(c.step, "sqlite3_step") && get(c.reset, "sqlite3_reset") && get(c.finalize, "sqlite3_finalize")
                     && get(c.columnType, "sqlite3_column_type") && get(c.columnInt64, "sqlite3_column_int64")
                     && get(c.columnDouble, "sqlite3_column_double") && get(c.columnText, "sqlite3_column_text")
                     && get(c.columnBytes, "sqlite3_column_bytes") && get(c.columnText16, "sqlite3_column_text16")
                     && get(c.columnBytes16, "sqlite3_column_bytes16") && get(c.columnBlob, "sqlite3_column_blob")
                     && get(c.errmsg16, "sqlite3_errmsg16") && get(c.extendedErrcode, "sqlite3_extended_errcode")
                     && get(c.changes, "sqlite3_changes");
        return c;
    }();
    return calls;
}

// SQLITE_TRANSIENT: SQLite copies the value before the call returns.
void (*const kTransient)(void*) = reinterpret_cast<void (*)(void*)>(-1);

// Any step result other than these two counts as a failure in step().
constexpr int kSqliteRow = 100;
constexpr int kSqliteDone = 101;

} // namespace

SqliteProgressHook::SqliteProgressHook(const QSqlDatabase& db, std::function<bool()> tick, int steps)
    : m_tick(std::move(tick))
{
    // Looked up once per process; the destructor makes its own lookup, which gives the same
    // address.
    static const auto setHandler =
        reinterpret_cast<ProgressHandlerFn>(loadedFunction("libsqlite3.so.0", "sqlite3_progress_handler"));
    // Null on a server connection, so the hook does nothing there.
    m_handle = driverHandle(db.driver(), "sqlite3*");
    // SQLite calls back with this object's address every steps engine steps, which is why the
    // object cannot be copied. m_handle is kept only when the handler was set, so the destructor
    // removes only a handler this object installed.
    if (m_handle && setHandler && m_tick)
        setHandler(m_handle, steps, &SqliteProgressHook::callback, this);
    else
        m_handle = nullptr;
}

SqliteProgressHook::~SqliteProgressHook()
{
    static const auto setHandler =
        reinterpret_cast<ProgressHandlerFn>(loadedFunction("libsqlite3.so.0", "sqlite3_progress_handler"));
    if (m_handle && setHandler)
        setHandler(m_handle, 0, nullptr, nullptr);
}

// A nonzero return makes SQLite stop the running statement, which then fails as interrupted.
// m_stopped records that this hook caused it.
int SqliteProgressHook::callback(void* self)
{
    auto* hook = static_cast<SqliteProgressHook*>(self);
    // Counted before asking, so the tick that stops the statement is counted too.
    ++hook->m_ticks;
    if (hook->m_tick())
        return 0;
    hook->m_stopped = true;
    return 1;
}

int serverConnectionSocket(const QSqlDriver* driver)
{
    // -1 when libpq is not loaded or the driver is not a PostgreSQL one.
    static const auto socketOf = reinterpret_cast<SocketFn>(loadedFunction("libpq.so.5", "PQsocket"));
    void* conn = driverHandle(driver, "pg_conn*");
    return conn && socketOf ? socketOf(conn) : -1;
}

bool SqliteStatement::available(const QSqlDatabase& db)
{
    return sqliteCalls().complete && driverHandle(db.driver(), "sqlite3*") != nullptr;
}

SqliteStatement::SqliteStatement(const QSqlDatabase& db, const QString& sql)
{
    const SqliteCalls& c = sqliteCalls();
    // With calls missing or on a server connection, m_stmt stays null and valid() is false with no
    // error set.
    if (!c.complete)
        return;
    m_db = driverHandle(db.driver(), "sqlite3*");
    if (!m_db)
        return;
    void* stmt = nullptr;
    // The length is in bytes: 5 QChars give 10. No tail pointer is asked for, so only the first
    // statement in sql is prepared.
    const int rc = c.prepare(m_db, sql.utf16(), int(sql.size() * sizeof(QChar)), &stmt, nullptr);
    // Any statement SQLite hands back on a refusal is finalized here. m_stmt stays null and
    // error() keeps the reason.
    if (rc != 0) {
        if (stmt)
            c.finalize(stmt);
        fail(rc);
        return;
    }
    m_stmt = stmt;
}

SqliteStatement::~SqliteStatement()
{
    if (m_stmt)
        sqliteCalls().finalize(m_stmt);
}

// Reads the connection's latest error, so it must run right after the failing call. It prefers the
// extended code and falls back to the code the call returned when the extended one is zero.
void SqliteStatement::fail(int code)
{
    const SqliteCalls& c = sqliteCalls();
    const QString text = QString::fromUtf16(static_cast<const char16_t*>(c.errmsg16(m_db)));
    m_error = QSqlError(QString(), text, QSqlError::StatementError, QString::number(c.extendedErrcode(m_db) ? c.extendedErrcode(m_db) : code));
}

bool SqliteStatement::bindable(const QVariant& value)
{
    switch (value.typeId()) {
    // An invalid QVariant counts as bindable because it is null and binds as NULL.
    case QMetaType::UnknownType:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QByteArray:
    case QMetaType::QString:
        return true;
    default:
        return false;
    }
}

bool SqliteStatement::bind(int i, const QVariant& value)
{
    const SqliteCalls& c = sqliteCalls();
    // SQLite numbers parameters from 1 and the callers from 0, so bind(0, v) sets the first mark.
    const int at = i + 1;
    int rc = 0;
    // as the Qt driver binds: a null of any kind (a null text too) as NULL, whole numbers as
    // integers, a text as UTF-16, anything else as its text
    const bool null = value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isNull())
                      || (value.typeId() == QMetaType::QByteArray && value.toByteArray().isNull());
    if (null) {
        rc = c.bindNull(m_stmt, at);
    } else if (!bindable(value)) {
        return false;
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
            rc = c.bindInt64(m_stmt, at, value.toLongLong());
            break;
        case QMetaType::ULongLong:
            rc = c.bindInt64(m_stmt, at, qint64(value.toULongLong()));
            break;
        case QMetaType::Double:
            rc = c.bindDouble(m_stmt, at, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = value.toByteArray();
            // Transient: SQLite copies the bytes before returning, so the local array may be freed
            // afterwards.
            rc = c.bindBlob(m_stmt, at, b.constData(), int(b.size()), kTransient);
            break;
        }
        // Only QString reaches this branch: every other bindable type is null or has its own case.
        // The length is in bytes, as for prepare.
        default: {
            const QString t = value.toString();
            rc = c.bindText16(m_stmt, at, t.utf16(), int(t.size() * sizeof(QChar)), kTransient);
            break;
        }
        }
    }
    if (rc != 0) {
        fail(rc);
        return false;
    }
    return true;
}

// SQLite keeps the bound values across a reset. The last error is cleared so that failed() speaks
// only of the next run.
void SqliteStatement::reset()
{
    sqliteCalls().reset(m_stmt);
    m_error = QSqlError();
}

bool SqliteStatement::step()
{
    const int rc = sqliteCalls().step(m_stmt);
    if (rc == kSqliteRow)
        return true;
    // On a failure the statement is rewound and the error recorded. step answers false just as it
    // does at the end, so callers use failed() to tell the two apart.
    if (rc != kSqliteDone) {
        sqliteCalls().reset(m_stmt);
        fail(rc);
    }
    return false;
}

int SqliteStatement::changes() const
{
    // Counts the rows changed by the connection's latest insert, update or delete, not only by
    // this statement.
    return sqliteCalls().changes(m_db);
}

SqliteStatement::Type SqliteStatement::type(int column) const
{
    // SQLite's type codes, which the Type enum repeats value for value.
    return Type(sqliteCalls().columnType(m_stmt, column));
}

qint64 SqliteStatement::integer(int column) const
{
    return sqliteCalls().columnInt64(m_stmt, column);
}

double SqliteStatement::real(int column) const
{
    return sqliteCalls().columnDouble(m_stmt, column);
}

QByteArrayView SqliteStatement::utf8(int column) const
{
    const SqliteCalls& c = sqliteCalls();
    const unsigned char* p = c.columnText(m_stmt, column);
    // columnText comes first so that columnBytes gives the length of the UTF-8 form. A NULL value
    // gives a null pointer and an empty view.
    return QByteArrayView(reinterpret_cast<const char*>(p), p ? c.columnBytes(m_stmt, column) : 0);
}

QVariant SqliteStatement::value(int column) const
{
    const SqliteCalls& c = sqliteCalls();
    switch (type(column)) {
    case Integer:
        return QVariant(c.columnInt64(m_stmt, column));
    case Float:
        return QVariant(c.columnDouble(m_stmt, column));
    case Blob: {
        const void* p = c.columnBlob(m_stmt, column);
        return QVariant(QByteArray(static_cast<const char*>(p), c.columnBytes(m_stmt, column)));
    }
    // NULL comes back as a null QVariant of type QString, as the Qt driver gives it, not as an
    // invalid one.
    case Null:
        return QVariant(QMetaType::fromType<QString>());
    case Text:
    default: {
        const void* p = c.columnText16(m_stmt, column);
        // UTF-16 bytes halved to QChars: 12 bytes make a 6-character string.
        return QVariant(QString(static_cast<const QChar*>(p), c.columnBytes16(m_stmt, column) / int(sizeof(QChar))));
    }
    }
}
