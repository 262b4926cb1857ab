// The date arithmetic of the chart's pens and of the one-day shift commands,
// free of widgets: the five dates of a task kept and put back, moving the
// dates a pen moves by whole days, and erasing a span of days from the plan,
// the actual range and the stop mark.
#pragma once

#include "foundation/base/DateValue.h"

class CCalendar;
class CTask;

// The five dates of a task before a gesture.
struct PenDateSnapshot {
    DateValue begin = DateValue::Null();
    DateValue end = DateValue::Null();
    DateValue begin_act = DateValue::Null();
    DateValue end_act = DateValue::Null();
    DateValue stop = DateValue::Null();
};

PenDateSnapshot TakePenDates(const CTask& task);
// Puts the five dates back; the task is marked dirty.
void RestorePenDates(CTask& task, const PenDateSnapshot& snapshot);
// Every date equal to the snapshot's (within half a second, or both not set
// alike).
bool SamePenDates(const CTask& task, const PenDateSnapshot& snapshot);

// Moves by `days` the dates the pen moves, among those that are set (valid
// and not 0): the plan pen the plan begin and end, the actual pen the actual
// begin and end, the stop pen the stop date, any other pen all five. The task
// is marked dirty when a date moved. True when one moved.
bool ShiftPenDates(CTask& task, int pen, double days);

// A range after erasing a span of days from it.
struct ErasedRange {
    DateValue begin;
    DateValue end;
    bool cleared = false; // nothing of the range is left
    bool changed = false; // begin or end differ from before, or cleared
};
// Erases [first, second] (first not later) from [begin, end]: a span covering
// the range clears it; one that starts at or before the begin and ends inside
// makes it begin the day after; one that starts inside cuts it to end the day
// before the span (the part after the span is dropped as well); no overlap
// leaves it. A range whose begin would come after its end is cleared.
ErasedRange EraseDays(const DateValue& begin, const DateValue& end, const DateValue& first, const DateValue& second);

// The eraser over [first, second] on the task: the plan range, then the
// actual range (as the calendar computes them), then a stop date inside the
// span. A cleared plan loses begin, end and length; a cut plan keeps begin
// and end without a length. The task is marked dirty when anything changed;
// true then.
bool EraseTaskDays(CTask& task, CCalendar& calendar, const DateValue& first, const DateValue& second);
