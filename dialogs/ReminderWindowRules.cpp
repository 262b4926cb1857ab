/*
 * Turns a reminder item into display text and button states, and carries a button press into the
 * document. The task is looked up from the item's reference on each call instead of being held, so
 * a task deleted meanwhile is simply not found. MayEdit is the one rule behind both the buttons
 * and the edit itself.
 */
#include "dialogs/ReminderWindowRules.h"

#include "document/DocChange.h"
#include "document/VornDoc.h"
#include "foundation/app/AppMessages.h"
#include "model/Calendar.h"
#include "model/Task.h"

#include <cstdio>

namespace reminder {

namespace {

bool HasTaskId(const ReminderItem& item) { return item.ref.task_id != GUID_NULL; }

// The shorter date format uses only four numbers; surplus arguments are ignored. A result that
// does not fit the buffer makes swprintf return a negative number, which becomes an empty string.
std::wstring Format(const wchar_t* format, int a, int b, int c, int d, int e = 0, int f = 0)
{
    wchar_t buffer[96];
    const int n = std::swprintf(buffer, 96, format, a, b, c, d, e, f);
    return n < 0 ? std::wstring() : std::wstring(buffer, static_cast<size_t>(n));
}

} // namespace

std::wstring NameLine(const ReminderItem& item) { return HasTaskId(item) ? item.name : L"NULL"; }

std::wstring DateLine(const ReminderItem& item)
{
    if (!HasTaskId(item))
        return std::wstring();
    // Begin 1 March, end 5 March and a moment at 9:05 give "3月1日～3月5日 9:05"; with either date
    // unset, only the moment is printed.
    if (IsDateSet(item.begin) && IsDateSet(item.end))
        return Format(L"%d月%d日～%d月%d日 %d:%02d\n", item.begin.GetMonth(), item.begin.GetDay(), item.end.GetMonth(),
                      item.end.GetDay(), item.moment.GetHour(), item.moment.GetMinute());
    return Format(L"%d月%d日 %d:%02d\n", item.moment.GetMonth(), item.moment.GetDay(), item.moment.GetHour(),
                  item.moment.GetMinute());
}

CTask* FindReminderTask(CVornDoc& doc, const ReminderItem& item)
{
    if (!HasTaskId(item))
        return nullptr;
    return doc.FindTask(item.ref);
}

bool MayEdit(CVornDoc& doc, CTask& task, StateEdit edit)
{
    if (!doc.CanSetReminder(&task) || !task.IsNotEnded())
        return false;
    return edit != StateEdit::Begin || !IsDateSet(task.begin_act);
}

StateButtons ButtonStates(CVornDoc& doc, const ReminderItem& item)
{
    StateButtons buttons;
    CTask* task = FindReminderTask(doc, item);
    if (task == nullptr)
        return buttons;
    buttons.begin = MayEdit(doc, *task, StateEdit::Begin);
    buttons.end = MayEdit(doc, *task, StateEdit::End);
    buttons.stop = MayEdit(doc, *task, StateEdit::Stop);
    return buttons;
}

bool ApplyStateEdit(CVornDoc& doc, const ReminderItem& item, StateEdit edit, const void* sender)
{
    CTask* task = FindReminderTask(doc, item);
    // The rights are checked here again: the task may have changed while the
    // window was open, whatever the buttons showed.
    if (task == nullptr || !MayEdit(doc, *task, edit))
        return false;
    const DateValue today = CCalendar::ForTask(*task).GetToday();
    doc.ClearSelection();
    doc.ResetTaskCache();
    // The task is noted before its date is set and committed afterwards, which keeps the edit one
    // undo step.
    doc.NoteTaskChange(task);
    doc.SelectTask(task);
    switch (edit) {
    case StateEdit::Begin: doc.SetTaskBeginAct(today, false, task); break;
    case StateEdit::End: doc.SetTaskEndAct(today, false, task); break;
    case StateEdit::Stop: doc.SetTaskStop(today, false, task); break;
    }
    doc.CommitTaskChange();
    doc.ClearSelection();
    // Announced only after the commit and the cleared selection, so listeners find the finished
    // state.
    AnnounceTasksChanged(sender);
    VornApp::NotifySelectionChanged(sender);
    return true;
}

} // namespace reminder
