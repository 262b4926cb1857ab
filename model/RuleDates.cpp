/*
 * Supplies the calendar steps from which the recurring rules are built. Failures come back as null
 * or invalid dates, which callers must test before using a result.
 */
#include "model/RuleDates.h"

#include <algorithm>

DateValue DateFromYmd(int32_t ymd)
{
    // Numbers outside the range are moved to its ends, so 0 becomes 1 January 1900 and not an
    // error.
    ymd = std::clamp<int32_t>(ymd, 19000101, 21001231);
    return DateValue::FromDate(ymd / 10000, (ymd / 100) % 100, ymd % 100);
}

int32_t DateToYmd(const DateValue& date)
{
    CivilDateTime c;
    if (!IsDateSet(date) || !date.GetCivil(c))
        return 0;
    return std::clamp<int32_t>(c.year * 10000 + c.month * 100 + c.day, 19000101, 21001231);
}

DateValue FirstOfNextMonth(const DateValue& date)
{
    CivilDateTime c;
    if (!date.GetCivil(c))
        return DateValue::Invalid();
    return c.month == 12 ? DateValue::FromDate(c.year + 1, 1, 1) : DateValue::FromDate(c.year, c.month + 1, 1);
}

DateValue LastOfMonth(const DateValue& date)
{
    DateValue next = FirstOfNextMonth(date);
    return next.IsValid() ? next - 1.0 : next;
}

DateValue NextWeekday(const DateValue& base, int32_t n, int32_t w)
{
    if (w < 1 || w > 7 || n < 0 || !base.IsValid())
        return DateValue::Null();
    DateValue day = base.DatePart();
    if (n == 0) {
        // Starts at 1, so a base that is itself a Wednesday gives the Wednesday a week later.
        for (int k = 1; k <= 7; ++k)
            if ((day + k).GetDayOfWeek() == w)
                return day + k;
        return DateValue::Null();
    }
    CivilDateTime c;
    if (!base.GetCivil(c))
        return DateValue::Null();
    int year = c.year, month = c.month;
    for (int i = 0; i < 12; ++i) {
        int count = 0;
        int length = DaysInMonth(year, month);
        for (int d = 1; d <= length; ++d) {
            DateValue candidate = DateValue::FromDate(year, month, d);
            // The count goes up only on days with the right weekday. In a month with four Mondays
            // n = 5 is never reached, and the search moves to the next month.
            if (candidate.GetDayOfWeek() == w && ++count == n) {
                if (candidate > base)
                    return candidate;
                // This month's n-th day is not after base, so only a later month can answer.
                break;
            }
        }
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return DateValue::Null();
}
