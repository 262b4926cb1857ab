#include "view/ChartScrollSteps.h"

int WheelDayCarry::Add(int delta)
{
    // 64-bit so that a device reporting huge deltas cannot overflow.
    int64_t sum = static_cast<int64_t>(remainder_) + static_cast<int64_t>(delta) * 7;
    int64_t days = sum / 120;
    remainder_ = static_cast<int>(sum % 120);
    return static_cast<int>(days);
}

int PendingChartScroll::Take(int64_t nowMs)
{
    if (pending_ == 0 || nowMs - last_ms_ <= kIntervalMs)
        return 0;
    int days = pending_;
    pending_ = 0;
    last_ms_ = nowMs;
    return days;
}
