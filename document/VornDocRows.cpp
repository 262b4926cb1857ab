// CVornDoc: what the views and panes show: the rows of the task list, the
// flat task and file lists, the selected subtrees and the due reminders.
#include "document/VornDoc.h"

#include "document/ProgramState.h"
#include "model/Calendar.h"

#include <algorithm>

namespace {

// Rows are reserved in steps of this many.
constexpr uint32_t kRowReservationStep = 512;
constexpr uint32_t kInitialRowMark = kRowReservationStep - 1;

// The largest number of tasks or rows seen in this run; it only grows.
uint32_t g_rowHighWaterMark = kInitialRowMark;

void RaiseRowMark(size_t count)
{
    if (count > g_rowHighWaterMark)
        g_rowHighWaterMark = static_cast<uint32_t>(std::min<size_t>(count, UINT32_MAX));
}

// Sets the flag of the last direct child of every folder within the
// folder's block of rows. A row's count is the number of rows of its
// subtree right after it, so the direct children of row i are found by
// skipping from child to child over their blocks: one step per child.
void MarkLastChildren(std::vector<TaskRow>& rows)
{
    const size_t n = rows.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        const CTask* folder = rows[i].task;
        if (!folder->folder || rows[i].count <= 0)
            continue;
        const size_t blockEnd = std::min(n, i + 1 + static_cast<size_t>(rows[i].count));
        size_t last = 0;
        for (size_t j = i + 1; j < blockEnd; j += 1 + static_cast<size_t>(std::max(rows[j].count, 0))) {
            if (rows[j].task->parent == folder)
                last = j;
        }
        if (last != 0)
            rows[last].flag = true;
    }
}

} // namespace

uint32_t CVornDoc::GetRowHighWaterMark() { return g_rowHighWaterMark; }

void CVornDoc::ResetRowHighWaterMarkForTests() { g_rowHighWaterMark = kInitialRowMark; }

void CVornDoc::GetViewRows(TaskRowList& rows)
{
    RaiseRowMark(GetTaskCache().size());
    rows.rows.clear();
    rows.rows.reserve((static_cast<size_t>(g_rowHighWaterMark) / kRowReservationStep + 1) * kRowReservationStep);
    // Collecting runs filter tests; a handle keeps each node alive through
    // its own collection.
    const std::vector<TaskPtr> topLevel = root->children;
    for (const TaskPtr& node : topLevel) {
        rows.top_level = true;
        rows.calendar = GetCalendar(node.get(), false);
        node->CollectRows(rows);
    }
    MarkLastChildren(rows.rows);
    RaiseRowMark(rows.rows.size());
}

bool CVornDoc::GetTaskList(std::vector<CTask*>& list)
{
    const std::vector<CTask*>& cache = GetTaskCache();
    if (&list != &cache)
        list = cache;
    return true;
}

bool CVornDoc::GetFileList(std::vector<CTask*>& list)
{
    list.clear();
    const CTask* bin = FindTaskByType(L"recycler");
    for (const TaskPtr& child : root->children)
        if (child.get() != bin)
            list.push_back(child.get());
    return true;
}

bool CVornDoc::GetSelectedTaskTree(std::vector<CTask*>& list)
{
    list.clear();
    for (CTask* task : selection) {
        list.push_back(task);
        if (!task->open)
            continue;
        for (const TaskPtr& child : task->children)
            child->CollectTasks(list, true);
    }
    return !list.empty();
}

bool CVornDoc::GetDueReminders(std::vector<ReminderItem>& list, const DateValue& from, const DateValue& to)
{
    list.clear();
    if (!IsProgramReady())
        return false;
    const CCalendar* current = GetCalendar(nullptr, false);
    const DateValue fallback = current ? current->GetToday() : DateValue::Null();
    const bool building = reminder_cache.empty();
    // Building reads task_cache and fills reminder_cache; neither changes
    // under the walk otherwise.
    const std::vector<CTask*>& source = building ? GetTaskCache() : reminder_cache;
    const bool bounded = from.IsValid() && to.IsValid();
    for (CTask* task : source) {
        if (!task->reminder.on || !task->IsOpenByActual())
            continue;
        if (building)
            reminder_cache.push_back(task);
        if (!bounded)
            continue;
        const DateValue moment = task->GetReminderDate(fallback, GetCalendar(task, false));
        if (!moment.IsValid() || !(from <= moment) || !(moment < to))
            continue;
        ReminderItem item;
        item.ref.task_id = task->id;
        if (const CTask* file = GetFileNode(task))
            item.ref.file_id = file->id;
        item.name = task->name;
        item.moment = moment;
        list.push_back(std::move(item));
    }
    return !list.empty();
}
