/*
 * Reads time through a replaceable clock held in one atomic pointer, falling back to the system
 * clock while that pointer is null, and breaks milliseconds down into local time.
 */
#include "foundation/base/Clock.h"

#include <atomic>
#include <ctime>
#include <time.h>

namespace {

class SystemClock : public Clock {
public:
    int64_t NowUnixMs() override
    {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    }
    uint64_t TickMs() override
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec / 1000000);
    }
};

SystemClock g_systemClock;
std::atomic<Clock*> g_clock{nullptr};

} // namespace

Clock& CurrentClock()
{
    // Acquire pairs with the release in SetCurrentClock, so a thread that sees a new pointer also
    // sees the clock behind it fully set up.
    Clock* c = g_clock.load(std::memory_order_acquire);
    return c ? *c : g_systemClock;
}

void SetCurrentClock(Clock* clock)
{
    g_clock.store(clock, std::memory_order_release);
}

LocalDateTime ToLocalDateTime(int64_t unixMs)
{
    int64_t secs = unixMs / 1000;
    int64_t ms = unixMs % 1000;
    // Division truncates toward zero, so times before 1970 need a borrow: -1 ms splits into 0 s
    // and -1 ms, which becomes -1 s and 999 ms.
    if (ms < 0) {
        ms += 1000;
        --secs;
    }
    time_t t = static_cast<time_t>(secs);
    tm parts{};
    localtime_r(&t, &parts);
    LocalDateTime out;
    out.year = parts.tm_year + 1900;
    out.month = parts.tm_mon + 1;
    out.day = parts.tm_mday;
    out.hour = parts.tm_hour;
    out.minute = parts.tm_min;
    out.second = parts.tm_sec;
    out.millisecond = static_cast<int>(ms);
    out.weekday = parts.tm_wday;
    return out;
}

LocalDateTime LocalNow()
{
    return ToLocalDateTime(CurrentClock().NowUnixMs());
}
