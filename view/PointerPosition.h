// Where the pointer is on the screen, as the program's own mouse events last
// told it. The idle pass asks on every pass (the chart's hovered day, the
// hover help); asking the window system instead (QCursor::pos) costs a round
// trip to the X server each time, and an idle pass follows every event.
#pragma once

#include <QPoint>

namespace pointer {

// The pointer's last position on the screen. The first call asks the window
// system once and starts following the application's mouse, enter, drag and
// wheel events (the QApplication must exist); once the pointer has left the
// program's windows the answer is OffWindows() until it comes back.
QPoint GlobalPosition();

// A point on no window of the program.
QPoint OffWindows();

} // namespace pointer
