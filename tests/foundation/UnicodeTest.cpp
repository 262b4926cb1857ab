/*
 * Checks the conversions between wide strings, UTF-8 and UTF-16, including malformed input. The
 * tests share no state and call the conversion functions directly, so they can run in any order.
 * The literals rely on a wide character holding a whole code point, so one element can turn into
 * two UTF-16 units.
 */
#include "foundation/text/Cp932.h"
#include "foundation/text/Numbers.h"
#include "foundation/text/Unicode.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

TEST(Unicode, SurrogatePairsRoundTripThroughUtf16)
{
    // Four code points give five units. U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D,
    // give D83D and its lower ten, 0x200, give DE00.
    std::wstring text = L"a\U0001F600b\u3042";
    std::u16string units = Utf16FromWide(text);
    ASSERT_EQ(units.size(), 5u);
    EXPECT_EQ(units[1], 0xD83D);
    EXPECT_EQ(units[2], 0xDE00);
    EXPECT_EQ(WideFromUtf16(units), text);
    EXPECT_EQ(Utf16Length(text), 5u);
    std::string le = Utf16LEFromWide(text);
    EXPECT_EQ(WideFromUtf16LE(le.data(), le.size()), text);
}

TEST(Unicode, LoneSurrogateDecodesToReplacement)
{
    std::u16string units = {u'a', static_cast<char16_t>(0xD800), u'b', static_cast<char16_t>(0xDC00)};
    EXPECT_EQ(WideFromUtf16(units), std::wstring(L"a\uFFFDb\uFFFD"));
}

TEST(Unicode, CutNeverSplitsAPair)
{
    std::wstring text = L"ab\U0001F600c";
    // Three units would end between the two halves of the pair, so the cut falls back to two.
    EXPECT_EQ(Utf16Cut(text, 3), L"ab");
    EXPECT_EQ(Utf16Cut(text, 4), L"ab\U0001F600");
    EXPECT_EQ(Utf16Cut(text, 100), text);
    EXPECT_EQ(Utf16Cut(text, 0), L"");
}

TEST(Unicode, CompareOrdersByUtf16Units)
{
    // U+FF5E (one unit) sorts after a pair's lead unit D83D although its code
    // point is smaller.
    EXPECT_GT(Utf16Compare(L"\uFF5E", L"\U0001F600"), 0);
    EXPECT_LT(Utf16Compare(L"a", L"b"), 0);
    EXPECT_LT(Utf16Compare(L"a", L"ab"), 0);
    EXPECT_EQ(Utf16Compare(L"\U0001F600x", L"\U0001F600x"), 0);
    EXPECT_LT(Utf16Compare(L"\U0001F600", L"\U0001F601"), 0);
}

TEST(Unicode, Utf8RoundTripAndInvalidBytes)
{
    std::wstring text = L"\u4e88\u5b9a\U0001F600x";
    EXPECT_EQ(WideFromUtf8(Utf8FromWide(text)), text);
    EXPECT_EQ(WideFromUtf8("a\xff" "b"), std::wstring(L"a\uFFFDb"));
    EXPECT_EQ(WideFromUtf8("\xe3\x81"), std::wstring(L"\uFFFD"));
    // C0 cannot start a valid sequence and 80 is a stray continuation byte, so each gives its own
    // replacement, while the cut E3 81 above gives one for both bytes.
    EXPECT_EQ(WideFromUtf8("\xc0\x80"), std::wstring(L"\uFFFD\uFFFD"));
}

TEST(Unicode, InvalidScalarsBecomeReplacementOnOutput)
{
    const wchar_t bad[] = {L'a', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000), L'b', 0};
    EXPECT_EQ(Utf16FromWide(bad), std::u16string(u"a\uFFFD\uFFFDb"));
    EXPECT_EQ(Utf16Length(bad), 4u);
    EXPECT_EQ(Utf8FromWide(bad), "a\xEF\xBF\xBD\xEF\xBF\xBD" "b");
}

TEST(Unicode, Utf16LittleEndianBytes)
{
    // An odd trailing byte is ignored.
    const char bytes[] = {'A', 0, 0x42, 0x30, 'x'};
    EXPECT_EQ(WideFromUtf16LE(bytes, 5), L"A\u3042");
    EXPECT_EQ(WideFromUtf16LE(nullptr, 4), L"");
    std::string out = "pre";
    AppendUtf16LE(out, L"\U0001F600");
    // The length is explicit because the bytes include a zero: three for the prefix and four for
    // the pair.
    EXPECT_EQ(out, std::string("pre\x3D\xD8\x00\xDE", 7));
    EXPECT_EQ(WideFromUtf16(nullptr, 3), L"");
}

TEST(Unicode, WideIndexOfUtf16Offset)
{
    const std::wstring text = L"a\U0001F600b";
    // Offset 2 lies inside the pair and maps to the pair's own index, 1; offset 5 is past the end
    // and gives the text's length, 3.
    const size_t expected[] = {0, 1, 1, 2, 3, 3};
    for (size_t units = 0; units < 6; ++units)
        EXPECT_EQ(WideIndexOfUtf16Offset(text, units), expected[units]) << units;
}

TEST(Unicode, Utf8MaximalSubpartsAndLimits)
{
    struct Case {
        std::string bytes;
        std::wstring text;
    };
    const Case cases[] = {
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},     // encoded surrogate
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
        {"\xF4\x8F\xBF\xBF", L"\U0010FFFF"},
        {"\xE0\x9F\xBF", L"\uFFFD\uFFFD\uFFFD"},     // overlong
        {"\xE3\x81" "a", L"\uFFFDa"},                // cut sequence then ASCII
        {"\xF0\x9F\x98", L"\uFFFD"},                 // cut at the end
        {"\x80", L"\uFFFD"},
        {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WideFromUtf8(c.bytes), c.text) << c.bytes.size();
}

