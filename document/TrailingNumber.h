// The number at the end of a task name ("Report 07", "Step3 (draft)"): where
// it lies, its value and width, and the text around it. New tasks continue
// the numbering of their siblings with these.
//
// Only texts of 1 to 1024 characters (UTF-16 units) carry a number; longer or
// empty texts have none. The number is the last run of the digits "0" to "9"
// in the text, wherever it stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The longest text that can carry a number, in UTF-16 units.
inline constexpr size_t kTrailingNumberTextLimit = 1024;
// Values are read up to this; longer runs of digits saturate here, so that a
// caller may add a few thousand without overflow.
inline constexpr int64_t kTrailingNumberMax = 999999999999999999;

// The last run of digits: [start, end) in wide characters. False, with both
// 0, when the text has no digit or no number.
bool FindTrailingNumber(std::wstring_view text, size_t& start, size_t& end);
// The run's decimal value (saturated at kTrailingNumberMax) and its number of
// digits. False, with both 0, without a number.
bool ParseTrailingNumber(std::wstring_view text, int64_t& value, int& width);
// The text before the run and the text after it (empty when the run ends the
// text). Without a number: prefix the whole text, suffix empty, false.
bool SplitAtTrailingNumber(std::wstring_view text, std::wstring& prefix, std::wstring& suffix);
// The text without its run of digits; the text itself without a number.
bool RemoveTrailingNumber(std::wstring_view text, std::wstring& stem);
// The value (not negative) written with at least `width` digits,
// zero-padded.
std::wstring FormatPaddedNumber(int64_t value, int width);
