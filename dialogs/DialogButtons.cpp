/*
 * Builds the dialogs' shared buttons and connects them, so that a dialog only has to place the
 * returned row in its layout.
 */
#include "dialogs/DialogButtons.h"

#include "panes/HelpTopics.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

QPushButton* MakeHelpButton(const std::wstring& topicPath, QWidget* parent)
{
    auto* button = new QPushButton(QStringLiteral("ヘルプ"), parent);
    button->setObjectName(QStringLiteral("help"));
    // Qt makes buttons in a dialog auto-default, which would let this one take Enter while
    // focused.
    button->setAutoDefault(false);
    // The path is captured by value because the click comes after this call has returned.
    QObject::connect(button, &QPushButton::clicked, button, [topicPath]() { ShowHelpTopic(topicPath); });
    return button;
}

OkCancelHelp MakeOkCancelHelp(QDialog* dialog, const std::wstring& helpTopic)
{
    OkCancelHelp buttons;
    buttons.ok = new QPushButton(QStringLiteral("OK"), dialog);
    buttons.ok->setObjectName(QStringLiteral("ok"));
    buttons.ok->setDefault(true);
    buttons.cancel = new QPushButton(QStringLiteral("キャンセル"), dialog);
    buttons.cancel->setObjectName(QStringLiteral("cancel"));
    buttons.help = MakeHelpButton(helpTopic, dialog);
    QObject::connect(buttons.ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(buttons.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // Has no parent until the caller adds it to a layout.
    buttons.row = new QHBoxLayout;
    buttons.row->addStretch(1);
    buttons.row->addWidget(buttons.ok);
    buttons.row->addWidget(buttons.cancel);
    buttons.row->addWidget(buttons.help);
    return buttons;
}
