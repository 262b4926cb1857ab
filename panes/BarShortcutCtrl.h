// The shortcut pane's list: one row per file or task, painted by the control
// itself (icon, name, and on the recent tab the change time). It tells its
// pane when the user selects a row, removes bookmarks on Delete (bookmark
// tab) and runs the context menus of the file and bookmark tabs.
#pragma once

#include <QAbstractScrollArea>
#include <QFont>

#include <string>
#include <vector>

class CBarShortcut;
class CTask;
class CVornDoc;

class CBarShortcutCtrl : public QAbstractScrollArea {
public:
    static constexpr int kCmdCloseFile = 32809;
    static constexpr int kCmdRemoveBookmark = 33074;

    CBarShortcutCtrl(CVornDoc* doc, CBarShortcut* pane, QWidget* parent = nullptr);

    void DeleteAllItems();
    void InsertItem(const std::wstring& text, CTask* task);
    int GetItemCount() const { return static_cast<int>(items_.size()); }
    CTask* GetItemTask(int row) const;
    void SetItemSelected(int row, bool selected);
    bool IsItemSelected(int row) const;
    int GetSelectedRow() const;
    QRect GetItemRect(int row) const;
    int RowAt(const QPoint& viewportPos) const;
    int RowHeight() const;
    // The tab whose rows the list shows.
    void SetMode(int mode) { mode_ = mode; }
    int Mode() const { return mode_; }
    void SetRedraw(bool on);
    void SetTimeFont(const QFont& font) { time_font_ = font; }

    void PaintRow(QPainter& painter, const QRect& rect, int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Item {
        std::wstring text;
        CTask* task = nullptr;
        bool selected = false;
    };
    void UpdateScrollRange();
    void SelectRowByUser(int row);
    void ShowContextMenu(const QPoint& global, const QPoint& viewportPos);

    CVornDoc* doc_;
    CBarShortcut* pane_;
    std::vector<Item> items_;
    int mode_ = 0;
    bool redraw_ = true;
    QFont time_font_;
};
