#include "foundation/text/Cp932.h"
#include "foundation/text/Numbers.h"
#include "foundation/text/Unicode.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

TEST(Cp932, WaveDashAndMinusMapAsOnWindows)
{
    std::string tilde = Cp932FromWide(L"\uFF5E");
    EXPECT_EQ(tilde, "\x81\x60");
    EXPECT_EQ(WideFromCp932(tilde.c_str()), L"\uFF5E");
    // U+2212 has no code of its own: it takes the full-width hyphen-minus'
    // code, which reads back as U+FF0D.
    std::string minus = Cp932FromWide(L"\u2212");
    EXPECT_EQ(minus, "\x81\x7c");
    EXPECT_EQ(WideFromCp932(minus.c_str()), L"\uFF0D");
    EXPECT_EQ(Cp932FromWide(WideFromCp932(minus.c_str())), minus);
}

TEST(Cp932, UnmappableBecomesQuestionMark)
{
    bool lossless = true;
    EXPECT_EQ(Cp932FromWide(L"a\u00e9b\U0001F600", lossless), "a?b?");
    EXPECT_FALSE(lossless);
    EXPECT_EQ(WideFromCp932("a\x81"), std::wstring(L"a\uFFFD"));
    EXPECT_EQ(WideFromCp932("\x82\xa0"), L"\u3042");
    EXPECT_EQ(WideFromCp932("\xb1"), L"\uff71"); // half-width katakana
    EXPECT_EQ(Cp932FromWide(L""), "");
}

TEST(Cp932, ExplicitBytesKeepZeros)
{
    EXPECT_EQ(WideFromCp932Bytes(std::string("a\0\x82\xa0", 4)), std::wstring(L"a\0\u3042", 3));
    EXPECT_EQ(WideFromCp932(nullptr), L"");
    EXPECT_EQ(Cp932FromWide(std::wstring(L"a\0b", 3)), std::string("a\0b", 3));
}

TEST(Cp932, XmlBytesReferenceWhatTheCodePageCannotHoldExactly)
{
    struct Case {
        std::wstring text;
        std::string bytes;
    } cases[] = {
        {L"", ""},
        {L"plain <a>", "plain <a>"},
        {L"元日", "\x8C\xB3\x93\xFA"},
        {L"Café", "Caf&#233;"},
        {L"\U0001F600", "&#128512;"},
        {L"～", "\x81\x60"},       // the full-width tilde maps exactly
        {L"〜", "&#12316;"},       // the wave dash reads back as the tilde: referenced
        {L"a−b", "a&#8722;b"},     // U+2212 reads back as U+FF0D: referenced
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cp932XmlBytes(c.text), c.bytes) << Utf8FromWide(c.text);
    }
}
