#include "dialogs/DlgPrivilegeEdit.h"

#include "dialogs/HelpButton.h"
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
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit_->setFont(fonts::GetSharedFonts().main);
    edit_->setMinimumSize(260, 160);
    layout->addWidget(edit_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ok_ = new QPushButton(QStringLiteral("OK"));
    ok_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"));
    help_ = MakeHelpButton(L"::/howto_privilage.htm");
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    buttons->addWidget(help_);
    layout->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, &CDlgPrivilegeEdit::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgPrivilegeEdit::reject);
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
    ParsePrivilegeLines(edit_->toPlainText().toStdWString(), list_);
    QDialog::accept();
}
