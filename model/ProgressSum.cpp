/*
 * Turns the exact integer sum of millionths into a value or a mean.
 */
#include "model/ProgressSum.h"

namespace {

constexpr int64_t kPerUnit = 1000000;

} // namespace

double ProgressSum::Value() const { return static_cast<double>(millionths_) / static_cast<double>(kPerUnit); }

double ProgressSum::Mean(int64_t count) const
{
    if (count < 1)
        count = 1;
    return static_cast<double>(millionths_) / (static_cast<double>(kPerUnit) * static_cast<double>(count));
}

int64_t ProgressSum::RoundedMean(int64_t count) const
{
    // An empty folder's count of 0 divides as 1.
    if (count < 1)
        count = 1;
    const __int128 divisor = static_cast<__int128>(count) * kPerUnit;
    // The sign is taken off because integer division truncates toward zero: 2.5 over 1 gives
    // (5000000 + 1000000) / 2000000 = 3, and -2.5 gives -3.
    const __int128 size = millionths_ < 0 ? -millionths_ : millionths_;
    // Half away from zero: (2|s| + d) / 2d, truncated, with the sign of s.
    const __int128 rounded = (2 * size + divisor) / (2 * divisor);
    return static_cast<int64_t>(millionths_ < 0 ? -rounded : rounded);
}
