// The records of both copies of a merge, joined by id once before the merge
// changes anything: each copy's tree in pre-order, root first, then its
// deletion entries, and for every record the other copy's record of the same
// id (a deletion entry counts where its tree does not hold the id). The join partitions the ids by a keyed
// hash and matches one cache-sized partition at a time, so a large file costs
// passes over memory in order instead of a lookup at random per task.
#pragma once

#include "model/BlockArray.h"
#include "model/MergeTaskInfo.h"
#include "model/OpenFileInfo.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

class CTask;

namespace merge {

class MergeTaskJoin {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    // Collects and joins both copies; a deletion entry whose id the tree
    // holds keeps a record that matches nothing. False when the join cannot stand in for
    // lookups made while the merge runs: an id held by two tasks of one tree,
    // a node held by both trees, or their root's id held by one of our tasks
    // other than our root. The caller then merges through MergeTaskList.
    bool Build(CTask* ourRoot, const OpenFileInfo& ours, CTask* theirRoot, const OpenFileInfo& theirs);

    // Our records, the tasks added since included.
    size_t OurSize() const { return ours_.Size() + added_.size(); }
    const MergeTaskInfo& Our(size_t index) const
    {
        return index < ours_.Size() ? ours_[index] : added_[index - ours_.Size()];
    }
    // The position of their record of the id of our record `index`; for our
    // root their root. kNone when they hold the id nowhere.
    uint32_t TheirOf(size_t index) const;

    // The first child of their record lies right after it, and each child's
    // subtree is followed by the next child.
    uint32_t NextSibling(uint32_t position) const { return position + subtree_[position]; }
    const MergeTaskInfo& Their(uint32_t position) const { return theirs_[position]; }
    // Our record of the id of their record at `position`, null when none.
    const MergeTaskInfo* OurOf(uint32_t position) const
    {
        const uint32_t our = our_of_[position];
        return our == kNone ? nullptr : &Our(our);
    }
    // Appends our record for a task made from their record at `position`
    // (the task carries its id). Records returned before stay valid.
    void AddOurs(CTask* task, uint32_t position);

private:
    bool Join();

    BlockArray<MergeTaskInfo> ours_;
    // The records of the tasks the merge added, at stable addresses.
    std::deque<MergeTaskInfo> added_;
    BlockArray<MergeTaskInfo> theirs_;
    // Records of each tree (the deletion entries follow them).
    uint32_t our_tree_ = 0;
    uint32_t their_tree_ = 0;
    // Records of ours before the merge added any.
    uint32_t our_base_ = 0;
    // Per record of theirs the size of its subtree, itself included.
    BlockArray<uint32_t> subtree_;
    // Per record the other copy's record of the id, kNone when none.
    BlockArray<uint32_t> their_of_;
    BlockArray<uint32_t> our_of_;
    // Per added record of ours their record it was made from.
    std::vector<uint32_t> added_from_;
};

} // namespace merge
