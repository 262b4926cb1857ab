/*
 * Shows the selected task's attachments and the details and preview of one of them. A reload
 * refills the list, takes icons from the reader's kept results where they still match the store,
 * and requests the others; each answer comes back by id and updates its row and, if current, the
 * preview. Selecting a row fills the detail texts and sets the id that painting looks up. A timer
 * compares the number of missing files with the one found at the last reload.
 */
#include "panes/PropPageAttachment.h"

#include "foundation/io/FileApi.h"
#include "panes/AttachmentIcons.h"
#include "panes/AttachmentListCtrl.h"
#include "panes/PageTexts.h"

#include "document/AttachmentPaths.h"
#include "document/AttachmentStore.h"
#include "document/VornDoc.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Unicode.h"
#include "model/AttachmentInfo.h"
#include "model/Task.h"

#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>


namespace {

const char* const kLabels[5] = {"サイズ:", "作成日時:", "更新日時:", "識別番号:", "場所:"};
// The detail lines start at the preview box's top.
constexpr int kPreviewWidth = 85;
constexpr int kDetailLeft = 89;
constexpr int kLabelWidth = 70;
constexpr int kLineHeight = 16;
constexpr int kBottomArea = 66;

// Whether the stored file is there as the thumbnail reader finds it: a
// regular file reached through no link in the store.
bool StoredFileExists(const std::wstring& path)
{
    if (path.empty())
        return false;
    // Opening the file is the test itself; the descriptor is closed at once and nothing is read.
    const int fd = OpenStoredAttachmentFile(path);
    if (fd < 0)
        return false;
    vt::CloseFile(fd);
    return true;
}

} // namespace

CPropPageAttachment::CPropPageAttachment(CVornDoc* doc, QWidget* parent)
    : CPropPage(kDialogId, QSize(240, 320), doc, parent),
      list_(new CAttachmentListCtrl(doc, this)),
      reader_(std::make_unique<CAttachmentThumbReader>()),
      timer_(new QTimer(this))
{
    reader_->Start(this, [this](const GUID& id) { ApplyResult(id); });
    list_->Init();
    for (int i = 0; i < 5; ++i) {
        labels_[i] = new QLabel(QString::fromUtf8(kLabels[i]), this);
        labels_[i]->setObjectName(QStringLiteral("label%1").arg(1310 + i));
        values_[i] = new QLabel(this);
        values_[i]->setObjectName(QStringLiteral("value%1").arg(1315 + i));
        values_[i]->setTextFormat(Qt::PlainText);
    }
    // The fifth line stays hidden, but its text is still filled and DetailText(4) returns it.
    labels_[4]->hide();
    values_[4]->hide();
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { ShowDetails(); });
    timer_->setInterval(kMissingPollMs);
    connect(timer_, &QTimer::timeout, this, [this] { PollMissing(); });
    timer_->start();
    // Layout, UpdatePage and ShowDetails return at once until this is set, because they use the
    // labels and the list created above.
    ready_ = true;
    resize(TemplateSize());
    // The base constructor has already given the page this size, and Qt holds back a hidden
    // widget's resize event until it is shown, so the first layout is made directly.
    Layout();
}

CPropPageAttachment::~CPropPageAttachment()
{
    timer_->stop();
    // The worker has ended when Stop returns: no notification reaches a
    // page that is going away, and its results are released with it.
    reader_->Stop();
    reader_.reset();
}

void CPropPageAttachment::OnModifiedTask(const void* sender)
{
    (void)sender;
    RefreshOrMarkStale();
}

void CPropPageAttachment::OnSelchangeTask(uintptr_t sender)
{
    (void)sender;
    RefreshOrMarkStale();
}

// Opens every stored file of the task once per call; an attachment without a path counts as
// missing too.
int CPropPageAttachment::CountMissing() const
{
    CTask* task = SelectedTask();
    if (task == nullptr)
        return 0;
    int missing = 0;
    for (int i = 0; i < static_cast<int>(task->attachments.size()); ++i) {
        if (!StoredFileExists(StoredPath(task, i)))
            ++missing;
    }
    return missing;
}

std::wstring CPropPageAttachment::StoredPath(CTask* task, int index) const
{
    const AttachmentInfo* record = task != nullptr ? task->GetAttachment(index) : nullptr;
    // A task in ごみ箱 finds its stored files where the bin's record says
    // they stayed.
    return record != nullptr && Document() != nullptr ? Document()->StoredSourcePath(task, *record) : std::wstring();
}

void CPropPageAttachment::UpdatePage()
{
    if (!ready_)
        return;
    list_->Refill();
    // ShowDetails sets this id but does not clear it. Without the reset, a task without
    // attachments would keep the former attachment's preview.
    current_id_ = GUID_NULL;
    CTask* task = SelectedTask();
    row_ids_.clear();
    if (task != nullptr) {
        reader_->Trim(kKeptResults);
        for (int i = 0; i < static_cast<int>(task->attachments.size()); ++i) {
            const GUID id = task->attachments[static_cast<size_t>(i)].id;
            // Row, attachment index and position in this vector are the same number, which lets
            // ApplyResult find the row of an id.
            row_ids_.push_back(id);
            const std::wstring path = StoredPath(task, i);
            AttachmentThumbResult result;
            // A kept result tells of the store as it was when it was read:
            // a file gone since (or come since) is read anew, so that
            // neither its icon nor its picture outlives it.
            if (reader_->GetResult(id, result) && result.exists == StoredFileExists(path)) {
                const QIcon icon = FileTypeIcon(result);
                // A matching result may still give no icon; the row is then set without one and
                // asked for again.
                list_->SetItemIcon(icon, i);
                if (icon.isNull())
                    reader_->Request(id, path);
            } else {
                reader_->Request(id, path);
            }
        }
    }
    // The count the next poll compares with; it must belong to the task just loaded.
    missing_count_ = CountMissing();
    if (list_->topLevelItemCount() > 0) {
        list_->setCurrentItem(list_->topLevelItem(0));
        list_->topLevelItem(0)->setSelected(true);
    }
    // Needed for an empty list as well, where it blanks the details of the task shown before.
    ShowDetails();
}

// A result can arrive after the list has changed, so its row is looked up by id; an id no longer
// listed changes no icon.
void CPropPageAttachment::ApplyResult(const GUID& id)
{
    for (size_t row = 0; row < row_ids_.size(); ++row) {
        if (row_ids_[row] != id)
            continue;
        AttachmentThumbResult result;
        if (reader_->GetResult(id, result))
            list_->SetItemIcon(FileTypeIcon(result), static_cast<int>(row));
        break;
    }
    if (id == current_id_ && !preview_box_.isEmpty())
        update(preview_box_);
}

void CPropPageAttachment::PollMissing()
{
    // With nothing missing the poll opens no files, so a file that disappears later is noticed
    // only at the next reload.
    if (missing_count_ == 0)
        return;
    const int now = CountMissing();
    // If two files were missing and one has arrived, 1 differs from 2 and the page reloads; an
    // unchanged count leaves list and selection alone.
    if (now != missing_count_) {
        UpdatePage();
        missing_count_ = now;
    }
}

void CPropPageAttachment::ShowDetails()
{
    if (!ready_)
        return;
    std::wstring texts[5];
    CTask* task = SelectedTask();
    // Only the first selected row is described; with no selection the texts stay empty and the
    // lines are blanked.
    const std::vector<int> rows = list_->SelectedRows();
    if (task != nullptr && list_->topLevelItemCount() > 0 && !rows.empty()) {
        if (const AttachmentInfo* record = task->GetAttachment(rows.front())) {
            texts[0] = SizeDetailText(record->size);
            texts[1] = DateTimeDetailText(record->fc);
            texts[2] = DateTimeDetailText(record->fm);
            texts[3] = IdentityDetailText(record->id, record->origin);
            texts[4] = StoredPath(task, rows.front());
            current_id_ = record->id;
        }
    }
    for (int i = 0; i < 5; ++i)
        details_[i] = QString::fromStdWString(texts[i]);
    FitDetailLines();
    update(preview_box_);
}

void CPropPageAttachment::FitDetailLines()
{
    for (int i = 0; i < 5; ++i) {
        QLabel* value = values_[i];
        // Cutting starts from the whole text in details_, not from the label's own, so a line made
        // wider shows its full text again.
        const QString shown = value->fontMetrics().elidedText(details_[i], Qt::ElideRight, value->width());
        value->setText(shown);
        value->setToolTip(shown == details_[i] ? QString() : details_[i]);
    }
}

QString CPropPageAttachment::DetailText(int line) const
{
    return line >= 0 && line < 5 ? details_[line] : QString();
}

void CPropPageAttachment::resizeEvent(QResizeEvent* event)
{
    CPropPage::resizeEvent(event);
    Layout();
}

void CPropPageAttachment::Layout()
{
    if (!ready_)
        return;
    const int w = width();
    const int h = height();
    // The corner points are inclusive: at 240 × 320 the box runs from (0, 254) to (84, 317), which
    // is 85 × 64. The value lines then start at x = 159 and are 79 wide, and the list ends just
    // above the box.
    preview_box_ = QRect(QPoint(0, h - kBottomArea), QPoint(kPreviewWidth - 1, h - 3));
    for (int r = 0; r < 5; ++r) {
        const int y = h - kBottomArea + kLineHeight * r;
        labels_[r]->setGeometry(kDetailLeft, y, kLabelWidth, kLineHeight);
        values_[r]->setGeometry(kDetailLeft + kLabelWidth, y, std::max(0, w - 2 - kDetailLeft - kLabelWidth),
                                kLineHeight);
    }
    list_->setGeometry(0, 2, std::max(0, w - 2), std::max(0, h - 70));
    list_->verticalScrollBar()->setValue(0);
    FitDetailLines();
}

void CPropPageAttachment::paintEvent(QPaintEvent* event)
{
    CPropPage::paintEvent(event);
    if (preview_box_.isEmpty())
        return;
    QPainter p(this);
    AttachmentThumbResult result;
    // Painting only looks up a kept result and requests none; until one is there just the frame is
    // drawn, and ApplyResult repaints the box when it comes.
    if (!IsNullGuid(current_id_) && reader_->GetResult(current_id_, result)) {
        const QRect box = preview_box_;
        if (!result.thumbnail.isNull()) {
            const QSize size = result.thumbnail.size();
            p.drawImage(box.left() + (box.width() - size.width()) / 2, box.top() + (box.height() - size.height()) / 2,
                        result.thumbnail);
        } else {
            const QIcon icon = FileTypeIcon(result);
            if (!icon.isNull())
                p.drawPixmap(box.left() + (box.width() - 32) / 2, box.top() + (box.height() - 32) / 2,
                             icon.pixmap(32, 32));
        }
    }
    p.setPen(palette().color(QPalette::Mid));
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and bottom edges one pixel outside the rectangle it is
    // given, so the frame is shrunk by one to stay inside the area that update(preview_box_)
    // repaints.
    p.drawRect(preview_box_.adjusted(0, 0, -1, -1));
}
