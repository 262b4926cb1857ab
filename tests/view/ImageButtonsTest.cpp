#include "view/ImageButtons.h"

#include "view/ChartIcons.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QImage Render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    widget.render(&image);
    return image;
}

// Pixels that differ between two images of the same size.
int Differences(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

} // namespace

TEST(ImageButtons, PngButtonDrawsItsPictureCentred)
{
    CButtonPNG button;
    button.resize(40, 40);
    button.SetThemed(false);
    const QImage face = Render(button);
    EXPECT_FALSE(button.LoadPng(QStringLiteral("no-such-picture")));
    EXPECT_EQ(Differences(face, Render(button)), 0); // only the face
    ASSERT_TRUE(button.LoadPng(QStringLiteral("check")));
    EXPECT_EQ(button.Image().size(), QSize(24, 24));
    const QImage with = Render(button);
    EXPECT_GT(Differences(face, with), 10);
    // Nothing of the picture outside its centred square.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (x < 8 || x >= 32 || y < 8 || y >= 32) {
                ASSERT_EQ(with.pixel(x, y), face.pixel(x, y)) << x << "," << y;
            }
}

TEST(ImageButtons, PictureLargerThanTheButtonIsClipped)
{
    CButtonPNG button;
    button.resize(16, 16);
    button.SetThemed(false);
    ASSERT_TRUE(button.LoadPng(QStringLiteral("later")));
    const QImage image = Render(button);
    // The 24-pixel picture starts at (-4, -4): its hand at (12, 12) lands on
    // (8, 8) and its white face at (16, 16) on (12, 12).
    EXPECT_EQ(QColor(image.pixel(8, 8)), QColor(38, 100, 200));
    EXPECT_EQ(QColor(image.pixel(12, 12)), QColor(250, 250, 250));
}

TEST(ImageButtons, ChosenIconButtonStaysSunkenAndShifted)
{
    ASSERT_TRUE(SharedChartIcons().IsLoaded());
    CButtonChartCellRender button;
    button.resize(24, 24);
    button.SetThemed(false);
    button.SetIcon(1); // the square: opaque from (2, 2) to (13, 13)
    const QImage up = Render(button);
    button.SetChosen(true);
    const QImage chosen = Render(button);
    // Sunken: the top-left edge turns dark, and the icon moves by one pixel.
    EXPECT_NE(up.pixel(0, 5), chosen.pixel(0, 5));
    EXPECT_EQ(chosen.pixel(4 + 1 + 2, 4 + 1 + 2), up.pixel(4 + 2, 4 + 2));
    EXPECT_NE(chosen.pixel(4 + 2, 4 + 2), up.pixel(4 + 2, 4 + 2));
}

TEST(ImageButtons, HotFollowsTheMouse)
{
    CButtonPNG button;
    button.resize(24, 24);
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.IsHot());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.IsHot());
}
