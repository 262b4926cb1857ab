// The calendar scale above the chart column, without a window: which scale a
// day width draws, where each month, year, day and weekday label stands and
// in which colour, the hover text of a day, the day under the pointer and
// the date the chart starts with while the scale is dragged.
#pragma once

#include "foundation/base/DateValue.h"

#include <functional>
#include <string>
#include <vector>

struct DayInfo;

enum class CalendarScaleKind {
    Compact, // 3 pixels a day: years and months only
    Medium,  // the medium-term width: months and day digits stacked
    Wide,    // any other width: months, day numbers and weekday letters
};

// Chosen by the configured day width before the zoom.
CalendarScaleKind ScaleForDayWidth(int dayWidth, int mediumDayWidth);

enum class ScaleLabelColor {
    ButtonText, // month and year labels
    Working,    // "HdrNormal"
    Holiday,    // "HdrHoliday"
};

struct ScaleLabel {
    std::wstring text;
    int x = 0;
    int y = 0;
    int width = 0;   // the box of a centred label; 0 for a left-aligned one
    int height = 0;
    bool centred = false;
    ScaleLabelColor color = ScaleLabelColor::ButtonText;
};

struct ScaleLayoutInput {
    CalendarScaleKind kind = CalendarScaleKind::Wide;
    DateValue first_date;  // the chart's first visible day
    int left = 0;          // the chart item's left and top
    int top = 0;
    int width = 0;         // the chart item's width
    int day_width = 1;     // the effective (zoomed) width of one day cell
    int digit_width = 0;   // "8" in the header font
    int digit_height = 0;
    // Whether a day is a holiday in the calendar in force (none: no holidays).
    std::function<bool(const DateValue&)> is_holiday;
    // The width of a label in the header font (none: digit_width for each
    // character below U+0100, twice that for any other).
    std::function<int(const std::wstring&)> text_width;
};

// The labels of the scale, in drawing order. Days drawn: width / day width.
// Each month and year is named where it begins; a month or year already
// running at the chart's left edge is named there too, when its label ends
// before the next label of its row (or the chart's end) begins. On the
// medium and wide scales a month whose "%d月 (%d年)" does not fit there is
// named by "%d月" alone, and the year goes to the next month's label.
std::vector<ScaleLabel> LayoutCalendarScale(const ScaleLayoutInput& input);

// "%d.%d.%d (曜)" of the date, then a line break and the day's name when the
// day record has one. Empty for a date that is not valid.
std::wstring HeaderHoverText(const DateValue& date, const DayInfo& info);

// The day index under x in the chart span [spanLeft, spanRight); -1 outside
// or for a width below 1.
int ScaleDayAt(int x, int spanLeft, int spanRight, int dayWidth);

// While the scale is dragged the grabbed date stays under the pointer: the
// first visible date for the pointer at x.
DateValue DraggedChartDate(const DateValue& grabbedDate, int x, int spanLeft, int dayWidth);

// A caption-click candidate survives a move of at most 2 pixels each way
// (squared distance up to 8).
bool IsCaptionClick(int pressX, int pressY, int x, int y);
