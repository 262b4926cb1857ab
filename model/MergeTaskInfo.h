// One task id of a copy in a merge: the task, or for a deletion entry no task
// and the moment of the deletion; and which of two versions is the newer.
#pragma once

#include "foundation/base/DateValue.h"
#include "foundation/base/Guid.h"

#include <cstdint>
#include <memory>
#include <string>

class CTask;

namespace merge {

struct MergeTaskInfo {
    GUID id = GUID_NULL;
    CTask* task = nullptr;
    DateValue mt = DateValue::Null();

    // True when our version is the older one. A task a recurring rule made
    // that nobody has changed since (see IsUntouchedGenerated) is older than
    // any other version of it, a deletion included: another program makes
    // the same task under the same id, and its making is no change. Else,
    // within 30 seconds and 64
    // revisions of each other a smaller revision counter is older; otherwise
    // (also for two edits of one revision) the earlier `mt` in the whole
    // seconds the file keeps, and for one second the smaller of the two
    // versions' written records. A deletion against a change of the task
    // goes by DeletedAtOrAfter: the change is older unless it lies in a
    // later stored second. Two computers that merge the same two
    // versions, each with its own as ours, so always keep the same one.
    // `standardBiasMinutes` is the zone's bias the file is written with,
    // taken once by a caller that compares many versions.
    static bool IsOlderThan(const MergeTaskInfo& ours, const MergeTaskInfo& theirs, int standardBiasMinutes);
    static bool IsOlderThan(const MergeTaskInfo& ours, const MergeTaskInfo& theirs);
    // The same against a task of theirs; false for a missing task.
    static bool IsOlderThanTask(const MergeTaskInfo& ours, const CTask* theirs, int standardBiasMinutes);
    static bool IsOlderThanTask(const MergeTaskInfo& ours, const CTask* theirs);
};

// Whether a deletion made at `deletedAt` holds against a change of the task
// made at `changedAt`: the deletion lies in the same or a later second of
// those the task file keeps (whole seconds in UTC, as the file is written
// with the zone's `standardBiasMinutes`). One program holds its own moment
// with fractions of a second and reads the other's from the file, so only
// the stored seconds order the two alike on both sides; within one second
// the deletion wins on both, as a program that deleted the version it had
// just read must stay so. False when either moment is not valid.
bool DeletedAtOrAfter(const DateValue& deletedAt, const DateValue& changedAt, int standardBiasMinutes);

// A task a recurring rule made that has not been changed since: no change
// has stamped it (its revision counter is still 0). The same task made by
// another program under the same id holds nothing of a user's.
bool IsUntouchedGenerated(const CTask& task);

// The same version of a task: the same revision counter and the same moment
// in the whole seconds the file keeps (or neither has a moment), as a
// version in memory and the same version read back from its file are.
bool SameVersion(const DateValue& mtA, int32_t msA, const DateValue& mtB, int32_t msB, int standardBiasMinutes);
// The two tasks' records are the same but for their moments and revision
// counters: two versions made by the same change.
bool SameContent(const CTask& a, const CTask& b, int standardBiasMinutes);

// The bytes of the task's own record (no children) as the task file writes
// it: a stable order between two versions of one task.
std::string TaskRecordKey(const CTask& task, int standardBiasMinutes);
std::string TaskRecordKey(const CTask& task);
// True only when the two tasks' records are the same bytes (TaskRecordKey of
// both with this bias): every attribute the record holds compares equal in
// its written form. False may also mean "not known without writing them".
bool SameTaskRecord(const CTask& a, const CTask& b, int standardBiasMinutes);

// Tests replace how the merge writes a record to compare two versions (null:
// TaskRecordKey), to see when it does; the previous one comes back.
using TaskRecordKeyWriter = std::string (*)(const CTask& task, int standardBiasMinutes);
TaskRecordKeyWriter SetTaskRecordKeyWriterForTests(TaskRecordKeyWriter writer);

using MergeTaskInfoPtr = std::shared_ptr<MergeTaskInfo>;

} // namespace merge
