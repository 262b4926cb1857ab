/*
 * Shows rules as flat rows that it paints itself, and turns a drag within the list into a request
 * to its owner. Each item keeps the address of the owner's row, so the list must be refilled
 * before such a row goes away. A drag runs from startDrag through dropEvent to DropAt, which calls
 * the move handler; the view never reorders its own items. While the drag lasts, dragging_ makes
 * drawRow leave out the selection and focus marks.
 */
#include "dialogs/DlgDayValueList.h"

#include "document/DocumentHost.h"
#include "view/ChartCellFlags.h"
#include "view/ChartCellRender.h"
#include "view/SharedChartObjects.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

// Item data of column 0: the address of the DayValueRow, stored as an integer.
constexpr int kRowRole = Qt::UserRole + 1;

// Rows at least kMinRowHeight pixels high.
class RowHeightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only the height matters here: drawRow paints the texts without the delegate.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), CDlgDayValueList::kMinRowHeight));
        return size;
    }
};

} // namespace

CDlgDayValueList::CDlgDayValueList(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(4);
    setHeaderLabels({QStringLiteral("優先度"), QStringLiteral("名前"), QStringLiteral("値"), QStringLiteral("条件")});
    for (int c = 0; c < 4; ++c)
        headerItem()->setTextAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
    header()->setSectionsClickable(false);
    // FitColumns sets the width of the last column, so the header must not stretch it as well.
    header()->setStretchLastSection(false);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // A view does not take ownership of its delegate; the list is passed as parent so that it
    // deletes it.
    setItemDelegate(new RowHeightDelegate(this));
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setColumnWidth(0, 60);
    setColumnWidth(1, 120);
    setColumnWidth(2, 40);
    FitColumns();
}

DayValueRow* CDlgDayValueList::RowOf(const QTreeWidgetItem* item)
{
    return item ? reinterpret_cast<DayValueRow*>(item->data(0, kRowRole).value<quintptr>()) : nullptr;
}

QTreeWidgetItem* CDlgDayValueList::AddRow(DayValueRow* row, const QStringList& texts)
{
    auto* item = new QTreeWidgetItem(texts);
    item->setData(0, kRowRole, QVariant::fromValue(reinterpret_cast<quintptr>(row)));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
    addTopLevelItem(item);
    return item;
}

void CDlgDayValueList::FitColumns()
{
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // 221 covers the three fixed columns (60 + 120 + 40) and one pixel more. The scroll bar's
    // width is kept free even while no bar is shown. A viewport of 500 with a bar of 16 gives 500
    // - 16 - 1 - 221 = 262; a narrow one stops at 0.
    setColumnWidth(3, std::max(0, viewport()->width() - scrollBar - 1 - 221));
}

void CDlgDayValueList::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    FitColumns();
}

void CDlgDayValueList::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QTreeWidgetItem* item = itemFromIndex(index);
    if (!item)
        return;
    const bool focused = currentIndex().row() == index.row() && currentIndex().isValid();
    const bool selected = item->isSelected();
    ChartCellFlags flags = 0;
    bool lines = true;
    if (!dragging_ && (focused || selected)) {
        flags = CCF_SELECTED | CCF_FRAME | CCF_FRAME_LEFT | CCF_FRAME_RIGHT;
        if (hasFocus())
            flags |= CCF_FOCUSED;
        // A row that is selected but not focused is drawn without lines; the focused row and plain
        // rows have them.
        lines = focused;
    }
    CChartCellRender& render = GetSharedChartRender();
    render.SetRowColor(0);
    // The background spans the viewport and stays put, while the texts below shift with horizontal
    // scrolling.
    const QRect rowRect(0, option.rect.top(), viewport()->width(), option.rect.height());
    render.DrawCellBackground(painter, flags, lines, rowRect);

    painter->save();
    painter->setPen(palette().color(QPalette::Text));
    int x = -horizontalOffset();
    for (int c = 0; c < columnCount(); ++c) {
        const int w = columnWidth(c);
        const QRect cell = QRect(x, option.rect.top(), w, option.rect.height()).adjusted(4, 0, -4, 0);
        const Qt::Alignment align = (c == 0 || c == 2) ? Qt::AlignHCenter : Qt::AlignLeft;
        painter->drawText(cell, align | Qt::AlignVCenter | Qt::TextSingleLine, item->text(c));
        x += w;
    }
    painter->restore();
}

void CDlgDayValueList::startDrag(Qt::DropActions actions)
{
    if (!currentItem())
        return;
    // The base call blocks until the drop is done, so dropEvent and the owner's move run while
    // dragging_ is still true. The flag and the save timer must both be set back afterwards, so no
    // return may come in between.
    dragging_ = true;
    GetDocumentHost()->ResetTimerForSave(false);
    QTreeWidget::startDrag(actions);
    dragging_ = false;
    GetDocumentHost()->ResetTimerForSave(true);
    viewport()->update();
}

void CDlgDayValueList::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->source() == this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void CDlgDayValueList::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->source() == this)
        event->acceptProposedAction();
    else
        event->ignore();
}

// The ignored drop action matters after the drop: Qt's startDrag removes the selected rows itself
// when a drag ends as a move.
void CDlgDayValueList::dropEvent(QDropEvent* event)
{
    if (event->source() != this) {
        event->ignore();
        return;
    }
    // The items are not moved by the view: the owner moves the rows and
    // fills the list again.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    DropAt(event->position().toPoint());
}

bool CDlgDayValueList::DropAt(const QPoint& point)
{
    QTreeWidgetItem* item = itemAt(point);
    if (!item || !move_)
        return false;
    // The item is not used after this call, since the handler may refill the list and delete it.
    // True means the handler was called, not that a rule moved.
    move_(indexOfTopLevelItem(item), true);
    return true;
}
