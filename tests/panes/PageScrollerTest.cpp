// The scroll host's arithmetic: layout on resize, bar codes, wheel turns.
#include "panes/PageScroller.h"

#include <gtest/gtest.h>

namespace {

// The width of the scroll bar as passed to Resize, fixed so that the results do not depend on the
// platform's style.
constexpr int kBar = 16;

// A page 500 pixels high in a host 300 pixels high and 200 wide.
PageScroller TallPage()
{
    // The page and its height are set before Resize, which works out the layout and the range from
    // them.
    PageScroller s;
    s.SetHasPage(true);
    s.SetPageHeight(500);
    s.Resize(200, 300, kBar);
    return s;
}

} // namespace

TEST(PageScroller, TallPageGetsTheBarAndFillsTheWidthLeftOfIt)
{
    PageScroller s;
    s.SetHasPage(true);
    s.SetPageHeight(500);
    const PageScroller::Layout layout = s.Resize(200, 300, kBar);
    EXPECT_TRUE(layout.move_page);
    EXPECT_EQ(layout.page_width, 200 - kBar);
    EXPECT_EQ(layout.page_height, 500);
    EXPECT_TRUE(layout.bar_enabled);
    EXPECT_TRUE(layout.range_set);
    EXPECT_EQ(s.Max(), 499);
    EXPECT_EQ(s.PageSize(), 300);
    EXPECT_EQ(s.Position(), 0);
    // The largest offset is Max less the page size: 499 - 300 = 199.
    EXPECT_EQ(s.LargestOffset(), 199);
}

TEST(PageScroller, LowPageIsStretchedAndTheBarDisabledKeepingTheLastRange)
{
    // Starting from a host that had a range makes it visible that the old range is kept and not
    // reset.
    PageScroller s = TallPage();
    const PageScroller::Layout layout = s.Resize(200, 600, kBar);
    EXPECT_TRUE(layout.move_page);
    EXPECT_EQ(layout.page_height, 600) << "stretched to the host";
    EXPECT_FALSE(layout.bar_enabled);
    EXPECT_FALSE(layout.range_set);
    EXPECT_EQ(s.Max(), 499) << "the kept information stays";
    EXPECT_EQ(s.PageSize(), 300);
}

TEST(PageScroller, HostNarrowerThanItsBarLeavesThePage)
{
    PageScroller s;
    s.SetHasPage(true);
    s.SetPageHeight(500);
    // At 17 wide only one pixel is left beside the bar and the page is not moved; at 18 two are
    // left and it is.
    EXPECT_FALSE(s.Resize(kBar + 1, 300, kBar).move_page);
    EXPECT_TRUE(s.Resize(kBar + 2, 300, kBar).move_page);
    // Without SetHasPage nothing is laid out, and neither the bar nor the wheel produces an
    // offset.
    PageScroller none;
    const PageScroller::Layout empty = none.Resize(200, 300, kBar);
    EXPECT_FALSE(empty.move_page || empty.bar_enabled || empty.range_set);
    EXPECT_FALSE(none.Scroll(ScrollCode::LineDown, 0).has_value());
    EXPECT_FALSE(none.Wheel(-120).has_value());
}

TEST(PageScroller, BarCodesMoveWithinTheRange)
{
    struct Step {
        ScrollCode code;
        // Matters for the two thumb codes only; the other steps pass 0.
        int thumb;
        int expected; // -1: no movement
    };
    // From 0 in the 500/300 host: largest offset 199.
    const Step steps[] = {
        {ScrollCode::PageDown, 0, 199},    {ScrollCode::LineDown, 0, 199}, {ScrollCode::LineUp, 0, 191},
        {ScrollCode::PageUp, 0, 0},        {ScrollCode::LineUp, 0, 0},     {ScrollCode::LineDown, 0, 8},
        {ScrollCode::ThumbTrack, 120, 120}, {ScrollCode::ThumbPosition, 40, 40}, {ScrollCode::Other, 0, -1},
        {ScrollCode::PageDown, 0, 199},
    };
    PageScroller s = TallPage();
    int i = 0;
    for (const Step& step : steps) {
        const std::optional<int> offset = s.Scroll(step.code, step.thumb);
        if (step.expected < 0) {
            EXPECT_FALSE(offset.has_value()) << "step " << i;
        } else {
            ASSERT_TRUE(offset.has_value()) << "step " << i;
            EXPECT_EQ(*offset, step.expected) << "step " << i;
            EXPECT_EQ(s.Position(), step.expected) << "step " << i;
        }
        ++i;
    }
}

TEST(PageScroller, WheelCollectsHalfNotchesAndClampsAtTheTop)
{
    PageScroller s = TallPage();
    EXPECT_FALSE(s.Wheel(-60).has_value()) << "half a notch does nothing";
    // The remainder has the opposite sign of the wheel turn, so -60 is kept as 60. The second -60
    // completes a notch of 120, which scrolls 16 pixels, two lines of 8.
    EXPECT_EQ(s.WheelRemainder(), 60);
    const std::optional<int> down = s.Wheel(-60);
    ASSERT_TRUE(down.has_value());
    EXPECT_EQ(*down, 16) << "towards the user scrolls down";
    EXPECT_EQ(s.WheelRemainder(), 0);

    ASSERT_TRUE(s.Scroll(ScrollCode::ThumbTrack, 10).has_value());
    // Two notches up are 32 pixels, more than the 10 available.
    const std::optional<int> up = s.Wheel(240);
    ASSERT_TRUE(up.has_value());
    EXPECT_EQ(*up, 0) << "two notches up from 10 stop at the top";

    // Twenty notches would be 320 pixels, well past the limit of 199.
    for (int i = 0; i < 20; ++i)
        s.Wheel(-120);
    EXPECT_EQ(s.Position(), 199) << "never past the largest offset";
    // A remainder keeps its sign.
    s.Wheel(-130);
    EXPECT_EQ(s.WheelRemainder(), 10);
}

TEST(PageScroller, ResizeReturnsToTheTopAndAFittingPageIgnoresTheWheel)
{
    PageScroller s = TallPage();
    // Going to the bottom first makes the return to 0 visible. The new largest offset is 499 - 310
    // = 189.
    s.Scroll(ScrollCode::PageDown, 0);
    EXPECT_TRUE(s.Resize(220, 310, kBar).range_set);
    EXPECT_EQ(s.Position(), 0);
    EXPECT_EQ(s.LargestOffset(), 189);
    // A host 700 high holds the whole 500 pixel page, so there is nothing to scroll.
    s.Resize(220, 700, kBar);
    EXPECT_FALSE(s.IsScrollable());
    EXPECT_FALSE(s.Wheel(-240).has_value()) << "a page that fits does not move";
}
