/*
 * Turns the shared relative range test into one on days by supplying day indexes and the day
 * wording for offset and count.
 */
#include "model/TaskFilterConditionDate2.h"

#include "model/FilterDates.h"

TaskFilterConditionPtr CTaskFilterConditionDate2::Create() { return std::make_shared<CTaskFilterConditionDate2>(); }

int64_t CTaskFilterConditionDate2::UnitIndex(const DateValue& date) const { return DayIndex(date); }

std::wstring CTaskFilterConditionDate2::FormatOffset(int32_t value) const { return FormatDayOffset(value); }

std::wstring CTaskFilterConditionDate2::FormatCount(int32_t value) const { return FormatDayCount(value); }
