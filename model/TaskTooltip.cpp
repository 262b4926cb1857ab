// The hover summary of a task or folder: actual and plan dates, days left,
// the daily target and progress against the plan.
#include "model/Task.h"

#include "foundation/text/Numbers.h"
#include "model/Calendar.h"

#include <algorithm>
#include <cmath>

namespace {

// The break goes before a line, not after it, so the finished text has no trailing line end.
void AddLine(std::wstring& text, const std::wstring& line)
{
    if (!text.empty())
        text += L"\r\n";
    text += line;
}

// A negative number already prints its own minus, so only the plus has to be supplied.
const wchar_t* SignText(double difference) { return difference >= 0.0 ? L"+" : L""; }

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int RoundAway(double value) { return static_cast<int>(std::lround(value)); }

bool SameDay(const DateValue& a, const DateValue& b) { return a.DatePart() == b.DatePart(); }

std::wstring DayText(const DateValue& d) { return WFormat(L"%d.%d.%d", d.GetYear(), d.GetMonth(), d.GetDay()); }

// The value, and its difference from the expected value when there is one.
std::wstring ProgressText(double value, double difference)
{
    // The test is on the exact value, not the printed one, so a difference of 0.04 still shows as
    // "(+0.0)".
    if (difference == 0.0)
        return WFormat(L"%0.1f", value);
    return WFormat(L"%0.1f (%ls%0.1f)", value, SignText(difference), difference);
}

} // namespace

bool CTask::GetFolderTooltipText(const FolderProgress& sums, std::wstring& text)
{
    text.clear();
    // An empty folder has no mean to show; the caller gets false and an empty text.
    if (sums.tasks == 0)
        return false;
    const int32_t count = sums.tasks;
    const int32_t open = sums.open;
    // From the exact sums: the same figures however the tasks are grouped.
    if (!sums.value.IsZero() || !sums.expected_value.IsZero())
        AddLine(text, L"進捗: " + ProgressText(sums.value.Value(), (sums.value - sums.expected_value).Value()));
    AddLine(text, L"進捗率: " + WFormat(L"%d%%", static_cast<int>(sums.actual.RoundedMean(count))));
    // The open count is added only when it is not zero: 5 tasks with 2 open give "5 (2)".
    if (count != 0)
        AddLine(text, L"タスク数: " + (open != 0 ? WFormat(L"%d (%d)", count, open) : WFormat(L"%d", count)));
    return !text.empty();
}

bool CTask::GetTooltipText(std::wstring& text) const
{
    text.clear();
    if (folder)
        return GetFolderTooltipText(SumFolderProgress(), text);

    CCalendar& calendar = CCalendar::ForTask(*this);
    const DateValue today = calendar.GetToday();
    double actual = 0, expectedPct = 0, value = 0, expectedValue = 0;
    const bool computed = GetProgress(actual, expectedPct, value, expectedValue);
    DateValue planBegin, planEnd;
    const bool plan = calendar.GetPlanRange(this, &planBegin, &planEnd, false);
    const bool finished = !IsOpenByActual();
    const double planDays = plan ? calendar.SumDayValues(planBegin, planEnd) : 0.0;
    const double remaining = plan ? calendar.SumDayValues(today, planEnd) : 0.0;
    // Before the plan begins, the sum from today also covers the days leading up to it. If that
    // sum is 8 and the plan itself is 5, the smaller one, 5, is what can be spent on the task.
    const double left = std::min(planDays, remaining);
    double rate = 0.0;
    // With value 40, deg_max 100 and 5 days left the rate is 12 a day; with exactly 0 left it is
    // the whole remaining 60. Without computed progress it stays 0, which also suppresses the
    // target line below.
    if (computed)
        rate = left != 0.0 ? (deg_max - value) / left : deg_max - value;

    // Actual, plan and the days left share the first line.
    std::wstring head;
    // The actual and plan parts each end with a space, so that whatever follows can be joined to
    // them on the same line.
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
            // This is a plain difference of dates, unlike the calendar's day values used for the
            // other day counts.
            const int days = RoundAway(planBegin.DatePart() - today);
            head += WFormat(SameDay(planBegin, planEnd) ? L"予定日まで%d日" : L"開始予定日まで%d日", days);
        } else if (plan) {
            head += WFormat(L"残日数: %0.1f日", left);
        }
    }
    if (!head.empty())
        AddLine(text, head);
    // A value that has reached deg_max makes the rate 0, so a completed task gets no target line.
    if (plan && rate != 0.0) {
        if (expectedValue == 0.0)
            AddLine(text, L"目標: " + WFormat(L"%0.1f 値/日", rate));
        else
            AddLine(text, L"目標: " + WFormat(L"%0.1f (%0.1f 値/日)", expectedValue, rate));
    }
    if (computed) {
        AddLine(text, L"進捗: " + ProgressText(value, value - expectedValue));
        // The sign follows the unrounded difference: 50.3 against 50 shows "50% (+0%)", while 49.7
        // against 50 shows "50% (0%)".
        const double difference = actual - expectedPct;
        if (difference == 0.0)
            AddLine(text, L"進捗率: " + WFormat(L"%d%%", RoundAway(actual)));
        else
            AddLine(text, L"進捗率: " + WFormat(L"%d%% (%ls%d%%)", RoundAway(actual), SignText(difference),
                                                 RoundAway(difference)));
    }
    return !text.empty();
}
