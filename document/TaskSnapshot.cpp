#include "document/TaskSnapshot.h"

#include <memory>

namespace {

// Every stored field, exactly (TASK's own assignment would keep the larger
// revision counter `ms`), and the calendar as a copy of its own so that later edits of the task do not reach
// into the image.
void CopyData(const TASK_BASE& from, TASK_BASE& to)
{
    to = from;
    to.calendar = from.calendar ? std::make_shared<CCalendar>(*from.calendar) : nullptr;
}

} // namespace

TaskSnapshot::TaskSnapshot(CTask* task)
    : parent_handle(task->parent), task_handle(task), parent(task->parent), children(task->children)
{
    CopyData(*task, data);
}

void TaskSnapshot::Restore() const
{
    CTask* task = task_handle.get();
    if (!task)
        return;
    // The revision counter goes on from the task's current value, so the
    // restored task differs from both ends of the change for a merge.
    const int32_t revision = task->ms;
    CopyData(data, *task);
    task->ms = revision;
    task->parent = parent;
    task->children = children;
    task->Touch();
}
