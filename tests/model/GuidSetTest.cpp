/*
 * Holds GuidSet to the behaviour of an ordered set without repeats. One test drives it and a
 * std::set with the same pseudo-random operations and compares them after each round; the other
 * uses a short hand-made sequence.
 */
#include "model/GuidSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace {

// Spreads n over the first two bytes, high byte first, and puts n * 7 modulo 256 in the last.
// Values below 65536 give distinct ids: 500 becomes 1, 244 and, at the end, 172.
GUID Id(uint32_t n)
{
    uint8_t b[16] = {};
    b[0] = static_cast<uint8_t>(n >> 8);
    b[1] = static_cast<uint8_t>(n);
    b[15] = static_cast<uint8_t>(n * 7);
    return GuidFromBytes(b);
}

// The set against std::set under the same mixed operations: single inserts
// in any order and with repeats, sorted runs merged in, look-ups between.
TEST(GuidSetTest, BehavesAsAnOrderedSetOfIds)
{
    // The fixed seed repeats the same sequence, so a failing round can be run again.
    std::mt19937 rng(7);
    GuidSet set;
    std::set<GUID> model;
    EXPECT_TRUE(set.empty());
    for (int round = 0; round < 200; ++round) {
        if (round % 10 == 9) {
            std::vector<GUID> run;
            for (int i = 0; i < 20; ++i)
                run.push_back(Id(rng() % 500));
            // The run is sorted and freed of repeats first, since insert_sorted is given ascending
            // ids.
            std::sort(run.begin(), run.end());
            run.erase(std::unique(run.begin(), run.end()), run.end());
            set.insert_sorted(run);
            model.insert(run.begin(), run.end());
        } else {
            const GUID id = Id(rng() % 500);
            set.insert(id);
            model.insert(id);
        }
        const GUID probe = Id(rng() % 500);
        ASSERT_EQ(set.count(probe), model.count(probe)) << round;
        ASSERT_EQ(set.size(), model.size()) << round;
    }
    EXPECT_TRUE(std::equal(set.begin(), set.end(), model.begin(), model.end()));

    GuidSet copy = set;
    EXPECT_TRUE(copy == set);
    // 9999 lies outside the drawn range 0 to 499, so this insert is certain to add an id.
    copy.insert(Id(9999));
    EXPECT_FALSE(copy == set);
    copy.clear();
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(copy.count(Id(9999)), 0u);
}

TEST(GuidSetTest, AscendingInsertsStaySortedAndRepeatsCountOnce)
{
    GuidSet set;
    // The 3 arrives after the 5, so it has to go in before the end.
    for (uint32_t n : {1u, 2u, 2u, 5u, 3u, 5u})
        set.insert(Id(n));
    EXPECT_EQ(set.size(), 4u);
    std::vector<GUID> seen(set.begin(), set.end());
    EXPECT_EQ(seen, (std::vector<GUID>{Id(1), Id(2), Id(3), Id(5)}));
    // One id goes to the front, one is already there and one goes to the end: 4 + 2 = 6.
    set.insert_sorted({Id(0), Id(3), Id(9)});
    EXPECT_EQ(set.size(), 6u);
    EXPECT_EQ(set.count(Id(0)), 1u);
    EXPECT_EQ(set.count(Id(4)), 0u);
}

} // namespace
