// Conversion between the program's wide text and code page 932 (Shift-JIS as
// Windows defines it: U+FF5E and U+2212 map as there).
#pragma once

#include <string>
#include <string_view>

// Converts zero-terminated narrow text; the result ends at the first zero.
// Undecodable bytes become U+FFFD.
std::wstring WideFromCp932(const char* text);
// Converts exactly the given bytes (zeros included).
std::wstring WideFromCp932Bytes(std::string_view bytes);
// Characters the code page lacks become "?". Empty text gives "".
std::string Cp932FromWide(std::wstring_view text);
// As Cp932FromWide; `lossless` is set to false when a character had no
// mapping.
std::string Cp932FromWide(std::wstring_view text, bool& lossless);
// Code page 932 bytes of an XML text whose characters without an exact code
// page 932 round trip are written as numeric character references ("&#233;"),
// so that they read back exactly.
std::string Cp932XmlBytes(std::wstring_view text);
