// The order of working-day rules that the holiday dialog's "すべて整列" uses:
// weekday rules first (Sunday to Saturday), then date rules; within one
// weekday or among the date rules by begin date, then by name.
#pragma once

#include "model/Calendar.h"

#include <vector>

// True when a comes before b. A strict weak ordering: begin dates compare by
// validity first (invalid and null after valid ones, and equal among
// themselves), then by their values rounded to whole seconds; names compare
// by UTF-16 code units. The end date plays no part.
bool DayValueLess(const DayValue& a, const DayValue& b);

// Sorts stably by DayValueLess.
void SortDayValues(std::vector<DayValue>& rules);
