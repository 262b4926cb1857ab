#include "view/ChartIcons.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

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

TEST(ChartIcons, BuiltInSheetHoldsARowForEachIconColour)
{
    ChartIconSheet sheet;
    EXPECT_FALSE(sheet.IsLoaded());
    EXPECT_TRUE(AllWhite(DrawIcon(sheet, 0, 255))); // no sheet: nothing drawn
    ASSERT_TRUE(sheet.LoadBuiltIn());
    EXPECT_EQ(sheet.IconCount(), 500);
    // A task or folder with an icon colour 1 to 4 takes its icon from that
    // row: every one of them draws, each in its own colour.
    for (int base : {0, 8}) {
        std::vector<QRgb> centres;
        for (int row = 0; row <= 4; ++row) {
            const QImage image = DrawIcon(sheet, row * 100 + base, 255);
            EXPECT_FALSE(AllWhite(image)) << row * 100 + base;
            centres.push_back(image.pixel(8, 8));
        }
        for (size_t i = 1; i < centres.size(); ++i)
            EXPECT_NE(centres[i], centres[i - 1]) << base << " row " << i;
    }
}

TEST(ChartIcons, MarksDrawnOverAnIconLeaveItVisible)
{
    ChartIconSheet sheet;
    ASSERT_TRUE(sheet.LoadBuiltIn());
    // The on-line and off-line marks over a file's icon and the attachment
    // mark over a task's icon cover only a corner.
    for (int icon : {5, 6, 23}) {
        const QImage image = DrawIcon(sheet, icon, 255);
        int painted = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                painted += image.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_GT(painted, 0) << icon;
        EXPECT_LT(painted, 16 * 16 / 3) << icon;
    }
    // The closed and open expanders differ.
    EXPECT_NE(DrawIcon(sheet, 21, 255), DrawIcon(sheet, 22, 255));
}

TEST(ChartIcons, NumbersOutsideTheSheetDrawNothing)
{
    ChartIconSheet sheet;
    ASSERT_TRUE(sheet.LoadBuiltIn());
    for (int icon : {-1, -100, 500, 650, 1 << 30})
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
    EXPECT_EQ(sheet.IconCount(), 500);
}
