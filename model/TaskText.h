// The text escapes of the task file's escaped attributes (comments, the
// comment of recurring-task rules).
#pragma once

#include <string>

// Backslash doubled, LF as "\n", TAB as "\t", CR dropped.
std::wstring& EscapeTaskText(std::wstring& text);
// The reverse, with line ends normalised to CR LF; a backslash before any
// other character stays.
std::wstring& UnescapeTaskText(std::wstring& text);
