// ProgressSum: a sum of progress figures (percentages, progress values) that
// is the same in whatever order and grouping its figures are added. Each
// figure counts in millionths, rounded to the nearest (half away from zero),
// and the millionths are summed as integers, so that a folder's figures
// depend on its tasks alone, not on how they are spread over folders or
// over the steps that summed them.
#pragma once

#include <cstdint>

class ProgressSum {
public:
    // Adds one figure. A figure beyond 9e9 either way counts as that
    // bound; one that is not a number counts as 0.
    void Add(double figure)
    {
        const double scaled = figure * 1e6;
        if (!(scaled < kLimit)) {
            millionths_ += scaled != scaled ? 0 : kLimitMillionths;
            return;
        }
        if (!(scaled > -kLimit)) {
            millionths_ -= kLimitMillionths;
            return;
        }
        // Truncation and the fraction are exact below 2^53.
        int64_t whole = static_cast<int64_t>(scaled);
        const double fraction = scaled - static_cast<double>(whole);
        if (fraction >= 0.5)
            ++whole;
        else if (fraction <= -0.5)
            --whole;
        millionths_ += whole;
    }
    ProgressSum& operator+=(const ProgressSum& other)
    {
        millionths_ += other.millionths_;
        return *this;
    }
    friend ProgressSum operator-(ProgressSum a, const ProgressSum& b)
    {
        a.millionths_ -= b.millionths_;
        return a;
    }
    friend bool operator==(const ProgressSum& a, const ProgressSum& b) = default;

    bool IsZero() const { return millionths_ == 0; }
    // The sum, as the double nearest to it.
    double Value() const;
    // The sum divided by `count` (at least 1), as the double nearest to it.
    double Mean(int64_t count) const;
    // The sum divided by `count` (at least 1), rounded to a whole number
    // half away from zero, from the exact sum.
    int64_t RoundedMean(int64_t count) const;

private:
    // The bound of one figure in millionths: far beyond any progress a plan
    // holds, and below 2^53, so that each figure's millionths are exact.
    static constexpr double kLimit = 9.0e15;
    static constexpr int64_t kLimitMillionths = 9000000000000000;
    __int128 millionths_ = 0;
};
