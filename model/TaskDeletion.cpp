// What a task leaves in its file's record when it is deleted.
#include "model/Task.h"

#include "model/OpenFileInfo.h"

#include <vector>

void CTask::RecordDeletion(OpenFileInfo& record, const DateValue& moment)
{
    std::vector<const CTask*> pending{this};
    while (!pending.empty()) {
        const CTask* task = pending.back();
        pending.pop_back();
        if (record.known_ids.count(task->id))
            record.deletions[task->id] = moment;
        for (const TaskPtr& child : task->children)
            pending.push_back(child.get());
    }
}
