/*
 * The real clock: local wall time, and a thread sleep that skips zero or negative waits.
 */
#include "common/core/clock.h"

#include <QThread>

namespace core {

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTime();
}

void SystemClock::sleep(int milliseconds) {
    if (milliseconds > 0) QThread::msleep(static_cast<unsigned long>(milliseconds));
}

} // namespace core
