// Day and month numbers of the filter tests and the labels of their ranges.
#pragma once

#include "foundation/base/DateValue.h"

#include <cstdint>
#include <string>

// Whole days since 1970-01-01 00:00 UTC taken as local time, rounded half a
// second away from zero; only differences are meaningful.
int32_t DayIndex(const DateValue& date);
// year * 12 + month - 1, with -1 for the parts of a date that is not valid.
int32_t MonthIndex(const DateValue& date);

std::wstring FormatFilterDate(const DateValue& date);
std::wstring FormatDayOffset(int32_t days);
std::wstring FormatDayCount(int32_t days);
std::wstring FormatMonthOffset(int32_t months);
std::wstring FormatMonthCount(int32_t months);

// Begin 1 January, end 31 December of the current local year, both 00:00.
void SetRangeToCurrentYear(DateValue& begin, DateValue& end);
// 1 "今日"; a multiple of 7 "%d週間以内"; otherwise "%d日以内".
std::wstring FormatWithinDays(int32_t days);
