#include "document/TaskSnapshot.h"

#include <memory>

namespace {

// Every stored field, exactly: the change counter `ms` included (TASK's own
// assignment keeps the larger counter, which an image must not do), and the
// calendar as a copy of its own so that later edits of the task do not reach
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
    CopyData(data, *task);
    task->parent = parent;
    task->children = children;
    task->Touch();
}
