/*
 * Chooses the caption by ruling out cases one at a time, so the numbered form is reached only when
 * the expected value is strictly greater than the current one.
 */
#include "shell/frame/CompleteCommand.h"

#include "panes/ToDoItemInfo.h"

#include "document/VornDoc.h"
#include "model/Task.h"

namespace frame {

std::wstring CompleteCommandText(CVornDoc* doc)
{
    CTask* task = doc != nullptr ? doc->GetSelectedTask() : nullptr;
    if (task == nullptr || IsDateSet(task->end_act))
        return L"終了";
    ToDoItemInfo info;
    info.Build(task, doc, nullptr);
    if (!info.progress_ok || !(info.expected_value > info.value))
        return L"終了";
    return info.FormatStatus(L"予定 ([予定]) まで終了");
}

} // namespace frame
