// The move-all dialog "一括移動": moves the planned dates of the tasks in the
// selected folder by a number of days (MoveSelectedFolder), optionally with
// the tasks of subfolders and leaving finished tasks where they are. The
// dialog ends with Accepted after "実行" whatever was moved.
#pragma once

#include "document/MoveAll.h"

#include <QDialog>

#include <optional>
#include <string_view>

class CVornDoc;
class QCheckBox;
class QPushButton;
class QSpinBox;

class CDlgMoveAll : public QDialog {
public:
    // The arrows stop here; a typed count may lie outside.
    static constexpr int kStepLimit = 365;

    // `doc` (may be null: nothing moves) must outlive the dialog.
    explicit CDlgMoveAll(CVornDoc* doc, QWidget* parent = nullptr);

    // The count of the edit: leading blanks and one sign, then digits up to
    // the first other character; 0 without leading digits.
    static int32_t ReadDays(std::wstring_view text);

    QSpinBox* DaysEdit() const { return days_; }
    QCheckBox* SubfolderCheck() const { return subfolders_; }
    QCheckBox* UnfinishedCheck() const { return unfinished_; }
    QPushButton* RunButton() const { return run_; }
    // What "実行" did; nothing before it, or when the count was 0.
    std::optional<MoveAllResult> Result() const { return result_; }

    void accept() override;

private:
    CVornDoc* doc_;
    QSpinBox* days_;
    QCheckBox* subfolders_;
    QCheckBox* unfinished_;
    QPushButton* run_;
    std::optional<MoveAllResult> result_;
};
