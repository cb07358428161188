/*
 * Turns SIGTERM, SIGHUP and SIGINT into a Qt signal. The handler writes the signal number as one
 * byte into one end of a socket pair. A socket notifier on the other end wakes the event loop, and
 * readPipe emits signalled for each byte. The destructor puts back the default handlers before
 * closing both ends.
 */
#include "shell/signalwatch.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Async-signal-safe: one write, errno left as it was.
void onSignal(int signalNumber)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Only write is called here, since it may be used in a handler; the byte is read from the
    // other end of the pair.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[0], &byte, 1);
    errno = saved;
}

void setHandler(int signalNumber, void (*handler)(int))
{
    struct sigaction sa = {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART makes system calls that the signal interrupts start again instead of failing with
    // EINTR.
    sa.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &sa, nullptr);
}

} // namespace

TSignalWatcher::TSignalWatcher(QObject* parent) : QObject(parent)
{
    // If the pair cannot be made, no handler is installed and the signals keep their default
    // action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
        return;
    // A full pipe must never block the handler; the signals already written are enough.
    ::fcntl(g_pipe[0], F_SETFL, ::fcntl(g_pipe[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(g_pipe[1], F_SETFL, ::fcntl(g_pipe[1], F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TSignalWatcher::readPipe);
    for (const int s : kSignals)
        setHandler(s, &onSignal);
}

TSignalWatcher::~TSignalWatcher()
{
    // Without a notifier the constructor installed nothing, so there is nothing to put back.
    if (!m_notifier)
        return;
    for (const int s : kSignals)
        setHandler(s, SIG_DFL);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TSignalWatcher::readPipe()
{
    unsigned char byte = 0;
    // The end is non-blocking, so the loop drains every pending byte and stops when read no longer
    // returns one byte.
    while (::read(g_pipe[1], &byte, 1) == 1)
        emit signalled(byte);
}
