/*
 * Checks how EscapeTaskText and UnescapeTaskText treat backslashes, tabs and line ends.
 */
#include "model/TaskText.h"

#include <gtest/gtest.h>

#include <string>

TEST(TaskText, Escapes)
{
    struct Case {
        const wchar_t* raw;
        // Escaping drops CR and writes LF as \n, so a lone CR leaves an empty string.
        const wchar_t* escaped;
        const wchar_t* back;
    } cases[] = {
        {L"a\\b\r\nc\td", L"a\\\\b\\nc\\td", L"a\\b\r\nc\td"},
        {L"line\nnext", L"line\\nnext", L"line\r\nnext"},
        {L"\r", L"", L""},
    };
    for (const Case& c : cases) {
        std::wstring t = c.raw;
        EXPECT_EQ(EscapeTaskText(t), c.escaped);
        EXPECT_EQ(UnescapeTaskText(t), c.back);
    }
    // Unknown escapes and a trailing backslash stay. A doubled backslash is consumed first, so the
    // n after it remains a letter.
    struct Un {
        const wchar_t* in;
        const wchar_t* out;
    } uns[] = {
        {L"\\q\\", L"\\q\\"}, {L"a\\rb", L"ab"}, {L"a\nb\rc", L"a\r\nbc"}, {L"\\\\n", L"\\n"},
    };
    for (const Un& u : uns) {
        std::wstring t = u.in;
        EXPECT_EQ(UnescapeTaskText(t), u.out) << u.in;
    }
}
