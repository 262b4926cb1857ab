// CVornDoc: the texts of a task's data columns and which columns are shown.
#include "document/VornDoc.h"

#include "model/Calendar.h"
#include "model/DisplayTemplates.h"

#include <algorithm>

namespace {

constexpr int kColumnCount = 22;
constexpr int kStatusColumn = 1;

bool HasBeforeImage(const UndoRecord& change, const CTask* task)
{
    return std::any_of(change.before_images.begin(), change.before_images.end(),
                       [task](const TaskSnapshot& image) { return image.GetTask() == task; });
}

} // namespace

bool CVornDoc::GetColumnText(std::wstring& out, int column, CTask* task)
{
    if (!task)
        return false;
    out.clear();
    if (column == 0) {
        out = task->name;
    } else if (column == kStatusColumn) {
        out = task->GetUserValue(0);
        if (out.empty()) {
            CCalendar* calendar = GetCalendar(task, false);
            const TaskState state =
                calendar ? calendar->GetTaskStateWithWait(task) : CCalendar::ForTask(*task).GetTaskStateWithWait(task);
            // The waiting codes show no word in the column (the templates
            // say "待機" for them).
            if (state != kTaskStateWaitingLate && state != kTaskStateWaiting)
                out = GetStateWord(state);
        }
    } else if (column > 0) {
        out = task->GetUserValue(column - 1);
    }
    return !out.empty();
}

bool CVornDoc::SetColumnText(int column, CTask* task, const std::wstring& text)
{
    if (!task || column < 0 || column >= kColumnCount)
        return false;
    // The text the cell holds already changes nothing: nothing is noted or
    // marked, so the caller records no step and the task no new version.
    if ((column == 0 ? task->name : task->GetUserValue(column - 1)) == text)
        return false;
    if (auto_note && !HasBeforeImage(pending_change, task))
        NoteTaskChange(task);
    if (column == 0) {
        task->name = text;
        task->dirty = true;
    } else {
        task->SetUserValue(column - 1, text);
    }
    return true;
}

void CVornDoc::SetColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= kColumnCount)
        return;
    visible_columns.set(static_cast<size_t>(column), visible);
}

int CVornDoc::GetVisibleColumn(int position) const
{
    if (position <= 0)
        return 0;
    int rank = 0;
    for (int column = 0; column < kColumnCount; ++column) {
        if (!visible_columns.test(static_cast<size_t>(column)))
            continue;
        if (rank == position)
            return column;
        ++rank;
    }
    return 0;
}

bool CVornDoc::IsColumnReadOnly(CTask* task, int column) { return IsTaskReadOnly(task) || column == kStatusColumn; }
