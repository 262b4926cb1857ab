// The image of one task that the change history keeps: its data record, its
// links, and handles that keep the task, its parent and its children alive as
// long as the image exists. Only one task's record and child list are copied,
// never a subtree.
#pragma once

#include "model/Task.h"

#include <vector>

class TaskSnapshot {
public:
    // The image of the task as it is now. The task must not be null.
    explicit TaskSnapshot(CTask* task);

    // Writes the image back into its task (data, parent, children) and
    // touches it (mt now, dirty cleared). The revision counter `ms` is not
    // taken from the image: it advances from the task's current value, so the
    // restored task differs from both ends of the change.
    void Restore() const;

    CTask* GetTask() const { return task_handle.get(); }

    TaskPtr parent_handle;
    TaskPtr task_handle;
    TASK_BASE data;
    CTask* parent = nullptr;
    std::vector<TaskPtr> children;
};
