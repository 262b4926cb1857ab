/*
 * Keeps one copy's records in walking order and finds them by id through a hash table laid over
 * the same block. Build fills both from a tree and its deletion entries, and Add appends to both
 * while a merge runs. Where an id repeats, each record stays reachable by position, but a lookup
 * by id gives the latest one. The table holds positions, so it can be rebuilt from the records
 * when it must grow.
 */
#include "model/MergeTaskList.h"

#include "model/MergeIds.h"
#include "model/Task.h"

namespace merge {

namespace {

constexpr uint64_t kTagMask = 0xFFFFFFFF00000000ull;

} // namespace

MergeTaskInfo& MergeTaskList::NewRecord()
{
    if (!records_)
        records_ = std::make_shared<std::deque<MergeTaskInfo>>();
    // A deque keeps its elements in place when it grows at the end, so handles and record pointers
    // given out earlier stay valid.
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

// The capacity is a power of two because the probes wrap with a mask: 100 records need 202 slots
// and get 256. Records are indexed again in ascending order, so a repeated id still ends at its
// latest record.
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

void MergeTaskList::Index(uint32_t position) { Index(position, HashId((*records_)[position].id, seed_)); }

void MergeTaskList::Index(uint32_t position, uint64_t hash)
{
    const size_t mask = slots_.size() - 1;
    const GUID& id = (*records_)[position].id;
    const uint64_t tag = hash & kTagMask;
    // The low hash bits choose the slot; the upper half is compared first, so a record is read
    // only when the tags agree. Only an empty slot or the same id ends the loop, so the table must
    // never fill up.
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
        __builtin_prefetch(&slots_[static_cast<size_t>(HashId(id, seed_)) & (slots_.size() - 1)]);
}

void MergeTaskList::Build(CTask* root, const OpenFileInfo& info)
{
    records_ = std::make_shared<std::deque<MergeTaskInfo>>();
    seed_ = NewIdHashSeed();
    // Without this, a table already large enough would make Reserve return early and keep the
    // positions of the old records.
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
        hashes[i] = HashId(record.id, seed_);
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
    // With 64 slots the 33rd record gives 66 > 64. Reserve(66) then moves to 256 slots and indexes
    // the new record with the others, so it needs no Index call of its own.
    if (2 * Size() > slots_.size())
        Reserve(Size() * 2);
    else
        Index(static_cast<uint32_t>(Size() - 1));
    return Handle(static_cast<uint32_t>(Size() - 1));
}

MergeTaskInfoPtr MergeTaskList::Find(const GUID& id) const
{
    const uint32_t held = FindPosition(id);
    return held ? Handle(held - 1) : nullptr;
}

const MergeTaskInfo* MergeTaskList::FindRecord(const GUID& id) const
{
    const uint32_t held = FindPosition(id);
    return held ? &(*records_)[held - 1] : nullptr;
}

uint32_t MergeTaskList::FindPosition(const GUID& id) const
{
    if (slots_.empty())
        return 0;
    const size_t mask = slots_.size() - 1;
    const uint64_t hash = HashId(id, seed_);
    const uint64_t tag = hash & kTagMask;
    for (size_t slot = static_cast<size_t>(hash) & mask;; slot = (slot + 1) & mask) {
        const uint64_t entry = slots_[slot];
        const uint32_t held = static_cast<uint32_t>(entry);
        if (held == 0 || ((entry & kTagMask) == tag && SameId((*records_)[held - 1].id, id)))
            return held;
    }
}

MergeTaskInfoPtr MergeTaskList::Current() const { return At(cursor_); }

// At the end the cursor rests on Size() and the result is null; a record added after that becomes
// the current one.
MergeTaskInfoPtr MergeTaskList::Next()
{
    if (cursor_ < Size())
        ++cursor_;
    return Current();
}

} // namespace merge
