// The dialogs' common buttons: "ヘルプ", which never becomes the default
// button and opens one help topic (through the help host, see
// panes/HelpTopics.h), and the row "OK", "キャンセル", "ヘルプ" at the right
// of a dialog's bottom edge.
#pragma once

#include <string>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;

// A new button owned by `parent` (may be null: the layout that takes it
// reparents it), named "help", opening `topicPath` ("::/howto_flt.htm#flt_dlg"
// or "howto_netsync.htm") when clicked.
QPushButton* MakeHelpButton(const std::wstring& topicPath, QWidget* parent = nullptr);

struct OkCancelHelp {
    QPushButton* ok = nullptr;     // "ok", the default button, runs accept()
    QPushButton* cancel = nullptr; // "cancel", runs reject()
    QPushButton* help = nullptr;   // "help", opens the topic
    QHBoxLayout* row = nullptr;    // a stretch, then the three; the caller adds it
};

// Makes the three buttons of `dialog`, wired to its (virtual) accept and
// reject, and the row that holds them.
OkCancelHelp MakeOkCancelHelp(QDialog* dialog, const std::wstring& helpTopic);
