// Progress figures of tasks and folders against their plan, the progress-line
// date and the reminder moment.
#include "model/Task.h"

#include "model/Calendar.h"

bool CTask::GetProgress(double& actualPct, double& expectedPct, double& value, double& expectedValue) const
{
    value = deg;
    if (!p || deg_max == deg_min)
        return false;
    actualPct = (deg - deg_min) / (deg_max - deg_min) * 100.0;
    CCalendar& calendar = CCalendar::ForTask(*this);
    DateValue planBegin, planEnd;
    if (!calendar.GetPlanRange(this, &planBegin, &planEnd, false)) {
        expectedValue = deg;
        expectedPct = actualPct;
        return true;
    }
    const DateValue tomorrow = calendar.GetToday() + 1.0;
    const double total = calendar.SumDayValues(planBegin, planEnd);
    const double rest = tomorrow > planEnd ? 0.0 : calendar.SumDayValues(tomorrow, planEnd);
    const bool beforePlan = tomorrow < planBegin;
    const double ratio = total != 0.0 && !beforePlan ? (total - rest) / total : 0.0;
    if (beforePlan)
        expectedValue = deg_min;
    else if (planEnd < tomorrow)
        expectedValue = deg_max;
    else
        expectedValue = ratio * (deg_max - deg_min) + deg_min;
    expectedPct = ratio * 100.0;
    return true;
}

bool CTask::IsOpenByActual() const
{
    if (IsDateSet(begin_act) && IsDateSet(end_act))
        return false;
    return !IsDateSet(stop);
}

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

struct FolderSums {
    double actual = 0.0;
    double expected = 0.0;
    double value = 0.0;
    double expectedValue = 0.0;
    int32_t tasks = 0;
    int32_t computed = 0;
    int32_t open = 0;
};

void AddFolderProgress(const CTask& folder, FolderSums& sums)
{
    for (const TaskPtr& child : folder.children) {
        if (child->folder) {
            AddFolderProgress(*child, sums);
            continue;
        }
        const bool open = child->IsOpenByActual();
        if (open)
            ++sums.open;
        double actual = 0, expected = 0, value = 0, expectedValue = 0;
        if (child->GetProgress(actual, expected, value, expectedValue)) {
            sums.actual += actual;
            sums.expected += expected;
            sums.value += value;
            sums.expectedValue += expectedValue;
            ++sums.computed;
        } else {
            sums.actual += open ? 0.0 : 100.0;
            sums.expected += 100.0;
        }
        ++sums.tasks;
    }
}

} // namespace

bool CTask::GetFolderProgress(double& avgActualPct, double& avgExpectedPct, double& valueSum, double& expectedSum,
                              int32_t& taskCount, int32_t& openCount) const
{
    FolderSums sums;
    AddFolderProgress(*this, sums);
    if (sums.tasks == 0)
        return false;
    taskCount = sums.tasks;
    openCount = sums.open;
    avgActualPct = sums.actual / sums.tasks;
    avgExpectedPct = sums.expected / sums.tasks;
    valueSum = sums.value;
    expectedSum = sums.expectedValue;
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
