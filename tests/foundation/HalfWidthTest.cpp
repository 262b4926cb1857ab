/*
 * Checks the two steps behind the search form: ToHalfWidth(), which narrows full-width ASCII,
 * katakana and some signs, and ToUpperSimple(), which raises letters one for one. Characters
 * without a counterpart must pass through unchanged.
 */
#include "foundation/text/HalfWidth.h"

#include <gtest/gtest.h>

#include "foundation/text/Unicode.h"

namespace {

TEST(HalfWidth, Mapping)
{
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    };
    const Case cases[] = {
        {L"", L""},
        {L"ＡＢＣａｂｃ０１２", L"ABCabc012"},
        {L"！～", L"!~"},                  // both ends of the full-width ASCII block
        {L"\u3000", L" "},
        {L"アイウエオ", L"ｱｲｳｴｵ"},
        {L"ガギグゲゴ", L"ｶﾞｷﾞｸﾞｹﾞｺﾞ"},
        {L"パピプペポ", L"ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ"},
        {L"ヴ", L"ｳﾞ"},
        {L"ヷヺ", L"ﾜﾞｦﾞ"},
        {L"ァィゥェォャュョッ", L"ｧｨｩｪｫｬｭｮｯ"},
        {L"ヲン", L"ｦﾝ"},
        {L"ー。「」、・", L"ｰ｡｢｣､･"},
        {L"゛゜", L"ﾞﾟ"},
        {L"￥￠￡￢", L"¥¢£¬"},
        {L"ひらがな漢字", L"ひらがな漢字"},
        {L"ヵヶヮヰヱ", L"ヵヶヮヰヱ"},        // no half-width forms
        {L"ｶﾞ abc", L"ｶﾞ abc"},             // already half-width
        {L"〜", L"〜"},                        // U+301C is not U+FF5E
        {L"Ｖｏｒｎ　５", L"Vorn 5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToHalfWidth(c.in), c.out) << Utf8FromWide(c.in);
}

TEST(HalfWidth, EveryFullWidthAsciiCharacterMapsToItsAsciiForm)
{
    // The block lies at a fixed distance from ASCII: 0xFF21 - 0xFEE0 = 0x41, the letter A.
    for (wchar_t c = 0xFF01; c <= 0xFF5E; ++c)
        EXPECT_EQ(ToHalfWidth(std::wstring(1, c)), std::wstring(1, static_cast<wchar_t>(c - 0xFEE0))) << int(c);
}

TEST(HalfWidth, UpperCase)
{
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    };
    // The length never changes, so ß stays, as its capital form would be two letters. The sign ÷
    // sits among the Latin-1 small letters and must not be shifted with them, ÿ leaves Latin-1 for
    // Ÿ, and both small sigmas become Σ.
    const Case cases[] = {
        {L"abcxyz", L"ABCXYZ"},  {L"ABC123!", L"ABC123!"}, {L"àéîõüÿ", L"ÀÉÎÕÜŸ"}, {L"÷ß", L"÷ß"},
        {L"āčĺžŋ", L"ĀČĹŽŊ"},    {L"αβγσς", L"ΑΒΓΣΣ"},     {L"абвёя", L"АБВЁЯ"},   {L"ｶﾞかな", L"ｶﾞかな"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToUpperSimple(c.in), c.out) << Utf8FromWide(c.in);
}

} // namespace
