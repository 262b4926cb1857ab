// The date arithmetic of the recurring-task rules: yyyymmdd numbers, month
// ends and the n-th weekday of a month.
#pragma once

#include "foundation/base/DateValue.h"

#include <cstdint>

// yyyymmdd (clamped to 19000101..21001231) as a date at 00:00; an impossible
// day gives an invalid date.
DateValue DateFromYmd(int32_t ymd);
// The date as yyyymmdd clamped to 19000101..21001231; 0 for a date that is
// not valid or is 0.0.
int32_t DateToYmd(const DateValue& date);

// Day 1 of the following month, and the last day of the date's month.
DateValue FirstOfNextMonth(const DateValue& date);
DateValue LastOfMonth(const DateValue& date);
// The next day after base with weekday w (1 Sunday .. 7 Saturday): n = 0 the
// next such day, n = 1..5 the n-th such day of a month. Null when there is
// none within 12 months or the arguments are out of range.
DateValue NextWeekday(const DateValue& base, int32_t n, int32_t w);
