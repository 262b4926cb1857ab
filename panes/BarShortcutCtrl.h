// The shortcut pane's list: one row per file or task, painted by the control
// itself (icon, name, and on the recent tab the change time). It tells its
// pane when the user selects a row, removes bookmarks on Delete (bookmark
// tab) and runs the context menus of the file and bookmark tabs.
#pragma once

#include "panes/TaskRowList.h"

#include <QFont>

class CBarShortcut;
class CTask;
class CVornDoc;

class CBarShortcutCtrl : public CTaskRowList {
public:
    static constexpr int kCmdCloseFile = 32809;
    static constexpr int kCmdRemoveBookmark = 33074;

    CBarShortcutCtrl(CVornDoc* doc, CBarShortcut* pane, QWidget* parent = nullptr);

    // The tab whose rows the list shows.
    void SetMode(int mode) { mode_ = mode; }
    int Mode() const { return mode_; }
    void SetTimeFont(const QFont& font) { time_font_ = font; }

    void PaintRow(QPainter& painter, const QRect& rect, int row) override;

protected:
    // Tells the pane.
    void RowSelectedByUser(int row) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ShowContextMenu(const QPoint& global, const QPoint& viewportPos);

    CVornDoc* doc_;
    CBarShortcut* pane_;
    int mode_ = 0;
    QFont time_font_;
};
