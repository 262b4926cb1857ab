// ListCtrlOwner: what the task list (CVornListCtrl) needs of the view that
// owns it. The view paints the rows, owns the chart's date and metrics, runs
// the menus and carries the commands the list routes; the list keeps its
// items, their selection and the input handling. The view implements it;
// tests implement it over a document of their own.
//
// ChartPenHandler: where the list hands the chart's pen presses, moves and
// releases (editing dates with the mouse); without one the chart takes no pen
// input. Both are used on the UI thread only.
#pragma once

#include "foundation/base/DateValue.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <Qt>

class CTask;
class CVornListCtrl;
class QPainter;

// One row's owner-draw request.
struct ListRowPaint {
    QPainter* painter = nullptr;
    int item = 0;           // list item index
    CTask* task = nullptr;  // the item's task
    QRect rect;             // the whole row in the list's viewport coordinates
    bool selected = false;  // the item's selected state
    bool focused = false;   // the item carries the focus
    bool list_focused = false;
    bool dragging = false;  // a row drag is in progress
    bool drag_image = false;
    bool repaint_all = false;     // the chart cells are all to be painted again
    bool column_tracking = false; // a header divider is being dragged
    int hovered_day = -1;         // visible day column under the pointer, -1 none
};

// The menus the list opens over a row's first column; the numbers are the
// menus' resource numbers.
enum class ListMenu { Task = 157, Recycler = 169, File = 192 };

class ListCtrlOwner {
public:
    virtual ~ListCtrlOwner() = default;

    // ---- painting and metrics ------------------------------------------------------------
    // Paints one row into row.painter (the list's viewport).
    virtual void PaintListRow(const ListRowPaint& row) = 0;
    // Height of one row in pixels (at least 1).
    virtual int GetRowHeight() const = 0;
    // Effective width of one chart day in pixels (at least 1).
    virtual int GetDayWidth() const = 0;
    // The chart's first visible day, and moving it.
    virtual DateValue GetChartDate() const = 0;
    virtual void SetChartDate(const DateValue& date) = 0;
    // The view's chart context: cached cells forgotten, and caching turned
    // off and on around the list's own scrolling.
    virtual void ResetChartCache() {}
    virtual void EnableChartCache(bool on) { (void)on; }

    // ---- the view and the main window ----------------------------------------------------
    // This view is the frame's active one (selection from outside acts only there).
    virtual bool IsActiveView() const { return true; }
    // The main window is the foreground window (the hovered day is -1 otherwise).
    virtual bool IsMainWindowActive() const { return true; }
    // The calendar header's hover text (the hovered date).
    virtual QString GetHoverText() const { return {}; }
    // Posts a command to the view (33009 Enter, 32816 delete to the recycle
    // bin, 33005 next file).
    virtual void PostViewCommand(int command) = 0;
    // A command for the main window: sent (new task, new folder, rename) or
    // posted (the colour change).
    virtual void SendMainCommand(int command) { (void)command; }
    virtual void PostMainCommand(int command) { (void)command; }
    // Runs the menu modally at the global point, its checks and states set by
    // the update handlers; the chosen command, 0 for none.
    virtual int RunListMenu(ListMenu menu, const QPoint& global)
    {
        (void)menu;
        (void)global;
        return 0;
    }
    // A command of the list menu is about to run (the view stops painting
    // rows until its next rebuild).
    virtual void OnListMenuDone() {}
    // A header divider moved (ended: the drag is over); the view lays its
    // columns out again.
    virtual void OnHeaderTracked(bool ended) { (void)ended; }
    // A selection notice is queued for the idle pass (the panes follow the
    // selection there).
    virtual void QueueSelectionNotice() {}
    // The shortcut pane's list lies under the global point (a row dropped
    // there is bookmarked).
    virtual bool IsOverShortcutPane(const QPoint& global) const
    {
        (void)global;
        return false;
    }
    // The shortcut pane shows the bookmarks again.
    virtual void RefreshShortcutPane() {}
};

class ChartPenHandler {
public:
    virtual ~ChartPenHandler() = default;
    // A left press in the chart area; true when a pen took it.
    virtual bool OnPenPress(CVornListCtrl& list, const QPoint& point, Qt::KeyboardModifiers modifiers) = 0;
    virtual void OnPenMove(CVornListCtrl& list, const QPoint& point, Qt::KeyboardModifiers modifiers) = 0;
    virtual void OnPenRelease(CVornListCtrl& list, const QPoint& point, Qt::KeyboardModifiers modifiers) = 0;
    // A pen is being dragged; the scroll pen is being dragged.
    virtual bool IsPenDragging() const = 0;
    virtual bool IsScrollPenDragging() const = 0;
    // The chart's context menu at the global point.
    virtual void ShowChartMenu(CVornListCtrl& list, const QPoint& global) = 0;
    // The cursor for the point and modifiers (the list keeps its own otherwise).
    virtual Qt::CursorShape ChooseCursor(CVornListCtrl& list, const QPoint& point, Qt::KeyboardModifiers modifiers)
    {
        (void)list;
        (void)point;
        (void)modifiers;
        return Qt::ArrowCursor;
    }
};
