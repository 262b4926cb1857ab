#include "model/TaskParameter.h"

#include "foundation/text/Unicode.h"
#include "model/Task.h"

bool ParsePriorityText(std::wstring_view text, TaskPriority& priority)
{
    if (text == L"緊急") {
        priority = 2;
        return true;
    }
    if (Utf16Length(text) != 1)
        return false;
    wchar_t c = text[0];
    if (c >= L'ａ' && c <= L'ｚ')
        c = static_cast<wchar_t>(c - L'ａ' + L'a');
    else if (c >= L'Ａ' && c <= L'Ｚ')
        c = static_cast<wchar_t>(c - L'Ａ' + L'A');
    switch (c) {
    case L'A': case L'a': priority = 1; return true;
    case L'B': case L'b': priority = 0; return true;
    case L'C': case L'c': priority = -1; return true;
    case L'D': case L'd': priority = -2; return true;
    case L'S': case L's': priority = 2; return true;
    default: return false;
    }
}

std::wstring FormatPriorityText(TaskPriority priority)
{
    switch (priority) {
    case 2: return L"緊急";
    case 1: return L"A";
    case -1: return L"C";
    case -2: return L"D";
    default: return L"B";
    }
}

void VornApp::ComputeTaskParameter(CTaskParameter* record, CTask* task)
{
    if (!record || !task)
        return;
    record->Reset();
    record->priority = task->priority;
    record->p = task->p;
    if (task->folder)
        return;
    CCalendar& calendar = CCalendar::ForTask(*task);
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
