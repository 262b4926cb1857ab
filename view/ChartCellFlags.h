// The flag word of one chart day cell and the request to draw one chart row:
// the chart context computes the words, the cell renderer paints them, and the
// panes, the header and dialogs pass single words to paint cell backgrounds
// in the chart's colours.
#pragma once

#include "foundation/base/DateValue.h"

#include <cstdint>
#include <vector>

class CCalendar;
class CTask;
class QPainter;

using ChartCellFlags = uint32_t;

enum : ChartCellFlags {
    CCF_PAST = 0x1,              // the day lies before today (bar colour page 1, or 3)
    CCF_HOLIDAY_BAR = 0x2,       // a holiday on which bars are shown (page 2, or 3)
    CCF_PLAN = 0x4,              // inside the plan range
    CCF_ACTUAL = 0x8,            // inside the actual range
    CCF_STOP = 0x10,             // the stop date
    CCF_ODD_ROW = 0x200,         // odd item number
    CCF_TODAY = 0x400,           // today's column
    CCF_SELECTED = 0x800,        // the row is selected
    CCF_FRAME = 0x1000,          // the row carries the focus frame
    CCF_CURSOR = 0x2000,         // the cursor day column
    CCF_FOCUSED = 0x4000,        // the list has the keyboard focus
    CCF_HOLIDAY = 0x8000,        // a holiday on which bars are not shown
    CCF_BORDER = 0x10000,        // the chart's first visible day
    CCF_WEEK = 0x40000,          // first day of a week
    CCF_MONTH = 0x80000,         // first day of a month
    CCF_FRAME_LEFT = 0x100000,   // left end of the focus frame
    CCF_FRAME_RIGHT = 0x200000,  // right end of the focus frame
    CCF_PLAN_BEGIN = 0x400000,   // first cell of a plan run (3-pixel scale)
    CCF_PLAN_END = 0x800000,     // last cell of a plan run (3-pixel scale)
    CCF_PROG_POINT = 0x1000000,  // the progress point's day
    CCF_PROG_BEHIND = 0x2000000, // between the point and today, point before today
    CCF_PROG_AHEAD = 0x4000000,  // between today and the point, point after today
    CCF_PROG_ON_TIME = 0x8000000, // the point is today
    CCF_PAINTED = 0x80000000,    // on screen as the word says (row cache)
};

// The low five bits choose the bar's look.
inline constexpr ChartCellFlags kChartBarBits = 0x1F;
// The bits the row cache compares.
inline constexpr ChartCellFlags kChartCompareBits = 0x0FFFFFFF;
// The compact scale: this day width draws runs instead of boxes.
inline constexpr int kCompactDayWidth = 3;

// What paints one row of cached words: the cell renderer, or a recording
// painter in tests.
class ChartRowPainter {
public:
    virtual ~ChartRowPainter() = default;
    // The row's own background (0, or 0xFF000000 | RGB) for the cells that
    // follow.
    virtual void SetRowColor(uint32_t color) = 0;
    // Paints cells 0..count-1 from (left, top), skipping words with
    // CCF_PAINTED; nothing when count exceeds the words.
    virtual void DrawRow(QPainter* painter, const std::vector<ChartCellFlags>& flags, int left, int top,
                         int count) = 0;
};

// One row's drawing request; the context keeps a copy of the last one per
// screen row. Rectangles are left/top inclusive, right/bottom exclusive.
struct ChartRowParams {
    int row_slot = 0;          // position among the visible rows; keys the row cache
    int item = 0;              // list item index; odd numbers are odd rows
    CTask* task = nullptr;
    QPainter* painter = nullptr;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    DateValue first_date;      // the first visible day
    bool list_focused = false;
    bool selected = false;
    bool focus_frame = false;
    bool drag_image = false;
    bool repaint_all = false;
    bool fill_holidays = false;
    bool last_child = false;
    int cursor_column = -1;    // -1 none
    int column_layout = 0;
    // Working-day value of each visible day under day_calendar, or null.
    const double* day_values = nullptr;
    size_t day_value_count = 0;
    const CCalendar* day_calendar = nullptr;
    ChartRowPainter* renderer = nullptr;
};
