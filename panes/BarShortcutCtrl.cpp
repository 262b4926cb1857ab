/*
 * Paints the shortcut rows and turns mouse, keys and context menu into row choices, commands and
 * bookmark removals. A row choice goes through the base's SelectRowByUser, and RowSelectedByUser
 * passes it to the pane, which changes the document. Commands and menus run through the pane's
 * host, so closing a file is only requested here. mode_, set by the pane on each rebuild, decides
 * whether a time is painted, whether Delete removes bookmarks and which menu appears.
 */
#include "panes/BarShortcutCtrl.h"

#include "document/DocChange.h"
#include "panes/BarShortcut.h"
#include "panes/ShortcutEntries.h"

#include "view/ChartIcons.h"
#include "view/ColorScheme.h"

#include "document/VornDoc.h"
#include "foundation/app/AppMessages.h"
#include "model/Task.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

uint32_t ToRgb(const QColor& c) { return MakeRgb(c.red(), c.green(), c.blue()); }
// Red is in the low byte: 0x00C07028 gives red 0x28, green 0x70 and blue 0xC0. The top byte is
// ignored.
QColor FromRgb(uint32_t rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

} // namespace

CBarShortcutCtrl::CBarShortcutCtrl(CVornDoc* doc, CBarShortcut* pane, QWidget* parent)
    : CTaskRowList(doc, parent), doc_(doc), pane_(pane)
{
    setObjectName(QStringLiteral("ShortcutList"));
}

void CBarShortcutCtrl::PaintRow(QPainter& painter, const QRect& rect, int row)
{
    CTask* task = GetItemTask(row);
    if (task == nullptr)
        return;
    painter.save();
    painter.setClipRect(rect);
    const bool selectedLook = HasSelectedLook(row, task);
    const RowColors colors = TaskRowColors(task);
    const QColor text = colors.text;
    painter.fillRect(rect, colors.background);
    if (selectedLook)
        PaintSelection(painter, rect);
    // The 16 pixel icon is centred in the row: a height of 20 puts it 2 pixels down. It ends at x
    // offset 20, so the text at 22 keeps a small gap.
    if (doc_ != nullptr)
        DrawChartIcon(ShortcutIconIndex(*doc_, task), painter, 255, rect.left() + 4,
                      rect.top() + (rect.height() - 16) / 2);
    QRect area(rect.left() + 22, rect.top(), rect.width() - 22, rect.height());
    if (mode_ == kShortcutRecent) {
        // In a row 200 wide the area is 178; this margin leaves 174 for the time, and the 60 taken
        // off after it leave 114 for the name.
        area.setRight(area.right() - 4);
        painter.save();
        painter.setFont(time_font_);
        const QColor timeColor =
            selectedLook ? text : FromRgb(BlendSchemeColor(0x80000000u | ToRgb(palette().color(QPalette::Base)), ToRgb(text)));
        painter.setPen(timeColor);
        painter.drawText(area, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                         QString::fromStdWString(FormatShortcutTime(task->mt)));
        // Brings back the list's font, with which the name below is measured and drawn.
        painter.restore();
        area.setRight(area.right() - 60);
    }
    if (area.width() > 0) {
        painter.setPen(text);
        const QFontMetrics metrics(painter.font());
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         metrics.elidedText(QString::fromStdWString(GetItemText(row)),
                                            Qt::ElideRight, area.width()));
    }
    painter.restore();
}

void CBarShortcutCtrl::RowSelectedByUser(int row)
{
    if (pane_ != nullptr)
        pane_->OnListItemChanged(row);
}

void CBarShortcutCtrl::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    // The right button selects too, so the context menu that follows applies to the row under the
    // mouse.
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        SelectRowByUser(RowAt(event->position().toPoint()));
    event->accept();
}

void CBarShortcutCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && pane_ != nullptr)
        pane_->Host().PostCommand(32968);
    event->accept();
}

void CBarShortcutCtrl::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Delete && mode_ == kShortcutBookmarks && doc_ != nullptr) {
        // The tasks are collected first, so that nothing is removed while the rows are being
        // walked.
        std::vector<CTask*> tasks;
        for (int row = 0; row < GetItemCount(); ++row)
            if (IsItemSelected(row))
                tasks.push_back(GetItemTask(row));
        if (RemoveBookmarks(*doc_, tasks))
            AnnounceTasksChanged(this);
    }
    // Read after the removal, whose announcement may have changed the rows.
    int row = GetSelectedRow();
    switch (key) {
    case Qt::Key_Up: SelectRowByUser(row < 0 ? 0 : std::max(0, row - 1)); break;
    // The last row is the limit: in a list of 5, row 4 stays 4. Without a selected row, Up and
    // Down both start at row 0.
    case Qt::Key_Down: SelectRowByUser(row < 0 ? 0 : std::min(GetItemCount() - 1, row + 1)); break;
    case Qt::Key_Home: SelectRowByUser(0); break;
    case Qt::Key_End: SelectRowByUser(GetItemCount() - 1); break;
    case Qt::Key_PageUp: PageRows(-1); break;
    case Qt::Key_PageDown: PageRows(1); break;
    default: break;
    }
    // Other keys count as handled: the list never searches its rows.
    event->accept();
}

void CBarShortcutCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    QPoint pos = event->pos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const int row = GetSelectedRow();
        // A request from the keyboard belongs to the selected row, not to the mouse position. If
        // the row's centre is scrolled out of the viewport, the rectangle test in ShowContextMenu
        // shows no menu.
        pos = row >= 0 ? GetItemRect(row).center() : QPoint(0, 0);
    }
    ShowContextMenu(viewport()->mapToGlobal(pos), pos);
}

void CBarShortcutCtrl::ShowContextMenu(const QPoint& global, const QPoint& viewportPos)
{
    if (mode_ == kShortcutRecent || pane_ == nullptr || !viewport()->rect().contains(viewportPos))
        return;
    QMenu menu(this);
    const bool files = mode_ == kShortcutFiles;
    QAction* action = menu.addAction(files ? QStringLiteral("ファイルを閉じる") : QStringLiteral("ブックマークを削除"));
    action->setData(files ? kCmdCloseFile : kCmdRemoveBookmark);
    CTask* selected = doc_ != nullptr ? doc_->GetSelectedTask() : nullptr;
    const bool rowsSelected = GetSelectedRow() >= 0;
    // Closing a file needs only a selected row here, while removing a bookmark also needs a
    // selected task that is not read-only. A null doc_ leaves selected null, so doc_ is not
    // dereferenced then.
    action->setEnabled(rowsSelected && (files || (selected != nullptr && !doc_->IsTaskReadOnly(selected))));
    const int chosen = pane_->Host().RunMenu(menu, global);
    if (chosen == 0 || selected == nullptr || !rowsSelected || !action->isEnabled())
        return;
    if (chosen == kCmdCloseFile) {
        pane_->Host().PostCommand(kCmdCloseFile);
    } else if (chosen == kCmdRemoveBookmark) {
        // Takes only the document's selected task, while the Delete key takes every selected row.
        if (RemoveBookmarks(*doc_, {selected}))
            AnnounceTasksChanged(this);
    }
}
