/*
 * Turns host sizes, bar codes and wheel deltas into page offsets. A resize that leaves the page
 * too tall sets the range, page size and position that the later scroll and wheel calls work from.
 * Both of those start from the same kept position and store the new one, so bar and wheel stay in
 * step.
 */
#include "panes/PageScroller.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kLineStep = 8;
constexpr int kWheelNotch = 120;
constexpr int kWheelStep = 16;

} // namespace

PageScroller::Layout PageScroller::Resize(int width, int height, int barWidth)
{
    Layout layout;
    if (!has_page_)
        return layout;
    // A host narrower than its bar leaves the page where it is.
    if (width > barWidth + 1) {
        layout.move_page = true;
        layout.page_width = width - barWidth;
        layout.page_height = std::max(page_height_, height);
    }
    // A page exactly as tall as the host counts as fitting. With a page of 500 in a host of 200,
    // max becomes 499 and page 200.
    if (height < page_height_ && page_height_ != 0) {
        layout.bar_enabled = true;
        layout.range_set = true;
        max_ = page_height_ - 1;
        page_ = height;
        position_ = 0;
        scrollable_ = true;
    } else {
        // The kept information stays, but a page that fits is not scrolled
        // by the wheel any more: the resize has put it back at the top.
        scrollable_ = false;
    }
    return layout;
}

std::optional<int> PageScroller::Scroll(ScrollCode code, int thumbPosition)
{
    if (!has_page_)
        return std::nullopt;
    int offset = position_;
    switch (code) {
    case ScrollCode::LineUp: offset = std::max(0, position_ - kLineStep); break;
    case ScrollCode::PageUp: offset = std::max(0, position_ - page_); break;
    case ScrollCode::LineDown: offset = std::min(position_ + kLineStep, LargestOffset()); break;
    case ScrollCode::PageDown: offset = std::min(position_ + page_, LargestOffset()); break;
    case ScrollCode::ThumbPosition:
    case ScrollCode::ThumbTrack: offset = thumbPosition; break;
    case ScrollCode::Other: return std::nullopt;
    }
    position_ = offset;
    return offset;
}

std::optional<int> PageScroller::Wheel(int delta)
{
    if (!has_page_ || !scrollable_)
        return std::nullopt;
    // Subtracting makes a turn towards the user positive, which is downwards. A delta of -180
    // collects 180: one notch scrolls 16 pixels and 60 stays for the next turn. Division and
    // remainder both truncate towards zero, so the same holds for upward turns with negative
    // values.
    remainder_ -= delta;
    if (std::abs(remainder_) < kWheelNotch)
        return std::nullopt;
    const int notches = remainder_ / kWheelNotch;
    remainder_ %= kWheelNotch;
    const int target = notches * kWheelStep + position_;
    const int offset = target < 0 ? 0 : std::min(target, LargestOffset());
    position_ = offset;
    return offset;
}
