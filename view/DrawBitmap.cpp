/*
 * Draws in source mode at full opacity, so transparent pixels overwrite the target too, then gives
 * the painter its state back.
 */
#include "view/DrawBitmap.h"

#include <QPainter>
#include <QPixmap>

int DrawBitmapToDC(QPainter& painter, int x, int y, int width, int height, const QPixmap& bitmap, int sourceX,
                   int sourceY)
{
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setOpacity(1.0);
    painter.drawPixmap(x, y, bitmap, sourceX, sourceY, width, height);
    painter.restore();
    return 1;
}
