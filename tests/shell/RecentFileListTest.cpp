/*
 * Checks the recent-file list in memory, in its stored form and as menu text. Add keeps the newest
 * entry first and trims to the capacity, SaveFile writes the entries as numbered keys, and
 * LoadFile or Read replaces the list with what the keys hold.
 */
#include "shell/RecentFileList.h"

#include "foundation/settings/Profile.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using Paths = std::vector<std::wstring>;

TEST(RecentFileList, NewestFirstWithoutDuplicatesUpToTheCapacity)
{
    RecentFileList list(3);
    struct Step {
        std::wstring add;
        Paths after;
    };
    const Step steps[] = {
        {L"/a.xhc5", {L"/a.xhc5"}},
        {L"/b.xhc5", {L"/b.xhc5", L"/a.xhc5"}},
        {L"/a.xhc5", {L"/a.xhc5", L"/b.xhc5"}}, // moves up, not twice
        {L"", {L"/a.xhc5", L"/b.xhc5"}},        // ignored
        {L"/c.xhc5", {L"/c.xhc5", L"/a.xhc5", L"/b.xhc5"}},
        {L"/d.xhc5", {L"/d.xhc5", L"/c.xhc5", L"/a.xhc5"}}, // the oldest drops off
        {L"/A.xhc5", {L"/A.xhc5", L"/d.xhc5", L"/c.xhc5"}}, // letter case counts
    };
    for (const Step& s : steps) {
        list.Add(s.add);
        EXPECT_EQ(list.Entries(), s.after) << testing::PrintToString(s.add);
    }
    EXPECT_TRUE(list.CanClear());
    // An index past the end is ignored. Indexes count from 0, so Remove(1) takes out /d.xhc5.
    list.Remove(7);
    EXPECT_EQ(list.Entries().size(), 3u);
    list.Remove(1);
    EXPECT_EQ(list.Entries(), (Paths{L"/A.xhc5", L"/c.xhc5"}));
    list.Clear();
    EXPECT_TRUE(list.Entries().empty());
    EXPECT_FALSE(list.CanClear());
    EXPECT_FALSE(RecentFileList(0).CanClear());
}

TEST(RecentFileList, StoredAsFileKeysUpToTheFirstEmptyOne)
{
    testsupport::TempDir dir;
    const std::wstring path = dir.wfile("mru.ini");
    RecentFileList list;
    // Added oldest first, so 1.xhc5 ends up in front and is stored as File1.
    for (const wchar_t* p : {L"/x/3.xhc5", L"/x/2.xhc5", L"/x/1.xhc5"})
        list.Add(p);
    ASSERT_TRUE(list.SaveFile(path, true)); // relative only in portable mode
    CProfile store;
    ASSERT_TRUE(store.Load(path));
    EXPECT_EQ(store.GetString(L"Recent File List", L"File1", L""), L"/x/1.xhc5");
    EXPECT_EQ(store.GetString(L"Recent File List", L"File3", L""), L"/x/3.xhc5");

    // A gap ends the list; entries beyond the capacity are not read.
    store.Delete(L"Recent File List", L"File2");
    for (int n = 4; n <= 12; ++n)
        store.SetString(L"Recent File List", L"File" + std::to_wstring(n), L"/more.xhc5");
    RecentFileList read;
    read.Read(store);
    EXPECT_EQ(read.Entries(), Paths{L"/x/1.xhc5"});
    store.SetString(L"Recent File List", L"File2", L"/x/2.xhc5");
    read.Read(store);
    // Twelve keys are stored but the default capacity of 8 stops the reading. File4 to File8 hold
    // the same path and all count, so Read does not merge duplicates as Add does.
    EXPECT_EQ(read.Entries().size(), 8u);

    // Writing replaces the whole section.
    list.Clear();
    list.Add(L"/only.xhc5");
    ASSERT_TRUE(list.SaveFile(path, false));
    RecentFileList loaded;
    ASSERT_TRUE(loaded.LoadFile(path));
    EXPECT_EQ(loaded.Entries(), Paths{L"/only.xhc5"});
    // A failed load also empties the list instead of keeping the earlier entries.
    EXPECT_FALSE(loaded.LoadFile(dir.wfile("missing.ini")));
    EXPECT_TRUE(loaded.Entries().empty());
}

TEST(RecentFileList, MenuTextNumbersTheEntryAndKeepsAmpersands)
{
    EXPECT_EQ(RecentFileList::MenuText(0, L"/home/u/plan.xhc5"), L"&1 /home/u/plan.xhc5");
    // Index 7 shows as 8. Ampersands in the path are doubled because a single one would mark a
    // shortcut letter in the menu.
    EXPECT_EQ(RecentFileList::MenuText(7, L"/R&D/a&b.xhc5"), L"&8 /R&&D/a&&b.xhc5");
}
