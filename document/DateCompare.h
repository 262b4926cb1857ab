// Comparisons of moments that the document's routines share.
#pragma once

#include "foundation/base/DateValue.h"

#include <cstdint>

// True when a is later than b (both valid), or both are valid and differ by
// less than half a second, or both are null; false otherwise (mixed statuses,
// invalid values).
bool IsSameOrLater(const DateValue& a, const DateValue& b);

// True when both moments (seconds since 1970-01-01 UTC) fall on the same
// local calendar day.
bool IsSameLocalDay(int64_t a, int64_t b);
