/*
 * Compares moments with a rounding tolerance, and days by the local calendar.
 */
#include "document/DateCompare.h"

#include "foundation/base/Clock.h"

#include <cmath>

namespace {
// 0.5 / 86400, as linear dates count in days.
constexpr double kHalfSecondDays = 5.787037037037037e-6;
}

bool IsSameOrLater(const DateValue& a, const DateValue& b)
{
    if (a.IsNull() && b.IsNull())
        return true;
    if (!a.IsValid() || !b.IsValid())
        return false;
    const double diff = DateValue::ToLinear(a.Value()) - DateValue::ToLinear(b.Value());
    // With b 0.4 s later this still holds; with b 0.6 s later it fails.
    return diff > 0.0 || std::fabs(diff) < kHalfSecondDays;
}

bool IsSameLocalDay(int64_t a, int64_t b)
{
    const LocalDateTime la = ToLocalDateTime(a * 1000);
    const LocalDateTime lb = ToLocalDateTime(b * 1000);
    return la.year == lb.year && la.month == lb.month && la.day == lb.day;
}
