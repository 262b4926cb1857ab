// Plain Unicode text on the clipboard, for the rich edit's copy and paste,
// the To-Do list's copy and the document's copy of tasks.
#pragma once

#include <string>

// Puts the text on the clipboard as plain text, replacing what was there;
// false (the clipboard unchanged) when there is no clipboard.
bool CopyTextToClipboard(const std::wstring& text);
// The clipboard's plain text into `text`; false, leaving `text` alone, when
// the clipboard holds no text.
bool GetClipboardText(std::wstring& text);
