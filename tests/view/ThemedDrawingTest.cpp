/*
 * Paints themed controls into transparent images and reads the pixels back: a pixel with alpha
 * above zero was drawn on. No window or reference picture is needed.
 */
#include "view/ThemedDrawing.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QImage Draw(bool hot, bool checked)
{
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The box leaves a 2-pixel margin on each side, so the corner pixel (0, 0) can show drawing
    // that spills over.
    VornApp::DrawThemedCheckBox(painter, QRect(2, 2, 16, 16), hot, checked, nullptr);
    return image;
}

} // namespace

TEST(ThemedDrawing, CheckedAndUncheckedBoxesDiffer)
{
    const QImage off = Draw(false, false);
    const QImage on = Draw(false, true);
    EXPECT_NE(off, on);
    // Something is drawn inside the box, nothing outside it.
    EXPECT_NE(off.pixelColor(10, 10).alpha(), 0);
    EXPECT_EQ(off.pixelColor(0, 0).alpha(), 0);
}

TEST(ThemedDrawing, HeaderItemFillsItsRectangle)
{
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The item is 30 pixels wide in a 40-pixel image: x = 15 lies inside it and x = 35 outside.
    VornApp::DrawThemedHeaderItem(painter, QRect(0, 0, 30, 20), HeaderItemState::Normal, nullptr);
    painter.end();
    EXPECT_NE(image.pixelColor(15, 10).alpha(), 0);
    EXPECT_EQ(image.pixelColor(35, 10).alpha(), 0);
}
