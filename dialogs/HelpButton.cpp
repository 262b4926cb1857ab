/*
 * Builds the help button; its click handler holds a copy of the topic path, so the caller's string
 * need not outlive the call.
 */
#include "dialogs/HelpButton.h"

#include "panes/HelpTopics.h"

#include <QPushButton>

QPushButton* MakeHelpButton(const std::wstring& topicPath, QWidget* parent)
{
    auto* button = new QPushButton(QStringLiteral("ヘルプ"), parent);
    button->setObjectName(QStringLiteral("help"));
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, button, [topicPath]() { ShowHelpTopic(topicPath); });
    return button;
}
