// CVornDoc: the question about edits in working copies before a file
// closes or the program ends.
#include "document/VornDoc.h"

#include "document/AttachmentFiles.h"
#include "document/DocChange.h"
#include "document/DocumentHost.h"
#include "document/DocumentLog.h"
#include "foundation/app/UiServices.h"
#include "foundation/text/Numbers.h"

#include <algorithm>

namespace {

constexpr wchar_t kCaption[] = L"Vorn.5 Professional - 添付ファイル";
constexpr size_t kNamesShown = 10;

// One line a copy: the task, the attachment and the file of the task.
std::wstring CopyLines(CVornDoc& doc, const std::vector<const WorkingCopyRegister::Copy*>& copies, bool paths)
{
    std::wstring lines;
    for (size_t i = 0; i < copies.size() && i < kNamesShown; ++i) {
        const WorkingCopyRegister::Copy& copy = *copies[i];
        const CTask* task = doc.working_copies.TaskOf(copy);
        const CTask* file = task ? doc.GetFileNode(task) : nullptr;
        lines += L"\n  " + (task ? task->name + L" / " : std::wstring()) + copy.name;
        if (file != nullptr)
            lines += L" (" + file->name + L")";
        if (paths)
            lines += L"\n    " + doc.working_copies.PathOf(copy);
    }
    if (copies.size() > kNamesShown)
        lines += WFormat(L"\n  ほか%d件", static_cast<int>(copies.size() - kNamesShown));
    return lines;
}

} // namespace

bool CVornDoc::AskChangedWorkingCopies(CTask* node)
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::AskChangedWorkingCopies");
    // Nobody is there to answer: the edits stay where they are, and the
    // next start offers them again with their files.
    if (unattended)
        return true;
    const std::vector<const WorkingCopyRegister::Copy*> changed = working_copies.Changed(node);
    if (changed.empty())
        return true;
    GetDocumentHost()->HideSplash();
    const MsgAnswer answer = ShowSystemMessageBox(
        kCaption,
        L"開いて編集した次の添付ファイルは、変更がまだ添付ファイルに保存されていません。" + CopyLines(*this, changed, false) +
            L"\n\n変更を添付ファイルに保存しますか？\n\n[はい] 変更を添付ファイルに保存します。\n[いいえ] 変更を破棄"
            L"します。\n[キャンセル] 閉じるのをやめます。",
        MsgIcon::Warning, MsgButtons::YesNoCancel);
    if (answer == MsgAnswer::Cancel)
        return false;
    if (answer != MsgAnswer::Yes) {
        for (const WorkingCopyRegister::Copy* copy : changed)
            working_copies.Discard(*copy);
        return true;
    }

    // Each task once, as 編集ファイル更新 writes them back; a write-back
    // takes a single selected task at most, so the selection steps aside
    // meanwhile (the file closes after the question, or the close was
    // cancelled and the selection is as it was).
    std::vector<CTask*> tasks;
    for (const WorkingCopyRegister::Copy* copy : changed)
        if (CTask* task = working_copies.TaskOf(*copy);
            task != nullptr && std::find(tasks.begin(), tasks.end(), task) == tasks.end())
            tasks.push_back(task);
    const std::vector<CTask*> selected = selection;
    selection.clear();
    const bool hadNote = !pending_change.before_images.empty();
    bool written = false;
    for (CTask* task : tasks) {
        if (IsTaskReadOnly(task) || IsInRecycler(task) || !VornApp::UpdateAttachmentFiles(task, true, false))
            continue;
        NoteTaskChange(task);
        written = VornApp::UpdateAttachmentFiles(task, false, false) || written;
    }
    selection = selected;
    if (written) {
        CommitTaskChange();
        AnnounceTasksChanged();
    } else if (!hadNote) {
        DiscardTaskChange();
    }

    const std::vector<const WorkingCopyRegister::Copy*> left = working_copies.Changed(node);
    if (!left.empty()) {
        if (app::logfile* log = DocumentLog())
            log->write("working copies not written back: %d", static_cast<int>(left.size()));
        ShowSystemMessageBox(kCaption,
                             L"次の添付ファイルの変更は添付ファイルに保存できませんでした。変更したファイルは次の場所に"
                             L"残します。" +
                                 CopyLines(*this, left, true),
                             MsgIcon::Warning, MsgButtons::Ok);
    }
    return true;
}
