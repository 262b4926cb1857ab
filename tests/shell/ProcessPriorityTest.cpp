#include "shell/ProcessPriority.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/resource.h>
#include <unistd.h>

TEST(ProcessPriority, BackToNormalWhenTheSystemAllowsIt)
{
    errno = 0;
    const int before = ::getpriority(PRIO_PROCESS, 0);
    ASSERT_EQ(errno, 0);
    // Lowering the priority is always allowed; raising it back may not be.
    ASSERT_EQ(::setpriority(PRIO_PROCESS, 0, before < 5 ? 5 : before), 0);
    const bool normal = SetProcessPriorityNormal(nullptr);
    EXPECT_EQ(normal, ::getpriority(PRIO_PROCESS, 0) == 0);
    if (::geteuid() == 0) {
        EXPECT_TRUE(normal);
    }
    // This process's later tests run as they began where the system lets
    // them.
    ::setpriority(PRIO_PROCESS, 0, before);
}
