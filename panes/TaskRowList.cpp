/*
 * Keeps rows of a text and a task behind a vertical scroll bar that counts in pixels, and paints
 * the visible ones through the derived class's PaintRow. Row rectangles, hit tests, scrolling and
 * paging all rest on RowHeight and the bar's value. Adding or clearing rows and resizing go
 * through UpdateScrollRange, which does nothing while redraw is off. Tasks are held as plain
 * pointers and are not owned.
 */
#include "panes/TaskRowList.h"

#include "view/ChartCellRender.h"
#include "view/ColorScheme.h"
#include "view/SharedChartObjects.h"
#include "view/SharedFonts.h"

#include "document/VornDoc.h"
#include "model/Task.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr uint32_t kSelectedRowFlags = 0x301800;
constexpr uint32_t kFocusedViewFlag = 0x4000;

// Red sits in the lowest byte: 0x10000FF gives red 255, green 0, blue 0, and the mark above bit 23
// drops out.
QColor FromRgb(uint32_t rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

// A task colour is set above 0xFFFFFF and in force while colours apply to
// ended tasks too or the task is not ended.
bool ColorInForce(const CTask* task, uint32_t color)
{
    return color > 0xFFFFFF && (!task->color_active || task->IsNotEnded());
}

uint32_t PriorityColor(TaskPriority priority)
{
    int slot = kColorTaskNameB;
    switch (priority) {
    case 2: slot = kColorTaskNameS; break;
    case 1: slot = kColorTaskNameA; break;
    case -1: slot = kColorTaskNameC; break;
    case -2: slot = kColorTaskNameD; break;
    default: break;
    }
    return GetColorScheme().GetRawColor(slot, 0);
}

} // namespace

CTaskRowList::CTaskRowList(CVornDoc* doc, QWidget* parent) : QAbstractScrollArea(parent), doc_(doc)
{
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the viewport width, and so the row rectangles, from
    // changing as rows are added.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setAutoFillBackground(true);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    viewport()->setPalette(palette);
}

// ---- rows --------------------------------------------------------------------------------

void CTaskRowList::DeleteAllItems()
{
    items_.clear();
    UpdateScrollRange();
}

void CTaskRowList::InsertItem(const std::wstring& text, CTask* task)
{
    items_.push_back({text, task, false});
    UpdateScrollRange();
}

CTask* CTaskRowList::GetItemTask(int row) const
{
    return row >= 0 && row < GetItemCount() ? items_[static_cast<size_t>(row)].task : nullptr;
}

std::wstring CTaskRowList::GetItemText(int row) const
{
    return row >= 0 && row < GetItemCount() ? items_[static_cast<size_t>(row)].text : std::wstring();
}

// Touches only this row and does not call RowSelectedByUser, so a selection made from code is not
// reported as the user's act.
void CTaskRowList::SetItemSelected(int row, bool selected)
{
    if (row < 0 || row >= GetItemCount())
        return;
    Item& item = items_[static_cast<size_t>(row)];
    if (item.selected != selected) {
        item.selected = selected;
        if (redraw_)
            viewport()->update(GetItemRect(row));
    }
}

bool CTaskRowList::IsItemSelected(int row) const
{
    return row >= 0 && row < GetItemCount() && items_[static_cast<size_t>(row)].selected;
}

int CTaskRowList::GetSelectedRow() const
{
    for (int row = 0; row < GetItemCount(); ++row)
        if (items_[static_cast<size_t>(row)].selected)
            return row;
    return -1;
}

// The floor of 16 also keeps the divisions by the row height from dividing by zero.
int CTaskRowList::RowHeight() const { return std::max(16, fonts::GetSharedFonts().row_height); }

QRect CTaskRowList::GetItemRect(int row) const
{
    const int h = RowHeight();
    // Viewport coordinates: with height 16 and the bar at 40, row 3 starts at 48 - 40 = 8.
    return QRect(0, row * h - verticalScrollBar()->value(), viewport()->width(), h);
}

int CTaskRowList::RowAt(const QPoint& viewportPos) const
{
    const int row = (viewportPos.y() + verticalScrollBar()->value()) / RowHeight();
    // The sign of y is tested by itself because integer division rounds toward zero: -5 / 16 is 0
    // and would hit the first row.
    return viewportPos.y() >= 0 && row >= 0 && row < GetItemCount() ? row : -1;
}

// Scrolls as little as possible. With rows of 16 in a viewport of 100 and the bar at 0, row 10
// ends at 176, so the bar moves to 76.
void CTaskRowList::EnsureVisible(int row)
{
    if (row < 0 || row >= GetItemCount())
        return;
    const int h = RowHeight();
    const int top = row * h;
    QScrollBar* bar = verticalScrollBar();
    if (top < bar->value())
        bar->setValue(top);
    else if (top + h > bar->value() + viewport()->height())
        bar->setValue(top + h - viewport()->height());
}

void CTaskRowList::SetRedraw(bool on)
{
    redraw_ = on;
    if (on) {
        // Setting the range also pulls the kept position back when the refilled list is shorter.
        UpdateScrollRange();
        viewport()->update();
    }
}

void CTaskRowList::UpdateScrollRange()
{
    // A refill while redraw is off keeps the place: the range follows when
    // redraw is switched on again.
    if (!redraw_)
        return;
    const int h = RowHeight();
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(std::max(h, viewport()->height()));
    bar->setSingleStep(h);
    bar->setRange(0, std::max(0, GetItemCount() * h - viewport()->height()));
}

void CTaskRowList::SelectRowByUser(int row)
{
    if (row < 0 || row >= GetItemCount())
        return;
    // Read before the loop, which marks the row selected.
    const bool newly = !IsItemSelected(row);
    for (int i = 0; i < GetItemCount(); ++i)
        SetItemSelected(i, i == row);
    if (newly)
        RowSelectedByUser(row);
}

void CTaskRowList::PageRows(int direction)
{
    const int count = GetItemCount();
    // With no rows, std::clamp below would get an upper bound of -1, under its lower one.
    if (count == 0)
        return;
    const int h = RowHeight();
    const int page = std::max(1, viewport()->height() / h);
    // Rounds up to skip a row cut off at the top. With rows of 16, a viewport of 100 and the bar
    // at 48, page is 6 and rows 3 to 8 count as visible in a long list: Page Down goes from 5 to
    // 8, and from 8 to 13; Page Up goes from 5 to 3, and from 3 to -2, clamped to 0.
    const int firstVisible = (verticalScrollBar()->value() + h - 1) / h;
    const int lastVisible = std::min(count - 1, firstVisible + page - 1);
    const int row = GetSelectedRow();
    int target = 0;
    if (direction > 0)
        target = row < 0 || row < lastVisible ? lastVisible : row + page - 1;
    else
        target = row < 0 ? 0 : row > firstVisible ? firstVisible : row - (page - 1);
    target = std::clamp(target, 0, count - 1);
    EnsureVisible(target);
    SelectRowByUser(target);
}

// ---- painting ----------------------------------------------------------------------------

CTaskRowList::RowColors CTaskRowList::TaskRowColors(const CTask* task) const
{
    // Background and text are decided apart, so a task with only a background of its own keeps its
    // priority's text colour. The task must not be null.
    RowColors colors;
    colors.background =
        ColorInForce(task, task->bgcolor) ? FromRgb(task->bgcolor) : palette().color(QPalette::Base);
    colors.own_text = ColorInForce(task, task->color);
    colors.text = colors.own_text ? FromRgb(task->color) : FromRgb(PriorityColor(task->priority));
    return colors;
}

bool CTaskRowList::HasSelectedLook(int row, const CTask* task) const
{
    return IsItemSelected(row) || (doc_ != nullptr && task == doc_->GetSelectedTask());
}

void CTaskRowList::PaintSelection(QPainter& painter, const QRect& rect) const
{
    CChartCellRender& render = GetSharedChartRender();
    // The render object is shared, so the row colour is set here before each use.
    render.SetRowColor(0);
    render.DrawCellBackground(&painter, kSelectedRowFlags | (hasFocus() ? kFocusedViewFlag : 0), true,
                              rect.adjusted(1, 0, 0, 0));
}

bool CTaskRowList::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F10 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
            QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(), mapToGlobal(QPoint()));
            contextMenuEvent(&request);
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void CTaskRowList::paintEvent(QPaintEvent*)
{
    if (!redraw_)
        return;
    QPainter painter(viewport());
    painter.setFont(fonts::GetSharedFonts().main);
    // Starts at the row the bar's value falls in, even if it is partly scrolled off: 40 / 16 gives
    // row 2, drawn from -8.
    for (int row = verticalScrollBar()->value() / RowHeight(); row < GetItemCount(); ++row) {
        const QRect rect = GetItemRect(row);
        if (rect.top() >= viewport()->height())
            break;
        PaintRow(painter, rect, row);
    }
}

void CTaskRowList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
}
