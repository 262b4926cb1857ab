#include "model/TaskFileMerger.h"

#include "model/MergeIds.h"
#include "model/MergeRecords.h"
#include "model/MergeRun.h"
#include "model/MergeTaskInfo.h"
#include "model/MergeTaskJoin.h"
#include "model/MergeTaskList.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>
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

bool SameMoment(const DateValue& a, const DateValue& b)
{
    return IsDateSet(a) && IsDateSet(b) && std::abs(a - b) * 86400.0 < 1.0;
}
// The same folder under a new id: its name, its kind and its creation moment.
bool Alike(const CTask& theirs, const CTask& ours)
{
    return theirs.id != ours.id && theirs.folder == ours.folder && theirs.name == ours.name &&
           SameMoment(theirs.ct, ours.ct);
}
long long Second(const DateValue& moment) { return std::llround(moment.Value() * 86400.0); }
// The child of the folder alike the task, when exactly one is.
const CTask* ChildLike(const CTask* theirs, const CTask& ours)
{
    const CTask* found = nullptr;
    for (const TaskPtr& child : theirs->children) {
        if (!Alike(*child, ours))
            continue;
        if (found)
            return nullptr;
        found = child.get();
    }
    return found;
}
// The folder's children keyed anew in their present order, as a folder a
// task was put into after the walk.
void RenumberChildren(CTask* folder)
{
    int32_t key = 100;
    for (const TaskPtr& child : folder->children) {
        child->order_key = key;
        key += 2000;
    }
}
CTask* ChildById(CTask* folder, const GUID& id)
{
    for (const TaskPtr& child : folder->children)
        if (child->id == id)
            return child.get();
    return nullptr;
}

// A move gives the moved task and everything below it new ids and records
// the old ones as deleted; each task keeps the rest of its data, its
// creation moment with it. So a folder they moved within the file reads, in
// their copy, as our folder deleted and a folder we never held standing
// elsewhere. What we added below our folder follows it there when their copy
// holds exactly one folder that can be it: one we never held, with our
// folder's name and creation moment, stamped when they deleted ours or
// later; each folder on the way down to the task's own is matched the same
// way among the children of the one matched before. Where their copy holds
// no such folder for ours, a folder further down the way that they moved
// out of it (and then deleted the rest) is looked for alike. A folder taken to
// another file, or to the bin, leaves none: our tasks then stay in its place.
class MovedFolders {
public:
    MovedFolders(MergeRun& run, CTask* ourRoot, const CTask* theirRoot, const DeletionFilter& deletions)
        : run_(run), our_root_(ourRoot), their_root_(theirRoot), deletions_(deletions)
    {
    }

    // Our tasks `kept`, kept from the subtree of `removed`, which they
    // deleted: remembered to follow the folders they stood in when they
    // moved `removed`, or a folder below it (one they moved out before
    // they deleted the rest).
    void Follow(const CTask* removed, const std::vector<CTask*>& kept)
    {
        if (!their_root_)
            return;
        for (CTask* node : kept) {
            std::vector<const CTask*> way; // from the removed task down to the node's folder
            for (const CTask* at = node->parent; at; at = at->parent) {
                way.push_back(at);
                if (at == removed)
                    break;
            }
            if (way.empty() || way.back() != removed)
                continue;
            std::reverse(way.begin(), way.end());
            // The highest folder of the way that they moved, with the rest
            // of the way matched below the one it moved to.
            const CTask* theirs = nullptr;
            for (size_t from = 0; !theirs && from < way.size(); ++from) {
                theirs = MovedOf(way[from]);
                for (size_t i = from + 1; theirs && i < way.size(); ++i)
                    theirs = ChildLike(theirs, *way[i]);
            }
            if (!theirs)
                continue;
            Pending pending{TaskPtr(node), theirs, {}};
            // Behind its predecessors: the ones that stood before it, nearest first.
            for (const TaskPtr& sibling : way.back()->children) {
                if (sibling.get() == node)
                    break;
                pending.before.insert(pending.before.begin(), sibling.get());
            }
            pending_.push_back(std::move(pending));
        }
    }

    // Once the merge has walked every folder: each remembered task moves into
    // our folder that took their moved one's id, when it is still ours.
    void Place()
    {
        if (pending_.empty())
            return;
        std::unordered_map<GUID, CTask*> ours;
        std::vector<CTask*> walk{our_root_};
        while (!walk.empty()) {
            CTask* task = walk.back();
            walk.pop_back();
            for (const TaskPtr& child : task->children) {
                ours.emplace(child->id, child.get());
                walk.push_back(child.get());
            }
        }
        for (Pending& p : pending_) {
            CTask* node = p.node.get();
            if (!node->parent || !run_.IsAttached(node))
                continue;
            const auto found = ours.find(p.theirs->id);
            CTask* folder = found == ours.end() ? nullptr : found->second;
            if (!folder || !IsFolderNode(folder) || folder == node || folder->IsDescendantOf(node))
                continue;
            run_.Note(node->parent);
            run_.Note(node);
            run_.Note(folder);
            // Behind the nearest predecessor that is there: one that moved
            // in before it, or our version of one their folder holds alike.
            CTask* after = folder; // the front
            for (const CTask* before : p.before) {
                if (before->parent == folder) {
                    after = const_cast<CTask*>(before);
                    break;
                }
                if (const CTask* like = ChildLike(p.theirs, *before)) {
                    if (CTask* mine = ChildById(folder, like->id)) {
                        after = mine;
                        break;
                    }
                }
            }
            CTask::InsertChild(node, after, folder);
            RenumberChildren(folder);
        }
    }

private:
    // Their folder that our `folder`, which they deleted, moved to: the one
    // alike it that we never held, stamped when they deleted ours or later,
    // when exactly one is.
    const CTask* MovedOf(const CTask* folder)
    {
        // A folder may give up thousands: each is looked up once.
        const auto [known, fresh] = moved_of_.try_emplace(folder, nullptr);
        if (!fresh)
            return known->second;
        if (!IsDateSet(folder->ct))
            return nullptr;
        const DateValue* deleted = deletions_.Find(folder->id);
        if (!deleted)
            return nullptr;
        const CTask* moved = nullptr;
        for (const CTask* candidate : AlikeTo(*folder)) {
            // A move stamps what it moves; one we already held is another.
            if ((candidate->mt - *deleted) * 86400.0 <= -2.0 || Held(candidate->id))
                continue;
            if (moved)
                return nullptr;
            moved = candidate;
        }
        known->second = moved;
        return moved;
    }
    struct Pending {
        TaskPtr node;
        const CTask* theirs;              // their folder it goes into
        std::vector<const CTask*> before; // the tasks before it in its folder, nearest first
    };

    // Their tasks alike ours, found through their creation moments,
    // indexed on the first need.
    std::vector<const CTask*> AlikeTo(const CTask& ours)
    {
        if (!indexed_) {
            indexed_ = true;
            std::vector<const CTask*> pending{their_root_};
            while (!pending.empty()) {
                const CTask* task = pending.back();
                pending.pop_back();
                for (const TaskPtr& child : task->children) {
                    if (IsDateSet(child->ct))
                        by_moment_.emplace(Second(child->ct), child.get());
                    if (!child->children.empty())
                        pending.push_back(child.get());
                }
            }
        }
        std::vector<const CTask*> found;
        const long long second = Second(ours.ct);
        for (long long at = second - 1; at <= second + 1; ++at) {
            const auto [from, to] = by_moment_.equal_range(at);
            for (auto it = from; it != to; ++it)
                if (Alike(*it->second, ours))
                    found.push_back(it->second);
        }
        return found;
    }
    // Whether our copy held the id before the merge: tasks the merge made
    // from theirs do not count.
    bool Held(const GUID& id)
    {
        if (!held_built_) {
            held_built_ = true;
            std::vector<const CTask*> pending{our_root_};
            while (!pending.empty()) {
                const CTask* task = pending.back();
                pending.pop_back();
                for (const TaskPtr& child : task->children) {
                    if (!run_.Made(child.get()))
                        held_.insert(child->id);
                    pending.push_back(child.get());
                }
            }
        }
        return held_.count(id) != 0;
    }
    MergeRun& run_;
    CTask* our_root_;
    const CTask* their_root_;
    const DeletionFilter& deletions_;
    std::vector<Pending> pending_;
    std::unordered_map<const CTask*, const CTask*> moved_of_;
    bool held_built_ = false;
    std::unordered_set<GUID> held_;
    bool indexed_ = false;
    std::unordered_multimap<long long, const CTask*> by_moment_;
};

// The mirror of MovedFolders: their tasks kept from below a folder we
// deleted (TheirsBelowOurDeletion) stand first in that folder's place; where
// we moved the folder within the file, or a folder below it on the way down
// to the task's own, they follow it there, as their merge of our move puts
// them: into our one folder alike theirs that they never held, stamped when
// we deleted theirs or later, behind the nearest of their predecessors that
// stands there.
class FollowOurMoves {
public:
    FollowOurMoves(MergeRun& run, CTask* ourRoot, const CTask* theirRoot, const std::map<GUID, DateValue>& ourDeletions)
        : run_(run), our_root_(ourRoot), their_root_(theirRoot), our_deletions_(ourDeletions)
    {
    }

    // `made`, our task made from their `theirs`, kept from below their
    // `deleted`, which we deleted.
    void Follow(CTask* made, const CTask* deleted, const CTask* theirs)
    {
        Pending pending{TaskPtr(made), {}, {}};
        for (const CTask* at = theirs->parent; at; at = at->parent) {
            pending.way.push_back(at);
            if (at == deleted)
                break;
        }
        if (pending.way.empty() || pending.way.back() != deleted)
            return;
        std::reverse(pending.way.begin(), pending.way.end());
        for (const TaskPtr& sibling : theirs->parent->children) {
            if (sibling.get() == theirs)
                break;
            pending.before.insert(pending.before.begin(), sibling.get());
        }
        pending_.push_back(std::move(pending));
    }

    // Once the merge has walked every folder.
    void Place()
    {
        for (Pending& p : pending_) {
            CTask* node = p.node.get();
            if (!node->parent || !run_.IsAttached(node))
                continue;
            CTask* folder = nullptr;
            for (size_t from = 0; !folder && from < p.way.size(); ++from) {
                folder = MovedOf(p.way[from]);
                for (size_t i = from + 1; folder && i < p.way.size(); ++i)
                    folder = const_cast<CTask*>(ChildLike(folder, *p.way[i]));
            }
            if (!folder || !IsFolderNode(folder) || folder == node || folder->IsDescendantOf(node) ||
                !run_.IsAttached(folder))
                continue;
            run_.Note(node->parent);
            run_.Note(node);
            run_.Note(folder);
            CTask* after = folder; // the front
            for (const CTask* before : p.before) {
                CTask* there = ChildById(folder, before->id);
                if (!there)
                    there = const_cast<CTask*>(ChildLike(folder, *before));
                if (there && there != node) {
                    after = there;
                    break;
                }
            }
            CTask::InsertChild(node, after, folder);
            RenumberChildren(folder);
        }
    }

private:
    struct Pending {
        TaskPtr node;
        std::vector<const CTask*> way;    // their folders from the deleted one down to the task's own
        std::vector<const CTask*> before; // the tasks before it in their folder, nearest first
    };

    // Our folder that their `folder`, which we deleted, moved to, when
    // exactly one can be.
    CTask* MovedOf(const CTask* folder)
    {
        const auto [known, fresh] = moved_of_.try_emplace(folder, nullptr);
        if (!fresh)
            return known->second;
        if (!IsDateSet(folder->ct))
            return nullptr;
        const auto deleted = our_deletions_.find(folder->id);
        if (deleted == our_deletions_.end())
            return nullptr;
        if (!indexed_) {
            indexed_ = true;
            std::vector<CTask*> walk{our_root_};
            while (!walk.empty()) {
                CTask* task = walk.back();
                walk.pop_back();
                for (const TaskPtr& child : task->children) {
                    if (IsDateSet(child->ct))
                        by_moment_.emplace(Second(child->ct), child.get());
                    walk.push_back(child.get());
                }
            }
            std::vector<const CTask*> theirs{their_root_};
            while (!theirs.empty()) {
                const CTask* task = theirs.back();
                theirs.pop_back();
                for (const TaskPtr& child : task->children) {
                    their_ids_.insert(child->id);
                    theirs.push_back(child.get());
                }
            }
        }
        CTask* moved = nullptr;
        const long long second = Second(folder->ct);
        for (long long at = second - 1; at <= second + 1; ++at) {
            const auto [from, to] = by_moment_.equal_range(at);
            for (auto it = from; it != to; ++it) {
                CTask* candidate = it->second;
                if (!Alike(*candidate, *folder) || their_ids_.count(candidate->id) ||
                    (candidate->mt - deleted->second) * 86400.0 <= -2.0)
                    continue;
                if (moved)
                    return nullptr;
                moved = candidate;
            }
        }
        known->second = moved;
        return moved;
    }

    MergeRun& run_;
    CTask* our_root_;
    const CTask* their_root_;
    const std::map<GUID, DateValue>& our_deletions_;
    std::vector<Pending> pending_;
    std::unordered_map<const CTask*, CTask*> moved_of_;
    bool indexed_ = false;
    std::unordered_multimap<long long, CTask*> by_moment_;
    std::unordered_set<GUID> their_ids_;
};

// Removes our task that they deleted. What lies below it that they did not
// delete, because we made it, moved it there or changed it after their
// deletion (in a later stored second, merge::DeletedAtOrAfter), is ours and
// stays: each such task (with what lies below it) moves up to the removed
// task's place in its folder, in the order it stood. A task a rule made
// that nobody has touched goes with the folder, and so does one unchanged
// for longer than deletion entries are kept.
void RemoveKeepingOurs(MergeRun& run, const DeletionFilter& deletions, MovedFolders& moved, CTask* task, int bias)
{
    CTask* parent = task->parent;
    // A task unchanged for longer than deletion entries are kept may have
    // been deleted by them without an entry left to say so: it goes.
    const DateValue entriesFrom = DateValue::Now() - kDeletionKeepDays;
    const auto theyDeleted = [&deletions, &entriesFrom, bias](const CTask& node) {
        if (merge::IsUntouchedGenerated(node) || !(node.mt > entriesFrom))
            return true;
        const DateValue* deleted = deletions.Find(node.id);
        return deleted && merge::DeletedAtOrAfter(*deleted, node.mt, bias);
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
        // Where they moved a folder of the way, what we added below it
        // follows it once the merge has brought that folder in.
        moved.Follow(task, kept);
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
    // The children of one of their children.
    void ChildrenBelow(const Child& parent, std::vector<Child>& out) const
    {
        out.clear();
        for (const TaskPtr& m : parent.task->children)
            out.push_back(Child{m.get()});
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
    // The children of one of their children, positioned alike.
    void ChildrenBelow(const Child& parent, std::vector<Child>& out) const
    {
        out.clear();
        uint32_t position = parent.position + 1;
        for (const TaskPtr& m : parent.task->children) {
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

// Their tasks below their child `folder`, whose id we deleted after its
// last change: those we did not delete, because they made them, moved them
// there or changed them after our deletion (in a later stored second,
// merge::DeletedAtOrAfter), in the order of a walk depth first. A task a
// rule made that nobody has touched, or one unchanged for longer than
// deletion entries are kept, counts as deleted by us; below every task we
// deleted the walk goes on. (Their merge of our deletion keeps the same
// tasks, at the folder's place.)
template <class Lookup>
void TheirsBelowOurDeletion(const Lookup& lookup, const typename Lookup::Child& folder, int bias,
                            std::vector<typename Lookup::Child>& kept)
{
    using Child = typename Lookup::Child;
    kept.clear();
    const DateValue entriesFrom = DateValue::Now() - kDeletionKeepDays;
    std::vector<Child> pending;
    std::vector<Child> children;
    lookup.ChildrenBelow(folder, children);
    pending.assign(children.rbegin(), children.rend());
    while (!pending.empty()) {
        const Child node = pending.back();
        pending.pop_back();
        const CTask* task = node.task;
        const MergeTaskInfo* r = lookup.OurOf(node);
        if (r && r->task)
            continue; // ours stands elsewhere and merges there
        const bool weDeleted = merge::IsUntouchedGenerated(*task) || !(task->mt > entriesFrom) ||
                               (r && merge::DeletedAtOrAfter(r->mt, task->mt, bias));
        if (!weDeleted) {
            kept.push_back(node);
            continue;
        }
        lookup.ChildrenBelow(node, children);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

template <class Lookup>
void MergeFolders(Lookup& lookup, MergeRun& run, CTask* ourRoot, const std::map<GUID, DateValue>& ourDeletions,
                  const CTask* theirRoot, const OpenFileInfo& theirs, const DateValue& limit, int bias,
                  const FolderOrders* base)
{
    const DeletionFilter deletions(theirs);
    MovedFolders moved(run, ourRoot, theirRoot, deletions);
    FollowOurMoves follow(run, ourRoot, theirRoot, ourDeletions);
    std::vector<CTask*> children;
    std::vector<typename Lookup::Child> theirChildren;
    std::vector<typename Lookup::Child> keptBelow;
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

        // They deleted the folder after our last change of it, or in the
        // same stored second.
        if (!s->task && merge::DeletedAtOrAfter(s->mt, u->mt, bias)) {
            if (folder != ourRoot)
                RemoveKeepingOurs(run, deletions, moved, folder, bias);
            continue;
        }
        // Their folder's own data, unless it claims a moment in the future.
        if (s->task && s->mt < limit &&
            (MergeTaskInfo::IsOlderThan(*u, *s, bias) || run.GivesWay(folder, *s->task))) {
            run.Note(folder);
            folderNoted = true;
            run.Take(folder, s->task);
        }
        // Our children they deleted after our last change (or in the same
        // stored second).
        if (!deletions.Empty()) {
            // Plain pointers: a removed task stays alive until the merge ends.
            children.clear();
            for (const TaskPtr& child : folder->children)
                children.push_back(child.get());
            for (CTask* child : children) {
                const DateValue* deleted = deletions.Find(child->id);
                if (deleted && (merge::DeletedAtOrAfter(*deleted, child->mt, bias) ||
                                merge::IsUntouchedGenerated(*child)))
                    RemoveKeepingOurs(run, deletions, moved, child, bias);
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
            if (r && !MergeTaskInfo::IsOlderThanTask(*r, m, bias) && !run.GivesWay(r->task, *m)) {
                // Ours is as new or newer: kept where it is.
                if (r->task)
                    run.MeetTwoVersions(*r->task, *m, true);
                else if (!m->children.empty()) {
                    // We deleted their folder: what they put or changed
                    // in it since stays, in the folder's place.
                    TheirsBelowOurDeletion(lookup, child, bias, keptBelow);
                    CTask* previous = nullptr; // the one kept before, its key the same
                    for (const auto& below : keptBelow) {
                        if (!folderNoted) {
                            run.Note(folder);
                            folderNoted = true;
                        }
                        TaskPtr created = run.NewTask(folder);
                        if (!created)
                            continue;
                        if (previous)
                            CTask::InsertChild(created.get(), previous, folder);
                        previous = created.get();
                        CopyTaskData(*created, *below.task);
                        created->dirty = false;
                        lookup.AddOurs(created.get(), below);
                        run.RequestDownloads(created.get());
                        created->order_key = keepOurs ? ++placed : key;
                        follow.Follow(created.get(), m, below.task);
                    }
                }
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
    moved.Place();
    follow.Place();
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
        MergeFolders(lookup, run, ourRoot, ours.deletions, theirRoot, theirs, limit, bias, base_orders_);
    } else {
        ListLookup lookup(ourRoot, ours, theirRoot, theirs);
        MergeFolders(lookup, run, ourRoot, ours.deletions, theirRoot, theirs, limit, bias, base_orders_);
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
