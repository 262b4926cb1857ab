// Progress figures of tasks and folders against their plan, the progress-line
// date and the reminder moment.
#include "model/Task.h"

#include "model/Calendar.h"

namespace {

// IsDateSet, inline for the sums over every task of a file.
inline bool Set(const DateValue& date) { return date.IsValid() && date.Value() != 0.0; }

// CTask::GetProgress in the task's calendar in force.
bool ProgressIn(const CTask& task, CCalendar& calendar, double& actualPct, double& expectedPct, double& value,
                double& expectedValue)
{
    value = task.deg;
    if (!task.p || task.deg_max == task.deg_min)
        return false;
    actualPct = (task.deg - task.deg_min) / (task.deg_max - task.deg_min) * 100.0;
    DateValue planBegin, planEnd;
    if (!calendar.GetPlanRange(&task, &planBegin, &planEnd, false)) {
        expectedValue = task.deg;
        expectedPct = actualPct;
        return true;
    }
    const DateValue tomorrow = calendar.GetToday() + 1.0;
    const double total = calendar.SumDayValues(planBegin, planEnd);
    const double rest = tomorrow > planEnd ? 0.0 : calendar.SumDayValues(tomorrow, planEnd);
    const bool beforePlan = tomorrow < planBegin;
    const double ratio = total != 0.0 && !beforePlan ? (total - rest) / total : 0.0;
    if (beforePlan)
        expectedValue = task.deg_min;
    else if (planEnd < tomorrow)
        expectedValue = task.deg_max;
    else
        expectedValue = ratio * (task.deg_max - task.deg_min) + task.deg_min;
    expectedPct = ratio * 100.0;
    return true;
}

bool OpenByActual(const CTask& task)
{
    if (Set(task.begin_act) && Set(task.end_act))
        return false;
    return !Set(task.stop);
}

} // namespace

bool CTask::GetProgress(double& actualPct, double& expectedPct, double& value, double& expectedValue) const
{
    if (!p || deg_max == deg_min) {
        value = deg;
        return false;
    }
    return ProgressIn(*this, CCalendar::ForTask(*this), actualPct, expectedPct, value, expectedValue);
}

bool CTask::IsOpenByActual() const { return OpenByActual(*this); }

DateValue CTask::GetReminderDate(const DateValue& fallback, CCalendar* calendar) const
{
    if (!reminder.on)
        return DateValue::Null();
    DateValue base = fallback;
    DateValue planBegin, planEnd;
    if (calendar && calendar->GetPlanRange(this, &planBegin, &planEnd, false) && IsDateSet(planBegin))
        base = planBegin;
    if (!IsDateSet(base))
        return DateValue::Null();
    return base + reminder.hour / 24.0 + reminder.minute / 1440.0;
}

// ---- folders ---------------------------------------------------------------------

namespace {

// The calendar in force for a child of a node whose calendar in force is
// `inForce` (CTask::GetCalendarInForce without the walk up for each task).
CCalendar* CalendarInForce(const CTask& child, CCalendar* inForce)
{
    if (child.calendar)
        return child.calendar.get();
    if (child.GetNodeKind() != TaskNodeKind::Task)
        return child.GetCalendarInForce();
    return inForce;
}

FolderProgress SumFolder(const CTask& folder, CCalendar* inForce, FolderProgressMemo* memo);

// Adds the figures of `folder`'s children [first, last) to `sums`; the
// folder's calendar in force is `inForce`. A child folder's sums are made
// on their own and added whole, so that a folder's sums are the same
// whether they were made for it or for a folder above it (and a memo may
// stand in for them); the sums are exact, so that the same holds for a
// folder summed a share at a time.
void AddChildren(const CTask& folder, CCalendar* inForce, size_t first, size_t last, FolderProgressMemo* memo,
                 FolderProgress& sums)
{
    for (size_t i = first; i < last; ++i) {
        const CTask& child = *folder.children[i];
        CCalendar* calendar = CalendarInForce(child, inForce);
        if (child.folder) {
            const FolderProgress* kept = memo != nullptr ? memo->Find(child) : nullptr;
            sums += kept != nullptr ? *kept : SumFolder(child, calendar, memo);
            continue;
        }
        const bool open = OpenByActual(child);
        if (open)
            ++sums.open;
        double actual = 0, expected = 0, value = 0, expectedValue = 0;
        // Without a calendar in force the task's own answer (in a neutral
        // calendar).
        const bool computed = calendar != nullptr
                                  ? ProgressIn(child, *calendar, actual, expected, value, expectedValue)
                                  : child.GetProgress(actual, expected, value, expectedValue);
        if (computed) {
            sums.actual.Add(actual);
            sums.expected.Add(expected);
            sums.value.Add(value);
            sums.expected_value.Add(expectedValue);
        } else {
            sums.actual.Add(open ? 0.0 : 100.0);
            sums.expected.Add(100.0);
        }
        ++sums.tasks;
    }
}

// The sums of `folder`, whose calendar in force is `inForce`, handed to the
// memo.
FolderProgress SumFolder(const CTask& folder, CCalendar* inForce, FolderProgressMemo* memo)
{
    FolderProgress sums;
    AddChildren(folder, inForce, 0, folder.children.size(), memo, sums);
    if (memo != nullptr)
        memo->Keep(folder, sums);
    return sums;
}

} // namespace

FolderProgress CTask::SumFolderProgress(FolderProgressMemo* memo) const
{
    return SumFolder(*this, GetCalendarInForce(), memo);
}

size_t CTask::AddChildrenProgress(FolderProgress& sums, size_t first, size_t count, FolderProgressMemo* memo) const
{
    const size_t size = children.size();
    if (first >= size)
        return 0;
    const size_t last = count < size - first ? first + count : size;
    AddChildren(*this, GetCalendarInForce(), first, last, memo, sums);
    return last - first;
}

bool CTask::GetFolderProgress(double& avgActualPct, double& avgExpectedPct, double& valueSum, double& expectedSum,
                              int32_t& taskCount, int32_t& openCount) const
{
    const FolderProgress sums = SumFolderProgress();
    if (sums.tasks == 0)
        return false;
    taskCount = sums.tasks;
    openCount = sums.open;
    avgActualPct = sums.actual.Mean(sums.tasks);
    avgExpectedPct = sums.expected.Mean(sums.tasks);
    valueSum = sums.value.Value();
    expectedSum = sums.expected_value.Value();
    return true;
}

// ---- the progress line -------------------------------------------------------------

bool CTask::GetProgressDate(DateValue& out) const
{
    CCalendar& calendar = CCalendar::ForTask(*this);
    const DateValue today = calendar.GetToday();
    out = today;
    if (folder || IsDateSet(stop))
        return false;
    DateValue planBegin, planEnd;
    if (!calendar.GetPlanRange(this, &planBegin, &planEnd, false) || !IsDateSet(planBegin))
        return false;
    if (IsDateSet(end_act)) {
        if (!(planEnd >= today))
            return false;
        out = planEnd;
        return true;
    }
    double actual = 0, expected = 0, value = 0, expectedValue = 0;
    if (GetProgress(actual, expected, value, expectedValue)) {
        if (planEnd - planBegin > 1080.0)
            return false;
        const double range = deg_max - deg_min;
        if (range < 0.0)
            return false;
        if (range > 0.0 && !(deg_max > deg)) {
            out = planEnd;
            return true;
        }
        const double total = calendar.SumDayValues(planBegin, planEnd);
        const double rate = total != 0.0 ? range / total : 0.0;
        // The line marks progress made since the start value, so the plan's
        // share is measured against deg - deg_min.
        const double target = deg - deg_min;
        double reached = 0.0;
        for (DateValue d = planBegin; d <= planEnd; d += 1.0) {
            reached += calendar.GetDayInfo(d).value * rate;
            if (reached >= target) {
                out = d;
                return true;
            }
        }
    }
    if (planBegin < today && planEnd < today) {
        out = planBegin;
        return true;
    }
    return false;
}
