// Plan and actual ranges of tasks in a calendar's working days, and the span
// of days a task covers for the filters.
#include "model/Calendar.h"

#include "model/Task.h"

#include <vector>

namespace {

// Both outputs null.
void ClearRange(DateValue* begin, DateValue* end)
{
    begin->SetNull();
    end->SetNull();
}

// Folder mode: the earliest begin and the latest end over the children's own
// ranges; true when either is set.
bool UniteChildRanges(CCalendar& calendar, bool (CCalendar::*range)(const CTask*, DateValue*, DateValue*, bool),
                      const CTask* folder, DateValue* begin, DateValue* end)
{
    for (const TaskPtr& child : folder->children) {
        DateValue b, e;
        if (!(calendar.*range)(child.get(), &b, &e, false))
            continue;
        if (IsDateSet(b) && (!IsDateSet(*begin) || b < *begin))
            *begin = b;
        if (IsDateSet(e) && (!IsDateSet(*end) || e > *end))
            *end = e;
    }
    return IsDateSet(*begin) || IsDateSet(*end);
}

// ---- the working-day walk ------------------------------------------------------

// From d0 forward (or backward) until the day values reach len; false when len
// is out of reach or the walk meets no working days for too long.
bool WalkWorkingDays(CCalendar& calendar, const DateValue& d0, const DateSpan& len, bool forward, DateValue& begin,
                     DateValue& end)
{
    if (!len.IsValid() || !(len.days >= 0.0 && len.days <= 1095.0))
        return false;
    if (len.days == 0.0) {
        begin = d0;
        end = d0;
        return true;
    }
    double sum = 0.0;
    DateValue d = d0;
    for (int step = 0; step < kWorkingDayWalkLimit; ++step) {
        sum += calendar.GetDayInfo(d).value;
        if (sum >= len.days) {
            begin = forward ? d0 : d;
            end = forward ? d : d0;
            return true;
        }
        d += forward ? 1.0 : -1.0;
    }
    return false;
}

// The cases that need no other task: begin and end, begin and length, end and
// length. `decided` is false when the task has neither date (the start then
// comes from the tasks before it).
bool OwnPlanRange(CCalendar& calendar, const CTask& task, bool& decided, DateValue& begin, DateValue& end)
{
    const bool hasBegin = IsDateSet(task.begin);
    const bool hasEnd = IsDateSet(task.end);
    decided = true;
    if (hasBegin && hasEnd) {
        if (task.begin > task.end)
            return false;
        begin = task.begin;
        end = task.end;
        return true;
    }
    if (hasBegin)
        return WalkWorkingDays(calendar, task.begin, task.len, true, begin, end);
    if (hasEnd)
        return WalkWorkingDays(calendar, task.end, task.len, false, begin, end);
    if (!task.len.IsValid())
        return false;
    decided = false;
    return false;
}

} // namespace

// ---- ranges ------------------------------------------------------------------------

bool CCalendar::GetPlanRange(const CTask* task, DateValue* begin, DateValue* end, bool folderMode)
{
    if (!task || !begin || !end)
        return false;
    ClearRange(begin, end);
    if (folderMode && task->folder) {
        return UniteChildRanges(*this, &CCalendar::GetPlanRange, task, begin, end);
    }
    // Both dates, or neither and no length: the answer is the task's own
    // at once, without the cache (the list and the to-do pane ask for every
    // task after each change).
    const bool hasBegin = IsDateSet(task->begin);
    const bool hasEnd = IsDateSet(task->end);
    if ((hasBegin && hasEnd) || (!hasBegin && !hasEnd && !task->len.IsValid())) {
        bool decided = false;
        DateValue b = DateValue::Null(), e = DateValue::Null();
        if (!OwnPlanRange(*this, *task, decided, b, e))
            return false;
        *begin = b;
        *end = e;
        return true;
    }
    auto cached = plan_ranges.find(task);
    if (cached != plan_ranges.end()) {
        if (cached->second.first.IsNull() && cached->second.second.IsNull())
            return false;
        *begin = cached->second.first;
        *end = cached->second.second;
        return true;
    }

    // A task without dates starts the working day after the nearest task
    // before it that has a plan range. The tasks before it that also lack
    // dates are decided on the way back (iteratively: a long list of such
    // tasks must not deepen the stack), then walked forward in order.
    auto store = [this](const CTask* t, bool found, const DateValue& b, const DateValue& e) {
        plan_ranges[t] = found ? std::make_pair(b, e) : std::make_pair(DateValue::Null(), DateValue::Null());
    };
    DateValue b = DateValue::Null(), e = DateValue::Null();
    bool decided = false;
    bool found = OwnPlanRange(*this, *task, decided, b, e);
    if (!decided) {
        std::vector<const CTask*> pending{task};
        DateValue start = GetToday();
        for (const CTask* q = task->GetPrevious(); q; q = q->GetPrevious()) {
            auto hit = plan_ranges.find(q);
            if (hit != plan_ranges.end()) {
                if (hit->second.first.IsNull() && hit->second.second.IsNull())
                    continue;
                start = hit->second.second + 1.0;
                break;
            }
            DateValue qb = DateValue::Null(), qe = DateValue::Null();
            bool qDecided = false;
            bool qFound = OwnPlanRange(*this, *q, qDecided, qb, qe);
            if (!qDecided) {
                pending.push_back(q);
                continue;
            }
            store(q, qFound, qb, qe);
            if (qFound) {
                start = qe + 1.0;
                break;
            }
        }
        for (size_t i = pending.size(); i-- > 1;) {
            const CTask* q = pending[i];
            DateValue qb = DateValue::Null(), qe = DateValue::Null();
            bool qFound = WalkWorkingDays(*this, start, q->len, true, qb, qe);
            store(q, qFound, qb, qe);
            if (qFound)
                start = qe + 1.0;
        }
        found = WalkWorkingDays(*this, start, task->len, true, b, e);
    }
    store(task, found, b, e);
    if (!found)
        return false;
    *begin = b;
    *end = e;
    return true;
}

bool CCalendar::GetActualRange(const CTask* task, DateValue* begin, DateValue* end, bool folderMode)
{
    if (!task || !begin || !end)
        return false;
    ClearRange(begin, end);
    if (folderMode && task->folder) {
        return UniteChildRanges(*this, &CCalendar::GetActualRange, task, begin, end);
    }
    if (!task->begin_act.IsValid())
        return false;
    if (task->end_act.IsValid())
        *end = task->end_act;
    else if (IsDateSet(task->stop))
        *end = task->stop;
    else
        *end = GetToday();
    *begin = task->begin_act > *end ? *end : task->begin_act;
    return true;
}

// ---- the span of a task ------------------------------------------------------------

bool CCalendar::GetTaskSpan(CTask* task, DateValue& first, DateValue& last)
{
    first = DateValue::Null();
    last = DateValue::Null();
    if (!task)
        return false;
    first = task->stop;
    last = task->stop;
    DateValue planBegin, planEnd;
    GetPlanRange(task, &planBegin, &planEnd, false);
    if (IsDateSet(planBegin) && (!IsDateSet(first) || planBegin < first))
        first = planBegin;
    if (IsDateSet(planEnd) && (!IsDateSet(last) || planEnd > last))
        last = planEnd;
    // A started task counts from its actual begin (the begin of its actual
    // range, not its end).
    if (task->begin_act.IsValid()) {
        DateValue actualBegin, actualEnd;
        if (GetActualRange(task, &actualBegin, &actualEnd, false) && IsDateSet(actualBegin) &&
            (!IsDateSet(first) || actualBegin < first))
            first = actualBegin;
    }
    return IsDateSet(first) && IsDateSet(last);
}
