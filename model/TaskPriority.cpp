/*
 * Converts between a priority number and its text; "S" is read as 2 but written back as "緊急", so
 * the text may change on a round trip.
 */
#include "model/TaskPriority.h"

#include "foundation/text/Unicode.h"

bool ParsePriorityText(std::wstring_view text, TaskPriority& priority)
{
    if (text == L"緊急") {
        priority = 2;
        return true;
    }
    // Also turns away empty text, which makes text[0] below valid.
    if (Utf16Length(text) != 1)
        return false;
    // Full-width letters are moved onto ASCII so that one switch serves both: 'Ｂ' becomes 'B' and
    // gives 0.
    wchar_t c = text[0];
    if (c >= L'ａ' && c <= L'ｚ')
        c = static_cast<wchar_t>(c - L'ａ' + L'a');
    else if (c >= L'Ａ' && c <= L'Ｚ')
        c = static_cast<wchar_t>(c - L'Ａ' + L'A');
    switch (c) {
    case L'A': case L'a': priority = 1; return true;
    case L'B': case L'b': priority = 0; return true;
    case L'C': case L'c': priority = -1; return true;
    case L'D': case L'd': priority = -2; return true;
    case L'S': case L's': priority = 2; return true;
    default: return false;
    }
}

std::wstring FormatPriorityText(TaskPriority priority)
{
    switch (priority) {
    case 2: return L"緊急";
    case 1: return L"A";
    case -1: return L"C";
    case -2: return L"D";
    default: return L"B";
    }
}
