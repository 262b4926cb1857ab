// The base of the panes' owner-drawn task lists (the To-Do list and the
// shortcut list): rows of a text and a task (or none), each selected or
// not, of the shared list row height, a vertical scroll bar always shown,
// painted row by row by the derived list; and the colours a task row shares
// with the task list: the task's own background and text colours while they
// are in force, the priority's colour otherwise, and the chart's selection
// background.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>

#include <string>
#include <vector>

class CTask;
class CVornDoc;

class CTaskRowList : public QAbstractScrollArea {
public:
    // `doc` (may be null) must outlive the list.
    explicit CTaskRowList(CVornDoc* doc, QWidget* parent = nullptr);

    // ---- rows ----------------------------------------------------------------------------
    void DeleteAllItems();
    void InsertItem(const std::wstring& text, CTask* task);
    int GetItemCount() const { return static_cast<int>(items_.size()); }
    // Null for a row without a task or a row outside the list.
    CTask* GetItemTask(int row) const;
    std::wstring GetItemText(int row) const;
    // The selected and focused state of a row.
    void SetItemSelected(int row, bool selected);
    bool IsItemSelected(int row) const;
    // The first selected row, -1 for none.
    int GetSelectedRow() const;
    void EnsureVisible(int row);
    QRect GetItemRect(int row) const;
    int RowAt(const QPoint& viewportPos) const;
    int RowHeight() const;
    // While redraw is off, nothing is painted and the scroll position stays,
    // so that a list refilled in between keeps its place.
    void SetRedraw(bool on);

    // Paints one row into the rectangle (what a paint does for each row).
    virtual void PaintRow(QPainter& painter, const QRect& rect, int row) = 0;

    // The colours of a task row: the background and the text colour, and
    // whether the text colour is the task's own.
    struct RowColors {
        QColor background;
        QColor text;
        bool own_text = false;
    };
    RowColors TaskRowColors(const CTask* task) const;

protected:
    CVornDoc* Document() const { return doc_; }
    // A task row looks selected when the row is selected or its task is the
    // document's first selected task.
    bool HasSelectedLook(int row, const CTask* task) const;
    // The chart's selection background from x + 1, in the focused colour
    // while the list has the focus.
    void PaintSelection(QPainter& painter, const QRect& rect) const;
    // Selects only the row, as the user did; a row that was not selected
    // before is reported to RowSelectedByUser.
    void SelectRowByUser(int row);
    // Page Down (+1) and Page Up (-1) as a list does: the selection goes to
    // the last (first) fully visible row, or when it is there already, a
    // page further; the row is scrolled into view. Without a selection the
    // walk starts above the first row (below the last).
    void PageRows(int direction);
    virtual void RowSelectedByUser(int row) { (void)row; }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Shift+F10 asks for the menu of the selected row, as the menu key does
    // (a keyboard's context-menu request to contextMenuEvent).
    bool event(QEvent* event) override;

private:
    struct Item {
        std::wstring text;
        CTask* task = nullptr;
        bool selected = false;
    };
    void UpdateScrollRange();

    CVornDoc* doc_;
    std::vector<Item> items_;
    bool redraw_ = true;
};
