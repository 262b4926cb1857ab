// CBitmap2: an off-screen image that only grows. Prepare makes sure it holds
// at least the asked size; a larger request in either direction replaces it
// by one with room to spare (the width made even plus 256, the height plus
// 256), smaller ones keep it. Painters draw into Image(); the owner copies
// the part it needs to the screen.
#pragma once

#include <QImage>
#include <QRect>

class CBitmap2 {
public:
    // Makes sure the image is at least cx × cy pixels (negative sizes count
    // as 0); returns 0.
    int Prepare(int cx, int cy);

    QImage& Image() { return image_; }
    const QImage& Image() const { return image_; }
    // (0, 0, width, height) of the image; empty while there is none. Right
    // and bottom are exclusive.
    const QRect& SizeRect() const { return size_; }

private:
    QImage image_;
    QRect size_;
};
