// The records of one copy in a merge in walking order, with a table by id
// and a cursor. The merge uses it when an id repeats within a copy, where
// the answer of a lookup depends on the records added so far.
#pragma once

#include "model/MergeTaskInfo.h"
#include "model/OpenFileInfo.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class CTask;

namespace merge {

class MergeTaskList {
public:
    // The whole tree in pre-order, root first, then the deletion entries
    // whose ids the tree does not hold; the cursor on the first record.
    void Build(CTask* root, const OpenFileInfo& info);
    // Appends a record made from the task and maps its id to it (a later
    // record of an id hides the earlier).
    MergeTaskInfoPtr Add(CTask* task);
    MergeTaskInfoPtr Find(const GUID& id) const;
    MergeTaskInfoPtr Current() const;
    MergeTaskInfoPtr Next();

    size_t Size() const { return records_ ? records_->size() : 0; }
    MergeTaskInfoPtr At(size_t index) const;
    const GUID& IdAt(size_t index) const { return (*records_)[index].id; }
    // The record itself, for walks that hold no handle (index below Size()).
    const MergeTaskInfo& Record(size_t index) const { return (*records_)[index]; }
    // The record of the id, null when none; valid while the list lives.
    const MergeTaskInfo* FindRecord(const GUID& id) const;
    // Starts fetching the table slot of the id (a later Find waits less).
    void Prefetch(const GUID& id) const;

private:
    MergeTaskInfo& NewRecord();
    MergeTaskInfoPtr Handle(uint32_t position) const;
    // The record's position + 1, 0 when the id has none.
    uint32_t FindPosition(const GUID& id) const;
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
