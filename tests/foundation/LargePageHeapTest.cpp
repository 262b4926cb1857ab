// The heap's space for large pages: taken at start without being touched,
// kept by the heap, and marked for large pages.
#include "foundation/base/HeapSettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// The flags of the mapping that holds `address`, from smaps: a mapping's
// line starts with its range, its fields with a name and a colon.
std::string MappingFlags(const void* address)
{
    const auto at = reinterpret_cast<uintptr_t>(address);
    std::ifstream maps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(maps, line)) {
        const std::string first = line.substr(0, line.find(' '));
        if (!first.empty() && first.back() != ':') {
            unsigned long low = 0, high = 0;
            inside = std::sscanf(first.c_str(), "%lx-%lx", &low, &high) == 2 && at >= low && at < high;
        } else if (inside && first == "VmFlags:") {
            return line;
        }
    }
    return std::string();
}

// In a child, so that the settings stay out of the other tests: 0 when the
// space was taken untouched, kept and marked; another code says which step
// failed.
int LargePageHeapInChild()
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (!heap::KeepFreedMemoryForReuse())
            ::_exit(2);
        const long before = ResidentKb();
        if (!heap::PreferLargePagesForHeap())
            ::_exit(3);
        const long after = ResidentKb();
        // Untouched: only the blocks' headers were written.
        if (before < 0 || after - before > 8 * 1024)
            ::_exit(4);
        // Kept by the heap as free space for what comes.
        const struct mallinfo2 info = ::mallinfo2();
        if (info.fordblks < heap::kLargePageHeapBytes * 9 / 10)
            ::_exit(5);
        // A block taken now comes from that space, which is marked for
        // large pages.
        void* block = std::malloc(4u << 20);
        std::memset(block, 1, 4u << 20);
        const std::string flags = MappingFlags(static_cast<char*>(block) + (2u << 20));
        std::free(block);
        ::_exit(flags.find(" hg") != std::string::npos ? 0 : 6);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LargePageHeap, SpaceIsTakenUntouchedKeptAndMarked)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer brings a heap of its own";
#endif
    if (::access("/sys/kernel/mm/transparent_hugepage/enabled", F_OK) != 0)
        GTEST_SKIP() << "this system has no large pages for the heap";
    EXPECT_EQ(LargePageHeapInChild(), 0);
}

TEST(LargePageHeap, AdviceNeedsAWholeLargePage)
{
    alignas(64) static char small[4096];
    EXPECT_FALSE(heap::AdviseLargePages(small, sizeof small));
    EXPECT_FALSE(heap::AdviseLargePages(nullptr, 8u << 20));
}

} // namespace
