// ChartPens: the chart's pens on one task list (the view installs it as the
// list's ChartPenHandler). A left press on a day of a row starts a gesture
// with the application's current pen (ChartMetrics::current_pen; Space held
// makes it the scroll pen): the scroll pen drags the chart, the plan and
// actual pens draw their range, the stop pen sets or removes the stop mark
// at the release, the eraser removes days from the ranges and the stop mark.
// With Shift (not for the eraser) the pen moves the dates of every selected
// task that may be edited instead, always measured from the press; read-only
// selected tasks stay as they are, and a press with none editable is refused.
// The touched tasks are noted at the press and committed once at the release
// when the gesture changed anything, otherwise the note is discarded.
// UI thread only.
#pragma once

#include "view/ChartPenDates.h"
#include "view/ListCtrlOwner.h"

#include <utility>
#include <vector>

class CTask;
class CVornDoc;
class ViewHost;

class ChartPens : public ChartPenHandler {
public:
    ChartPens() = default;
    // Where the chart's menu runs and the pens' beep sounds (not owned).
    void SetHost(ViewHost* host) { host_ = host; }

    bool OnPenPress(CVornListCtrl& list, const QPoint& point, Qt::KeyboardModifiers modifiers) override;
    void OnPenMove(CVornListCtrl& list, const QPoint& point, Qt::KeyboardModifiers modifiers) override;
    void OnPenRelease(CVornListCtrl& list, const QPoint& point, Qt::KeyboardModifiers modifiers) override;
    bool IsPenDragging() const override { return pen_ != 0; }
    bool IsScrollPenDragging() const override { return pen_ == 1 && !shift_mode_; }
    // The chart's menu for the selected task (exactly one) at the day under
    // the point: a date item sets or clears that date as one undo step; a pen
    // item selects the pen and, on an editable task, applies it once there.
    void ShowChartMenu(CVornListCtrl& list, const QPoint& global) override;
    Qt::CursorShape ChooseCursor(CVornListCtrl& list, const QPoint& point, Qt::KeyboardModifiers modifiers) override;

    // The gesture's state (tests and the cursor).
    int Pen() const { return pen_; }
    bool IsShiftMode() const { return shift_mode_; }
    bool IsChanged() const { return changed_; }

private:
    // The day index under x, counted from the chart's first visible day
    // (negative left of it, past the last visible day on the right).
    static int DayIndexAt(const CVornListCtrl& list, int x);
    // The date of the day under x (also left or right of the visible days).
    static DateValue DateAtX(const CVornListCtrl& list, int x);
    // The x of the middle of the day's column.
    static int XOfDate(const CVornListCtrl& list, const DateValue& date);
    // The editable selected tasks (shift mode).
    static std::vector<CTask*> EditableSelection(CVornDoc& doc);
    const PenDateSnapshot* Snapshot(const CTask* task) const;
    bool Step(CVornListCtrl& list, const QPoint& point);
    void Reset();

    ViewHost* host_ = nullptr;
    int pen_ = 0;
    CTask* task_ = nullptr;
    QPoint press_point_;
    bool shift_mode_ = false;
    DateValue press_chart_date_;
    DateValue press_date_;
    bool changed_ = false;
    // Shift mode: the selected tasks an owner restriction keeps as they are,
    // told by their count once the gesture changed the others.
    size_t restricted_ = 0;
    std::vector<std::pair<CTask*, PenDateSnapshot>> snapshot_;
};
