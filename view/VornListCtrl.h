// CVornListCtrl: the task list inside each view. One row per task of the
// view's tab, the task columns on the left and the chart as the last column;
// the rows are painted by the owning view (ListCtrlOwner). The list keeps its
// items (the tasks, set by the view), their selected and focused states in
// step with the document's selection, opens and closes folders, moves tasks by
// dragging rows and by Ctrl+arrows, scrolls the chart by the wheel and keys,
// tracks the hovered day, opens the context menus through the owner and edits
// cells in place with its value popup. The chart's pens are handed to a
// ChartPenHandler when one is set.
//
// Geometry is in viewport coordinates: the header stands above the viewport,
// so the chart area's top is 0 there. The vertical scroll bar is always shown,
// the horizontal one never. UI thread only.
#pragma once

#include "view/ListCtrlOwner.h"
#include "view/ChartScrollSteps.h"
#include "view/ListGeometry.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>

#include <cstdint>
#include <memory>
#include <vector>

class CDlgEditValuePopup;
class CPopupHelp;
class CVornDoc;
class QHeaderView;
class QLabel;
class QStandardItemModel;
struct RestrictedRefusal;

class CVornListCtrl : public QAbstractScrollArea {
public:
    static constexpr int kControlId = 3;
    // Commands the list routes.
    static constexpr int kCmdNewTask = 32773;
    static constexpr int kCmdDeleteToRecycler = 32816;
    static constexpr int kCmdNewFolder = 32817;
    static constexpr int kCmdRename = 32862;
    static constexpr int kCmdNextFile = 33005;
    static constexpr int kCmdOpenTask = 33009;
    static constexpr int kCmdChangeColor = 33098;
    // Messages of the list's own protocol.
    static constexpr uint32_t kEditCommitMessage = 0x8000 + 34; // UM_EDIT_COMMIT
    // A second click within this time after a toggle is not a double click.
    static constexpr int kToggleDoubleClickMs = 500;
    // The idle pass applies keyboard chart scrolling at most this often.
    static constexpr int kPendingScrollMs = 33;

    // The document may be null (nothing selects, edits or moves then).
    CVornListCtrl(ListCtrlOwner& owner, CVornDoc* doc, QWidget* parent = nullptr);
    ~CVornListCtrl() override;

    void SetDocument(CVornDoc* doc) { doc_ = doc; }
    CVornDoc* Document() const { return doc_; }
    ListCtrlOwner& Owner() const { return owner_; }
    void SetPenHandler(ChartPenHandler* handler) { pens_ = handler; }
    void SetViewNumber(int number) { view_number_ = number; }
    int ViewNumber() const { return view_number_; }

    // ---- columns (the header) -----------------------------------------------------------
    // The header above the rows; its sections are the columns, the last one
    // the chart. The view may replace it with its own header (owned by the
    // list afterwards; the sections are kept).
    QHeaderView* Header() const { return header_; }
    void SetHeader(QHeaderView* header);
    void SetColumnCount(int count);
    int ColumnCount() const;
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    int HeaderHeight() const;
    void SetHeaderHeight(int height);
    // The last column's width becomes what shows a whole number of days.
    void FitChartColumn();

    // ---- items --------------------------------------------------------------------------
    // Replaces the items; every state cleared, no focused item.
    void SetItems(std::vector<CTask*> tasks);
    int ItemCount() const { return static_cast<int>(items_.size()); }
    CTask* ItemTask(int item) const;
    // The item of the task, -1 when none.
    int FindItem(const CTask* task) const;
    bool IsItemSelected(int item) const;
    // The list's own state only; the document is not told.
    void SetItemSelected(int item, bool selected);
    int FocusedItem() const { return focused_; }
    void SetFocusedItem(int item);
    // The item last selected by a click or key without Shift: a Shift range
    // starts there (at the focused item when it is -1 or out of range). The
    // view resets it when rows were removed or replaced under it (delete,
    // undo, redo, emptying the recycle bin, a change without a sender).
    int LastSelectedItem() const { return last_selected_; }
    void ResetLastSelectedItem() { last_selected_ = -1; }
    std::vector<int> SelectedItems() const;
    int TopIndex() const;
    void SetTopIndex(int item);
    // Scrolls the item's row into view; before the list is shown, once it
    // is shown with its size.
    void EnsureVisible(int item);
    // Whole rows the viewport shows.
    int VisibleRowCount() const;
    // The item's row in viewport coordinates (empty for no item).
    QRect ItemRect(int item) const;
    // Where a row's label (the name text) starts: 16 pixels per level and 40
    // for the icons; 40 without a task.
    static int LabelLeft(const CTask* task);
    // The task of the top row, as remembered at the last resize.
    CTask* TopTask() const { return top_task_; }

    // ---- selection in step with the document ---------------------------------------------
    // The user selects the item (see the class comment): a selection under
    // another parent is replaced; the document selects the task.
    void SelectItemByUser(int item, bool extend);
    // Every item deselected and the document's selection cleared; the main
    // window is told when the selection was not empty.
    void ClearSelectionByUser();
    // The document's selection shown in the list (only in the active view):
    // other items deselected, the selected task focused, selected and, with
    // scroll, scrolled into view.
    void SelectFromDocument(bool scroll);
    // The document's selection keeps to the items, so that the panes never
    // show a task the list does not: selected tasks that are no items (the
    // tab's filter hides them, their folder closed) leave the selection;
    // when none of them is an item, the nearest folder above the first that
    // is one becomes the selection in their place, as a click on it would
    // make it, and with no such folder nothing stays selected. A selection
    // notice is queued when the selection changed.
    void KeepSelectionShown();
    // The next file node after the selection opened, selected and shown.
    void SelectNextFile();

    // ---- geometry -----------------------------------------------------------------------
    ListGeometry Geometry() const;
    QRect ChartArea() const { return Geometry().ChartArea(); }
    int ItemAt(const QPoint& point) const;
    int DayAt(const QPoint& point) const;
    int ColumnAt(const QPoint& point) const;

    // ---- cell editing -------------------------------------------------------------------
    // Opens the value popup on the selected task's cell of the column; with a
    // direction of ±1 the next editable column that way. False when nothing
    // opened.
    bool BeginCellEdit(int column, int direction = 0);
    CDlgEditValuePopup& EditPopup() const { return *editor_; }
    // The editors' font ([Ambient] "Font" and "FontSize") read again.
    void LoadEditorFont();

    // ---- state the row painter reads ----------------------------------------------------
    int HoveredDay() const { return hovered_day_; }
    bool RepaintAllPending() const { return repaint_all_; }
    bool IsRowDragging() const { return row_dragging_; }
    bool IsDragImageMode() const { return drag_image_; }
    // The picture of the dragged row that follows the pointer (null before
    // the first drag).
    QLabel* DragImage() const { return drag_label_; }
    // Where the dragged row would land if dropped now: the target item and
    // the position on it (-1 before, 0 into, 1 after), marked on the rows;
    // position -2 (no mark) while the pointer is where a drop does nothing,
    // and when no row is dragged.
    struct DropMark {
        int item = -1;
        int position = -2;
        bool operator==(const DropMark&) const = default;
    };
    DropMark CurrentDropMark() const { return drop_mark_; }
    bool IsColumnTracking() const { return column_tracking_; }
    bool IsOneClickOpen() const { return one_click_open_; }
    int PendingScrollDays() const { return pending_scroll_.Pending(); }
    // Space is held (a chart press then scrolls whatever the pen).
    bool IsSpaceDown() const { return space_down_; }
    CPopupHelp& HoverHelp() const { return *hover_help_; }

    // ---- the view's calls ---------------------------------------------------------------
    // The program's messages the view forwards (WM_APP+0 to +24) and the
    // list's own (the editor's commit moves). Answers 0.
    intptr_t OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // The document's tasks changed: the in-place editor closes and every
    // row is painted anew.
    void OnTasksModified();
    // One idle pass: the hover update, then keyboard chart scrolling.
    void OnIdle();
    // "OneClickOpen" read again.
    void LoadSettings();
    // The hovered day recomputed from the pointer; repaints when it changed.
    void UpdateHover(bool repaintAll = false);
    // The same for a point of the viewport.
    void UpdateHoverAt(const QPoint& point, bool repaintAll = false);
    // The pen's cursor for the point (not while a row is dragged, which shows
    // the drop position instead).
    void UpdatePenCursor(const QPoint& point, Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateScrollRange();
    // The row asked for before the list was shown, scrolled into view.
    void ShowPendingRow();
    void LayoutHeader();
    std::vector<int> ColumnWidths() const;
    void AnnounceTasksChange();
    // Folders opened or closed: a notice that names no changed task.
    void AnnounceOpenChange();
    void ToggleFolder(CTask* task, bool tree);
    bool HandleClick(const QPoint& point, Qt::KeyboardModifiers modifiers);
    bool MoveByCtrlKey(int key);
    // The keys every list knows: Enter, F2, moving the focus and selection.
    void DefaultKey(QKeyEvent* event);
    void BeginRowDrag(int item, const QPoint& point);
    void ShowDragImage();
    void MoveRowDrag(const QPoint& point);
    void EndRowDrag(const QPoint& point, bool drop);
    void DropOnShortcutPane(CTask* task);
    void DropOnRow(CTask* task, const QPoint& point);
    // Where dropping `task` at the point would put it: the target item and
    // the position on it, by the drop rules of DropOnRow; position -2 where
    // a drop does nothing (off the rows, on its own row, where the task
    // already stands, a refused target; `refused`, when given, tells the
    // last, and `restriction` the owner restriction that refused it).
    DropMark RowDropAt(const QPoint& point, CTask* task, bool* refused = nullptr,
                       RestrictedRefusal* restriction = nullptr) const;
    // Shows the mark of a drop position (repainting where the old and the
    // new mark lie); a position of -2 takes the mark away.
    void SetDropMark(const DropMark& mark);
    // The rectangle the mark covers in the viewport (empty without one).
    QRect DropMarkRect(const DropMark& mark) const;
    void ShowListMenu(const QPoint& point, bool fromKeyboard);
    void OnHeaderSectionPressed(int section);
    void OnHeaderSectionResized(int section, int oldSize, int newSize);
    void OnEditCommit(int column, bool next);
    // Where a Shift range to the item starts: the last selected item, else
    // the focused one; -1 for none.
    int RangeAnchor() const;
    // Selects the siblings of the item from the anchor to it, the item
    // focused; a plain selection of the item without an anchor.
    void SelectRangeTo(int item);

    ListCtrlOwner& owner_;
    CVornDoc* doc_ = nullptr;
    ChartPenHandler* pens_ = nullptr;
    QHeaderView* header_ = nullptr;
    std::unique_ptr<QStandardItemModel> header_model_;
    int header_height_ = 0;
    int view_number_ = 0;

    struct Item {
        CTask* task = nullptr;
        bool selected = false;
    };
    std::vector<Item> items_;
    int focused_ = -1;
    int last_selected_ = -1;

    bool repaint_all_ = false;
    // The last left press: point, focused task and selection version.
    QPoint press_point_;
    CTask* press_focus_ = nullptr;
    uint32_t press_selection_version_ = 0;
    // Row dragging.
    bool row_dragging_ = false;
    bool drag_started_ = false;
    bool drag_image_ = false;
    bool drop_on_shortcut_ = false;
    int drag_item_ = -1;
    CTask* drag_task_ = nullptr;
    QLabel* drag_label_ = nullptr; // the drag image, shown while a row is dragged
    int drag_offset_ = 0;
    DropMark drop_mark_;
    QRect drop_mark_rect_; // where drop_mark_ is painted
    // A row an owner restriction keeps in place was pressed (1) and then
    // dragged (2): the release says why nothing moves. 0 otherwise.
    int refused_drag_ = 0;
    // A pen that would change the dates of a task an owner restriction keeps
    // was pressed on its chart: the release says why nothing changes.
    bool refused_pen_ = false;
    // Hover and scrolling.
    int hovered_day_ = -1;
    WheelDayCarry wheel_;
    PendingChartScroll pending_scroll_;
    QElapsedTimer clock_;
    QElapsedTimer toggle_timer_;
    CTask* top_task_ = nullptr;
    bool column_tracking_ = false;
    bool one_click_open_ = true;
    bool space_down_ = false;
    bool last_shift_ = false;
    CTask* last_current_file_ = nullptr;
    // A row asked to be scrolled into view before the list was shown: done
    // once the list has its size.
    CTask* pending_visible_ = nullptr;

    CPopupHelp* hover_help_ = nullptr;
    CDlgEditValuePopup* editor_ = nullptr;
};
