// How the program's heap treats freed memory. Opening, merging and saving a
// large task file builds and frees trees of many small objects again and
// again; returning those pages to the system after every pass makes the next
// pass fault every page in anew. The program keeps freed memory for reuse
// instead, up to a bound, and serves large file buffers from the same heap.
#pragma once

#include <cstddef>
#include <string>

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

// ---- giving freed memory back -------------------------------------------------------

// A part of the heap that may be large was freed (a closed file's tasks):
// the next ReturnReleasedMemory gives the freed memory back to the system.
void NoteRelease();
// When a release was noted since the last call: gives the heap's free memory
// back to the system, the memory kept for reuse included, and takes the
// space for large pages anew when the program took it at start (untouched,
// it costs no memory). True when it gave memory back. Called between
// events, once the windows have let go of what was freed.
bool ReturnReleasedMemory();
// Tests see each return through this instead of the allocator's (null: the
// allocator's again); the previous one comes back.
using TrimFunction = void (*)();
TrimFunction SetTrimForTests(TrimFunction trim);

// ---- large pages ---------------------------------------------------------------------

// The system's switch of transparent large pages: "always [madvise] never"
// with the mode in force in brackets.
inline constexpr char kLargePageSwitch[] = "/sys/kernel/mm/transparent_hugepage/enabled";
// True when the system backs advised memory with large pages: the switch
// exists and is "always" or "madvise". A kernel without them has no switch.
bool SystemHasLargePages();
// Tests read the switch from another file (empty: the system's again); the
// previous one comes back.
std::string SetLargePageSwitchForTests(std::string path);

// Address space the heap takes at start for large pages (none of it is
// used until the program fills it).
inline constexpr size_t kLargePageHeapBytes = 192u << 20;
// The size of a large page.
inline constexpr size_t kLargePageBytes = 2u << 20;

// Filling a large plan's tree faults in every page of the heap, one small
// page at a time; large pages take a few hundred faults where small ones take
// tens of thousands. Grows the heap by `bytes` of address space without
// touching it and asks the system to back that space with large pages where
// it can. Called once at start, after KeepFreedMemoryForReuse (the kept
// freed memory holds the grown space); false when the system has no large
// pages (nothing is taken then), no space could be taken or the system
// refused the advice: the heap then works as before.
bool PreferLargePagesForHeap(size_t bytes = kLargePageHeapBytes);
// Asks for large pages for the whole large pages inside [bytes, bytes + n):
// for a buffer about to be filled at once. False when nothing was asked or
// the system refused.
bool AdviseLargePages(void* bytes, size_t n);

} // namespace heap
