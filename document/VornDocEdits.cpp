// CVornDoc: the setters of a task's plan, actual, check, stop and reminder
// values, which keep the task's dates consistent with each other.
#include "document/VornDoc.h"

#include "document/DocumentLog.h"

namespace {

// Set: valid and not 0.
bool IsSet(const DateValue& date) { return IsDateSet(date); }

// Equal: both valid and less than half a second apart, or both null.
bool IsSameDate(const DateValue& a, const DateValue& b)
{
    if (a.IsValid() && b.IsValid())
        return a == b;
    return a.IsNull() && b.IsNull();
}

// Both valid and a earlier than b.
bool IsEarlier(const DateValue& a, const DateValue& b) { return a < b; }

// A null date only changes the field's status; the value stays.
void Assign(DateValue& field, const DateValue& date)
{
    if (date.IsNull())
        field.SetStatus(DateValue::null);
    else
        field = date;
}

void MakeNull(DateValue& field) { field.SetStatus(DateValue::null); }

void Assign(DateSpan& field, const DateSpan& length)
{
    if (length.status == DateValue::null)
        field.status = DateValue::null;
    else
        field = length;
}

void MakeNull(DateSpan& field) { field.status = DateValue::null; }

// The toggle: a field already set becomes null instead of the date.
DateValue Toggled(const DateValue& field, const DateValue& date, bool toggle)
{
    return toggle && IsSet(field) ? DateValue::Null() : date;
}

} // namespace

// ---- the common steps --------------------------------------------------------------------

namespace {

// The task a setter works on: the given one, else the first selected one;
// null when there is none or it may not be edited. With autoNote the task is
// noted once while the document's auto_note is set.
CTask* EditTarget(CVornDoc& doc, CTask* task, bool autoNote)
{
    if (!task)
        task = doc.GetSelectedTask();
    // The rights hold in the setter itself: a read-only task (its file, an
    // owner restriction, the bin) is never changed, whatever enabled the
    // command that got here.
    if (!task || doc.IsTaskReadOnly(task))
        return nullptr;
    if (autoNote && doc.auto_note) {
        bool noted = false;
        for (const TaskSnapshot& image : doc.pending_change.before_images)
            if (image.GetTask() == task) {
                noted = true;
                break;
            }
        if (!noted)
            doc.NoteTaskChange(task);
    }
    return task;
}

} // namespace

bool CVornDoc::SetTaskCheck(CTask* task, bool set)
{
    task = EditTarget(*this, task, true);
    if (!task)
        return false;
    if (set)
        task->check = DateValue::Now();
    else
        MakeNull(task->check);
    task->dirty = true;
    return true;
}

bool CVornDoc::StampTaskActual(const DateValue& date, CTask* task)
{
    task = EditTarget(*this, task, true);
    if (!task)
        return false;
    if (!IsSet(task->begin_act))
        return SetTaskBeginAct(date, false, task);
    if (!IsSet(task->end_act))
        return SetTaskEndAct(date, false, task);
    SetTaskBeginAct(DateValue::Null(), false, task);
    return SetTaskEndAct(DateValue::Null(), false, task);
}

bool CVornDoc::SetTaskPlan(const DateValue& date, CTask* task)
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::SetTaskPlan");
    task = EditTarget(*this, task, false);
    if (!task)
        return false;
    if (task->len.IsValid()) {
        // A length fixes the plan's span: the click moves or clears the begin.
        if (IsSameDate(date, task->begin))
            MakeNull(task->begin);
        else
            Assign(task->begin, date);
    } else if (IsSet(task->begin) && IsSameDate(date, task->begin)) {
        MakeNull(task->begin);
        MakeNull(task->end);
    } else if (IsSet(task->end) && IsSameDate(date, task->end)) {
        MakeNull(task->begin);
        MakeNull(task->end);
    } else if (IsSet(task->begin)) {
        if (IsEarlier(date, task->begin))
            Assign(task->begin, date);
        else if (IsEarlier(task->begin, date))
            Assign(task->end, date);
    } else if (!IsSet(task->end)) {
        Assign(task->begin, date);
        Assign(task->end, date);
    } else {
        return true; // only an end, and another day: nothing changes
    }
    task->dirty = true;
    return true;
}

// The plan setters below take the three flags once, right after the
// assignment, and then apply every rule that holds, in the order written.
// Where two rules meet (a begin, an end and a length all set with the end
// before the begin), both apply: the length is dropped first, then the other
// date follows the one just set, so the plan ends as one day and never with
// its end before its begin.

bool CVornDoc::SetTaskBegin(const DateValue& date, CTask* task)
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::SetTaskBegin");
    {
        ScopeTrace step(DocumentLog(), "CVornDoc::OpChangeTaskPlan");
    }
    task = EditTarget(*this, task, true);
    if (!task)
        return false;
    Assign(task->begin, date);
    const bool b = IsSet(task->begin);
    const bool e = IsSet(task->end);
    const bool l = task->len.IsValid();
    if (b && e && l)
        MakeNull(task->len);
    if (b && !e && !l)
        Assign(task->end, date);
    if (b && e && IsEarlier(task->end, task->begin))
        task->end = task->begin;
    if (!b && e && !l)
        MakeNull(task->end);
    task->dirty = true;
    return true;
}

bool CVornDoc::SetTaskEnd(const DateValue& date, CTask* task)
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::SetTaskEnd");
    {
        ScopeTrace step(DocumentLog(), "CVornDoc::OpChangeTaskPlan");
    }
    task = EditTarget(*this, task, true);
    if (!task)
        return false;
    Assign(task->end, date);
    const bool b = IsSet(task->begin);
    const bool e = IsSet(task->end);
    const bool l = task->len.IsValid();
    if (b && e && l)
        MakeNull(task->len);
    if (b && e && IsEarlier(task->end, task->begin))
        task->begin = task->end;
    if (b && !e && !l)
        MakeNull(task->begin);
    if (!b && e && !l)
        Assign(task->begin, date);
    task->dirty = true;
    return true;
}

bool CVornDoc::SetTaskLen(const DateSpan& length, CTask* task)
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::SetTaskLen");
    {
        ScopeTrace step(DocumentLog(), "CVornDoc::OpChangeTaskPlan");
    }
    task = EditTarget(*this, task, true);
    if (!task)
        return false;
    Assign(task->len, length);
    const bool b = IsSet(task->begin);
    const bool e = IsSet(task->end);
    const bool l = task->len.IsValid();
    if (b && e && l)
        MakeNull(task->end); // the plan is begin + length now
    if (b && !e && !l)
        MakeNull(task->begin);
    if (!b && e && !l)
        MakeNull(task->end);
    task->dirty = true;
    return true;
}

bool CVornDoc::SetTaskBeginAct(const DateValue& date, bool toggle, CTask* task)
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::SetTaskBeginAct");
    task = EditTarget(*this, task, true);
    if (!task)
        return false;
    Assign(task->begin_act, Toggled(task->begin_act, date, toggle));
    if (IsSet(task->begin_act)) {
        MakeNull(task->stop);
        if (IsSet(task->end_act) && IsEarlier(task->end_act, task->begin_act))
            task->end_act = task->begin_act;
    } else if (IsSet(task->end_act)) {
        MakeNull(task->end_act);
    }
    task->dirty = true;
    return true;
}

bool CVornDoc::SetTaskEndAct(const DateValue& date, bool toggle, CTask* task)
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::SetTaskEndAct");
    task = EditTarget(*this, task, true);
    if (!task)
        return false;
    Assign(task->end_act, Toggled(task->end_act, date, toggle));
    if (IsSet(task->begin_act)) {
        if (IsSet(task->end_act) && IsEarlier(task->end_act, task->begin_act))
            task->begin_act = task->end_act;
    } else if (IsSet(task->end_act)) {
        task->begin_act = task->end_act;
    }
    task->dirty = true;
    return true;
}

bool CVornDoc::SetTaskStop(const DateValue& date, bool toggle, CTask* task)
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::SetTaskStop");
    task = EditTarget(*this, task, true);
    if (!task)
        return false;
    Assign(task->stop, Toggled(task->stop, date, toggle));
    if (IsSet(task->stop)) {
        if (IsSet(task->begin_act) && IsEarlier(task->stop, task->begin_act))
            task->begin_act = task->stop;
        if (IsSet(task->end_act) && IsEarlier(task->end_act, task->stop))
            task->end_act = task->stop;
    }
    task->dirty = true;
    return true;
}

bool CVornDoc::SetTaskReminder(const ReminderTime& reminder, CTask* task)
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::SetTaskReminder");
    task = EditTarget(*this, task, true);
    if (!task)
        return false;
    task->reminder = reminder.on ? reminder : ReminderTime();
    task->dirty = true;
    return true;
}
