// Small text operations shared by the whole program: replacing, case mapping,
// the pool of interned strings, the CSV dialect of the lists inside files
// (backslash escapes inside comma-separated fields), a wildcard match, URL
// encoding of code page 932 text and two tests on path and flag texts.
//
// Code page 932 conversions live in foundation/Cp932.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Replaces every occurrence of `search` in `text` by `replacement`, scanning
// left to right and going on after each replaced occurrence (occurrences do
// not overlap; a replacement is never searched again). An empty search text
// changes nothing.
void ReplaceAllW(std::wstring_view replacement, std::wstring& text, std::wstring_view search);

// A-Z mapped to a-z; every other character unchanged.
inline wchar_t FoldAsciiCase(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + (L'a' - L'A')) : c;
}
// Equal when the texts differ at most in the case of ASCII letters.
bool EqualsNoCaseAscii(std::wstring_view a, std::wstring_view b);

namespace VornApp {
// Maps each UTF-16 unit to upper (lower) case with the wide character tables
// of a fixed UTF-8 locale, whatever locale the process runs under. Characters
// outside the basic plane (surrogate pairs) stay as they are.
void MakeUpper(std::wstring& text);
void MakeLower(std::wstring& text);
} // namespace VornApp

// The intern table: 61 buckets of owned, zero-terminated copies.
struct InternTable {
    static constexpr uint32_t kBucketCount = 61;
    std::vector<std::unique_ptr<wchar_t[]>> buckets[kBucketCount];
};

// The shared empty string that InternString returns for "" (never part of the
// table).
extern const wchar_t kSharedEmptyString[1];

// The hash of a text over its UTF-16 units; the bucket is hash % 61.
uint32_t InternHash(std::wstring_view text);

// Null for null, kSharedEmptyString for "", otherwise the table's copy of the
// text (added when missing). The address stays valid until
// ReleaseInternedStrings. Safe to call from several threads.
const wchar_t* InternString(const wchar_t* text);
// The table, made on first use. Read it only while no other thread interns.
InternTable* GetInternTable();
// Frees every interned copy and the table; the next InternString starts a new
// table.
void ReleaseInternedStrings();

// Escapes one field in place: "\" -> "\\", line feed -> "\n", "," -> "\,",
// '"' -> '\"'; everything else (carriage return included) is copied.
void EscapeCsvField(std::wstring& field);

// One CSV line of escaped fields. Empty fields between non-empty ones keep
// their places; empty fields after the last non-empty one are dropped.
// Returns the number of non-empty fields (0 leaves `out` empty).
int JoinCsvLine(const std::vector<std::wstring>& fields, std::wstring& out);

// Splits one line into its fields (the vector is emptied first) with the
// backslash escapes above and '"' quoting; returns the number of fields. A
// bad escape (a backslash at the end of the line or before any other
// character) gives -1 and an empty vector.
int SplitCsvLine(std::wstring_view line, std::vector<std::wstring>& out);
// The same for a zero-terminated line (null counts as empty).
int SplitCsvLineToArray(const wchar_t* line, std::vector<std::wstring>& out);

// Case-sensitive match on UTF-16 units with "*" (any run, also empty) and "?"
// (one unit). A null pattern matches only a null text; a null text matches no
// pattern. A pattern run of 1024 or more units without "*" matches nothing.
bool WildcardMatch(const wchar_t* pattern, const wchar_t* text);

// URL-encodes zero-terminated code page 932 text into `out` (double-byte
// characters as two percent forms, blank as "+", @ A-Z a-z 0-9 * - . _
// copied, every other byte "%XX"). Returns the encoded length without the
// terminating zero, or 0 (writing nothing) when the text is empty or null or
// the area holds fewer than 3 * length + 1 bytes.
size_t UrlEncodeCp932(const char* text, char* out, size_t outSize);
// The string becomes the URL encoding of its code page 932 form.
void UrlEncode(std::wstring& text);

// Cuts off the run of "\" characters that ends the text, if any.
void RemoveTrailingBackslashes(std::wstring& path);

// True when the text is neither empty nor exactly "0" (null counts as empty).
bool IsNonZeroText(std::wstring_view text);
bool IsNonZeroText(const wchar_t* text);

// Overwrites the text's whole buffer (its capacity) with zeros and empties
// it: for texts that carry keys or descriptors.
void WipeText(std::wstring& text);
