// Merge of two copies of one task file, task by task and keyed by task id:
// the newer version of a task wins, tasks the other copy deleted after our
// last change go, tasks only the other copy has are created, and each folder
// takes the other copy's child order with our additional children kept behind
// their predecessors. The deletion maps and access logs of the two per-file
// records are joined. Only our tree and our record change, and every task is
// noted with the document before it changes.
#pragma once

#include "foundation/base/DateValue.h"
#include "foundation/base/Guid.h"
#include "model/OpenFileInfo.h"
#include "model/Task.h"
#include "model/TaskFile.h"

#include <deque>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// What a merge needs of the document that holds our copy.
class TaskMergeDocument {
public:
    virtual ~TaskMergeDocument() = default;
    // Records the task's state before a change (for undo) and marks it dirty.
    virtual void NoteTaskChange(CTask* task) = 0;
    // Creates a task in the folder; an empty handle when none was made.
    virtual TaskPtr NewTask(CTask* folder) = 0;
    // Asks for the download of one of the task's attachments.
    virtual bool ReqTaskAttachmentDownload(int index, CTask* task, bool force, bool overwrite) = 0;
};

namespace merge {

// One task id of a copy: the task, or for a deletion no task and the moment
// of the deletion.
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

// The records of one copy in walking order, with a map by id and a cursor.
class MergeTaskList {
public:
    // The whole tree in pre-order, root first, then the deletion entries
    // whose ids the tree does not hold; the cursor on the first record.
    void Build(CTask* root, const OpenFileInfo& info);
    // Appends a record made from the task and maps its id to it.
    MergeTaskInfoPtr Add(CTask* task);
    MergeTaskInfoPtr Find(const GUID& id) const;
    MergeTaskInfoPtr Current() const;
    MergeTaskInfoPtr Next();

    size_t Size() const { return records_ ? records_->size() : 0; }
    MergeTaskInfoPtr At(size_t index) const;
    const GUID& IdAt(size_t index) const { return (*records_)[index].id; }
    // Starts fetching the table slot of the id (a later Find waits less).
    void Prefetch(const GUID& id) const;

private:
    MergeTaskInfo& NewRecord();
    MergeTaskInfoPtr Handle(uint32_t position) const;
    void Index(uint32_t position);
    void Index(uint32_t position, uint64_t hash);
    // Room for `count` records at most half full.
    void Reserve(size_t count);

    // The records in walking order, in one block of stable addresses that
    // every handle shares, so a large file costs no allocation per task.
    std::shared_ptr<std::deque<MergeTaskInfo>> records_;
    // Open-addressing table of ids: per slot the upper half of the id's hash
    // and the record's position + 1 (0 = empty), eight bytes, so that the
    // table of a large file stays small; nothing depends on the order of
    // the ids.
    std::vector<uint64_t> slots_;
    uint64_t seed_ = 0;
    size_t cursor_ = 0;
};

} // namespace merge

class CTaskFileMerger {
public:
    virtual ~CTaskFileMerger() = default;

    // Merges their copy (root and record) into ours. False when nothing was
    // merged: the two records carry the same save moment, or a root is
    // missing; true otherwise, whether or not a task changed.
    bool Merge(CTask* ourRoot, OpenFileInfo& ours, CTask* theirRoot, const OpenFileInfo& theirs,
               TaskMergeDocument& document);
    // The same for two files: theirs (read from disk or the server) into ours.
    bool Merge(CTaskFile& ours, const CTaskFile& theirs, TaskMergeDocument& document);
};

// The whole data record of the source, id included; `ms` becomes the larger.
void CopyTaskData(CTask& target, const CTask& source);
// Their deletion entries join ours; the later moment wins.
void MergeDeletions(OpenFileInfo& ours, const OpenFileInfo& theirs);
// Their access-log entries join ours; an entry with a later `mt` replaces ours whole.
void MergeAccessLog(OpenFileInfo& ours, const OpenFileInfo& theirs);
