// The task page "添付": the attachment list of the selected task at the
// top and, below it, a preview box (the thumbnail of a picture, else the
// file's 32 × 32 type icon) beside four lines of details of the selected
// attachment (size, creation and modification time, identity). Icons and
// thumbnails come from a reader thread (CAttachmentThumbReader) whose
// results are kept across reloads (64 at most); a kept result that no longer
// matches the store (its file gone or come since) is read anew at the
// reload. While stored files are missing the page looks every two seconds
// whether they arrived and then reloads.
#pragma once

#include "panes/AttachmentThumbReader.h"
#include "panes/PropPage.h"

#include "foundation/base/Guid.h"

#include <memory>
#include <vector>

class CAttachmentListCtrl;
class QLabel;
class QTimer;

class CPropPageAttachment : public CPropPage {
public:
    static constexpr int kDialogId = 5113;
    // Results kept across a reload.
    static constexpr size_t kKeptResults = 64;
    static constexpr int kMissingPollMs = 2000;

    explicit CPropPageAttachment(CVornDoc* doc, QWidget* parent = nullptr);
    ~CPropPageAttachment() override;

    CAttachmentListCtrl* List() const { return list_; }
    CAttachmentThumbReader& Reader() { return *reader_; }
    // The five detail values (size, creation, modification, identity,
    // location; the last is hidden), whole. A value line too narrow for its
    // text shows it cut with "…" at its end and holds the whole text in
    // its tip.
    QString DetailText(int line) const;
    const GUID& CurrentId() const { return current_id_; }
    int MissingCount() const { return missing_count_; }
    QRect PreviewBox() const { return preview_box_; }
    // Applies a reader result (what its notification does).
    void ApplyResult(const GUID& id);
    // One look of the missing-file poll (what the timer does).
    void PollMissing();

protected:
    void OnModifiedTask(const void* sender) override;
    void OnSelchangeTask(uintptr_t sender) override;
    void UpdatePage() override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowDetails();
    // Puts the detail texts into their lines, each fitted to its width.
    void FitDetailLines();
    void Layout();
    int CountMissing() const;
    // The stored file of the task's attachment at the index (for a task in
    // the recycle bin where the bin's record says it stayed); empty when
    // there is none.
    std::wstring StoredPath(CTask* task, int index) const;

    CAttachmentListCtrl* list_;
    std::unique_ptr<CAttachmentThumbReader> reader_;
    QLabel* labels_[5];
    QLabel* values_[5];
    QString details_[5];
    QTimer* timer_;
    bool ready_ = false;
    int missing_count_ = 0;
    QRect preview_box_;
    GUID current_id_ = GUID_NULL;
    std::vector<GUID> row_ids_;
};
