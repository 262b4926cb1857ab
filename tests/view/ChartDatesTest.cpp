/*
 * Pins down the date arithmetic behind the chart: its default day, when two dates count as
 * different, where it seeks for a selected task, and which days a task covers. The functions under
 * test take plain values or a single task, so the tests set inputs beside the expected day and
 * compare Value() numbers.
 */
#include "view/ChartDates.h"

#include "model/Calendar.h"
#include "model/Task.h"

#include <gtest/gtest.h>

namespace {

DateValue Day(int y, int m, int d) { return DateValue::FromDate(y, m, d); }

} // namespace

TEST(ChartDates, DefaultDateIsTheWeekStartBeforeTheCurrentWeek)
{
    // The expected days fit one sum: go back to Sunday, add the offset modulo 7, take off seven
    // days. Saturday 05-18 with offset 1 goes to 05-12, plus 1, minus 7, which is 05-06. An offset
    // of -6 has to count as 1, not as the negative remainder that C++ gives.
    struct Case {
        DateValue today;
        int offset;
        DateValue expected;
    } cases[] = {
        // 2024-05-12 is a Sunday, 2024-05-13 a Monday.
        {Day(2024, 5, 15), 0, Day(2024, 5, 5)},  // Wednesday, Sunday start: the Sunday a week before
        {Day(2024, 5, 12), 1, Day(2024, 5, 6)},  // Sunday, Monday start: six days before
        {Day(2024, 5, 13), 1, Day(2024, 5, 6)},  // Monday: seven days before
        {Day(2024, 5, 18), 1, Day(2024, 5, 6)},  // Saturday
        {Day(2024, 5, 13), 8, Day(2024, 5, 6)},  // offsets are taken modulo 7
        {Day(2024, 5, 13), -6, Day(2024, 5, 6)},
        {Day(2024, 1, 3), 1, Day(2023, 12, 25)}, // across the year
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.Value());
        EXPECT_EQ(DefaultChartDate(c.today, c.offset).Value(), c.expected.Value());
    }
    EXPECT_TRUE(DefaultChartDate(DateValue::Null(), 1).IsNull());
}

TEST(ChartDates, DatesDifferFromHalfASecond)
{
    // Value() counts days, so dividing by 86400 turns seconds into a fraction of one. The last
    // check has equal numbers but another status, and that alone makes the dates differ.
    const DateValue a = Day(2024, 5, 6);
    EXPECT_FALSE(ChartDateDiffers(a, DateValue(a.Value() + 0.4 / 86400)));
    EXPECT_TRUE(ChartDateDiffers(a, DateValue(a.Value() + 0.6 / 86400)));
    EXPECT_TRUE(ChartDateDiffers(a, DateValue(a.Value(), DateValue::invalid)));
}

TEST(ChartDates, AutoSeekFollowsTheSelection)
{
    // Window: 2024-05-06 for 20 days (E = 05-26); default 2024-04-29, ED = 05-19.
    const DateValue s = Day(2024, 5, 6);
    const DateValue d = Day(2024, 4, 29);
    // The window's end is exclusive, so a task beginning on 05-26 is already outside. The default
    // date wins only for a task after the visible window: 05-01 to 05-05 also lies within the
    // default window, but before the visible one, so the chart goes to 05-01.
    struct Case {
        const char* what;
        DateValue chart;
        DateValue begin;
        DateValue end;
        DateValue expected;
    } cases[] = {
        {"inside the window stays", s, Day(2024, 5, 8), Day(2024, 5, 10), s},
        {"after the window goes to its begin", s, Day(2024, 6, 3), Day(2024, 6, 5), Day(2024, 6, 3)},
        {"ended before the window goes to its begin", s, Day(2024, 4, 1), Day(2024, 4, 5), Day(2024, 4, 1)},
        {"started before, ends inside stays", s, Day(2024, 5, 1), Day(2024, 5, 10), s},
        {"spans the whole window goes to its begin", s, Day(2024, 5, 1), Day(2024, 6, 30), Day(2024, 5, 1)},
        // The chart scrolled back: a task inside the default window but after
        // the visible one brings the default date back.
        {"inside the default window", Day(2024, 3, 1), Day(2024, 5, 8), Day(2024, 5, 10), d},
        {"starts on the window's end", s, Day(2024, 5, 26), Day(2024, 5, 27), Day(2024, 5, 26)},
        {"ends on the day before the window", s, Day(2024, 5, 1), Day(2024, 5, 5), Day(2024, 5, 1)},
        {"ends on the first day stays", s, Day(2024, 5, 1), Day(2024, 5, 6), s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AutoSeekInput in;
        in.chart_date = c.chart;
        in.visible_days = 20;
        in.default_date = d;
        in.has_range = true;
        in.begin = c.begin;
        in.end = c.end;
        EXPECT_EQ(AutoSeekDate(in).Value(), c.expected.Value());
    }
    // Without a range the chart date comes back as it was.
    AutoSeekInput none;
    none.chart_date = s;
    EXPECT_EQ(AutoSeekDate(none).Value(), s.Value());
}

TEST(ChartDates, TaskRangeJoinsPlanActualAndStop)
{
    CCalendar calendar;
    TaskPtr file = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    TaskPtr task = CTask::Create(file.get());
    DateValue b, e;
    EXPECT_FALSE(GetChartTaskRange(calendar, task.get(), b, e));

    // A stop mark alone makes a one-day range.
    task->stop = Day(2024, 5, 20);
    ASSERT_TRUE(GetChartTaskRange(calendar, task.get(), b, e));
    EXPECT_EQ(b.Value(), Day(2024, 5, 20).Value());
    EXPECT_EQ(e.Value(), Day(2024, 5, 20).Value());

    // Now the begin is the earlier of 05-06 and 05-03, and the end is the latest of 05-10, 05-07
    // and the stop mark on 05-20.
    task->begin = Day(2024, 5, 6);
    task->end = Day(2024, 5, 10);
    task->begin_act = Day(2024, 5, 3);
    task->end_act = Day(2024, 5, 7);
    ASSERT_TRUE(GetChartTaskRange(calendar, task.get(), b, e));
    EXPECT_EQ(b.Value(), Day(2024, 5, 3).Value());
    EXPECT_EQ(e.Value(), Day(2024, 5, 20).Value());
}
