// An array of a fixed length stored in blocks below the allocator's threshold
// for mapping fresh pages: a large array then reuses memory the heap already
// holds instead of faulting in new pages on every use. Elements keep their
// addresses; the length is set once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

template <class T>
class BlockArray {
public:
    // Elements per block: a power of two, the block at most 64 KiB.
    static constexpr size_t kShift = [] {
        size_t shift = 0;
        while ((size_t{2} << shift) * sizeof(T) <= 65536)
            ++shift;
        return shift;
    }();
    static constexpr size_t kBlock = size_t{1} << kShift;

    BlockArray() = default;
    explicit BlockArray(size_t size) { Assign(size); }

    // `size` default-constructed elements (an element type without a
    // constructor stays uninitialised).
    void Assign(size_t size)
    {
        blocks_.clear();
        size_ = size;
        for (size_t done = 0; done < size; done += kBlock)
            blocks_.emplace_back(new T[kBlock]);
    }
    // `size` copies of `value`.
    void Assign(size_t size, const T& value)
    {
        Assign(size);
        for (auto& block : blocks_)
            std::fill(block.get(), block.get() + kBlock, value);
    }
    size_t Size() const { return size_; }
    T& operator[](size_t index) { return blocks_[index >> kShift][index & (kBlock - 1)]; }
    const T& operator[](size_t index) const { return blocks_[index >> kShift][index & (kBlock - 1)]; }

private:
    std::vector<std::unique_ptr<T[]>> blocks_;
    size_t size_ = 0;
};
