/*
 * Replaces the image only when either side is too small; a new one starts transparent, so what was
 * drawn before is lost.
 */
#include "view/Bitmap2.h"

#include <algorithm>

int CBitmap2::Prepare(int cx, int cy)
{
    cx = std::max(cx, 0);
    cy = std::max(cy, 0);
    if (!image_.isNull() && size_.width() >= cx && size_.height() >= cy)
        return 0;
    size_ = QRect();
    const int width = cx + (cx % 2) + 256;
    const int height = cy + 256;
    image_ = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    image_.fill(Qt::transparent);
    size_ = QRect(0, 0, width, height);
    return 0;
}
