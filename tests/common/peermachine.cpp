#include "common/peermachine.h"

namespace {

QString peerMachineProgram()
{
    return QStringLiteral(ORV_TEST_BIN_DIR "/orv_peermachine");
}

// Generous: the machine may wait for the set's write lock on a loaded test machine.
constexpr int kAnswerLimitMs = 60000;

} // namespace

PeerMachine::PeerMachine(const QString& programFolder, const QString& dbFile, const std::optional<TServerSet>& server)
    : m_process(std::make_unique<QProcess>())
{
    QStringList args{programFolder};
    if (server)
        args << QStringLiteral("server") << server->host << QString::number(server->port) << server->database << server->user;
    else
        args << QStringLiteral("file") << dbFile;
    m_process->start(peerMachineProgram(), args);
    const QString first = ask(QString());
    m_ready = first == QLatin1String("ready");
    if (!m_ready)
        m_error = first + QString::fromUtf8(m_process->readAllStandardError()) + m_process->errorString();
}

PeerMachine::~PeerMachine()
{
    if (m_process->state() == QProcess::NotRunning)
        return;
    m_process->write("quit\n");
    m_process->closeWriteChannel();
    if (!m_process->waitForFinished(10000)) {
        m_process->kill();
        m_process->waitForFinished(10000);
    }
}

QString PeerMachine::ask(const QString& command)
{
    if (!command.isEmpty()) {
        m_process->write((command + QLatin1Char('\n')).toUtf8());
        m_process->waitForBytesWritten(kAnswerLimitMs);
    }
    while (!m_process->canReadLine()) {
        if (m_process->state() == QProcess::NotRunning || !m_process->waitForReadyRead(kAnswerLimitMs))
            return QStringLiteral("fail no answer from orv_peermachine");
    }
    return QString::fromUtf8(m_process->readLine()).trimmed();
}

QString PeerMachine::audit(const QString& number)
{
    return ask(QStringLiteral("audit ") + number);
}

QString PeerMachine::deletePending(const QString& number)
{
    return ask(QStringLiteral("delete ") + number);
}
