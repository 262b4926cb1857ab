/*
 * Makes a status line from a task's or folder's hover summary: CTask supplies the text and a
 * success flag, and OneLine flattens it or falls back to the idle prompt.
 */
#include "shell/frame/StatusText.h"

#include "model/Task.h"

namespace frame {

namespace {

// The summary on one line, or the idle prompt for none.
std::wstring OneLine(bool made, const std::wstring& text)
{
    if (!made || text.empty())
        return kIdlePrompt;
    std::wstring line;
    line.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The extra increment skips the LF; a CR or LF on its own is copied unchanged.
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') {
            line += L'\u3000';
            ++i;
        } else {
            line += text[i];
        }
    }
    return line;
}

} // namespace

std::wstring SelectedTaskStatusText(const CTask& task)
{
    std::wstring text;
    const bool made = task.GetTooltipText(text);
    return OneLine(made, text);
}

std::wstring FolderStatusText(const FolderProgress& sums)
{
    std::wstring text;
    const bool made = CTask::GetFolderTooltipText(sums, text);
    return OneLine(made, text);
}

} // namespace frame
