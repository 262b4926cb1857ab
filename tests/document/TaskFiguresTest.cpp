#include "document/TaskFigures.h"

#include <gtest/gtest.h>

namespace {

TEST(TaskFigures, ProgressRateIsThePercentOfTheWayThroughTheRange)
{
    struct Case {
        double value, begin, end;
        double rate;
    } cases[] = {
        {50, 0, 200, 25},
        {5, 3, 3, 0},            // no range
        {5, 3, 3.000009, 0},     // shorter than the threshold
        {3.000001, 3, 10, 0},    // at the beginning within the threshold
        {-10, 0, 200, -5},
        {10, 0, 5, 200},
        {0, 10, 0, 100},         // a reversed range
        {0.000001, 0, 1000000, 0}, // a result too close to 0
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CalcProgressRate(c.value, c.begin, c.end), c.rate)
            << c.value << " in " << c.begin << ".." << c.end;
}

} // namespace
