/*
 * Checks two accumulators that turn wheel steps into whole days to scroll: one carries the
 * fraction of a day between deltas, the other gathers days and hands them out at a limited rate.
 */
#include "view/ChartScrollSteps.h"

#include <gtest/gtest.h>

#include <vector>

TEST(WheelDayCarry, SmallStepsAddUpToAWeekPerNotch)
{
    // Each delta is worth delta * 7 / 120 days: 60 gives 420 / 120 = 3 days and leaves 60, which
    // the following -60 uses up on its way back to 0.
    struct Case {
        const char* name;
        std::vector<int> deltas;
        int days;
    } cases[] = {
        {"one notch", {120}, 7},
        {"ten small steps", {12, 12, 12, 12, 12, 12, 12, 12, 12, 12}, 7},
        {"backwards", {-120, -120}, -14},
        {"half a notch", {60}, 3},
        {"turned back", {60, -60}, 0},
    };
    for (const Case& c : cases) {
        WheelDayCarry carry;
        int days = 0;
        for (int delta : c.deltas)
            days += carry.Add(delta);
        EXPECT_EQ(days, c.days) << c.name;
        EXPECT_EQ(days * 120 + carry.Remainder(), [&] {
            int sum = 0;
            for (int d : c.deltas)
                sum += d * 7;
            return sum;
        }()) << c.name << ": nothing is lost";
    }
}

TEST(WheelDayCarry, HugeDeltasDoNotOverflow)
{
    WheelDayCarry carry;
    // The product 14000000000 needs 64 bits, though the quotient 116666666 fits an int.
    EXPECT_EQ(carry.Add(2000000000), static_cast<int>(2000000000LL * 7 / 120));
}

TEST(PendingChartScroll, RepeatsAddUpAndApplyAtMostEvery33Ms)
{
    PendingChartScroll pending;
    pending.Add(1);
    pending.Add(1);
    pending.Add(1);
    EXPECT_EQ(pending.Take(1000), 3);
    EXPECT_EQ(pending.Pending(), 0);
    pending.Add(1);
    pending.Add(-1);
    pending.Add(1);
    EXPECT_EQ(pending.Take(1020), 0) << "too soon after the last one";
    // Exactly 33 ms after the Take at 1000 is still too soon, and the refused days stay pending.
    EXPECT_EQ(pending.Take(1033), 0);
    EXPECT_EQ(pending.Take(1034), 1);
    EXPECT_EQ(pending.Take(2000), 0) << "nothing waits";
}
