/*
 * Turns successive cursor readings into hide and show decisions by remembering the last position
 * and the tick at which its rest began.
 */
#include "view/HoverWatch.h"

HoverWatch::Action HoverWatch::Step(const ScreenPoint& cursor, bool insideOwner, uint32_t now)
{
    if (shown_) {
        if (cursor == shown_at_)
            return Action::None;
        last_move_ = now;
        has_move_ = true;
        shown_ = false;
        return Action::Hide;
    }
    Action action = Action::None;
    if (cursor == last_ && has_move_) {
        // The tick is 32-bit; the difference stays right across a wrap.
        if (now - last_move_ <= kHoverDelayMs)
            return Action::None;
        if (insideOwner)
            action = Action::Show;
        else
            last_ = cursor;
    } else {
        last_ = cursor;
    }
    last_move_ = now;
    has_move_ = true;
    return action;
}

void HoverWatch::MarkShown(const ScreenPoint& at)
{
    shown_at_ = at;
    shown_ = true;
}

bool HoverWatch::Hide(uint32_t now)
{
    last_move_ = now;
    has_move_ = true;
    const bool was = shown_;
    shown_ = false;
    return was;
}
