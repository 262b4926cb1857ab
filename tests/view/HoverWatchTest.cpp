/*
 * Feeds cursor positions and tick counts to a hover timer that decides when a tip should be shown
 * or hidden. Step is called repeatedly and answers Show once the cursor has rested inside the
 * owner for more than 400 ms. The caller then shows the tip and reports it with MarkShown, after
 * which a movement makes Step answer Hide.
 */
#include "view/HoverWatch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Action = HoverWatch::Action;

struct Pass {
    int x;
    bool inside;
    uint32_t now;
    Action expected;
};

} // namespace

TEST(HoverWatch, ShowsAfterARestOfMoreThanTheDelay)
{
    struct Case {
        const char* name;
        std::vector<Pass> passes;
    } cases[] = {
        {"400 ms is not yet enough", {{5, true, 1000, Action::None}, {5, true, 1400, Action::None}}},
        {"401 ms shows", {{5, true, 1000, Action::None}, {5, true, 1200, Action::None}, {5, true, 1401, Action::Show}}},
        {"a rest outside the owner shows nothing",
         {{5, false, 1000, Action::None}, {5, false, 1401, Action::None}, {5, false, 1900, Action::None}}},
        {"the first pass only starts the watch", {{5, true, 0, Action::None}, {5, true, 401, Action::Show}}},
        {"a move starts the rest anew",
         {{5, true, 1000, Action::None}, {6, true, 1300, Action::None}, {6, true, 1500, Action::None},
          {6, true, 1701, Action::Show}}},
        {"the tick may wrap", {{5, true, 0xFFFFFF00u, Action::None}, {5, true, 0x00000100u, Action::Show}}},
    };
    // Times are differences from the start of the rest. After the move at 1300, 1500 is only 200
    // ms on and 1701 is 401. Across the wrap, 0x100 - 0xFFFFFF00 is 0x200 in unsigned arithmetic,
    // that is 512 ms.
    for (const Case& c : cases) {
        HoverWatch watch;
        int n = 0;
        for (const Pass& p : c.passes) {
            EXPECT_EQ(watch.Step({p.x, 7}, p.inside, p.now), p.expected) << c.name << " pass " << n;
            if (p.expected == Action::Show)
                watch.MarkShown({p.x, 7});
            ++n;
        }
    }
}

TEST(HoverWatch, AnyMovementHidesAndTheRestStartsAgain)
{
    HoverWatch watch;
    watch.Step({5, 5}, true, 100);
    ASSERT_EQ(watch.Step({5, 5}, true, 600), Action::Show);
    watch.MarkShown({5, 5});
    EXPECT_EQ(watch.Step({5, 5}, true, 5000), Action::None);
    EXPECT_TRUE(watch.IsShown());
    // Hide needs no report from the caller: the watch is no longer shown at once, and the new rest
    // counts from 5100.
    EXPECT_EQ(watch.Step({6, 5}, true, 5100), Action::Hide);
    EXPECT_FALSE(watch.IsShown());
    EXPECT_EQ(watch.Step({6, 5}, true, 5200), Action::None);
    EXPECT_EQ(watch.Step({6, 5}, true, 5601), Action::Show);
}

TEST(HoverWatch, OwnersHideRestartsTheRest)
{
    HoverWatch watch;
    watch.Step({5, 5}, true, 100);
    ASSERT_EQ(watch.Step({5, 5}, true, 600), Action::Show);
    watch.MarkShown({5, 5});
    EXPECT_TRUE(watch.Hide(700));
    // The result tells whether there was a tip to hide.
    EXPECT_FALSE(watch.Hide(710));
    // The cursor has not moved, but the rest counts from the hide.
    EXPECT_EQ(watch.Step({5, 5}, true, 1000), Action::None);
    EXPECT_EQ(watch.Step({5, 5}, true, 1111), Action::Show);
}
