/*
 * Shows the jobs of the job queue as rows of a tree whose column set depends on the width. The
 * list starts without columns; the first resize that picks a mode builds the columns and fills the
 * rows, and later passes of UpdateRows rewrite what changed. A row is tied to its job by the id in
 * its item data, so rows can be cleared and built again from the queue. The column widths are
 * shared state: SetupColumns measures them, and the resize and FitItem read them.
 */
#include "panes/BarLogListCtrl.h"

#include "panes/TransferLogColumns.h"
#include "panes/TransferLogText.h"
#include "sync/JobQueue.h"

#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>

using namespace transferlog;

namespace {

constexpr int kJobIdRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;

QString HeaderText(LogColumn column)
{
    switch (column) {
    case LogColumn::Item: return QStringLiteral("Item");
    case LogColumn::Size: return QStringLiteral("Size");
    case LogColumn::Direction: return QStringLiteral("Direction");
    case LogColumn::Time: return QStringLiteral("Time");
    case LogColumn::Status: return QStringLiteral("Status");
    }
    return QString();
}

// The six row images: an arrow up (upload) or down (download), outlined
// while queued, filled in colour while running, filled grey once finished.
std::vector<QIcon> MakeImages()
{
    std::vector<QIcon> images;
    for (int i = 0; i < 6; ++i) {
        const bool up = i % 2 == 0;
        // Even indexes point up and odd ones down, and the pair number is the stage: index 3 is a
        // running download (3 % 2 = 1, 3 / 2 = 1). ImageIndex has to count the same way, as
        // UpdateRows indexes this vector with its result.
        const int stage = i / 2; // queued, running, finished
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath arrow;
        if (up) {
            arrow.moveTo(8, 1.5);
            arrow.lineTo(14.5, 8);
            arrow.lineTo(10.5, 8);
            arrow.lineTo(10.5, 14.5);
            arrow.lineTo(5.5, 14.5);
            arrow.lineTo(5.5, 8);
            arrow.lineTo(1.5, 8);
        } else {
            arrow.moveTo(8, 14.5);
            arrow.lineTo(14.5, 8);
            arrow.lineTo(10.5, 8);
            arrow.lineTo(10.5, 1.5);
            arrow.lineTo(5.5, 1.5);
            arrow.lineTo(5.5, 8);
            arrow.lineTo(1.5, 8);
        }
        arrow.closeSubpath();
        const QColor tone = up ? QColor(214, 96, 24) : QColor(32, 112, 200);
        painter.setPen(QPen(stage == 2 ? QColor(112, 112, 112) : tone.darker(130), 1));
        painter.setBrush(stage == 0 ? QColor(Qt::white) : stage == 1 ? tone : QColor(176, 176, 176));
        painter.drawPath(arrow);
        painter.end();
        images.emplace_back(pixmap);
    }
    return images;
}

} // namespace

CBarLogListCtrl::CBarLogListCtrl(CJobQueue* queue, QWidget* parent)
    : QTreeWidget(parent), queue_(queue), mode_(kNoColumns), images_(MakeImages())
{
    setObjectName(QStringLiteral("1299"));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // A scroll bar that is always there keeps the viewport width the same as rows come and go, so
    // the number of rows can't change the column mode.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setIconSize(QSize(16, 16));
    setColumnCount(0);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
}

void CBarLogListCtrl::SetupColumns(const QFont* font)
{
    ColumnWidths& widths = SharedColumnWidths();
    if (font != nullptr) {
        const QFontMetrics metrics(*font);
        // Each sample is a wide text for its column with an X at both ends as padding. The results
        // go to the shared widths, so a later call with a null font reuses them.
        widths.size = metrics.horizontalAdvance(QStringLiteral("X999,999 KBX"));
        widths.direction = metrics.horizontalAdvance(QStringLiteral("XReceive SSL/TLSX"));
        widths.status = metrics.horizontalAdvance(QStringLiteral("XCompleted X"));
        widths.time = metrics.horizontalAdvance(QStringLiteral("X99:99:99X"));
    }
    const int count = ColumnCount(mode_);
    setColumnCount(count);
    QStringList labels;
    for (int i = 0; i < count; ++i)
        labels << HeaderText(ColumnAt(mode_, i));
    setHeaderLabels(labels);
    for (int i = 0; i < count; ++i) {
        switch (ColumnAt(mode_, i)) {
        case LogColumn::Size:
            setColumnWidth(i, widths.size);
            headerItem()->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
            break;
        case LogColumn::Direction: setColumnWidth(i, widths.direction); break;
        case LogColumn::Time: setColumnWidth(i, widths.time); break;
        case LogColumn::Status: setColumnWidth(i, widths.status); break;
        case LogColumn::Item: setColumnWidth(i, kItemWidth); break;
        }
    }
    FitItem();
}

void CBarLogListCtrl::FitItem()
{
    if (columnCount() == 0)
        return;
    // The viewport is the row width: the frame and the scroll bar, which is
    // always shown, are already off.
    const int width = FitItemWidth(viewport()->width(), mode_, SharedColumnWidths());
    if (columnWidth(0) != width)
        setColumnWidth(0, width);
}

QTreeWidgetItem* CBarLogListCtrl::FindRow(int32_t jobId) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = topLevelItem(i);
        if (row->data(0, kJobIdRole).toInt() == jobId)
            return row;
    }
    return nullptr;
}

int CBarLogListCtrl::RowImage(const QTreeWidgetItem* row)
{
    const QVariant image = row->data(0, kImageRole);
    // A row whose job had no image has no value here, and toInt alone would turn that into 0, a
    // real image index.
    return image.isValid() ? image.toInt() : -1;
}

bool CBarLogListCtrl::UpdateRows(uint32_t threshold)
{
    // Before the first size there are no columns: the rows are built with
    // the columns.
    if (queue_ == nullptr || mode_ == kNoColumns)
        return false;
    bool touched = false;
    queue_->Lock();
    // Clearing loses no job that is still in the queue: a job without a row is written below
    // whatever its sequence.
    if (topLevelItemCount() > kRowLimit)
        clear();
    // Status is taken to be the last column of the mode. The positions below are negative when the
    // mode leaves that column out.
    const int statusColumn = columnCount() - 1;
    const int sizeColumn = ColumnIndex(mode_, LogColumn::Size);
    const int directionColumn = ColumnIndex(mode_, LogColumn::Direction);
    const int timeColumn = ColumnIndex(mode_, LogColumn::Time);
    for (const CJobInfo& job : queue_->Entries()) {
        QTreeWidgetItem* row = FindRow(job.job_id);
        // With a threshold of 12, a listed job at sequence 11 is skipped and one at 12 is written
        // again.
        if (row != nullptr && static_cast<uint32_t>(job.sequence) < threshold)
            continue;
        touched = true;
        const bool added = row == nullptr;
        if (added) {
            row = new QTreeWidgetItem();
            row->setData(0, kJobIdRole, job.job_id);
            if (sizeColumn >= 0)
                row->setTextAlignment(sizeColumn, Qt::AlignRight | Qt::AlignVCenter);
        }
        row->setText(0, QString::fromStdWString(job.name));
        const int image = ImageIndex(job);
        if (image >= 0) {
            row->setIcon(0, images_[static_cast<size_t>(image)]);
            row->setData(0, kImageRole, image);
        }
        if (directionColumn >= 0) {
            row->setText(directionColumn, QString::fromStdWString(DirectionText(job)));
            const std::wstring size = SizeText(job);
            if (!size.empty())
                row->setText(sizeColumn, QString::fromStdWString(size));
        }
        if (timeColumn >= 0)
            row->setText(timeColumn, QString::fromStdWString(TimeText(job)));
        row->setText(statusColumn, QString::fromStdWString(StatusText(job)));
        // Done only after the final status text is in the row, and still under the lock.
        if (job.state == kJobCompleted)
            queue_->MarkShown(job.job_id);
        if (added) {
            // scrollToItem needs an item that is already in the tree, so the row is added first.
            addTopLevelItem(row);
            scrollToItem(row);
        }
    }
    queue_->Unlock();
    return touched;
}

void CBarLogListCtrl::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    // The resize event of a scroll area carries the viewport's size, so the scroll bar is not part
    // of this width.
    const int mode = ChooseColumnMode(event->size().width(), SharedColumnWidths());
    if (mode != mode_) {
        // The order matters: the old rows go first, SetupColumns and UpdateRows both read mode_,
        // and the rows need the new columns. A threshold of 0 skips no job, since no unsigned
        // sequence is below it.
        clear();
        mode_ = mode;
        SetupColumns(nullptr);
        UpdateRows(0);
    }
    FitItem();
}
