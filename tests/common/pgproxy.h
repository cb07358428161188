#pragma once
// The network between the program and the test cluster, as a stand-in that can fail: it listens on
// a Unix socket in a folder of its own (the host of a server set), passes every byte on to the
// cluster and back in a thread of its own, and on request loses the answer to the next commit (the
// server has committed; the program never hears it) or the next commit itself (the server never
// gets it), closing both ends as a broken network does. It may also refuse new connections for a
// while, as a server out of reach, or fall silent at a commit, as a server whose processes stop;
// or swallow a commit and close only the program's end, keeping the server's end open and silent,
// as a network that drops a connection without a word (the server keeps the session, idle inside
// its transaction, until it ends it itself or is told to).
#include "core/db/dbo.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class TestPgProxy
{
public:
    // Passes connections on to the cluster listening in serverFolder (port 5432).
    explicit TestPgProxy(const QString& serverFolder);
    ~TestPgProxy();
    TestPgProxy(const TestPgProxy&) = delete;
    TestPgProxy& operator=(const TestPgProxy&) = delete;

    bool listening() const { return m_listen >= 0; }
    // The folder to give as the host of a server set.
    QString folder() const;

    // CommitAnswerInSilence: the answer to the next commit is held back (the server has committed)
    // and the proxy falls silent then (see silence). CommitSilently: the next commit is swallowed,
    // the program's end is closed and the server's end is kept open, passing nothing.
    enum class Lose { Nothing, CommitAnswer, Commit, CommitAnswerInSilence, CommitSilently };
    // What to lose next (once).
    void lose(Lose what) { m_lose = what; m_lost = false; }
    // True once the loss asked for has happened.
    bool lost() const { return m_lost; }
    // Runs in the proxy's thread when the next loss happens, before the connection is closed: a
    // test may stop the server process there, as a server whose process hangs with the
    // transaction open. Set it before lose().
    void atLoss(std::function<void()> f) { m_atLoss = std::move(f); }
    // New connections are closed at once while refusing.
    void refuseConnections(bool refuse) { m_refuse = refuse; }
    // While silent nothing passes either way and new connections are never answered (they wait,
    // unaccepted): the program hears nothing, as from a server whose processes stopped.
    void silence(bool silent) { m_silent = silent; }

private:
    void run();

    struct Folder;
    std::unique_ptr<Folder> m_folder;
    QString m_server;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<Lose> m_lose{Lose::Nothing};
    std::atomic<bool> m_lost{false};
    std::atomic<bool> m_refuse{false};
    std::atomic<bool> m_silent{false};
    std::atomic<bool> m_stop{false};
    std::function<void()> m_atLoss;
    std::thread m_thread;
};

// The limit of a commit's outcome (commitOutcomeLimit) shortened for a test, and set back after it.
struct CommitLimitScope
{
    explicit CommitLimitScope(int ms) { setCommitOutcomeLimit(ms); }
    ~CommitLimitScope() { setCommitOutcomeLimit(saved); }
    CommitLimitScope(const CommitLimitScope&) = delete;
    CommitLimitScope& operator=(const CommitLimitScope&) = delete;
    int saved = commitOutcomeLimit();
};
