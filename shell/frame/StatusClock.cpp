/*
 * Formats a local time as the status bar's clock text and remembers the last minute shown, so a
 * caller may poll it often.
 */
#include "shell/frame/StatusClock.h"

#include "foundation/base/DateValue.h"
#include "model/DisplayTemplates.h"

#include <cwchar>

namespace frame {

namespace {

const wchar_t* const kWeekdays[7] = {L"日", L"月", L"火", L"水", L"木", L"金", L"土"};

} // namespace

// The half of the day comes from the full hour, so 0:05 reads "AM 0:05" and 12:05 "PM 0:05".
std::wstring FormatStatusClock(const LocalDateTime& now)
{
    const DateValue date = DateValue::FromDateTime(now.year, now.month, now.day, now.hour, now.minute, now.second);
    const std::wstring era = FormatEraYear(L"J", date);
    const wchar_t* weekday = now.weekday >= 0 && now.weekday < 7 ? kWeekdays[now.weekday] : L"";
    wchar_t text[128];
    // swprintf with "%d" is not touched by the locale (no grouping flag).
    std::swprintf(text, sizeof text / sizeof text[0], L"%ls年% 2d月% 2d日 (%ls)  %ls %d:%02d", era.c_str(), now.month,
                  now.day, weekday, now.hour >= 12 ? L"PM" : L"AM", now.hour % 12, now.minute);
    return text;
}

bool StatusClock::Update(const LocalDateTime& now, std::wstring& text)
{
    // No minute equals -1, so the first call and the one after Invalidate rebuild the text.
    if (now.minute == last_minute_)
        return false;
    last_minute_ = now.minute;
    text = FormatStatusClock(now);
    return true;
}

} // namespace frame
