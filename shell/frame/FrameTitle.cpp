/*
 * Finds the file behind the window title, reads its modified and read-only marks, and separately
 * composes the text from plain flags, without touching the document.
 */
#include "shell/frame/FrameTitle.h"

#include "document/VornDoc.h"
#include "foundation/app/AppFiles.h"
#include "foundation/app/SystemInfo.h"

namespace frame {

CTask* TitleFileOf(const CVornDoc& doc, const TaskRef& named)
{
    if (doc.current_file != nullptr)
        return doc.current_file;
    return IsNullGuid(named.task_id) ? nullptr : doc.FindTask(named);
}

TitleFileState TitleFileStateOf(CVornDoc& doc, TaskRef& named)
{
    TitleFileState state;
    // Recorded while the file is still current; once the selection is gone, this reference is
    // looked up afresh, so a closed file gives null.
    if (doc.current_file != nullptr)
        named = doc.GetTaskRef(doc.current_file);
    CTask* file = TitleFileOf(doc, named);
    if (file == nullptr)
        return state;
    const auto record = doc.file_infos.find(file);
    // A file without a record counts as unmodified; otherwise differing counters, say 5 changes
    // against 3 saved, mark it.
    state.modified = record != doc.file_infos.end() && record->second.changes != record->second.saved_changes;
    state.read_only = file == doc.current_file ? doc.current_file_read_only : doc.IsTaskReadOnly(file);
    return state;
}

std::wstring FrameTitleText(bool hasDocument, const std::wstring& title, bool modified, bool readOnly)
{
    // A portable start names itself so in the title as everywhere.
    const std::wstring product = VornApp::AddPortableSuffix(kProductName);
    if (!hasDocument || title.empty())
        return product;
    std::wstring text = title;
    // Both marks on "Plan" give "Plan * [読み取り専用] - " and the product name.
    if (modified)
        text += L" *";
    if (readOnly)
        text += L" [読み取り専用]";
    return text + L" - " + product;
}

} // namespace frame
