// Merge of two copies of one task file, task by task and keyed by task id:
// the newer version of a task wins, tasks the other copy deleted after our
// last change go (what we added below a folder they deleted stays in its
// place, or follows the folder where their copy holds it moved within the
// file; what they added below a folder we deleted stays alike), tasks only
// the other copy has are created, and each folder
// takes the other copy's child order with our additional children kept behind
// their predecessors, unless only we changed that folder's order since the
// copy both grew from (SetBaseOrders): then ours stays, their additional
// children behind their predecessors. The deletion maps and access logs of the two per-file
// records are joined. Only our tree and our record change, and every task is
// noted with the document before it changes; the document also hears of each
// task of ours that took their version and each that they deleted.
#pragma once

#include "model/OpenFileInfo.h"
#include "model/Task.h"
#include "model/TaskFile.h"
#include "model/TaskMergeDocument.h"

#include <cstddef>

class CTaskFileMerger {
public:
    // From this many records (tasks and deletion entries of both copies) on,
    // the merge joins the ids of both copies in cache-sized partitions before
    // it starts; below it, one table of ids per copy fits in the cache and is
    // asked as the merge goes. Both give the same result.
    static constexpr size_t kJoinFrom = 32768;

    explicit CTaskFileMerger(size_t joinFrom = kJoinFrom) : join_from_(joinFrom) {}
    virtual ~CTaskFileMerger() = default;

    // Merges their copy (root and record) into ours. False when nothing was
    // merged: the two records carry the same save moment, or a root is
    // missing; true otherwise, whether or not a task changed. Their tree is
    // only read.
    bool Merge(CTask* ourRoot, OpenFileInfo& ours, CTask* theirRoot, const OpenFileInfo& theirs,
               TaskMergeDocument& document);
    // The same for two files: theirs (read from disk or the server) into ours.
    bool Merge(CTaskFile& ours, const CTaskFile& theirs, TaskMergeDocument& document);

    // The order of each folder's children in the copy both ours and theirs
    // grew from (kept by the caller while merges run; null: unknown, their
    // order is taken as ever). A folder whose order only we changed since
    // keeps ours; one whose order both changed takes theirs, and the
    // document hears of it (TaskMergeDocument::MeetTwoOrders).
    void SetBaseOrders(const FolderOrders* base) { base_orders_ = base; }
    // The order of every folder's children under the root.
    static FolderOrders OrdersOf(const CTask* root);

private:
    size_t join_from_;
    const FolderOrders* base_orders_ = nullptr;
};
