// The two ways the chart scrolls by whole days outside the pens: the wheel
// with Shift (each notch of 120 units moves 7 days, what does not make a whole
// day is carried to the next wheel message) and Shift+Left/Right, whose
// repeats add up and are applied by the idle pass at most every 33 ms.
#pragma once

#include <cstdint>

class WheelDayCarry {
public:
    // The days the wheel delta moves (a forward turn is positive), with the
    // carried remainder; the rest is carried again.
    int Add(int delta);
    int Remainder() const { return remainder_; }
    void Reset() { remainder_ = 0; }

private:
    int remainder_ = 0;
};

class PendingChartScroll {
public:
    static constexpr int64_t kIntervalMs = 33;

    void Add(int days) { pending_ += days; }
    int Pending() const { return pending_; }
    // At the idle pass at `nowMs`: the days to apply now (0 when none wait or
    // the last application is not yet kIntervalMs old); what is returned is
    // no longer pending.
    int Take(int64_t nowMs);

private:
    int pending_ = 0;
    int64_t last_ms_ = -1000000;
};
