#include "model/TaskFileMerger.h"

#include "model/MergeIds.h"
#include "model/MergeRecords.h"
#include "model/MergeRun.h"
#include "model/MergeTaskInfo.h"
#include "model/MergeTaskJoin.h"
#include "model/MergeTaskList.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <map>
#include <unordered_set>
#include <vector>

using merge::MergeRun;
using merge::MergeTaskInfo;
using merge::MergeTaskJoin;
using merge::MergeTaskList;

namespace {

// Root and file nodes hold children as folders do.
bool IsFolderNode(const CTask* task)
{
    return task && (task->folder || task->GetNodeKind() != TaskNodeKind::Task);
}

// The folder's children stand in the order of their keys.
bool InKeyOrder(const CTask& folder)
{
    return std::is_sorted(folder.children.begin(), folder.children.end(),
                          [](const TaskPtr& a, const TaskPtr& b) { return a->order_key < b->order_key; });
}

// Same status, and for valid values less than half a second apart; two null
// values are equal, two invalid ones are not.
bool SameSaveMoment(const DateValue& a, const DateValue& b)
{
    if (a.GetStatus() != b.GetStatus())
        return false;
    if (a.IsNull())
        return true;
    if (!a.IsValid())
        return false;
    return a == b;
}

// The tree's nodes and the deletion entries, counted until `limit` is
// reached. A node's children are counted with it; only those with children
// of their own are visited.
size_t CountRecords(const CTask* root, const OpenFileInfo& info, size_t limit)
{
    size_t count = info.deletions.size() + 1;
    std::vector<const CTask*> pending{root};
    while (!pending.empty() && count < limit) {
        const CTask* task = pending.back();
        pending.pop_back();
        count += task->children.size();
        for (const TaskPtr& child : task->children)
            if (!child->children.empty())
                pending.push_back(child.get());
    }
    return count;
}

// Their deletion entries, with a bit per hashed id in front of the map: most
// of our children have none, and the bits answer that from the cache.
class DeletionFilter {
public:
    explicit DeletionFilter(const OpenFileInfo& theirs) : deletions_(theirs.deletions)
    {
        size_t bits = 64;
        while (bits < 16 * deletions_.size())
            bits *= 2;
        bits_.assign(bits / 64, 0);
        seed_ = merge::NewIdHashSeed();
        for (const auto& entry : deletions_) {
            const size_t bit = Bit(entry.first);
            bits_[bit / 64] |= uint64_t{1} << (bit % 64);
        }
    }
    // The moment they deleted the id, null when they did not.
    const DateValue* Find(const GUID& id) const
    {
        if (deletions_.empty())
            return nullptr;
        const size_t bit = Bit(id);
        if (!(bits_[bit / 64] & (uint64_t{1} << (bit % 64))))
            return nullptr;
        auto it = deletions_.find(id);
        return it == deletions_.end() ? nullptr : &it->second;
    }
    bool Empty() const { return deletions_.empty(); }

private:
    size_t Bit(const GUID& id) const { return merge::HashId(id, seed_) & (bits_.size() * 64 - 1); }

    const std::map<GUID, DateValue>& deletions_;
    std::vector<uint64_t> bits_;
    uint64_t seed_ = 0;
};

// Removes our task that they deleted. What lies below it that they did not
// delete, because we made it, moved it there or changed it after their
// deletion, is ours and stays: each such task (with what lies below it)
// moves up to the removed task's place in its folder, in the order it
// stood. A task a rule made that nobody has touched goes with the folder,
// and so does one unchanged for longer than deletion entries are kept.
void RemoveKeepingOurs(MergeRun& run, const DeletionFilter& deletions, CTask* task)
{
    CTask* parent = task->parent;
    // A task unchanged for longer than deletion entries are kept may have
    // been deleted by them without an entry left to say so: it goes.
    const DateValue entriesFrom = DateValue::Now() - kDeletionKeepDays;
    const auto theyDeleted = [&deletions, &entriesFrom](const CTask& node) {
        if (merge::IsUntouchedGenerated(node) || !(node.mt > entriesFrom))
            return true;
        const DateValue* deleted = deletions.Find(node.id);
        return deleted && *deleted > node.mt;
    };
    std::vector<CTask*> kept;
    if (parent) {
        // Depth first, in the order of the children.
        std::vector<CTask*> pending;
        for (auto child = task->children.rbegin(); child != task->children.rend(); ++child)
            pending.push_back(child->get());
        while (!pending.empty()) {
            CTask* node = pending.back();
            pending.pop_back();
            if (!theyDeleted(*node)) {
                kept.push_back(node);
                continue;
            }
            for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
                pending.push_back(child->get());
        }
    }
    if (!kept.empty()) {
        run.Note(parent);
        std::vector<CTask*> folders; // the folders they leave, each once
        std::unordered_set<const CTask*> seen;
        std::unordered_set<const CTask*> leaving;
        std::vector<TaskPtr> moved;
        moved.reserve(kept.size());
        for (CTask* node : kept) {
            run.Note(node->parent);
            run.Note(node);
            if (seen.insert(node->parent).second)
                folders.push_back(node->parent);
            leaving.insert(node);
            moved.emplace_back(node);
        }
        // Out of their folders and in before the removed task, each folder
        // passed once: a folder may give up thousands.
        for (CTask* folder : folders)
            std::erase_if(folder->children, [&leaving](const TaskPtr& child) { return leaving.count(child.get()); });
        for (const TaskPtr& node : moved) {
            node->parent = parent;
            node->order_key = task->order_key;
        }
        auto& list = parent->children;
        const auto at =
            std::find_if(list.begin(), list.end(), [task](const TaskPtr& child) { return child.get() == task; });
        list.insert(at, moved.begin(), moved.end());
    }
    run.Remove(task);
}

// Our records and their records of the ids, looked up through one table per
// copy: the form for copies in which an id repeats, where a lookup sees the
// tasks the merge has added so far.
class ListLookup {
public:
    // A child of their folder.
    struct Child {
        const CTask* task;
    };

    ListLookup(CTask* ourRoot, const OpenFileInfo& ours, CTask* theirRoot, const OpenFileInfo& theirs)
    {
        our_.Build(ourRoot, ours);
        their_.Build(theirRoot, theirs);
    }
    size_t OurSize() const { return our_.Size(); }
    const MergeTaskInfo& Our(size_t index) const { return our_.Record(index); }
    const MergeTaskInfo* TheirOf(size_t index) const
    {
        if (index == 0)
            return their_.Size() > 0 ? &their_.Record(0) : nullptr;
        return their_.FindRecord(our_.IdAt(index));
    }
    // Their folder's children as plain pointers: their nodes' counters stay
    // untouched.
    void ChildrenOf(const MergeTaskInfo& folder, std::vector<Child>& out) const
    {
        out.clear();
        for (const TaskPtr& m : folder.task->children)
            out.push_back(Child{m.get()});
        for (size_t i = 0; i < out.size() && i < 64; ++i)
            our_.Prefetch(out[i].task->id);
    }
    const MergeTaskInfo* OurOf(const Child& child) const { return our_.FindRecord(child.task->id); }
    // Mapped at once, so that a second copy of the id in their tree finds it.
    void AddOurs(CTask* task, const Child&) { our_.Add(task); }

private:
    MergeTaskList our_;
    MergeTaskList their_;
};

// The same answers from the join made before the merge starts.
class JoinLookup {
public:
    struct Child {
        const CTask* task;
        uint32_t position;
    };

    explicit JoinLookup(MergeTaskJoin& join) : join_(join) {}
    size_t OurSize() const { return join_.OurSize(); }
    const MergeTaskInfo& Our(size_t index) const { return join_.Our(index); }
    const MergeTaskInfo* TheirOf(size_t index)
    {
        current_ = join_.TheirOf(index);
        return current_ == MergeTaskJoin::kNone ? nullptr : &join_.Their(current_);
    }
    // Their folder's children with their records' positions: the children's
    // records follow the folder's in their pre-order. The folder is the
    // record TheirOf gave last.
    void ChildrenOf(const MergeTaskInfo& folder, std::vector<Child>& out) const
    {
        assert(&folder == &join_.Their(current_));
        out.clear();
        uint32_t position = current_ + 1;
        for (const TaskPtr& m : folder.task->children) {
            assert(join_.Their(position).task == m.get());
            out.push_back(Child{m.get(), position});
            position = join_.NextSibling(position);
        }
    }
    const MergeTaskInfo* OurOf(const Child& child) const { return join_.OurOf(child.position); }
    void AddOurs(CTask* task, const Child& from) { join_.AddOurs(task, from.position); }

private:
    MergeTaskJoin& join_;
    uint32_t current_ = MergeTaskJoin::kNone;
};

// Walks our records in order (the tasks created on the way join the walk)
// and merges each folder with their folder of the same id. `bias` is the
// zone's standard bias, taken once for the whole merge.
// Whose order of a folder's children changed since the base copy.
enum class OrderChange { None, OursOnly, TheirsOnly, Both };

// Compares our folder's children and theirs with the base copy's order of
// the folder, on the children all three hold. Unknown (no base of the
// folder) counts as their change: their order is taken as ever. The same
// change on both sides is theirs alone.
template <class Child>
OrderChange CompareOrders(const FolderOrders* base, const GUID& key, const CTask& folder,
                          const std::vector<Child>& theirChildren)
{
    if (!base)
        return OrderChange::TheirsOnly;
    const auto found = base->find(key);
    if (found == base->end())
        return OrderChange::TheirsOnly;
    const std::vector<GUID>& was = found->second;
    const auto sameAsBase = [&was](const auto& children, auto idOf) {
        if (children.size() != was.size())
            return false;
        for (size_t i = 0; i < was.size(); ++i)
            if (idOf(children[i]) != was[i])
                return false;
        return true;
    };
    const auto ourId = [](const TaskPtr& child) { return child->id; };
    const auto theirId = [](const Child& child) { return child.task->id; };
    // Most folders: their children stand exactly as in the base.
    if (sameAsBase(theirChildren, theirId))
        return sameAsBase(folder.children, ourId) ? OrderChange::None : OrderChange::OursOnly;

    std::unordered_set<GUID> inBase(was.begin(), was.end());
    std::unordered_set<GUID> inOurs;
    for (const TaskPtr& child : folder.children)
        if (inBase.count(child->id))
            inOurs.insert(child->id);
    std::unordered_set<GUID> common;
    for (const Child& child : theirChildren)
        if (inOurs.count(child.task->id))
            common.insert(child.task->id);
    std::vector<GUID> before, ourOrder, theirOrder;
    for (const GUID& id : was)
        if (common.count(id))
            before.push_back(id);
    for (const TaskPtr& child : folder.children)
        if (common.count(child->id))
            ourOrder.push_back(child->id);
    for (const Child& child : theirChildren)
        if (common.count(child.task->id))
            theirOrder.push_back(child.task->id);
    const bool ours = ourOrder != before;
    const bool theirsChanged = theirOrder != before;
    if (ours && theirsChanged)
        return ourOrder == theirOrder ? OrderChange::TheirsOnly : OrderChange::Both;
    if (ours)
        return OrderChange::OursOnly;
    return theirsChanged ? OrderChange::TheirsOnly : OrderChange::None;
}

template <class Lookup>
void MergeFolders(Lookup& lookup, MergeRun& run, CTask* ourRoot, const OpenFileInfo& theirs, const DateValue& limit,
                  int bias, const FolderOrders* base)
{
    const DeletionFilter deletions(theirs);
    std::vector<CTask*> children;
    std::vector<typename Lookup::Child> theirChildren;
    for (size_t index = 0; index < lookup.OurSize(); ++index) {
        const MergeTaskInfo* u = &lookup.Our(index);
        CTask* folder = u->task;
        // Only folders merge children: a task's id needs no lookup.
        if (!folder || !IsFolderNode(folder))
            continue;
        const MergeTaskInfo* s = lookup.TheirOf(index);
        if (!s || !run.IsAttached(folder))
            continue;
        bool folderNoted = false;

        // They deleted the folder after our last change of it.
        if (u->mt < s->mt && !s->task) {
            if (folder != ourRoot)
                RemoveKeepingOurs(run, deletions, folder);
            continue;
        }
        // Their folder's own data, unless it claims a moment in the future.
        if (s->task && s->mt < limit && MergeTaskInfo::IsOlderThan(*u, *s, bias)) {
            run.Note(folder);
            folderNoted = true;
            run.Take(folder, s->task);
        }
        // Our children they deleted after our last change.
        if (!deletions.Empty()) {
            // Plain pointers: a removed task stays alive until the merge ends.
            children.clear();
            for (const TaskPtr& child : folder->children)
                children.push_back(child.get());
            for (CTask* child : children) {
                const DateValue* deleted = deletions.Find(child->id);
                if (deleted && (*deleted > child->mt || merge::IsUntouchedGenerated(*child)))
                    RemoveKeepingOurs(run, deletions, child);
            }
        }
        if (!s->task)
            continue;

        // The children: their order first, ours behind their predecessors;
        // where only we changed the folder's order since the base copy, ours
        // first, theirs behind their predecessors.
        lookup.ChildrenOf(*s, theirChildren);
        const OrderChange change =
            CompareOrders(base, folder == ourRoot ? GUID_NULL : folder->id, *folder, theirChildren);
        const bool keepOurs = change == OrderChange::OursOnly;
        if (change == OrderChange::Both)
            run.MeetTwoOrders(*folder);
        int32_t key = 100;
        for (const TaskPtr& child : folder->children) {
            child->order_key = keepOurs ? key : 0;
            key += keepOurs ? 2000 : 0;
        }
        key = 100;
        int32_t placed = 0; // keepOurs: the key of their last child placed
        for (const auto& child : theirChildren) {
            const CTask* m = child.task;
            const MergeTaskInfo* r = lookup.OurOf(child);
            CTask* a = (r && r->task && r->task->parent == folder) ? r->task : nullptr;
            bool arrived = false; // created here, or moved here from another folder
            if (r && !MergeTaskInfo::IsOlderThanTask(*r, m, bias)) {
                // Ours is as new or newer: kept where it is.
                if (r->task)
                    run.MeetTwoVersions(*r->task, *m, true);
            } else if (r && a) {
                run.MeetTwoVersions(*a, *m, false);
                run.Note(a);
                run.Take(a, m);
            } else if (r && r->task && r->task->GetNodeKind() == TaskNodeKind::Task && r->task->parent &&
                       run.IsAttached(r->task) && r->task != folder && !folder->IsDescendantOf(r->task)) {
                // Their newer version lives in this folder while ours lives
                // in another: ours moves here and takes their data, so that
                // no id is held by two live tasks.
                a = r->task;
                run.MeetTwoVersions(*a, *m, false);
                run.Note(a->parent);
                run.Note(a);
                if (!folderNoted) {
                    run.Note(folder);
                    folderNoted = true;
                }
                CTask::InsertChild(a, nullptr, folder);
                run.Take(a, m);
                arrived = true;
            } else if (r && r->task) {
                // Ours cannot move here (it holds this folder): it stays.
                run.MeetTwoVersions(*r->task, *m, true);
            } else {
                if (!folderNoted) {
                    run.Note(folder);
                    folderNoted = true;
                }
                TaskPtr created = run.NewTask(folder);
                if (created) {
                    CopyTaskData(*created, *m);
                    created->dirty = false;
                    // Our record at once; folders are walked in turn.
                    lookup.AddOurs(created.get(), child);
                    run.RequestDownloads(created.get());
                    a = created.get();
                    arrived = true;
                }
            }
            if (a && !keepOurs)
                a->order_key = key;
            else if (a && arrived)
                a->order_key = ++placed;
            else if (a)
                placed = a->order_key;
            key += 2000;
        }
        int32_t previous = 0;
        for (const TaskPtr& child : folder->children) {
            if (child->order_key == 0)
                child->order_key = previous + 1;
            previous = child->order_key;
        }
        // Another order is a change of the folder, noted before its
        // children move (the windows then show it).
        if (!folderNoted && !InKeyOrder(*folder)) {
            run.Note(folder);
            folderNoted = true;
        }
        folder->SortChildren();
    }
}

} // namespace

bool CTaskFileMerger::Merge(CTask* ourRoot, OpenFileInfo& ours, CTask* theirRoot, const OpenFileInfo& theirs,
                            TaskMergeDocument& document)
{
    if (SameSaveMoment(ours.mt, theirs.mt))
        return false;
    if (!ourRoot || !theirRoot)
        return false;

    const DateValue limit = DateValue::Now() + 5.0 / (24 * 60);
    // Read once: without TZ in the environment each read opens the zone
    // file again. A change of zone reaches the next merge.
    const int bias = StandardBiasMinutes();
    MergeRun run(document, ourRoot);
    // The join answers every lookup before anything changes; where an id
    // repeats, the answers depend on the merge's own additions and the
    // tables are asked as the merge goes. Small copies take the tables: they
    // stay in the cache, and the join's passes would cost more.
    MergeTaskJoin join;
    if (join_from_ <= CountRecords(ourRoot, ours, join_from_) + CountRecords(theirRoot, theirs, join_from_) &&
        join.Build(ourRoot, ours, theirRoot, theirs)) {
        JoinLookup lookup(join);
        MergeFolders(lookup, run, ourRoot, theirs, limit, bias, base_orders_);
    } else {
        ListLookup lookup(ourRoot, ours, theirRoot, theirs);
        MergeFolders(lookup, run, ourRoot, theirs, limit, bias, base_orders_);
    }

    for (const auto& [id, moment] : theirs.deletions)
        if (const auto known = ours.deletions.find(id); known == ours.deletions.end() || known->second != moment)
            document.TheyDeleted(id);
    MergeDeletions(ours, theirs);
    MergeAccessLog(ours, theirs);
    return true;
}

FolderOrders CTaskFileMerger::OrdersOf(const CTask* root)
{
    FolderOrders orders;
    if (!root)
        return orders;
    std::vector<const CTask*> pending{root};
    while (!pending.empty()) {
        const CTask* folder = pending.back();
        pending.pop_back();
        if (folder->children.empty())
            continue;
        std::vector<GUID>& ids = orders[folder == root ? GUID_NULL : folder->id];
        ids.reserve(folder->children.size());
        for (const TaskPtr& child : folder->children) {
            ids.push_back(child->id);
            if (!child->children.empty())
                pending.push_back(child.get());
        }
    }
    return orders;
}

bool CTaskFileMerger::Merge(CTaskFile& ours, const CTaskFile& theirs, TaskMergeDocument& document)
{
    return Merge(ours.root.get(), ours.file_info, theirs.root.get(), theirs.file_info, document);
}
