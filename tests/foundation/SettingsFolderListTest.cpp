// A private list of the settings folder: read once from the folder of the
// first call, written only when touched, its owner's alone, removed when
// empty, tried again after a failed write (its worker's too); and the text
// of its ids.
#include "foundation/app/SettingsFolderList.h"

#include "foundation/app/AppFolders.h"
#include "foundation/text/Unicode.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using testsupport::Exists;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// The largest file, in bytes, the lists here accept. The oversized case below has 1024 filler
// bytes plus 12 for the section, key and line ends, 1036 in all.
constexpr uint64_t kLimit = 1024;

// Writes `count` entries of one key, "n", holding the entry's place.
bool PersistEntries(SettingsFolderList& file, size_t count)
{
    // The list supplies the section's name; the callback only fills it. Places count from 0 and
    // sections from 1, so the first entry is written as "[000001]" with n=0.
    return file.Persist(count, [](app::inifile& list, const std::string& section, size_t i) {
        list.Set(section, "n", std::to_string(i));
    });
}

// The same through the list's worker.
bool PersistEntriesLater(SettingsFolderList& file, size_t count)
{
    // The callback captures nothing, so it depends on no local that could be gone by the time the
    // worker runs it.
    return file.PersistLater(count, [](app::inifile& list, const std::string& section, size_t i) {
        list.Set(section, "n", std::to_string(i));
    });
}

// The sections the list hands over, as "<section>=<n>".
std::vector<std::string> Read(SettingsFolderList& file)
{
    std::vector<std::string> read;
    const bool loaded = file.Load([&read](const app::inifile& list, const std::string& section) {
        read.push_back(section + "=" + list.GetString(section, "n"));
    });
    // Load's result has to agree with what it handed over: true when there was at least one
    // section, false when there was none. Each test that reads through this helper checks that
    // too.
    EXPECT_EQ(loaded, !read.empty());
    return read;
}

// Uses lstat, so a link would show its own mode and not that of its target. A missing path gives
// 0.
mode_t ListModeOf(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

class SettingsFolderListTest : public ::testing::Test {
protected:
    // The settings folder is set for the whole process, so it is put back before the next test can
    // see this one's path.
    void TearDown() override { folders::Reset(); }
    TempDir root_;
};

TEST_F(SettingsFolderListTest, IsReadOnceFromTheFolderOfTheFirstCallAndWrittenThere)
{
    const std::string first = root_.file("first");
    const std::string second = root_.file("second");
    ASSERT_EQ(::mkdir(first.c_str(), 0700), 0);
    // The sections stand in reverse order, which shows that the list hands them over sorted by
    // name and not as they lie in the file.
    WriteFile(first + "/list.ini", "[000002]\nn=also\n[000001]\nn=read\n");
    folders::SetSettingsFolder(WidePath(first));
    SettingsFolderList file(L"list.ini", kLimit);
    EXPECT_EQ(Read(file), (std::vector<std::string>{"000001=read", "000002=also"}));
    // The folder changes after the first read. From here on the list must neither load again nor
    // move its file to the new place.
    folders::SetSettingsFolder(WidePath(second) + L"/");
    EXPECT_EQ(Read(file), std::vector<std::string>{}) << "read a second time";

    // Nothing was marked as touched, so the call succeeds without writing. The unchanged bytes
    // prove it: a rewrite would have put 000001 first, with n=0.
    ASSERT_TRUE(PersistEntries(file, 2)) << "untouched, nothing to write";
    EXPECT_EQ(ReadFile(first + "/list.ini"), "[000002]\nn=also\n[000001]\nn=read\n");
    file.Touched();
    ASSERT_TRUE(PersistEntries(file, 2));
    EXPECT_EQ(ReadFile(first + "/list.ini"), "[000001]\nn=0\n[000002]\nn=1\n");
    EXPECT_FALSE(Exists(second)) << "written to another settings folder";
}

TEST_F(SettingsFolderListTest, WhatDoesNotReadGivesNoList)
{
    struct Case {
        const char* name;
        std::string folder; // the settings folder, empty for none
        std::string bytes;  // the file's bytes, empty for no file
    } const cases[] = {
        {"no settings folder", "", ""},
        {"no file", root_.file("none"), ""},
        {"a file over the limit", root_.path(), "[000001]\nn=" + std::string(kLimit, 'x') + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file goes where the oversized row's settings folder points, so that row fails
        // because of the size and not because the file is missing.
        if (!c.bytes.empty())
            WriteFile(root_.file("list.ini"), c.bytes);
        folders::SetSettingsFolder(WidePath(c.folder));
        SettingsFolderList file(L"list.ini", kLimit);
        EXPECT_EQ(Read(file), std::vector<std::string>{});
    }
}

TEST_F(SettingsFolderListTest, IsItsOwnersAloneAndGoesWhenEmpty)
{
    const std::string folder = root_.file("settings");
    // The folder does not exist yet; the first write has to create it, and with the private mode
    // checked below.
    folders::SetSettingsFolder(WidePath(folder) + L"/");
    SettingsFolderList file(L"list.ini", kLimit);
    EXPECT_EQ(Read(file), std::vector<std::string>{});
    file.Touched();
    ASSERT_TRUE(PersistEntries(file, 1));
    EXPECT_EQ(ListModeOf(folder), 0700u) << "the folder was not made private";
    EXPECT_EQ(ListModeOf(folder + "/list.ini"), 0600u) << "the list names the user's files";
    EXPECT_EQ(ReadFile(folder + "/list.ini"), "[000001]\nn=0\n");

    // A count of 0 removes the file instead of writing an empty one.
    file.Touched();
    ASSERT_TRUE(PersistEntries(file, 0));
    EXPECT_FALSE(Exists(folder + "/list.ini")) << "an empty list stayed";
    // Marked again so that the call really attempts the removal; an untouched list would return
    // true without trying.
    file.Touched();
    EXPECT_TRUE(PersistEntries(file, 0)) << "a missing file counts as removed";
}

TEST_F(SettingsFolderListTest, AFailedWriteIsTriedAgainAtTheNextCall)
{
    // The settings folder's place holds a file: no folder can be made.
    const std::string folder = root_.file("settings");
    WriteFile(folder, "in the way");
    folders::SetSettingsFolder(WidePath(folder));
    SettingsFolderList file(L"list.ini", kLimit);
    EXPECT_EQ(Read(file), std::vector<std::string>{});
    file.Touched();
    EXPECT_FALSE(PersistEntries(file, 1));
    ASSERT_EQ(::unlink(folder.c_str()), 0);
    // Touched is not called again: the failed write must have kept the mark. Had it been dropped,
    // this call would still return true but write nothing, which the check of the file's bytes
    // below would catch.
    ASSERT_TRUE(PersistEntries(file, 1)) << "the failed write was not tried again";
    EXPECT_EQ(ReadFile(folder + "/list.ini"), "[000001]\nn=0\n");
}

// A write of the worker that failed leaves the list touched: the next call
// writes it again, through the worker or at once.
TEST_F(SettingsFolderListTest, AFailedWriteOfTheWorkerIsTriedAgainAtTheNextCall)
{
    for (const bool later : {true, false}) {
        SCOPED_TRACE(later ? "handed to the worker again" : "written at once");
        // The settings folder's place holds a file: no folder can be made.
        const std::string folder = root_.file(later ? "settings-later" : "settings-now");
        WriteFile(folder, "in the way");
        folders::SetSettingsFolder(WidePath(folder));
        SettingsFolderList file(L"list.ini", kLimit);
        EXPECT_EQ(Read(file), std::vector<std::string>{});
        file.Touched();
        // True only says that the work was handed over; the worker's failure is told by Flush.
        EXPECT_TRUE(PersistEntriesLater(file, 1)) << "nothing failed yet";
        // Has to come before the blocking file is removed. Otherwise the worker might run after
        // the removal, succeed, and leave no failure to try again.
        EXPECT_FALSE(file.Flush()) << "the failed write was not told";
        ASSERT_EQ(::unlink(folder.c_str()), 0);
        if (later) {
            // No call to Touched here either: the worker's failure alone must have left the list
            // due for writing.
            EXPECT_TRUE(PersistEntriesLater(file, 1));
            EXPECT_TRUE(file.Flush());
        } else {
            EXPECT_TRUE(PersistEntries(file, 1));
        }
        EXPECT_EQ(ReadFile(folder + "/list.ini"), "[000001]\nn=0\n") << "the failed write was not tried again";
        // After either route a write at once still works, here removing the file of a list that
        // became empty.
        file.Touched();
        ASSERT_TRUE(PersistEntries(file, 0));
    }
}

TEST(SettingsFolderList, IdsReadOnlyInTheFormTheListsWrite)
{
    const GUID id = GuidFromText(L"0a1b2c3d-4e5f-4061-8273-94a5b6c7d8e9");
    EXPECT_EQ(SettingsFolderList::IdText(id), "0a1b2c3d-4e5f-4061-8273-94a5b6c7d8e9");
    // The place counts from 0 and the name from 1. Six digits are a minimum width, not a limit:
    // place 999999 gives the seven digits of 1000000.
    EXPECT_EQ(SettingsFolderList::SectionName(0), "000001");
    EXPECT_EQ(SettingsFolderList::SectionName(999999), "1000000");
    // Only the exact form IdText writes is read: lower case, no braces, full length and nothing
    // after it. The fifth row is one digit short and the sixth has a blank at its end.
    struct Case {
        const char* text;
        bool reads;
    } const cases[] = {
        {"0a1b2c3d-4e5f-4061-8273-94a5b6c7d8e9", true},
        {"00000000-0000-0000-0000-000000000000", true},
        {"0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9", false},
        {"{0a1b2c3d-4e5f-4061-8273-94a5b6c7d8e9}", false},
        {"0a1b2c3d-4e5f-4061-8273-94a5b6c7d8e", false},
        {"0a1b2c3d-4e5f-4061-8273-94a5b6c7d8e9 ", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts from a random id, so a ReadId that returned true without filling it in would fail
        // the round trip below.
        GUID read = NewRandomGuid();
        EXPECT_EQ(SettingsFolderList::ReadId(c.text, read), c.reads);
        if (c.reads) {
            EXPECT_EQ(SettingsFolderList::IdText(read), c.text);
        }
    }
}

} // namespace
