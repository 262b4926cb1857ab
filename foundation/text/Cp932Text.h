// Byte-level helpers for narrow text in code page 932 (Shift-JIS as Windows
// defines it), where a character is one or two bytes long.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// True for a byte that starts a double-byte character (0x81-0x9F, 0xE0-0xFC).
bool IsCp932LeadByte(unsigned char byte);

// The length of the longest prefix of `text` that holds at most maxBytes
// bytes and does not end in the middle of a double-byte character.
size_t Cp932CutLength(std::string_view text, size_t maxBytes);

// That prefix.
std::string Cp932Cut(std::string_view text, size_t maxBytes);

// ASCII letters A-Z lowered; the trail bytes of double-byte characters (which
// may fall into the ASCII letter range) are left alone.
std::string Cp932AsciiLower(std::string_view text);
