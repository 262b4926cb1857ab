/*
 * Settles the size first and the position afterwards, since how far right or down the window may
 * start depends on its final size.
 */
#include "shell/frame/FloatingPaneRect.h"

#include <algorithm>

QRect FloatingPaneRect(const QRect& frame, const QSize& minimum, const QRect& available, bool fromDock)
{
    if (frame.isEmpty() || available.isEmpty())
        return frame;
    int width = frame.width();
    int height = frame.height();
    if (fromDock)
        height = std::min(height, available.height() / 2);
    // Applying the area's limit last keeps the clamp bounds below in order, even when the minimum
    // exceeds the area.
    width = std::min(std::max(width, minimum.width()), available.width());
    height = std::min(std::max(height, minimum.height()), available.height());
    const int x = std::clamp(frame.x(), available.left(), available.left() + available.width() - width);
    const int y = std::clamp(frame.y(), available.top(), available.top() + available.height() - height);
    return QRect(x, y, width, height);
}
