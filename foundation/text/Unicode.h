// Conversions between the program's wide text and the byte encodings it
// meets on disk and on the wire, and UTF-16 code-unit arithmetic.
//
// Text is std::wstring (UTF-32 on Linux). Wherever the program counts, cuts,
// hashes or orders "characters" it counts UTF-16 code units, so that every
// figure matches what a UTF-16 program would compute.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The replacement character for undecodable input.
inline constexpr wchar_t kReplacementChar = 0xFFFD;

// UTF-16 ---------------------------------------------------------------------

// Encodes wide text as UTF-16 code units; characters above U+FFFF become
// surrogate pairs; values that are no Unicode scalar become U+FFFD.
std::u16string Utf16FromWide(std::wstring_view text);

// Decodes UTF-16 code units; a lone surrogate becomes U+FFFD.
std::wstring WideFromUtf16(std::u16string_view units);
std::wstring WideFromUtf16(const char16_t* units, size_t count);

// Decodes little-endian UTF-16 bytes (an odd trailing byte is ignored).
std::wstring WideFromUtf16LE(const void* bytes, size_t byteCount);

// Appends the little-endian UTF-16 bytes of the text (no terminator).
void AppendUtf16LE(std::string& out, std::wstring_view text);
std::string Utf16LEFromWide(std::wstring_view text);

// Number of UTF-16 code units the text occupies.
size_t Utf16Length(std::wstring_view text);

// The longest prefix of the text that fits in maxUnits UTF-16 code units
// without splitting a surrogate pair.
std::wstring Utf16Cut(std::wstring_view text, size_t maxUnits);

// Index (in wide characters) of the character that holds UTF-16 unit
// `units`, i.e. the length of the longest prefix of at most `units` units.
size_t WideIndexOfUtf16Offset(std::wstring_view text, size_t units);

// Ordinal comparison by UTF-16 code units (what a UTF-16 program's
// wcscmp gives): negative, zero or positive.
int Utf16Compare(std::wstring_view a, std::wstring_view b);

// UTF-8 ----------------------------------------------------------------------

std::string Utf8FromWide(std::wstring_view text);
// Invalid sequences become U+FFFD.
std::wstring WideFromUtf8(std::string_view bytes);

// File-system paths are native UTF-8.
inline std::string NativePath(std::wstring_view path) { return Utf8FromWide(path); }
inline std::wstring WidePath(std::string_view path) { return WideFromUtf8(path); }
