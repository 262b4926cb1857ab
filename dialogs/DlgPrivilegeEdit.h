// The privilege edit dialog "権限 - 詳細": a task's list of permitted user
// and group names as plain text, one name per line. The caller fills the
// list and reads it back after OK; Cancel leaves it as given.
#pragma once

#include "model/UserNameList.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class CDlgPrivilegeEdit : public QDialog {
public:
    explicit CDlgPrivilegeEdit(QWidget* parent = nullptr);

    // Before the dialog is shown: the names (the mode is carried unchanged).
    void SetList(const UserNameList& list);
    // After OK: the names of the text, each once, in the order of their first
    // line; blanks kept.
    const UserNameList& List() const { return list_; }

    QPlainTextEdit* Edit() const { return edit_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* HelpButton() const { return help_; }

    void accept() override;

private:
    UserNameList list_;
    QPlainTextEdit* edit_;
    QPushButton* ok_;
    QPushButton* help_;
};
