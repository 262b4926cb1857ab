// The plain copy of a picture's area onto a painter, as the splash, the
// About box and the buttons draw their pictures.
#pragma once

class QPainter;
class QPixmap;

// Copies the area of `bitmap` at (sourceX, sourceY) of width × height to the
// rectangle at (x, y) of the painter's device, replacing what was there (no
// blending). Returns 1.
int DrawBitmapToDC(QPainter& painter, int x, int y, int width, int height, const QPixmap& bitmap, int sourceX,
                   int sourceY);
