// The status bar's text for the selected task.
#pragma once

#include <string>

class CTask;
struct FolderProgress;

namespace frame {

// The framework's idle prompt, shown when the selected task has no summary.
inline constexpr wchar_t kIdlePrompt[] = L"ヘルプを表示するには F1 キーを押してください。";

// The task's hover summary on one line (each CR LF becomes U+3000), or the
// idle prompt when it has none.
std::wstring SelectedTaskStatusText(const CTask& task);
// The same for a folder whose sums are given (CTask::SumFolderProgress).
std::wstring FolderStatusText(const FolderProgress& sums);

} // namespace frame
