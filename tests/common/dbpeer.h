#pragma once
// Another process on a database file (the program orv_dbpeer of tests/dbpeer): what a second copy
// of the program, a backup tool or a file browser does to the file, seen from outside this process.
#include <QProcess>
#include <QString>
#include <memory>

struct PeerResult
{
    int exitCode = -1;
    QString out; // stdout, trimmed
    QString err; // stderr, trimmed
    bool ok() const { return exitCode == 0; }
};

// Runs orv_dbpeer file command [argument] to its end.
PeerResult runPeer(const QString& file, const QString& command, const QString& argument = {});

// orv_dbpeer holding a lock on the file ("hold": exclusive, "write": the write lock) until
// release() or the end of the object (or ms milliseconds, whichever comes first).
class PeerLock
{
public:
    PeerLock(const QString& file, const QString& command, int ms = 20000);
    ~PeerLock();
    bool ready() const { return m_ready; }
    QString error() const { return m_error; }
    void release();

private:
    std::unique_ptr<QProcess> m_process;
    bool m_ready = false;
    QString m_error;
};
