// CVornDoc: the question about edits in working copies before a file
// closes or the program ends.
#include "document/VornDoc.h"

#include "document/AttachmentFiles.h"
#include "document/DocChange.h"
#include "document/DocumentHost.h"
#include "document/DocumentLog.h"
#include "document/PathIdentity.h"
#include "foundation/app/AppFolders.h"
#include "foundation/app/ErrorBox.h"
#include "foundation/app/UiServices.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Numbers.h"

#include <algorithm>
#include <cerrno>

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
        if (doc.working_copies.IsBehind(copy))
            lines += L" ※";
        if (paths)
            lines += L"\n    " + doc.working_copies.PathOf(copy);
    }
    if (copies.size() > kNamesShown)
        lines += WFormat(L"\n  ほか%d件", static_cast<int>(copies.size() - kNamesShown));
    return lines;
}

// One line an edit no task can take: its name and the file it was made for.
std::wstring UnreachableLines(const std::vector<WorkingCopyRegister::Unreachable>& edits)
{
    std::wstring lines;
    const std::wstring bin = NormalizeAbsolutePath(CVornDoc::RecyclerPath());
    for (size_t i = 0; i < edits.size() && i < kNamesShown; ++i) {
        const WorkingCopyRegister::Unreachable& edit = edits[i];
        lines += L"\n  " + edit.name;
        if (edit.where == bin)
            lines += L" (ごみ箱)";
        else if (!edit.where.empty())
            lines += L" (" + edit.where + L")";
    }
    if (edits.size() > kNamesShown)
        lines += WFormat(L"\n  ほか%d件", static_cast<int>(edits.size() - kNamesShown));
    return lines;
}

} // namespace

void CVornDoc::KeepDeclinedWorkingCopies() { working_copies.KeepDeclined(); }

MsgAnswer CVornDoc::AskUnreachableWorkingCopies(const std::vector<WorkingCopyRegister::Unreachable>& edits,
                                                const std::wstring& lead, const std::wstring& cancel, bool settle)
{
    if (edits.empty())
        return MsgAnswer::Yes;
    // Nobody is there to answer: the edits stay, and the next start names
    // them again.
    if (unattended)
        return MsgAnswer::Cancel;
    GetDocumentHost()->HideSplash();
    const MsgAnswer answer = ShowSystemMessageBox(
        kCaption,
        lead + UnreachableLines(edits) +
            L"\n\n変更したファイルを残しますか？\n\n[はい] 保存する場所を選んで、ファイルとして残します。\n[いいえ] 変更を"
            L"破棄します。\n[キャンセル] " +
            cancel,
        MsgIcon::Warning, MsgButtons::YesNoCancel);
    if (answer != MsgAnswer::Cancel && settle)
        SettleUnreachableWorkingCopies(edits, answer);
    return answer;
}

void CVornDoc::SettleUnreachableWorkingCopies(const std::vector<WorkingCopyRegister::Unreachable>& edits,
                                              MsgAnswer answer)
{
    if (answer == MsgAnswer::Cancel)
        return;
    // A folder goes once each edit of it is kept (or all are discarded).
    std::vector<std::string> staying;
    if (answer == MsgAnswer::Yes) {
        // One edit: a file the user names; several: a folder, each under its
        // own name there (numbered when taken, never replacing a file).
        const std::wstring folder =
            edits.size() > 1 ? GetDocumentHost()->ChooseKeepFolder(folders::DataFolder()) : std::wstring();
        for (const WorkingCopyRegister::Unreachable& edit : edits) {
            std::wstring chosen;
            bool kept = false;
            if (edits.size() == 1) {
                chosen = GetDocumentHost()->ChooseKeepPath(folders::DataFolder() + edit.name);
                kept = !chosen.empty() && working_copies.KeepAs(edit, chosen);
            } else if (!folder.empty()) {
                const std::wstring title = GetPathTitle(edit.name);
                const std::wstring ext = GetPathExt(edit.name);
                for (int n = 1; n <= 100 && !kept; ++n) {
                    chosen = folder + (n == 1 ? edit.name : title + WFormat(L" (%d)", n) + ext);
                    kept = working_copies.KeepAs(edit, chosen, true);
                    if (!kept && errno != EEXIST)
                        break;
                }
            }
            if (!chosen.empty() && !kept) {
                const std::wstring error = FormatWin32ErrorText(static_cast<uint32_t>(errno));
                ShowSystemMessageBox(kCaption,
                                     L"変更したファイルを次の場所に保存できませんでした。\n" + chosen + L"\n\n" + error +
                                         L"\n\n変更したファイルは残します。次回の起動時にもう一度確認します。",
                                     MsgIcon::Warning, MsgButtons::Ok);
            }
            if (app::logfile* log = DocumentLog())
                log->write("working copy %s: %s", edit.folder.c_str(), kept ? "kept as a file" : "left");
            if (!kept) {
                staying.push_back(edit.folder);
                working_copies.MarkLost(edit);
            }
        }
    }
    for (const WorkingCopyRegister::Unreachable& edit : edits)
        if (std::find(staying.begin(), staying.end(), edit.folder) == staying.end())
            working_copies.Forget(edit);
}

void CVornDoc::TellUnreachableWorkingCopies()
{
    if (unattended)
        return;
    // (Once a run, after the start opened its files.)
    working_copies.NameTasksGoneFromClosedFiles();
    if (!working_copies.HasUnreachable())
        return;
    const std::vector<WorkingCopyRegister::Unreachable> edits = working_copies.TakeUnreachable();
    AskUnreachableWorkingCopies(
        edits,
        L"開いて編集した次の添付ファイルは、変更がまだ添付ファイルに保存されていませんが、保存先のタスクが見つかり"
        L"ません (タスクやファイルが削除されたか、作業用の記録が失われました)。",
        L"今は何もしません。次回の起動時にもう一度確認します。");
}

bool CVornDoc::AskChangedWorkingCopies(CTask* node)
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::AskChangedWorkingCopies");
    // Nobody is there to answer: the edits stay where they are, and the
    // next start offers them again with their files.
    // A question of a close that stopped before is void.
    working_copies.KeepDeclined();
    if (unattended)
        return true;
    const std::vector<const WorkingCopyRegister::Copy*> changed = working_copies.Changed(node);
    if (changed.empty())
        return true;
    GetDocumentHost()->HideSplash();
    // An edit made against an older version than its task holds now is
    // named as such: はい replaces that version.
    const bool behind = std::any_of(changed.begin(), changed.end(), [this](const WorkingCopyRegister::Copy* copy) {
        return working_copies.IsBehind(*copy);
    });
    const MsgAnswer answer = ShowSystemMessageBox(
        kCaption,
        L"開いて編集した次の添付ファイルは、変更がまだ添付ファイルに保存されていません。" + CopyLines(*this, changed, false) +
            (behind ? L"\n\n※ 開いて編集している間に、他のユーザーが保存した新しい版 (または新たに添付されたファイル) "
                      L"に置き換わっています。[はい] を選ぶと、今の版をあなたの変更で置き換えます。"
                    : L"") +
            L"\n\n変更を添付ファイルに保存しますか？\n\n[はい] 変更を添付ファイルに保存します。\n[いいえ] 変更を破棄"
            L"します。\n[キャンセル] 閉じるのをやめます。",
        MsgIcon::Warning, MsgButtons::YesNoCancel);
    if (answer == MsgAnswer::Cancel)
        return false;
    if (answer != MsgAnswer::Yes) {
        // Gone once the close goes ahead; a close that stops later (the
        // file's own question cancelled) keeps them.
        for (const WorkingCopyRegister::Copy* copy : changed)
            working_copies.Decline(*copy);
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
    behind_write_back_agreed = true;
    for (CTask* task : tasks) {
        if (IsTaskReadOnly(task) || IsInRecycler(task) || !VornApp::UpdateAttachmentFiles(task, true, false))
            continue;
        NoteTaskChange(task);
        written = VornApp::UpdateAttachmentFiles(task, false, false) || written;
    }
    behind_write_back_agreed = false;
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
