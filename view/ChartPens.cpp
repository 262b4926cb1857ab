/*
 * Turns a press, drag and release on the chart into scrolling or into date edits of one or more
 * tasks. The press picks pen and mode, refuses what may not be edited, notes the tasks with the
 * document and takes their snapshots; each move then runs Step, and the release commits or
 * discards the note and resets the state. A nonzero pen_ means a gesture is running: it blocks a
 * second press and the menu, and without it moves and releases are ignored. The menu applies a
 * newly chosen pen by running a press and a release at the clicked day.
 */
#include "view/ChartPens.h"

#include "document/DocChange.h"
#include "document/RestrictedEdits.h"
#include "document/VornDoc.h"
#include "foundation/app/AppMessages.h"
#include "model/Calendar.h"
#include "model/Task.h"
#include "view/ChartMenu.h"
#include "view/ChartMetrics.h"
#include "view/MouseCapture.h"
#include "view/PopupHelp.h"
#include "view/ViewHost.h"
#include "view/VornListCtrl.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Compares the whole values, time of day included. An invalid date matches nothing, not even
// another invalid one.
bool SameDay(const DateValue& a, const DateValue& b) { return a.IsValid() && b.IsValid() && a == b; }

// The document may return no calendar for the task; ForTask then supplies one, so callers can work
// with a reference.
CCalendar& CalendarOf(CVornDoc& doc, CTask& task)
{
    CCalendar* calendar = doc.GetCalendar(&task, false);
    return calendar ? *calendar : CCalendar::ForTask(task);
}

} // namespace

// The chart is the last column, so its left edge is the total width less that column's. With the
// edge at 300 and 14-pixel days, x = 329 gives 29 / 14, day 2. Rounding down rather than towards
// zero makes x = 295 day -1 instead of a second day 0, and the minimum width of 1 prevents a
// division by zero.
int ChartPens::DayIndexAt(const CVornListCtrl& list, int x)
{
    const ListGeometry geometry = list.Geometry();
    if (geometry.widths.empty())
        return 0;
    const int chartLeft = geometry.TotalWidth() - geometry.widths.back();
    const int width = std::max(1, list.Owner().GetDayWidth());
    return static_cast<int>(std::floor(static_cast<double>(x - chartLeft) / width));
}

// An invalid chart date is handed back unchanged, so the result tells a caller that there is no
// date here.
DateValue ChartPens::DateAtX(const CVornListCtrl& list, int x)
{
    DateValue date = list.Owner().GetChartDate();
    if (!date.IsValid())
        return date;
    return date + static_cast<double>(DayIndexAt(list, x));
}

// The counterpart of DayIndexAt: with the edge at 300 and 14-pixel days, day 2 gives 300 + 28 + 7
// = 335, which DayIndexAt maps back to 2. Both dates are cut to the day first, so a time of day
// cannot shift the column.
int ChartPens::XOfDate(const CVornListCtrl& list, const DateValue& date)
{
    const ListGeometry geometry = list.Geometry();
    const int chartLeft = geometry.widths.empty() ? 0 : geometry.TotalWidth() - geometry.widths.back();
    const int width = std::max(1, list.Owner().GetDayWidth());
    const int days = static_cast<int>(std::lround((date.DatePart() - list.Owner().GetChartDate().DatePart())));
    return chartLeft + days * width + width / 2;
}

std::vector<CTask*> ChartPens::EditableSelection(CVornDoc& doc)
{
    std::vector<CTask*> out;
    for (CTask* task : doc.selection)
        if (task && !doc.IsTaskReadOnly(task))
            out.push_back(task);
    return out;
}

// The pointer leads into the snapshot_ vector, so it must not be used after another entry is
// added. Null means the task has not been kept in this gesture.
const PenDateSnapshot* ChartPens::Snapshot(const CTask* task) const
{
    for (const auto& [t, s] : snapshot_)
        if (t == task)
            return &s;
    return nullptr;
}

// The refusals come before any member is set, so a refused press leaves no gesture behind. True
// means that a gesture has started and a release must follow to end it.
bool ChartPens::OnPenPress(CVornListCtrl& list, const QPoint& point, Qt::KeyboardModifiers modifiers)
{
    CVornDoc* doc = list.Document();
    if (pen_ != 0 || !doc)
        return false;
    const int item = list.ItemAt(point);
    CTask* task = list.ItemTask(item);
    if (!task || list.DayAt(point) < 0)
        return false;

    // 1. The pen and the mode.
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    int pen = GetChartMetrics().current_pen;
    bool shiftMode = shift && pen != kPenEraser;
    // Space overrides the current pen, even the eraser, so Shift counts again here: Space with
    // Shift moves all five dates of the selected tasks.
    if (list.IsSpaceDown()) {
        pen = kPenScroll;
        shiftMode = shift;
    }
    if (pen < kPenScroll || pen > kPenEraser)
        return false;

    // 2. Refusals: the list treats the press as an ordinary click.
    const size_t selected = doc->selection.size();
    if (pen == kPenActual && !doc->CanSetActualDates(task))
        return false;
    if (!shiftMode && selected > 1)
        return false;
    // A folder or a locked task under the pointer stops an edit of that task. It does not stop
    // plain scrolling, nor a Shift drag over several selected tasks, which checks each task
    // separately below.
    if ((task->folder || !doc->CanEditTask(task)) && !(pen == kPenScroll && !shiftMode) &&
        !(shiftMode && selected > 1))
        return false;
    std::vector<CTask*> editable;
    if (shiftMode) {
        editable = EditableSelection(*doc);
        if (editable.empty())
            return false;
    }

    // 3. The gesture starts.
    if (!shiftMode && pen != kPenScroll && !doc->IsSelected(task)) {
        // The selection is checked again afterwards, because the edit may go ahead only if this
        // task has become the single selected one.
        list.SelectItemByUser(item, false);
        if (doc->selection.size() != 1 || doc->GetSelectedTask() != task)
            return false;
    }
    // The automatic save waits until the release.
    VornApp::BeginMouseCapture(list.viewport());
    // From here on the press must not be refused: the release ends the mouse capture only when
    // pen_ is set.
    pen_ = pen;
    task_ = task;
    shift_mode_ = shiftMode;
    press_point_ = point;
    changed_ = false;
    snapshot_.clear();
    snapshot_.emplace_back(task, TakePenDates(*task));
    press_chart_date_ = list.Owner().GetChartDate();
    // Scrolling needs this date from before the chart moves, since the same x stands for another
    // day afterwards.
    press_date_ = DateAtX(list, point.x());

    if (shiftMode) {
        // 4. Every editable selected task is noted and kept.
        restricted_ = static_cast<size_t>(std::count_if(doc->selection.begin(), doc->selection.end(),
                                                        [doc](CTask* t) { return doc->IsTaskRestricted(t); }));
        // The note and the snapshot must both come before the first Step changes a date. The
        // pressed task is already kept, hence the test against a second entry.
        for (CTask* t : editable) {
            doc->NoteTaskChange(t);
            if (!Snapshot(t))
                snapshot_.emplace_back(t, TakePenDates(*t));
        }
    } else if (pen != kPenScroll) {
        // 5. Grabbing an end of the range moves that end only.
        if (pen == kPenPlan || pen == kPenActual) {
            // The anchor jumps to the opposite end, which then stays fixed while the pointer drags
            // the grabbed one. With a plan from 10 to 14, a press on 10 puts the anchor on 14, and
            // dragging to 8 writes 8 to 14. A press on any other day keeps its own anchor and
            // draws a new range.
            CCalendar& calendar = CalendarOf(*doc, *task);
            DateValue begin;
            DateValue end;
            const bool has = pen == kPenPlan ? calendar.GetPlanRange(task, &begin, &end, false)
                                             : calendar.GetActualRange(task, &begin, &end, false);
            if (has && SameDay(press_date_.DatePart(), begin.DatePart()))
                press_point_.setX(XOfDate(list, end));
            else if (has && SameDay(press_date_.DatePart(), end.DatePart()))
                press_point_.setX(XOfDate(list, begin));
        }
        doc->NoteTaskChange(task);
    }
    // 6. The first step at the press point.
    Step(list, press_point_);
    return true;
}

void ChartPens::OnPenMove(CVornListCtrl& list, const QPoint& point, Qt::KeyboardModifiers modifiers)
{
    (void)modifiers;
    if (pen_ == 0)
        return;
    if (!list.hasFocus())
        list.setFocus();
    Step(list, point);
}

// Brings the dates or the chart to the state for the current pointer position and repaints if this
// step changed something. The stop pen without Shift has no branch here, as it acts at the
// release.
bool ChartPens::Step(CVornListCtrl& list, const QPoint& point)
{
    CVornDoc* doc = list.Document();
    if (!doc || !task_)
        return false;
    bool stepChanged = false;
    if (shift_mode_) {
        // Each step restores the kept dates and shifts them by the full distance from the press,
        // so steps do not add up: from day 5 to day 8 is 3, and back to day 6 is 1.
        const double delta = DayIndexAt(list, point.x()) - DayIndexAt(list, press_point_.x());
        bool differs = false;
        for (CTask* t : EditableSelection(*doc)) {
            const PenDateSnapshot* kept = Snapshot(t);
            // A task that joined the editable selection after the press is noted and kept now,
            // before its first shift.
            if (!kept) {
                doc->NoteTaskChange(t);
                snapshot_.emplace_back(t, TakePenDates(*t));
                kept = &snapshot_.back().second;
            }
            const PenDateSnapshot current = TakePenDates(*t);
            RestorePenDates(*t, *kept);
            if (delta != 0.0)
                ShiftPenDates(*t, pen_, delta);
            // Two comparisons with different uses: against the dates before this step to decide on
            // a repaint, and against the kept dates to decide on a commit.
            stepChanged |= !SamePenDates(*t, current);
            differs |= !SamePenDates(*t, *kept);
        }
        // Assigned rather than accumulated, so dragging back to the starting day makes the release
        // discard the note.
        changed_ = differs;
    } else if (pen_ == kPenScroll) {
        // Keeps the pressed date under the pointer: if the 5th was pressed and the pointer is now
        // over day index 2, the chart starts on the 3rd.
        const DateValue date = press_date_ - static_cast<double>(DayIndexAt(list, point.x()));
        if (date.IsValid() && list.Owner().GetChartDate() != date) {
            list.Owner().SetChartDate(date);
            changed_ = true;
            stepChanged = true;
        }
    } else if (pen_ == kPenPlan || pen_ == kPenActual || pen_ == kPenEraser) {
        // The height is taken from the task's own row, so the pointer may stray above or below it;
        // past the visible days the step is skipped.
        if (list.DayAt(QPoint(point.x(), list.ItemRect(list.FindItem(task_)).center().y())) < 0)
            return false;
        DateValue first = DateAtX(list, press_point_.x()).DatePart();
        DateValue second = DateAtX(list, point.x()).DatePart();
        if (!IsDateSet(first) || !IsDateSet(second))
            return false;
        // The pointer may be left of the anchor, but the ranges and EraseDays need the earlier day
        // first.
        if (second < first)
            std::swap(first, second);
        if (pen_ == kPenPlan) {
            // A drawn plan is an explicit begin and end, so a valid length forces a write even
            // when both dates already match.
            if (!SameDay(task_->begin, first) || !SameDay(task_->end, second) || task_->len.IsValid()) {
                task_->begin = first;
                task_->end = second;
                task_->len.status = DateValue::null;
                task_->SetDirty();
                stepChanged = true;
            }
        } else if (pen_ == kPenActual) {
            if (!SameDay(task_->begin_act, first) || !SameDay(task_->end_act, second)) {
                task_->begin_act = first;
                task_->end_act = second;
                task_->SetDirty();
                stepChanged = true;
            }
        } else {
            // Erasing works on what earlier steps left, so days already removed do not return when
            // the pointer moves back.
            stepChanged = EraseTaskDays(*task_, CalendarOf(*doc, *task_), first, second);
        }
        changed_ |= stepChanged;
    }
    if (!stepChanged)
        return false;
    // Plain scrolling changes no task, so the document's task cache stays valid and only the
    // chart's is dropped.
    if (pen_ != kPenScroll || shift_mode_)
        doc->ResetTaskCache();
    list.Owner().ResetChartCache();
    list.viewport()->update();
    return true;
}

void ChartPens::OnPenRelease(CVornListCtrl& list, const QPoint& point, Qt::KeyboardModifiers modifiers)
{
    (void)modifiers;
    if (pen_ == 0)
        return;
    VornApp::EndMouseCapture();
    CVornDoc* doc = list.Document();
    // Releasing on the day that already has the stop mark removes it, and another day moves it
    // there. A release off the chart leaves changed_ false, so the note is discarded below.
    if (doc && task_ && pen_ == kPenStop && !shift_mode_ && list.DayAt(point) >= 0) {
        const DateValue date = DateAtX(list, point.x()).DatePart();
        if (IsDateSet(date)) {
            if (SameDay(task_->stop.DatePart(), date))
                doc->SetTaskStop(DateValue::Null(), false, task_);
            else
                doc->SetTaskStop(date, false, task_);
            changed_ = true;
        }
    }
    // The tasks an owner restriction kept where they were are not taken
    // for moved with the others.
    const size_t leftAlone = shift_mode_ && changed_ ? restricted_ : 0;
    // Mirrors the press: every gesture except plain scrolling noted tasks, and that note must be
    // either committed or discarded here.
    if (doc && !(pen_ == kPenScroll && !shift_mode_)) {
        if (changed_) {
            doc->CommitTaskChange();
            doc->ResetTaskCache();
            AnnounceTasksChanged(&list);
        } else {
            doc->DiscardTaskChange();
        }
    }
    // The count of restricted tasks was copied above because this clears it; the message follows
    // once the gesture is over.
    Reset();
    list.Owner().ResetChartCache();
    list.viewport()->update();
    if (leftAlone > 0)
        TellRestricted(RestrictedLeftAloneText(leftAlone, RestrictedEdit::Move));
}

// The press point and dates keep their old values, as the next accepted press overwrites them.
void ChartPens::Reset()
{
    pen_ = 0;
    task_ = nullptr;
    shift_mode_ = false;
    changed_ = false;
    restricted_ = 0;
    snapshot_.clear();
}

// Looks at the gesture first and then at the current pen, so the cursor also shows what a press
// would do. The folder and actual-date tests come before the Shift test and therefore win over the
// move cursor.
Qt::CursorShape ChartPens::ChooseCursor(CVornListCtrl& list, const QPoint& point, Qt::KeyboardModifiers modifiers)
{
    if ((pen_ == kPenScroll && !shift_mode_) || list.IsSpaceDown())
        return Qt::ClosedHandCursor;
    CVornDoc* doc = list.Document();
    CTask* task = list.ItemTask(list.ItemAt(point));
    if (!doc || !task || list.DayAt(point) < 0)
        return Qt::ArrowCursor;
    const int pen = GetChartMetrics().current_pen;
    const bool shift = modifiers.testFlag(Qt::ShiftModifier) && pen != kPenEraser;
    if (task->folder && pen != kPenScroll)
        return Qt::ArrowCursor;
    if (pen == kPenActual && !doc->CanSetActualDates(task))
        return Qt::ArrowCursor;
    if (shift)
        return Qt::SizeHorCursor;
    switch (pen) {
    case kPenPlan:
    case kPenActual:
    case kPenStop: return Qt::CrossCursor;
    case kPenEraser: return Qt::PointingHandCursor;
    default: return Qt::ArrowCursor;
    }
}

void ChartPens::ShowChartMenu(CVornListCtrl& list, const QPoint& global)
{
    CVornDoc* doc = list.Document();
    // The date items act on one task, so the menu needs exactly one selected, and it must not open
    // in the middle of a gesture.
    if (!doc || !host_ || pen_ != 0 || doc->selection.size() != 1)
        return;
    CTask* task = doc->GetSelectedTask();
    const QPoint point = list.viewport()->mapFromGlobal(global);
    if (!task || list.DayAt(point) < 0)
        return;
    const DateValue day = DateAtX(list, point.x()).DatePart();
    list.HoverHelp().Hide();
    CCalendar& calendar = CalendarOf(*doc, *task);
    ChartMenuInput in;
    in.day = day;
    in.today = calendar.GetToday();
    in.read_only = doc->IsTaskReadOnly(task);
    in.folder = task->folder;
    in.can_set_actual = doc->CanSetActualDates(task);
    in.current_pen = GetChartMetrics().current_pen;
    in.begin = task->begin;
    in.end = task->end;
    in.begin_act = task->begin_act;
    in.end_act = task->end_act;
    in.stop = task->stop;
    const std::vector<ChartMenuItem> items = BuildChartMenu(in);
    const int chosen = host_->RunChartMenu(items, global);
    // The five pen ids map in order to pens 1 to 5: 32899 - 32896 = 3, the actual pen. The pen is
    // switched even when the task itself cannot be edited.
    if (chosen >= 32897 && chosen <= 32901) {
        GetChartMetrics().current_pen = chosen - 32896;
        if (in.read_only || in.folder)
            return;
        // The pen once at the clicked day.
        const int item = list.FindItem(task);
        // The x comes from the click but the height from the selected task's row, so that the
        // press finds this task.
        const QPoint at(point.x(), list.ItemRect(item).center().y());
        // The release runs only if the press was accepted; the pen stays selected either way.
        if (OnPenPress(list, at, Qt::NoModifier))
            OnPenRelease(list, at, Qt::NoModifier);
        return;
    }
    for (const ChartMenuItem& it : items) {
        // Separators have id 0, so without the test for 0 a result of 0 would match one of them
        // and be applied.
        if (it.id != chosen || chosen == 0 || !it.enabled)
            continue;
        doc->NoteTaskChange(task);
        // The item's checked state, built from the dates read above, decides between clearing the
        // date and setting it to the day.
        ApplyChartMenuItem(*doc, *task, it, day);
        doc->CommitTaskChange();
        doc->AddModifiedTask(task);
        AnnounceTasksChanged(&list);
        list.Owner().ResetChartCache();
        list.viewport()->update();
        break;
    }
}
