#pragma once

#include "common/core/clock.h"

namespace console {

// Real time for the interactive program: a sleep (a tone, a pause) gives way to the event loop,
// so the window keeps painting and keys typed meanwhile are kept.
class EventLoopClock final : public core::Clock {
public:
    QDateTime now() const override;
    void sleep(int milliseconds) override;
};

// Real time that does not wait: a sleep moves the clock on at once. A scripted run uses it so
// that message boxes and tones cost nothing while the time the program sees still advances.
class FastClock final : public core::Clock {
public:
    QDateTime now() const override;
    void sleep(int milliseconds) override;

private:
    qint64 m_skipped = 0;
};

} // namespace console
