#include "view/ChartIcons.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QImage DrawIcon(const ChartIconSheet& sheet, int icon, int alpha)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    sheet.Draw(painter, icon, alpha, 0, 0);
    return image;
}

bool AllWhite(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

} // namespace

TEST(ChartIcons, BuiltInSheetHoldsOneRowOfTiles)
{
    ChartIconSheet sheet;
    EXPECT_FALSE(sheet.IsLoaded());
    EXPECT_TRUE(AllWhite(DrawIcon(sheet, 0, 255))); // no sheet: nothing drawn
    ASSERT_TRUE(sheet.LoadBuiltIn());
    EXPECT_EQ(sheet.IconCount(), 100);
    EXPECT_FALSE(AllWhite(DrawIcon(sheet, 0, 255)));
}

TEST(ChartIcons, NumbersOutsideTheSheetDrawNothing)
{
    ChartIconSheet sheet;
    ASSERT_TRUE(sheet.LoadBuiltIn());
    for (int icon : {-1, -100, 100, 250, 1 << 30})
        EXPECT_TRUE(AllWhite(DrawIcon(sheet, icon, 255))) << icon;
}

TEST(ChartIcons, AlphaFadesTheIcon)
{
    ChartIconSheet sheet;
    ASSERT_TRUE(sheet.LoadBuiltIn());
    const QImage full = DrawIcon(sheet, 1, 255);
    const QImage faded = DrawIcon(sheet, 1, 128);
    const QImage none = DrawIcon(sheet, 1, 0);
    // The square's middle: the fill colour, half of it, nothing.
    const QColor f(full.pixel(8, 8));
    const QColor h(faded.pixel(8, 8));
    EXPECT_NE(f, QColor(Qt::white));
    EXPECT_NEAR(h.red(), (f.red() + 255) / 2, 3);
    EXPECT_NEAR(h.blue(), (f.blue() + 255) / 2, 3);
    EXPECT_TRUE(AllWhite(none));
}

TEST(ChartIcons, UnreadableFileKeepsTheSheet)
{
    ChartIconSheet sheet;
    ASSERT_TRUE(sheet.LoadBuiltIn());
    EXPECT_FALSE(sheet.Load(QStringLiteral("/nonexistent/icons.png")));
    EXPECT_EQ(sheet.IconCount(), 100);
}
