// The chart's context menu over a day of the selected task's row: its items
// with their enabled and checked states for that day, and what choosing a
// date item does to the task. Widget-free; the pens run the menu through the
// view's host and apply the answer.
#pragma once

#include "foundation/base/DateValue.h"

#include <string>
#include <vector>

class CTask;
class CVornDoc;

namespace chartmenu {

inline constexpr int kMenuId = 170;
inline constexpr int kPlanBegin = 32797;
inline constexpr int kPlanEnd = 32798;
inline constexpr int kActualBegin = 32799;
inline constexpr int kActualEnd = 32800;
inline constexpr int kPlanDay = 32810;
inline constexpr int kActualDay = 32812;
inline constexpr int kStop = 32874;

} // namespace chartmenu

struct ChartMenuItem {
    int id = 0; // 0: a separator
    std::wstring text;
    bool enabled = true;
    bool checked = false;
};

// What the states depend on.
struct ChartMenuInput {
    DateValue day;         // the day under the pointer
    DateValue today;       // the calendar's today
    bool read_only = false;
    bool folder = false;
    bool can_set_actual = true;
    int current_pen = 1;
    // The task's dates.
    DateValue begin, end, begin_act, end_act, stop;
};

// The items in menu order: the seven date items, a separator, the five pens.
std::vector<ChartMenuItem> BuildChartMenu(const ChartMenuInput& input);
// Applies a chosen date item to the task (a checked item clears its date, an
// unchecked one sets it to the day) through the document's setters. The
// caller notes the task before and commits after. False for any other id.
bool ApplyChartMenuItem(CVornDoc& doc, CTask& task, const ChartMenuItem& item, const DateValue& day);
