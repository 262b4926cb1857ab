// The shortcut pane's lists without widgets: open files, bookmarks in tree
// order with their limit, changes of the last seven days newest first, the
// change time text, the row icons and removing bookmarks.
#include "panes/ShortcutEntries.h"

#include "tests/document/DocumentTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Names runs one tab's collection against the fixture's document and reduces it to task names, so
// that content and order are compared together. It resets the document's task cache first, since
// the tests change the tree and its tasks directly.
class ShortcutEntriesTest : public VornDocTest {
protected:
    std::vector<std::wstring> Names(int tab)
    {
        doc_->ResetTaskCache();
        std::vector<std::wstring> names;
        for (CTask* task : CollectShortcutEntries(*doc_, tab, DateValue::Now()))
            names.push_back(task->name);
        return names;
    }
};

} // namespace

// The recycler is a top-level node too, but must not turn up as a file.
TEST_F(ShortcutEntriesTest, WithoutFilesEveryTabIsEmpty)
{
    AddRecycler();
    for (int tab : {0, 1, 2, 3})
        EXPECT_TRUE(Names(tab).empty()) << tab;
}

// The bookmark in the second file is made first and still comes last, because the order follows
// the tree and not the time of creation. The walk also goes down into folders, where "b1" lies.
TEST_F(ShortcutEntriesTest, FilesAndBookmarksInTreeOrder)
{
    CTask* first = AddFile(L"一");
    AddRecycler();
    CTask* second = AddFile(L"二");
    AddTask(second, L"b2")->bookmark = true;
    AddTask(first, L"plain");
    CTask* folder = AddTask(first, L"f", true);
    AddTask(folder, L"b1")->bookmark = true;
    EXPECT_EQ(Names(kShortcutFiles), (std::vector<std::wstring>{L"一", L"二"}));
    EXPECT_EQ(Names(kShortcutBookmarks), (std::vector<std::wstring>{L"b1", L"b2"}));
}

// Names 0 to 100 are 101 rows: collection ends with the first row beyond the limit, not at the
// limit itself, and the remaining 49 bookmarks are not returned.
TEST_F(ShortcutEntriesTest, BookmarkCollectionStopsPastTheLimit)
{
    CTask* file = AddFile(L"計画");
    for (int i = 0; i < 150; ++i)
        AddTask(file, std::to_wstring(i))->bookmark = true;
    const std::vector<std::wstring> names = Names(kShortcutBookmarks);
    ASSERT_EQ(names.size(), kShortcutRowLimit + 1);
    EXPECT_EQ(names.front(), L"0");
    EXPECT_EQ(names.back(), L"100");
}

// Age counts in whole days, so 7.99 days still passes as seven while 8.0 is out. The folder and
// the task without a date are left out whatever their age, and so is the file node, although it
// was changed just now.
TEST_F(ShortcutEntriesTest, RecentChangesCoverSevenWholeDaysNewestFirst)
{
    CTask* file = AddFile(L"計画");
    file->mt = DateValue::Now();
    const DateValue now = DateValue::Now();
    struct Case {
        const wchar_t* name;
        double daysAgo;
        bool folder;
    };
    const Case cases[] = {
        {L"7日前", 7.0, false},   {L"8日前", 8.0, false},  {L"今朝", 0.1, false},
        {L"7日と23時間", 7.99, false}, {L"フォルダ", 1.0, true}, {L"昨日", 1.0, false},
    };
    for (const Case& c : cases)
        AddTask(file, c.name, c.folder)->mt = now - c.daysAgo;
    AddTask(file, L"日付なし")->mt = DateValue::Null();
    EXPECT_EQ(Names(kShortcutRecent), (std::vector<std::wstring>{L"今朝", L"昨日", L"7日前", L"7日と23時間"}));
}

// Month, day and hour differ in padding: the month and day are written bare, the hour and minute
// with two digits. A null date gives an empty text.
TEST_F(ShortcutEntriesTest, ChangeTimeAndIcons)
{
    EXPECT_EQ(FormatShortcutTime(DateValue::FromDateTime(2024, 3, 7, 9, 5, 0)), L"3/7 09:05");
    EXPECT_EQ(FormatShortcutTime(DateValue::Null()), L"");
    CTask* file = AddFile(L"計画");
    CTask* folder = AddTask(file, L"f", true);
    CTask* task = AddTask(folder, L"t");
    EXPECT_EQ(ShortcutIconIndex(*doc_, file), 4);
    EXPECT_EQ(ShortcutIconIndex(*doc_, folder), 0);
    EXPECT_EQ(ShortcutIconIndex(*doc_, task), 8);
    // Setting a colour moves the same task from icon 8 to 208.
    task->icon_color = 2;
    EXPECT_EQ(ShortcutIconIndex(*doc_, task), 208);
}

// The task in the file that is not writable is skipped without stopping the others. The two
// removals share one undo step, so a single Undo brings both bookmarks back. With nothing but the
// locked task the call answers false.
TEST_F(ShortcutEntriesTest, RemovingBookmarksSkipsReadOnlyTasksInOneUndoStep)
{
    CTask* file = AddFile(L"計画");
    CTask* lockedFile = AddFile(L"読取専用");
    Record(lockedFile).writable = false;
    CTask* a = AddTask(file, L"a");
    CTask* b = AddTask(file, L"b");
    CTask* locked = AddTask(lockedFile, L"c");
    a->bookmark = b->bookmark = locked->bookmark = true;
    const size_t undo = doc_->undo_list.size();
    EXPECT_TRUE(RemoveBookmarks(*doc_, {a, b, locked}));
    EXPECT_FALSE(a->bookmark);
    EXPECT_FALSE(b->bookmark);
    EXPECT_TRUE(locked->bookmark);
    EXPECT_EQ(doc_->undo_list.size(), undo + 1);
    doc_->Undo();
    EXPECT_TRUE(a->bookmark);
    EXPECT_TRUE(b->bookmark);
    EXPECT_FALSE(RemoveBookmarks(*doc_, {locked})) << "nothing changed, nothing committed";
}
