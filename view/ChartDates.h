// Which day the chart starts with: the default chart date of a week offset,
// the date the chart moves to when it follows the selection (auto-seek),
// and the comparison the views use to tell whether the chart date changed.
#pragma once

#include "foundation/base/DateValue.h"

class CCalendar;
class CTask;

// today - (weekday + 7 - weekOffset) days, weekday 0 Sunday .. 6 Saturday;
// the offset is taken modulo 7 as the chart's week marks take it. Today
// itself for a date that is not valid.
DateValue DefaultChartDate(const DateValue& today, int weekOffset);

// Another status, or values 0.5 s or more apart.
bool ChartDateDiffers(const DateValue& a, const DateValue& b);

// The days a task shows in the chart: the plan and actual ranges joined,
// widened by the stop date. False, nothing set, when the task has none of
// them.
bool GetChartTaskRange(CCalendar& calendar, const CTask* task, DateValue& begin, DateValue& end);

struct AutoSeekInput {
    DateValue chart_date;   // S, the first visible day
    double visible_days = 60.0;
    DateValue default_date; // D
    bool has_range = false; // the task's range from GetChartTaskRange
    DateValue begin;
    DateValue end;
};

// Where the chart goes for the selected task's range (see the view):
// unchanged while the task shows in the window; a task wholly after the
// window moves it to the default date when the task fits the default window,
// else to the task's begin; a task that ended before it, or that spans the
// whole window, moves it to the begin. Dates compare by their day within
// half a second.
DateValue AutoSeekDate(const AutoSeekInput& input);
