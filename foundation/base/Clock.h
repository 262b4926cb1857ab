// The program's one source of "now", "today" and the millisecond tick, so that
// tests can set time. Local time follows the TZ of the process.
#pragma once

#include <cstdint>

class Clock {
public:
    virtual ~Clock() = default;
    // Wall-clock time in milliseconds since 1970-01-01 00:00 UTC.
    virtual int64_t NowUnixMs() = 0;
    // A monotonic millisecond counter (start undefined).
    virtual uint64_t TickMs() = 0;
};

// Broken-down local time.
struct LocalDateTime {
    int year = 1970;
    int month = 1;   // 1..12
    int day = 1;     // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int weekday = 4; // 0 Sunday .. 6 Saturday
};

// The clock in force: the system clock unless a test installed another.
Clock& CurrentClock();
// Installs a clock (nullptr puts the system clock back). The clock must
// outlive its installation.
void SetCurrentClock(Clock* clock);

LocalDateTime ToLocalDateTime(int64_t unixMs);
LocalDateTime LocalNow();
inline uint64_t TickCountMs() { return CurrentClock().TickMs(); }

// A clock that stands still until told to move; for tests.
class ManualClock : public Clock {
public:
    explicit ManualClock(int64_t unixMs = 0) : now_(unixMs) {}
    int64_t NowUnixMs() override { return now_; }
    uint64_t TickMs() override { return tick_; }
    void Set(int64_t unixMs) { now_ = unixMs; }
    // Moves the tick alone (a test makes it wrap past 2^32 this way).
    void SetTick(uint64_t tick) { tick_ = tick; }
    void Advance(int64_t ms)
    {
        now_ += ms;
        tick_ += static_cast<uint64_t>(ms);
    }

private:
    int64_t now_;
    uint64_t tick_ = 0;
};

// Installs a clock for the lifetime of the guard.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) { SetCurrentClock(&clock); }
    ~ScopedClock() { SetCurrentClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};
