#include "shell/frame/StatusText.h"

#include "model/Task.h"

namespace frame {

std::wstring SelectedTaskStatusText(const CTask& task)
{
    std::wstring text;
    if (!task.GetTooltipText(text) || text.empty())
        return kIdlePrompt;
    std::wstring line;
    line.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') {
            line += L'\u3000';
            ++i;
        } else {
            line += text[i];
        }
    }
    return line;
}

} // namespace frame
