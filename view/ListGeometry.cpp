/*
 * Turns column widths, scroll position and row metrics into rectangles and hit tests for the list.
 * ItemRect is the base of the row-based rectangles, while ChartArea bounds the point lookups:
 * ItemAt tests against it, and DayAt and ColumnAt go through ItemAt first. Divisors are raised to
 * at least 1, so a zero row height or day width can't divide by zero.
 */
#include "view/ListGeometry.h"

#include <algorithm>
#include <numeric>

int ListGeometry::LeadingWidth() const
{
    if (widths.empty())
        return 0;
    return std::accumulate(widths.begin(), widths.end() - 1, 0);
}

int ListGeometry::TotalWidth() const { return std::accumulate(widths.begin(), widths.end(), 0); }

int ListGeometry::FittedChartWidth() const
{
    const int day = std::max(1, day_width);
    const int room = client_width - LeadingWidth();
    // With 500 pixels of client width, 200 of leading columns and 16 per day, room is 300, which
    // gives 18 days and a width of 288. Negative room still gives one day.
    const int days = std::max(1, room / day);
    return days * day;
}

int ListGeometry::VisibleRows() const { return std::max(1, client_height / std::max(1, row_height)); }

QRect ListGeometry::ChartArea() const
{
    if (widths.empty())
        return {};
    const int right = LeadingWidth() + FittedChartWidth();
    // A row cut off at the bottom doesn't count: height 105 with rows of 20 ends the area at 100,
    // and a viewport lower than one row has no area at all.
    const int bottom = (client_height / std::max(1, row_height)) * std::max(1, row_height);
    if (bottom <= 0)
        return {};
    return QRect(QPoint(0, 0), QPoint(right - 1, bottom - 1));
}

int ListGeometry::ItemAt(const QPoint& point) const
{
    if (!ChartArea().contains(point))
        return -1;
    const int item = top_row + point.y() / std::max(1, row_height);
    return item >= 0 && item < item_count ? item : -1;
}

int ListGeometry::DayAt(const QPoint& point) const
{
    if (widths.empty() || ItemAt(point) < 0)
        return -1;
    const int total = TotalWidth();
    const int chartLeft = total - widths.back();
    if (point.x() < chartLeft || point.x() >= total)
        return -1;
    return (point.x() - chartLeft) / std::max(1, day_width);
}

int ListGeometry::ColumnAt(const QPoint& point) const
{
    if (ItemAt(point) < 0)
        return -1;
    int left = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        if (point.x() >= left && point.x() < left + widths[i])
            return static_cast<int>(i);
        left += widths[i];
    }
    return -1;
}

QRect ListGeometry::ItemRect(int item) const
{
    if (item < 0 || item >= item_count)
        return {};
    const int h = std::max(1, row_height);
    return QRect(0, (item - top_row) * h, std::max(TotalWidth(), 1), h);
}

int ListGeometry::DropPosition(const QPoint& point, int item, bool folder) const
{
    const QRect row = ItemRect(item);
    if (row.isEmpty() || !row.contains(point))
        return -2;
    // For a row 20 high, a folder has q = 5: y 0 to 4 is before, 15 to 19 after, the rest into. A
    // task has q = 10, so 0 to 9 is before and 10 to 19 after.
    const int q = folder ? row.height() / 4 : row.height() / 2;
    const int y = point.y() - row.top();
    if (y < q)
        return -1;
    if (y >= row.height() - q)
        return 1;
    return 0;
}

QRect ListGeometry::DropMarkRect(int item, int position, int left) const
{
    const QRect row = ItemRect(item);
    if (row.isEmpty() || position < -1 || position > 1)
        return {};
    const int x = std::clamp(left, 0, row.right());
    if (position == 0)
        return QRect(QPoint(x, row.top()), QPoint(row.right(), row.bottom()));
    // The line straddles the edge between the row and its neighbour.
    const int y = position < 0 ? row.top() - 1 : row.bottom();
    // A row spanning y 20 to 39 gets its line at 19 and 20 for before, at 39 and 40 for after.
    return QRect(QPoint(x, y), QPoint(row.right(), y + 1));
}

QRect ListGeometry::ToggleBox(int item, int level, bool wide) const
{
    const QRect row = ItemRect(item);
    if (row.isEmpty() || widths.empty())
        return {};
    const int firstRight = widths.front();
    const int left = row.left() + std::max(0, level) * 16 + 2;
    int right = wide ? firstRight : std::min(left + 16, firstRight);
    if (right <= left)
        return {};
    return QRect(left, row.top(), right - left, row.height());
}

QRect ListGeometry::CellRect(int item, int column) const
{
    const QRect row = ItemRect(item);
    if (row.isEmpty() || column < 0 || column >= static_cast<int>(widths.size()))
        return {};
    const int before = std::accumulate(widths.begin(), widths.begin() + column, 0);
    return QRect(QPoint(before + 1, row.top() + 1), QPoint(before + widths[column] - 1, row.bottom() - 1));
}

int ListGeometry::LabelLeft(int level) { return std::max(0, level) * 16 + 40; }

QRect ListGeometry::EditRect(int item, int column, int level) const
{
    QRect cell = CellRect(item, column);
    if (cell.isEmpty() || column != 0)
        return cell;
    const int right = cell.right() + 1; // the column's right edge
    // In a first column 60 wide at level 0, the label would put the edge at 39, but 60 - 48 = 12
    // is smaller and wins; the next line keeps it from starting left of the cell.
    const int left = std::min(LabelLeft(level) - 1, right - kMinNameEditWidth);
    cell.setLeft(std::max(cell.left(), left));
    return cell;
}
