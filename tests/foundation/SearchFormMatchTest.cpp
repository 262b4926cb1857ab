// Comparing in the search form without building it: the same answers as
// building the form (ToHalfWidthUpperInto) and searching it, on mixed texts.
#include "foundation/text/HalfWidth.h"
#include "foundation/text/SearchFormMatch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::wstring Form(std::wstring_view text)
{
    std::wstring out;
    ToHalfWidthUpperInto(text, out);
    return out;
}

std::string Show(std::wstring_view text)
{
    std::string out;
    for (wchar_t c : text) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X ", static_cast<unsigned>(c));
        out += code;
    }
    return out;
}

// Contains and Equals against the built form: a substring of it, the form
// itself.
void ExpectSameAsBuiltForm(std::wstring_view needle, std::wstring_view text)
{
    const SearchFormMatcher matcher(needle);
    const std::wstring form = Form(text);
    EXPECT_EQ(matcher.Contains(text), form.find(needle) != std::wstring::npos)
        << "needle " << Show(needle) << "text " << Show(text);
    EXPECT_EQ(matcher.Equals(text), form == needle) << "needle " << Show(needle) << "text " << Show(text);
}

// Texts that mix full-width and half-width ASCII, both cases, katakana of
// both widths with and without voiced marks, the marks alone, kanji,
// hiragana, Latin, Greek and Cyrillic letters.
const std::vector<std::wstring>& MixedTexts()
{
    static const std::vector<std::wstring> texts = {
        L"",
        L"a",
        L"A",
        L"ａ",
        L"abc XYZ 123",
        L"ＡＢＣａｂｃ０１２！～",
        L"報告書ＡＢＣ",
        L"Abc Meeting ａｂｃ",
        L"タスク 12",
        L"ﾀｽｸ 12",
        L"最後のタスク",
        L"最後の最後のﾀｽｸ",
        L"ガパヴヵ",
        L"ｶﾞﾊﾟｳﾞヵ",
        L"カ゛ハ゜",
        L"ガ",
        L"ｶﾞ",
        L"ﾞﾟ",
        L"゛゜",
        L"ハハバパ",
        L"ﾊﾊﾊﾞﾊﾟ",
        L"ー。「」、・　",
        L"ｰ｡｢｣､･ ",
        L"￥￠￡￢ ¥¢£¬",
        L"ひらがな漢字",
        L"àéîõü ÿ ŸßĀāĳ ωσς ΩΣ жё ЖЁ",
        L"ÀÉÎÕÜ",
        std::wstring(L"nul\0inside", 10),
        L"\U0001F600 emoji \U00020BB7",
    };
    return texts;
}

TEST(SearchFormMatch, EveryCharacterHasTheFormOfTheGeneralConversion)
{
    std::wstring out;
    for (uint32_t c = 0; c <= 0x10FFFF; ++c) {
        const wchar_t one = static_cast<wchar_t>(c);
        ToHalfWidthUpperInto(std::wstring_view(&one, 1), out);
        const SearchFormChar f = SearchFormOf(one);
        std::wstring mine(1, f.first);
        if (f.second != 0)
            mine.push_back(f.second);
        ASSERT_EQ(mine, out) << "U+" << std::hex << c;
    }
}

TEST(SearchFormMatch, MixedTextsAgainstTheirOwnFormsAndItsPieces)
{
    // Every piece of every text's form (those that start or end inside a
    // voiced letter's two characters too) searched in every text.
    std::vector<std::wstring> needles = {L"", L"A", L"ﾞ", L"ﾟ", L"ｶﾞ", L"ｶ", L"ﾊﾟ", L"最後のﾀｽｸ", L"Σ", L"Ÿ", L"¥",
                                         L"ﾀｽｸ 12", L"NUL", L"X"};
    for (const std::wstring& text : MixedTexts()) {
        const std::wstring form = Form(text);
        for (size_t from = 0; from <= form.size(); ++from)
            for (size_t length = 0; from + length <= form.size() && length <= 6; ++length)
                needles.push_back(form.substr(from, length));
        needles.push_back(form);
        needles.push_back(form + L"A");
        needles.push_back(L"A" + form);
    }
    for (const std::wstring& needle : needles)
        for (const std::wstring& text : MixedTexts())
            ExpectSameAsBuiltForm(needle, text);
}

TEST(SearchFormMatch, RandomMixedTextsAgreeWithTheBuiltForm)
{
    // Few distinct characters, so that near misses and repeats are common.
    const std::wstring alphabet = L"aAａＡbBｂ ガｶカﾞﾟ゛゜ハﾊパバ最後ー－ｰ　ßÿŸσςΣ¥￥";
    std::mt19937 rng(62);
    auto randomText = [&](size_t maxLength) {
        std::wstring text(rng() % (maxLength + 1), L' ');
        for (wchar_t& c : text)
            c = alphabet[rng() % alphabet.size()];
        return text;
    };
    for (int round = 0; round < 20000; ++round) {
        const std::wstring text = randomText(10);
        const std::wstring form = Form(text);
        std::wstring needle;
        switch (round % 3) {
        case 0: needle = Form(randomText(3)); break;
        case 1: {
            const size_t from = form.empty() ? 0 : rng() % form.size();
            needle = form.substr(from, rng() % 5);
            break;
        }
        default: needle = Form(text.substr(0, text.size() / 2)); break;
        }
        ExpectSameAsBuiltForm(needle, text);
        if (HasFailure())
            break;
    }
}

} // namespace
