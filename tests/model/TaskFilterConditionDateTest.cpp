/*
 * Checks a fixed date range against the planned span of a task. They match when they overlap, and
 * a task that covers the whole range counts too.
 */
#include "model/TaskFilterConditionDate.h"

#include "FilterConditionSupport.h"

#include <string>

namespace {

TEST_F(FilterConditionTest, FixedRangeMeetsTheTaskSpan)
{
    CTaskFilterConditionDate cond;
    cond.begin = Ymd(2024, 1, 1);
    cond.end = Ymd(2024, 1, 31);
    // One shared day is enough, and the day before the range opens is already too early.
    struct Case {
        DateValue b, e;
        bool expected;
    } cases[] = {
        {Ymd(2023, 12, 20), Ymd(2024, 1, 5), true},
        {Ymd(2023, 12, 1), Ymd(2024, 3, 1), true},
        {Ymd(2024, 2, 1), Ymd(2024, 2, 10), false},
        {Ymd(2024, 1, 31), Ymd(2024, 2, 10), true}, // touching the end
        {Ymd(2023, 12, 1), Ymd(2024, 1, 1), true},  // touching the begin
        {Ymd(2023, 12, 1), Ymd(2023, 12, 31), false},
        {DateValue::Null(), DateValue::Null(), false}, // no span
    };
    for (const Case& c : cases) {
        Plan(task.get(), c.b, c.e);
        EXPECT_EQ(Match(cond, task.get()), c.expected) << c.b.Value() << " " << c.e.Value();
    }
    // A null bound matches nothing.
    Plan(task.get(), Ymd(2024, 1, 10), Ymd(2024, 1, 12));
    // The task now lies inside January, so the false result comes from the null end alone.
    cond.end = DateValue::Null();
    EXPECT_FALSE(Match(cond, task.get()));
}

} // namespace
