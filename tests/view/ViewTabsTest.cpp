/*
 * Checks how the view's tabs are derived from the saved filters. Tabs 0 and 1 are fixed, each
 * filter adds one, and "＋" comes last, so filter i sits at tab i + 2. The same numbering decides
 * which stored or requested tab is accepted, which filter a right click edits and which options
 * the row list gets. A null filter set counts as having no filters.
 */
#include "view/ViewTabs.h"

#include "model/Task.h"
#include "model/TaskFilter.h"
#include "model/TaskFilterSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ViewTabsTest : public ::testing::Test {
protected:
    void AddFilter(const wchar_t* name)
    {
        TaskFilterPtr f = CTaskFilter::Create();
        f->name = name;
        set_.Insert(*f, -1);
    }
    CTaskFilterSet set_;
};

} // namespace

TEST_F(ViewTabsTest, OneSavedFilterGivesFourTabs)
{
    AddFilter(L"今週");
    EXPECT_EQ(BuildTabTexts(&set_), (std::vector<std::wstring>{L"すべて", L"完了を隠す", L"今週", L"＋"}));
    EXPECT_EQ(PlusTabIndex(&set_), 3);
    EXPECT_EQ(BuildTabTexts(nullptr), (std::vector<std::wstring>{L"すべて", L"完了を隠す", L"＋"}));
}

TEST_F(ViewTabsTest, StoredTabAtStart)
{
    AddFilter(L"今週");
    struct Case {
        int stored;
        bool save;
        int tab;
    } cases[] = {{2, true, 2}, {3, true, 0}, {9, true, 0}, {-1, true, 0}, {2, false, 0}, {1, true, 1}};
    // With one filter the usable tabs are 0 to 2: 3 is "＋", 9 and -1 lie outside, and all three
    // give 0. With save off the stored 2 is ignored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(StartTab(c.stored, c.save, &set_), c.tab);
    }
}

TEST_F(ViewTabsTest, RebuildClampsToTheFilterTabs)
{
    AddFilter(L"a");
    EXPECT_EQ(ClampTab(5, &set_), 2);
    EXPECT_EQ(ClampTab(-2, &set_), 0);
    EXPECT_EQ(ClampTab(1, nullptr), 1);
    EXPECT_EQ(ClampTab(2, nullptr), 1);
}

TEST_F(ViewTabsTest, SelectRequestsAreClamped)
{
    AddFilter(L"a");
    EXPECT_EQ(RequestedTab(2, &set_), 2);
    // From the To-Do pane tab 1 becomes tab 0.
    EXPECT_EQ(RequestedTab(0x10001, &set_), 0);
    EXPECT_EQ(RequestedTab(1, &set_), 1);
    // "＋" and beyond select nothing.
    EXPECT_EQ(RequestedTab(3, &set_), -1);
    // Unlike ClampTab, a request past the last filter is refused with -1 and not pulled back to a
    // valid tab.
    EXPECT_EQ(RequestedTab(0xFFFF, &set_), -1);
}

TEST_F(ViewTabsTest, RightClickAsksToEditTheFilter)
{
    AddFilter(L"a");
    AddFilter(L"b");
    int index = 99;
    EXPECT_TRUE(EditFiltersIndexForTab(4, &set_, index));
    // With two filters "＋" is tab 4 and gives -3 in place of a filter index; tab 3 gives 3 - 2 =
    // 1.
    EXPECT_EQ(index, -3);
    EXPECT_TRUE(EditFiltersIndexForTab(3, &set_, index));
    EXPECT_EQ(index, 1);
    // 99 is a marker: a refused tab must leave the caller's index untouched.
    index = 99;
    EXPECT_FALSE(EditFiltersIndexForTab(0, &set_, index));
    EXPECT_FALSE(EditFiltersIndexForTab(1, &set_, index));
    EXPECT_FALSE(EditFiltersIndexForTab(5, &set_, index));
    EXPECT_EQ(index, 99);
}

TEST_F(ViewTabsTest, RowOptionsOfEachTab)
{
    AddFilter(L"a");
    TaskRowList rows;
    // A leftover row shows that setting the options also empties the list.
    rows.rows.push_back({});
    SetRowOptionsForTab(rows, 1, &set_);
    EXPECT_TRUE(rows.rows.empty());
    EXPECT_TRUE(rows.hide_finished);
    EXPECT_TRUE(rows.collapse_closed);
    EXPECT_EQ(rows.filter, nullptr);
    SetRowOptionsForTab(rows, 2, &set_);
    EXPECT_FALSE(rows.hide_finished);
    EXPECT_EQ(rows.filter, set_.Get(0).get());
    SetRowOptionsForTab(rows, 0, &set_);
    EXPECT_EQ(rows.filter, nullptr);
    EXPECT_FALSE(rows.hide_finished);
}
