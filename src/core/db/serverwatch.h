#pragma once
// A statement sent to a database server waits for its answer without a limit of its own: a lock
// wait or a long report may rightly take minutes. A server that has stopped answering (its
// processes stopped, the network dropping what it sends) would leave the program waiting for
// ever. While a statement waits, a watch thread asks the server from time to time, on a new
// connection of its own, whether it still answers (a few bytes of the protocol's opening, no
// login): as long as it does, the statement waits on; when it does not answer within the limit,
// the statement's connection is cut, so that the statement fails as a lost connection, is told in
// the program's words and leaves nothing half-done (the server rolls back what was not
// committed). The network's own means (TCP keepalives, a user timeout) are set on every server
// connection as well.
#include <QDeadlineTimer>
#include <QSqlDatabase>

class QSqlDriver;

// Marks the time a statement on a connection (given by its driver) waits for its server (nothing
// on a SQLite connection). With cutAt, the statement's connection is cut at that time at the
// latest, whether its server answers or not (for a wait that must end by a time the user was
// promised).
class TServerWait
{
public:
    explicit TServerWait(const QSqlDriver* driver, const QDeadlineTimer& cutAt = QDeadlineTimer(QDeadlineTimer::Forever));
    explicit TServerWait(const QSqlDatabase& db) : TServerWait(db.driver()) {}
    ~TServerWait();
    TServerWait(const TServerWait&) = delete;
    TServerWait& operator=(const TServerWait&) = delete;

private:
    bool m_watched = false;
};

// How long a statement waits before its server is asked (ms), and how long the server has to
// answer (ms). A silent server is told after about the sum of the two.
struct TServerWatchTimes
{
    int quietMs = 10000;
    int answerMs = 12000;
};
TServerWatchTimes serverWatchTimes();
void setServerWatchTimes(const TServerWatchTimes& times);

// The options of every server connection: its connect time-out (seconds; libpq takes no less
// than 2) and the keepalives and user time-out of its TCP connection (a Unix socket has neither),
// within the limit above.
QString serverConnectionOptions(int connectTimeoutSec = 10);

// How many connections the watch has cut since the program started (for tests).
int serverWaitsCut();
