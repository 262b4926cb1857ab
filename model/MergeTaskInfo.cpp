#include "model/MergeTaskInfo.h"

#include "model/Task.h"

#include <cmath>
#include <cstdlib>

namespace merge {

namespace {

// The difference a - b in seconds, rounded half away from zero.
long long SecondsBetween(const DateValue& a, const DateValue& b)
{
    return std::llround((a - b) * 86400.0);
}

} // namespace

bool MergeTaskInfo::IsOlderThan(const MergeTaskInfo& ours, const MergeTaskInfo& theirs)
{
    if (ours.task && theirs.task) {
        const long long seconds = SecondsBetween(ours.mt, theirs.mt);
        if (std::llabs(seconds) <= 30 && std::abs(ours.task->ms - theirs.task->ms) <= 64)
            return ours.task->ms < theirs.task->ms;
    }
    return ours.mt < theirs.mt;
}

bool MergeTaskInfo::IsOlderThanTask(const MergeTaskInfo& ours, const CTask* theirs)
{
    if (!theirs)
        return false;
    MergeTaskInfo other;
    other.id = theirs->id;
    other.task = const_cast<CTask*>(theirs);
    other.mt = theirs->mt;
    return IsOlderThan(ours, other);
}

} // namespace merge
