// A set of ids held as one sorted array: a copy is one block, a lookup a
// binary search, and adding a sorted run of ids one merge. Single inserts
// are gathered and sorted in at the next lookup.
#pragma once

#include "foundation/base/Guid.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

class GuidSet {
public:
    using const_iterator = std::vector<GUID>::const_iterator;

    void insert(const GUID& id)
    {
        if (sorted_ && (ids_.empty() || ids_.back() < id)) {
            ids_.push_back(id);
            return;
        }
        ids_.push_back(id);
        sorted_ = false;
    }
    // Adds ids given in ascending order without repeats.
    void insert_sorted(const std::vector<GUID>& sorted)
    {
        Normalize();
        if (ids_.empty()) {
            ids_ = sorted;
            return;
        }
        std::vector<GUID> merged;
        merged.reserve(ids_.size() + sorted.size());
        std::set_union(ids_.begin(), ids_.end(), sorted.begin(), sorted.end(), std::back_inserter(merged));
        ids_.swap(merged);
    }
    size_t count(const GUID& id) const
    {
        Normalize();
        return std::binary_search(ids_.begin(), ids_.end(), id) ? 1 : 0;
    }
    bool contains(const GUID& id) const { return count(id) != 0; }
    size_t size() const
    {
        Normalize();
        return ids_.size();
    }
    bool empty() const { return ids_.empty(); }
    void clear()
    {
        ids_.clear();
        sorted_ = true;
    }
    const_iterator begin() const
    {
        Normalize();
        return ids_.begin();
    }
    const_iterator end() const
    {
        Normalize();
        return ids_.end();
    }
    friend bool operator==(const GuidSet& a, const GuidSet& b)
    {
        a.Normalize();
        b.Normalize();
        return a.ids_ == b.ids_;
    }

private:
    void Normalize() const
    {
        if (sorted_)
            return;
        std::sort(ids_.begin(), ids_.end());
        ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
        sorted_ = true;
    }

    mutable std::vector<GUID> ids_;
    mutable bool sorted_ = true;
};
