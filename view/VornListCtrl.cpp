/*
 * The task list as a scroll area whose vertical unit is one row. It holds the rows' task pointers
 * with their selection, the focused row and the column header, and hands the drawing of each row
 * to its owner. Positions, hit tests and rectangles come from a ListGeometry built from the
 * current state at each call, so there is no cached layout to keep in step. Input, idle passes and
 * application messages change the state or call the owner and then ask for a repaint. Selection in
 * the document and in the list are separate: a selection notice from elsewhere brings the list
 * into line.
 */
#include "view/VornListCtrl.h"

#include "document/VornDoc.h"
#include "foundation/app/AppMessages.h"
#include "foundation/text/TextHelpers.h"
#include "model/ModelHost.h"
#include "view/DlgEditValuePopup.h"
#include "view/PopupHelp.h"
#include "view/PointerPosition.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QWheelEvent>

#include <algorithm>

CVornListCtrl::CVornListCtrl(ListCtrlOwner& owner, CVornDoc* doc, QWidget* parent)
    : QAbstractScrollArea(parent), owner_(owner), doc_(doc)
{
    setObjectName(QStringLiteral("VornListCtrl"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    // Keys reach the list as keys: no input method while it has the focus.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(1);

    // The model has no rows; it exists only to give the header its sections. It must be there
    // before SetHeader, which attaches it.
    header_model_ = std::make_unique<QStandardItemModel>(0, 1);
    header_ = new QHeaderView(Qt::Horizontal, this);
    SetHeader(header_);

    hover_help_ = new CPopupHelp(this);
    hover_help_->SetTextRequest([this](CPopupHelp& help) {
        // Shift or a held space bar silences the help: the text is then empty. The UM_HOVER_HELP
        // message applies the same rule.
        const bool quiet = QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier) || space_down_;
        help.SetHelpText(quiet ? QString() : owner_.GetHoverText());
    });
    // A child of the viewport, so its position is in viewport coordinates and can be shifted by
    // whole rows when the list scrolls.
    editor_ = new CDlgEditValuePopup(viewport());
    editor_->SetDocument(doc_);
    editor_->SetMoveRequest([this](int column, bool next) { OnEditCommit(column, next); });

    clock_.start();
    LoadSettings();
    LoadEditorFont();
}

CVornListCtrl::~CVornListCtrl() = default;

// ---- columns --------------------------------------------------------------------------------

void CVornListCtrl::SetHeader(QHeaderView* header)
{
    if (!header)
        return;
    // A replaced header passes its column widths on. They are read here, while header_ still
    // points to the old one. The constructor passes header_ itself, so there nothing is copied or
    // deleted.
    std::vector<int> widths;
    if (header_ && header_ != header)
        widths = ColumnWidths();
    // Deleted only when control returns to the event loop, so a replacement made while the old
    // header is still handling an event does not destroy it under its own call.
    if (header_ && header_ != header)
        header_->deleteLater();
    header_ = header;
    header_->setParent(this);
    header_->setModel(header_model_.get());
    header_->setSectionsMovable(false);
    header_->setStretchLastSection(false);
    // Lets a column shrink to nothing; SetColumnWidth accepts 0.
    header_->setMinimumSectionSize(0);
    header_->setSectionResizeMode(QHeaderView::Interactive);
    header_->setAttribute(Qt::WA_InputMethodEnabled, false);
    for (size_t i = 0; i < widths.size() && static_cast<int>(i) < header_->count(); ++i)
        header_->resizeSection(static_cast<int>(i), widths[i]);
    // The user cannot drag the chart's right edge. resizeSection still works on a fixed section,
    // which FitChartColumn relies on.
    if (header_->count() > 0)
        header_->setSectionResizeMode(header_->count() - 1, QHeaderView::Fixed);
    // The filter sees presses and releases on the header, from which the end of a column drag is
    // recognised. The resize signal is connected after the widths are restored, so restoring them
    // does not reach the handler.
    header_->viewport()->installEventFilter(this);
    connect(header_, &QHeaderView::sectionResized, this,
            [this](int section, int oldSize, int newSize) { OnHeaderSectionResized(section, oldSize, newSize); });
    header_->show();
    LayoutHeader();
}

void CVornListCtrl::SetColumnCount(int count)
{
    count = std::max(1, count);
    // Read before the model changes. Going from 3 to 5 columns keeps three widths and leaves the
    // two new ones at the header's default; going down drops the surplus. The chart is the last
    // column, so the fixed mode is assigned anew for every index.
    const std::vector<int> widths = ColumnWidths();
    header_model_->setColumnCount(count);
    for (int i = 0; i < count; ++i) {
        header_->setSectionResizeMode(i, i + 1 == count ? QHeaderView::Fixed : QHeaderView::Interactive);
        if (i < static_cast<int>(widths.size()))
            header_->resizeSection(i, widths[i]);
    }
    LayoutHeader();
    viewport()->update();
}

int CVornListCtrl::ColumnCount() const { return header_model_->columnCount(); }

int CVornListCtrl::ColumnWidth(int column) const
{
    if (column < 0 || column >= ColumnCount())
        return 0;
    return header_->sectionSize(column);
}

void CVornListCtrl::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= ColumnCount())
        return;
    header_->resizeSection(column, std::max(0, width));
    viewport()->update();
}

int CVornListCtrl::HeaderHeight() const
{
    // 0 means that no height was set; the header's own size hint then decides.
    return header_height_ > 0 ? header_height_ : header_->sizeHint().height();
}

void CVornListCtrl::SetHeaderHeight(int height)
{
    header_height_ = std::max(0, height);
    LayoutHeader();
}

std::vector<int> CVornListCtrl::ColumnWidths() const
{
    std::vector<int> widths;
    if (!header_ || !header_model_)
        return widths;
    const int count = header_model_->columnCount();
    widths.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        widths.push_back(header_->sectionSize(i));
    return widths;
}

void CVornListCtrl::LayoutHeader()
{
    if (!header_)
        return;
    const int height = HeaderHeight();
    // The margin frees a band above the viewport, and the header is placed in it. The margin has
    // to be set before the viewport's geometry is read, as it moves the viewport. The scroll range
    // follows because the number of visible rows may have changed.
    setViewportMargins(0, height, 0, 0);
    const QRect vp = viewport()->geometry();
    header_->setGeometry(vp.left(), vp.top() - height, vp.width(), height);
    UpdateScrollRange();
}

void CVornListCtrl::FitChartColumn()
{
    const int count = ColumnCount();
    if (count < 1)
        return;
    // Whole days up to the client's right edge, whatever the height (a list
    // not laid out yet, or lower than one row, still has its chart).
    const ListGeometry g = Geometry();
    header_->resizeSection(count - 1, g.FittedChartWidth());
}

int CVornListCtrl::LabelLeft(const CTask* task) { return ListGeometry::LabelLeft(task ? task->GetLevel() : 0); }

// ---- items ----------------------------------------------------------------------------------

void CVornListCtrl::SetItems(std::vector<CTask*> tasks)
{
    items_.clear();
    items_.reserve(tasks.size());
    // A row waiting to be shown survives a refill only if its task is among the new ones.
    // Otherwise the pointer could outlive the task.
    if (pending_visible_ != nullptr && std::find(tasks.begin(), tasks.end(), pending_visible_) == tasks.end())
        pending_visible_ = nullptr;
    for (CTask* task : tasks)
        items_.push_back(Item{task, false});
    // A refill drops selection and focus, and the new items start unselected; the caller sets both
    // again. The pointers are kept as they are and have to stay valid until the next refill.
    focused_ = -1;
    UpdateScrollRange();
    viewport()->update();
}

CTask* CVornListCtrl::ItemTask(int item) const
{
    return item >= 0 && item < ItemCount() ? items_[static_cast<size_t>(item)].task : nullptr;
}

int CVornListCtrl::FindItem(const CTask* task) const
{
    if (!task)
        return -1;
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].task == task)
            return static_cast<int>(i);
    return -1;
}

bool CVornListCtrl::IsItemSelected(int item) const
{
    return item >= 0 && item < ItemCount() && items_[static_cast<size_t>(item)].selected;
}

void CVornListCtrl::SetItemSelected(int item, bool selected)
{
    if (item < 0 || item >= ItemCount() || items_[static_cast<size_t>(item)].selected == selected)
        return;
    items_[static_cast<size_t>(item)].selected = selected;
    viewport()->update(ItemRect(item));
}

void CVornListCtrl::SetFocusedItem(int item)
{
    // -1 is allowed and means no focused row. Both the old and the new row are repainted, since
    // the focus mark moves between them.
    if (item < -1 || item >= ItemCount() || item == focused_)
        return;
    const int old = focused_;
    focused_ = item;
    viewport()->update(ItemRect(old));
    viewport()->update(ItemRect(item));
}

std::vector<int> CVornListCtrl::SelectedItems() const
{
    std::vector<int> out;
    // Row order, so the front element is the topmost selected row; the keyboard menu depends on
    // that.
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].selected)
            out.push_back(static_cast<int>(i));
    return out;
}

int CVornListCtrl::TopIndex() const { return verticalScrollBar()->value(); }

void CVornListCtrl::SetTopIndex(int item) { verticalScrollBar()->setValue(item); }

int CVornListCtrl::VisibleRowCount() const { return Geometry().VisibleRows(); }

void CVornListCtrl::EnsureVisible(int item)
{
    if (item < 0 || item >= ItemCount())
        return;
    if (!isVisible()) {
        // The rows the viewport will show are not known yet.
        pending_visible_ = ItemTask(item);
        return;
    }
    pending_visible_ = nullptr;
    // Scrolls as little as possible: with top row 10 and 20 visible rows, row 35 makes 16 the top,
    // so that it becomes the last visible row. A row already in view moves nothing.
    const int top = TopIndex();
    const int rows = VisibleRowCount();
    if (item < top)
        SetTopIndex(item);
    else if (item >= top + rows)
        SetTopIndex(item - rows + 1);
}

QRect CVornListCtrl::ItemRect(int item) const { return Geometry().ItemRect(item); }

void CVornListCtrl::UpdateScrollRange()
{
    const int rows = VisibleRowCount();
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(rows);
    // The last top row that still fills the page: 50 items and 20 visible rows give 0 to 30. With
    // fewer items than rows the range is 0 to 0.
    bar->setRange(0, std::max(0, ItemCount() - rows));
}

ListGeometry CVornListCtrl::Geometry() const
{
    ListGeometry g;
    g.widths = ColumnWidths();
    g.client_width = viewport()->width();
    g.client_height = viewport()->height();
    // Row height and day width are at least 1, because they are used as divisors, as in
    // paintEvent.
    g.row_height = std::max(1, owner_.GetRowHeight());
    g.day_width = std::max(1, owner_.GetDayWidth());
    g.top_row = verticalScrollBar()->value();
    g.item_count = ItemCount();
    return g;
}

int CVornListCtrl::ItemAt(const QPoint& point) const { return Geometry().ItemAt(point); }
int CVornListCtrl::DayAt(const QPoint& point) const { return Geometry().DayAt(point); }
int CVornListCtrl::ColumnAt(const QPoint& point) const { return Geometry().ColumnAt(point); }

// ---- painting and scrolling -----------------------------------------------------------------

void CVornListCtrl::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const ListGeometry g = Geometry();
    const QRect dirty = event->rect();
    const int rowHeight = g.row_height;
    const int top = g.top_row;
    // One row more than fits whole, for the row cut off at the bottom: 100 pixels at 16 a row hold
    // 6 whole rows, so rows top to top + 6 are drawn.
    const int last = std::min(ItemCount(), top + g.client_height / rowHeight + 1);
    const QColor face = palette().color(QPalette::Button);
    const int total = g.TotalWidth();

    // Below the last row and right of the last column: the face colour.
    const int rowsBottom = std::max(0, (last - top) * rowHeight);
    if (rowsBottom < g.client_height)
        painter.fillRect(QRect(0, rowsBottom, g.client_width, g.client_height - rowsBottom), face);
    // Only as far down as the rows go; the band below them was already filled over the full width.
    if (total < g.client_width)
        painter.fillRect(QRect(total, 0, g.client_width - total, rowsBottom), face);

    // While the value editor is open it may hold the keyboard focus, yet the rows are still drawn
    // as those of a focused list.
    const bool focusedList = hasFocus() || (editor_ && editor_->IsOpen());
    for (int item = top; item < last; ++item) {
        const QRect rect = g.ItemRect(item);
        if (!rect.intersects(dirty))
            continue;
        ListRowPaint row;
        row.painter = &painter;
        row.item = item;
        row.task = items_[static_cast<size_t>(item)].task;
        row.rect = rect;
        row.selected = items_[static_cast<size_t>(item)].selected;
        row.focused = item == focused_;
        row.list_focused = focusedList;
        row.dragging = row_dragging_ && drag_started_;
        row.drag_image = drag_image_;
        row.repaint_all = repaint_all_;
        row.column_tracking = column_tracking_;
        row.hovered_day = hovered_day_;
        owner_.PaintListRow(row);
    }
    repaint_all_ = false;
    // Where the dragged row would land: a line between two rows, or the
    // target row framed.
    const QRect mark = drop_mark_rect_;
    // The dirty area is widened by a pixel above and below, so that a mark on the border of a
    // repainted row is drawn again too.
    if (!mark.isEmpty() && mark.intersects(dirty.adjusted(0, -1, 0, 1))) {
        const QColor colour = palette().color(QPalette::Highlight);
        if (drop_mark_.position == 0) {
            painter.setPen(QPen(colour, 2));
            painter.setBrush(Qt::NoBrush);
            // Inset by one pixel, because a pen 2 wide straddles its line; the frame then stays
            // inside the row.
            painter.drawRect(mark.adjusted(1, 1, -1, -1));
        } else {
            painter.fillRect(mark, colour);
        }
    }
}

void CVornListCtrl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    top_task_ = ItemTask(TopIndex());
    LayoutHeader();
    // The viewport has its size only now when the list was laid out while
    // hidden (the window's first show): the chart fills it.
    FitChartColumn();
    // Last, because it needs the number of visible rows that the new layout gives.
    ShowPendingRow();
}

void CVornListCtrl::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    ShowPendingRow();
}

void CVornListCtrl::ShowPendingRow()
{
    if (pending_visible_ == nullptr || !isVisible())
        return;
    CTask* task = pending_visible_;
    // Cleared first, so that the request is used once. If the task has no row any more, FindItem
    // gives -1 and EnsureVisible does nothing.
    pending_visible_ = nullptr;
    EnsureVisible(FindItem(task));
}

void CVornListCtrl::scrollContentsBy(int dx, int dy)
{
    (void)dx;
    // Nothing is shifted on the screen: the chart cache is reset and the whole viewport is painted
    // again with the new top row.
    hover_help_->Hide();
    owner_.EnableChartCache(false);
    owner_.EnableChartCache(true);
    owner_.ResetChartCache();
    repaint_all_ = true;
    top_task_ = ItemTask(TopIndex());
    // The open editor stays over its cell.
    if (editor_->IsOpen())
        editor_->move(editor_->pos() + QPoint(0, dy * std::max(1, owner_.GetRowHeight())));
    viewport()->update();
}

bool CVornListCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (header_ && watched == header_->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            column_tracking_ = false;
        // Only a press during which a column was resized ends in this call; the flag is set by
        // OnHeaderSectionResized and cleared by the next press.
        if (event->type() == QEvent::MouseButtonRelease && column_tracking_) {
            column_tracking_ = false;
            owner_.OnHeaderTracked(true);
        }
        if (event->type() == QEvent::MouseButtonDblClick && header_->count() > 0) {
            // The chart column's divider is not sized to its contents.
            auto* mouse = static_cast<QMouseEvent*>(event);
            const int last = header_->count() - 1;
            const int edge = header_->sectionViewportPosition(last) + header_->sectionSize(last);
            // Within 4 pixels of the chart's right edge the double click is swallowed: with the
            // edge at 700, x from 696 to 704.
            if (std::abs(mouse->position().toPoint().x() - edge) <= 4)
                return true;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void CVornListCtrl::OnHeaderSectionResized(int section, int oldSize, int newSize)
{
    (void)oldSize;
    (void)newSize;
    // A resize counts as a user's drag only while the left button is down and the section is not
    // the chart. The owner hears false during the drag and true from eventFilter at the release.
    // Other resizes, such as those of FitChartColumn outside a drag, only repaint.
    if (section + 1 < ColumnCount() && QApplication::mouseButtons().testFlag(Qt::LeftButton)) {
        column_tracking_ = true;
        owner_.OnHeaderTracked(false);
    }
    viewport()->update();
}

// ---- the wheel, hover and idle --------------------------------------------------------------

void CVornListCtrl::wheelEvent(QWheelEvent* event)
{
    const bool penDrag = pens_ && pens_->IsPenDragging();
    const bool scrollPen = pens_ && pens_->IsScrollPenDragging();
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    // Some platforms turn a vertical turn with Shift into a horizontal one.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    // The wheel moves the chart in time while the scroll pen drags, or with Shift when neither a
    // pen nor a row is being dragged.
    if (scrollPen || (shift && !penDrag && !row_dragging_)) {
        const int days = wheel_.Add(delta);
        if (days != 0) {
            // Positive days go back in time, the opposite sign to the idle scroll. The day count
            // comes from wheel_.Add and may be 0, in which case the date stays but the event is
            // still used up.
            owner_.SetChartDate(owner_.GetChartDate() - static_cast<double>(days));
            if (doc_)
                doc_->ResetTaskCache();
            viewport()->update();
        }
        event->accept();
        return;
    }
    // Any other pen drag swallows the wheel, so the rows do not move away under the pen.
    if (penDrag) {
        event->accept();
        return;
    }
    hover_help_->Hide();
    owner_.ResetChartCache();
    repaint_all_ = true;
    viewport()->update();
    // One notch towards the user is -120; with 3 lines a notch that gives -3, and subtracting it
    // moves the top row down by 3.
    const int rows = delta / 120 * QApplication::wheelScrollLines();
    if (rows != 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - rows);
    event->accept();
}

void CVornListCtrl::UpdateHover(bool repaintAll)
{
    UpdateHoverAt(viewport()->mapFromGlobal(pointer::GlobalPosition()), repaintAll);
}

void CVornListCtrl::UpdateHoverAt(const QPoint& point, bool repaintAll)
{
    // The hovered day stands still while the editor is open.
    if (editor_->IsOpen())
        return;
    int day = -1;
    // With the main window in the background no day is hovered, so the mark disappears at the next
    // idle pass.
    if (owner_.IsMainWindowActive())
        day = DayAt(point);
    // An unchanged day costs no repaint, which matters because every idle pass comes through here;
    // repaintAll forces one.
    if (day == hovered_day_ && !repaintAll)
        return;
    hovered_day_ = day;
    viewport()->update();
}

void CVornListCtrl::OnIdle()
{
    UpdateHover();
    // Takes the days due by now on the list's own clock, so the scroll follows elapsed time and
    // not the number of idle passes.
    const int days = pending_scroll_.Take(clock_.elapsed());
    if (days != 0) {
        owner_.SetChartDate(owner_.GetChartDate() + static_cast<double>(days));
        viewport()->update();
    }
}

// ---- focus and menus ------------------------------------------------------------------------

void CVornListCtrl::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The header's scale paints its hovered day differently when the list has the focus.
    header_->viewport()->update();
    viewport()->update();
}

void CVornListCtrl::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // The release of the space bar may go to another window once the focus is gone. Left set, the
    // flag would keep the hover help silent.
    space_down_ = false;
    viewport()->update();
}

void CVornListCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    // Mouse menus arrive through the viewport, in its coordinates; the
    // keyboard's point is taken from the selection.
    const bool keyboard = event->reason() == QContextMenuEvent::Keyboard;
    ShowListMenu(event->pos(), keyboard);
}

void CVornListCtrl::ShowListMenu(const QPoint& at, bool fromKeyboard)
{
    QPoint point = at;
    if (fromKeyboard) {
        const std::vector<int> selected = SelectedItems();
        if (selected.empty())
            return;
        const QRect rect = ItemRect(selected.front());
        // The middle of the first column in the topmost selected row, so a keyboard menu is placed
        // over column 0 and takes the task branch below. With nothing selected there is no menu.
        point = QPoint(ColumnWidth(0) / 2, rect.center().y());
    }
    UpdateHover();
    const QPoint global = viewport()->mapToGlobal(point);
    const int column = ColumnAt(point);
    // The last column is the chart, whose menu belongs to the pens and needs no selected task.
    if (column >= 0 && column + 1 == ColumnCount()) {
        if (pens_)
            pens_->ShowChartMenu(*this, global);
        return;
    }
    CTask* task = doc_ ? doc_->GetSelectedTask() : nullptr;
    // The task menus open only over the first column and act on the document's selected task, not
    // on the row at the point.
    if (column != 0 || !task)
        return;
    ListMenu menu = ListMenu::Task;
    // The recycle bin is a file node as well, so it has to be tested before the plain file case,
    // or it would get the file menu.
    if (doc_->IsFileNode(task) && task->type == L"recycler")
        menu = ListMenu::Recycler;
    else if (doc_->IsFileNode(task))
        menu = ListMenu::File;
    const int command = owner_.RunListMenu(menu, global);
    if (command == 0)
        return;
    // These three commands go straight to the main window, without OnListMenuDone or a change
    // notice from here.
    if (command == kCmdNewTask || command == kCmdNewFolder || command == kCmdRename) {
        owner_.SendMainCommand(command);
    } else if (command == kCmdChangeColor) {
        owner_.PostMainCommand(command);
    } else {
        // For the remaining commands the owner is told first that the menu is done, and the change
        // is announced only after the command has been sent.
        owner_.OnListMenuDone();
        owner_.SendMainCommand(command);
        AnnounceTasksChange();
    }
}

// ---- messages -------------------------------------------------------------------------------

void CVornListCtrl::OnTasksModified()
{
    editor_->CloseEdit();
    repaint_all_ = true;
    viewport()->update();
}

intptr_t CVornListCtrl::OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case UM_SELECTION_CHANGED: {
        // An open edit is finished before the list follows the new selection.
        if (editor_->IsOpen())
            editor_->FinishEdit();
        if (!doc_)
            break;
        if (doc_->current_file != last_current_file_) {
            last_current_file_ = doc_->current_file;
            header_->viewport()->update();
        }
        CTask* task = doc_->GetSelectedTask();
        // wParam names the sender. The list's own notice is skipped, because its rows already show
        // that selection; bit 0 of lParam is passed on to SelectFromDocument.
        if (wParam != reinterpret_cast<uintptr_t>(this) && task) {
            // Folders opened here show their rows before the task is looked
            // for among them.
            if (doc_->OpenParent(task)) {
                doc_->ResetTaskCache();
                AnnounceTasksChange();
            }
            SelectFromDocument((lParam & 1) != 0);
        }
        break;
    }
    case UM_TIMER_TICK: {
        // Shift is compared at every tick, so the pen cursor follows the key even when the mouse
        // rests and the list gets no key events.
        const bool shift = QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
        if (shift != last_shift_) {
            last_shift_ = shift;
            UpdatePenCursor(viewport()->mapFromGlobal(QCursor::pos()), QApplication::keyboardModifiers());
        }
        break;
    }
    case UM_SETTINGS_CHANGED:
        LoadSettings();
        LoadEditorFont();
        break;
    case UM_HOVER_HELP: {
        const bool quiet = QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier) || space_down_;
        hover_help_->SetHelpText(quiet ? QString() : owner_.GetHoverText());
        break;
    }
    case UM_IDLE:
        OnIdle();
        break;
    // The same commit as the editor's move request, arriving as a message: the column in wParam,
    // and lParam not 0 for the next flag.
    case kEditCommitMessage:
        OnEditCommit(static_cast<int>(wParam), lParam != 0);
        break;
    default:
        break;
    }
    return 0;
}
