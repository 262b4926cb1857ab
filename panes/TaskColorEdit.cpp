/*
 * Reports whether the single selected task has colours or an icon of its own, and lets the user
 * edit them. The edit copies the task's values into a record, hands that to the dialog, and writes
 * back only after checking the selection again and finding a difference. Both functions refuse any
 * selection but exactly one task.
 */
#include "panes/TaskColorEdit.h"

#include "document/DocChange.h"
#include "panes/PageDialogs.h"

#include "document/VornDoc.h"
#include "foundation/app/AppMessages.h"
#include "model/Task.h"

namespace {

// An RGB value fills the low 24 bits, so a set black, 0x1000000, stays distinct from 0.
constexpr uint32_t kColorSet = 0x1000000u;

} // namespace

bool SelectedTaskHasOwnColor(const CVornDoc& doc)
{
    if (doc.selection.size() != 1)
        return false;
    const CTask* task = doc.selection.front();
    return task->color >= kColorSet || task->bgcolor >= kColorSet || task->icon_index != -1;
}

bool EditSelectedTaskColor(CVornDoc& doc)
{
    if (doc.selection.size() != 1 || !doc.CanEditProperties())
        return false;
    CTask* task = doc.selection.front();
    TaskColorValues values;
    values.color = task->color;
    values.bgcolor = task->bgcolor;
    values.color_while_open = task->color_active && !task->folder;
    values.folder = task->folder;
    values.icon = task->icon_index;
    if (!GetPageDialogs().EditTaskColor(values))
        return false;
    // The dialog may have run a modal loop: the selection is asked again.
    if (doc.selection.size() != 1 || doc.selection.front() != task || doc.IsTaskReadOnly(task))
        return false;
    const int32_t icon = values.icon >= 1 ? values.icon : -1;
    if (values.color == task->color && values.bgcolor == task->bgcolor &&
        values.color_while_open == task->color_active && icon == task->icon_index)
        return false;
    // NoteTaskChange comes before the first write, while the task still holds its old values.
    doc.NoteTaskChange(task);
    task->color = values.color;
    task->bgcolor = values.bgcolor;
    task->color_active = values.color_while_open;
    task->icon_index = icon;
    task->SetDirty();
    doc.CommitTaskChange();
    AnnounceTasksChanged();
    return true;
}
