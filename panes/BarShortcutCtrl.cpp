#include "panes/BarShortcutCtrl.h"

#include "panes/BarShortcut.h"
#include "panes/ShortcutEntries.h"

#include "view/ChartCellRender.h"
#include "view/ChartIcons.h"
#include "view/ColorScheme.h"
#include "view/SharedChartObjects.h"
#include "view/SharedFonts.h"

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

constexpr uint32_t kSelectedRowFlags = 0x301800;
constexpr uint32_t kFocusedViewFlag = 0x4000;

QColor FromRgb(uint32_t rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }
uint32_t ToRgb(const QColor& c) { return MakeRgb(c.red(), c.green(), c.blue()); }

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

CBarShortcutCtrl::CBarShortcutCtrl(CVornDoc* doc, CBarShortcut* pane, QWidget* parent)
    : QAbstractScrollArea(parent), doc_(doc), pane_(pane)
{
    setObjectName(QStringLiteral("ShortcutList"));
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setAutoFillBackground(true);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    viewport()->setPalette(palette);
}

void CBarShortcutCtrl::DeleteAllItems()
{
    items_.clear();
    UpdateScrollRange();
}

void CBarShortcutCtrl::InsertItem(const std::wstring& text, CTask* task)
{
    items_.push_back({text, task, false});
    UpdateScrollRange();
}

CTask* CBarShortcutCtrl::GetItemTask(int row) const
{
    return row >= 0 && row < GetItemCount() ? items_[static_cast<size_t>(row)].task : nullptr;
}

void CBarShortcutCtrl::SetItemSelected(int row, bool selected)
{
    if (row < 0 || row >= GetItemCount())
        return;
    if (items_[static_cast<size_t>(row)].selected != selected) {
        items_[static_cast<size_t>(row)].selected = selected;
        viewport()->update(GetItemRect(row));
    }
}

bool CBarShortcutCtrl::IsItemSelected(int row) const
{
    return row >= 0 && row < GetItemCount() && items_[static_cast<size_t>(row)].selected;
}

int CBarShortcutCtrl::GetSelectedRow() const
{
    for (int row = 0; row < GetItemCount(); ++row)
        if (items_[static_cast<size_t>(row)].selected)
            return row;
    return -1;
}

int CBarShortcutCtrl::RowHeight() const { return std::max(16, fonts::GetSharedFonts().row_height); }

QRect CBarShortcutCtrl::GetItemRect(int row) const
{
    const int h = RowHeight();
    return QRect(0, row * h - verticalScrollBar()->value(), viewport()->width(), h);
}

int CBarShortcutCtrl::RowAt(const QPoint& viewportPos) const
{
    const int row = (viewportPos.y() + verticalScrollBar()->value()) / RowHeight();
    return viewportPos.y() >= 0 && row >= 0 && row < GetItemCount() ? row : -1;
}

void CBarShortcutCtrl::SetRedraw(bool on)
{
    redraw_ = on;
    if (on) {
        UpdateScrollRange();
        viewport()->update();
    }
}

void CBarShortcutCtrl::UpdateScrollRange()
{
    const int h = RowHeight();
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(std::max(h, viewport()->height()));
    bar->setSingleStep(h);
    bar->setRange(0, std::max(0, GetItemCount() * h - viewport()->height()));
}

void CBarShortcutCtrl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
}

void CBarShortcutCtrl::paintEvent(QPaintEvent*)
{
    if (!redraw_)
        return;
    QPainter painter(viewport());
    painter.setFont(fonts::GetSharedFonts().main);
    for (int row = verticalScrollBar()->value() / RowHeight(); row < GetItemCount(); ++row) {
        const QRect rect = GetItemRect(row);
        if (rect.top() >= viewport()->height())
            break;
        PaintRow(painter, rect, row);
    }
}

void CBarShortcutCtrl::PaintRow(QPainter& painter, const QRect& rect, int row)
{
    CTask* task = GetItemTask(row);
    if (task == nullptr)
        return;
    painter.save();
    painter.setClipRect(rect);
    const bool selectedLook = IsItemSelected(row) || (doc_ != nullptr && task == doc_->GetSelectedTask());
    const QColor background = ColorInForce(task, task->bgcolor) ? FromRgb(task->bgcolor) : palette().color(QPalette::Base);
    const QColor text = ColorInForce(task, task->color) ? FromRgb(task->color) : FromRgb(PriorityColor(task->priority));
    painter.fillRect(rect, background);
    if (selectedLook) {
        CChartCellRender& render = GetSharedChartRender();
        render.SetRowColor(0);
        render.DrawCellBackground(&painter, kSelectedRowFlags | (hasFocus() ? kFocusedViewFlag : 0), true,
                                  rect.adjusted(1, 0, 0, 0));
    }
    if (doc_ != nullptr)
        DrawChartIcon(ShortcutIconIndex(*doc_, task), painter, 255, rect.left() + 4,
                      rect.top() + (rect.height() - 16) / 2);
    QRect area(rect.left() + 22, rect.top(), rect.width() - 22, rect.height());
    if (mode_ == kShortcutRecent) {
        area.setRight(area.right() - 4);
        painter.save();
        painter.setFont(time_font_);
        const QColor timeColor =
            selectedLook ? text : FromRgb(BlendSchemeColor(0x80000000u | ToRgb(palette().color(QPalette::Base)), ToRgb(text)));
        painter.setPen(timeColor);
        painter.drawText(area, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                         QString::fromStdWString(FormatShortcutTime(task->mt)));
        painter.restore();
        area.setRight(area.right() - 60);
    }
    if (area.width() > 0) {
        painter.setPen(text);
        const QFontMetrics metrics(painter.font());
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         metrics.elidedText(QString::fromStdWString(items_[static_cast<size_t>(row)].text),
                                            Qt::ElideRight, area.width()));
    }
    painter.restore();
}

void CBarShortcutCtrl::SelectRowByUser(int row)
{
    if (row < 0 || row >= GetItemCount())
        return;
    const bool newly = !IsItemSelected(row);
    for (int i = 0; i < GetItemCount(); ++i)
        SetItemSelected(i, i == row);
    if (newly && pane_ != nullptr)
        pane_->OnListItemChanged(row);
}

void CBarShortcutCtrl::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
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
        std::vector<CTask*> tasks;
        for (int row = 0; row < GetItemCount(); ++row)
            if (IsItemSelected(row))
                tasks.push_back(GetItemTask(row));
        if (RemoveBookmarks(*doc_, tasks))
            VornApp::NotifyTasksModified(this, -1);
    }
    int row = GetSelectedRow();
    switch (key) {
    case Qt::Key_Up: SelectRowByUser(row < 0 ? 0 : std::max(0, row - 1)); break;
    case Qt::Key_Down: SelectRowByUser(row < 0 ? 0 : std::min(GetItemCount() - 1, row + 1)); break;
    case Qt::Key_Home: SelectRowByUser(0); break;
    case Qt::Key_End: SelectRowByUser(GetItemCount() - 1); break;
    case Qt::Key_PageUp: verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case Qt::Key_PageDown: verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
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
    action->setEnabled(rowsSelected && (files || (selected != nullptr && !doc_->IsTaskReadOnly(selected))));
    const int chosen = pane_->Host().RunMenu(menu, global);
    if (chosen == 0 || selected == nullptr || !rowsSelected || !action->isEnabled())
        return;
    if (chosen == kCmdCloseFile) {
        pane_->Host().PostCommand(kCmdCloseFile);
    } else if (chosen == kCmdRemoveBookmark) {
        if (RemoveBookmarks(*doc_, {selected}))
            VornApp::NotifyTasksModified(this, -1);
    }
}
