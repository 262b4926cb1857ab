// How the program's heap treats freed memory. Opening, merging and saving a
// large task file builds and frees trees of many small objects again and
// again; returning those pages to the system after every pass makes the next
// pass fault every page in anew. The program keeps freed memory for reuse
// instead, up to a bound, and serves large file buffers from the same heap.
#pragma once

#include <cstddef>

namespace heap {

// Freed memory kept for reuse before the heap shrinks.
inline constexpr size_t kKeptFreeBytes = 256u << 20;
// Extra room taken whenever the heap grows.
inline constexpr size_t kGrowthPad = 16u << 20;
// Blocks up to this size come from the heap rather than their own mapping.
inline constexpr size_t kLargeBlockBytes = 32u << 20;

// Applies the settings above to the process; true when the allocator took
// all of them. Called once at start, before the first large allocation.
bool KeepFreedMemoryForReuse();

} // namespace heap
