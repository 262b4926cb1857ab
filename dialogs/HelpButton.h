// The dialogs' "ヘルプ" button: a push button that never becomes the default
// button and opens one help topic (through the help host, see
// panes/HelpTopics.h) when clicked.
#pragma once

#include <string>

class QPushButton;
class QWidget;

// A new button owned by `parent` (may be null: the layout that takes it
// reparents it), named "help", opening `topicPath` ("::/howto_flt.htm#flt_dlg"
// or "howto_netsync.htm") when clicked.
QPushButton* MakeHelpButton(const std::wstring& topicPath, QWidget* parent = nullptr);
