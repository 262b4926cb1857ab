// Locale-independent number texts and printf-style formatting.
//
// Numbers written to or read from files, settings, exports and the wire never
// depend on the user's locale: everything here behaves as in the "C" locale,
// whatever setlocale() the GUI toolkit made.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

// printf-style formatting in the "C" locale.
// NOTE: in wide formats on Linux "%s" takes a narrow char*; use "%ls" for
// wchar_t* arguments.
std::wstring WFormat(const wchar_t* fmt, ...);
std::wstring WFormatV(const wchar_t* fmt, va_list args);
std::string AFormat(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string AFormatV(const char* fmt, va_list args);

// Value of a hexadecimal digit (0-9, a-f, A-F), or -1.
int HexDigitValue(uint32_t c);

// Decimal text of an integer.
std::wstring FormatInt(long long value);

// Inserts "," before every group of three characters counted from the right
// ("1234567" becomes "1,234,567"); texts of three characters or fewer stay
// as they are. A leading "-" or "+" is not counted, so "-1234" becomes
// "-1,234" and "-123" stays "-123".
void InsertThousandsSeparators(std::wstring& text);

// "%.*f" in the C locale.
std::wstring FormatFixed(double value, int decimals);

// "%f" with trailing zeros (and a then trailing ".") removed: 0.5 -> "0.5",
// 2.0 -> "2", -0.25 -> "-0.25".
std::wstring FormatRealTrimmed(double value);

// Shortest text that reads back to exactly the same double ("0.1", "1e+300").
std::wstring FormatRealShortest(double value);
std::string FormatRealShortestA(double value);

// Parsers with the semantics of the C library's wcstol / wcstoul / wcstod in
// the "C" locale: leading white space is skipped, an optional sign, then as
// many digits as form a number; `end` (when given) receives the number of
// characters consumed (0 when no number was found, and the result is 0).
// Base 0 accepts "0x" (hexadecimal) and "0" (octal) prefixes; base 16 accepts
// an optional "0x". Overflow clamps to the type's range.
long long ParseInt64(std::wstring_view text, int base = 10, size_t* end = nullptr);
unsigned long long ParseUInt64(std::wstring_view text, int base = 10, size_t* end = nullptr);
double ParseReal(std::wstring_view text, size_t* end = nullptr);

// The same with 32-bit results, clamped as a 32-bit "long" library clamps
// (INT32_MIN..INT32_MAX; unsigned: 0..UINT32_MAX, a negated value wraps as
// wcstoul does).
int32_t ParseInt32(std::wstring_view text, int base = 10, size_t* end = nullptr);
uint32_t ParseUInt32(std::wstring_view text, int base = 10, size_t* end = nullptr);

// Narrow forms.
long long ParseInt64A(std::string_view text, int base = 10, size_t* end = nullptr);
int32_t ParseInt32A(std::string_view text, int base = 10, size_t* end = nullptr);
double ParseRealA(std::string_view text, size_t* end = nullptr);
