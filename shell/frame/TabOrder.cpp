/*
 * Finds the next focus stop by sorting indexes, not the stops, so the result still refers to the
 * caller's list.
 */
#include "shell/frame/TabOrder.h"

#include <algorithm>
#include <numeric>

namespace frame {

int NextTabStop(const std::vector<TabStop>& stops, int current, bool forward)
{
    if (stops.empty())
        return -1;
    std::vector<int> walk(stops.size());
    std::iota(walk.begin(), walk.end(), 0);
    // Stops with equal area and place keep their list order.
    std::stable_sort(walk.begin(), walk.end(), [&](int a, int b) {
        const TabStop& x = stops[static_cast<size_t>(a)];
        const TabStop& y = stops[static_cast<size_t>(b)];
        return x.area != y.area ? x.area < y.area : x.made < y.made;
    });
    const auto at = std::find(walk.begin(), walk.end(), current);
    if (at == walk.end())
        return forward ? walk.front() : walk.back();
    // Adding count - 1 steps back without going below zero: of 4 stops, place 0 leads to 3.
    const size_t place = static_cast<size_t>(at - walk.begin());
    const size_t count = walk.size();
    return walk[forward ? (place + 1) % count : (place + count - 1) % count];
}

} // namespace frame
