#include "view/VornListCtrl.h"

#include "view/ChartMetrics.h"
#include "view/MouseCapture.h"

#include "document/RestrictedEdits.h"
#include "document/TaskOrder.h"
#include "document/VornDoc.h"
#include "foundation/app/AppMessages.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

// ---- the mouse ------------------------------------------------------------------------------

void CVornListCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        UpdateHover();
        if (row_dragging_)
            EndRowDrag(point, false);
        // The menu that follows acts on the selection: a row that is not
        // selected becomes the selection first; a press on a row of a
        // multiple selection keeps it.
        const int item = ItemAt(point);
        if (item >= 0 && !IsItemSelected(item) && !(pens_ && pens_->IsPenDragging())) {
            setFocus(Qt::MouseFocusReason);
            CTask* task = ItemTask(item);
            SelectItemByUser(item, false);
            last_selected_ = FindItem(task);
        }
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    refused_drag_ = 0;
    refused_pen_ = false;
    press_point_ = point;
    press_focus_ = ItemTask(focused_);
    press_selection_version_ = doc_ ? doc_->selection_version : 0;
    UpdateHover();

    if (pens_ && DayAt(point) >= 0) {
        if (pens_->OnPenPress(*this, point, event->modifiers()))
            return;
        // A pen that draws, on the chart of a task an owner restriction
        // keeps: the press selects the row, and the release says why its
        // dates stay.
        CTask* drawn = ItemTask(ItemAt(point));
        const int pen = GetChartMetrics().current_pen;
        refused_pen_ = drawn != nullptr && !drawn->folder && doc_ && doc_->IsTaskRestricted(drawn) &&
                       !IsSpaceDown() && pen > kPenScroll && pen <= kPenEraser &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier));
    }

    const int item = ItemAt(point);
    if (item < 0) {
        ClearSelectionByUser();
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (mods.testFlag(Qt::ControlModifier)) {
        if (IsItemSelected(item)) {
            items_[static_cast<size_t>(item)].selected = false;
            if (doc_ && doc_->RemoveSelectedTask(ItemTask(item)))
                owner_.QueueSelectionNotice();
            SetFocusedItem(item);
            viewport()->update();
        } else {
            SelectItemByUser(item, true);
        }
        last_selected_ = item;
        return;
    }
    if (mods.testFlag(Qt::ShiftModifier)) {
        SelectRangeTo(item);
        return;
    }
    CTask* task = ItemTask(item);
    SelectItemByUser(item, false);
    // Selecting may have rebuilt the items (another file became current).
    const int pressed = FindItem(task);
    last_selected_ = pressed;
    // The bin's own row stays among the files; a task leaves the bin by a
    // drag.
    if (pressed >= 0 && ColumnAt(point) == 0 && doc_ && doc_->CanDragTask(task) && task != doc_->GetRecycler())
        BeginRowDrag(pressed, point);
    else if (pressed >= 0 && ColumnAt(point) == 0 && doc_ && doc_->IsTaskRestricted(task))
        refused_drag_ = 1;
    HandleClick(point, mods);
}

void CVornListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    const int item = ItemAt(point);
    CTask* task = ItemTask(item);
    if (!task || !task->folder)
        return;
    // The second click of a click that toggled already.
    if (toggle_timer_.isValid() && toggle_timer_.elapsed() < kToggleDoubleClickMs)
        return;
    ToggleFolder(task, false);
}

void CVornListCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    UpdateHoverAt(point);
    UpdatePenCursor(point, event->modifiers());
    if (pens_ && pens_->IsPenDragging()) {
        pens_->OnPenMove(*this, point, event->modifiers());
        return;
    }
    if (row_dragging_)
        MoveRowDrag(point);
    // Moved as far as a row drag starts (the press's release resets it).
    const int dy = point.y() - press_point_.y();
    if (refused_drag_ == 1 && dy * dy > 63)
        refused_drag_ = 2;
}

void CVornListCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        if (row_dragging_)
            EndRowDrag(point, false);
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (refused_drag_ == 2) {
        // The row stays where it was: said once the button is up.
        refused_drag_ = 0;
        TellRestricted(RestrictedRefusalText(RestrictedEdit::Move));
        return;
    }
    refused_drag_ = 0;
    if (refused_pen_) {
        refused_pen_ = false;
        TellRestricted(RestrictedRefusalText(RestrictedEdit::Change));
        return;
    }
    if (pens_ && pens_->IsPenDragging()) {
        pens_->OnPenRelease(*this, point, event->modifiers());
        return;
    }
    if (row_dragging_)
        EndRowDrag(point, true);
}

void CVornListCtrl::BeginRowDrag(int item, const QPoint& point)
{
    CTask* task = ItemTask(item);
    row_dragging_ = true;
    drag_started_ = false;
    drag_image_ = false;
    drop_on_shortcut_ = false;
    drag_item_ = item;
    drag_task_ = task;
    drag_offset_ = (task ? task->GetLevel() + 1 : 1) * 16;
    press_point_ = point;
    VornApp::BeginMouseCapture(viewport());
}

void CVornListCtrl::UpdatePenCursor(const QPoint& point, Qt::KeyboardModifiers modifiers)
{
    if (pens_ && !row_dragging_)
        viewport()->setCursor(pens_->ChooseCursor(*this, point, modifiers));
}

void CVornListCtrl::MoveRowDrag(const QPoint& point)
{
    if (!drag_started_) {
        const int dy = point.y() - press_point_.y();
        if (dy * dy <= 63)
            return;
        drag_started_ = true;
        ShowDragImage();
    }
    const QPoint global = viewport()->mapToGlobal(point);
    if (drag_label_)
        drag_label_->move(global - QPoint(drag_offset_, std::max(1, owner_.GetRowHeight()) / 2));
    drop_on_shortcut_ = owner_.IsOverShortcutPane(global);
    if (drop_on_shortcut_) {
        SetDropMark(DropMark{});
        viewport()->setCursor(Qt::PointingHandCursor);
        return;
    }
    if (!viewport()->rect().contains(point)) {
        SetDropMark(DropMark{});
        viewport()->setCursor(Qt::ForbiddenCursor);
        return;
    }
    const int item = ItemAt(point);
    CTask* target = ItemTask(item);
    const int position = target ? Geometry().DropPosition(point, item, target->folder) : -2;
    // The rows show where the task would land: a line before or after the
    // target row, or the row framed for "into"; nothing where a drop does
    // nothing.
    SetDropMark(RowDropAt(point, drag_task_));
    if (position == 0)
        viewport()->setCursor(Qt::DragMoveCursor);
    else if (position == -1 || position == 1)
        viewport()->setCursor(Qt::SplitVCursor);
    else
        viewport()->setCursor(Qt::ArrowCursor);
}

void CVornListCtrl::ShowDragImage()
{
    const int item = FindItem(drag_task_);
    const QRect rect = ItemRect(item);
    if (rect.isEmpty())
        return;
    // The row as the view paints it, in drag-image mode, from its label on.
    QPixmap pixmap(rect.size());
    pixmap.fill(Qt::white);
    {
        QPainter painter(&pixmap);
        painter.translate(-rect.topLeft());
        ListRowPaint row;
        row.painter = &painter;
        row.item = item;
        row.task = drag_task_;
        row.rect = rect;
        row.selected = true;
        row.drag_image = true;
        row.repaint_all = true;
        drag_image_ = true;
        owner_.PaintListRow(row);
        drag_image_ = false;
    }
    const int width = std::max(1, std::min(rect.width(), ColumnWidth(0)) - drag_offset_);
    if (!drag_label_) {
        drag_label_ = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
        drag_label_->setObjectName(QStringLiteral("RowDragImage"));
        drag_label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        drag_label_->setWindowOpacity(0.7);
    }
    drag_label_->setPixmap(pixmap.copy(drag_offset_, 0, width, rect.height()));
    drag_label_->resize(width, rect.height());
    drag_label_->show();
}

void CVornListCtrl::EndRowDrag(const QPoint& point, bool drop)
{
    VornApp::EndMouseCapture();
    if (drag_label_)
        drag_label_->hide();
    const bool started = drag_started_;
    CTask* task = drag_task_;
    row_dragging_ = false;
    drag_started_ = false;
    drag_image_ = false;
    drag_item_ = -1;
    drag_task_ = nullptr;
    SetDropMark(DropMark{});
    viewport()->unsetCursor();
    const bool onShortcutPane = drop_on_shortcut_;
    drop_on_shortcut_ = false;
    if (!drop || !started || !task || !doc_)
        return;
    if (onShortcutPane) {
        DropOnShortcutPane(task);
        return;
    }
    DropOnRow(task, point);
}

void CVornListCtrl::DropOnShortcutPane(CTask* task)
{
    if (doc_->IsTaskReadOnly(task) || task->bookmark)
        return;
    doc_->NoteTaskChange(task);
    task->bookmark = true;
    task->SetDirty();
    doc_->CommitTaskChange();
    doc_->ClearModifiedTasks();
    doc_->ClearSelection();
    doc_->SelectTask(task);
    owner_.RefreshShortcutPane();
    AnnounceTasksChange();
}

CVornListCtrl::DropMark CVornListCtrl::RowDropAt(const QPoint& point, CTask* task, bool* refused,
                                                 RestrictedRefusal* restriction) const
{
    DropMark none;
    if (refused != nullptr)
        *refused = false;
    if (restriction != nullptr)
        *restriction = {};
    const int item = ItemAt(point);
    CTask* target = ItemTask(item);
    if (!doc_ || !task || !target || target == task)
        return none;
    const int position = Geometry().DropPosition(point, item, target->folder);
    if (position == -2)
        return none;
    const bool fileNode = doc_->IsFileNode(task);
    // A file node goes only before or after another file node.
    if (fileNode && (position == 0 || !doc_->IsFileNode(target)))
        return none;
    const bool allowed = doc_->CanNewTask(target) || fileNode;
    // A task never goes into its own subtree, and only file nodes stand
    // beside file nodes.
    const CTask* receiver = position != 0 ? target->parent : target;
    const bool topLevel = receiver != nullptr && receiver == doc_->root.get();
    if (!allowed || target->IsDescendantOf(task) || topLevel != fileNode) {
        if (refused != nullptr)
            *refused = true;
        return none;
    }
    // A drop that would leave the task where it stands moves nothing.
    if (MoveLeavesInPlace(task, target, position))
        return none;
    // The owner restrictions of the task and of the folders it leaves and
    // enters (the tasks below it are asked at the drop); the refusal is
    // handed out for the drop to tell.
    if (const RestrictedRefusal refusal = doc_->MoveRestriction(target, position, task, false)) {
        if (refused != nullptr)
            *refused = true;
        if (restriction != nullptr)
            *restriction = refusal;
        return none;
    }
    return DropMark{item, position};
}

QRect CVornListCtrl::DropMarkRect(const DropMark& mark) const
{
    CTask* target = ItemTask(mark.item);
    if (!target || mark.position == -2)
        return {};
    // After an open folder means after all it shows: the line goes under
    // the last row of its subtree, at the folder's own indent.
    int row = mark.item;
    if (mark.position == 1)
        while (ItemTask(row + 1) != nullptr && ItemTask(row + 1)->IsDescendantOf(target))
            ++row;
    return Geometry().DropMarkRect(row, mark.position, LabelLeft(target));
}

void CVornListCtrl::SetDropMark(const DropMark& mark)
{
    if (mark == drop_mark_)
        return;
    const QRect old = drop_mark_rect_;
    drop_mark_ = mark;
    drop_mark_rect_ = DropMarkRect(mark);
    // The frame of "into" is two pixels wide inside the row; a line lies on
    // the edge between two rows.
    viewport()->update(old.adjusted(0, -1, 0, 1));
    viewport()->update(drop_mark_rect_.adjusted(0, -1, 0, 1));
}

void CVornListCtrl::DropOnRow(CTask* task, const QPoint& point)
{
    bool refused = false;
    RestrictedRefusal restriction;
    const DropMark drop = RowDropAt(point, task, &refused, &restriction);
    if (drop.position == -2) {
        if (refused)
            doc_->DiscardTaskChange();
        TellIfRestricted(restriction, RestrictedEdit::Move);
        return;
    }
    CTask* target = ItemTask(drop.item);
    const int position = drop.position;
    const bool fileNode = doc_->IsFileNode(task);
    if (!doc_->MoveTask(target, position, task)) {
        doc_->DiscardTaskChange();
        // A restricted task below the one dropped keeps it in its folder.
        TellIfRestricted(doc_->MoveRestriction(target, position, task), RestrictedEdit::Move);
        return;
    }
    if (fileNode)
        doc_->DiscardTaskChange();
    else
        doc_->CommitTaskChange();
    doc_->ClearModifiedTasks();
    doc_->ClearSelection();
    doc_->SelectTask(task);
    AnnounceTasksChange();
    const int moved = FindItem(task);
    if (moved >= 0) {
        for (Item& it : items_)
            it.selected = false;
        items_[static_cast<size_t>(moved)].selected = true;
        focused_ = moved;
        EnsureVisible(moved);
        viewport()->update();
    }
}
