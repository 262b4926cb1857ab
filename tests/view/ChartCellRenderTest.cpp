/*
 * Paints chart cells into small in-memory images and reads single pixels back, so the rules for
 * colours, blending, grid lines, bars and progress marks are checked on the finished picture. A
 * scheme of four colour pages is loaded into the renderer, cell flags go through Paint or a direct
 * DrawRow, and Pixel returns the result in the scheme's own colour form. The renderer keeps its
 * row colour, cell size and bar images between paints of one test, so the order of calls within a
 * test matters.
 */
#include "view/ChartCellRender.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint32_t kWhite = MakeRgb(255, 255, 255);
// The bar, edge, line and progress colours all differ, so a sampled pixel shows which scheme slot
// it came from.
constexpr uint32_t kPlan0 = MakeRgb(200, 0, 0);
constexpr uint32_t kPlan1 = MakeRgb(0, 200, 0);
constexpr uint32_t kPlan2 = MakeRgb(0, 0, 200);
constexpr uint32_t kPlan3 = MakeRgb(200, 200, 0);
constexpr uint32_t kEdge = MakeRgb(10, 10, 10);
constexpr uint32_t kAct = MakeRgb(250, 160, 0);
constexpr uint32_t kBorder = MakeRgb(90, 0, 90);
constexpr uint32_t kWeek = MakeRgb(0, 90, 90);
constexpr uint32_t kMonth = MakeRgb(90, 90, 0);
constexpr uint32_t kProgLeft = MakeRgb(255, 0, 128);
constexpr uint32_t kProgRight = MakeRgb(0, 128, 255);
// No scheme entry has this colour, so a pixel that still shows it was not painted.
constexpr uint32_t kMagenta = MakeRgb(255, 0, 255);

// Fills the top byte, which scheme entries use as opacity: 0xFF hides what lies below, while 0x80
// lets about half of it through.
uint32_t Opaque(uint32_t rgb) { return rgb | 0xFF000000u; }

ColorScheme TestScheme()
{
    ColorScheme s;
    // Entries lie in one flat array of 30 slots per page, so slot 5 of page 2 is entry 65.
    auto set = [&](int page, int slot, uint32_t value) { s.SetEntry(page * 30 + slot, value); };
    // All pages get the same entries here, with white in the slots not named. Only the plan colour
    // is then set per page, so the fill of a plan bar tells which page the renderer chose.
    for (int page = 0; page < 4; ++page) {
        for (int slot = 0; slot < 30; ++slot)
            set(page, slot, Opaque(kWhite));
        set(page, kColorBgOdd, 0x40000000u);       // black at a quarter
        set(page, kColorBgToday, 0x8000FF00u);     // green at a half
        set(page, kColorBgHoliday, 0x80FF0000u);   // blue at a half
        set(page, kColorRowSel, 0x800000FFu);      // red at a half
        set(page, kColorRowSelFocused, 0x80FF0000u);
        set(page, kColorRowSelEdge, Opaque(MakeRgb(1, 2, 3)));
        set(page, kColorRowSelEdgeFocused, Opaque(MakeRgb(4, 5, 6)));
        set(page, kColorPlanEdge, Opaque(kEdge));
        set(page, kColorAct, Opaque(kAct));
        set(page, kColorBorder, Opaque(kBorder));
        set(page, kColorBorderWeek, Opaque(kWeek));
        set(page, kColorBorderMonth, Opaque(kMonth));
        set(page, kColorProgLeft, Opaque(kProgLeft));
        set(page, kColorProgRight, Opaque(kProgRight));
    }
    set(0, kColorPlan, Opaque(kPlan0));
    set(1, kColorPlan, Opaque(kPlan1));
    set(2, kColorPlan, Opaque(kPlan2));
    set(3, kColorPlan, Opaque(kPlan3));
    return s;
}

// Rebuilds the colour with MakeRgb because QRgb keeps red in the high colour byte and the scheme
// keeps it in the lowest one. The alpha byte is dropped, so results compare with plain colours and
// not with Opaque ones.
uint32_t Pixel(const QImage& image, int x, int y)
{
    const QRgb c = image.pixel(x, y);
    return MakeRgb(qRed(c), qGreen(c), qBlue(c));
}

// Cells of 14 x 20 pixels painted side by side into an image filled magenta.
class ChartCellRenderTest : public ::testing::Test {
protected:
    // At this size the bar is inset 20 / 6 = 3 pixels from the top and covers rows 3 to 16, which
    // is where the bar tests sample.
    ChartCellRenderTest()
    {
        render_.UpdateColors(TestScheme());
        render_.SetCellSize(14, 20);
    }

    // A negative count means one cell per flag. A larger count than there are flags can be passed
    // on purpose, to see how the renderer treats a short array. The image has room for four cells,
    // and those without flags stay magenta.
    QImage Paint(const std::vector<ChartCellFlags>& flags, int count = -1)
    {
        QImage image(14 * 4, 20, QImage::Format_RGB32);
        image.fill(QColor(255, 0, 255));
        QPainter painter(&image);
        render_.DrawRow(&painter, flags, 0, 0, count < 0 ? static_cast<int>(flags.size()) : count);
        return image;
    }

    CChartCellRender render_;
};

} // namespace

TEST_F(ChartCellRenderTest, BarColoursFollowThePage)
{
    // PAST selects page 1, HOLIDAY_BAR page 2 and both together page 3. The actual bar has the
    // same colour on each page.
    struct Case {
        const char* name;
        ChartCellFlags flags;
        uint32_t fill;
    } cases[] = {
        {"future plan", CCF_PLAN, kPlan0},
        {"past plan", CCF_PLAN | CCF_PAST, kPlan1},
        {"holiday plan", CCF_PLAN | CCF_HOLIDAY_BAR, kPlan2},
        {"past holiday plan", CCF_PLAN | CCF_PAST | CCF_HOLIDAY_BAR, kPlan3},
        {"actual wins over the plan fill", CCF_PLAN | CCF_ACTUAL, kAct},
        {"actual alone", CCF_ACTUAL, kAct},
    };
    for (const Case& c : cases) {
        const QImage image = Paint({c.flags});
        // The point (7, 10) is the middle of the 14 x 20 cell, well inside the bar.
        EXPECT_EQ(Pixel(image, 7, 10), c.fill) << c.name;
        // Above the bar (inset 3 pixels) the background shows.
        EXPECT_NE(Pixel(image, 7, 1), c.fill) << c.name;
        // Ruling out magenta as well proves that the background was really painted there.
        EXPECT_NE(Pixel(image, 7, 1), kMagenta) << c.name;
    }
    // The plan's outline; an actual bar alone has none.
    EXPECT_EQ(Pixel(Paint({CCF_PLAN | CCF_ACTUAL}), 1, 3), kEdge);
    // Row 16 is the last row of the bar: 3 + 14 - 1.
    EXPECT_EQ(Pixel(Paint({CCF_PLAN}), 7, 16), kEdge);
    EXPECT_EQ(Pixel(Paint({CCF_ACTUAL}), 1, 3), kAct);
}

TEST_F(ChartCellRenderTest, StopMarkShowsOverTheBackground)
{
    // The point (5, 7) is four steps right and four down from the box corner at (1, 3), so it is
    // on the falling diagonal; (10, 6) is off it.
    const QImage image = Paint({CCF_STOP});
    EXPECT_EQ(Pixel(image, 1, 10), kEdge);  // the box
    EXPECT_EQ(Pixel(image, 5, 7), kEdge);   // the diagonal
    EXPECT_EQ(Pixel(image, 10, 6), kWhite); // the background inside the box
    EXPECT_EQ(Pixel(image, 7, 1), kWhite);
}

TEST_F(ChartCellRenderTest, BackgroundBlends)
{
    // Expected values use the renderer's own blend function, so the table checks which entries are
    // used and in what order, not the arithmetic. In the last case the holiday goes on first and
    // today over it: white turns to about (127, 127, 255), then to about (63, 191, 127). The other
    // order would swap green and blue.
    struct Case {
        const char* name;
        ChartCellFlags flags;
        uint32_t expected;
    } cases[] = {
        {"plain", 0, kWhite},
        {"odd row", CCF_ODD_ROW, BlendSchemeColor(0x40000000u, kWhite)},
        {"today", CCF_TODAY, BlendSchemeColor(0x8000FF00u, kWhite)},
        {"holiday", CCF_HOLIDAY, BlendSchemeColor(0x80FF0000u, kWhite)},
        {"selected odd row: no odd blend", CCF_ODD_ROW | CCF_SELECTED, BlendSchemeColor(0x800000FFu, kWhite)},
        {"selected and focused", CCF_SELECTED | CCF_FOCUSED, BlendSchemeColor(0x80FF0000u, kWhite)},
        {"today and holiday in order", CCF_TODAY | CCF_HOLIDAY_BAR,
         BlendSchemeColor(0x8000FF00u, BlendSchemeColor(0x80FF0000u, kWhite))},
    };
    for (const Case& c : cases) {
        const QImage image = Paint({c.flags});
        EXPECT_EQ(Pixel(image, 7, 10), c.expected) << c.name;
        // With a single cell painted, the last background is that cell's own.
        EXPECT_EQ(render_.GetLastBackground(), c.expected) << c.name;
    }
    // A row colour replaces the base.
    render_.SetRowColor(0xFF336699u);
    EXPECT_EQ(Pixel(Paint({0}), 7, 10), 0x336699u);
    // Zero means no row colour, and the white base returns. The colour would otherwise stay for
    // later paints.
    render_.SetRowColor(0);
    EXPECT_EQ(Pixel(Paint({0}), 7, 10), kWhite);
}

TEST_F(ChartCellRenderTest, GridLinesAndFrame)
{
    // Lines are sampled in column 0 and the frame at the outermost pixels, column 13 and rows 0
    // and 19. On an odd row the expected week line is blended over 0 and not over the cell's
    // background.
    struct Case {
        const char* name;
        ChartCellFlags flags;
        int x, y;
        uint32_t expected;
    } cases[] = {
        {"border over month", CCF_BORDER | CCF_MONTH, 0, 10, kBorder},
        {"month over week", CCF_MONTH | CCF_WEEK, 0, 10, kMonth},
        {"week", CCF_WEEK, 0, 10, kWeek},
        {"week on an odd row", CCF_WEEK | CCF_ODD_ROW, 0, 10, BlendSchemeColor(Opaque(kWeek), 0)},
        {"no line", 0, 0, 10, kWhite},
        {"frame top, not focused", CCF_FRAME, 7, 0, MakeRgb(1, 2, 3)},
        {"frame bottom, focused", CCF_FRAME | CCF_FOCUSED, 7, 19, MakeRgb(4, 5, 6)},
        {"frame left replaces the line", CCF_FRAME | CCF_FRAME_LEFT | CCF_BORDER, 0, 10, MakeRgb(1, 2, 3)},
        {"frame right", CCF_FRAME | CCF_FRAME_RIGHT, 13, 10, MakeRgb(1, 2, 3)},
        {"frame right needs the frame", CCF_FRAME_RIGHT, 13, 10, kWhite},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pixel(Paint({c.flags}), c.x, c.y), c.expected) << c.name;
}

TEST_F(ChartCellRenderTest, ProgressMarksAndTodayLine)
{
    // Cell 1 is the point, cell 3 today: the segment runs from the centre of
    // one to the centre of the other, with a short upright at both ends.
    const std::vector<ChartCellFlags> flags = {0, CCF_PROG_BEHIND | CCF_PROG_POINT, CCF_PROG_BEHIND,
                                               CCF_PROG_BEHIND | CCF_TODAY};
    const QImage image = Paint(flags);
    const int cy = 10;
    EXPECT_EQ(Pixel(image, 14 + 3, cy), BlendSchemeColor(0, kWhite));  // left of the point's centre
    // Three pixels above the centre line only an upright can show, not the segment itself.
    EXPECT_EQ(Pixel(image, 14 + 7, cy - 3), kProgLeft);                  // the point's upright
    EXPECT_EQ(Pixel(image, 28 + 1, cy), kProgLeft);                      // the segment
    EXPECT_EQ(Pixel(image, 28 + 7, cy - 3), kWhite);                     // no upright mid-way
    EXPECT_EQ(Pixel(image, 42 + 7, cy - 3), kProgLeft);                  // today's upright
    const uint32_t today = BlendSchemeColor(0x8000FF00u, kWhite);
    EXPECT_EQ(Pixel(image, 42 + 11, cy), today);                         // right of today's centre
    EXPECT_EQ(Pixel(image, 42 + 7, 1), today);                           // today's column

    // Point and today share one cell, so there is an upright at the centre and no segment to
    // either side.
    const QImage onTime = Paint({CCF_PROG_ON_TIME | CCF_TODAY});
    EXPECT_EQ(Pixel(onTime, 7, cy), kProgRight);
    EXPECT_EQ(Pixel(onTime, 7, cy - 3), kProgRight);
    EXPECT_EQ(Pixel(onTime, 3, cy), today);

    // Ahead of today the segment runs the other way, from the centre of today's cell 0 to the
    // centre of the point's cell 1, in the right-hand colour.
    const QImage ahead = Paint({CCF_PROG_AHEAD | CCF_TODAY, CCF_PROG_AHEAD | CCF_PROG_POINT});
    EXPECT_EQ(Pixel(ahead, 3, cy), today);
    EXPECT_EQ(Pixel(ahead, 11, cy), kProgRight);
    EXPECT_EQ(Pixel(ahead, 14 + 3, cy), kProgRight);
    EXPECT_EQ(Pixel(ahead, 14 + 11, cy), kWhite);
}

TEST_F(ChartCellRenderTest, PaintedCellsAndShortFlagArraysAreSkipped)
{
    const QImage image = Paint({CCF_PLAN | CCF_PAINTED, CCF_PLAN});
    EXPECT_EQ(Pixel(image, 7, 10), kMagenta);
    EXPECT_EQ(Pixel(image, 14 + 7, 10), kPlan0);
    // Three cells are asked for with only two flags. Nothing is painted then, not even the cells
    // that have flags.
    const QImage none = Paint({CCF_PLAN, CCF_PLAN}, 3);
    EXPECT_EQ(Pixel(none, 7, 10), kMagenta);
    EXPECT_EQ(render_.DrawCellBackground(nullptr, CCF_TODAY, true, QRect(0, 0, 5, 5)), 0u);
}

TEST_F(ChartCellRenderTest, BarImagesAreKeptPerBarLook)
{
    Paint({CCF_PLAN, CCF_PLAN | CCF_ODD_ROW, CCF_PLAN | CCF_PAST, CCF_STOP});
    // The odd row changes only the background, so the first two cells share an image; the past
    // plan and the stop mark add one each.
    EXPECT_EQ(render_.CachedBarImages(), 3);
    render_.ClearCache();
    EXPECT_EQ(render_.CachedBarImages(), 0);
    // Direct drawing paints the same colours without the cache.
    render_.SetDirectDrawing(true);
    render_.SetCellSize(14, 24);
    EXPECT_EQ(render_.BarRect(), QRect(2, 4, 12, 16)); // inset 24 / 6, left by 16 / 6
    // Paint makes images 20 pixels high, so the taller cell needs its own.
    QImage image(14, 24, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    render_.DrawRow(&painter, {CCF_PLAN}, 0, 0, 1);
    painter.end();
    EXPECT_EQ(Pixel(image, 8, 12), kPlan0);
    EXPECT_EQ(Pixel(image, 8, 2), kWhite);
    EXPECT_EQ(render_.CachedBarImages(), 0);
}

TEST_F(ChartCellRenderTest, CompactScaleDrawsRunsWithEnds)
{
    render_.SetCellSize(3, 20);
    // The bar takes the full cell width here, so bars of neighbouring cells join without a gap.
    EXPECT_EQ(render_.BarRect(), QRect(0, 3, 3, 14));
    QImage image(12, 20, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QPainter painter(&image);
    // The run covers cells 1 to 3, which are columns 3 to 11.
    render_.DrawRow(&painter, {0, CCF_PLAN | CCF_PLAN_BEGIN, CCF_PLAN, CCF_PLAN | CCF_PLAN_END}, 0, 0, 4);
    painter.end();
    // Top and bottom lines along the run, uprights only at its ends.
    EXPECT_EQ(Pixel(image, 7, 3), kEdge);
    EXPECT_EQ(Pixel(image, 7, 16), kEdge);
    EXPECT_EQ(Pixel(image, 7, 10), kPlan0);
    EXPECT_EQ(Pixel(image, 3, 10), kEdge);
    EXPECT_EQ(Pixel(image, 11, 10), kEdge);
    // Column 6 is the left edge of the middle cell, where an upright would show if each cell drew
    // its own outline.
    EXPECT_EQ(Pixel(image, 6, 10), kPlan0);
    EXPECT_EQ(Pixel(image, 1, 10), kWhite);
}
