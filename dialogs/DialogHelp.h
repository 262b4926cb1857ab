// The Help buttons of the dialogs: a topic path of the help file
// ("::/howto_reservation.htm") opens that page of the program's help folder
// in the browser. Tests install an opener that records the pages.
#pragma once

#include <QUrl>

#include <functional>
#include <string>

// Opens the topic's page when it lies inside the help folder; false when the
// topic names no such page or the opener failed.
bool OpenHelpTopic(const std::wstring& topic);

// Replaces how a resolved page is opened (null: through QDesktopServices).
using HelpPageOpener = std::function<bool(const QUrl&)>;
void SetHelpPageOpener(HelpPageOpener opener);
// Replaces the help folder (empty: the program's own).
void SetHelpFolder(const std::wstring& folder);
