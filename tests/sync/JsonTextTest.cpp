/*
 * Checks how JsonQuote turns wide text into a quoted JSON string, first against exact results in a
 * table, then by reading its output back with a JSON parser.
 */
#include "sync/JsonText.h"

#include "tests/sync/DigestTestSupport.h"

#include <gtest/gtest.h>

namespace {

using digesttest::ReadJsonLines;

TEST(JsonQuote, EscapesAsTheDigestReaderExpects)
{
    // The text with a NUL is given its length, as it would otherwise end there. Literals are split
    // after \xFFFD so that the following letter is not read as another hex digit.
    struct Case {
        std::wstring text;
        std::wstring quoted;
    } cases[] = {
        {L"", L"\"\""},
        {L"plain", L"\"plain\""},
        {L"a\"b", L"\"a\\\"b\""},
        {L"a/b", L"\"a\\/b\""},
        {L"a\\b", L"\"a\\\\b\""},
        {L"\b\t\n\f\r", L"\"\\b\\t\\n\\f\\r\""},
        {std::wstring(L"x\0y", 3), L"\"x\\u0000y\""},
        {L"\x01\x1f\x0b", L"\"\\u0001\\u001f\\u000b\""},
        {L"\x7f", L"\"\x7f\""},
        {L"日本語のタスク", L"\"日本語のタスク\""},
        {L"\U0001F600", L"\"\U0001F600\""},
        // UTF-16 units in wide text: a pair is joined, lone halves replaced.
        {std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}, L"\"\U0001F600\""},
        {std::wstring{wchar_t(0xD83D), L'a'}, L"\"\xFFFD" L"a\""},
        {std::wstring{wchar_t(0xDE00), wchar_t(0xD83D)}, L"\"\xFFFD\xFFFD\""},
        {std::wstring{wchar_t(0x110000)}, L"\"\xFFFD\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JsonQuote(c.text), c.quoted) << Utf8FromWide(c.quoted);
}

TEST(JsonQuote, EveryCharacterReadsBackThroughARealJsonParser)
{
    // All control characters, the escaped ASCII, Japanese and characters
    // beyond the BMP in one value; the parser must give them back unchanged.
    std::wstring text;
    // Starts at 0, so the NUL character is part of the text as well.
    for (wchar_t c = 0; c < 0x80; ++c)
        text.push_back(c);
    text += L"全角／＼“”\U0001F600\U00020B9F\xFFFF\x2028";
    const std::wstring line = L"{" + JsonQuote(L"k") + L":" + JsonQuote(text) + L"}";
    auto read = ReadJsonLines(line);
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.lines.size(), 1u);
    ASSERT_EQ(read.lines[0].size(), 1u);
    EXPECT_EQ(read.lines[0][0].second, text);
}

TEST(JsonQuote, LoneSurrogatesStillGiveValidUtf8Json)
{
    const std::wstring text{L'a', wchar_t(0xD800), L'b', wchar_t(0xDFFF), wchar_t(0xDBFF), wchar_t(0xDC00)};
    auto read = ReadJsonLines(L"{\"k\":" + JsonQuote(text) + L"}");
    ASSERT_TRUE(read.ok) << read.error;
    // D800 and DFFF have no partner and each becomes U+FFFD. DBFF and DC00 form a pair: 0x10000 +
    // (0x3FF << 10) + 0 = 0x10FC00.
    EXPECT_EQ(read.lines.at(0).at(0).second, std::wstring(L"a\xFFFD" L"b\xFFFD\U0010FC00"));
}

} // namespace
