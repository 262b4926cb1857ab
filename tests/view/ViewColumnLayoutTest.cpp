/*
 * Turns view settings into a column layout and back. BuildViewColumnLayout reads a CProfile and
 * yields the columns in display order, a bit set of the visible ones and the captions for sorting.
 * SaveViewColumnWidths writes changed widths to the same store, where the next build finds them,
 * and CaptionSortCommand maps a column to the command its caption runs.
 */
#include "view/ViewColumnLayout.h"

#include "foundation/settings/Profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reduces a layout to its keys in display order, so one comparison covers both which columns are
// shown and where they stand.
std::vector<std::wstring> Keys(const ViewColumnLayout& layout)
{
    std::vector<std::wstring> keys;
    for (const ViewColumnSpec& c : layout.columns)
        keys.push_back(c.key);
    return keys;
}

} // namespace

TEST(ViewColumnLayout, StatusOffAndTwoUserColumns)
{
    CProfile store;
    store.SetString(L"View", L"StatusEnable", L"false");
    store.SetString(L"Column02", L"Enable", L"true");
    store.SetString(L"Column02", L"Name", L"担当");
    // Both "true" and "1" switch a column on.
    store.SetString(L"Column05", L"Enable", L"1");
    store.SetString(L"Column05", L"Default", L"[JJ]");
    const ViewColumnLayout layout = BuildViewColumnLayout(store, 420);
    EXPECT_EQ(Keys(layout), (std::vector<std::wstring>{L"Node", L"User2", L"User5", L"Chart"}));
    // Bits follow the column's fixed number, not its place on screen: bit 0 is the name, bit 1 the
    // status and user column N has bit N + 1. Users 2 and 5 therefore give bits 3 and 6. The chart
    // is listed in the columns but has no bit.
    EXPECT_EQ(layout.visible.to_ulong(), (1ul << 0) | (1ul << 3) | (1ul << 6));
    EXPECT_EQ(layout.columns[1].caption, L"担当");
    EXPECT_EQ(layout.columns[2].caption, L"");
    EXPECT_EQ(layout.columns[2].default_template, L"[JJ]");
    EXPECT_EQ(layout.columns[0].caption, L"名称");
    // The chart takes its width from the second argument.
    EXPECT_EQ(layout.columns[3].width, 420);
}

TEST(ViewColumnLayout, DefaultShowsNameStatusAndChart)
{
    CProfile store;
    const ViewColumnLayout layout = BuildViewColumnLayout(store, 0);
    EXPECT_EQ(Keys(layout), (std::vector<std::wstring>{L"Node", L"Status", L"Chart"}));
    EXPECT_EQ(layout.visible.to_ulong(), 3ul);
    EXPECT_EQ(layout.text_layout, 0);
}

TEST(ViewColumnLayout, WidthsComeFromTheSettingsAtLeast40)
{
    struct Case {
        const wchar_t* stored;
        // Without a stored value the width is 80. A stored 25 is raised to the minimum of 40, and
        // text that is no number also ends at 40, not at the default of 80.
        int width;
    } cases[] = {{nullptr, 80}, {L"25", 40}, {L"40", 40}, {L"211", 211}, {L"x", 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        CProfile store;
        if (c.stored)
            store.SetString(L"View", L"NodeCX", c.stored);
        EXPECT_EQ(BuildViewColumnLayout(store, 0).columns[0].width, c.width);
    }
}

TEST(ViewColumnLayout, SavedWidthsReadBackAndTheChartIsNotSaved)
{
    CProfile store;
    store.SetString(L"Column03", L"Enable", L"true");
    ViewColumnLayout layout = BuildViewColumnLayout(store, 300);
    // The columns here are name, status, user column 3 and chart, so the three new widths skip the
    // chart at index 3.
    layout.columns[0].width = 190;
    layout.columns[1].width = 55;
    layout.columns[2].width = 123;
    SaveViewColumnWidths(store, layout.columns);
    // Getting the fallback "none" back shows that no ChartCX key was written.
    EXPECT_EQ(store.GetString(L"View", L"ChartCX", L"none"), L"none");
    const ViewColumnLayout again = BuildViewColumnLayout(store, 300);
    EXPECT_EQ(again.columns[0].width, 190);
    EXPECT_EQ(again.columns[1].width, 55);
    EXPECT_EQ(again.columns[2].width, 123);
    EXPECT_EQ(Keys(again), Keys(layout));
}

TEST(ViewColumnLayout, SortCaptionsNameEveryUserColumn)
{
    CProfile store;
    store.SetString(L"Column01", L"Name", L"担当者");
    const ViewColumnLayout layout = BuildViewColumnLayout(store, 0);
    // One entry for the status and twenty for the user columns, enabled or not. The index equals
    // the user column's number, and a column without a name gets a numbered one.
    ASSERT_EQ(layout.sort_captions.size(), 21u);
    EXPECT_EQ(layout.sort_captions[0], L"状態");
    EXPECT_EQ(layout.sort_captions[1], L"1:担当者");
    EXPECT_EQ(layout.sort_captions[3], L"3:ユーザ定義3");
    EXPECT_EQ(layout.sort_captions[20], L"20:ユーザ定義20");
}

TEST(ViewColumnLayout, CaptionClickSortsByTheColumnsOwnKey)
{
    // Status hidden: user column 4 stands at display index 1, and still
    // sorts by its own key (33177 + 4), not by the status key.
    CProfile store;
    store.SetString(L"View", L"StatusEnable", L"false");
    store.SetString(L"Column04", L"Enable", L"true");
    store.SetString(L"Column07", L"Enable", L"true");
    store.SetString(L"Column07", L"Name", L"[優先度]");
    const ViewColumnLayout layout = BuildViewColumnLayout(store, 0);
    ASSERT_EQ(layout.columns.size(), 4u);
    EXPECT_EQ(CaptionSortCommand(layout.columns[0]), 32871);
    EXPECT_EQ(CaptionSortCommand(layout.columns[1]), 33181);
    // By its number column 7 would sort with 33184, but the name [優先度] selects 33130 instead.
    EXPECT_EQ(CaptionSortCommand(layout.columns[2]), 33130);
    // The chart has no sort command, which is reported as 0.
    EXPECT_EQ(CaptionSortCommand(layout.columns[3]), 0);
    const ViewColumnLayout withStatus = BuildViewColumnLayout(CProfile(), 0);
    EXPECT_EQ(CaptionSortCommand(withStatus.columns[1]), 33177);
}
