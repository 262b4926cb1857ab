// The task colour dialog "色とアイコンの設定": a task's own text and
// background colours, whether they give way to the default colours once the
// task is finished, and its icon. The caller hands the values in, runs the
// dialog and reads them back after OK; the dialog remembers the colours
// chosen with OK as [Task] "Color" and "BgColor".
#pragma once

#include "dialogs/TaskColorForm.h"

#include <QDialog>

#include <optional>

class CColorBtn;
class QCheckBox;
class QPushButton;

class CDlgTaskColor : public QDialog {
public:
    explicit CDlgTaskColor(QWidget* parent = nullptr);

    // Before the dialog is shown: the task's values; the controls show them.
    void SetValues(const TaskColorValues& values);
    // After OK: the results.
    const TaskColorValues& Values() const { return values_; }
    const TaskColorForm& Form() const { return *form_; }

    QCheckBox* TextCheck() const { return text_check_; }
    QCheckBox* BackgroundCheck() const { return background_check_; }
    QCheckBox* WhileOpenCheck() const { return while_open_check_; }
    CColorBtn* TextButton() const { return text_button_; }
    CColorBtn* BackgroundButton() const { return background_button_; }
    QPushButton* IconButton(int i) const { return icons_[i]; }
    QPushButton* OkButton() const { return ok_; }

    void accept() override;

private:
    void ReadControls();
    void ShowForm();
    void UpdateEnabling();
    void ClickIcon(int n);

    TaskColorValues values_;
    std::optional<TaskColorForm> form_;
    QCheckBox* text_check_;
    QCheckBox* background_check_;
    QCheckBox* while_open_check_;
    CColorBtn* text_button_;
    CColorBtn* background_button_;
    QPushButton* icons_[TaskColorForm::kIconCount];
    QPushButton* ok_;
};
