/*
 * Works out the chart's first day and the span a task covers, on day values where a whole number
 * is a midnight. A caller gets the span from GetChartTaskRange and passes it through AutoSeekInput
 * to AutoSeekDate, which picks the new first day; DefaultChartDate supplies a start relative to
 * today.
 */
#include "view/ChartDates.h"

#include "model/Calendar.h"
#include "model/Task.h"

#include <cmath>

namespace {

constexpr double kHalfSecond = 0.5 / 86400.0;

// The calendar day of a date, a time within half a second of midnight
// counting as that midnight.
double DayOf(const DateValue& date) { return std::floor(date.Value() + kHalfSecond); }

} // namespace

DateValue DefaultChartDate(const DateValue& today, int weekOffset)
{
    const int weekday = today.GetDayOfWeek() - 1;
    if (!today.IsValid() || weekday < 0)
        return today;
    const int offset = ((weekOffset % 7) + 7) % 7;
    // On a Wednesday (3) with offset 1 this goes back 3 + 7 - 1 = 9 days, to the Monday of the
    // week before. The step is between 1 and 13 days, so the result lies before today.
    return DateValue(today.Value() - (weekday + 7 - offset));
}

bool ChartDateDiffers(const DateValue& a, const DateValue& b)
{
    if (a.GetStatus() != b.GetStatus())
        return true;
    return std::fabs(a.Value() - b.Value()) >= kHalfSecond;
}

bool GetChartTaskRange(CCalendar& calendar, const CTask* task, DateValue& begin, DateValue& end)
{
    if (!task)
        return false;
    DateValue planBegin, planEnd, actBegin, actEnd;
    const bool plan = calendar.GetPlanRange(task, &planBegin, &planEnd, false);
    const bool actual = calendar.GetActualRange(task, &actBegin, &actEnd, false);
    bool any = true;
    if (plan && actual) {
        begin = actBegin.Value() < planBegin.Value() ? actBegin : planBegin;
        end = actEnd.Value() > planEnd.Value() ? actEnd : planEnd;
    } else if (plan) {
        begin = planBegin;
        end = planEnd;
    } else if (actual) {
        begin = actBegin;
        end = actEnd;
    } else {
        any = false;
    }
    // Runs after the ranges are joined: a stop date alone gives a one-day range, otherwise it can
    // only widen what is there.
    if (IsDateSet(task->stop)) {
        if (!any) {
            begin = end = task->stop;
            any = true;
        } else {
            if (task->stop.Value() < begin.Value())
                begin = task->stop;
            if (task->stop.Value() > end.Value())
                end = task->stop;
        }
    }
    return any;
}

DateValue AutoSeekDate(const AutoSeekInput& input)
{
    const DateValue& chart = input.chart_date;
    if (!input.has_range)
        return chart;
    const double visible = std::isfinite(input.visible_days) ? input.visible_days : 0.0;
    const double s = DayOf(chart);
    // The day after the last full one: a chart at 100 showing 60 days has s = 100 and e = 160, so
    // a task beginning on 160 is already outside.
    const double e = DayOf(DateValue(std::ceil(chart.Value()) + visible));
    const double d = DayOf(input.default_date);
    const double ed = DayOf(DateValue(std::ceil(input.default_date.Value()) + visible));
    const double begin = DayOf(input.begin);
    const double end = DayOf(input.end);
    // With the default date at 150 (ed = 210), a task over 170..180 moves the chart to 150, while
    // one over 170..230 moves it to 170.
    if (begin >= e)
        return (begin >= d && end <= ed) ? input.default_date : input.begin;
    if (end < s)
        return input.begin;
    if (begin >= s)
        return chart;
    // The task began before the window and reaches into it. For a window of 100..160, a task over
    // 90..120 leaves the chart alone and one over 90..200 moves it to 90.
    return end > e ? input.begin : chart;
}
