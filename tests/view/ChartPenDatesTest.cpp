/*
 * Checks the date changes behind the chart pens, without a view. EraseDays cuts a span of days out
 * of a range and returns the outcome, ShiftPenDates moves a task's set dates in place according to
 * the pen, and a snapshot lets such a move be taken back. Dates are small day numbers on a fixed
 * base, so the tables read as plain integers.
 */
#include "view/ChartPenDates.h"

#include "model/Task.h"
#include "view/ChartMetrics.h"

#include <gtest/gtest.h>

#include <string>

namespace {

DateValue Day(int n) { return DateValue(45000.0 + n); }

// Gives the day number relative to the base used by Day, so Day(5) reads back as 5.
std::string Text(const DateValue& date)
{
    if (!date.IsValid())
        return "none";
    return std::to_string(static_cast<int>(date.Value() - 45000.0));
}

TEST(ChartPenDates, EraseDaysCutsTheRangeByWhereTheSpanLies)
{
    // One range cannot hold a gap, so a span in the middle drops everything from its first day on:
    // taking 4 to 5 out of 2 to 8 leaves 2 to 3.
    struct Case {
        const char* name;
        int first;
        int second;
        bool cleared;
        bool changed;
        int begin;
        int end;
    } cases[] = {
        {"covers the whole range", 0, 10, true, true, 0, 0},
        {"exactly the range", 2, 8, true, true, 0, 0},
        {"over the begin", 0, 4, false, true, 5, 8},
        {"from the begin inside", 2, 3, false, true, 4, 8},
        {"over the end", 6, 9, false, true, 2, 5},
        {"inside: the later part goes too", 4, 5, false, true, 2, 3},
        {"before the range", 0, 1, false, false, 2, 8},
        {"after the range", 9, 12, false, false, 2, 8},
        {"the begin day only of a cut", 3, 8, false, true, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ErasedRange r = EraseDays(Day(2), Day(8), Day(c.first), Day(c.second));
        EXPECT_EQ(r.cleared, c.cleared);
        EXPECT_EQ(r.changed, c.changed);
        // For a cleared range the table's begin and end are only fillers.
        if (!c.cleared) {
            EXPECT_EQ(Text(r.begin), std::to_string(c.begin));
            EXPECT_EQ(Text(r.end), std::to_string(c.end));
        }
    }
    // A one-day range under the span is cleared.
    EXPECT_TRUE(EraseDays(Day(4), Day(4), Day(4), Day(4)).cleared);
    // Invalid input changes nothing.
    EXPECT_FALSE(EraseDays(Day(2), Day(8), DateValue::Invalid(), Day(3)).changed);
}

TEST(ChartPenDates, ShiftMovesOnlyTheSetDatesOfThePen)
{
    // The pen picks the dates: the plan, actual and stop pens each move their own, the scroll pen
    // and the eraser move all that are set.
    struct Case {
        int pen;
        bool plan;
        bool actual;
        bool stop;
    } cases[] = {
        {kPenScroll, true, true, true},
        {kPenPlan, true, false, false},
        {kPenActual, false, true, false},
        {kPenStop, false, false, true},
        {kPenEraser, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pen);
        TaskPtr task = CTask::Create();
        task->begin = Day(1);
        task->end = Day(3);
        task->begin_act = Day(2);
        task->stop = Day(5);
        // Cleared so that the check below sees the flag set by the shift and not by the setup.
        task->dirty = false;
        EXPECT_TRUE(ShiftPenDates(*task, c.pen, 2));
        EXPECT_EQ(Text(task->begin), std::to_string(c.plan ? 3 : 1));
        EXPECT_EQ(Text(task->end), std::to_string(c.plan ? 5 : 3));
        EXPECT_EQ(Text(task->begin_act), std::to_string(c.actual ? 4 : 2));
        EXPECT_FALSE(IsDateSet(task->end_act)); // not set: stays not set
        EXPECT_EQ(Text(task->stop), std::to_string(c.stop ? 7 : 5));
        EXPECT_TRUE(task->dirty);
    }
    // With nothing to move, the call returns false and must not mark the task as changed.
    TaskPtr empty = CTask::Create();
    EXPECT_FALSE(ShiftPenDates(*empty, kPenPlan, 1));
    EXPECT_FALSE(empty->dirty);
}

TEST(ChartPenDates, ASnapshotPutsTheDatesBackExactly)
{
    TaskPtr task = CTask::Create();
    task->begin = Day(1);
    task->end = Day(3);
    task->stop = Day(4);
    const PenDateSnapshot kept = TakePenDates(*task);
    ShiftPenDates(*task, kPenScroll, 3);
    EXPECT_FALSE(SamePenDates(*task, kept));
    RestorePenDates(*task, kept);
    EXPECT_TRUE(SamePenDates(*task, kept));
    EXPECT_FALSE(IsDateSet(task->begin_act));
}

} // namespace
