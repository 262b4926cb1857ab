/*
 * Lets the user edit a list of names as text: SetList writes list_ into the edit, one name per
 * line, and accept parses the edit back into the same list_, which Cancel therefore leaves
 * untouched.
 */
#include "dialogs/DlgPrivilegeEdit.h"

#include "dialogs/DialogButtons.h"
#include "view/SharedFonts.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CDlgPrivilegeEdit::CDlgPrivilegeEdit(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgPrivilegeEdit"));
    setWindowTitle(QStringLiteral("権限 - 詳細"));
    auto* layout = new QVBoxLayout(this);
    edit_ = new QPlainTextEdit;
    // Unwrapped, so that each line on screen is one name.
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit_->setFont(fonts::GetSharedFonts().main);
    edit_->setMinimumSize(260, 160);
    layout->addWidget(edit_);

    const OkCancelHelp buttons = MakeOkCancelHelp(this, L"::/howto_privilage.htm");
    ok_ = buttons.ok;
    help_ = buttons.help;
    layout->addLayout(buttons.row);
}

void CDlgPrivilegeEdit::SetList(const UserNameList& list)
{
    list_ = list;
    // The edit's own line breaks are LF; the names never end with one.
    QString text = QString::fromStdWString(JoinPrivilegeLines(list_));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    edit_->setPlainText(text);
}

void CDlgPrivilegeEdit::accept()
{
    // Before the base call, which ends the dialog, so the list is ready for whoever reacts to its
    // closing.
    ParsePrivilegeLines(edit_->toPlainText().toStdWString(), list_);
    QDialog::accept();
}
