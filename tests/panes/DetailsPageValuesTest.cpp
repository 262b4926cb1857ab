/*
 * Checks the two directions between a property list and the ten values a page shows. ValuesOf
 * copies entries out of the list into a fixed set of ten, and StoreValues writes an edited set
 * back into the same list and tells whether anything changed. Entry 0 of the list is the status
 * text and is not among the shown values, so shown value n sits at list index n and at array index
 * n - 1. The later tests cover how long the list is afterwards, with and without a floor.
 */
#include "panes/DetailsPageValues.h"

#include <gtest/gtest.h>

using namespace detailspage;

TEST(DetailsPageValues, ShowsValuesOneToTenWithMissingOnesEmpty)
{
    const ShownValues values = ValuesOf({L"status", L"v1", L"v2"});
    EXPECT_EQ(values[0], L"v1");
    EXPECT_EQ(values[1], L"v2");
    EXPECT_EQ(values[9], L"");
}

TEST(DetailsPageValues, StoringReplacesOnlyTheShownValues)
{
    struct Case {
        const char* label;
        std::vector<std::wstring> before;
        int changed; // 1..10
        std::vector<std::wstring> after;
    };
    std::vector<std::wstring> full(21);
    for (size_t i = 0; i < full.size(); ++i)
        full[i] = L"p" + std::to_wstring(i);
    std::vector<std::wstring> fullAfter = full;
    fullAfter[3] = L"new";
    const Case cases[] = {
        {"a short list grows to the typed value", {L"s", L"a"}, 7, {L"s", L"a", L"", L"", L"", L"", L"", L"new"}},
        {"an empty list", {}, 1, {L"", L"new"}},
        {"status and values 11 to 20 are kept", full, 3, fullAfter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::wstring> properties = c.before;
        ShownValues values = ValuesOf(properties);
        // changed counts from 1. Changing value 7 writes values[6], which lands at list index 7,
        // so the two-entry list grows to eight with empty places between.
        values[c.changed - 1] = L"new";
        ASSERT_TRUE(StoreValues(properties, values));
        EXPECT_EQ(properties, c.after);
    }
}

TEST(DetailsPageValues, NothingDiffersNothingChanges)
{
    std::vector<std::wstring> properties = {L"s"};
    EXPECT_FALSE(StoreValues(properties, ValuesOf(properties)));
    EXPECT_EQ(properties, std::vector<std::wstring>{L"s"});
    // Clearing a value keeps the list's length.
    properties = {L"s", L"a", L"b"};
    ShownValues values = ValuesOf(properties);
    values[1].clear();
    // Without a floor argument the emptied last entry is kept, so three entries stay three.
    ASSERT_TRUE(StoreValues(properties, values));
    EXPECT_EQ(properties, (std::vector<std::wstring>{L"s", L"a", L""}));
}

// Below the length the list had before a burst of typing began, the list
// never shrinks; the empty places the burst added go again.
TEST(DetailsPageValues, TheListShrinksBackToItsLengthBeforeTheTyping)
{
    struct Case {
        const char* label;
        std::vector<std::wstring> now; // after the burst's earlier keys
        size_t floor;
        int cleared; // 1..10
        std::vector<std::wstring> after;
    };
    std::vector<std::wstring> full(21, L"p");
    full[5] = L"typed";
    std::vector<std::wstring> fullAfter = full;
    fullAfter[5] = L"";
    // Only empty entries at the end are dropped, and only down to the floor. Clearing value 3 in
    // {s, a, "", x} leaves two empty places at the end, and floor 2 cuts the list to {s, a}.
    // Clearing value 1 instead leaves x last, so nothing is cut.
    const Case cases[] = {
        {"an empty list", {L"", L"x"}, 0, 1, {}},
        {"a short list", {L"s", L"a", L"", L"x"}, 2, 3, {L"s", L"a"}},
        {"a value the list held stays", {L"s", L"a", L"", L"x"}, 2, 1, {L"s", L"", L"", L"x"}},
        {"the status text stays", {L"s", L"x"}, 0, 1, {L"s"}},
        {"places beyond the shown values stay", full, 0, 5, fullAfter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::wstring> properties = c.now;
        ShownValues values = ValuesOf(properties);
        values[c.cleared - 1].clear();
        ASSERT_TRUE(StoreValues(properties, values, c.floor));
        EXPECT_EQ(properties, c.after);
    }
}
