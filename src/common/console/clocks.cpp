/*
 * Two clocks for core::Clock: one waits real time inside a nested event loop, the other never
 * waits and adds each sleep to the time it reports.
 */
#include "common/console/clocks.h"

#include <QEventLoop>
#include <QTimer>

namespace console {

QDateTime EventLoopClock::now() const {
    return QDateTime::currentDateTime();
}

void EventLoopClock::sleep(int milliseconds) {
    if (milliseconds <= 0) return;
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

QDateTime FastClock::now() const {
    return QDateTime::currentDateTime().addMSecs(m_skipped);
}

void FastClock::sleep(int milliseconds) {
    if (milliseconds > 0) m_skipped += milliseconds;
}

} // namespace console
