/*
 * Checks priority texts in both directions: parsing takes either letter case and either character
 * width, and formatting gives one fixed form for each value.
 */
#include "model/TaskPriority.h"

#include "foundation/text/Unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

TEST(TaskPriority, ParseAndFormatText)
{
    struct Case {
        const wchar_t* text;
        bool ok;
        TaskPriority value;
    } cases[] = {
        {L"A", true, 1}, {L"a", true, 1}, {L"Ａ", true, 1}, {L"ａ", true, 1}, {L"B", true, 0},
        {L"ｂ", true, 0}, {L"C", true, -1}, {L"Ｃ", true, -1}, {L"d", true, -2}, {L"Ｄ", true, -2},
        {L"S", true, 2}, {L"Ｓ", true, 2}, {L"ｓ", true, 2}, {L"緊急", true, 2}, {L"AB", false, 9},
        {L"", false, 9}, {L"E", false, 9}, {L"緊", false, 9}, {L"緊急 ", false, 9}, {L"1", false, 9},
    };
    for (const Case& c : cases) {
        // 9 is no real priority; finding it again after a refused text shows that a failed parse
        // leaves the output alone.
        TaskPriority p = 9;
        EXPECT_EQ(ParsePriorityText(c.text, p), c.ok) << Utf8FromWide(c.text);
        EXPECT_EQ(p, c.value) << Utf8FromWide(c.text);
    }
    // The last two pairs lie outside -2 to 2 and fall back to "B", the text of 0.
    const std::pair<TaskPriority, const wchar_t*> forms[] = {{2, L"緊急"}, {1, L"A"}, {0, L"B"}, {-1, L"C"},
                                                             {-2, L"D"}, {3, L"B"},  {-3, L"B"}};
    for (const auto& [value, text] : forms)
        EXPECT_EQ(FormatPriorityText(value), text) << value;
}
