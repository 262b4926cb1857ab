// The task page "表": the names of the first ten user columns ([Column01] to
// [Column10] "Name") beside the one selected task's user values 1 to 10, in
// a grid of edits. Typing changes the task at once; a burst of typing is
// one undo step (DeferredTaskCommit), committed when the field loses the
// focus, 300 ms after the last change, or before the page reloads. Folders
// and read-only tasks show their values in disabled edits.
#pragma once

#include "panes/DeferredTaskCommit.h"
#include "panes/DetailsPageValues.h"
#include "panes/PropPage.h"

class QLineEdit;

class CPropPageDetails : public CPropPage {
public:
    static constexpr int kDialogId = 5105;

    explicit CPropPageDetails(CVornDoc* doc, QWidget* parent = nullptr);
    ~CPropPageDetails() override;

    // The name edit and the value edit of row k (1 to 10).
    QLineEdit* NameEdit(int k) const { return names_[k - 1]; }
    QLineEdit* ValueEdit(int k) const { return values_[k - 1]; }
    CTask* ShownTask() const { return shown_; }
    DeferredTaskCommit& Deferred() { return deferred_; }

    // Writes the ten values into the shown task (deferred); refused when the
    // selection is no longer the shown task.
    void StoreToTask();

protected:
    void OnModifiedTask(const void* sender) override;
    void OnSelchangeTask(uintptr_t sender) override;
    void OnSettingsChanged() override;
    void UpdatePage() override;

private:
    void LoadColumnNames();
    void SetEditsEnabled(bool enabled);

    QLineEdit* names_[detailspage::kShownValues];
    QLineEdit* values_[detailspage::kShownValues];
    QWidget* grid_;
    CTask* shown_ = nullptr;
    size_t burst_floor_ = 0; // the values' length when the burst of typing began
    bool enabled_ = true;
    DeferredTaskCommit deferred_;
};
