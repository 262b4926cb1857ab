/*
 * Keeps the records apart from the hash table that finds them: the table holds only pointers, so
 * it can grow without moving a record. Add files a record, Find walks the same probe path, and
 * Clear empties the slots and rewinds the blocks for reuse.
 */
#include "document/TaskParameterCache.h"

#include <algorithm>
#include <bit>

size_t TaskParameterCache::IndexOf(const CTask* task) const
{
    // Fibonacci hashing: addresses of nodes differ in their middle bits, the
    // multiplication spreads them over the top bits the index is taken from.
    const uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(task)) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> shift_);
}

CTaskParameter* TaskParameterCache::Find(const CTask* task) const
{
    if (slots_.empty() || !task)
        return nullptr;
    const size_t mask = slots_.size() - 1;
    // At least half of the slots are free, so the walk for an absent task ends at a free one.
    for (size_t i = IndexOf(task);; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.task == task)
            return slot.record;
        if (!slot.task)
            return nullptr;
    }
}

void TaskParameterCache::Rehash(size_t capacity)
{
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(capacity, Slot{});
    // Needs a power of two: 2048 slots give a shift of 53, which leaves the top 11 bits as an
    // index from 0 to 2047.
    shift_ = 64 - std::countr_zero(capacity);
    const size_t mask = capacity - 1;
    for (const Slot& slot : old) {
        if (!slot.task)
            continue;
        size_t i = IndexOf(slot.task);
        while (slots_[i].task)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

void TaskParameterCache::Reserve(size_t count)
{
    const size_t capacity = std::bit_ceil(std::max<size_t>(16, count * 2));
    if (capacity > slots_.size())
        Rehash(capacity);
}

CTaskParameter* TaskParameterCache::Add(const CTask* task)
{
    // Sixteen slots take 8 tasks; the ninth (18 > 16) doubles the table first.
    if ((count_ + 1) * 2 > slots_.size())
        Rehash(std::max<size_t>(16, slots_.size() * 2));
    if (block_used_ == kBlock) {
        ++block_;
        block_used_ = 0;
    }
    if (block_ == blocks_.size())
        blocks_.emplace_back(new CTaskParameter[kBlock]);
    // A kept block still holds the figures of an earlier filling, hence the reset.
    CTaskParameter* record = &blocks_[block_][block_used_++];
    *record = CTaskParameter();
    const size_t mask = slots_.size() - 1;
    size_t i = IndexOf(task);
    while (slots_[i].task)
        i = (i + 1) & mask;
    slots_[i] = Slot{task, record};
    ++count_;
    return record;
}

void TaskParameterCache::Clear()
{
    if (count_ > 0)
        std::fill(slots_.begin(), slots_.end(), Slot{});
    count_ = 0;
    block_ = 0;
    block_used_ = 0;
}
