/*
 * Checks the helpers that find the last run of digits in a text, read its value and width, cut it
 * out, and write a number back with leading zeros. A text without such a run gives false, yet the
 * outputs are still set, so the tests fill them with marker values first.
 */
#include "document/TrailingNumber.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TrailingNumber, FindsTheLastRunOfDigits)
{
    struct Case {
        std::wstring text;
        bool found;
        size_t start;
        size_t end;
    };
    // The range is half-open: in "v1.20-rc" the digits 2 and 0 sit at 3 and 4, so it is 3 to 5,
    // and the 1 before the dot is a run of its own.
    const Case cases[] = {
        {L"Task 12", true, 5, 7},
        {L"Step3 (draft)", true, 4, 5},
        {L"v1.20-rc", true, 3, 5},
        {L"007", true, 0, 3},
        {L"9", true, 0, 1},
        {L"no digits", false, 0, 0},
        {L"", false, 0, 0},
        {L"全角１２", false, 0, 0}, // only "0" to "9" count as digits
        {std::wstring(1023, L'x') + L"5", true, 1023, 1024},
        {std::wstring(1024, L'x') + L"5", false, 0, 0}, // longer than 1024 units: no number
    };
    for (const Case& c : cases) {
        size_t start = 99;
        size_t end = 99;
        const bool found = FindTrailingNumber(c.text, start, end);
        EXPECT_EQ(found, c.found) << c.text.size() << " " << std::string(c.text.begin(), c.text.begin() + std::min<size_t>(c.text.size(), 20));
        EXPECT_EQ(start, c.start) << c.text.size();
        EXPECT_EQ(end, c.end) << c.text.size();
    }
}

TEST(TrailingNumber, LengthLimitCountsUtf16Units)
{
    // 511 characters outside the basic plane are 1022 units; with "1x" the
    // text has 1024 units and still a number; one more unit is too many.
    std::wstring text(511, L'\U0001F600');
    // The string has only 513 elements here, since one wchar_t holds a whole character; a limit on
    // size() would let the longer text through as well.
    text += L"1x";
    size_t start = 0;
    size_t end = 0;
    EXPECT_TRUE(FindTrailingNumber(text, start, end));
    text.insert(0, 1, L'a');
    EXPECT_FALSE(FindTrailingNumber(text, start, end));
}

TEST(TrailingNumber, ParsesValueAndWidth)
{
    struct Case {
        std::wstring text;
        bool found;
        int64_t value;
        int width;
    };
    // The width counts the digits as written, so "009" gives 9 with width 3, and forty nines keep
    // width 40 although the value stops at the cap.
    const Case cases[] = {
        {L"Report 009", true, 9, 3},
        {L"Report 10", true, 10, 2},
        {L"A0", true, 0, 1},
        {L"x 12 y 34 z", true, 34, 2},
        {L"none", false, 0, 0},
        // A run longer than the type holds stays at the cap.
        {L"n" + std::wstring(40, L'9'), true, kTrailingNumberMax, 40},
    };
    for (const Case& c : cases) {
        int64_t value = -1;
        int width = -1;
        EXPECT_EQ(ParseTrailingNumber(c.text, value, width), c.found) << c.text.size();
        EXPECT_EQ(value, c.value) << c.text.size();
        EXPECT_EQ(width, c.width) << c.text.size();
    }
}

TEST(TrailingNumber, SplitsAndRemovesTheRun)
{
    struct Case {
        std::wstring text;
        bool found;
        std::wstring prefix;
        std::wstring suffix;
    };
    const Case cases[] = {
        {L"Item 07", true, L"Item ", L""},
        {L"Draft 2 (v)", true, L"Draft ", L" (v)"},
        {L"12", true, L"", L""},
        {L"Memo", false, L"Memo", L""},
    };
    for (const Case& c : cases) {
        std::wstring prefix = L"junk";
        std::wstring suffix = L"junk";
        EXPECT_EQ(SplitAtTrailingNumber(c.text, prefix, suffix), c.found);
        EXPECT_EQ(prefix, c.prefix);
        EXPECT_EQ(suffix, c.suffix);
        std::wstring stem;
        EXPECT_EQ(RemoveTrailingNumber(c.text, stem), c.found);
        // Both sides are joined as they are: "Draft 2 (v)" leaves two spaces between the words.
        // Without a number the stem is the whole text.
        EXPECT_EQ(stem, c.prefix + c.suffix);
    }
}

// The width is a minimum and never cuts digits: 1234 at width 2 stays whole. With the width 3 read
// from "009", the following 10 becomes "010".
TEST(TrailingNumber, PadsToTheWidth)
{
    EXPECT_EQ(FormatPaddedNumber(10, 3), L"010");
    EXPECT_EQ(FormatPaddedNumber(10, 1), L"10");
    EXPECT_EQ(FormatPaddedNumber(1234, 2), L"1234");
    EXPECT_EQ(FormatPaddedNumber(0, 4), L"0000");
}

} // namespace
