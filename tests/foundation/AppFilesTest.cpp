/*
 * Exercises the deletion of temporary trees, the conversion of recent-file paths between absolute
 * and relative form, and the suffix for portable mode. The deletion tests share a fixture that
 * points the temporary folder into a scratch folder and records message boxes, so each test can
 * check the disk and what the user was shown. The folder settings outlive a single test, which is
 * why the fixture and the plain tests reset them. The path conversion runs on an in-memory profile
 * that counts its writes.
 */
#include "foundation/app/AppFiles.h"
#include "foundation/app/AppFolders.h"
#include "foundation/text/Unicode.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

using namespace VornApp;
using testsupport::Exists;
using testsupport::FakeUiServices;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// Gives each test a temporary folder below root and a second scratch folder, outside, whose
// contents no deletion may touch.
class DeleteTempFolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        temp = root.path() + "/apptemp";
        // An assertion rather than an expectation: every test relies on this folder as the limit
        // of what may be deleted.
        ASSERT_TRUE(folders::SetTempFolder(WidePath(temp)));
    }
    void TearDown() override { folders::Reset(); }

    // Builds one file at the top and one in a subfolder, so a deletion has to recurse. mkdir makes
    // a single level, so the parent of base must exist already.
    std::string MakeTree(const std::string& base)
    {
        ::mkdir(base.c_str(), 0700);
        ::mkdir((base + "/sub").c_str(), 0700);
        WriteFile(base + "/a.txt", "a");
        WriteFile(base + "/sub/b.txt", "b");
        return base;
    }

    TempDir root;
    TempDir outside;
    std::string temp;
    FakeUiServices ui;
    // Declared after ui, which it refers to, so it is destroyed first.
    ScopedUiServices installed{ui};
};

TEST_F(DeleteTempFolderTest, DeletesATreeInsideTheTemporaryFolder)
{
    std::string tree = MakeTree(temp + "/OneTime");
    // The trailing slash must not matter; other tests pass the tree without one.
    EXPECT_TRUE(DeleteTempFolder(WidePath(tree + "/"), false));
    EXPECT_FALSE(Exists(tree));
    EXPECT_TRUE(Exists(temp));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(DeleteTempFolderTest, RefusesPathsOutsideAndShowsTheInternalError)
{
    MakeTree(outside / "temp-looking");
    ASSERT_EQ(::symlink(outside.path().c_str(), (temp + "/escape").c_str()), 0);
    // For the dot-dot case, take root /tmp/A and outside /tmp/B: substr(5) leaves "B", and
    // /tmp/A/apptemp/../../B resolves to /tmp/B. A plain comparison of prefixes would accept that
    // path, and the sibling ending in "x" too.
    std::string cases[] = {
        outside / "temp-looking",        // "temp" in the name, but not ours
        temp,                            // the temporary folder itself
        temp + "/../../" + outside.path().substr(5), // dot-dot out of it
        temp + "/escape/temp-looking",   // through a symlink
        temp + "x",                      // a sibling sharing the text prefix
    };
    ::mkdir((temp + "x").c_str(), 0700);
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        // Cleared for each case, so the single box expected below belongs to this path.
        ui.boxes.clear();
        EXPECT_FALSE(DeleteTempFolder(WidePath(path), true));
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].caption, L"ERROR");
        EXPECT_EQ(ui.boxes[0].text, L"内部エラー(作業用パス異常)");
        EXPECT_EQ(ui.boxes[0].icon, MsgIcon::Error);
    }
    EXPECT_TRUE(Exists(outside / "temp-looking/a.txt"));
    EXPECT_TRUE(Exists(outside / "temp-looking/sub/b.txt"));
    EXPECT_TRUE(Exists(temp));
    EXPECT_TRUE(Exists(temp + "x"));
}

TEST_F(DeleteTempFolderTest, SymlinksInsideAreRemovedNotFollowed)
{
    MakeTree(outside / "victim");
    std::string tree = MakeTree(temp + "/work");
    // One link stands for a folder at the top of the tree, the next for a file further down.
    // Following the first would empty victim.
    ASSERT_EQ(::symlink((outside / "victim").c_str(), (tree + "/dirlink").c_str()), 0);
    ASSERT_EQ(::symlink((outside / "victim/a.txt").c_str(), (tree + "/sub/filelink").c_str()), 0);
    EXPECT_TRUE(DeleteTempFolder(WidePath(tree), false));
    EXPECT_FALSE(Exists(tree));
    EXPECT_TRUE(Exists(outside / "victim/a.txt"));
    EXPECT_TRUE(Exists(outside / "victim/sub/b.txt"));
}

TEST_F(DeleteTempFolderTest, ShortOrMissingPathsReturnFalseQuietly)
{
    // Unlike the refusals above, these give false without a box, even "/a", which also lies
    // outside the temporary folder.
    EXPECT_FALSE(DeleteTempFolder(L"", false));
    EXPECT_FALSE(DeleteTempFolder(L"/a", false));
    EXPECT_FALSE(DeleteTempFolder(WidePath(temp + "/not-there"), false));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(DeleteTempFolderTest, ReadOnlyFolderNeedsTheResetFlagAndFailuresAreShownOnce)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    std::string tree = MakeTree(temp + "/ro");
    // With b.txt this makes two files in sub. Mode 0500 then takes away write permission on sub,
    // which is what removing its entries needs; the files' own modes do not matter.
    WriteFile(tree + "/sub/c.txt", "c");
    ::chmod((tree + "/sub").c_str(), 0500);
    EXPECT_FALSE(DeleteTempFolder(WidePath(tree), false));
    ASSERT_EQ(ui.boxes.size(), 1u); // one box for the folder, though two files failed
    EXPECT_NE(ui.boxes[0].text.find(L"一時ファイルのクリーンアップができません。\n"), std::wstring::npos);
    // The box names the tree that was passed in, not the file that failed.
    EXPECT_NE(ui.boxes[0].text.find(L"(d)\n\n" + WidePath(tree)), std::wstring::npos);
    EXPECT_TRUE(Exists(tree + "/sub/b.txt"));
    ui.boxes.clear();
    // With the flag set, the same tree goes although sub is still read-only when the call starts.
    EXPECT_TRUE(DeleteTempFolder(WidePath(tree), true));
    EXPECT_FALSE(Exists(tree));
    EXPECT_TRUE(ui.boxes.empty());
}

namespace {

// Holds one section only. Reads of other sections give the default, and writes to them fail
// without being counted.
class FakeProfile : public ProfileAccess {
public:
    std::map<std::wstring, std::wstring> values; // key -> value of "Recent File List"
    int writes = 0;
    std::wstring GetProfileString(const std::wstring& section, const std::wstring& key,
                                  const std::wstring& def) override
    {
        if (section != L"Recent File List")
            return def;
        auto it = values.find(key);
        return it == values.end() ? def : it->second;
    }
    bool WriteProfileString(const std::wstring& section, const std::wstring& key, const std::wstring& value) override
    {
        if (section != L"Recent File List")
            return false;
        ++writes;
        values[key] = value;
        return true;
    }
};

} // namespace

TEST(ConvertMruPaths, ConvertsUpToTheFirstGapOnlyInPortableMode)
{
    folders::Reset();
    folders::SetExePath(L"/media/usb/vorn/vorn");
    FakeProfile profile;
    // File3 is left out on purpose: its lookup yields the caller's default, which forms the gap
    // before File4.
    profile.values = {{L"File1", L"/media/usb/vorn/UserData/a.xhc5"},
                      {L"File2", L"/home/u/b.xhc5"},
                      {L"File4", L"/media/usb/vorn/c.xhc5"}};
    ConvertMruPaths(profile, true);
    EXPECT_EQ(profile.writes, 0); // not portable

    folders::SetPortable(true);
    ConvertMruPaths(profile, true);
    EXPECT_EQ(profile.values[L"File1"], L"./UserData/a.xhc5");
    // The base is the program's folder, /media/usb/vorn. Three steps up reach the root, hence
    // "../../../" before home/u/b.xhc5.
    EXPECT_EQ(profile.values[L"File2"], L"../../../home/u/b.xhc5");
    EXPECT_EQ(profile.values[L"File4"], L"/media/usb/vorn/c.xhc5"); // after the gap
    ConvertMruPaths(profile, false);
    EXPECT_EQ(profile.values[L"File1"], L"/media/usb/vorn/UserData/a.xhc5");
    EXPECT_EQ(profile.values[L"File2"], L"/home/u/b.xhc5");
    // Two entries written in each direction make four; File4 is never reached.
    EXPECT_EQ(profile.writes, 4);
    folders::Reset();
}

TEST(AddPortableSuffix, Table)
{
    folders::Reset();
    EXPECT_EQ(AddPortableSuffix(L"Vorn05"), L"Vorn05");
    EXPECT_EQ(AddPortableSuffix(L""), L"");
    folders::SetPortable(true);
    EXPECT_EQ(AddPortableSuffix(L"Vorn05"), L"Vorn05 (Portable)");
    // With nothing before it, the suffix comes without its leading space.
    EXPECT_EQ(AddPortableSuffix(L""), L"(Portable)");
    folders::Reset();
}
