/*
 * Checks the conversions between numbers and text: integer and real parsers for wide and narrow
 * text, the formatters, and the grouping of thousands. The parsers pass over leading blanks, stop
 * at the first character that does not fit and report its index through an optional end pointer;
 * text without a number gives 0 and end 0. Tables hold the edge cases, such as values just past a
 * type's range. One test switches the locale of the whole process to show that the results do not
 * follow it, then sets "C" again because later tests share that state.
 */
#include "foundation/text/Numbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cwchar>
#include <limits>
#include <string>

TEST(NumbersParse, IntegerTable)
{
    struct Case {
        const wchar_t* text;
        int base;
        long long value;
        // Index of the first character not consumed; blanks and sign count, so "\t\n 8" gives 4,
        // and 0 means that no number was found.
        size_t end;
    };
    const Case cases[] = {
        {L"9223372036854775807", 10, LLONG_MAX, 19},
        {L"9223372036854775808", 10, LLONG_MAX, 19},       // clamps
        {L"-9223372036854775808", 10, LLONG_MIN, 20},
        {L"-9223372036854775809", 10, LLONG_MIN, 20},
        {L"99999999999999999999999", 10, LLONG_MAX, 23},   // past 64 bits, all digits consumed
        {L"+17", 10, 17, 3},
        {L"\t\n 8", 10, 8, 4},
        {L"-", 10, 0, 0},
        {L"", 10, 0, 0},
        {L"0xg", 0, 0, 1},                                 // "0" then a stray "x"
        {L"0xg", 16, 0, 1},
        {L"0X1A", 0, 26, 4},
        {L"-0x10", 0, -16, 5},
        {L"0777", 0, 511, 4},
        {L"089", 0, 0, 1},                                 // octal stops at 8
        {L"zz", 36, 1295, 2},
        {L"12", 1, 0, 0},                                  // no such base
        {L"1,5", 10, 1, 1},
        {L"\uFF11", 10, 0, 0},                             // full-width digits are no digits
    };
    for (const Case& c : cases) {
        // A start value no case expects, so a parser that left end unwritten would fail.
        size_t end = 99;
        EXPECT_EQ(ParseInt64(c.text, c.base, &end), c.value) << c.text << " base " << c.base;
        EXPECT_EQ(end, c.end) << c.text << " base " << c.base;
    }
}

TEST(NumbersParse, UnsignedAndNarrowForms)
{
    size_t end = 0;
    EXPECT_EQ(ParseUInt32(L"4294967295"), UINT32_MAX);
    EXPECT_EQ(ParseUInt32(L"4294967296"), UINT32_MAX);
    // A minus sign wraps around instead of clamping: 2^32 - 2 is 0xFFFFFFFE. Only a number that is
    // too large, as in the line above, stops at the maximum.
    EXPECT_EQ(ParseUInt32(L"-2"), 0xFFFFFFFEu);
    EXPECT_EQ(ParseUInt64(L"18446744073709551615"), ULLONG_MAX);
    EXPECT_EQ(ParseUInt64(L"18446744073709551616"), ULLONG_MAX);
    EXPECT_EQ(ParseUInt64(L"-1"), ULLONG_MAX);
    EXPECT_EQ(ParseUInt64(L"x", 10, &end), 0u);
    EXPECT_EQ(end, 0u);

    EXPECT_EQ(ParseInt64A(" -12ab", 10, &end), -12);
    EXPECT_EQ(end, 4u);
    EXPECT_EQ(ParseInt32A("2147483648"), INT32_MAX);
    EXPECT_EQ(ParseInt32A("ff", 16), 255);
    EXPECT_DOUBLE_EQ(ParseRealA("2.5x", &end), 2.5);
    EXPECT_EQ(end, 3u);
    EXPECT_EQ(ParseRealA("abc", &end), 0.0);
    EXPECT_EQ(end, 0u);
}

TEST(NumbersParse, RealStopsAtAComma)
{
    size_t end = 0;
    EXPECT_DOUBLE_EQ(ParseReal(L"1,5", &end), 1.0);
    EXPECT_EQ(end, 1u);
    EXPECT_DOUBLE_EQ(ParseReal(L"-.5", &end), -0.5);
    EXPECT_EQ(end, 3u);
    EXPECT_EQ(ParseReal(L"", &end), 0.0);
    EXPECT_EQ(end, 0u);
    // Text with an embedded zero ends there, as the C library would see it.
    EXPECT_DOUBLE_EQ(ParseReal(std::wstring(L"7\0" L"5", 3), &end), 7.0);
    EXPECT_EQ(end, 1u);
}

TEST(NumbersFormat, Table)
{
    EXPECT_EQ(FormatInt(0), L"0");
    EXPECT_EQ(FormatInt(-42), L"-42");
    EXPECT_EQ(FormatInt(LLONG_MIN), L"-9223372036854775808");
    EXPECT_EQ(FormatFixed(2.5, 0), L"2");   // round half to even, as printf
    EXPECT_EQ(FormatFixed(3.5, 0), L"4");
    // A negative number of decimals acts like 0, so 1.005 is rounded to a whole number.
    EXPECT_EQ(FormatFixed(1.005, -3), L"1");
    EXPECT_EQ(FormatFixed(1e20, 2), L"100000000000000000000.00");
    EXPECT_EQ(FormatFixed(std::numeric_limits<double>::infinity(), 2), L"inf");
    EXPECT_EQ(FormatRealTrimmed(1e-7), L"0");
    // Rounding to six decimals leaves zero here, and the minus sign has to go with the digits.
    EXPECT_EQ(FormatRealTrimmed(-1e-7), L"0");
    EXPECT_EQ(FormatRealTrimmed(-0.0), L"0");
    EXPECT_EQ(FormatRealTrimmed(100.0), L"100");
    EXPECT_EQ(FormatRealTrimmed(0.1234567), L"0.123457");
    EXPECT_EQ(FormatRealShortest(1e300), L"1e+300");
    EXPECT_EQ(FormatRealShortestA(-0.25), "-0.25");
    // The comparison is exact on purpose: the shortest text must still name the very same double,
    // from the smallest positive value, 5e-324, up to the largest finite one.
    for (double v : {0.1, 1.0 / 3, 123456.789, 5e-324, 1.7976931348623157e308})
        EXPECT_EQ(ParseReal(FormatRealShortest(v)), v) << v;
}

TEST(NumbersFormat, LongOutputGrowsTheArea)
{
    const std::wstring long1(5000, L'x');
    // The result has 1 + 5000 + 2 = 5003 characters, and none may be lost when the text outgrows
    // the space first set aside.
    const std::wstring out = WFormat(L"[%ls]%d", long1.c_str(), 5);
    EXPECT_EQ(out, L"[" + long1 + L"]5");
    const std::string long2(5000, 'y');
    EXPECT_EQ(AFormat("%s!", long2.c_str()), long2 + "!");
    EXPECT_EQ(AFormat("%s", ""), "");
    EXPECT_EQ(WFormat(L"%ls", L""), L"");
    // Wide text through %ls keeps characters outside ASCII.
    EXPECT_EQ(WFormat(L"%ls|%lc", L"\u4e88\u5b9a", static_cast<wint_t>(L'\u3042')), L"\u4e88\u5b9a|\u3042");
}

TEST(Numbers, FormattingIgnoresTheUserLocale)
{
    // Without this locale the checks below would pass for the wrong reason, so the test stops here
    // if it is not installed.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "scripts/deps generates this locale";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    ASSERT_STREQ(probe, "0,5"); // the locale is really in force
    EXPECT_EQ(FormatRealTrimmed(0.5), L"0.5");
    EXPECT_EQ(FormatRealTrimmed(2.0), L"2");
    EXPECT_EQ(FormatRealTrimmed(-0.25), L"-0.25");
    EXPECT_EQ(FormatFixed(1.0 / 3, 3), L"0.333");
    EXPECT_EQ(WFormat(L"%.2f|%ls|%d", 1.5, L"x", 7), L"1.50|x|7");
    EXPECT_EQ(AFormat("%f", 0.5), "0.500000");
    EXPECT_DOUBLE_EQ(ParseReal(L"1.25"), 1.25);
    EXPECT_EQ(FormatRealShortest(0.1), L"0.1");
    std::setlocale(LC_ALL, "C");
}

TEST(Numbers, ParsersFollowTheLibraryRules)
{
    size_t end = 99;
    EXPECT_EQ(ParseInt32(L"  -42xyz", 10, &end), -42);
    EXPECT_EQ(end, 5u);
    EXPECT_EQ(ParseInt32(L"abc", 10, &end), 0);
    EXPECT_EQ(end, 0u);
    EXPECT_EQ(ParseInt32(L"99999999999"), INT32_MAX);
    EXPECT_EQ(ParseInt32(L"-99999999999"), INT32_MIN);
    EXPECT_EQ(ParseInt32(L"-2147483648"), INT32_MIN);
    EXPECT_EQ(ParseUInt32(L"FFFFFFFF", 16), 0xFFFFFFFFu);
    EXPECT_EQ(ParseUInt32(L"0x1f", 16), 0x1Fu);
    EXPECT_EQ(ParseUInt32(L"-1"), 0xFFFFFFFFu);
    EXPECT_EQ(ParseInt64(L"0x10", 0), 16);
    EXPECT_EQ(ParseInt64(L"010", 0), 8);
    // No hex digit follows the prefix, so only the "0" counts as a number and end is 1, not 2.
    EXPECT_EQ(ParseInt64(L"0x", 16, &end), 0);
    EXPECT_EQ(end, 1u);
    double d = ParseReal(L"  3.5e2 rest", &end);
    EXPECT_DOUBLE_EQ(d, 350.0);
    // Two blanks and the five characters of "3.5e2" make 7.
    EXPECT_EQ(end, 7u);
}


TEST(Numbers, ThousandsSeparatorsGroupDigitsFromTheRightAfterTheSign)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* expected;
    };
    const Case cases[] = {{L"", L""},           {L"123", L"123"},         {L"1234", L"1,234"},
                          {L"123456", L"123,456"}, {L"1234567", L"1,234,567"}, {L"-1234", L"-1,234"},
                          {L"-123", L"-123"},    {L"+12345", L"+12,345"},  {L"-", L"-"},
                          {L"12ab", L"1,2ab"}};
    // Grouping goes by position alone and does not look for digits: after an optional sign, a
    // comma is put before each full group of three from the right, so "12ab" becomes "1,2ab".
    for (const Case& c : cases) {
        // The function changes its argument in place, so it gets a copy.
        std::wstring text = c.text;
        InsertThousandsSeparators(text);
        EXPECT_EQ(text, c.expected) << std::string(c.text, c.text + wcslen(c.text));
    }
}
