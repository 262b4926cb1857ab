/*
 * Checks, on plain rectangles with no window, where a floating pane is placed within a screen's
 * available area. A table covers sizes and shifts on one area; single calls then cover a tiny, an
 * offset and an empty area.
 */
#include "shell/frame/FloatingPaneRect.h"

#include <gtest/gtest.h>

// A 1280 × 1024 screen whose bottom 40 pixels a panel takes.
TEST(FloatingPaneRect, APaneOpensInsideTheAvailableAreaAtASensibleSize)
{
    const QRect area(0, 0, 1280, 984);
    const QSize minimum(120, 90);
    struct Case {
        const char* what;
        QRect frame;
        // True caps the height at half the area: 889 becomes 492, half of 984. With false the same
        // 889 stays, since it fits.
        bool fromDock;
        QRect expected;
    };
    // The place follows from the final size: a height of 1200 is cut to 984, which leaves 0 as the
    // one top that fits. A pane past an edge moves just far enough: 984 - 300 gives top 684.
    const Case cases[] = {
        {"the right dock column floated: half the area's height, in place", QRect(1120, 63, 160, 889), true,
         QRect(1120, 63, 160, 492)},
        {"a short pane off the dock keeps its size and place", QRect(10, 100, 260, 300), true,
         QRect(10, 100, 260, 300)},
        {"a pane past the bottom moves up", QRect(400, 900, 260, 300), true, QRect(400, 684, 260, 300)},
        {"a pane past the right edge moves in", QRect(1200, 10, 200, 200), true, QRect(1080, 10, 200, 200)},
        {"a pane left of the screen moves in", QRect(-50, -20, 200, 200), true, QRect(0, 0, 200, 200)},
        {"a pane below its minimum grows to it", QRect(10, 10, 60, 40), true, QRect(10, 10, 120, 90)},
        {"a restored pane keeps its height", QRect(1120, 63, 160, 889), false, QRect(1120, 63, 160, 889)},
        {"a restored pane taller than the area is cut to it", QRect(100, 50, 300, 1200), false,
         QRect(100, 0, 300, 984)},
        {"a restored pane off the screen comes back", QRect(2000, 1500, 300, 400), false, QRect(980, 584, 300, 400)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FloatingPaneRect(c.frame, minimum, area, c.fromDock), c.expected);
    }
    // An area smaller than the minimum wins; an area off the origin counts
    // from its own corner.
    EXPECT_EQ(FloatingPaneRect(QRect(0, 0, 300, 300), QSize(400, 400), QRect(0, 0, 200, 150), true),
              QRect(0, 0, 200, 150));
    // Half of 1056 is 528, so the height of 300 stays and just the corner moves.
    EXPECT_EQ(FloatingPaneRect(QRect(0, 0, 300, 300), minimum, QRect(1280, 24, 1920, 1056), true),
              QRect(1280, 24, 300, 300));
    // Nothing to go by: unchanged.
    EXPECT_EQ(FloatingPaneRect(QRect(5, 5, 100, 100), minimum, QRect(), true), QRect(5, 5, 100, 100));
}
