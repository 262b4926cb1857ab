/*
 * Drives the countdowns behind automatic saving with invented tick values, so hours of idle time
 * pass without waiting. Advance takes a tick in milliseconds and reports what fell due in that
 * pass; Reset arms the changed-files countdown or holds it, and SetIntervals has to come first.
 * The fixture keeps one clock and one running tick, so successive Run calls within a test add up.
 */
#include "shell/frame/AutoSaveClock.h"

#include <gtest/gtest.h>

TEST(AutoSaveClock, SettingsAreClampedAsTheIntervals)
{
    struct Case {
        int32_t value;
        uint32_t interval;
        uint32_t forced;
    };
    // Each value is read once as seconds and once as minutes. Zero stays zero, seconds below 10
    // are raised to 10000 ms, and both results stop at one hour: 90 gives 90000 ms as seconds, but
    // 5400000 ms as minutes is cut to 3600000.
    const Case cases[] = {
        {0, 0, 0},
        {5, 10000, 300000},
        {10, 10000, 600000},
        {90, 90000, 3600000},
        {7200, 3600000, 3600000},
        {-1, 3600000, 3600000}, // a negative value counts as above
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AutoSaveClock::IntervalFromSeconds(c.value), c.interval) << c.value;
        EXPECT_EQ(AutoSaveClock::ForcedIntervalFromMinutes(c.value), c.forced) << c.value;
    }
}

namespace {

// A clock with a 10 s interval that was armed at tick 0.
class AutoSaveClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock_.SetIntervals(10000, 0);
        clock_.Reset(true);
        clock_.Advance(tick_); // the first pass only starts the count
    }
    // Idle passes every `step` ms for `total` ms; the first due result.
    AutoSaveClock::Due Run(uint64_t total, uint64_t step = 500)
    {
        AutoSaveClock::Due any;
        for (uint64_t t = 0; t < total; t += step) {
            tick_ += step;
            const AutoSaveClock::Due due = clock_.Advance(tick_);
            // The flags are merged over the passes because a due result shows in one pass only.
            // The step must stay below 1000 ms unless a restart is wanted.
            any.changed_files |= due.changed_files;
            any.all_files |= due.all_files;
            any.restarted |= due.restarted;
        }
        return any;
    }
    AutoSaveClock clock_;
    uint64_t tick_ = 5000;
};

} // namespace

TEST_F(AutoSaveClockTest, TheChangedFilesFallDueAfterTheIntervalOnceAndStayOff)
{
    // A countdown that starts at clock value 0 is armed all the same.
    EXPECT_EQ(clock_.Now(), 0u);
    EXPECT_TRUE(clock_.IsArmed());
    // At exactly 10000 ms nothing is due yet; the pass at 10500 is the first beyond the interval.
    EXPECT_FALSE(Run(10000).changed_files);
    EXPECT_TRUE(Run(500).changed_files);
    EXPECT_FALSE(clock_.IsArmed());
    EXPECT_FALSE(Run(30000).changed_files) << "a countdown that fired waits for the next input";
    clock_.Reset(true);
    EXPECT_TRUE(Run(10500).changed_files);
}

TEST_F(AutoSaveClockTest, InputRestartsAndEditingHoldsTheCountdown)
{
    Run(8000);
    clock_.Reset(true); // a key press
    EXPECT_FALSE(Run(8000).changed_files);
    clock_.Reset(false); // an edit begins: the clock stands
    const uint32_t held = clock_.Now();
    EXPECT_FALSE(Run(60000).changed_files);
    EXPECT_EQ(clock_.Now(), held);
    EXPECT_FALSE(clock_.IsArmed());
}

TEST_F(AutoSaveClockTest, AGapOfASecondRestartsTheCountdowns)
{
    Run(9000);
    // One single pass of 1000 ms, which counts as a gap, so the 9000 ms already run are lost.
    const AutoSaveClock::Due due = Run(1000, 1000);
    EXPECT_TRUE(due.restarted);
    EXPECT_FALSE(due.changed_files);
    EXPECT_FALSE(Run(9500).changed_files);
    EXPECT_TRUE(Run(1000).changed_files);
}

TEST_F(AutoSaveClockTest, TheCountdownSurvivesTheClockWrapping)
{
    AutoSaveClock clock;
    clock.SetIntervals(10000, 0);
    // Run the clock to just below 2^32 in steps below a second.
    uint64_t tick = 1;
    clock.Reset(true);
    clock.Advance(tick);
    const uint64_t target = UINT32_MAX - 3000ull;
    while (clock.Now() < target) {
        const uint64_t step = std::min<uint64_t>(999, target - clock.Now());
        tick += step;
        clock.Advance(tick);
    }
    clock.Reset(true);
    bool fired = false;
    for (int i = 0; i < 20 && !fired; ++i) {
        tick += 600;
        fired = clock.Advance(tick).changed_files;
        // The clock wraps in the sixth pass. Pass i = 15 stands at 9600 ms, still within the
        // interval, and i = 16 reaches 10200 and fires.
        if (i < 16) {
            EXPECT_FALSE(fired) << i;
        }
    }
    EXPECT_TRUE(fired);
    EXPECT_LT(clock.Now(), 10000u) << "the clock wrapped";
}

TEST(AutoSaveClock, TheForcedCountdownRunsWithoutTheIntervalAndRestartsWithInput)
{
    AutoSaveClock clock;
    clock.SetIntervals(0, 60000);
    clock.Reset(true);
    uint64_t tick = 100;
    clock.Advance(tick);
    bool all = false;
    // 130 passes of 500 ms make 65000 ms, just past the forced 60000.
    for (int i = 0; i < 130; ++i) {
        tick += 500;
        const AutoSaveClock::Due due = clock.Advance(tick);
        EXPECT_FALSE(due.changed_files);
        all |= due.all_files;
    }
    EXPECT_TRUE(all);
    EXPECT_FALSE(clock.IsForcedArmed());
    clock.RestartForced();
    EXPECT_TRUE(clock.IsForcedArmed());
}
