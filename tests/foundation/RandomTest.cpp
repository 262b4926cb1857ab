#include "foundation/base/Guid.h"
#include "foundation/crypto/Random.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

TEST(RandomPool, HandsOutEveryByteOnceAcrossRefills)
{
    // Far more than one block: no two 16-byte draws may repeat.
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) {
        char bytes[16];
        FillRandomBytesPooled(bytes, sizeof bytes);
        EXPECT_TRUE(seen.insert(std::string(bytes, sizeof bytes)).second) << i;
    }
    // A request larger than the block is served whole.
    std::string big(1000, '\0');
    FillRandomBytesPooled(big.data(), big.size());
    EXPECT_NE(big, std::string(1000, '\0'));
}

TEST(RandomPool, ForkedChildDoesNotRepeatTheParentsBytes)
{
    // Prime the parent's block, then let parent and child draw the next
    // identifier: a child that inherited the block would draw the same one.
    NewRandomGuid();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        GUID g = NewRandomGuid();
        ssize_t n = write(fds[1], &g, sizeof g);
        _exit(n == static_cast<ssize_t>(sizeof g) ? 0 : 1);
    }
    GUID mine = NewRandomGuid();
    GUID theirs{};
    ASSERT_EQ(read(fds[0], &theirs, sizeof theirs), static_cast<ssize_t>(sizeof theirs));
    int status = 0;
    waitpid(child, &status, 0);
    close(fds[0]);
    close(fds[1]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(mine, theirs);
}
