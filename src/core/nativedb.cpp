/*
 * Finds functions of the SQLite and libpq libraries that the Qt drivers have already loaded, by
 * name at run time, and reads each driver's native connection handle. SqliteProgressHook installs
 * SQLite's progress handler for its own lifetime and removes it in its destructor.
 * serverConnectionSocket asks libpq for a connection's socket. Off Unix, or when a library or
 * handle is missing, both do nothing.
 */
#include "core/nativedb.h"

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
    // RTLD_NOLOAD returns a handle only when the library is already loaded; it never loads one.
    void* lib = ::dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    if (!lib)
        return nullptr;
    void* f = ::dlsym(lib, name);
    ::dlclose(lib); // the driver still holds it
    return f;
#else
    Q_UNUSED(library);
    Q_UNUSED(name);
    return nullptr;
#endif
}

// The driver's handle of the connection when it is of the type named ("sqlite3*", "pg_conn*":
// the names the drivers register).
void* driverHandle(const QSqlDriver* driver, const char* type)
{
    if (!driver || !driver->isOpen())
        return nullptr;
    QVariant h = driver->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), type) != 0)
        return nullptr;
    // The variant holds the native pointer itself, and data() points at that pointer.
    return *static_cast<void**>(h.data());
}

using ProgressHandlerFn = void (*)(void*, int, int (*)(void*), void*);
using SocketFn = int (*)(const void*);

} // namespace

SqliteProgressHook::SqliteProgressHook(const QSqlDatabase& db, std::function<bool()> tick, int steps)
    : m_tick(std::move(tick))
{
    static const auto setHandler =
        reinterpret_cast<ProgressHandlerFn>(loadedFunction("libsqlite3.so.0", "sqlite3_progress_handler"));
    m_handle = driverHandle(db.driver(), "sqlite3*");
    // The setter is resolved once per process. When the library, handle or tick is missing,
    // m_handle is cleared, so the destructor leaves the connection alone.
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

int SqliteProgressHook::callback(void* self)
{
    auto* hook = static_cast<SqliteProgressHook*>(self);
    ++hook->m_ticks;
    // A nonzero return makes SQLite interrupt the running statement.
    if (hook->m_tick())
        return 0;
    hook->m_stopped = true;
    return 1;
}

int serverConnectionSocket(const QSqlDriver* driver)
{
    static const auto socketOf = reinterpret_cast<SocketFn>(loadedFunction("libpq.so.5", "PQsocket"));
    void* conn = driverHandle(driver, "pg_conn*");
    return conn && socketOf ? socketOf(conn) : -1;
}
