// Narrowing the files of a folder to their owner: each regular file others
// may read becomes 0600 (its other bits kept), whatever else is in the folder
// is left as it is.
#include "foundation/io/PrivateFile.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t ModeOf(const std::string& path, bool follow = true)
{
    struct stat st {};
    const int r = follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    return r == 0 ? (st.st_mode & 07777) : 0;
}

} // namespace

TEST(NarrowPrivateFilesIn, OnlyRegularFilesOthersMayReadAreNarrowed)
{
    testsupport::TempDir dir;
    testsupport::TempDir elsewhere;
    struct Case {
        const char* name;
        mode_t before;
        mode_t after;
        bool named;
    } cases[] = {
        {"recycler", 0644, 0600, true},
        {"app_1.log", 0664, 0600, true},
        {"filter.xml", 0604, 0600, true},
        {"config.ini", 0600, 0600, false},
        {"owner-only-read", 0400, 0400, false},
    };
    for (const Case& c : cases) {
        testsupport::WriteFile(dir.file(c.name), "text");
        ASSERT_EQ(::chmod(dir.file(c.name).c_str(), c.before), 0);
    }
    // A link to a file elsewhere, a pipe and a folder are left alone.
    testsupport::WriteFile(elsewhere.file("target"), "not ours");
    ASSERT_EQ(::chmod(elsewhere.file("target").c_str(), 0644), 0);
    ASSERT_EQ(::symlink(elsewhere.file("target").c_str(), dir.file("link").c_str()), 0);
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0644), 0);
    ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0755), 0);

    std::vector<std::string> named = vt::NarrowPrivateFilesIn(dir.path());
    std::sort(named.begin(), named.end());
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        EXPECT_EQ(ModeOf(dir.file(c.name)), c.after) << c.name;
        if (c.named)
            expected.push_back(c.name);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(named, expected);
    EXPECT_EQ(ModeOf(elsewhere.file("target")), 0644u);
    EXPECT_EQ(ModeOf(dir.file("pipe"), false), 0644u);
    EXPECT_EQ(ModeOf(dir.file("sub")), 0755u);
    EXPECT_EQ(testsupport::ReadFile(dir.file("recycler")), "text");
    EXPECT_TRUE(vt::NarrowPrivateFilesIn(dir.file("missing")).empty());
}
