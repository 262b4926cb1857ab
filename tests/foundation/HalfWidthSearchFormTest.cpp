// The one-pass search form of a text: the same characters as the upper case
// of the half-width form, whatever the buffer held before.
#include "foundation/text/HalfWidth.h"

#include <gtest/gtest.h>

namespace {

TEST(HalfWidthSearchForm, EqualsUpperCaseOfHalfWidthForm)
{
    const std::wstring cases[] = {
        L"",
        L"abc XYZ 123",
        L"ＡＢＣａｂｃ０１２！～",   // full-width ASCII
        L"タスク　ガパヴヵ",          // katakana, ideographic space, voiced marks
        L"ー。「」、・゛゜",
        L"￥￠￡￢",
        L"ひらがな漢字",
        L"àéîõü ÿ ßĀāĳ ωσς жё",       // Latin-1, Extended-A, Greek, Cyrillic
        L"最後のタスク",
    };
    for (const std::wstring& text : cases) {
        std::wstring out = L"leftover text from an earlier call";
        ToHalfWidthUpperInto(text, out);
        EXPECT_EQ(out, ToUpperSimple(ToHalfWidth(text))) << std::string(text.begin(), text.end());
    }
}

TEST(HalfWidthSearchForm, ReusedBufferKeepsNoTail)
{
    std::wstring out;
    ToHalfWidthUpperInto(L"ガガガガガガガガ", out);
    ToHalfWidthUpperInto(L"a", out);
    EXPECT_EQ(out, L"A");
}

} // namespace
