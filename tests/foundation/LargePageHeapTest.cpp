// The heap's space for large pages: taken at start without being touched,
// kept by the heap, and marked for large pages where the system has them;
// where it has none (a kernel without transparent large pages has no
// switch, or it is set to "never"), nothing is taken and the heap works as
// before. The switch is read from a file of the test's own to tell both
// apart; where the system has large pages the taking is tried for real.
#include "foundation/base/HeapSettings.h"

#include "tests/support/TestSupport.h"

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
// failed. `switchPath` is where the large-page switch is read (empty: the
// system's).
int LargePageHeapInChild(const std::string& switchPath)
{
    const pid_t child = ::fork();
    if (child == 0) {
        heap::SetLargePageSwitchForTests(switchPath);
        if (!heap::KeepFreedMemoryForReuse())
            ::_exit(2);
        const long before = testsupport::ResidentKb();
        if (!heap::PreferLargePagesForHeap())
            ::_exit(3);
        const long after = testsupport::ResidentKb();
        // Untouched: only the blocks' headers were written (where every
        // page is large, each header takes one).
        const long headers = 8 * static_cast<long>(heap::kLargePageBytes / 1024);
        if (before < 0 || after - before > 8 * 1024 + headers)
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

// Without large pages: nothing is taken (no free space kept, nothing
// resident), and the heap serves and frees a large block as before, unmarked.
int NoLargePagesInChild(const std::string& switchPath)
{
    const pid_t child = ::fork();
    if (child == 0) {
        heap::SetLargePageSwitchForTests(switchPath);
        if (!heap::KeepFreedMemoryForReuse())
            ::_exit(2);
        const size_t freeBefore = ::mallinfo2().fordblks;
        const long before = testsupport::ResidentKb();
        if (heap::PreferLargePagesForHeap())
            ::_exit(3);
        if (::mallinfo2().fordblks > freeBefore + heap::kGrowthPad || testsupport::ResidentKb() - before > 1024)
            ::_exit(4); // space was taken all the same
        void* block = std::malloc(4u << 20);
        if (block == nullptr)
            ::_exit(5);
        std::memset(block, 1, 4u << 20);
        const std::string flags = MappingFlags(static_cast<char*>(block) + (2u << 20));
        std::free(block);
        ::_exit(flags.find(" hg") == std::string::npos ? 0 : 6);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LargePageHeap, SwitchTellsWhetherTheSystemHasLargePages)
{
    testsupport::TempDir dir;
    struct Case {
        const char* text; // null: no switch at all
        bool has;
    } cases[] = {
        {nullptr, false},
        {"always madvise [never]\n", false},
        {"always [madvise] never\n", true},
        {"[always] madvise never\n", true},
        {"", false},
    };
    for (const Case& c : cases) {
        const std::string path = dir / "enabled";
        ::unlink(path.c_str());
        if (c.text)
            testsupport::WriteFile(path, c.text);
        const std::string previous = heap::SetLargePageSwitchForTests(path);
        EXPECT_EQ(heap::SystemHasLargePages(), c.has) << (c.text ? c.text : "no switch");
        heap::SetLargePageSwitchForTests(previous);
    }
}

TEST(LargePageHeap, WithoutLargePagesNothingIsTakenAndTheHeapWorks)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer brings a heap of its own";
#endif
    testsupport::TempDir dir;
    const std::string never = dir / "never";
    testsupport::WriteFile(never, "always madvise [never]\n");
    EXPECT_EQ(NoLargePagesInChild(dir / "missing"), 0) << "a kernel without transparent large pages";
    EXPECT_EQ(NoLargePagesInChild(never), 0) << "large pages switched off";
}

// The system's own switch: where it offers large pages the space is taken
// for real, elsewhere the program goes on without.
TEST(LargePageHeap, SpaceIsTakenUntouchedKeptAndMarkedWhereTheSystemHasLargePages)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer brings a heap of its own";
#endif
    if (heap::SystemHasLargePages())
        EXPECT_EQ(LargePageHeapInChild(std::string()), 0);
    else
        EXPECT_EQ(NoLargePagesInChild(std::string()), 0) << "this system has no large pages for the heap";
}

TEST(LargePageHeap, AdviceNeedsAWholeLargePage)
{
    alignas(64) static char small[4096];
    EXPECT_FALSE(heap::AdviseLargePages(small, sizeof small));
    EXPECT_FALSE(heap::AdviseLargePages(nullptr, 8u << 20));
}

} // namespace
