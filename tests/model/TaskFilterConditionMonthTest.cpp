/*
 * Checks a window of whole calendar months, placed by an offset from the current month. A task
 * matches when its begin or end lies in it.
 */
#include "model/TaskFilterConditionMonth.h"

#include "FilterConditionSupport.h"

#include <string>

namespace {

TEST_F(FilterConditionTest, MonthRangeCountsFromTheCurrentMonth)
{
    // With May 2024 as the current month, offset 1 and length 2 cover June and July; offset -12
    // with length 1 covers May 2023.
    struct Case {
        int32_t offset, length;
        DateValue b, e;
        bool expected;
    } cases[] = {
        {0, 1, Ymd(2024, 5, 1), Ymd(2024, 7, 1), true},
        {0, 1, Ymd(2024, 3, 1), Ymd(2024, 5, 31), true},
        {0, 1, Ymd(2024, 4, 1), Ymd(2024, 6, 1), false},
        {-1, 1, Ymd(2024, 4, 30), Ymd(2024, 9, 1), true},
        {1, 2, Ymd(2024, 7, 31), Ymd(2024, 9, 1), true},
        {1, 2, Ymd(2024, 8, 1), Ymd(2024, 9, 1), false},
        {-12, 1, Ymd(2023, 5, 2), Ymd(2023, 5, 3), true},
    };
    for (const Case& c : cases) {
        CTaskFilterConditionMonth cond;
        cond.offset = c.offset;
        cond.length = c.length;
        Plan(task.get(), c.b, c.e);
        EXPECT_EQ(Match(cond, task.get()), c.expected) << c.offset << "/" << c.length << " " << c.b.Value();
    }
}

} // namespace
