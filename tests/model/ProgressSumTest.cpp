/*
 * Checks an accumulator of double figures whose total must not depend on how the figures were
 * added. SumOf folds a vector into one sum through Add; the tests join partial sums with +=,
 * compare whole sums for equality and read them back through Value and RoundedMean. They also pin
 * down how a mean on a half is rounded and what figures outside the range count as.
 */
#include "model/ProgressSum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

ProgressSum SumOf(const std::vector<double>& figures)
{
    ProgressSum sum;
    for (double figure : figures)
        sum.Add(figure);
    return sum;
}

} // namespace

// The sum is the same in every order and every grouping of its figures.
TEST(ProgressSum, EveryOrderAndGroupingGivesTheSameSum)
{
    std::vector<double> figures = {48.3, 66.7, 38.8, 80.7, 21.4, 9.6, 49.9, 2.9, 91.4, 85.5, 39.9, 70.9, 0.1, 1e-7};
    const ProgressSum first = SumOf(figures);
    // next_permutation walks upwards and returns false at the last order, so starting from the
    // sorted one leaves the most orders to try. Fourteen different figures have far more than 2000
    // orders, so the counter ends the loop.
    std::sort(figures.begin(), figures.end());
    int orders = 0;
    do {
        ProgressSum left = SumOf({figures.begin(), figures.begin() + 5});
        left += SumOf({figures.begin() + 5, figures.end()});
        EXPECT_EQ(SumOf(figures), first) << "order " << orders;
        // Equality here is exact. Plain double addition would differ in its last bits from order
        // to order, and the 5 and 9 figure parts joined by += would show it too.
        EXPECT_EQ(left, first) << "order " << orders;
    } while (std::next_permutation(figures.begin(), figures.end()) && ++orders < 2000);
    // The thirteen larger figures add up to 606.1. EXPECT_DOUBLE_EQ allows only 4 units in the
    // last place, so the 1e-7 must leave no trace in Value.
    EXPECT_DOUBLE_EQ(first.Value(), 606.1);
}

TEST(ProgressSum, AMeanOnAHalfRoundsAwayFromZero)
{
    struct Case {
        const char* what;
        std::vector<double> figures;
        int64_t rounded;
    };
    // 50 and 50.999999 have the mean 50.4999995 and go down to 50, while -1 and 0 have the mean
    // -0.5 and go to -1, not to 0.
    const Case cases[] = {
        {"50.5", {50.0, 51.0}, 51},
        {"just below 50.5", {50.0, 50.999999}, 50},
        {"-0.5", {-1.0, 0.0}, -1},
        {"-0.49", {-0.98, 0.0}, 0},
        {"33.33", {100.0 / 3, 100.0 / 3, 100.0 / 3}, 33},
        {"none", {}, 0},
    };
    for (const Case& c : cases) {
        const ProgressSum sum = SumOf(c.figures);
        // An empty list would give a count of 0, so the count is raised to 1 and the mean of
        // nothing is 0.
        const int64_t count = std::max<int64_t>(1, static_cast<int64_t>(c.figures.size()));
        EXPECT_EQ(sum.RoundedMean(count), c.rounded) << c.what;
    }
}

TEST(ProgressSum, FiguresOutOfRangeCountAsTheBoundAndNotANumberAsNothing)
{
    ProgressSum sum;
    sum.Add(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(sum.IsZero());
    sum.Add(std::numeric_limits<double>::infinity());
    EXPECT_DOUBLE_EQ(sum.Value(), 9e9);
    // Infinity counted as 9e9 and -1e300 counts as -9e9, so the two cancel to exactly zero.
    sum.Add(-1e300);
    EXPECT_TRUE(sum.IsZero());
    // Many figures at the bound still sum exactly.
    ProgressSum many;
    for (int i = 0; i < 100000; ++i)
        many.Add(9e9);
    EXPECT_DOUBLE_EQ(many.Value(), 9e14);
    EXPECT_EQ(many.RoundedMean(100000), 9000000000);
}
