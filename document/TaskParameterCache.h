// The document's cache of computed task figures: one record per task, found
// by the task's address. Records live in blocks owned by the cache; a pointer
// handed out stays valid until Clear (or the cache's end), never longer.
#pragma once

#include "model/TaskParameter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CTask;

class TaskParameterCache {
public:
    // The task's record; null when it has none.
    CTaskParameter* Find(const CTask* task) const;
    // A new record in its reset state, filed under the task. The task must
    // not have one yet.
    CTaskParameter* Add(const CTask* task);
    // Room for `count` records without growing the table.
    void Reserve(size_t count);
    // Every record dropped (their pointers die). The memory is kept for the
    // next filling: a cache is usually refilled to the same size at once.
    void Clear();
    size_t Count() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }

private:
    struct Slot {
        const CTask* task = nullptr;
        CTaskParameter* record = nullptr;
    };
    static constexpr size_t kBlock = 1024;
    size_t IndexOf(const CTask* task) const;
    void Rehash(size_t capacity);

    // Open addressing with linear probing; the size is a power of two (or
    // zero) and at most half of it is used.
    std::vector<Slot> slots_;
    int shift_ = 64;
    size_t count_ = 0;
    // Records are handed out from blocks_[block_] on; blocks past it are
    // kept from an earlier filling.
    std::vector<std::unique_ptr<CTaskParameter[]>> blocks_;
    size_t block_ = 0;
    size_t block_used_ = 0;
};
