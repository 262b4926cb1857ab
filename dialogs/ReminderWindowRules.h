// The widget-free part of the reminder window: the two lines it shows for a
// reminder, which of its three state buttons are enabled, and the state edit
// a button makes (actual begin, actual end or stop := the task's today).
#pragma once

#include "document/ReminderItem.h"

#include <string>

class CVornDoc;
class CTask;

namespace reminder {

enum class StateEdit { Begin = 0, End = 1, Stop = 2 };

struct StateButtons {
    bool begin = true;
    bool end = true;
    bool stop = true;
};

// The task's name, or "NULL" when the item names no task.
std::wstring NameLine(const ReminderItem& item);
// Empty when the item names no task; "M月D日～M月D日 h:mm" with the begin and
// end dates and the moment's time when both dates are set, else "M月D日
// h:mm" of the moment. Parts that cannot be read print as -1.
std::wstring DateLine(const ReminderItem& item);

// The item's task in the document (null without a task id or when it is
// gone).
CTask* FindReminderTask(CVornDoc& doc, const ReminderItem& item);
// All enabled when the task is not found; all disabled for a task whose
// reminder cannot be edited (folder, read-only, recycle bin) or that is
// finished; otherwise "begin" disabled once the task has an actual begin.
StateButtons ButtonStates(CVornDoc& doc, const ReminderItem& item);
// Whether the edit is allowed on the task now (the rule of ButtonStates).
bool MayEdit(CVornDoc& doc, CTask& task, StateEdit edit);

// Looks the task up again and, when the edit is still allowed, sets the
// date to today of the task's calendar as one undo step, leaving the
// selection empty, and announces the change (tasks modified with hint -1,
// then selection changed, both from `sender`). False, nothing changed, when
// the task is gone or the edit is not allowed.
bool ApplyStateEdit(CVornDoc& doc, const ReminderItem& item, StateEdit edit, const void* sender);

} // namespace reminder
