/*
 * Supplies month indexes and month wording to the shared range test, so offset 0 with length 1
 * covers the whole current month.
 */
#include "model/TaskFilterConditionMonth.h"

#include "model/FilterDates.h"

TaskFilterConditionPtr CTaskFilterConditionMonth::Create() { return std::make_shared<CTaskFilterConditionMonth>(); }

int64_t CTaskFilterConditionMonth::UnitIndex(const DateValue& date) const { return MonthIndex(date); }

std::wstring CTaskFilterConditionMonth::FormatOffset(int32_t value) const { return FormatMonthOffset(value); }

std::wstring CTaskFilterConditionMonth::FormatCount(int32_t value) const { return FormatMonthCount(value); }
