#include "view/VornListCtrl.h"

#include "document/VornDoc.h"
#include "foundation/app/AppMessages.h"
#include "foundation/text/TextHelpers.h"
#include "model/ModelHost.h"
#include "view/DlgEditValuePopup.h"
#include "view/PopupHelp.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QWheelEvent>

#include <algorithm>

namespace {

bool IsFalseText(const std::wstring& text) { return EqualsNoCaseAscii(text, L"false") || text == L"0"; }

int LeadingInt(const std::wstring& text, int def)
{
    if (text.empty())
        return def;
    try {
        return std::stoi(text);
    } catch (...) {
        return def;
    }
}

} // namespace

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

    header_model_ = std::make_unique<QStandardItemModel>(0, 1);
    header_ = new QHeaderView(Qt::Horizontal, this);
    SetHeader(header_);

    hover_help_ = new CPopupHelp(this);
    hover_help_->SetTextRequest([this](CPopupHelp& help) {
        const bool quiet = QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier) || space_down_;
        help.SetHelpText(quiet ? QString() : owner_.GetHoverText());
    });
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
    std::vector<int> widths;
    if (header_ && header_ != header)
        widths = ColumnWidths();
    if (header_ && header_ != header)
        header_->deleteLater();
    header_ = header;
    header_->setParent(this);
    header_->setModel(header_model_.get());
    header_->setSectionsMovable(false);
    header_->setStretchLastSection(false);
    header_->setMinimumSectionSize(0);
    header_->setSectionResizeMode(QHeaderView::Interactive);
    header_->setAttribute(Qt::WA_InputMethodEnabled, false);
    for (size_t i = 0; i < widths.size() && static_cast<int>(i) < header_->count(); ++i)
        header_->resizeSection(static_cast<int>(i), widths[i]);
    if (header_->count() > 0)
        header_->setSectionResizeMode(header_->count() - 1, QHeaderView::Fixed);
    header_->viewport()->installEventFilter(this);
    connect(header_, &QHeaderView::sectionResized, this,
            [this](int section, int oldSize, int newSize) { OnHeaderSectionResized(section, oldSize, newSize); });
    header_->show();
    LayoutHeader();
}

void CVornListCtrl::SetColumnCount(int count)
{
    count = std::max(1, count);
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
    const ListGeometry g = Geometry();
    const int width = std::max(0, g.ChartArea().right() + 1 - g.LeadingWidth());
    header_->resizeSection(count - 1, width);
}

int CVornListCtrl::LabelLeft(const CTask* task) { return task ? std::max(0, task->GetLevel()) * 16 + 40 : 40; }

// ---- items ----------------------------------------------------------------------------------

void CVornListCtrl::SetItems(std::vector<CTask*> tasks)
{
    items_.clear();
    items_.reserve(tasks.size());
    for (CTask* task : tasks)
        items_.push_back(Item{task, false});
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
    bar->setRange(0, std::max(0, ItemCount() - rows));
}

ListGeometry CVornListCtrl::Geometry() const
{
    ListGeometry g;
    g.widths = ColumnWidths();
    g.client_width = viewport()->width();
    g.client_height = viewport()->height();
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
    const int last = std::min(ItemCount(), top + g.client_height / rowHeight + 1);
    const QColor face = palette().color(QPalette::Button);
    const int total = g.TotalWidth();

    // Below the last row and right of the last column: the face colour.
    const int rowsBottom = std::max(0, (last - top) * rowHeight);
    if (rowsBottom < g.client_height)
        painter.fillRect(QRect(0, rowsBottom, g.client_width, g.client_height - rowsBottom), face);
    if (total < g.client_width)
        painter.fillRect(QRect(total, 0, g.client_width - total, rowsBottom), face);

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
}

void CVornListCtrl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    top_task_ = ItemTask(TopIndex());
    LayoutHeader();
}

void CVornListCtrl::scrollContentsBy(int dx, int dy)
{
    (void)dx;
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
        if (event->type() == QEvent::MouseButtonRelease && column_tracking_) {
            column_tracking_ = false;
            owner_.OnHeaderTracked(true);
        }
        if (event->type() == QEvent::MouseButtonDblClick && header_->count() > 0) {
            // The chart column's divider is not sized to its contents.
            auto* mouse = static_cast<QMouseEvent*>(event);
            const int last = header_->count() - 1;
            const int edge = header_->sectionViewportPosition(last) + header_->sectionSize(last);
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
    if (section + 1 < ColumnCount() && QApplication::mouseButtons().testFlag(Qt::LeftButton)) {
        column_tracking_ = true;
        owner_.OnHeaderTracked(false);
    }
    viewport()->update();
}

// ---- the document's selection ---------------------------------------------------------------

void CVornListCtrl::NotifyTasksModified() { VornApp::NotifyTasksModified(this, -1); }

void CVornListCtrl::ClearSelectionByUser()
{
    for (Item& item : items_)
        item.selected = false;
    if (doc_) {
        const bool had = !doc_->selection.empty();
        doc_->ClearSelection();
        if (had)
            VornApp::NotifySelectionChanged(this);
    }
    viewport()->update();
}

void CVornListCtrl::SelectItemByUser(int item, bool extend)
{
    CTask* task = ItemTask(item);
    if (!task)
        return;
    if (editor_->IsOpen())
        editor_->FinishEdit();
    if (!extend) {
        // A plain selection deselects every other item first.
        for (size_t i = 0; i < items_.size(); ++i) {
            if (static_cast<int>(i) == item || !items_[i].selected)
                continue;
            items_[i].selected = false;
            if (doc_ && doc_->RemoveSelectedTask(items_[i].task))
                owner_.QueueSelectionNotice();
        }
    }
    if (!extend && doc_ && !doc_->selection.empty() &&
        !(doc_->selection.size() == 1 && doc_->selection.front() == task)) {
        // Tasks selected outside this list's items (hidden rows) do not stay
        // beside a plain selection.
        ClearSelectionByUser();
    }
    if (!doc_) {
        SetItemSelected(item, true);
        SetFocusedItem(item);
        return;
    }
    const uint32_t version = doc_->selection_version;
    CTask* first = doc_->GetSelectedTask();
    if (first && !doc_->IsSelected(task) && task->parent != first->parent)
        ClearSelectionByUser();
    CTask* fileBefore = doc_->current_file;
    doc_->SelectTask(task);
    if (!doc_->IsSelected(task)) {
        // The document refused it beside the others: it stands alone.
        ClearSelectionByUser();
        doc_->SelectTask(task);
    }
    items_[static_cast<size_t>(item)].selected = doc_->IsSelected(task);
    SetFocusedItem(item);
    if (doc_->current_file != fileBefore)
        NotifyTasksModified();
    if (doc_->selection_version != version)
        owner_.QueueSelectionNotice();
    viewport()->update();
}

void CVornListCtrl::SelectFromDocument(bool scroll)
{
    if (!doc_ || !owner_.IsActiveView())
        return;
    CTask* task = doc_->GetSelectedTask();
    const int focus = FindItem(task);
    if (scroll && focus >= 0)
        EnsureVisible(focus);
    for (Item& item : items_)
        item.selected = item.task && doc_->IsSelected(item.task);
    if (focus >= 0)
        focused_ = focus;
    viewport()->update();
}

void CVornListCtrl::SelectNextFile()
{
    if (!doc_)
        return;
    CTask* next = doc_->GetNextFile();
    if (!next)
        return;
    if (!next->open) {
        next->open = true;
        doc_->ResetTaskCache();
        NotifyTasksModified();
    }
    doc_->ClearSelection();
    doc_->SelectTask(next);
    SelectFromDocument(true);
    VornApp::NotifySelectionChanged(this);
}

// ---- folders and cells ----------------------------------------------------------------------

void CVornListCtrl::ToggleFolder(CTask* task, bool tree)
{
    if (!task || !doc_)
        return;
    if (tree)
        CVornDoc::SetTreeOpen(task, !task->open);
    else
        task->open = !task->open;
    doc_->ResetTaskCache();
    NotifyTasksModified();
}

bool CVornListCtrl::HandleClick(const QPoint& point, Qt::KeyboardModifiers modifiers)
{
    const int item = ItemAt(point);
    CTask* task = ItemTask(item);
    if (!task)
        return false;
    const int column = ColumnAt(point);
    if (column >= 1 && column + 1 < ColumnCount()) {
        BeginCellEdit(column);
        return true;
    }
    if (!task->folder || column != 0)
        return false;
    const bool wide = one_click_open_ && !task->open;
    const QRect box = Geometry().ToggleBox(item, task->GetLevel(), wide);
    if (!box.contains(point))
        return false;
    ToggleFolder(task, modifiers.testFlag(Qt::ShiftModifier));
    toggle_timer_.start();
    return true;
}

bool CVornListCtrl::BeginCellEdit(int column, int direction)
{
    if (!doc_)
        return false;
    CTask* task = doc_->GetSelectedTask();
    const int last = ColumnCount() - 1;
    if (!task || doc_->IsTaskReadOnly(task) || column < 0 || column >= last)
        return false;
    if (direction != 0) {
        direction = direction > 0 ? 1 : -1;
        column += direction;
        while (column >= 0 && column < last && doc_->IsColumnReadOnly(task, doc_->GetVisibleColumn(column)))
            column += direction;
        if (column < 0 || column >= last)
            return false;
    } else if (doc_->IsColumnReadOnly(task, doc_->GetVisibleColumn(column))) {
        return false;
    }
    const int item = FindItem(task);
    if (item < 0)
        return false;
    EnsureVisible(item);
    const QRect cell = Geometry().CellRect(item, column);
    if (cell.isEmpty())
        return false;
    editor_->BeginEdit(task, column, last, doc_->GetVisibleColumn(column), cell);
    return true;
}

void CVornListCtrl::OnEditCommit(int column, bool next) { BeginCellEdit(column, next ? 1 : -1); }

void CVornListCtrl::LoadEditorFont()
{
    const std::wstring face = ModelProfileString(L"Ambient", L"Font", L"ＭＳ ゴシック");
    const int size = LeadingInt(ModelProfileString(L"Ambient", L"FontSize", L"90"), 90);
    editor_->SetEditFont(size, QString::fromStdWString(face));
    hover_help_->SetHelpFont(size, QString::fromStdWString(face));
}

void CVornListCtrl::LoadSettings()
{
    one_click_open_ = !IsFalseText(ModelProfileString(L"Chart", L"OneClickOpen", L"true"));
}

// ---- keys -----------------------------------------------------------------------------------

bool CVornListCtrl::MoveByCtrlKey(int key)
{
    if (!doc_ || doc_->selection.size() != 1)
        return false;
    CTask* task = doc_->selection.front();
    const bool fileNode = doc_->IsFileNode(task);
    CTask* target = nullptr;
    int offset = 0;
    switch (key) {
    case Qt::Key_Left:
        if (fileNode || !doc_->CanLevelUp())
            return false;
        target = task->parent;
        offset = -1;
        break;
    case Qt::Key_Up:
        if (!doc_->CanMoveUp())
            return false;
        if (task->parent)
            for (size_t i = 1; i < task->parent->children.size(); ++i)
                if (task->parent->children[i].get() == task)
                    target = task->parent->children[i - 1].get();
        offset = -1;
        break;
    case Qt::Key_Right:
        if (fileNode || !doc_->CanLevelDown())
            return false;
        for (CTask* next = task->GetNextSibling(); next; next = next->GetNextSibling())
            if (next->folder) {
                target = next;
                break;
            }
        offset = 0;
        break;
    case Qt::Key_Down:
        if (!doc_->CanMoveDown())
            return false;
        target = task->GetNextSibling();
        offset = 1;
        break;
    default:
        return false;
    }
    if (!target || (!fileNode && doc_->IsFileReadOnly(task)))
        return false;
    if (offset == 0 && !target->open)
        target->open = true;
    if (!doc_->MoveTask(target, offset, task)) {
        doc_->DiscardTaskChange();
        return false;
    }
    // Files are reordered without undo.
    if (fileNode)
        doc_->DiscardTaskChange();
    else
        doc_->CommitTaskChange();
    VornApp::NotifyTasksModified(nullptr, -1);
    doc_->ClearSelection();
    doc_->SelectTask(task);
    SelectFromDocument(true);
    return true;
}

void CVornListCtrl::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool shift = mods.testFlag(Qt::ShiftModifier);
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    const bool alt = mods.testFlag(Qt::AltModifier);
    const int key = event->key();
    if (key == Qt::Key_Space)
        space_down_ = true;

    if (ctrl && !shift) {
        MoveByCtrlKey(key);
        return;
    }
    if (shift && !ctrl && !alt) {
        if (key == Qt::Key_Left)
            pending_scroll_.Add(-1);
        else if (key == Qt::Key_Right)
            pending_scroll_.Add(1);
        return;
    }
    CTask* task = doc_ ? doc_->GetSelectedTask() : nullptr;
    if (task) {
        if (key == Qt::Key_Left) {
            if (task->folder && task->open) {
                if (shift)
                    CVornDoc::SetTreeOpen(task, false);
                else
                    task->open = false;
                doc_->ResetTaskCache();
                NotifyTasksModified();
            } else if (!doc_->IsFileNode(task) && task->parent) {
                CTask* parent = task->parent;
                doc_->ClearSelection();
                doc_->SelectTask(parent);
                SelectFromDocument(true);
                VornApp::NotifySelectionChanged(nullptr);
            }
            return;
        }
        if (key == Qt::Key_Right) {
            if (task->folder && !task->open && !task->children.empty()) {
                if (shift)
                    CVornDoc::SetTreeOpen(task, true);
                else
                    task->open = true;
                doc_->ResetTaskCache();
                NotifyTasksModified();
            } else if (doc_->IsFileNode(task) && task->open) {
                if (shift) {
                    CVornDoc::SetTreeOpen(task, true);
                    doc_->ResetTaskCache();
                    NotifyTasksModified();
                }
            } else {
                BeginCellEdit(0);
            }
            return;
        }
        if (key == Qt::Key_Delete) {
            owner_.PostViewCommand(kCmdDeleteToRecycler);
            return;
        }
    } else if (key == Qt::Key_Left || key == Qt::Key_Right) {
        return;
    }
    DefaultKey(event);
}

void CVornListCtrl::DefaultKey(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        owner_.PostViewCommand(kCmdOpenTask);
        return;
    }
    if (key == Qt::Key_F2) {
        // The list never edits its own labels: renaming is the command's.
        owner_.SendMainCommand(kCmdRename);
        return;
    }
    if (ItemCount() == 0)
        return;
    const int rows = VisibleRowCount();
    const int from = focused_;
    int to = from;
    switch (key) {
    case Qt::Key_Up:
        to = from < 0 ? 0 : std::max(0, from - 1);
        break;
    case Qt::Key_Down:
        to = from < 0 ? 0 : std::min(ItemCount() - 1, from + 1);
        break;
    case Qt::Key_Home:
        to = 0;
        break;
    case Qt::Key_End:
        to = ItemCount() - 1;
        break;
    case Qt::Key_PageUp: {
        const int top = TopIndex();
        to = from > top ? top : std::max(0, top - rows + 1);
        if (from < 0)
            to = 0;
        break;
    }
    case Qt::Key_PageDown: {
        const int bottom = std::min(ItemCount() - 1, TopIndex() + rows - 1);
        to = from >= 0 && from < bottom ? bottom : std::min(ItemCount() - 1, std::max(from, 0) + rows - 1);
        break;
    }
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    if (to == from && from >= 0 && IsItemSelected(from))
        return;
    if (event->modifiers().testFlag(Qt::ShiftModifier) && from >= 0) {
        // A range from the focused item, siblings of the newest item only.
        SelectItemByUser(to, true);
        const int step = to > from ? -1 : 1;
        for (int i = to + step; i != from + step; i += step)
            if (ItemTask(i) && ItemTask(to) && ItemTask(i)->parent == ItemTask(to)->parent)
                SelectItemByUser(i, true);
        SetFocusedItem(to);
    } else {
        SelectItemByUser(to, false);
    }
    EnsureVisible(to);
}

void CVornListCtrl::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
        space_down_ = false;
    QAbstractScrollArea::keyReleaseEvent(event);
}

// ---- the mouse ------------------------------------------------------------------------------

void CVornListCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        UpdateHover();
        if (row_dragging_)
            EndRowDrag(point, false);
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    press_point_ = point;
    press_focus_ = ItemTask(focused_);
    press_selection_version_ = doc_ ? doc_->selection_version : 0;
    UpdateHover();

    if (pens_ && DayAt(point) >= 0 && pens_->OnPenPress(*this, point, event->modifiers()))
        return;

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
        return;
    }
    if (mods.testFlag(Qt::ShiftModifier) && focused_ >= 0) {
        const int anchor = focused_;
        for (Item& it : items_)
            it.selected = false;
        if (doc_)
            doc_->ClearSelection();
        SelectItemByUser(item, true);
        const int step = item > anchor ? -1 : 1;
        for (int i = item + step; i != anchor + step; i += step)
            if (ItemTask(i)->parent == ItemTask(item)->parent)
                SelectItemByUser(i, true);
        SetFocusedItem(item);
        owner_.QueueSelectionNotice();
        return;
    }
    CTask* task = ItemTask(item);
    SelectItemByUser(item, false);
    // Selecting may have rebuilt the items (another file became current).
    const int pressed = FindItem(task);
    if (pressed >= 0 && ColumnAt(point) == 0 && doc_ && doc_->CanDragTask(task))
        BeginRowDrag(pressed, point);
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
    UpdateHover();
    if (pens_ && pens_->IsPenDragging()) {
        pens_->OnPenMove(*this, point, event->modifiers());
        return;
    }
    if (row_dragging_)
        MoveRowDrag(point);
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
        viewport()->setCursor(Qt::PointingHandCursor);
        return;
    }
    if (!viewport()->rect().contains(point)) {
        viewport()->setCursor(Qt::ForbiddenCursor);
        return;
    }
    const int item = ItemAt(point);
    CTask* target = ItemTask(item);
    const int position = target ? Geometry().DropPosition(point, item, target->folder) : -2;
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
    if (drag_label_)
        drag_label_->hide();
    const bool started = drag_started_;
    CTask* task = drag_task_;
    row_dragging_ = false;
    drag_started_ = false;
    drag_image_ = false;
    drag_item_ = -1;
    drag_task_ = nullptr;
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
    NotifyTasksModified();
}

void CVornListCtrl::DropOnRow(CTask* task, const QPoint& point)
{
    const int item = ItemAt(point);
    CTask* target = ItemTask(item);
    if (!target || target == task)
        return;
    const int position = Geometry().DropPosition(point, item, target->folder);
    if (position == -2)
        return;
    const bool fileNode = doc_->IsFileNode(task);
    // A file node goes only before or after another file node.
    if (fileNode && (position == 0 || !doc_->IsFileNode(target)))
        return;
    const bool allowed = (doc_->CanDragTask(target) && doc_->CanNewTask(target)) || fileNode;
    if (!allowed || !doc_->MoveTask(target, position, task)) {
        doc_->DiscardTaskChange();
        return;
    }
    if (fileNode)
        doc_->DiscardTaskChange();
    else
        doc_->CommitTaskChange();
    doc_->ClearModifiedTasks();
    doc_->ClearSelection();
    doc_->SelectTask(task);
    NotifyTasksModified();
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

// ---- the wheel, hover and idle --------------------------------------------------------------

void CVornListCtrl::wheelEvent(QWheelEvent* event)
{
    const bool penDrag = pens_ && pens_->IsPenDragging();
    const bool scrollPen = pens_ && pens_->IsScrollPenDragging();
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    // Some platforms turn a vertical turn with Shift into a horizontal one.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (scrollPen || (shift && !penDrag && !row_dragging_)) {
        const int days = wheel_.Add(delta);
        if (days != 0) {
            owner_.SetChartDate(owner_.GetChartDate() - static_cast<double>(days));
            if (doc_)
                doc_->ResetTaskCache();
            viewport()->update();
        }
        event->accept();
        return;
    }
    if (penDrag) {
        event->accept();
        return;
    }
    hover_help_->Hide();
    owner_.ResetChartCache();
    repaint_all_ = true;
    viewport()->update();
    const int rows = delta / 120 * QApplication::wheelScrollLines();
    if (rows != 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - rows);
    event->accept();
}

void CVornListCtrl::UpdateHover(bool repaintAll)
{
    if (editor_->IsOpen())
        return;
    int day = -1;
    if (owner_.IsMainWindowActive())
        day = DayAt(viewport()->mapFromGlobal(QCursor::pos()));
    if (day == hovered_day_ && !repaintAll)
        return;
    hovered_day_ = day;
    viewport()->update();
}

void CVornListCtrl::OnIdle()
{
    UpdateHover();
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
    header_->viewport()->update();
    viewport()->update();
}

void CVornListCtrl::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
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
        point = QPoint(ColumnWidth(0) / 2, rect.center().y());
    }
    UpdateHover();
    const QPoint global = viewport()->mapToGlobal(point);
    const int column = ColumnAt(point);
    if (column >= 0 && column + 1 == ColumnCount()) {
        if (pens_)
            pens_->ShowChartMenu(*this, global);
        return;
    }
    CTask* task = doc_ ? doc_->GetSelectedTask() : nullptr;
    if (column != 0 || !task)
        return;
    ListMenu menu = ListMenu::Task;
    if (doc_->IsFileNode(task) && task->type == L"recycler")
        menu = ListMenu::Recycler;
    else if (doc_->IsFileNode(task))
        menu = ListMenu::File;
    const int command = owner_.RunListMenu(menu, global);
    if (command == 0)
        return;
    if (command == kCmdNewTask || command == kCmdNewFolder || command == kCmdRename) {
        owner_.SendMainCommand(command);
    } else if (command == kCmdChangeColor) {
        owner_.PostMainCommand(command);
    } else {
        owner_.OnListMenuDone();
        owner_.SendMainCommand(command);
        NotifyTasksModified();
    }
}

// ---- messages -------------------------------------------------------------------------------

intptr_t CVornListCtrl::OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case UM_TASKS_MODIFIED:
        editor_->CloseEdit();
        repaint_all_ = true;
        viewport()->update();
        break;
    case UM_SELECTION_CHANGED: {
        if (editor_->IsOpen())
            editor_->FinishEdit();
        if (!doc_)
            break;
        if (doc_->current_file != last_current_file_) {
            last_current_file_ = doc_->current_file;
            header_->viewport()->update();
        }
        CTask* task = doc_->GetSelectedTask();
        if (wParam != reinterpret_cast<uintptr_t>(this) && task) {
            doc_->OpenParent(task);
            SelectFromDocument((lParam & 1) != 0);
        }
        break;
    }
    case UM_TIMER_TICK: {
        const bool shift = QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
        if (shift != last_shift_) {
            last_shift_ = shift;
            if (pens_)
                viewport()->setCursor(pens_->ChooseCursor(*this, viewport()->mapFromGlobal(QCursor::pos()),
                                                          QApplication::keyboardModifiers()));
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
    case kEditCommitMessage:
        OnEditCommit(static_cast<int>(wParam), lParam != 0);
        break;
    default:
        break;
    }
    return 0;
}
