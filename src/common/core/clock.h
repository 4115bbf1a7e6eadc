#pragma once

#include <QDate>
#include <QDateTime>

namespace core {

// Time as a port: every timed wait of the program goes through the session's clock, so tests
// can let three-second boxes pass at once.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Blocks for the given time. A console clock may give way to events while it waits.
    virtual void sleep(int milliseconds) = 0;
    QDate today() const { return now().date(); }
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    void sleep(int milliseconds) override;
};

// A clock that only moves when told to or when somebody sleeps on it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 3, 15), QTime(10, 30)))
        : m_now(std::move(start)) {}
    QDateTime now() const override { return m_now; }
    void sleep(int milliseconds) override { m_now = m_now.addMSecs(milliseconds); }
    void set(const QDateTime& when) { m_now = when; }

private:
    QDateTime m_now;
};

} // namespace core
