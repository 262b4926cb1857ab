/*
 * Chooses the transfer log's columns for a list width and sizes them. ChooseColumnMode turns the
 * width into a mode, ColumnCount and ColumnAt read that mode's fixed layout, and the lookup and
 * summing functions walk the layout through those two. FitItemWidth then gives Item what the other
 * columns leave.
 */
#include "panes/TransferLogColumns.h"

#include <algorithm>
#include <array>

namespace transferlog {

namespace {

constexpr std::array<LogColumn, 2> kMode0 = {LogColumn::Item, LogColumn::Status};
constexpr std::array<LogColumn, 4> kMode1 = {LogColumn::Item, LogColumn::Size, LogColumn::Direction,
                                             LogColumn::Status};
constexpr std::array<LogColumn, 5> kMode2 = {LogColumn::Item, LogColumn::Size, LogColumn::Direction, LogColumn::Time,
                                             LogColumn::Status};

int WidthOf(LogColumn column, const ColumnWidths& widths)
{
    switch (column) {
    case LogColumn::Size: return widths.size;
    case LogColumn::Direction: return widths.direction;
    case LogColumn::Time: return widths.time;
    case LogColumn::Status: return widths.status;
    case LogColumn::Item: break;
    }
    return 0;
}

} // namespace

ColumnWidths& SharedColumnWidths()
{
    static ColumnWidths widths;
    return widths;
}

int ChooseColumnMode(int listWidth, const ColumnWidths& widths)
{
    // With the default widths this is 80 + 80 + 70 + 70 = 300: a list 300 wide gets mode 0, 301 to
    // 360 mode 1, and 361 or more mode 2.
    const int withoutTime = widths.status + widths.direction + widths.size + kItemWidth;
    if (listWidth > withoutTime + widths.time)
        return 2;
    if (listWidth > withoutTime)
        return 1;
    return 0;
}

int ColumnCount(int mode)
{
    switch (mode) {
    case 0: return static_cast<int>(kMode0.size());
    case 1: return static_cast<int>(kMode1.size());
    case 2: return static_cast<int>(kMode2.size());
    default: return 0;
    }
}

LogColumn ColumnAt(int mode, int index)
{
    switch (mode) {
    case 0: return kMode0.at(static_cast<size_t>(index));
    case 1: return kMode1.at(static_cast<size_t>(index));
    // Any other mode reads the mode 2 layout, so bound the index by ColumnCount first; at() throws
    // for an index outside the layout.
    default: return kMode2.at(static_cast<size_t>(index));
    }
}

int ColumnIndex(int mode, LogColumn column)
{
    for (int i = 0; i < ColumnCount(mode); ++i)
        if (ColumnAt(mode, i) == column)
            return i;
    return -1;
}

int OtherColumnsWidth(int mode, const ColumnWidths& widths)
{
    int sum = 0;
    // Starts at 1 to leave out Item, which is index 0 in each layout.
    for (int i = 1; i < ColumnCount(mode); ++i)
        sum += WidthOf(ColumnAt(mode, i), widths);
    return sum;
}

int FitItemWidth(int rowWidth, int mode, const ColumnWidths& widths)
{
    return std::max(kMinItemWidth, rowWidth - OtherColumnsWidth(mode, widths));
}

} // namespace transferlog
