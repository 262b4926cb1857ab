// ListGeometry: where things lie in the task list, computed from the column
// widths (the last column is the chart), the viewport's size, the row height,
// the chart's day width, the top row and the item count. Coordinates are the
// list viewport's: the header stands above it, so row 0 starts at y 0 and the
// chart area's top is 0. Rectangles are QRects (right and bottom inclusive).
// No widget: the list fills one from its state.
#pragma once

#include <QPoint>
#include <QRect>

#include <vector>

struct ListGeometry {
    std::vector<int> widths; // every column, the chart last
    int client_width = 0;
    int client_height = 0;
    int row_height = 1;
    int day_width = 1;
    int top_row = 0;
    int item_count = 0;

    // Width of the columns before the chart.
    int LeadingWidth() const;
    // Sum of every column's width.
    int TotalWidth() const;
    // The chart width that fills the client width with a whole number of days,
    // at least one day.
    int FittedChartWidth() const;
    // From the client's left to the right of the fitted chart; down to the
    // last whole row. Empty without columns.
    QRect ChartArea() const;
    // The item under the point inside the chart area; -1 elsewhere and below
    // the last item.
    int ItemAt(const QPoint& point) const;
    // The visible day column under the point: inside the chart area and the
    // last column, on an item; -1 otherwise.
    int DayAt(const QPoint& point) const;
    // The column whose span holds x, on an item; -1 otherwise.
    int ColumnAt(const QPoint& point) const;
    // Where a dragged row would land on the item: -2 off the item's row, -1
    // before it (top quarter of a folder, top half of a task), 1 after it
    // (bottom quarter or half), 0 into it (the middle of a folder).
    int DropPosition(const QPoint& point, int item, bool folder) const;
    // What marks a drop position on the item while a row is dragged, from
    // x `left` (the target's label) to the columns' right end: before (-1)
    // and after (1) a line two pixels high on the row's top or bottom edge,
    // into (0) the row itself. Empty for any other position or an item out
    // of range.
    QRect DropMarkRect(int item, int position, int left) const;
    // The item's row over every column (empty when the item is out of range).
    QRect ItemRect(int item) const;
    // The folder toggle box on the item: from level × 16 + 2, 16 pixels wide,
    // cut at the first column's right edge; `wide` makes it reach that edge.
    QRect ToggleBox(int item, int level, bool wide) const;
    // The rectangle of a cell: the row one pixel in at top and bottom, the
    // column's span from one pixel after its left edge.
    QRect CellRect(int item, int column) const;
    // Where a name's text starts in the first column: after the tree lines,
    // the expander and the icon of a task at `level` (0 for a file node).
    static int LabelLeft(int level);
    // The rectangle the value popup covers: the cell, but in the first column
    // from one pixel before the name's text (the editor's own margin then
    // puts the typed text where the name stood), so that the tree lines and
    // the icon stay in sight. Where the column leaves less than
    // kMinNameEditWidth pixels there, the editor takes that many from the
    // column's right edge, never starting before the cell.
    QRect EditRect(int item, int column, int level) const;
    static constexpr int kMinNameEditWidth = 48;
    // Whole rows the viewport shows (at least 1).
    int VisibleRows() const;
};
