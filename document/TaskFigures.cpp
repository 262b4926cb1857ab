/*
 * Stateless helpers that compute a percentage through a range and create shared figure records.
 */
#include "document/TaskFigures.h"

#include <cmath>

namespace {
constexpr double kNearZero = 0.00001;
}

double CalcProgressRate(double value, double begin, double end)
{
    const double span = end - begin;
    if (std::fabs(span) < kNearZero)
        return 0.0;
    double offset = value - begin;
    if (std::fabs(offset) < kNearZero)
        offset = 0.0;
    // Signs cancel for a falling range (10 to 0 at 4: -600 / -10 = 60); nothing is clamped, so
    // results may pass 100 or be negative.
    const double rate = offset * 100.0 / span;
    return std::fabs(rate) < kNearZero ? 0.0 : rate;
}

std::shared_ptr<CTaskParameter> NewTaskParameter() { return std::make_shared<CTaskParameter>(); }
