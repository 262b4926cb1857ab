#include "model/MergeTaskJoin.h"

#include "model/MergeIds.h"
#include "model/Task.h"

#include <algorithm>
#include <cassert>

namespace merge {

namespace {

// The nodes below the task: a node's children are counted with it, and only
// those with children of their own are visited.
size_t CountBelow(const CTask* task)
{
    size_t count = task->children.size();
    for (const TaskPtr& child : task->children)
        if (!child->children.empty())
            count += CountBelow(child.get());
    return count;
}

// Pre-order, as CTask::CollectTasks walks, into `out` from `next` on; with
// the subtree sizes when asked. Returns the position after the subtree.
size_t CollectTree(CTask* task, BlockArray<MergeTaskInfo>& out, BlockArray<uint32_t>* subtree, size_t next)
{
    const size_t start = next;
    out[next++] = MergeTaskInfo{task->id, task, task->mt};
    for (const TaskPtr& child : task->children)
        next = CollectTree(child.get(), out, subtree, next);
    if (subtree)
        (*subtree)[start] = static_cast<uint32_t>(next - start);
    return next;
}

// The tree's records followed by the deletion entries.
uint32_t CollectCopy(CTask* root, const OpenFileInfo& info, BlockArray<MergeTaskInfo>& out,
                     BlockArray<uint32_t>* subtree)
{
    const size_t tree = root ? 1 + CountBelow(root) : 0;
    out.Assign(tree + info.deletions.size());
    if (subtree)
        subtree->Assign(tree);
    if (root)
        CollectTree(root, out, subtree, 0);
    size_t next = tree;
    for (const auto& [id, moment] : info.deletions)
        out[next++] = MergeTaskInfo{id, nullptr, moment};
    return static_cast<uint32_t>(tree);
}

// One record in its partition: the record's position and the hash bits that
// pick the slot in the partition's table. Eight bytes: the partitions are
// written afresh for every merge, and their pages cost more than reading
// the ids from the records in ascending order.
struct Entry {
    uint32_t position;
    uint32_t slotBits;
};

// A slot of a partition's table: the id and each copy's record of it.
struct Slot {
    GUID id;
    uint32_t ours;
    uint32_t theirs;
};

// Scatters the records into partitions by the upper bits of their hash,
// keeping their order within a partition; `starts` gets partitions + 1
// offsets.
void Partition(const BlockArray<MergeTaskInfo>& records, uint64_t seed, int shift, size_t partitions,
               BlockArray<Entry>& out, std::vector<uint32_t>& starts)
{
    auto partitionOf = [shift](uint64_t hash) { return shift >= 64 ? size_t{0} : static_cast<size_t>(hash >> shift); };
    // Each id is hashed once: the counting pass keeps the hashes for the
    // scattering pass.
    BlockArray<uint64_t> hashes(records.Size());
    starts.assign(partitions + 1, 0);
    for (size_t i = 0; i < records.Size(); ++i) {
        hashes[i] = HashId(records[i].id, seed);
        ++starts[partitionOf(hashes[i]) + 1];
    }
    for (size_t p = 0; p < partitions; ++p)
        starts[p + 1] += starts[p];
    std::vector<uint32_t> cursor(starts.begin(), starts.end() - 1);
    out.Assign(records.Size());
    for (uint32_t i = 0; i < records.Size(); ++i) {
        const uint64_t hash = hashes[i];
        out[cursor[partitionOf(hash)]++] = Entry{i, static_cast<uint32_t>(hash)};
    }
}

} // namespace

bool MergeTaskJoin::Build(CTask* ourRoot, const OpenFileInfo& ours, CTask* theirRoot, const OpenFileInfo& theirs)
{
    their_tree_ = CollectCopy(theirRoot, theirs, theirs_, &subtree_);
    our_tree_ = CollectCopy(ourRoot, ours, ours_, nullptr);
    our_base_ = static_cast<uint32_t>(ours_.Size());
    added_.clear();
    added_from_.clear();
    return Join();
}

bool MergeTaskJoin::Join()
{
    their_of_.Assign(our_base_, kNone);
    our_of_.Assign(theirs_.Size(), kNone);

    // Partitions of about 256 records of each copy: a partition's table
    // stays in the cache while it is filled and probed.
    const size_t total = ours_.Size() + theirs_.Size();
    int bits = 0;
    while (bits < 16 && (size_t{1} << bits) * 512 < total)
        ++bits;
    const size_t partitions = size_t{1} << bits;
    const int shift = 64 - bits;
    const uint64_t seed = NewIdHashSeed();
    BlockArray<Entry> ourEntries, theirEntries;
    std::vector<uint32_t> ourStarts, theirStarts;
    Partition(ours_, seed, shift, partitions, ourEntries, ourStarts);
    Partition(theirs_, seed, shift, partitions, theirEntries, theirStarts);

    std::vector<Slot> table;
    for (size_t p = 0; p < partitions; ++p) {
        const size_t count = (ourStarts[p + 1] - ourStarts[p]) + (theirStarts[p + 1] - theirStarts[p]);
        size_t capacity = 16;
        while (capacity < 2 * count)
            capacity *= 2;
        table.assign(capacity, Slot{GUID_NULL, kNone, kNone});
        const size_t mask = capacity - 1;
        auto slotOf = [&](const GUID& id, const Entry& e) -> Slot& {
            for (size_t i = e.slotBits & mask;; i = (i + 1) & mask) {
                Slot& slot = table[i];
                if ((slot.ours == kNone && slot.theirs == kNone) || SameId(slot.id, id))
                    return slot;
            }
        };
        // The records of a partition lie in ascending order with gaps: the
        // ids of later entries are fetched ahead.
        constexpr uint32_t kAhead = 8;
        // Within a partition the tree's records come before the deletion
        // entries, as in the records themselves.
        for (uint32_t k = ourStarts[p]; k < ourStarts[p + 1]; ++k) {
            if (k + kAhead < ourStarts[p + 1])
                __builtin_prefetch(&ours_[ourEntries[k + kAhead].position]);
            const Entry& e = ourEntries[k];
            const GUID& id = ours_[e.position].id;
            Slot& slot = slotOf(id, e);
            if (slot.ours == kNone) {
                slot.id = id;
                slot.ours = e.position;
            } else if (e.position < our_tree_) {
                return false; // two of our tasks hold the id
            }
            // else a deletion entry of an id our tree holds: no record.
        }
        for (uint32_t k = theirStarts[p]; k < theirStarts[p + 1]; ++k) {
            if (k + kAhead < theirStarts[p + 1])
                __builtin_prefetch(&theirs_[theirEntries[k + kAhead].position]);
            const Entry& e = theirEntries[k];
            const GUID& id = theirs_[e.position].id;
            Slot& slot = slotOf(id, e);
            if (slot.theirs != kNone) {
                if (e.position < their_tree_)
                    return false; // two of their tasks hold the id
                continue;
            }
            slot.id = id;
            slot.theirs = e.position;
            if (slot.ours == kNone)
                continue;
            // Both copies hold the id: the records are joined at once.
            const MergeTaskInfo& our = ours_[slot.ours];
            if (our.task && our.task == theirs_[slot.theirs].task)
                return false; // one node in both trees
            if (slot.theirs == 0 && slot.ours != 0)
                return false; // their root would be merged twice
            their_of_[slot.ours] = slot.theirs;
            our_of_[slot.theirs] = slot.ours;
        }
    }
    return true;
}

uint32_t MergeTaskJoin::TheirOf(size_t index) const
{
    if (index == 0)
        return theirs_.Size() > 0 ? 0 : kNone;
    return index < our_base_ ? their_of_[index] : added_from_[index - our_base_];
}

void MergeTaskJoin::AddOurs(CTask* task, uint32_t position)
{
    added_.push_back(MergeTaskInfo{task->id, task, task->mt});
    added_from_.push_back(position);
    // A later lookup of the id (by a second copy of it in their tree) cannot
    // happen: the join refused repeated ids.
}

} // namespace merge
