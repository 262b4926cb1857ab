/*
 * Settles each message box at once from its button set alone, so a caller is not held up by a
 * modal box. Boxes and error reports end as one note, written to stderr in UTF-8 and to the log,
 * if there is one, in code page 932.
 */
#include "foundation/app/UnattendedUiServices.h"

#include "foundation/base/LogFile.h"
#include "foundation/text/Cp932.h"
#include "foundation/text/Unicode.h"

#include <cstdio>

namespace {

const char* AnswerName(MsgAnswer answer)
{
    switch (answer) {
    case MsgAnswer::Ok: return "OK";
    case MsgAnswer::Cancel: return "Cancel";
    case MsgAnswer::Abort: return "Abort";
    case MsgAnswer::Retry: return "Retry";
    case MsgAnswer::Ignore: return "Ignore";
    case MsgAnswer::Yes: return "Yes";
    case MsgAnswer::No: return "No";
    }
    return "?";
}

void Note(const char* what, const std::wstring& caption, const std::wstring& text, const char* answer)
{
    std::fprintf(stderr, "%s: %s: %s -> %s\n", what, Utf8FromWide(caption).c_str(), Utf8FromWide(text).c_str(),
                 answer);
    if (app::logfile* log = app::GetAppLog())
        log->write("%s: %s: %s -> %s", what, Cp932FromWide(caption).c_str(), Cp932FromWide(text).c_str(), answer);
}

} // namespace

MsgAnswer UnattendedUiServices::AnswerFor(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OkCancel:
    case MsgButtons::YesNoCancel:
    case MsgButtons::RetryCancel: return MsgAnswer::Cancel;
    case MsgButtons::YesNo: return MsgAnswer::No;
    case MsgButtons::AbortRetryIgnore: return MsgAnswer::Abort;
    // Shares the final return, which also covers a value outside the enumeration.
    case MsgButtons::Ok: break;
    }
    return MsgAnswer::Ok;
}

bool UnattendedUiServices::HasMainWindow() { return previous_ != nullptr && previous_->HasMainWindow(); }

MsgAnswer UnattendedUiServices::MessageBox(const std::wstring& caption, const std::wstring& text, MsgIcon,
                                           MsgButtons buttons, MsgDefault)
{
    // Icon and focus play no part: a YesNo box with the focus on Yes still gets No.
    const MsgAnswer answer = AnswerFor(buttons);
    Note("unanswered box", caption, text, AnswerName(answer));
    return answer;
}

void UnattendedUiServices::ShowErrorReport(const std::wstring& title, const std::wstring& message,
                                           const std::wstring& report)
{
    // The dash fills the answer's place, since a report returns none.
    Note("unshown error report", title, message + L"\n" + report, "-");
}

bool UnattendedUiServices::SetClipboardText(const std::wstring& text)
{
    // Without previous services this is false, which callers already know as a clipboard that
    // cannot be opened.
    return previous_ != nullptr && previous_->SetClipboardText(text);
}
