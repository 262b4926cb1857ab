// The status bar's clock text: the Japanese era year, month, day, weekday
// and the time with "AM"/"PM", independent of the process locale.
#pragma once

#include "foundation/base/Clock.h"

#include <string>

namespace frame {

// "%s年% 2d月% 2d日 (%s)  %s %d:%02d": era year (era name and year), month,
// day, weekday "日".."土" (empty for a weekday outside 0..6), "AM" or "PM"
// (PM from 12:00), the hour modulo 12, the minute.
std::wstring FormatStatusClock(const LocalDateTime& now);

// Rebuilds the text only when the minute changed since the last call.
class StatusClock {
public:
    // The new text, or false when the minute is the one shown last.
    bool Update(const LocalDateTime& now, std::wstring& text);
    void Invalidate() { last_minute_ = -1; }

private:
    int last_minute_ = -1;
};

} // namespace frame
