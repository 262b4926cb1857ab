// The transfer log's column set: which columns a list of a given width shows
// and how wide they are. One set of widths serves every log of the process;
// the first log measures them with its font. Widget-free.
#pragma once

namespace transferlog {

// 0: Item, Status; 1: Item, Size, Direction, Status; 2: Item, Size,
// Direction, Time, Status; kNoColumns before the first size is known.
inline constexpr int kNoColumns = 3;
// The width Item needs at least when choosing the mode.
inline constexpr int kItemWidth = 70;
// The least width Item is fitted to.
inline constexpr int kMinItemWidth = 20;

struct ColumnWidths {
    int size = 70;
    int direction = 80;
    int status = 80;
    int time = 60;
};

// The process's widths.
ColumnWidths& SharedColumnWidths();

// The mode for a list `listWidth` pixels wide: 2 when it is wider than
// every column at its width, 1 when wider than all but Time, else 0.
int ChooseColumnMode(int listWidth, const ColumnWidths& widths);

// The columns of a mode (none for kNoColumns); Item always first, Status
// always last.
enum class LogColumn { Item, Size, Direction, Time, Status };
int ColumnCount(int mode);
LogColumn ColumnAt(int mode, int index);
// The column's index in the mode, or -1.
int ColumnIndex(int mode, LogColumn column);
// The width of every column but Item.
int OtherColumnsWidth(int mode, const ColumnWidths& widths);
// Item's width in a list whose rows are `rowWidth` pixels wide: the rest of
// the row, at least kMinItemWidth.
int FitItemWidth(int rowWidth, int mode, const ColumnWidths& widths);

} // namespace transferlog
