/*
 * Swaps letters, digits and wide characters for one mark per class in a single pass, so "Ab-12"
 * becomes "Aa-00".
 */
#include "shell/MaskText.h"

#include "foundation/text/TextHelpers.h"

std::wstring MaskText(const std::wstring& text)
{
    // Without this exception "true" would come out as "aaaa".
    if (EqualsNoCaseAscii(text, L"true") || EqualsNoCaseAscii(text, L"false"))
        return text;
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        // With a 32-bit wchar_t, U+1F600 is one element here but two UTF-16 units, hence two
        // marks.
        if (static_cast<uint32_t>(c) > 0xFFFF)
            out += L"\uFF0A\uFF0A";
        else if (c > 0xFE)
            out += L'\uFF0A';
        else if (c >= L'0' && c <= L'9')
            out += L'0';
        else if (c >= L'A' && c <= L'Z')
            out += L'A';
        else if (c >= L'a' && c <= L'z')
            out += L'a';
        else
            out += c;
    }
    return out;
}
