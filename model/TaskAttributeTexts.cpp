/*
 * Converts task attributes between their stored values and their text; the parsers report no
 * error, so malformed text ends as a zero value.
 */
#include "model/TaskAttributeTexts.h"

#include "foundation/text/Numbers.h"
#include "foundation/text/Unicode.h"

int32_t ParseRelationship(std::wstring_view text)
{
    if (text == L"prev")
        return 1;
    if (text == L"next")
        return 2;
    return 0;
}

std::wstring FormatRelationship(int32_t relationship)
{
    return relationship == 1 ? L"prev" : relationship == 2 ? L"next" : L"";
}

std::wstring FormatColorText(uint32_t color)
{
    // Bits 24 to 31 are dropped: 0x010080FF becomes "ff8000", which parses back as 0x000080FF.
    return WFormat(L"%02x%02x%02x", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

namespace {
int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return 0;
}
} // namespace

uint8_t ParseHexByte(wchar_t high, wchar_t low) { return static_cast<uint8_t>(HexDigit(high) * 16 + HexDigit(low)); }

uint32_t ParseColorText(std::wstring_view text)
{
    // A character beyond U+FFFF counts as two UTF-16 units, so six wide characters can still fail
    // the second test.
    if (text.size() != 6 || Utf16Length(text) != 6)
        return 0;
    // A bad digit clears only its own four bits: "g18000" gives 0x00008001.
    return ParseHexByte(text[0], text[1]) | (ParseHexByte(text[2], text[3]) << 8) |
           (static_cast<uint32_t>(ParseHexByte(text[4], text[5])) << 16);
}

GUID ParseGuidText(std::wstring_view text) { return GuidFromText(text); }
