/*
 * Checks the form that search text is brought to before comparison: Latin letters become
 * half-width capitals and katakana half-width, while hiragana and kanji stay as they are.
 */
#include "document/SearchText.h"

#include <gtest/gtest.h>

#include "foundation/text/Unicode.h"

namespace {

TEST(SearchText, FullAndHalfWidthFormsOfOneWordMatch)
{
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
    };
    const Case cases[] = {
        {L"ＶＯＲＮ", L"vorn"},
        {L"Ｖｏｒｎ　Ｐｌａｎ", L"vorn plan"},
        {L"ガントチャート", L"ｶﾞﾝﾄﾁｬｰﾄ"},
        {L"「予定」", L"｢予定｣"},
        {L"ＡＢＣ１２３", L"abc123"},
    };
    for (const Case& c : cases) {
        // Normalizing rewrites the string in place, so each literal is copied first.
        std::wstring a = c.a;
        std::wstring b = c.b;
        NormalizeSearchText(a);
        NormalizeSearchText(b);
        EXPECT_EQ(a, b) << Utf8FromWide(c.a);
    }
}

TEST(SearchText, Results)
{
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    };
    // The result can be longer than the input: each voiced kana splits into a base and a mark, so
    // バグ goes from two characters to four.
    const Case cases[] = {
        {L"", L""},
        {L"ｖｏｒｎ", L"VORN"},
        {L"ひらがなとカタカナ", L"ひらがなとｶﾀｶﾅ"},
        {L"バグ修正", L"ﾊﾞｸﾞ修正"},
    };
    for (const Case& c : cases) {
        std::wstring text = c.in;
        NormalizeSearchText(text);
        EXPECT_EQ(text, c.out) << Utf8FromWide(c.in);
    }
}

TEST(SearchText, HiraganaAndKatakanaStayDifferent)
{
    std::wstring a = L"かな";
    std::wstring b = L"カナ";
    NormalizeSearchText(a);
    NormalizeSearchText(b);
    EXPECT_NE(a, b);
}

} // namespace
