#include "document/PathIdentity.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(PathIdentity, Normalise)
{
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    };
    const Case cases[] = {
        {L"/a/b/c", L"/a/b/c"}, {L"/a//b/./c", L"/a/b/c"}, {L"/a/b/../c", L"/a/c"},
        {L"/../a", L"/a"},      {L"/a/b/", L"/a/b"},       {L"/", L"/"},
        {L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeAbsolutePath(c.in), c.out) << Utf8FromWide(c.in);

    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(NormalizeAbsolutePath(L"x/../y"), WidePath(cwd) + L"/y");
}

TEST(PathIdentity, SameFile)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "a.xhc5", "a");
    testsupport::WriteFile(dir / "A.xhc5", "A");
    ASSERT_EQ(::mkdir((dir / "real").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((dir / "real/inner").c_str(), 0700), 0);
    testsupport::WriteFile(dir / "real/b.xhc5", "b");
    // link -> real/inner: "link/../b.xhc5" is real/b.xhc5 on disk, though the
    // lexical form says dir/b.xhc5.
    ASSERT_EQ(::symlink((dir / "real/inner").c_str(), (dir / "link").c_str()), 0);
    testsupport::WriteFile(dir / "b.xhc5", "other b");

    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"a.xhc5", "a.xhc5", true},
        {"a.xhc5", "real/../a.xhc5", true},
        {"a.xhc5", "A.xhc5", false},              // letter case counts
        {"real/b.xhc5", "link/../b.xhc5", true},  // the file system decides
        {"b.xhc5", "link/../b.xhc5", false},
        {"gone.xhc5", "real/../gone.xhc5", true}, // missing: lexical
        {"gone.xhc5", "Gone.xhc5", false},
        // A file not there (yet): the part that exists is resolved, so a
        // ".." after a link leads where the link leads.
        {"real/gone.xhc5", "link/../gone.xhc5", true},
        {"gone.xhc5", "link/../gone.xhc5", false},
        {"real/inner/gone.xhc5", "link/gone.xhc5", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSameFilePath(dir.wfile(c.a), dir.wfile(c.b)), c.same) << c.a << " " << c.b;
    EXPECT_FALSE(IsSameFilePath(L"", L""));
}

// A path through a link names the file the link leads to, also where the
// file is not there: "A/lnk/../plan.xhc5" with A/lnk leading to B/sub is
// B/plan.xhc5, never A/plan.xhc5.
TEST(PathIdentity, NormaliseResolvesLinksBeforeDotDot)
{
    testsupport::TempDir dir;
    ASSERT_EQ(::mkdir((dir / "A").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((dir / "B").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((dir / "B/sub").c_str(), 0700), 0);
    ASSERT_EQ(::symlink((dir / "B/sub").c_str(), (dir / "A/lnk").c_str()), 0);
    testsupport::WriteFile(dir / "B/plan.xhc5", "b");
    char real[4096];
    ASSERT_NE(::realpath(dir.path().c_str(), real), nullptr);
    const std::wstring root = WidePath(real);
    struct Case {
        const char* in;
        const wchar_t* out; // below the folder's real path
    };
    const Case cases[] = {
        {"A/lnk/../plan.xhc5", L"/B/plan.xhc5"},     // the file is there
        {"A/lnk/../gone.xhc5", L"/B/gone.xhc5"},     // and where it is not
        {"A/lnk/x/../../y.xhc5", L"/B/y.xhc5"},      // through a missing folder
        {"A/./lnk//plan.xhc5", L"/B/sub/plan.xhc5"}, // a name in the linked folder
        {"A/missing/../plan.xhc5", L"/A/plan.xhc5"}, // no link: by the text
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeAbsolutePath(dir.wfile(c.in)), root + c.out) << c.in;
}

} // namespace
