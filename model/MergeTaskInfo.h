// One task id of a copy in a merge: the task, or for a deletion entry no task
// and the moment of the deletion; and which of two versions is the newer.
#pragma once

#include "foundation/base/DateValue.h"
#include "foundation/base/Guid.h"

#include <memory>

class CTask;

namespace merge {

struct MergeTaskInfo {
    GUID id = GUID_NULL;
    CTask* task = nullptr;
    DateValue mt = DateValue::Null();

    // True when our version is the older one: within 30 seconds and 64
    // revisions of each other the revision counter decides, otherwise the
    // earlier `mt`.
    static bool IsOlderThan(const MergeTaskInfo& ours, const MergeTaskInfo& theirs);
    // The same against a task of theirs; false for a missing task.
    static bool IsOlderThanTask(const MergeTaskInfo& ours, const CTask* theirs);
};

using MergeTaskInfoPtr = std::shared_ptr<MergeTaskInfo>;

} // namespace merge
