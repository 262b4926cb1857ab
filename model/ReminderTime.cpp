/*
 * Converts a task's reminder between its hour and minute parts and text such as "-1:30". Both
 * directions clamp the parts to the same ranges, so formatted text reads back to the same
 * reminder.
 */
#include "model/ReminderTime.h"

#include "foundation/text/Numbers.h"
#include "foundation/text/Unicode.h"

#include <algorithm>

namespace {

int32_t Clamp(long long v, int32_t lo, int32_t hi)
{
    return static_cast<int32_t>(std::clamp<long long>(v, lo, hi));
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f'; }

// "%d" (maxWidth 0) or "%0Nd" with a field width, as the C scanner reads
// them: blanks skipped, optional sign, digits. False when no digit was read.
bool ScanInt(std::wstring_view text, size_t& pos, size_t maxWidth, long long& value)
{
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    size_t limit = maxWidth ? std::min(text.size(), pos + maxWidth) : text.size();
    size_t p = pos;
    bool negative = false;
    if (p < limit && (text[p] == L'+' || text[p] == L'-')) {
        negative = text[p] == L'-';
        ++p;
    }
    size_t digits = p;
    long long v = 0;
    while (p < limit && IsDigit(text[p])) {
        // Further digits are passed over but no longer counted, so v stays below 10^12 and cannot
        // overflow; the callers clamp it anyway.
        if (v < 100000000000LL)
            v = v * 10 + (text[p] - L'0');
        ++p;
    }
    // On failure pos may already stand after the blanks, and value keeps what the caller put
    // there.
    if (p == digits)
        return false;
    pos = p;
    value = negative ? -v : v;
    return true;
}

} // namespace

std::wstring FormatReminderTime(const ReminderTime& reminder)
{
    if (!reminder.on)
        return {};
    return WFormat(L"%d:%02d", Clamp(reminder.hour, -48, 48), Clamp(reminder.minute, 0, 59));
}

ReminderTime ParseReminderTime(std::wstring_view input, bool lenient)
{
    ReminderTime result;
    if (input.empty())
        return result;
    std::wstring text(input);
    if (lenient) {
        // Runs before the search for ":", so that a full-width colon is found too. The input "９"
        // becomes "9" and then "9:00".
        for (wchar_t& c : text) {
            if (c >= 0xFF01 && c <= 0xFF5E)
                c = static_cast<wchar_t>(c - 0xFEE0);
            else if (c == 0x3000)
                c = L' ';
        }
        if (text.find(L':') == std::wstring::npos)
            text += L":00";
        // The text is not empty here, so front and back exist.
        if (!(IsDigit(text.front()) || text.front() == L'-') || !IsDigit(text.back()))
            return result;
    }
    if (Utf16Length(text) < 3)
        return result;
    long long hour = 0, minute = 0;
    size_t pos = 0;
    if (ScanInt(text, pos, 0, hour) && pos < text.size() && text[pos] == L':') {
        ++pos;
        // The result is not checked: without digits the minute stays 0. Two characters at most are
        // read, so "8:305" gives 8:30.
        ScanInt(text, pos, 2, minute);
    }
    result.on = true;
    result.hour = Clamp(hour, -48, 48);
    result.minute = Clamp(minute, 0, 59);
    return result;
}
