/*
 * Keeps, puts back, shifts and erases a task's dates for the chart's gestures. A caller takes a
 * snapshot before its first change; restoring it and then shifting gives a result measured from
 * the start, however often that is repeated. The eraser takes the plan and actual ranges from the
 * calendar, cuts each with EraseDays and writes back the dates that differ. The functions that
 * change a task also mark it dirty.
 */
#include "view/ChartPenDates.h"

#include "model/Calendar.h"
#include "model/Task.h"
#include "view/ChartMetrics.h"

namespace {

// Two dates that are not valid match when both are null or neither is, so a null date and an
// otherwise invalid one count as different.
bool SameDate(const DateValue& a, const DateValue& b)
{
    if (a.IsValid() && b.IsValid())
        return a == b;
    return a.IsValid() == b.IsValid() && a.IsNull() == b.IsNull();
}

bool ShiftIfSet(DateValue& date, double days)
{
    if (!IsDateSet(date))
        return false;
    date += days;
    return true;
}

void SetIfDifferent(DateValue& field, const DateValue& value, bool& changed)
{
    if (!SameDate(field, value)) {
        field = value;
        changed = true;
    }
}

} // namespace

PenDateSnapshot TakePenDates(const CTask& task)
{
    PenDateSnapshot s;
    s.begin = task.begin;
    s.end = task.end;
    s.begin_act = task.begin_act;
    s.end_act = task.end_act;
    s.stop = task.stop;
    return s;
}

void RestorePenDates(CTask& task, const PenDateSnapshot& snapshot)
{
    // The plan length is not part of the snapshot. That suits ShiftPenDates, which leaves it
    // alone, but a length dropped by EraseTaskDays does not come back here.
    task.begin = snapshot.begin;
    task.end = snapshot.end;
    task.begin_act = snapshot.begin_act;
    task.end_act = snapshot.end_act;
    task.stop = snapshot.stop;
    task.SetDirty();
}

bool SamePenDates(const CTask& task, const PenDateSnapshot& snapshot)
{
    return SameDate(task.begin, snapshot.begin) && SameDate(task.end, snapshot.end) &&
           SameDate(task.begin_act, snapshot.begin_act) && SameDate(task.end_act, snapshot.end_act) &&
           SameDate(task.stop, snapshot.stop);
}

bool ShiftPenDates(CTask& task, int pen, double days)
{
    // Each flag rules out the two other date pens, so the scroll pen (1) and the eraser (5) leave
    // all three true.
    const bool plan = pen != kPenActual && pen != kPenStop;
    const bool actual = pen != kPenPlan && pen != kPenStop;
    const bool stop = pen != kPenPlan && pen != kPenActual;
    bool moved = false;
    if (plan) {
        moved |= ShiftIfSet(task.begin, days);
        moved |= ShiftIfSet(task.end, days);
    }
    if (actual) {
        moved |= ShiftIfSet(task.begin_act, days);
        moved |= ShiftIfSet(task.end_act, days);
    }
    if (stop)
        moved |= ShiftIfSet(task.stop, days);
    if (moved)
        task.SetDirty();
    return moved;
}

ErasedRange EraseDays(const DateValue& begin, const DateValue& end, const DateValue& first, const DateValue& second)
{
    ErasedRange out{begin, end, false, false};
    if (!begin.IsValid() || !end.IsValid() || !first.IsValid() || !second.IsValid())
        return out;
    if (second < begin || end < first)
        return out; // no overlap
    if (first <= begin && second >= end) {
        out.cleared = true;
    } else if (first <= begin) {
        // Range 10 to 20, span 5 to 12: 13 to 20 is left.
        out.begin = second + 1.0; // the span ends inside
    } else {
        // Range 10 to 20, span 15 to 16: 10 to 14 is left.
        out.end = first - 1.0; // starts inside: the rest after the span goes too
    }
    // Times of day can push a cut too far: with an end at noon on the 20th and a span up to 0:00
    // on the 20th, the covering test fails, yet the begin moves to the 21st.
    if (!out.cleared && out.end < out.begin)
        out.cleared = true;
    out.changed = true;
    return out;
}

bool EraseTaskDays(CTask& task, CCalendar& calendar, const DateValue& first, const DateValue& second)
{
    bool changed = false;
    DateValue begin;
    DateValue end;
    if (calendar.GetPlanRange(&task, &begin, &end, false)) {
        const ErasedRange r = EraseDays(begin, end, first, second);
        if (r.cleared) {
            task.ClearBegin();
            task.ClearEnd();
            task.len.status = DateValue::null;
            changed = true;
        } else if (r.changed) {
            SetIfDifferent(task.begin, r.begin, changed);
            SetIfDifferent(task.end, r.end, changed);
            // The cut plan is stored as an explicit begin and end, so a length must not stay
            // beside them.
            if (task.len.IsValid()) {
                task.len.status = DateValue::null;
                changed = true;
            }
        }
    }
    if (calendar.GetActualRange(&task, &begin, &end, false)) {
        const ErasedRange r = EraseDays(begin, end, first, second);
        if (r.cleared) {
            if (IsDateSet(task.begin_act) || IsDateSet(task.end_act))
                changed = true;
            task.ClearBeginAct();
            task.ClearEndAct();
        } else if (r.changed) {
            // Actual begin 10, no end set, calendar end 20: erasing 8 to 12 moves the begin to 13
            // and leaves the end open, while erasing 15 to 16 sets the end to 14.
            SetIfDifferent(task.begin_act, r.begin, changed);
            // An open range (no actual end yet) keeps its open end unless
            // the cut moved it.
            if (IsDateSet(task.end_act) || !SameDate(r.end, end))
                SetIfDifferent(task.end_act, r.end, changed);
        }
    }
    if (IsDateSet(task.stop) && first <= task.stop && task.stop <= second) {
        task.ClearStop();
        changed = true;
    }
    if (changed)
        task.SetDirty();
    return changed;
}
