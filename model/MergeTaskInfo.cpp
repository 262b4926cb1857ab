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

// The moment in the whole seconds (UTC) that the task file keeps: a version
// in memory and the same version read back from its file give one value.
long long StoredSeconds(const DateValue& local)
{
    const DateValue utc = local + StandardBiasMinutes() / 1440.0;
    CivilDateTime c;
    if (!utc.GetCivil(c))
        return 0;
    return ((((static_cast<long long>(c.year) * 100 + c.month) * 100 + c.day) * 100 + c.hour) * 100 + c.minute) *
               100 +
           c.second;
}

} // namespace

bool MergeTaskInfo::IsOlderThan(const MergeTaskInfo& ours, const MergeTaskInfo& theirs)
{
    if (ours.task && theirs.task) {
        const long long seconds = SecondsBetween(ours.mt, theirs.mt);
        if (std::llabs(seconds) <= 30 && std::abs(ours.task->ms - theirs.task->ms) <= 64 &&
            ours.task->ms != theirs.task->ms)
            return ours.task->ms < theirs.task->ms;
        // One revision changed on two computers (or counters far apart):
        // the later change wins, and the same second is decided by the
        // records themselves, the same way on both sides. Without the tie
        // rule each side would keep its own version on every later save.
        if (ours.mt.IsValid() && theirs.mt.IsValid()) {
            const long long a = StoredSeconds(ours.mt);
            const long long b = StoredSeconds(theirs.mt);
            if (a != b)
                return a < b;
            return TaskRecordKey(*ours.task) < TaskRecordKey(*theirs.task);
        }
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
