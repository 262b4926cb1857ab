/*
 * Checks the lookups behind the view's commands without opening a window: the next day width of
 * the chart, the priority that belongs to a command id, and which ids the view accepts as its own.
 */
#include "view/ViewCommands.h"

#include "view/ChartMetrics.h"

#include <gtest/gtest.h>

#include <set>

using namespace viewcmd;

namespace {

TEST(ViewCommands, F4CyclesTheThreeScalesAndAnyOtherWidthGoesToShortTerm)
{
    struct Case {
        int width;
        int next;
    } cases[] = {{14, 8}, {8, kLongTermDayWidth}, {kLongTermDayWidth, 14}, {11, 14}, {40, 14}};
    // 11 and 40 match none of the three widths, so both fall back to 14.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(NextScaleWidth(c.width, 14, 8), c.next);
    }
}

TEST(ViewCommands, PriorityCommandsMapToThePriorities)
{
    EXPECT_EQ(PriorityOfCommand(kPriorityFirst), 2);
    EXPECT_EQ(PriorityOfCommand(32996), 0);
    EXPECT_EQ(PriorityOfCommand(kPriorityLast), -2);
}

TEST(ViewCommands, EveryCommandIsListedOnceAndTheFramesCloseCommandIsNotOne)
{
    std::set<int> ids;
    // insert reports false in second for an id already in the set, so a duplicate fails and prints
    // itself.
    for (const ViewCommandInfo& c : ViewCommands())
        EXPECT_TRUE(ids.insert(c.id).second) << c.id;
    EXPECT_FALSE(IsViewCommand(kFrameCloseFile));
    EXPECT_TRUE(IsViewCommand(57607)); // printing runs in the active view
    EXPECT_TRUE(IsViewCommand(kSortColumnLast));
}

} // namespace
