// The size and time texts of the attachment list, the attachment page and
// the file page: whole kilobytes rounded up, thousands separators, and the
// Japanese date-time form of the detail lines.
#pragma once

#include "foundation/base/DateValue.h"
#include "foundation/base/Guid.h"

#include <cstdint>
#include <string>

// Whole KiB with any remainder counted as a full KiB.
uint64_t RoundedUpKiB(uint64_t bytes);
// The number with "," before every group of three digits ("1,465").
std::wstring GroupedNumber(uint64_t value);
// The attachment list's size column: RoundedUpKiB grouped and " KB".
std::wstring SizeColumnText(uint64_t bytes);
// "n KB (m バイト)": RoundedUpKiB and the bytes, both grouped.
std::wstring SizeDetailText(uint64_t bytes);
// "%d年%d月%d日、%d:%02d:%02d"; every part -1 for a date that is not valid.
std::wstring DateTimeDetailText(const DateValue& date);
// The identity line of an attachment: its id as dashed text, followed by
// " (", the origin's text and ")" when the origin is another attachment's
// (one this attachment replaced); the id alone when the origin is its own
// or null.
std::wstring IdentityDetailText(const GUID& id, const GUID& origin);
