#include "view/ListGeometry.h"

#include <gtest/gtest.h>

namespace {

// Name 100, status 50, chart 200 (days of 10 pixels); rows of 20 in a
// 400 × 210 viewport; 5 items, scrolled to the top.
ListGeometry Sample()
{
    ListGeometry g;
    g.widths = {100, 50, 200};
    g.client_width = 400;
    g.client_height = 210;
    g.row_height = 20;
    g.day_width = 10;
    g.top_row = 0;
    g.item_count = 5;
    return g;
}

} // namespace

TEST(ListGeometry, ChartAreaHoldsWholeDaysAndWholeRows)
{
    ListGeometry g = Sample();
    // 400 - 150 = 250 pixels: 25 days; 210 pixels: 10 rows.
    EXPECT_EQ(g.FittedChartWidth(), 250);
    EXPECT_EQ(g.ChartArea(), QRect(0, 0, 400, 200));
    g.client_width = 405;
    EXPECT_EQ(g.ChartArea().width(), 400);
    // Narrower than the task columns: still one day.
    g.client_width = 100;
    EXPECT_EQ(g.FittedChartWidth(), 10);
    g.widths.clear();
    EXPECT_TRUE(g.ChartArea().isEmpty());
}

TEST(ListGeometry, PointsMapToItemsColumnsAndDays)
{
    const ListGeometry g = Sample();
    struct Case {
        QPoint point;
        int item;
        int column;
        int day;
    } cases[] = {
        {{5, 5}, 0, 0, -1},
        {{120, 25}, 1, 1, -1},
        {{150, 45}, 2, 2, 0},
        {{159, 45}, 2, 2, 0},
        {{160, 45}, 2, 2, 1},
        {{349, 85}, 4, 2, 19},
        {{355, 85}, 4, -1, -1},   // right of the last column
        {{10, 100}, -1, -1, -1},  // below the last item
        {{10, 205}, -1, -1, -1},  // below the last whole row
        {{-1, 5}, -1, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(g.ItemAt(c.point), c.item) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(g.ColumnAt(c.point), c.column) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(g.DayAt(c.point), c.day) << c.point.x() << "," << c.point.y();
    }
}

TEST(ListGeometry, ScrolledRowsCountFromTheTopRow)
{
    ListGeometry g = Sample();
    g.top_row = 3;
    EXPECT_EQ(g.ItemAt({5, 5}), 3);
    EXPECT_EQ(g.ItemAt({5, 25}), 4);
    EXPECT_EQ(g.ItemAt({5, 45}), -1);
    EXPECT_EQ(g.ItemRect(4), QRect(0, 20, 350, 20));
    EXPECT_TRUE(g.ItemRect(5).isEmpty());
}

TEST(ListGeometry, DropPositionsSplitFoldersInQuartersAndTasksInHalves)
{
    const ListGeometry g = Sample();
    struct Case {
        int y;
        bool folder;
        int position;
    } cases[] = {
        {20, true, -1},  {24, true, -1}, {25, true, 0}, {34, true, 0},
        {35, true, 1},   {39, true, 1},  {20, false, -1}, {29, false, -1},
        {30, false, 1},  {39, false, 1}, {45, true, -2}, {10, false, -2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g.DropPosition({30, c.y}, 1, c.folder), c.position) << c.y << " folder " << c.folder;
}

TEST(ListGeometry, DropMarksAreALineOnTheRowsEdgeOrTheRowItself)
{
    const ListGeometry g = Sample();
    // Row 1 spans y 20..39 and the columns x 0..349.
    struct Case {
        const char* name;
        int item;
        int position;
        int left;
        QRect mark;
    } cases[] = {
        {"before: on the edge above the row", 1, -1, 40, QRect(QPoint(40, 19), QPoint(349, 20))},
        {"after: on the edge below the row", 1, 1, 40, QRect(QPoint(40, 39), QPoint(349, 40))},
        {"into: the row from the label on", 1, 0, 40, QRect(QPoint(40, 20), QPoint(349, 39))},
        {"a label left of the row's start", 1, 0, -5, QRect(QPoint(0, 20), QPoint(349, 39))},
        {"no position", 1, -2, 40, QRect()},
        {"no such item", 7, 0, 40, QRect()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g.DropMarkRect(c.item, c.position, c.left), c.mark) << c.name;
}

TEST(ListGeometry, ToggleBoxFollowsTheLevelAndStopsAtTheFirstColumn)
{
    const ListGeometry g = Sample();
    EXPECT_EQ(g.ToggleBox(0, 1, false), QRect(18, 0, 16, 20));
    EXPECT_EQ(g.ToggleBox(1, 0, true), QRect(2, 20, 98, 20));
    // Deep levels are cut at the first column's edge, and vanish past it.
    EXPECT_EQ(g.ToggleBox(0, 5, false), QRect(82, 0, 16, 20));
    EXPECT_EQ(g.ToggleBox(0, 6, false), QRect(98, 0, 2, 20));
    EXPECT_TRUE(g.ToggleBox(0, 7, false).isEmpty());
}

// The editor of a name starts at the name's text: the tree lines, the
// expander and the icon before it stay in sight. Other columns are edited
// over the whole cell.
TEST(ListGeometry, EditRectStartsAtTheNameText)
{
    ListGeometry g = Sample();
    g.widths = {220, 50, 200};
    struct Case {
        const char* what;
        int item;
        int column;
        int level;
        int firstColumnWidth;
        QRect expected;
    };
    const Case cases[] = {
        // Row 1 (y 21 to 38): a file node's name text at 40, a task's two
        // levels down at 72; the editor starts a pixel before, to the
        // column's right edge less one.
        {"a file's name", 1, 0, 0, 220, QRect(QPoint(39, 21), QPoint(219, 38))},
        {"a name two levels down", 1, 0, 2, 220, QRect(QPoint(71, 21), QPoint(219, 38))},
        {"the status cell", 1, 1, 2, 220, QRect(QPoint(221, 21), QPoint(269, 38))},
        // A name column too narrow for the text: the editor keeps 48 pixels,
        // never starting before the cell.
        {"a deep name in a narrow column", 1, 0, 6, 120, QRect(QPoint(72, 21), QPoint(119, 38))},
        {"a column narrower than the editor's least width", 1, 0, 2, 30, QRect(QPoint(1, 21), QPoint(29, 38))},
        {"no such row", 9, 0, 0, 220, QRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g.widths[0] = c.firstColumnWidth;
        EXPECT_EQ(g.EditRect(c.item, c.column, c.level), c.expected);
    }
    EXPECT_EQ(ListGeometry::LabelLeft(0), 40);
    EXPECT_EQ(ListGeometry::LabelLeft(3), 88);
}

TEST(ListGeometry, CellRectLiesOnePixelInside)
{
    const ListGeometry g = Sample();
    EXPECT_EQ(g.CellRect(1, 0), QRect(QPoint(1, 21), QPoint(99, 38)));
    EXPECT_EQ(g.CellRect(1, 1), QRect(QPoint(101, 21), QPoint(149, 38)));
    EXPECT_TRUE(g.CellRect(1, 3).isEmpty());
    EXPECT_TRUE(g.CellRect(9, 0).isEmpty());
}
