/*
 * Checks a window of days placed relative to today. It opens at today plus offset and lasts length
 * days, and a task matches when its begin or its end falls inside.
 */
#include "model/TaskFilterConditionDate2.h"

#include "FilterConditionSupport.h"

#include <string>

namespace {

TEST_F(FilterConditionTest, DayRangeCountsFromToday)
{
    const DateValue today = Ymd(2024, 5, 15);
    // Offset -7 with length 7 covers today - 7 to today - 1, so today is outside; offset 7 covers
    // today + 7 to today + 13.
    struct Case {
        int32_t offset, length;
        DateValue b, e;
        bool expected;
    } cases[] = {
        {-7, 7, today - 3, today + 10, true},
        {-7, 7, today - 20, today - 7, true},
        {-7, 7, today, today, false},
        {-7, 7, today - 20, today + 20, false}, // spanning the window does not count
        {0, 1, today, today + 5, true},
        {0, 1, today + 1, today + 5, false},
        {7, 7, today + 13, today + 30, true},
        {7, 7, today + 14, today + 30, false},
    };
    for (const Case& c : cases) {
        CTaskFilterConditionDate2 cond;
        cond.offset = c.offset;
        cond.length = c.length;
        Plan(task.get(), c.b, c.e);
        EXPECT_EQ(Match(cond, task.get()), c.expected) << c.offset << "/" << c.length << " " << c.b.Value();
    }
}

} // namespace
