#include "shell/backuptimer.h"

namespace {
constexpr qint64 kLongestStep = 24 * 3600000; // one day, well inside an int of milliseconds
}

TBackupTimer::TBackupTimer(QObject* parent, qint64 msPerHour) : QObject(parent), m_msPerHour(msPerHour)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TBackupTimer::tick);
}

void TBackupTimer::arm(int hours)
{
    if (hours <= 0) {
        stop();
        return;
    }
    if (hours == m_hours && m_timer.isActive())
        return;
    m_hours = hours;
    m_since.start();
    schedule();
}

void TBackupTimer::stop()
{
    m_timer.stop();
    m_hours = 0;
}

qint64 TBackupTimer::remainingMs() const
{
    return isActive() ? qMax<qint64>(0, intervalMs() - m_since.elapsed()) : -1;
}

void TBackupTimer::schedule()
{
    m_timer.start(int(qMin(remainingMs(), kLongestStep)));
}

void TBackupTimer::tick()
{
    if (m_hours <= 0)
        return;
    if (remainingMs() > 0) {
        schedule();
        return;
    }
    m_since.start();
    schedule();
    emit fired();
}
