// Error boxes for failures that carry a system error code or a run-time
// library error number. System error codes here are errno values as well.
#pragma once

#include "foundation/app/UiServices.h"

#include <cstdint>
#include <string>

// Formats the message (printf-style, wide; at most 1024 UTF-16 units), puts
// FormatWin32ErrorText(code) in place of every "{ErrorCode}" and shows it: in
// the error report dialog when the main window exists, otherwise in a message
// box titled with the product name with the error icon and an OK button.
// Without installed UI services the text goes to stderr and the trace log.
void ShowErrorBox(uint32_t code, const wchar_t* format, ...);
// The same with FormatErrnoText(errorNumber).
void ShowErrnoErrorBox(int errorNumber, const wchar_t* format, ...);

// The system's description of the code followed by the code in lower-case
// hexadecimal in parentheses ("Permission denied(d)"); an empty description
// when the system has none. CR and LF removed.
std::wstring FormatWin32ErrorText(uint32_t code);
// The run-time library's description and the number: "%s (%d)".
std::wstring FormatErrnoText(int errorNumber);

// Replaces every "{ErrorCode}" in the text.
std::wstring ReplaceErrorCode(const std::wstring& text, const std::wstring& errorText);

// The error report of the dialog: the frame of dashed lines, the message, the
// long system text and the command line, with CR LF line ends throughout.
std::wstring BuildErrorReport(const std::wstring& message, const std::wstring& systemInfo,
                              const std::wstring& commandLine);

// At most the first 1024 bytes of the narrow (code page 932) text, never
// splitting a double-byte character, put on the clipboard as plain text.
// 0 on success, -2 when the clipboard cannot be opened (no UI services).
int CopyAnsiTextToClipboard(const std::string& text);
// The copy button of the report dialog: the report in code page 932 through
// CopyAnsiTextToClipboard.
int CopyErrorReportToClipboard(const std::wstring& report);
