/*
 * Turns a failure code and a printf-style message into the text the user sees, and builds and
 * copies the longer error report. Both box functions format their arguments first, describe the
 * code in their own style, and hand both strings to one helper. That helper fills in the
 * "{ErrorCode}" mark and chooses between the report dialog and a plain message box, depending on
 * whether a main window exists. Text for the clipboard goes through code page 932, because its
 * limit is counted in those bytes.
 */
#include "foundation/app/ErrorBox.h"

#include "foundation/text/Cp932.h"
#include "foundation/text/Cp932Text.h"
#include "foundation/base/LogFile.h"
#include "foundation/text/Numbers.h"
#include "foundation/app/SystemInfo.h"
#include "foundation/app/UiServices.h"
#include "foundation/text/Unicode.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kMaxMessageUnits = 1024;
constexpr size_t kMaxClipboardBytes = 1024;
const wchar_t kErrorCodeMark[] = L"{ErrorCode}";

std::wstring WithoutLineBreaks(const std::wstring& text)
{
    std::wstring out;
    for (wchar_t c : text)
        if (c != L'\r' && c != L'\n')
            out += c;
    return out;
}

// The library returns null for a number it does not know; that becomes an empty string, which each
// caller handles in its own way.
std::wstring SystemDescription(int code)
{
    const char* d = ::strerrordesc_np(code);
    return d ? WideFromUtf8(d) : std::wstring();
}

// The mark is filled in after formatting, so a percent sign in the error text is never read as a
// conversion. It also comes after the cut to 1024 units, so the shown text can be longer than
// that.
void ShowFormatted(const std::wstring& message, const std::wstring& errorText)
{
    bool hasMark = message.find(kErrorCodeMark) != std::wstring::npos;
    std::wstring text = hasMark ? ReplaceErrorCode(message, errorText) : message;
    UiServices* ui = GetUiServices();
    if (ui && ui->HasMainWindow()) {
        std::wstring report = BuildErrorReport(text, GetSystemInfoText(), GetCommandLineText());
        ui->ShowErrorReport(kProductName, text, report);
        return;
    }
    ShowSystemMessageBox(kProductName, text, MsgIcon::Error, MsgButtons::Ok);
}

std::wstring FormatMessage(const wchar_t* format, va_list args)
{
    return Utf16Cut(WFormatV(format, args), kMaxMessageUnits);
}

} // namespace

std::wstring FormatWin32ErrorText(uint32_t code)
{
    return WithoutLineBreaks(SystemDescription(static_cast<int>(code)) + WFormat(L"(%x)", code));
}

std::wstring FormatErrnoText(int errorNumber)
{
    std::wstring d = SystemDescription(errorNumber);
    if (d.empty())
        d = L"Unknown error";
    return WithoutLineBreaks(WFormat(L"%ls (%d)", d.c_str(), errorNumber));
}

std::wstring ReplaceErrorCode(const std::wstring& text, const std::wstring& errorText)
{
    std::wstring out = text;
    const size_t markLength = std::wcslen(kErrorCodeMark);
    size_t pos = 0;
    while ((pos = out.find(kErrorCodeMark, pos)) != std::wstring::npos) {
        out.replace(pos, markLength, errorText);
        // Continues behind the inserted text; an error text that itself contained the mark would
        // otherwise be replaced without end.
        pos += errorText.size();
    }
    return out;
}

void ShowErrorBox(uint32_t code, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring message = FormatMessage(format, args);
    va_end(args);
    ShowFormatted(message, FormatWin32ErrorText(code));
}

void ShowErrnoErrorBox(int errorNumber, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring message = FormatMessage(format, args);
    va_end(args);
    ShowFormatted(message, FormatErrnoText(errorNumber));
}

std::wstring BuildErrorReport(const std::wstring& message, const std::wstring& systemInfo,
                              const std::wstring& commandLine)
{
    const std::wstring dashes(60, L'-');
    std::wstring report = dashes + L"\n" + L"エラーレポート\n" + dashes + L"\n" + message + L"\n" + dashes + L"\n" +
                          systemInfo + L"\n" + commandLine + L"\n" + dashes + L"\n";
    // CR LF pairs are first reduced to LF and then every LF is expanded, so mixed input such as
    // "a\r\nb\nc" gets one CR per line end and not two. A CR without a following LF is kept.
    std::wstring lf;
    for (size_t i = 0; i < report.size(); ++i) {
        if (report[i] == L'\r' && i + 1 < report.size() && report[i + 1] == L'\n')
            continue;
        lf += report[i];
    }
    std::wstring crlf;
    for (wchar_t c : lf) {
        if (c == L'\n')
            crlf += L'\r';
        crlf += c;
    }
    return crlf;
}

int CopyAnsiTextToClipboard(const std::string& text)
{
    UiServices* ui = GetUiServices();
    if (!ui)
        return -2;
    std::string cut = Cp932Cut(text, kMaxClipboardBytes);
    return ui->SetClipboardText(WideFromCp932Bytes(cut)) ? 0 : -2;
}

int CopyErrorReportToClipboard(const std::wstring& report)
{
    return CopyAnsiTextToClipboard(Cp932FromWide(report));
}
