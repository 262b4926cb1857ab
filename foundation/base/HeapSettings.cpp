#include "foundation/base/HeapSettings.h"

#include "foundation/io/FileApi.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <vector>

namespace heap {

namespace {

std::atomic<bool> g_release_noted{false};
std::atomic<bool> g_large_pages_taken{false};
std::atomic<TrimFunction> g_trim{nullptr};
std::string g_switch_for_tests;

} // namespace

void NoteRelease() { g_release_noted.store(true); }

bool ReturnReleasedMemory()
{
    if (!g_release_noted.exchange(false))
        return false;
    if (const TrimFunction trim = g_trim.load())
        trim();
    else
        ::malloc_trim(0);
    // The next large plan finds its space for large pages as the first did.
    if (g_large_pages_taken.load())
        PreferLargePagesForHeap();
    return true;
}

TrimFunction SetTrimForTests(TrimFunction trim) { return g_trim.exchange(trim); }

bool SystemHasLargePages()
{
    std::string text;
    if (!vt::ReadWholeFile(g_switch_for_tests.empty() ? kLargePageSwitch : g_switch_for_tests, text, 4096))
        return false;
    return text.find("[always]") != std::string::npos || text.find("[madvise]") != std::string::npos;
}

std::string SetLargePageSwitchForTests(std::string path)
{
    std::swap(g_switch_for_tests, path);
    return path;
}

bool KeepFreedMemoryForReuse()
{
    bool ok = ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptFreeBytes)) != 0;
    ok = ::mallopt(M_TOP_PAD, static_cast<int>(kGrowthPad)) != 0 && ok;
    ok = ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeBlockBytes)) != 0 && ok;
    return ok;
}

bool AdviseLargePages(void* bytes, size_t n)
{
    const auto start = reinterpret_cast<uintptr_t>(bytes);
    const uintptr_t first = (start + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
    const uintptr_t end = (start + n) & ~(kLargePageBytes - 1);
    if (bytes == nullptr || end <= first)
        return false;
    return ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE) == 0;
}

bool PreferLargePagesForHeap(size_t bytes)
{
    // Blocks below the size that gets a mapping of its own come from the
    // heap's top; freed again they join the top, which stays (below the
    // bound of kept freed memory). The allocator writes only a header at
    // each block's start, so the space is not touched.
    const size_t block = kLargeBlockBytes - kLargePageBytes;
    // Freed again, the space must stay below the bound at which the heap
    // shrinks.
    if (bytes < block || bytes + block + kGrowthPad > kKeptFreeBytes)
        return false;
    // Without large pages the space would only be address space taken for
    // nothing.
    if (!SystemHasLargePages())
        return false;
    // Called through pointers the compiler cannot see through: a block that
    // is taken and freed unused must not be optimised away.
    void* (*volatile take)(size_t) = std::malloc;
    void (*volatile give)(void*) = std::free;
    std::vector<void*> blocks;
    blocks.reserve(bytes / block + 1);
    for (size_t taken = 0; taken < bytes; taken += block) {
        void* p = take(block);
        if (p == nullptr)
            break;
        blocks.push_back(p);
    }
    // The blocks lie in runs, each block right after the one before it (a
    // free piece of the heap may have served one of them); each run is
    // advised whole, the headers between its blocks included.
    std::sort(blocks.begin(), blocks.end());
    bool advised = false;
    for (size_t i = 0; i < blocks.size();) {
        const auto low = reinterpret_cast<uintptr_t>(blocks[i]);
        uintptr_t high = low + block;
        for (++i; i < blocks.size(); ++i) {
            const auto next = reinterpret_cast<uintptr_t>(blocks[i]);
            if (next < high || next - high > 4096)
                break;
            high = next + block;
        }
        advised = AdviseLargePages(reinterpret_cast<void*>(low), high - low) || advised;
    }
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        give(*it);
    if (advised)
        g_large_pages_taken.store(true);
    return advised;
}

} // namespace heap
