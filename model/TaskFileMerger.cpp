#include "model/TaskFileMerger.h"

#include "foundation/crypto/Random.h"

#include <cstring>

#include <cmath>
#include <cstdlib>

using merge::MergeTaskInfo;
using merge::MergeTaskInfoPtr;
using merge::MergeTaskList;

namespace {

// Root and file nodes hold children as folders do.
bool IsFolderNode(const CTask* task)
{
    return task && (task->folder || task->GetNodeKind() != TaskNodeKind::Task);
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

// The difference a - b in seconds, rounded half away from zero.
long long SecondsBetween(const DateValue& a, const DateValue& b)
{
    return std::llround((a - b) * 86400.0);
}

// The per-merge state: the document, the tasks already noted, our root.
class MergeRun {
public:
    MergeRun(TaskMergeDocument& document, CTask* ourRoot) : document_(document), our_root_(ourRoot) {}

    // Notes each task once per merge: the first before-image is the one undo needs.
    void Note(CTask* task)
    {
        if (task && noted_.insert(task).second)
            document_.NoteTaskChange(task);
    }
    void RequestDownloads(CTask* task)
    {
        const int count = static_cast<int>(task->attachments.size());
        for (int i = 0; i < count; ++i)
            document_.ReqTaskAttachmentDownload(i, task, false, false);
    }
    // Their data into our task, not counted as our own change.
    void Take(CTask* ours, const CTask* theirs)
    {
        CopyTaskData(*ours, *theirs);
        ours->dirty = false;
        RequestDownloads(ours);
    }
    TaskPtr NewTask(CTask* folder) { return document_.NewTask(folder); }
    // Still in our tree (a removed folder takes its subtree with it).
    bool IsAttached(const CTask* task) const
    {
        if (!removed_any_)
            return true;
        for (const CTask* node = task; node; node = node->parent)
            if (node == our_root_)
                return true;
        return false;
    }
    void Remove(CTask* task)
    {
        Note(task);
        // The records point at our tasks: a removed task stays alive until
        // the merge ends, so that no new task takes its address meanwhile.
        removed_.emplace_back(task);
        if (task->parent)
            CTask::RemoveChild(task, task->parent);
        removed_any_ = true;
    }

private:
    TaskMergeDocument& document_;
    CTask* our_root_;
    std::unordered_set<CTask*> noted_;
    std::vector<TaskPtr> removed_;
    bool removed_any_ = false;
};

} // namespace

// ---- records ---------------------------------------------------------------------

bool MergeTaskInfo::IsOlderThan(const MergeTaskInfo& ours, const MergeTaskInfo& theirs)
{
    if (ours.task && theirs.task) {
        const long long seconds = SecondsBetween(ours.mt, theirs.mt);
        if (std::llabs(seconds) <= 30 && std::abs(ours.task->ms - theirs.task->ms) <= 64)
            return ours.task->ms < theirs.task->ms;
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

namespace {

// Ids come from files: the mix is keyed by a random seed per table, so that
// a crafted file cannot pile its ids onto one probe chain.
uint64_t HashOf(const GUID& id, uint64_t seed)
{
    uint64_t a, b;
    std::memcpy(&a, &id, 8);
    std::memcpy(&b, reinterpret_cast<const char*>(&id) + 8, 8);
    uint64_t h = (a ^ seed) * 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 32) ^ b) * 0xC2B2AE3D27D4EB4Full;
    return h ^ (h >> 29);
}

bool SameId(const GUID& a, const GUID& b)
{
    uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, &a, 8);
    std::memcpy(&a1, reinterpret_cast<const char*>(&a) + 8, 8);
    std::memcpy(&b0, &b, 8);
    std::memcpy(&b1, reinterpret_cast<const char*>(&b) + 8, 8);
    return a0 == b0 && a1 == b1;
}

constexpr uint64_t kTagMask = 0xFFFFFFFF00000000ull;

} // namespace

MergeTaskInfo& MergeTaskList::NewRecord()
{
    if (!records_)
        records_ = std::make_shared<std::deque<MergeTaskInfo>>();
    return records_->emplace_back();
}

MergeTaskInfoPtr MergeTaskList::Handle(uint32_t position) const
{
    // An aliasing handle: it keeps the whole block alive.
    return MergeTaskInfoPtr(records_, &(*records_)[position]);
}

MergeTaskInfoPtr MergeTaskList::At(size_t index) const
{
    return index < Size() ? Handle(static_cast<uint32_t>(index)) : nullptr;
}

void MergeTaskList::Reserve(size_t count)
{
    size_t capacity = 64;
    while (capacity < 2 * (count + 1))
        capacity *= 2;
    if (capacity <= slots_.size())
        return;
    slots_.assign(capacity, 0);
    for (uint32_t i = 0; i < Size(); ++i)
        Index(i);
}

void MergeTaskList::Index(uint32_t position) { Index(position, HashOf((*records_)[position].id, seed_)); }

void MergeTaskList::Index(uint32_t position, uint64_t hash)
{
    const size_t mask = slots_.size() - 1;
    const GUID& id = (*records_)[position].id;
    const uint64_t tag = hash & kTagMask;
    for (size_t slot = static_cast<size_t>(hash) & mask;; slot = (slot + 1) & mask) {
        uint64_t& entry = slots_[slot];
        const uint32_t held = static_cast<uint32_t>(entry);
        if (held == 0 || ((entry & kTagMask) == tag && SameId((*records_)[held - 1].id, id))) {
            // A later record of the same id replaces the earlier.
            entry = tag | (position + 1);
            return;
        }
    }
}

void MergeTaskList::Prefetch(const GUID& id) const
{
    if (!slots_.empty())
        __builtin_prefetch(&slots_[static_cast<size_t>(HashOf(id, seed_)) & (slots_.size() - 1)]);
}

void MergeTaskList::Build(CTask* root, const OpenFileInfo& info)
{
    records_ = std::make_shared<std::deque<MergeTaskInfo>>();
    seed_ = (static_cast<uint64_t>(RandomWord32()) << 32) | RandomWord32();
    slots_.clear();
    cursor_ = 0;
    std::vector<CTask*> tasks;
    if (root)
        root->CollectTasks(tasks, false);
    Reserve(tasks.size() + info.deletions.size());
    // The records first, then their ids into the table with the slots of
    // later ids fetched ahead: a large table is touched at random, and the
    // fetches overlap instead of waiting one by one.
    std::vector<uint64_t> hashes(tasks.size());
    for (size_t i = 0; i < tasks.size(); ++i) {
        MergeTaskInfo& record = NewRecord();
        record.id = tasks[i]->id;
        record.task = tasks[i];
        record.mt = tasks[i]->mt;
        hashes[i] = HashOf(record.id, seed_);
    }
    constexpr size_t kAhead = 16;
    const size_t mask = slots_.size() - 1;
    for (size_t i = 0; i < tasks.size(); ++i) {
        if (i + kAhead < tasks.size())
            __builtin_prefetch(&slots_[static_cast<size_t>(hashes[i + kAhead]) & mask], 1);
        Index(static_cast<uint32_t>(i), hashes[i]);
    }
    for (const auto& [id, moment] : info.deletions) {
        if (Find(id))
            continue;
        MergeTaskInfo& record = NewRecord();
        record.id = id;
        record.mt = moment;
        Index(static_cast<uint32_t>(Size() - 1));
    }
}

MergeTaskInfoPtr MergeTaskList::Add(CTask* task)
{
    MergeTaskInfo& record = NewRecord();
    record.id = task->id;
    record.task = task;
    record.mt = task->mt;
    if (2 * Size() > slots_.size())
        Reserve(Size() * 2);
    else
        Index(static_cast<uint32_t>(Size() - 1));
    return Handle(static_cast<uint32_t>(Size() - 1));
}

MergeTaskInfoPtr MergeTaskList::Find(const GUID& id) const
{
    if (slots_.empty())
        return nullptr;
    const size_t mask = slots_.size() - 1;
    const uint64_t hash = HashOf(id, seed_);
    const uint64_t tag = hash & kTagMask;
    for (size_t slot = static_cast<size_t>(hash) & mask;; slot = (slot + 1) & mask) {
        const uint64_t entry = slots_[slot];
        const uint32_t held = static_cast<uint32_t>(entry);
        if (held == 0)
            return nullptr;
        if ((entry & kTagMask) == tag && SameId((*records_)[held - 1].id, id))
            return Handle(held - 1);
    }
}

MergeTaskInfoPtr MergeTaskList::Current() const { return At(cursor_); }

MergeTaskInfoPtr MergeTaskList::Next()
{
    if (cursor_ < Size())
        ++cursor_;
    return Current();
}

// ---- the merge ---------------------------------------------------------------------

void CopyTaskData(CTask& target, const CTask& source) { static_cast<TASK&>(target) = source; }

bool CTaskFileMerger::Merge(CTask* ourRoot, OpenFileInfo& ours, CTask* theirRoot, const OpenFileInfo& theirs,
                            TaskMergeDocument& document)
{
    if (SameSaveMoment(ours.mt, theirs.mt))
        return false;
    if (!ourRoot || !theirRoot)
        return false;
    const DateValue limit = DateValue::Now() + 5.0 / (24 * 60);

    MergeTaskList our;
    MergeTaskList their;
    our.Build(ourRoot, ours);
    their.Build(theirRoot, theirs);
    MergeRun run(document, ourRoot);

    // The list grows while it is walked (folders created on the way join it).
    constexpr size_t kAhead = 8;
    for (size_t index = 0; index < our.Size(); ++index) {
        if (index + kAhead < our.Size())
            their.Prefetch(our.IdAt(index + kAhead));
        const MergeTaskInfoPtr u = our.At(index);
        bool folderNoted = false;
        MergeTaskInfoPtr s;
        if (index == 0)
            s = their.Size() > 0 ? their.At(0) : nullptr;
        else
            s = their.Find(u->id);
        CTask* folder = u->task;
        if (!s || !folder || !IsFolderNode(folder) || !run.IsAttached(folder))
            continue;

        // They deleted the folder after our last change of it.
        if (u->mt < s->mt && !s->task) {
            if (folder != ourRoot)
                run.Remove(folder);
            continue;
        }
        // Their folder's own data, unless it claims a moment in the future.
        if (s->task && s->mt < limit && MergeTaskInfo::IsOlderThan(*u, *s)) {
            run.Note(folder);
            folderNoted = true;
            run.Take(folder, s->task);
        }
        // Our children they deleted after our last change.
        if (!theirs.deletions.empty()) {
            std::vector<TaskPtr> children = folder->children;
            for (const TaskPtr& child : children) {
                auto it = theirs.deletions.find(child->id);
                if (it != theirs.deletions.end() && it->second > child->mt)
                    run.Remove(child.get());
            }
        }
        if (!s->task)
            continue;

        // The children: their order first, ours behind their predecessors.
        for (const TaskPtr& child : folder->children)
            child->order_key = 0;
        int32_t key = 100;
        const std::vector<TaskPtr> theirChildren = s->task->children;
        for (size_t i = 0; i < theirChildren.size() && i < 64; ++i)
            our.Prefetch(theirChildren[i]->id);
        for (const TaskPtr& m : theirChildren) {
            MergeTaskInfoPtr r = our.Find(m->id);
            CTask* a = (r && r->task && r->task->parent == folder) ? r->task : nullptr;
            if (r && !MergeTaskInfo::IsOlderThanTask(*r, m.get())) {
                // Ours is as new or newer: kept where it is.
            } else if (r && a) {
                run.Note(a);
                run.Take(a, m.get());
            } else if (r && r->task && r->task->GetNodeKind() == TaskNodeKind::Task && r->task->parent &&
                       run.IsAttached(r->task) && r->task != folder && !folder->IsDescendantOf(r->task)) {
                // Their newer version lives in this folder while ours lives
                // in another: ours moves here and takes their data, so that
                // no id is held by two live tasks.
                a = r->task;
                run.Note(a->parent);
                run.Note(a);
                if (!folderNoted) {
                    run.Note(folder);
                    folderNoted = true;
                }
                CTask::InsertChild(a, nullptr, folder);
                run.Take(a, m.get());
            } else if (r && r->task) {
                // Ours cannot move here (it holds this folder): it stays.
            } else {
                if (!folderNoted) {
                    run.Note(folder);
                    folderNoted = true;
                }
                TaskPtr created = run.NewTask(folder);
                if (created) {
                    CopyTaskData(*created, *m);
                    created->dirty = false;
                    // Mapped at once, so that a second copy of the id in
                    // their tree finds it; folders are walked in turn.
                    our.Add(created.get());
                    run.RequestDownloads(created.get());
                    a = created.get();
                }
            }
            if (a)
                a->order_key = key;
            key += 2000;
        }
        int32_t previous = 0;
        for (const TaskPtr& child : folder->children) {
            if (child->order_key == 0)
                child->order_key = previous + 1;
            previous = child->order_key;
        }
        folder->SortChildren();
    }

    MergeDeletions(ours, theirs);
    MergeAccessLog(ours, theirs);
    return true;
}

bool CTaskFileMerger::Merge(CTaskFile& ours, const CTaskFile& theirs, TaskMergeDocument& document)
{
    return Merge(ours.root.get(), ours.file_info, theirs.root.get(), theirs.file_info, document);
}

void MergeDeletions(OpenFileInfo& ours, const OpenFileInfo& theirs)
{
    for (const auto& [id, moment] : theirs.deletions) {
        auto it = ours.deletions.find(id);
        if (it == ours.deletions.end())
            ours.deletions.emplace(id, moment);
        else if (it->second < moment)
            it->second = moment;
    }
}

void MergeAccessLog(OpenFileInfo& ours, const OpenFileInfo& theirs)
{
    for (const auto& [key, entry] : theirs.access_log) {
        auto it = ours.access_log.find(key);
        if (it == ours.access_log.end())
            ours.access_log.emplace(key, entry);
        else if (it->second.mt < entry.mt)
            it->second = entry;
    }
}
