/*
 * Works out the texts and numbers of one task and puts them into a status template. Build resets
 * the record, picks the calendar, and fills state, plan, progress and priority in turn; a part
 * that does not apply leaves its texts empty. FormatStatus then replaces the tokens with those
 * texts, so Build has to run first, and the token of an empty text simply disappears.
 */
#include "panes/ToDoItemInfo.h"

#include "document/VornDoc.h"
#include "foundation/app/AppFormat.h"
#include "foundation/text/TextHelpers.h"
#include "model/DisplayTemplates.h"
#include "model/Task.h"
#include "model/TaskPriority.h"

#include <cmath>
#include <cstdio>

namespace {

bool IsWhole(double x) { return std::floor(x) == x; }

std::wstring IntText(int value) { return std::to_wstring(value); }

// "%d" of the rounded number when it is whole, else down to one decimal.
std::wstring NumberText(double x)
{
    if (IsWhole(x))
        return IntText(static_cast<int>(x + 0.5));
    return VornApp::FormatDecimalKeepOne(x);
}

} // namespace

void ToDoItemInfo::Build(CTask* task, CVornDoc* doc, const wchar_t* dateFormat)
{
    *this = ToDoItemInfo();
    if (task == nullptr)
        return;
    const std::wstring format = dateFormat != nullptr ? dateFormat : L"[YY]/[MM]/[DD]";
    // The document's calendar comes first; CCalendar::ForTask serves when there is no document or
    // it has no calendar for the task. The pointer is only borrowed for this call.
    CCalendar* calendar = doc != nullptr ? doc->GetCalendar(task, false) : nullptr;
    if (calendar == nullptr)
        calendar = &CCalendar::ForTask(*task);

    // A folder gets neither a state word nor, further down, a priority.
    if (!task->folder)
        state_word = GetStateWord(calendar->GetTaskStateWithWait(task));
    DateValue begin, end;
    if (calendar->GetPlanRange(task, &begin, &end, false)) {
        ExpandDateFormat(begin, plan_begin_text, format);
        ExpandDateFormat(end, plan_end_text, format);
        plan_days_text = VornApp::FormatDecimal1(calendar->SumDayValues(begin, end));
    }
    double actual = 0.0, expected = 0.0, current = 0.0, expectedValue = 0.0;
    // Without an actual start GetProgress is not asked; progress_ok stays false and expected_value
    // stays 0.
    if (IsDateSet(task->begin_act))
        progress_ok = task->GetProgress(actual, expected, current, expectedValue);
    if (progress_ok) {
        actual_pct = actual;
        expected_pct = expected;
        expected_value = expectedValue;
    }
    value = task->deg;
    start_value = task->deg_min;
    end_value = task->deg_max;
    // One fractional number among the three switches the texts to FormatDecimal1: a value of 3 in
    // a range of 0 to 7.5 is not treated as whole.
    const bool integral = IsWhole(value) && IsWhole(start_value) && IsWhole(end_value);
    const double d = value - expected_value;
    const int p = static_cast<int>(actual_pct + 0.5 - expected_pct);

    if (!progress_ok) {
        value_text = integral ? IntText(static_cast<int>(value + 0.5)) : VornApp::FormatDecimal1(value);
    } else {
        // The sign is written here and the magnitude is formatted without one, so a minus cannot
        // appear twice.
        difference_text = d == 0.0 ? L"±" : (d > 0.0 ? L"+" : L"-");
        const double magnitude = std::fabs(d);
        if (!integral) {
            value_text = VornApp::FormatDecimal1(value);
            difference_text += VornApp::FormatDecimal1(magnitude);
            expected_value_text = VornApp::FormatDecimal1(expected_value);
        } else {
            value_text = IntText(static_cast<int>(value + 0.5));
            difference_text += VornApp::FormatRoundedInt(d >= 0.0 ? 1 : 2, magnitude);
            // Rounded up: an expected 4.2 is shown as 5.
            expected_value_text = IntText(static_cast<int>(std::ceil(expected_value)));
        }
        progress_pct_text = IntText(static_cast<int>(actual_pct + 0.5)) + L"%";
        expected_pct_text = IntText(static_cast<int>(expected_pct + 0.5)) + L"%";
        difference_pct_text = (p > 0 ? L"+" : L"") + IntText(p) + L"%";
        // An exact zero leaves the text empty, so the token with parentheses vanishes from the
        // status line instead of showing a zero difference.
        if (d != 0.0)
            difference_paren_text = L"(" + difference_text + L")";
        if (p != 0)
            difference_pct_paren_text = L"(" + difference_pct_text + L")";
        if (!value_text.empty() && !expected_value_text.empty())
            value_expected_text = value_text + L"/" + expected_value_text;
        if (!progress_pct_text.empty() && !expected_pct_text.empty())
            pct_expected_pct_text = progress_pct_text + L"/" + expected_pct_text;
    }
    if (!task->folder)
        priority_text = FormatPriorityText(task->priority);
    valid = true;
}

std::wstring ToDoItemInfo::FormatStatus(const std::wstring& format) const
{
    if (!valid)
        return std::wstring();
    std::wstring text = format;
    // The opening bracket is part of each token, so [予定] does not match inside [進捗/予定] and the
    // longer tokens need not come first.
    const std::pair<const wchar_t*, const std::wstring*> tokens[] = {
        {L"[状態]", &state_word},
        {L"[予定]", &expected_value_text},
        {L"[予定%]", &expected_pct_text},
        {L"[進捗%]", &progress_pct_text},
        {L"[進捗差]", &difference_text},
        {L"[(進捗差)]", &difference_paren_text},
        {L"[進捗差%]", &difference_pct_text},
        {L"[(進捗差%)]", &difference_pct_paren_text},
        {L"[進捗/予定]", &value_expected_text},
        {L"[進捗%/予定%]", &pct_expected_pct_text},
        {L"[予定開始日]", &plan_begin_text},
        {L"[予定終了日]", &plan_end_text},
        {L"[予定日数]", &plan_days_text},
        {L"[優先度]", &priority_text},
    };
    for (const auto& [token, replacement] : tokens)
        ReplaceAllW(*replacement, text, token);
    // These three numbers decide on decimals one by one: a value of 3 with an end of 7.5 gives 3
    // here, however value_text was formatted.
    if (text.find(L"[進捗]") != std::wstring::npos)
        ReplaceAllW(NumberText(value), text, L"[進捗]");
    if (text.find(L"[終了値]") != std::wstring::npos)
        ReplaceAllW(NumberText(end_value), text, L"[終了値]");
    if (text.find(L"[開始値]") != std::wstring::npos)
        ReplaceAllW(NumberText(start_value), text, L"[開始値]");
    return text;
}
