/*
 * Reduces dates to day and month numbers that can be subtracted, and words such numbers as
 * Japanese labels. The functions keep no state between calls; only SetRangeToCurrentYear reads the
 * clock. Some round distances get wordings of their own, the rest a plain count.
 */
#include "model/FilterDates.h"

#include "foundation/base/Clock.h"
#include "foundation/text/Numbers.h"

#include <climits>
#include <cmath>

int32_t DayIndex(const DateValue& date)
{
    const DateValue epoch = DateValue::FromUnixMs(0);
    double x = date - epoch;
    const double halfSecond = 0.5 / 86400.0;
    // Half a second outward before the cut: a difference of 19.999999 days, a midnight missed by
    // rounding, still counts as 20.
    x += x < 0 ? -halfSecond : halfSecond;
    x = std::trunc(x);
    // Negated so that a NaN also ends here; converting a double outside the range of int32_t is
    // undefined.
    if (!(x > INT32_MIN))
        return INT32_MIN;
    if (!(x < INT32_MAX))
        return INT32_MAX;
    return static_cast<int32_t>(x);
}

int32_t MonthIndex(const DateValue& date)
{
    CivilDateTime civil;
    if (!date.GetCivil(civil))
        return -1 * 12 + -1 - 1;
    // December 2023 gives 24287 and January 2024 gives 24288: neighbouring months differ by one
    // across a year's end too.
    return civil.year * 12 + civil.month - 1;
}

std::wstring FormatFilterDate(const DateValue& date)
{
    CivilDateTime civil;
    if (!date.GetCivil(civil))
        return WFormat(L"%d年% 2d月% 2d日", -1, -1, -1);
    return WFormat(L"%d年% 2d月% 2d日", civil.year, civil.month, civil.day);
}

std::wstring FormatDayOffset(int32_t days)
{
    switch (days) {
    case 0:
        return L"今日";
    case 7:
    case 14:
    case 21:
    case 28:
        return WFormat(L"%d週間後", days / 7);
    case -7:
    case -14:
    case -21:
    case -28:
        return WFormat(L"%d週間前", -days / 7);
    default:
        // Widened before the sign is turned: -INT32_MIN does not fit in int32_t.
        if (days < 0)
            return WFormat(L"%lld日前", -static_cast<long long>(days));
        return WFormat(L"%d日後", days);
    }
}

std::wstring FormatDayCount(int32_t days) { return WFormat(L"%d日間", days); }

std::wstring FormatMonthOffset(int32_t months)
{
    switch (months) {
    case 0:
        return L"今月";
    case 6:
        return L"半年後";
    case 12:
        return L"1年後";
    case -6:
        return L"半年前";
    case -12:
        return L"1年前";
    case -24:
        return L"2年前";
    case -36:
        return L"3年前";
    default:
        if (months < 0)
            return WFormat(L"%lldヶ月前", -static_cast<long long>(months));
        return WFormat(L"%dヶ月後", months);
    }
}

std::wstring FormatMonthCount(int32_t months) { return WFormat(L"%dヵ月間", months); }

void SetRangeToCurrentYear(DateValue& begin, DateValue& end)
{
    // The year is read once, so both ends fall in the same one.
    const int year = LocalNow().year;
    begin = DateValue::FromDate(year, 1, 1);
    end = DateValue::FromDate(year, 12, 31);
}

std::wstring FormatWithinDays(int32_t days)
{
    if (days == 1)
        return L"今日";
    if (days % 7 == 0)
        return WFormat(L"%d週間以内", days / 7);
    return WFormat(L"%d日以内", days);
}
