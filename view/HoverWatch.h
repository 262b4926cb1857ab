// The watch behind the hover help: on every idle pass it looks at the cursor
// and says whether the help is to be hidden, or asked for and shown because
// the cursor has rested inside the owner for more than kHoverDelayMs. No
// window, no timer: the caller passes the cursor, whether it lies inside the
// owner, and the millisecond tick.
#pragma once

#include <cstdint>

inline constexpr uint32_t kHoverDelayMs = 400;

struct ScreenPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const ScreenPoint& a, const ScreenPoint& b) { return a.x == b.x && a.y == b.y; }
};

class HoverWatch {
public:
    enum class Action { None, Hide, Show };

    // One idle pass. Show: the caller asks the owner for the text, shows the
    // help at the cursor and calls MarkShown (also when the text was empty).
    Action Step(const ScreenPoint& cursor, bool insideOwner, uint32_t now);
    // The help went up (or nothing appeared for an empty text) at this point.
    void MarkShown(const ScreenPoint& at);
    // The owner hides the help: the rest starts anew. True when it was shown.
    bool Hide(uint32_t now);

    bool IsShown() const { return shown_; }

private:
    bool shown_ = false;
    ScreenPoint shown_at_;
    ScreenPoint last_;
    uint32_t last_move_ = 0;
    // Whether last_move_ holds a tick: a tick of 0 is a real time too.
    bool has_move_ = false;
};
