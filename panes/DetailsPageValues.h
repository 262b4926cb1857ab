// The user values the details page shows and stores: values 1 to 10 of a
// task's list of user values (value 0 is the status text, 11 to 20 belong
// to the further user columns, and both stay as they are).
#pragma once

#include <array>
#include <string>
#include <vector>

namespace detailspage {

inline constexpr int kShownValues = 10;
using ShownValues = std::array<std::wstring, kShownValues>;

// Values 1 to 10; a missing value is empty.
ShownValues ValuesOf(const std::vector<std::wstring>& properties);
// Writes the ten values into places 1 to 10 and keeps every other place.
// The list grows only as far as the last non-empty value needs (never below
// its old length). False, with the list untouched, when nothing differs.
bool StoreValues(std::vector<std::wstring>& properties, const ShownValues& values);
// The same, the list never below `floor` (its length before a burst of
// typing began) instead of its length now: empty places the burst added go
// again, so that typing back the values the list held gives back the list.
bool StoreValues(std::vector<std::wstring>& properties, const ShownValues& values, size_t floor);

} // namespace detailspage
