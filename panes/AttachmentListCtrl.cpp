/*
 * Shows the selected task's attachments as a two-column list and turns menu, key, double-click and
 * drag input into calls of the attach commands. Nothing is filled until Init has run; after that
 * Refill rebuilds the rows, each with a pending icon, and SetItemIcon later settles each icon. A
 * row number is also the index into the task's attachments, so the list has to be refilled when
 * they change. The flag dragging_ makes the drop handlers refuse a drag that began here.
 */
#include "panes/AttachmentListCtrl.h"

#include "panes/AttachmentCommands.h"
#include "panes/AttachmentIcons.h"
#include "panes/AttachmentListHost.h"
#include "panes/AutoSaveHold.h"
#include "panes/PageTexts.h"

#include "document/VornDoc.h"
#include "model/AttachmentInfo.h"
#include "model/Task.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QUrl>

namespace {

// The id ties the parts together: it is the key in actions_, the action's data and the case in
// RunCommand, so a new entry needs a case there as well.
struct CommandText {
    int id;
    const char* text;
};
// The context menu in its order.
const CommandText kCommands[] = {
    {attach::kIdAttachAdd, "追加..."},         {attach::kIdAttachDelete, "削除"},
    {attach::kIdAttachUpload, "アップロード"}, {attach::kIdAttachDownload, "ダウンロード"},
    {attach::kIdAttachWriteBack, "編集ファイル更新"},
};

// Sets the wait cursor for the scope.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so nested scopes work as long as each set is matched
    // by one restore.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    // A copy would restore a second time for a single set.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

CAttachmentListCtrl::CAttachmentListCtrl(CVornDoc* doc, QWidget* parent) : QTreeWidget(parent), doc_(doc)
{
    setObjectName(QStringLiteral("list%1").arg(kControlId));
    // The actions are made here rather than in Init, so Action() finds all the menu's ids from the
    // start and UpdateActions can use its results without a null test.
    for (const CommandText& command : kCommands) {
        auto* action = new QAction(QString::fromUtf8(command.text), this);
        action->setData(command.id);
        actions_[command.id] = action;
    }
}

void CAttachmentListCtrl::Init()
{
    setColumnCount(2);
    header()->hide();
    header()->setStretchLastSection(false);
    setColumnWidth(0, 160);
    setColumnWidth(1, 80);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    // Sorting would break the match between row number and attachment index that the commands rely
    // on.
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    // A bar that is always shown keeps the viewport width, and so the name column, from changing
    // with the number of rows.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAcceptDrops(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    // Must be set before FitNameColumn, which does nothing until then.
    ready_ = true;
    FitNameColumn();
    viewport()->update();
}

// Looked up on every call rather than kept, since the selection can change between two events.
CTask* CAttachmentListCtrl::Task() const { return doc_ != nullptr ? doc_->GetSelectedTask() : nullptr; }

void CAttachmentListCtrl::Refill()
{
    if (!ready_)
        return;
    // Painting is held back until the rows are complete.
    setUpdatesEnabled(false);
    clear();
    // Cleared and filled in step with the items, because SetItemIcon and the Shows functions index
    // it by row.
    row_icons_.clear();
    CTask* task = Task();
    // A task that may not take files still has its attachments listed, but the list is disabled.
    setEnabled(task != nullptr && attach::CanEdit(*doc_, task));
    if (task != nullptr) {
        const QIcon pending = PendingAttachmentIcon();
        QList<QTreeWidgetItem*> items;
        for (size_t i = 0; i < task->attachments.size(); ++i) {
            const AttachmentInfo& record = task->attachments[i];
            auto* item = new QTreeWidgetItem;
            item->setText(0, QString::fromStdWString(record.name));
            item->setText(1, QString::fromStdWString(SizeColumnText(record.size)));
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            item->setIcon(0, pending);
            item->setData(0, Qt::UserRole, static_cast<int>(i));
            items.push_back(item);
            row_icons_.push_back(RowIcon::Pending);
        }
        addTopLevelItems(items);
    }
    setUpdatesEnabled(true);
}

// Returns false only when the row does not exist, as can happen when the list was refilled with
// fewer rows in the meantime. A null icon is a valid answer meaning the file is missing, and also
// gives true.
bool CAttachmentListCtrl::SetItemIcon(const QIcon& icon, int row)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (item == nullptr || row < 0 || static_cast<size_t>(row) >= row_icons_.size())
        return false;
    if (!icon.isNull()) {
        item->setIcon(0, icon);
        row_icons_[static_cast<size_t>(row)] = RowIcon::File;
        return true;
    }
    item->setIcon(0, MissingAttachmentIcon());
    row_icons_[static_cast<size_t>(row)] = RowIcon::Missing;
    // The file missing from the store comes from the server when the task
    // file is synchronised.
    CTask* task = Task();
    // The record is checked because the task may have changed since the last Refill. Both flags
    // are false here, whereas the menu's download passes true for both.
    if (task != nullptr && task->GetAttachment(row) != nullptr)
        doc_->ReqTaskAttachmentDownload(row, task, false, false);
    return true;
}

bool CAttachmentListCtrl::ShowsMissingIcon(int row) const
{
    // A row out of range is neither missing nor pending: both queries give false.
    return row >= 0 && static_cast<size_t>(row) < row_icons_.size() &&
           row_icons_[static_cast<size_t>(row)] == RowIcon::Missing;
}

bool CAttachmentListCtrl::ShowsPendingIcon(int row) const
{
    return row >= 0 && static_cast<size_t>(row) < row_icons_.size() &&
           row_icons_[static_cast<size_t>(row)] == RowIcon::Pending;
}

std::vector<int> CAttachmentListCtrl::SelectedRows() const
{
    std::vector<int> rows;
    // Rows come out from top to bottom, whatever the order in which they were selected.
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->isSelected())
            rows.push_back(i);
    return rows;
}

QAction* CAttachmentListCtrl::Action(int id) const
{
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void CAttachmentListCtrl::UpdateActions()
{
    // Upload and download need only a selected row, deleting also needs the right to edit, and
    // adding needs that right alone. Writing back depends on the task's working copies, not on the
    // rows.
    const bool rows = !SelectedRows().empty();
    const bool editable = doc_ != nullptr && attach::CanEdit(*doc_, Task());
    Action(attach::kIdAttachAdd)->setEnabled(editable);
    Action(attach::kIdAttachDelete)->setEnabled(rows && editable);
    Action(attach::kIdAttachUpload)->setEnabled(rows);
    Action(attach::kIdAttachDownload)->setEnabled(rows);
    bool writable = false;
    if (doc_ != nullptr) {
        WaitCursor wait;
        writable = attach::CanWriteBack(*doc_, Task());
    }
    Action(attach::kIdAttachWriteBack)->setEnabled(writable);
}

void CAttachmentListCtrl::RunCommand(int id)
{
    if (doc_ == nullptr)
        return;
    switch (id) {
    case attach::kIdAttachAdd: AddByDialog(); break;
    case attach::kIdAttachDelete: DeleteSelected(); break;
    case attach::kIdAttachUpload: attach::RequestTransfers(*doc_, Task(), SelectedRows(), true); break;
    case attach::kIdAttachDownload: attach::RequestTransfers(*doc_, Task(), SelectedRows(), false); break;
    // Acts on the document's selected tasks; the rows selected in this list play no part.
    case attach::kIdAttachWriteBack: {
        WaitCursor wait;
        attach::WriteBackSelected(*doc_);
        break;
    }
    default: break;
    }
}

void CAttachmentListCtrl::AddByDialog()
{
    if (doc_ == nullptr)
        return;
    CTask* task = Task();
    // Checked before the dialog, so that nobody picks files for a task that cannot take them.
    if (!attach::MayChooseFiles(*doc_, task))
        return;
    const std::vector<std::wstring> paths = GetAttachmentListHost().ChooseFiles(this);
    // Set only after the dialog has closed, so the dialog itself keeps the normal cursor. If
    // another task is selected by now, the chosen files are dropped rather than attached to the
    // wrong one.
    WaitCursor wait;
    // The dialog may have run events: the task is looked up again.
    if (task != Task())
        return;
    attach::AddFiles(*doc_, task, paths);
}

void CAttachmentListCtrl::AddDropped(const std::vector<std::wstring>& paths)
{
    if (doc_ == nullptr)
        return;
    WaitCursor wait;
    // Rights are left to AddDroppedFiles, which looks up the selected task itself.
    attach::AddDroppedFiles(*doc_, paths);
}

void CAttachmentListCtrl::DeleteSelected()
{
    CTask* task = Task();
    const std::vector<int> rows = SelectedRows();
    // Task() copes with a null document, so testing doc_ only here is enough.
    if (doc_ == nullptr || task == nullptr || rows.empty())
        return;
    WaitCursor wait;
    attach::DeleteAttachments(*doc_, task, rows);
}

void CAttachmentListCtrl::OpenSelected()
{
    if (doc_ == nullptr)
        return;
    attach::OpenAttachments(*doc_, Task(), SelectedRows());
}

bool CAttachmentListCtrl::DragSelectedOut()
{
    // Lives until the function returns, and so covers both the making of the copies and the drag
    // itself.
    AutoSaveHold hold;
    const std::vector<std::wstring> paths = attach::MakeDragCopies(Task(), SelectedRows());
    if (paths.empty())
        return false;
    QList<QUrl> urls;
    for (const std::wstring& path : paths)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdWString(path)));
    auto* data = new QMimeData;
    data->setUrls(urls);
    // Set around RunDrag so that the drag and drop handlers called meanwhile can tell the list's
    // own drag from a foreign one.
    dragging_ = true;
    GetAttachmentListHost().RunDrag(this, data);
    dragging_ = false;
    // True means that a drag was run, not that anything accepted it.
    return true;
}

void CAttachmentListCtrl::startDrag(Qt::DropActions supportedActions)
{
    (void)supportedActions;
    // Replaces Qt's own item drag, so that other programs are offered file URLs instead of the
    // view's row data.
    DragSelectedOut();
}

std::vector<std::wstring> CAttachmentListCtrl::LocalFiles(const QMimeData* data)
{
    std::vector<std::wstring> paths;
    if (data == nullptr || !data->hasUrls())
        return paths;
    // URLs that are not local files are left out: a file together with a web link gives one path,
    // and a web link alone gives an empty list, which the handlers refuse.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdWString());
    return paths;
}

void CAttachmentListCtrl::dragEnterEvent(QDragEnterEvent* event)
{
    // The list's own rows are never dropped back on it.
    if (!dragging_ && isEnabled() && !LocalFiles(event->mimeData()).empty()) {
        // Copy is forced whatever the source proposed; accepting a proposed move could lead the
        // source to delete its original files.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

void CAttachmentListCtrl::dragMoveEvent(QDragMoveEvent* event)
{
    // The same test as on entering, repeated because Qt asks again as the pointer moves and the
    // base class would judge by its own items.
    if (!dragging_ && isEnabled() && !LocalFiles(event->mimeData()).empty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

void CAttachmentListCtrl::dropEvent(QDropEvent* event)
{
    const std::vector<std::wstring> paths = LocalFiles(event->mimeData());
    // Refused drops are ignored explicitly, so the source learns that nothing was taken.
    if (dragging_ || paths.empty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    AddDropped(paths);
}

void CAttachmentListCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    // A click outside the rows' area, such as on the scroll bar, gets no menu.
    if (!viewport()->rect().contains(viewport()->mapFromGlobal(event->globalPos())))
        return;
    // The states are computed just before the menu is shown, as the selection or the working
    // copies may have changed since the last time.
    UpdateActions();
    QMenu menu(this);
    for (const CommandText& command : kCommands)
        menu.addAction(Action(command.id));
    QAction* chosen = GetAttachmentListHost().RunMenu(menu, event->globalPos());
    // No action is returned when the menu is dismissed.
    if (chosen != nullptr && chosen->isEnabled())
        RunCommand(chosen->data().toInt());
}

void CAttachmentListCtrl::keyPressEvent(QKeyEvent* event)
{
    // Only the bare key deletes; with a modifier such as Shift it goes to the base class.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        DeleteSelected();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CAttachmentListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class goes first so that the selection is up to date. OpenSelected then opens all
    // selected rows, not just the one hit; a double click on empty space opens nothing.
    QTreeWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && itemAt(event->position().toPoint()) != nullptr)
        OpenSelected();
}

void CAttachmentListCtrl::resizeEvent(QResizeEvent* event)
{
    // The base class goes first, so that the width is taken from the resized view.
    QTreeWidget::resizeEvent(event);
    FitNameColumn();
}

void CAttachmentListCtrl::FitNameColumn()
{
    if (!ready_)
        return;
    // The name column takes what the size column leaves: a viewport of 300 with a size column of
    // 80 gives 220. In a narrow pane kMinNameWidth wins and, with no horizontal bar, the size
    // column is pushed partly out of view.
    const int width = std::max(kMinNameWidth, viewport()->width() - columnWidth(1));
    if (columnWidth(0) != width)
        setColumnWidth(0, width);
}
