#include "core/db/serverwatch.h"

#include "core/db/dialect.h"
#include "core/db/nativedb.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <condition_variable>
#include <mutex>
#include <thread>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

struct Watch
{
    std::mutex mutex;
    std::condition_variable wake;
    int depth = 0; // waits open, nested
    int socket = -1;
    quint64 generation = 0;
    Clock::time_point nextAsk;
    // the waiting statement's connection is cut at this time whether its server answers or not
    Clock::time_point cutAt = Clock::time_point::max();
    bool threadStarted = false;
    std::atomic<int> cuts{0};
    std::atomic<int> quietMs{10000};
    std::atomic<int> answerMs{12000};
};

// Lives as long as the process: the watch thread may still be waiting when the program ends.
Watch& watch()
{
    static Watch* w = new Watch;
    return *w;
}

#ifdef Q_OS_UNIX
Clock::time_point timeOf(const QDeadlineTimer& deadline)
{
    if (deadline.isForever())
        return Clock::time_point::max();
    return Clock::now() + std::chrono::nanoseconds(deadline.remainingTimeNSecs());
}

int msLeft(Clock::time_point end)
{
    const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max()));
}

// The waiting statement fails at once, as on a connection the server closed. Called with the
// watch's mutex held.
void cut(Watch& w)
{
    ::shutdown(w.socket, SHUT_RDWR);
    ++w.cuts;
    w.nextAsk = Clock::time_point::max();
    w.cutAt = Clock::time_point::max();
}

// True when the server at the other end of socket answers the opening of a new connection (the
// request for an encrypted connection, which the server answers with one byte before any login)
// within ms milliseconds.
bool serverAnswers(int socket, int ms)
{
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    if (::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &len) != 0)
        return false; // the connection itself is gone
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    const int probe = ::socket(peer.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return true; // nothing can be told: the statement waits on
    bool answered = false;
    if (::connect(probe, reinterpret_cast<sockaddr*>(&peer), len) == 0 || errno == EINPROGRESS) {
        pollfd p{probe, POLLOUT, 0};
        int error = 0;
        socklen_t errorLen = sizeof error;
        if (::poll(&p, 1, msLeft(end)) == 1 && ::getsockopt(probe, SOL_SOCKET, SO_ERROR, &error, &errorLen) == 0 && error == 0) {
            const unsigned char sslRequest[8] = {0, 0, 0, 8, 0x04, 0xd2, 0x16, 0x2f};
            if (::send(probe, sslRequest, sizeof sslRequest, MSG_NOSIGNAL) == 8) {
                p = {probe, POLLIN, 0};
                char answer = 0;
                answered = ::poll(&p, 1, msLeft(end)) == 1 && ::recv(probe, &answer, 1, 0) == 1;
            }
        }
    }
    ::close(probe);
    return answered;
}

void watchThread()
{
    Watch& w = watch();
    std::unique_lock<std::mutex> lock(w.mutex);
    for (;;) {
        w.wake.wait_for(lock, std::chrono::milliseconds(100));
        if (w.depth == 0)
            continue;
        if (Clock::now() >= w.cutAt) {
            cut(w);
            continue;
        }
        if (Clock::now() < w.nextAsk)
            continue;
        const int socket = w.socket;
        const quint64 generation = w.generation;
        // the server's answer is not waited for past the time the wait is cut anyway
        const int answerMs = std::min<int>(w.answerMs, msLeft(w.cutAt));
        lock.unlock();
        const bool answers = serverAnswers(socket, answerMs);
        lock.lock();
        if (w.depth == 0 || w.generation != generation)
            continue;
        if (answers && Clock::now() < w.cutAt) {
            w.nextAsk = Clock::now() + std::chrono::milliseconds(w.quietMs);
            continue;
        }
        cut(w);
    }
}
#endif

} // namespace

TServerWait::TServerWait(const QSqlDriver* driver, const QDeadlineTimer& cutAt)
{
#ifdef Q_OS_UNIX
    if (!driver || driver->dbmsType() != QSqlDriver::PostgreSQL)
        return;
    // the program's statements run on its own thread; a connection of another thread is left alone
    if (QCoreApplication* app = QCoreApplication::instance(); app && QThread::currentThread() != app->thread())
        return;
    const int socket = serverConnectionSocket(driver);
    if (socket < 0)
        return;
    Watch& w = watch();
    std::lock_guard<std::mutex> lock(w.mutex);
    if (w.depth == 0) {
        w.socket = socket;
        ++w.generation;
        w.nextAsk = Clock::now() + std::chrono::milliseconds(w.quietMs);
        w.cutAt = Clock::time_point::max();
    }
    w.cutAt = std::min(w.cutAt, timeOf(cutAt));
    ++w.depth;
    m_watched = true;
    if (!w.threadStarted) {
        std::thread(watchThread).detach();
        w.threadStarted = true;
    }
#else
    Q_UNUSED(driver);
    Q_UNUSED(cutAt);
#endif
}

TServerWait::~TServerWait()
{
    if (!m_watched)
        return;
    Watch& w = watch();
    std::lock_guard<std::mutex> lock(w.mutex);
    --w.depth;
}

TServerWatchTimes serverWatchTimes()
{
    return {watch().quietMs, watch().answerMs};
}

void setServerWatchTimes(const TServerWatchTimes& times)
{
    watch().quietMs = times.quietMs;
    watch().answerMs = times.answerMs;
}

QString serverConnectionOptions(int connectTimeoutSec)
{
    // A TCP connection whose server went silent is found by its keepalives (some 10 + 3 x 5 s
    // without an answer) and one whose sent data stay unacknowledged by the user time-out.
    return QStringLiteral("connect_timeout=%1;keepalives=1;keepalives_idle=10;keepalives_interval=5;keepalives_count=3;"
                          "tcp_user_timeout=25000")
        .arg(std::max(2, connectTimeoutSec));
}

int serverWaitsCut()
{
    return watch().cuts;
}
