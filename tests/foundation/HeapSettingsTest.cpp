#include "foundation/base/HeapSettings.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <memory>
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

} // namespace
