// The watch of a test program's working folder (tests/support): what it
// blames a test for.
#include "tests/support/WorkingFolderGuard.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::TempDir;
using testsupport::WorkingFolderGuard;

// Runs in the folder for the guard's life, and returns to the folder it
// ran in.
class InFolder {
public:
    explicit InFolder(const std::string& folder) : back_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        entered_ = back_ >= 0 && ::chdir(folder.c_str()) == 0;
    }
    ~InFolder()
    {
        if (back_ >= 0) {
            if (::fchdir(back_) != 0)
                std::abort();
            ::close(back_);
        }
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;
    bool entered() const { return entered_; }

private:
    int back_;
    bool entered_ = false;
};

// The guard's verdict on a test during which `change` ran in the working
// folder `folder`.
template <typename Change>
int VerdictWhile(const std::string& folder, Change change)
{
    const ::testing::TestInfo& info = *::testing::UnitTest::GetInstance()->current_test_info();
    WorkingFolderGuard guard;
    {
        InFolder in(folder);
        EXPECT_TRUE(in.entered());
        guard.OnTestStart(info);
        change();
        guard.OnTestEnd(info);
    }
    return guard.Result(0);
}

// A folder of the program's own: an entry a test leaves, or removes, fails
// the run.
TEST(WorkingFolderGuardTest, ATestThatChangesItsOwnWorkingFolderFailsTheRun)
{
    TempDir own;
    ASSERT_EQ(::chmod(own.path().c_str(), 0700), 0);
    EXPECT_EQ(VerdictWhile(own.path(), [&own] { ::mkdir(own.file("left").c_str(), 0700); }), 1);
    EXPECT_EQ(VerdictWhile(own.path(), [&own] { ::rmdir(own.file("left").c_str()); }), 1);
    EXPECT_EQ(VerdictWhile(own.path(), [] {}), 0);
}

// A folder every user makes and removes entries in (world-writable with the
// sticky bit, as /tmp): the folders other programs make and remove there
// meanwhile are no test's doing, and are never blamed on one.
TEST(WorkingFolderGuardTest, OtherProgramsChangesInASharedFolderAreNoTestsDoing)
{
    TempDir shared;
    ASSERT_EQ(::chmod(shared.path().c_str(), 01777), 0);
    ASSERT_EQ(::mkdir(shared.file("vorn-test-another").c_str(), 0700), 0);
    EXPECT_EQ(VerdictWhile(shared.path(), [&shared] { ::mkdir(shared.file("vorn-test-new").c_str(), 0700); }), 0);
    EXPECT_EQ(VerdictWhile(shared.path(), [&shared] { ::rmdir(shared.file("vorn-test-another").c_str()); }), 0);
}

} // namespace
