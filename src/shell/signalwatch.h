#pragma once
// The signals a desktop sends when the session ends (SIGTERM, SIGHUP) and Ctrl+C (SIGINT) would
// kill the program in the middle of its work. The handler only writes the signal's number into a
// pipe; the event loop reads it there and the program ends in its own time (self-pipe pattern).
#include <QObject>

class QSocketNotifier;

class TSignalWatcher : public QObject
{
    Q_OBJECT
public:
    // Installs the handlers; one watcher at a time. The destructor puts the default ones back.
    explicit TSignalWatcher(QObject* parent = nullptr);
    ~TSignalWatcher() override;

signals:
    // From the event loop, once per signal received.
    void signalled(int signalNumber);

private:
    void readPipe();
    QSocketNotifier* m_notifier = nullptr;
};
