#include "shell/frame/AutoSaveClock.h"

uint32_t AutoSaveClock::IntervalFromSeconds(int32_t seconds)
{
    if (seconds == 0)
        return 0;
    uint32_t value = static_cast<uint32_t>(seconds);
    if (value < 10)
        value = 10;
    if (value > 3600)
        value = 3600;
    return value * 1000;
}

uint32_t AutoSaveClock::ForcedIntervalFromMinutes(int32_t minutes)
{
    if (minutes == 0)
        return 0;
    uint32_t value = static_cast<uint32_t>(minutes);
    if (value > 60)
        value = 60;
    return value * 60 * 1000;
}

void AutoSaveClock::SetIntervals(uint32_t intervalMs, uint32_t forcedIntervalMs)
{
    interval_ = intervalMs;
    forced_interval_ = forcedIntervalMs;
    if (interval_ == 0)
        armed_ = false;
}

void AutoSaveClock::Reset(bool running)
{
    running_ = running;
    RestartForced();
    // An explicit armed flag: a countdown may well start at clock value 0.
    armed_ = running && interval_ != 0;
    start_ = clock_;
}

void AutoSaveClock::RestartForced()
{
    forced_start_ = clock_;
    forced_armed_ = true;
}

AutoSaveClock::Due AutoSaveClock::Advance(uint64_t tick)
{
    Due due;
    if (!running_)
        return due;
    // The first pass counts as a long gap; a tick that went backwards as none.
    uint64_t elapsed = UINT64_MAX;
    if (has_last_tick_)
        elapsed = tick >= last_tick_ ? tick - last_tick_ : 0;
    last_tick_ = tick;
    has_last_tick_ = true;
    if (elapsed < 1000) {
        clock_ += static_cast<uint32_t>(elapsed);
    } else {
        // The program did not come back to idle for a second: a blocked UI
        // thread or a sleep counts as activity.
        Reset(true);
        due.restarted = true;
    }
    // Unsigned differences stay right when the clock wraps.
    if (interval_ != 0 && armed_ && clock_ - start_ > interval_) {
        armed_ = false;
        due.changed_files = true;
    }
    if (forced_interval_ != 0 && forced_armed_ && clock_ - forced_start_ > forced_interval_) {
        forced_armed_ = false;
        due.all_files = true;
    }
    return due;
}

AutoSaveClock& GetAutoSaveClock()
{
    static AutoSaveClock clock;
    return clock;
}
