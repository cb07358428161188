/*
 * Drives the helper program orv_dbpeer on a database file. runPeer runs one command to its end
 * within 30 seconds and collects the exit code and trimmed output. PeerLock starts it with a hold
 * time, waits until it prints "ready", and keeps the process alive until release or the destructor
 * kills it.
 */
#include "common/dbpeer.h"

namespace {

QString peerProgram()
{
    return QStringLiteral(ORV_TEST_BIN_DIR "/orv_dbpeer");
}

} // namespace

PeerResult runPeer(const QString& file, const QString& command, const QString& argument)
{
    QProcess p;
    QStringList args{file, command};
    if (!argument.isEmpty())
        args << argument;
    p.start(peerProgram(), args);
    PeerResult r;
    // On timeout the process is killed and reaped, and exitCode stays -1, so ok() is false.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("orv_dbpeer did not finish: ") + p.errorString();
        return r;
    }
    // A crash also counts as -1, whatever exit code Qt reports.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    r.err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return r;
}

PeerLock::PeerLock(const QString& file, const QString& command, int ms) : m_process(std::make_unique<QProcess>())
{
    m_process->start(peerProgram(), {file, command, QString::number(ms)});
    // The wait ends when no output arrives within 10 seconds or the process ends. In either case
    // m_ready stays false and m_error collects stderr and Qt's error text.
    while (m_process->waitForReadyRead(10000)) {
        if (m_process->readAllStandardOutput().contains("ready")) {
            m_ready = true;
            return;
        }
    }
    m_error = QString::fromUtf8(m_process->readAllStandardError()) + m_process->errorString();
}

PeerLock::~PeerLock()
{
    release();
}

void PeerLock::release()
{
    // Calling this twice, or after the process ended, does nothing.
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    m_process->kill(); // the lock goes with the process
    m_process->waitForFinished(10000);
}
