/*
 * Checks that an array split into blocks of at most 65536 bytes keeps its values and element
 * addresses across block edges.
 */
#include "model/BlockArray.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct Wide {
    char bytes[40];
};

TEST(BlockArray, ElementsAcrossBlocksKeepValuesAndAddresses)
{
    static_assert(BlockArray<uint32_t>::kBlock * sizeof(uint32_t) <= 65536);
    static_assert(BlockArray<Wide>::kBlock * sizeof(Wide) <= 65536);
    // With the check above, this leaves 820 to 1638 elements of 40 bytes per block.
    static_assert(BlockArray<Wide>::kBlock * 2 * sizeof(Wide) > 65536, "blocks as large as allowed");
    // Three full blocks and five elements more, so indexes cross several block edges.
    const size_t n = 3 * BlockArray<uint32_t>::kBlock + 5;
    BlockArray<uint32_t> values(n);
    EXPECT_EQ(values.Size(), n);
    const uint32_t* first = &values[0];
    for (size_t i = 0; i < n; ++i)
        values[i] = static_cast<uint32_t>(i * 3);
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(values[i], i * 3) << i;
    EXPECT_EQ(&values[0], first);

    values.Assign(n, 7u);
    EXPECT_EQ(values[0], 7u);
    EXPECT_EQ(values[n - 1], 7u);
    values.Assign(0);
    EXPECT_EQ(values.Size(), 0u);
}

} // namespace
