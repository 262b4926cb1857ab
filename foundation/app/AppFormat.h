// Number texts for display (durations, percentages, counts) and the
// hexadecimal form of revision counters.
#pragma once

#include <string>

namespace VornApp {

// Each formatter keeps its own result buffer, valid until it is called again
// on the same thread.
// mode 0: rounded half up, 1: truncated toward zero, 2: ceiling; any other
// mode returns the previous text unchanged.
const std::wstring& FormatRoundedInt(int mode, double value);
// One decimal, trailing zeros and a bare point removed: 2.0 -> "2".
const std::wstring& FormatDecimal1(double value);
// Six decimals with trailing zeros removed, keeping one digit: 2 -> "2.0".
const std::wstring& FormatDecimalKeepOne(double value);
// Six decimals with trailing zeros and a bare point removed: 2 -> "2".
const std::wstring& FormatDecimal(double value);

// Up to 8 digits 0-9 and upper-case A-F from the start of the text.
int ParseHex(const std::wstring& text);
// "%X".
std::wstring FormatHex(int value);

} // namespace VornApp
