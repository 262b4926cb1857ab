/*
 * Matches one task's stamps against windows of whole calendar days that end at the calendar's
 * today. The condition's which field picks ct or mt, and today comes from the fixture's calendar,
 * so the second test moves that day through the profile.
 */
#include "model/TaskFilterConditionTimestamp.h"

#include "FilterConditionSupport.h"

#include <string>

namespace {

TEST_F(FilterConditionTest, TimestampWithinDays)
{
    struct Case {
        int32_t which;
        int32_t days;
        DateValue stamp;
        bool expected;
    };
    const DateValue today = Ymd(2024, 5, 15);
    // With n days, the earliest stamp that passes is the start of today - (n - 1): for 7, today -
    // 6 passes and today - 7 fails.
    const Case cases[] = {
        {0, 1, today + 23.0 / 24, true},
        {0, 1, today - 1.0 / 24, false}, // yesterday evening
        {0, 7, today - 6, true},
        {0, 7, today - 7, false},
        {0, 1, today + 3, true}, // after today
        {0, 1, DateValue::Null(), false},
        {0, 0, today, false},
        {0, -1, today - 5, false},
        {1, 1, today + 0.5, true},
        {1, 1, today - 2, false},
    };
    for (const Case& c : cases) {
        for (bool negate : {false, true}) {
            CTaskFilterConditionTimestamp cond;
            cond.which = c.which;
            cond.days = c.days;
            cond.negate = negate;
            // The other stamp says the opposite, so the wrong source fails.
            task->ct = c.which == 0 ? c.stamp : (c.expected ? today - 30 : today);
            task->mt = c.which != 0 ? c.stamp : (c.expected ? today - 30 : today);
            // Negation flips a null stamp's result too, so it passes then.
            EXPECT_EQ(Match(cond, task.get()), c.expected != negate)
                << c.which << " days " << c.days << " stamp " << c.stamp.Value() << " negate " << negate;
        }
    }
}

TEST_F(FilterConditionTest, TimestampFollowsTheCalendarsToday)
{
    // An hour offset that moves the calendar's day back to yesterday.
    host_.profile[{L"Calendar", L"TimeOfst"}] = L"11";
    // The profile entry must be written first, since this call works out today from it.
    calendar->UpdateToday();
    ASSERT_EQ(calendar->GetToday(), Ymd(2024, 5, 14));
    CTaskFilterConditionTimestamp cond;
    task->ct = Ymd(2024, 5, 14) + 0.25;
    EXPECT_TRUE(Match(cond, task.get()));
}

} // namespace
