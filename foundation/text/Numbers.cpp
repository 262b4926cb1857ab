/*
 * Formats and parses numbers without depending on the program's locale. Formatting goes through
 * std::to_chars or through printf-style calls made under a temporary C locale; real numbers are
 * parsed with that same locale object. The integer parsers share one scanner, ParseMagnitude, and
 * two wrappers that apply the sign and clamp to the range of the target type. They report through
 * an optional end how many characters were used, 0 meaning that no number was found.
 */
#include "foundation/text/Numbers.h"

#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <locale.h>
#include <vector>

namespace {

locale_t CLocale()
{
    // Created once on first use and kept for the whole run, since scopes on several threads may
    // have it installed.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Switches the calling thread to the C locale for its lifetime.
class CLocaleScope {
public:
    // uselocale affects the calling thread alone and returns the locale it replaces, which the
    // destructor puts back.
    CLocaleScope() : previous_(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(previous_); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t previous_;
};

bool IsSpace(uint32_t c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int DigitValue(uint32_t c)
{
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'z')
        return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'Z')
        return static_cast<int>(c - 'A' + 10);
    // Larger than any accepted base, so the digit loop stops at such a character without a
    // separate test.
    return 99;
}

// Parses sign and magnitude; returns false when no digits were found.
template <typename Ch>
bool ParseMagnitude(std::basic_string_view<Ch> text, int base, bool& negative,
                    unsigned long long& magnitude, bool& overflow, size_t& consumed)
{
    size_t i = 0;
    const size_t n = text.size();
    negative = false;
    magnitude = 0;
    overflow = false;
    consumed = 0;
    while (i < n && IsSpace(static_cast<uint32_t>(text[i])))
        ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    auto hasHexPrefix = [&] {
        // A hex digit must follow the x. For "0xg" the prefix is refused, the 0 is parsed as the
        // number and the end lies before the x.
        return i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
               i + 2 < n && DigitValue(static_cast<uint32_t>(text[i + 2])) < 16;
    };
    if (base == 0) {
        if (hasHexPrefix()) {
            base = 16;
            i += 2;
        } else if (i < n && text[i] == '0') {
            // The 0 is not skipped, so it still counts as a digit and a plain "0" is valid. "08"
            // yields 0 with one character consumed.
            base = 8;
        } else {
            base = 10;
        }
    } else if (base == 16 && hasHexPrefix()) {
        i += 2;
    }
    if (base < 2 || base > 36)
        return false;
    size_t start = i;
    while (i < n) {
        int d = DigitValue(static_cast<uint32_t>(text[i]));
        if (d >= base)
            break;
        if (!overflow) {
            // Tests before multiplying, as the unsigned product would wrap unnoticed. In base 10,
            // 1844674407370955161 may still take a 5 but not a 6.
            if (magnitude > (ULLONG_MAX - static_cast<unsigned>(d)) / static_cast<unsigned>(base))
                overflow = true;
            else
                magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        }
        // Digits after an overflow are still consumed, so the end falls behind the whole number.
        ++i;
    }
    if (i == start)
        return false;
    consumed = i;
    return true;
}

template <typename Ch>
long long ToInt64(std::basic_string_view<Ch> text, int base, size_t* end, long long lo, long long hi)
{
    bool negative, overflow;
    unsigned long long mag;
    size_t consumed;
    if (!ParseMagnitude(text, base, negative, mag, overflow, consumed)) {
        if (end)
            *end = 0;
        return 0;
    }
    if (end)
        *end = consumed;
    if (negative) {
        // Negating lo directly would overflow for LLONG_MIN. For INT32_MIN this gives 2147483647 +
        // 1 = 2147483648.
        unsigned long long limit = static_cast<unsigned long long>(-(lo + 1)) + 1;
        if (overflow || mag > limit)
            return lo;
        // A magnitude equal to the limit may not fit in long long as a positive value, so lo is
        // returned without negating.
        return mag == limit ? lo : -static_cast<long long>(mag);
    }
    if (overflow || mag > static_cast<unsigned long long>(hi))
        return hi;
    return static_cast<long long>(mag);
}

template <typename Ch>
unsigned long long ToUInt64(std::basic_string_view<Ch> text, int base, size_t* end, unsigned long long hi)
{
    bool negative, overflow;
    unsigned long long mag;
    size_t consumed;
    if (!ParseMagnitude(text, base, negative, mag, overflow, consumed)) {
        if (end)
            *end = 0;
        return 0;
    }
    if (end)
        *end = consumed;
    if (overflow || mag > hi)
        return hi;
    // A minus sign wraps modulo hi + 1, which needs hi to be all one bits: "-1" with UINT32_MAX
    // gives 4294967295, and "-0" gives 0.
    return negative ? (hi - mag + 1) & hi : mag;
}

} // namespace

std::wstring WFormatV(const wchar_t* fmt, va_list args)
{
    CLocaleScope scope;
    std::vector<wchar_t> buf(256);
    for (;;) {
        va_list copy;
        // Each attempt uses up its argument list, so every retry needs a fresh copy.
        va_copy(copy, args);
        int n = vswprintf(buf.data(), buf.size(), fmt, copy);
        va_end(copy);
        // Unlike vsnprintf, vswprintf does not report the size it needs, only a negative result,
        // so the buffer grows until the text fits.
        if (n >= 0 && static_cast<size_t>(n) < buf.size())
            return std::wstring(buf.data(), static_cast<size_t>(n));
        if (buf.size() >= (1u << 26))
            return std::wstring(); // a malformed format or an absurd length
        buf.resize(buf.size() * 4);
    }
}

std::wstring WFormat(const wchar_t* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::wstring s = WFormatV(fmt, args);
    va_end(args);
    return s;
}

std::string AFormatV(const char* fmt, va_list args)
{
    CLocaleScope scope;
    va_list copy;
    va_copy(copy, args);
    int n = vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0)
        return std::string();
    std::string s(static_cast<size_t>(n), '\0');
    // The extra one is for the terminating zero, which lands on the string's own terminator.
    vsnprintf(s.data(), s.size() + 1, fmt, args);
    return s;
}

std::string AFormat(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::string s = AFormatV(fmt, args);
    va_end(args);
    return s;
}

int HexDigitValue(uint32_t c)
{
    int d = DigitValue(c);
    return d < 16 ? d : -1;
}

std::wstring FormatInt(long long value)
{
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::wstring(buf, r.ptr);
}

std::wstring FormatFixed(double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    if (!std::isfinite(value))
        return WFormat(L"%f", value);
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    // The buffer holds the 309 integer digits of the largest double but not any number of
    // decimals; longer results go through printf.
    if (r.ec != std::errc())
        return WFormat(L"%.*f", decimals, value);
    return std::wstring(buf, r.ptr);
}

std::wstring FormatRealTrimmed(double value)
{
    std::wstring s = FormatFixed(value, 6);
    if (s.find(L'.') != std::wstring::npos) {
        // 2.500000 becomes 2.5 and 3.000000 becomes 3. Stopping at the point keeps the zeros of
        // 100.
        while (!s.empty() && s.back() == L'0')
            s.pop_back();
        if (!s.empty() && s.back() == L'.')
            s.pop_back();
    }
    // A tiny negative value such as -0.0000001 rounds to -0.000000 and would otherwise keep its
    // sign.
    if (s == L"-0")
        s = L"0";
    return s;
}

std::string FormatRealShortestA(double value)
{
    char buf[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // in exponent form where that is shorter. That is at most 24 characters, so the buffer
    // suffices.
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::wstring FormatRealShortest(double value)
{
    std::string s = FormatRealShortestA(value);
    return std::wstring(s.begin(), s.end());
}

long long ParseInt64(std::wstring_view text, int base, size_t* end)
{
    return ToInt64(text, base, end, LLONG_MIN, LLONG_MAX);
}

unsigned long long ParseUInt64(std::wstring_view text, int base, size_t* end)
{
    return ToUInt64(text, base, end, ULLONG_MAX);
}

int32_t ParseInt32(std::wstring_view text, int base, size_t* end)
{
    // Clamping happens before the cast, so it loses nothing: "3000000000" gives 2147483647.
    return static_cast<int32_t>(ToInt64(text, base, end, INT32_MIN, INT32_MAX));
}

uint32_t ParseUInt32(std::wstring_view text, int base, size_t* end)
{
    return static_cast<uint32_t>(ToUInt64(text, base, end, UINT32_MAX));
}

long long ParseInt64A(std::string_view text, int base, size_t* end)
{
    return ToInt64(text, base, end, LLONG_MIN, LLONG_MAX);
}

int32_t ParseInt32A(std::string_view text, int base, size_t* end)
{
    return static_cast<int32_t>(ToInt64(text, base, end, INT32_MIN, INT32_MAX));
}

double ParseRealA(std::string_view text, size_t* end)
{
    // A view need not end in a zero, which strtod_l relies on, hence the copy.
    std::string s(text);
    const char* begin = s.c_str();
    char* stop = nullptr;
    double v = strtod_l(begin, &stop, CLocale());
    if (end)
        *end = static_cast<size_t>(stop - begin);
    return v;
}

double ParseReal(std::wstring_view text, size_t* end)
{
    std::wstring s(text);
    const wchar_t* begin = s.c_str();
    wchar_t* stop = nullptr;
    double v = wcstod_l(begin, &stop, CLocale());
    if (end)
        *end = static_cast<size_t>(stop - begin);
    return v;
}

// Expects digits after the optional sign; a decimal point would be counted as a digit and shift
// the groups.
void InsertThousandsSeparators(std::wstring& text)
{
    // A sign is not a digit: grouping it would give "-,123".
    const size_t sign = !text.empty() && (text[0] == L'-' || text[0] == L'+') ? 1 : 0;
    const size_t n = text.size() - sign;
    if (n <= 3)
        return;
    std::wstring out;
    out.reserve(text.size() + n / 3);
    out.append(text, 0, sign);
    for (size_t i = 0; i < n; ++i) {
        // A comma goes where the digits still to come are a multiple of three: "-1234567" has n =
        // 7, so commas precede i = 1 and i = 4, giving "-1,234,567".
        if (i > 0 && (n - i) % 3 == 0)
            out.push_back(L',');
        out.push_back(text[sign + i]);
    }
    text = std::move(out);
}
