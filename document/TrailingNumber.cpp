/*
 * Locates the last run of digits by scanning back from the end. Parsing, splitting and removal all
 * build on that one scan, so they agree on where the number lies. Parsing yields a value and a
 * width, from which the padded formatting can write a number of the same look.
 */
#include "document/TrailingNumber.h"

#include "foundation/text/Unicode.h"

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

} // namespace

bool FindTrailingNumber(std::wstring_view text, size_t& start, size_t& end)
{
    start = end = 0;
    if (text.empty() || Utf16Length(text) > kTrailingNumberTextLimit)
        return false;
    // In "Step3 (draft)" the first loop stops with end 5, the second with start 4.
    size_t i = text.size();
    while (i > 0 && !IsDigit(text[i - 1]))
        --i;
    if (i == 0)
        return false;
    end = i;
    while (i > 0 && IsDigit(text[i - 1]))
        --i;
    start = i;
    return true;
}

bool ParseTrailingNumber(std::wstring_view text, int64_t& value, int& width)
{
    value = 0;
    width = 0;
    size_t start = 0;
    size_t end = 0;
    if (!FindTrailingNumber(text, start, end))
        return false;
    for (size_t i = start; i < end; ++i) {
        const int digit = text[i] - L'0';
        // A run of more digits than the type holds stays at the cap instead
        // of wrapping around.
        value = value > (kTrailingNumberMax - digit) / 10 ? kTrailingNumberMax : value * 10 + digit;
    }
    // Leading zeros count: "07" gives value 7 and width 2, so that 8 can be written as "08".
    width = static_cast<int>(end - start);
    return true;
}

bool SplitAtTrailingNumber(std::wstring_view text, std::wstring& prefix, std::wstring& suffix)
{
    size_t start = 0;
    size_t end = 0;
    if (!FindTrailingNumber(text, start, end)) {
        prefix.assign(text);
        suffix.clear();
        return false;
    }
    prefix.assign(text.substr(0, start));
    suffix.assign(text.substr(end));
    return true;
}

bool RemoveTrailingNumber(std::wstring_view text, std::wstring& stem)
{
    // With local strings, text may be a view of stem itself: stem is written only after the last
    // read of text.
    std::wstring prefix;
    std::wstring suffix;
    const bool found = SplitAtTrailingNumber(text, prefix, suffix);
    stem = prefix + suffix;
    return found;
}

std::wstring FormatPaddedNumber(int64_t value, int width)
{
    std::wstring digits = std::to_wstring(value);
    // The width is a minimum: 100 at width 2 stays "100".
    if (width > 0 && digits.size() < static_cast<size_t>(width))
        digits.insert(0, static_cast<size_t>(width) - digits.size(), L'0');
    return digits;
}
