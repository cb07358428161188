#pragma once
// The main window's timed backup: fires every given number of hours. The wait is measured on
// a monotonic clock and the underlying timer is re-armed in steps of at most a day, so that any number
// of hours works (a millisecond interval of a plain timer ends at about 596 hours).
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class TBackupTimer : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kMsPerHour = 3600000;

    // msPerHour is for tests that cannot wait hours.
    explicit TBackupTimer(QObject* parent = nullptr, qint64 msPerHour = kMsPerHour);

    // hours <= 0 stops the timer (it never fires). The same hours on a running timer keep its
    // count; other hours restart it.
    void arm(int hours);
    void stop();
    bool isActive() const { return m_hours > 0; }
    int hours() const { return m_hours; }
    qint64 intervalMs() const { return qint64(m_hours) * m_msPerHour; }
    qint64 remainingMs() const;
    // The interval of the underlying timer at the moment (always a valid int).
    int stepMs() const { return m_timer.interval(); }

signals:
    void fired();

private:
    void tick();
    void schedule();

    QTimer m_timer;
    QElapsedTimer m_since; // since the timer was armed or last fired
    qint64 m_msPerHour;
    int m_hours = 0;
};
