/*
 * Copies part of a pixmap onto an image and checks that the pixels, alpha included, replace the
 * old ones, inside the target rectangle only.
 */
#include "view/DrawBitmap.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

TEST(DrawBitmap, CopiesTheSourceAreaOverWhatWasThere)
{
    // A 4 × 4 picture: the right half opaque red, the left half half-transparent blue.
    QImage source(4, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            source.setPixelColor(x, y, x < 2 ? QColor(0, 0, 255, 128) : QColor(255, 0, 0));
    const QPixmap bitmap = QPixmap::fromImage(source);

    QImage target(10, 10, QImage::Format_ARGB32);
    target.fill(Qt::white);
    {
        QPainter painter(&target);
        // An opacity the copy must ignore: if it were applied, the pixels would mix with the white
        // background.
        painter.setOpacity(0.25);
        // The 3 × 2 area starts at source (1, 2) and lands at (5, 6). Source column 1 is blue and
        // columns 2 and 3 are red, so target column 5 is blue and 6 and 7 are red.
        EXPECT_EQ(DrawBitmapToDC(painter, 5, 6, 3, 2, bitmap, 1, 2), 1);
        EXPECT_DOUBLE_EQ(painter.opacity(), 0.25) << "the painter's state comes back";
    }
    EXPECT_EQ(target.pixelColor(5, 6), QColor(0, 0, 255, 128)) << "replaced, not blended";
    EXPECT_EQ(target.pixelColor(6, 7), QColor(255, 0, 0));
    EXPECT_EQ(target.pixelColor(7, 7), QColor(255, 0, 0));
    EXPECT_EQ(target.pixelColor(8, 7), QColor(Qt::white)) << "outside the rectangle";
    EXPECT_EQ(target.pixelColor(5, 8), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(4, 6), QColor(Qt::white));
}
