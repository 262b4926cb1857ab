// Progress figures of tasks and folders against their plan, the progress-line
// date, the hover summary and the reminder moment.
#include "model/Task.h"

#include "foundation/text/Numbers.h"
#include "model/Calendar.h"
#include "model/TaskParameter.h"

#include <algorithm>
#include <cmath>

namespace {

// The calendar in force for the task; without one a neutral calendar (no
// rules, today from the clock).
CCalendar& CalendarFor(const CTask& task)
{
    if (CCalendar* calendar = task.GetCalendarInForce())
        return *calendar;
    static CCalendar* neutral = new CCalendar();
    neutral->UpdateToday();
    return *neutral;
}

} // namespace

bool CTask::GetProgress(double& actualPct, double& expectedPct, double& value, double& expectedValue) const
{
    value = deg;
    if (!p || deg_max == deg_min)
        return false;
    actualPct = (deg - deg_min) / (deg_max - deg_min) * 100.0;
    CCalendar& calendar = CalendarFor(*this);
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
    CCalendar& calendar = CalendarFor(*this);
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

// ---- the hover summary ----------------------------------------------------------------

namespace {

void AddLine(std::wstring& text, const std::wstring& line)
{
    if (!text.empty())
        text += L"\r\n";
    text += line;
}

const wchar_t* SignText(double difference) { return difference >= 0.0 ? L"+" : L""; }

int RoundAway(double value) { return static_cast<int>(std::lround(value)); }

bool SameDay(const DateValue& a, const DateValue& b) { return a.DatePart() == b.DatePart(); }

std::wstring DayText(const DateValue& d) { return WFormat(L"%d.%d.%d", d.GetYear(), d.GetMonth(), d.GetDay()); }

std::wstring ProgressText(double value, double expectedValue)
{
    const double difference = value - expectedValue;
    if (difference == 0.0)
        return WFormat(L"%0.1f", value);
    return WFormat(L"%0.1f (%ls%0.1f)", value, SignText(difference), difference);
}

} // namespace

bool CTask::GetTooltipText(std::wstring& text) const
{
    text.clear();
    if (folder) {
        double actual = 0, expected = 0, valueSum = 0, expectedSum = 0;
        int32_t count = 0, open = 0;
        if (!GetFolderProgress(actual, expected, valueSum, expectedSum, count, open))
            return false;
        if (valueSum != 0.0 || expectedSum != 0.0)
            AddLine(text, L"進捗: " + ProgressText(valueSum, expectedSum));
        AddLine(text, L"進捗率: " + WFormat(L"%d%%", RoundAway(actual)));
        if (count != 0)
            AddLine(text, L"タスク数: " + (open != 0 ? WFormat(L"%d (%d)", count, open) : WFormat(L"%d", count)));
        return !text.empty();
    }

    CCalendar& calendar = CalendarFor(*this);
    const DateValue today = calendar.GetToday();
    double actual = 0, expectedPct = 0, value = 0, expectedValue = 0;
    const bool computed = GetProgress(actual, expectedPct, value, expectedValue);
    DateValue planBegin, planEnd;
    const bool plan = calendar.GetPlanRange(this, &planBegin, &planEnd, false);
    const bool finished = !IsOpenByActual();
    const double planDays = plan ? calendar.SumDayValues(planBegin, planEnd) : 0.0;
    const double remaining = plan ? calendar.SumDayValues(today, planEnd) : 0.0;
    const double left = std::min(planDays, remaining);
    double rate = 0.0;
    if (computed)
        rate = left != 0.0 ? (deg_max - value) / left : deg_max - value;

    // Actual, plan and the days left share the first line.
    std::wstring head;
    if (finished && IsDateSet(begin_act) && IsDateSet(end_act)) {
        if (SameDay(begin_act, end_act))
            head += L"実績: " + DayText(begin_act) + L" ";
        else
            head += L"実績: " + DayText(begin_act) + L" - " + DayText(end_act) +
                    WFormat(L" (%0.1f日) ", calendar.SumDayValues(begin_act, end_act));
    }
    if (plan) {
        if (SameDay(planBegin, planEnd))
            head += L"予定: " + DayText(planBegin) + L" ";
        else
            head += L"予定: " + DayText(planBegin) + L" - " + DayText(planEnd) + WFormat(L" (%0.1f日) ", planDays);
    }
    if (!finished) {
        if (!IsDateSet(begin_act) && plan && today < planBegin) {
            const int days = RoundAway(planBegin.DatePart() - today);
            head += WFormat(SameDay(planBegin, planEnd) ? L"予定日まで%d日" : L"開始予定日まで%d日", days);
        } else if (plan) {
            head += WFormat(L"残日数: %0.1f日", left);
        }
    }
    if (!head.empty())
        AddLine(text, head);
    if (plan && rate != 0.0) {
        if (expectedValue == 0.0)
            AddLine(text, L"目標: " + WFormat(L"%0.1f 値/日", rate));
        else
            AddLine(text, L"目標: " + WFormat(L"%0.1f (%0.1f 値/日)", expectedValue, rate));
    }
    if (computed) {
        AddLine(text, L"進捗: " + ProgressText(value, expectedValue));
        const double difference = actual - expectedPct;
        if (difference == 0.0)
            AddLine(text, L"進捗率: " + WFormat(L"%d%%", RoundAway(actual)));
        else
            AddLine(text, L"進捗率: " + WFormat(L"%d%% (%ls%d%%)", RoundAway(actual), SignText(difference),
                                                 RoundAway(difference)));
    }
    return !text.empty();
}

// ---- the parameter record ---------------------------------------------------------------

void VornApp::ComputeTaskParameter(CTaskParameter* record, CTask* task)
{
    if (!record || !task)
        return;
    record->Reset();
    record->priority = task->priority;
    record->p = task->p;
    if (task->folder)
        return;
    CCalendar& calendar = CalendarFor(*task);
    record->state = calendar.GetTaskStateWithWait(task);
    DateValue planBegin, planEnd;
    if (calendar.GetPlanRange(task, &planBegin, &planEnd, false)) {
        record->plan_begin = planBegin;
        record->plan_end = planEnd;
        record->plan_days = calendar.SumDayValues(planBegin, planEnd);
    }
    double value = 0.0;
    record->computed = task->GetProgress(record->actual_pct, record->expected_pct, value, record->expected);
    record->deg = task->deg;
    record->deg_min = task->deg_min;
    record->deg_max = task->deg_max;
    if (record->computed) {
        record->value_diff = record->deg - record->expected;
        record->pct_diff = record->actual_pct - record->expected_pct;
    }
}
