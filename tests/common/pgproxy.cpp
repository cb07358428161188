#include "common/pgproxy.h"

#include <QFile>
#include <QTemporaryDir>

#include <utility>
#include <vector>

#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const char kSocketName[] = "/.s.PGSQL.5432";

bool unixAddress(const QString& folder, sockaddr_un* addr)
{
    const QByteArray path = QFile::encodeName(folder) + kSocketName;
    if (path.size() >= int(sizeof addr->sun_path))
        return false;
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    std::memcpy(addr->sun_path, path.constData(), path.size());
    return true;
}

quint32 bigEndian(const QByteArray& b, int at)
{
    return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16) | (quint32(quint8(b[at + 2])) << 8) |
           quint32(quint8(b[at + 3]));
}

bool sendAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// One connection of the program and its connection to the server, with the bytes of each direction
// not yet passed on (a message is passed on whole, once it is complete).
struct Pair
{
    int client = -1;
    int server = -1;
    QByteArray fromClient;
    QByteArray fromServer;
    bool started = false;  // the program's startup message has gone: its messages carry a type byte
    int plainAnswers = 0;  // one-byte answers the server owes (to a request for an encrypted connection)
    bool closed = false;
    bool orphaned = false; // the program's end closed, the server's kept open and silent

    // The program's end only: the server hears nothing, as when a network drops a connection.
    void dropClient()
    {
        ::shutdown(client, SHUT_RDWR);
        ::close(client);
        client = -1;
        orphaned = true;
        fromClient.clear();
        fromServer.clear();
    }

    void close()
    {
        for (int* fd : {&client, &server}) {
            if (*fd >= 0) {
                ::shutdown(*fd, SHUT_RDWR);
                ::close(*fd);
                *fd = -1;
            }
        }
        closed = true;
    }
};

} // namespace

struct TestPgProxy::Folder
{
    QTemporaryDir dir{QStringLiteral("/tmp/orvpx-XXXXXX")};
};

TestPgProxy::TestPgProxy(const QString& serverFolder) : m_folder(std::make_unique<Folder>()), m_server(serverFolder)
{
    sockaddr_un addr;
    if (!m_folder->dir.isValid() || !unixAddress(m_folder->dir.path(), &addr))
        return;
    m_listen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listen, 16) != 0 ||
        ::pipe(m_wake) != 0) {
        if (m_listen >= 0)
            ::close(m_listen);
        m_listen = -1;
        return;
    }
    m_thread = std::thread([this] { run(); });
}

TestPgProxy::~TestPgProxy()
{
    if (m_listen < 0)
        return;
    m_stop = true;
    const char c = 0;
    (void)::write(m_wake[1], &c, 1);
    m_thread.join();
    ::close(m_listen);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

QString TestPgProxy::folder() const
{
    return m_folder->dir.path();
}

void TestPgProxy::run()
{
    std::vector<Pair> pairs;
    while (!m_stop) {
        if (m_silent) {
            pollfd wake{m_wake[0], POLLIN, 0};
            ::poll(&wake, 1, 50);
            continue;
        }
        std::vector<pollfd> fds{{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        for (const Pair& p : pairs) {
            // a negative descriptor (a dropped end) is passed over by poll
            fds.push_back({p.client, POLLIN, 0});
            fds.push_back({p.server, POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), 500) <= 0)
            continue;
        const size_t polled = pairs.size();
        if (fds[0].revents & POLLIN) {
            const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            sockaddr_un addr;
            Pair p;
            p.client = client;
            if (client >= 0 && !m_refuse && unixAddress(m_server, &addr)) {
                p.server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                if (p.server < 0 || ::connect(p.server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
                    p.close();
            } else {
                p.close();
            }
            if (!p.closed)
                pairs.push_back(std::move(p));
        }
        for (size_t i = 0; i < polled && !m_silent; ++i) {
            Pair& p = pairs[i];
            for (const bool fromClient : {true, false}) {
                const pollfd& f = fds[2 + 2 * i + (fromClient ? 0 : 1)];
                if (p.closed || m_silent || f.fd < 0 || !(f.revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                char buf[65536];
                const ssize_t n = ::recv(f.fd, buf, sizeof buf, 0);
                if (n <= 0) {
                    p.close();
                    continue;
                }
                if (p.orphaned)
                    continue; // what the server still says goes nowhere
                QByteArray& in = fromClient ? p.fromClient : p.fromServer;
                in.append(buf, n);
                // pass on every complete message, unless it is the one to lose
                for (;;) {
                    qsizetype size = 0;
                    bool loseIt = false;
                    bool fallSilent = false;
                    if (fromClient && !p.started) {
                        if (in.size() < 8)
                            break;
                        size = bigEndian(in, 0);
                        if (in.size() < size)
                            break;
                        const quint32 code = bigEndian(in, 4);
                        if (code == 80877103 || code == 80877104)
                            ++p.plainAnswers; // the server answers with one byte
                        else if (code != 80877102)
                            p.started = true; // the startup message (a cancel request ends the connection)
                    } else if (!fromClient && p.plainAnswers > 0) {
                        size = 1;
                        --p.plainAnswers;
                    } else {
                        if (in.size() < 5)
                            break;
                        size = 1 + bigEndian(in, 1);
                        if (in.size() < size)
                            break;
                        const QByteArray body = in.mid(5, size - 5);
                        const bool commit = fromClient && in[0] == 'Q'
                                            && QString::fromUtf8(body).remove(QChar(0)).trimmed().compare(QLatin1String("commit"), Qt::CaseInsensitive) == 0;
                        if (commit && m_lose == Lose::Commit)
                            loseIt = true;
                        if (commit && m_lose == Lose::CommitSilently) {
                            m_lose = Lose::Nothing;
                            m_lost = true;
                            p.dropClient();
                            break;
                        }
                        if (!fromClient && in[0] == 'C' && m_lose == Lose::CommitAnswer)
                            loseIt = body == QByteArray("COMMIT", 7);
                        if (!fromClient && in[0] == 'C' && m_lose == Lose::CommitAnswerInSilence)
                            fallSilent = body == QByteArray("COMMIT", 7);
                    }
                    if (fallSilent) {
                        // the answer stays here, never passed on
                        m_lose = Lose::Nothing;
                        m_silent = true;
                        m_lost = true;
                        break;
                    }
                    if (loseIt) {
                        if (m_atLoss)
                            std::exchange(m_atLoss, {})();
                        m_lose = Lose::Nothing;
                        m_lost = true;
                        p.close();
                        break;
                    }
                    if (!sendAll(fromClient ? p.server : p.client, in.constData(), size)) {
                        p.close();
                        break;
                    }
                    in.remove(0, size);
                }
            }
        }
        std::erase_if(pairs, [](const Pair& p) { return p.closed; });
    }
    for (Pair& p : pairs)
        p.close();
}
