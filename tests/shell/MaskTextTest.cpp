/*
 * Runs MaskText over a table in which letters, digits and full-width text each become one fixed
 * mask character, while the checked punctuation stays.
 */
#include "shell/MaskText.h"

#include <gtest/gtest.h>

TEST(MaskText, ClassesOfCharactersKeepLengthAndShape)
{
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    };
    // TRUE and False survive only as whole words; truely is masked.
    const Case cases[] = {
        {L"Meeting 2024/03/05", L"Aaaaaaa 0000/00/00"},
        {L"TRUE", L"TRUE"},
        {L"False", L"False"},
        {L"truely", L"aaaaaa"},
        {L"山田太郎様", L"＊＊＊＊＊"},
        {L"", L""},
        {L"a-b_c.d@e", L"a-a_a.a@a"},
        {L"\u00FE\u00FF", L"\u00FE＊"},
        {L"x\U0001F600", L"a＊＊"}, // two UTF-16 units, two masks
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaskText(c.in), c.out) << testing::PrintToString(std::wstring(c.in));
}
