#include "model/MergeTaskInfo.h"

#include "model/MergeRecords.h"
#include "model/Task.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace merge {

namespace {

TaskRecordKeyWriter g_record_key_writer = nullptr;

// The difference a - b in seconds, rounded half away from zero.
long long SecondsBetween(const DateValue& a, const DateValue& b)
{
    return std::llround((a - b) * 86400.0);
}

// The moment in the whole seconds (UTC) that the task file keeps: a version
// in memory and the same version read back from its file give one value.
long long StoredSeconds(const DateValue& local, int bias)
{
    const DateValue utc = local + bias / 1440.0;
    CivilDateTime c;
    if (!utc.GetCivil(c))
        return 0;
    return ((((static_cast<long long>(c.year) * 100 + c.month) * 100 + c.day) * 100 + c.hour) * 100 + c.minute) *
               100 +
           c.second;
}

// True when the two moments lie more than two seconds apart in the range
// where the whole seconds the file keeps rise with the value: their stored
// seconds then differ, in the order of the values (`earlier`: a before b).
// Spares the two calendar conversions for a version changed on one side.
bool ApartInStoredSeconds(const DateValue& a, const DateValue& b, int bias, bool& earlier)
{
    // 1899-12-30 up to 9999-12-31; before it a value's time of day runs
    // backwards, after it no moment is stored.
    constexpr double kFirst = 0.0;
    constexpr double kLast = 2958465.0;
    const double x = (a + bias / 1440.0).Value();
    const double y = (b + bias / 1440.0).Value();
    if (!(x >= kFirst && x < kLast && y >= kFirst && y < kLast))
        return false;
    if (std::fabs(x - y) * 86400.0 <= 2.0)
        return false;
    earlier = x < y;
    return true;
}

bool SameBits(const DateValue& a, const DateValue& b)
{
    return a.GetStatus() == b.GetStatus() && std::bit_cast<uint64_t>(a.Value()) == std::bit_cast<uint64_t>(b.Value());
}

std::string RecordKey(const CTask& task, int bias)
{
    return g_record_key_writer ? g_record_key_writer(task, bias) : TaskRecordKey(task, bias);
}

} // namespace

bool IsUntouchedGenerated(const CTask& task) { return task.res_auto && task.ms == 0; }

bool DeletedAtOrAfter(const DateValue& deletedAt, const DateValue& changedAt, int standardBiasMinutes)
{
    if (!deletedAt.IsValid() || !changedAt.IsValid())
        return false;
    bool earlier = false;
    if (ApartInStoredSeconds(deletedAt, changedAt, standardBiasMinutes, earlier))
        return !earlier;
    return StoredSeconds(deletedAt, standardBiasMinutes) >= StoredSeconds(changedAt, standardBiasMinutes);
}

bool MergeTaskInfo::IsOlderThan(const MergeTaskInfo& ours, const MergeTaskInfo& theirs, int standardBiasMinutes)
{
    // A made task carries no moment of its own (it is stamped by its first
    // change): its moment says nothing against an edit or a deletion.
    const bool oursUntouched = ours.task && IsUntouchedGenerated(*ours.task);
    const bool theirsUntouched = theirs.task && IsUntouchedGenerated(*theirs.task);
    if (oursUntouched != theirsUntouched)
        return oursUntouched;
    // A deletion against a change: one stored second goes to the deletion.
    if (ours.task && !theirs.task)
        return DeletedAtOrAfter(theirs.mt, ours.mt, standardBiasMinutes);
    if (!ours.task && theirs.task)
        return ours.mt.IsValid() && theirs.mt.IsValid() && !DeletedAtOrAfter(ours.mt, theirs.mt, standardBiasMinutes);
    if (ours.task && theirs.task) {
        if (ours.task->ms != theirs.task->ms) {
            const long long seconds = SecondsBetween(ours.mt, theirs.mt);
            if (std::llabs(seconds) <= 30 && std::abs(ours.task->ms - theirs.task->ms) <= 64)
                return ours.task->ms < theirs.task->ms;
        }
        // One revision changed on two computers (or counters far apart):
        // the later change wins, and the same second is decided by the
        // records themselves, the same way on both sides. Without the tie
        // rule each side would keep its own version on every later save.
        if (ours.mt.IsValid() && theirs.mt.IsValid()) {
            if (!SameBits(ours.mt, theirs.mt)) {
                bool earlier = false;
                if (ApartInStoredSeconds(ours.mt, theirs.mt, standardBiasMinutes, earlier))
                    return earlier;
                const long long a = StoredSeconds(ours.mt, standardBiasMinutes);
                const long long b = StoredSeconds(theirs.mt, standardBiasMinutes);
                if (a != b)
                    return a < b;
            }
            // Most versions met here are one and the same on both sides:
            // equal records order neither first, and need not be written.
            if (SameTaskRecord(*ours.task, *theirs.task, standardBiasMinutes))
                return false;
            return RecordKey(*ours.task, standardBiasMinutes) < RecordKey(*theirs.task, standardBiasMinutes);
        }
    }
    return ours.mt < theirs.mt;
}

bool MergeTaskInfo::IsOlderThan(const MergeTaskInfo& ours, const MergeTaskInfo& theirs)
{
    return IsOlderThan(ours, theirs, StandardBiasMinutes());
}

bool MergeTaskInfo::IsOlderThanTask(const MergeTaskInfo& ours, const CTask* theirs, int standardBiasMinutes)
{
    if (!theirs)
        return false;
    MergeTaskInfo other;
    other.id = theirs->id;
    other.task = const_cast<CTask*>(theirs);
    other.mt = theirs->mt;
    return IsOlderThan(ours, other, standardBiasMinutes);
}

bool MergeTaskInfo::IsOlderThanTask(const MergeTaskInfo& ours, const CTask* theirs)
{
    return IsOlderThanTask(ours, theirs, StandardBiasMinutes());
}

bool SameVersion(const DateValue& mtA, int32_t msA, const DateValue& mtB, int32_t msB, int standardBiasMinutes)
{
    if (msA != msB || mtA.GetStatus() != mtB.GetStatus())
        return false;
    if (!mtA.IsValid())
        return true;
    return SameBits(mtA, mtB) ||
           StoredSeconds(mtA, standardBiasMinutes) == StoredSeconds(mtB, standardBiasMinutes);
}

bool SameContent(const CTask& a, const CTask& b, int standardBiasMinutes)
{
    TaskPtr aligned = CTask::Create();
    CopyTaskData(*aligned, b);
    aligned->mt = a.mt;
    aligned->ct = a.ct;
    aligned->ms = a.ms;
    return TaskRecordKey(*aligned, standardBiasMinutes) == TaskRecordKey(a, standardBiasMinutes);
}

TaskRecordKeyWriter SetTaskRecordKeyWriterForTests(TaskRecordKeyWriter writer)
{
    const TaskRecordKeyWriter previous = g_record_key_writer;
    g_record_key_writer = writer;
    return previous;
}

} // namespace merge
