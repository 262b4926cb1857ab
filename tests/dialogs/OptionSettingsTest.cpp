/*
 * Checks how option values are read from and written to a CProfile, and how a stored number maps
 * to a list position and back. The first two tests put text into a store and read it through the
 * typed helpers, or write typed values and look at the text. The list tests are plain arithmetic
 * and need no store.
 */
#include "dialogs/OptionSettings.h"

#include "foundation/settings/Profile.h"

#include <gtest/gtest.h>

namespace {

// The default counts only when the key is missing. A present text decides by itself: "false" in
// either case and "0" read as false, while "00" and even an empty text read as true.
TEST(OptionSettings, FlagsFollowTheStoredTextAndTheDefault)
{
    struct Case {
        const wchar_t* text; // null: key missing
        bool def;
        bool expected;
    } cases[] = {
        {nullptr, true, true}, {nullptr, false, false}, {L"false", true, false}, {L"FALSE", true, false},
        {L"0", true, false},   {L"true", false, true},  {L"yes", false, true},   {L"", false, true},
        {L"00", false, true},
    };
    for (const Case& c : cases) {
        CProfile store;
        if (c.text != nullptr)
            store.SetString(L"S", L"K", c.text);
        EXPECT_EQ(options::ReadFlag(store, L"S", L"K", c.def), c.expected)
            << "text " << (c.text ? std::string(c.text, c.text + wcslen(c.text)) : "<missing>");
    }
}

TEST(OptionSettings, NumbersAndTexts)
{
    CProfile store;
    EXPECT_EQ(options::ReadNumber(store, L"S", L"N", 8), 8);
    EXPECT_EQ(options::ReadText(store, L"S", L"T"), L"");
    EXPECT_EQ(options::ReadText(store, L"S", L"T", L"x"), L"x");
    // A text that is no number reads as 0, not as the default 8, because the key exists.
    store.SetString(L"S", L"N", L"abc");
    EXPECT_EQ(options::ReadNumber(store, L"S", L"N", 8), 0);
    store.SetString(L"S", L"N", L"-12");
    EXPECT_EQ(options::ReadNumber(store, L"S", L"N", 8), -12);

    // The SetString calls above may have marked the store, so the mark is cleared to show that
    // WriteFlag sets it.
    store.SetModified(false);
    options::WriteFlag(store, L"W", L"F", true);
    EXPECT_TRUE(store.IsModified());
    options::WriteNumber(store, L"W", L"N", -3);
    options::WriteText(store, L"W", L"T", L"名前");
    EXPECT_EQ(store.GetString(L"W", L"F", L""), L"true");
    EXPECT_EQ(store.GetString(L"W", L"N", L""), L"-3");
    EXPECT_EQ(store.GetString(L"W", L"T", L""), L"名前");
}

TEST(OptionSettings, ListIndexRejectsValuesOutsideTheList)
{
    EXPECT_EQ(options::ListIndexOf(0, 0, 10), 0);
    EXPECT_EQ(options::ListIndexOf(9, 0, 10), 9);
    EXPECT_EQ(options::ListIndexOf(10, 0, 10), -1);
    EXPECT_EQ(options::ListIndexOf(-1, 0, 10), -1);
    // The index is the value minus the first value: -12 - (-12) = 0, while 13 - (-12) = 25 equals
    // the count and is already outside.
    EXPECT_EQ(options::ListIndexOf(-12, -12, 25), 0);
    EXPECT_EQ(options::ListIndexOf(13, -12, 25), -1);
    // Subtracting 1 from INT32_MIN does not fit in 32 bits, and the answer must still be -1.
    EXPECT_EQ(options::ListIndexOf(INT32_MIN, 1, 5), -1);
}

TEST(OptionSettings, ListWithoutChoiceStoresTheValueRead)
{
    EXPECT_EQ(options::ListValueOf(3, 0, 15), 3);
    EXPECT_EQ(options::ListValueOf(-1, 0, 15), 15);
    EXPECT_EQ(options::ListValueOf(0, -12, 40), -12);
    EXPECT_EQ(options::ListValueOf(-1, -12, 40), 40);
}

} // namespace
