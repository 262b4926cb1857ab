#include "foundation/base/HeapSettings.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Builds and frees many small blocks, as a loaded task tree does, and tells
// whether the heap kept most of that memory for the next pass. Runs in a
// child so the setting does not reach the other tests of this program.
int FreedBytesKeptInChild(bool keep)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (keep && !heap::KeepFreedMemoryForReuse())
            ::_exit(2);
        constexpr size_t kBlocks = 100000;
        std::vector<std::unique_ptr<char[]>> blocks;
        blocks.reserve(kBlocks);
        for (size_t i = 0; i < kBlocks; ++i)
            blocks.emplace_back(new char[552]);
        blocks.clear();
        blocks.shrink_to_fit();
        const struct mallinfo2 info = ::mallinfo2();
        ::_exit(info.fordblks >= kBlocks * 552 / 2 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HeapSettings, FreedTreeMemoryStaysForTheNextPass)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer brings a heap of its own";
#endif
    EXPECT_EQ(FreedBytesKeptInChild(true), 0);
    // Without the setting the heap gives the pages back at once.
    EXPECT_EQ(FreedBytesKeptInChild(false), 1);
}

// With the program's setting, a tree of small blocks (as a plan of 100,000
// tasks leaves behind when it is closed) is built and freed; the heap keeps
// it. After the release is noted, the return gives it back: the resident
// memory falls back near where it was. In a child, for the setting. The
// codes say which step failed.
int ClosedPlanGoesBackInChild()
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (!heap::KeepFreedMemoryForReuse())
            ::_exit(2);
        if (heap::ReturnReleasedMemory())
            ::_exit(3); // nothing was noted
        const long before = testsupport::ResidentKb();
        constexpr size_t kBlocks = 200000;
        std::vector<std::unique_ptr<char[]>> blocks;
        blocks.reserve(kBlocks);
        for (size_t i = 0; i < kBlocks; ++i) {
            blocks.emplace_back(new char[552]);
            blocks.back()[0] = 1;
            blocks.back()[551] = 1;
        }
        // Something the program still holds lies above the freed tree.
        std::unique_ptr<char[]> kept(new char[4096]);
        kept[0] = 1;
        const long built = testsupport::ResidentKb();
        blocks.clear();
        blocks.shrink_to_fit();
        const long freed = testsupport::ResidentKb();
        if (built - before < 100 * 1024 || freed - before < 80 * 1024)
            ::_exit(4); // the tree was not built, or not kept after it was freed
        heap::NoteRelease();
        if (!heap::ReturnReleasedMemory())
            ::_exit(5);
        const long returned = testsupport::ResidentKb();
        if (returned - before > 8 * 1024)
            ::_exit(6);
        // Once only.
        ::_exit(heap::ReturnReleasedMemory() ? 7 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HeapSettings, AReleasedPlanGoesBackToTheSystem)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer brings a heap of its own";
#endif
    EXPECT_EQ(ClosedPlanGoesBackInChild(), 0);
}

} // namespace
