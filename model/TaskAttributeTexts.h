// The text forms of task attributes in task files: the relationship to the
// neighbour, colours, hexadecimal bytes and ids.
#pragma once

#include "foundation/base/Guid.h"

#include <cstdint>
#include <string>
#include <string_view>

// "prev" 1, "next" 2, anything else 0 (exact comparison).
int32_t ParseRelationship(std::wstring_view text);
// "prev", "next" or "" for the other values.
std::wstring FormatRelationship(int32_t relationship);
// "%02x%02x%02x" of red (low byte), green and blue.
std::wstring FormatColorText(uint32_t color);
// Six characters give the colour (no set mark); any other length 0.
uint32_t ParseColorText(std::wstring_view text);
// Two hexadecimal digits of either case; other characters count as 0.
uint8_t ParseHexByte(wchar_t high, wchar_t low);
// A GUID from its dashed text; the null GUID for anything else.
GUID ParseGuidText(std::wstring_view text);
