// The To-Do pane's list: one row per header or task, painted by the control
// itself (state icon, optional state word, check box, the name from the
// name template and the progress status from the status template; a header
// shows its label, its task count and a thin line). It selects rows on
// clicks and keys (stepping over header rows), toggles check marks through
// the document, and hands its context-menu requests, check questions and
// check activity to its pane. The pane fills the rows; the logic behind the
// texts lives in ToDoItemInfo and ToDoListBuild.
#pragma once

#include "panes/TaskRowList.h"
#include "panes/ToDoListBuild.h"

#include <QColor>

#include <string>
#include <vector>

class CBarList;
class CTask;
class CVornDoc;

class CBarListCtrl : public CTaskRowList {
public:
    // Commands of the list's keys (the main frame's accelerators).
    static constexpr int kCmdFocusView = 32968;
    static constexpr int kCmdOpenTask = 33009;

    CBarListCtrl(CVornDoc* doc, CBarList* pane, QWidget* parent = nullptr);

    // The rows (filled by the pane) are the base's; a header row has no
    // task and its label as text.

    // ---- settings the pane copies in -------------------------------------------------------
    void LoadFormats(const ToDoSettings& settings);
    void SetGroupView(bool groupView, int groupMode);
    void SetCheckFlag(bool useChecks) { check_flag_ = useChecks; }
    // The check box's x offset in a row: 22 with group view, else after the
    // state word's column.
    int CheckBoxOffset() const { return LabelColumnWidth(); }

    // ---- selection by keys (the document's selection; the pane syncs) ------------------------
    // Selects the task of the first task row at or after the row.
    void SelectItemRow(int row);
    // Selects the nearest task row above (-1) or below (+1) the row.
    void StepItemRow(int row, int direction);

    // Paints one row into the rectangle (what a paint does per row). While
    // the debug display is on, a task row shows a running paint count
    // (modulo 100) at its top left.
    void PaintRow(QPainter& painter, const QRect& rect, int row) override;
    // The faded look of a task row of the group (grouping mode 1 and 2).
    bool IsFaded(int group) const;

protected:
    // Tells the pane.
    void RowSelectedByUser(int row) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    void PaintTaskRow(QPainter& painter, const QRect& rect, int row, CTask* task);
    void PaintHeaderRow(QPainter& painter, const QRect& rect, int row);
    // A click inside the check box area of a row toggles the selected task's mark.
    void ClickCheckBox(int row, const QPoint& viewportPos);
    void RequestContextMenu(const QPoint& viewportPos);
    int LabelColumnWidth() const;

    CVornDoc* doc_;
    CBarList* pane_;
    int paint_count_ = 0;
    bool group_view_ = true;
    int group_mode_ = 0;
    bool check_flag_ = false;
    // An Enter was pressed here and not yet let go: its release opens the
    // task. The release of an Enter that answered a box, which comes here
    // once the box has gone, opens nothing.
    bool enter_pressed_ = false;
    std::wstring name_format_;
    std::wstring date_format_;
    std::wstring status_format_;
    QColor header_pen_{178, 193, 224};
};
