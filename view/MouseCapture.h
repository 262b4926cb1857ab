// Mouse capture around edits made by dragging (pens on the chart, rows, the
// colour palette): the automatic save waits while the mouse is captured, so
// that no save runs in the middle of a gesture.
#pragma once

class QWidget;

namespace VornApp {

// With a window: holds the automatic save, then the window grabs the mouse.
// Without a window nothing happens.
void BeginMouseCapture(QWidget* window);
// Releases the grab (when a window holds it) and arms the automatic save again.
void EndMouseCapture();

} // namespace VornApp
