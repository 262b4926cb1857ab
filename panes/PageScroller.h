// The arithmetic of the scroll host that holds a property page taller than
// the tab area: where the page goes on a resize, the scroll bar's range, and
// the offsets that bar codes and mouse-wheel turns lead to. Widget-free; the
// host (CScrollWnd) applies the results to the page and its bar.
//
// Offsets are the page's distance scrolled up (the page sits at y = -offset).
// The kept scroll information follows the bar's: range 0 to max, page size
// and position; the largest offset is max - page.
#pragma once

#include <optional>

// The scroll-bar requests the host understands.
enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, ThumbPosition, ThumbTrack, Other };

class PageScroller {
public:
    struct Layout {
        bool move_page = false;  // the page is moved to (0, 0) with the size below
        int page_width = 0;
        int page_height = 0;
        bool bar_enabled = false;
        bool range_set = false;  // the bar took range 0..max, page and position 0
    };

    // The page's template height (0: no page attached).
    void SetPageHeight(int height) { page_height_ = height; }
    int PageHeight() const { return page_height_; }
    void SetHasPage(bool hasPage) { has_page_ = hasPage; }

    // A resize of the host to width x height with a bar of barWidth: the
    // page fills the width left of the bar and at least the host's height;
    // when it is taller than the host the bar covers it and the position
    // returns to 0; otherwise the bar is disabled and the kept information
    // stays as it was.
    Layout Resize(int width, int height, int barWidth);

    // The new offset for a bar code from the current position (the thumb's
    // for the thumb codes); none when the code does not move the page.
    std::optional<int> Scroll(ScrollCode code, int thumbPosition);
    // A wheel turn of delta (positive away from the user): the remainder
    // collects deltas; every whole 120 scrolls 16 pixels, towards the user
    // downwards. None while less than a notch has collected, and while the
    // page fits the host (the last resize disabled the bar).
    std::optional<int> Wheel(int delta);

    // The kept scroll information.
    int Max() const { return max_; }
    int PageSize() const { return page_; }
    int Position() const { return position_; }
    int LargestOffset() const { return max_ - page_; }
    int WheelRemainder() const { return remainder_; }
    bool IsScrollable() const { return scrollable_; }

private:
    bool has_page_ = false;
    int page_height_ = 0;
    int max_ = 0;
    int page_ = 0;
    int position_ = 0;
    int remainder_ = 0;
    bool scrollable_ = false;
};
