/*
 * Checks the about box and the small list control it draws its text with: row contents, geometry,
 * the button colour and the painted pixels. The fixture loads the title picture before a test body
 * runs and frees it afterwards, so dialogs built in its tests find the picture ready. The list's
 * own tests at the end use no fixture and draw into a plain image instead of a dialog.
 */
#include "shell/frame/AboutDlg.h"

#include "shell/frame/TitleImage.h"

#include "foundation/app/SystemInfo.h"
#include "foundation/app/VornApp.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class AboutDlgTest : public ::testing::Test {
protected:
    void SetUp() override { LoadTitleImage(); }
    void TearDown() override { FreeTitleImage(); }
    CVornApp app_;
};

// An empty row yields an empty string instead of being skipped, so index i here is still row i of
// the list.
std::vector<std::wstring> FirstCells(const CSimpleListView& list)
{
    std::vector<std::wstring> cells;
    for (const auto& row : list.rows)
        cells.push_back(row.empty() ? L"" : row[0]);
    return cells;
}

} // namespace

TEST_F(AboutDlgTest, ShowsNameVersionBuildAndTheSystem)
{
    CAboutDlg box;
    const std::vector<std::wstring> cells = FirstCells(box.List());
    ASSERT_EQ(cells.size(), 5u);
    EXPECT_EQ(cells[0], L"Vorn.5 Professional");
    EXPECT_EQ(cells[1], L"Version: 5.10.4.5");
    EXPECT_EQ(cells[2], L"Buildnumber: 26836");
    // The expected text is built from the live system description, so the check holds on whichever
    // machine runs it. The memory row is matched by its prefix only, since the amount differs
    // between machines.
    EXPECT_EQ(cells[3], L"System: " + MakeOsPart(GetLiveOsDescription()));
    EXPECT_EQ(cells[4].rfind(L"Memory: ", 0), 0u);
    // Every row fits the box: nothing is cut at its left edge.
    for (size_t row = 0; row < box.List().rows.size(); ++row) {
        const QFont& font = CSimpleListView::IsNarrowText(cells[row]) ? box.List().narrow_font : box.List().wide_font;
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(QString::fromStdWString(cells[row])), 458) << row;
    }
}

// Rows are stacked upwards from y = 152, so row i starts at 152 - (n - i) * h; with five rows the
// first starts at 152 - 5 * h. QRect's right() and bottom() name the last pixel inside, hence the
// + 1.
TEST_F(AboutDlgTest, BoxGeometryAndRowsStackUpFromTheBottom)
{
    CAboutDlg box;
    box.show();
    EXPECT_EQ(box.size(), QSize(480, 200));
    EXPECT_EQ(box.OkButton()->geometry(), QRect(377, 155, 92, 21));
    EXPECT_TRUE(box.OkButton()->isVisible());
    const CSimpleListView& list = box.List();
    const int h = box.LineHeight();
    ASSERT_GT(h, 0);
    EXPECT_EQ(list.row_height, h);
    const size_t n = list.rows.size();
    EXPECT_EQ(list.CellRect(n - 1, 0).bottom() + 1, 152);
    EXPECT_EQ(list.CellRect(0, 0).top(), 152 - static_cast<int>(n) * h);
    EXPECT_EQ(list.CellRect(0, 0).right() + 1, 468);
    QTest::mouseClick(box.OkButton(), Qt::LeftButton);
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

// The sampled pixel is the centre of the OK button: 377 + 92 / 2 = 423 and 155 + 21 / 2 = 165. A
// box built once the picture is freed falls back to pure red.
TEST_F(AboutDlgTest, ButtonColourComesFromTheTitlePicture)
{
    {
        CAboutDlg box;
        EXPECT_EQ(box.ButtonColour(), GetTitleImage().pixelColor(423, 165));
    }
    FreeTitleImage();
    CAboutDlg plain;
    EXPECT_EQ(plain.ButtonColour(), QColor(255, 0, 0));
}

TEST_F(AboutDlgTest, PaintsTheListInWhiteOverThePicture)
{
    CAboutDlg box;
    box.show();
    const QImage shot = box.grab().toImage();
    // Somewhere in the last row's cell a text pixel is (near) white.
    const QRect cell = box.List().CellRect(box.List().rows.size() - 2, 0);
    // Text edges blend with the picture, so a lightness above 240 counts as white. The scan stops
    // at the first such pixel.
    bool white = false;
    for (int y = cell.top(); y <= cell.bottom() && !white; ++y)
        for (int x = cell.right() - 120; x <= cell.right() && !white; ++x)
            white = shot.pixelColor(x, y).lightness() > 240;
    EXPECT_TRUE(white);
}

TEST(SimpleListView, NarrowFontOnlyForSingleByteText)
{
    EXPECT_TRUE(CSimpleListView::IsNarrowText(L"Buildnumber: 26836"));
    EXPECT_TRUE(CSimpleListView::IsNarrowText(L"ｶﾀｶﾅ")); // half-width katakana is single-byte
    EXPECT_FALSE(CSimpleListView::IsNarrowText(L"バージョン 5"));
}

TEST(SimpleListView, InitMakesOneEmptyRowAndNothingDrawsWithoutColumns)
{
    CSimpleListView list;
    list.Init(14, 100, 90, 10, 10, 468, 152);
    ASSERT_EQ(list.rows.size(), 1u);
    EXPECT_EQ(list.column_widths.size(), 1u);
    EXPECT_DOUBLE_EQ(list.narrow_font.pointSizeF(), 9.0);
    EXPECT_DOUBLE_EQ(list.wide_font.pointSizeF(), 10.0);
    // With row height 14 and the lower edge at 152, the last row covers y = 138 to 151, so the
    // pixel read at (400, 145) lies inside it. It stays black because no column is left to draw.
    list.column_widths.clear();
    QImage image(480, 200, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    list.rows.push_back({L"text"});
    list.Draw(painter);
    painter.end();
    EXPECT_EQ(image.pixelColor(400, 145), QColor(Qt::black));
}
