/*
 * Carries out the attachment commands on a task and makes the file copies that a drag hands out. A
 * command that edits builds a CommandChange, alters the task, then calls Finish with whether
 * anything really changed, so that one command gives at most one commit. Adding and deleting
 * announce the result whatever came of it, while writing back announces only after a real write.
 * Opening, transfer requests and drag copies open no change at all.
 */
#include "panes/AttachmentCommands.h"

#include "document/DocChange.h"
#include "document/AttachmentFiles.h"
#include "document/AttachmentPaths.h"
#include "document/AttachmentStore.h"
#include "document/VornDoc.h"
#include "foundation/app/AppFolders.h"
#include "foundation/app/AppMessages.h"
#include "foundation/app/UiServices.h"
#include "foundation/app/VornApp.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "foundation/settings/Profile.h"
#include "foundation/text/Unicode.h"
#include "model/AttachmentInfo.h"
#include "model/Task.h"

#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace attach {

const wchar_t* const kReplaceCaption = L"Vorn.5 Professional -  添付ファイル";
const wchar_t* const kReplaceQuestion =
    L"同名の添付ファイルがあります。置き換えますか？\n\n[はい] 古い添付ファイルを削除して新しい添付ファイルを追加します。\n"
    L"[いいえ] 古い添付ファイルを残したまま新しい添付ファイルを追加します。";

namespace {

// A change begun by a command: committed when anything changed; a note the
// command alone left (its failures changed nothing) is dropped, so that it
// never joins a later, unrelated undo step.
class CommandChange {
public:
    // Whether a note is already pending is sampled here, so the object must be built before the
    // command's first NoteTaskChange or AddAttachmentFile; built later, it would take the
    // command's own note for an earlier one and keep it.
    explicit CommandChange(CVornDoc& doc) : doc_(doc), had_note_(!doc.pending_change.before_images.empty()) {}
    // Must be called explicitly, since no destructor commits or discards. With nothing changed and
    // a note from before the command, the pending change stays open for whoever began it.
    void Finish(bool changed)
    {
        if (changed) {
            doc_.CommitTaskChange();
            doc_.SetModifiedFlag(true);
        } else if (!had_note_) {
            doc_.DiscardTaskChange();
        }
    }

private:
    CVornDoc& doc_;
    bool had_note_;
};

// One match is enough, because the single answer to the replace question is applied to all the
// paths.
bool AnyCarriesAttachmentName(const std::vector<std::wstring>& paths, CTask* task)
{
    for (const std::wstring& path : paths)
        if (VornApp::HasAttachmentName(path, task))
            return true;
    return false;
}

void Announce() { AnnounceTasksChanged(); }

bool AutoUpdateOn()
{
    // Without an application object the answer is false, so working copies are opened unwatched.
    CVornApp* app = GetVornApp();
    return app != nullptr && app->GetProfile().Get(keys::FileAutoUpdateAttachmentFile);
}

bool SetModifiedTime(const std::string& native, const DateValue& local)
{
    // A date that cannot be converted leaves the file's times untouched. Otherwise both stamps get
    // the same whole second.
    int64_t seconds = 0;
    if (!LocalDateToEpochSeconds(local, seconds))
        return false;
    const time_t t = static_cast<time_t>(seconds);
    const struct timespec stamps[2] = {{t, 0}, {t, 0}};
    return vt::SetPathTimes(native, stamps);
}

} // namespace

bool AskReplace()
{
    // Any answer but Yes counts as No, which keeps the old attachment beside the new one.
    return ShowSystemMessageBox(kReplaceCaption, kReplaceQuestion, MsgIcon::Question, MsgButtons::YesNo) ==
           MsgAnswer::Yes;
}

bool CanEdit(CVornDoc& doc, CTask* task) { return task != nullptr && doc.CanAttachFile(task); }

bool MayChooseFiles(CVornDoc& doc, CTask* task)
{
    if (!CanEdit(doc, task))
        return false;
    // The test is >= so that a task already past the limit is refused too.
    if (task->attachments.size() >= static_cast<size_t>(kMaxAttachments)) {
        ShowAttachmentError(kAttachTooMany, L"", L"");
        return false;
    }
    return true;
}

int AddFiles(CVornDoc& doc, CTask* task, const std::vector<std::wstring>& paths)
{
    int added = 0;
    if (CanEdit(doc, task) && !paths.empty()) {
        // The short circuit asks only when a name is taken. The question comes before the
        // CommandChange, so the pending note is sampled after the message box has closed.
        const bool replace = AnyCarriesAttachmentName(paths, task) && AskReplace();
        CommandChange change(doc);
        for (const std::wstring& path : paths) {
            // Tested before each file because every success can lengthen the list. With room for
            // one more and three new names, the first is added, the second round breaks and 1 is
            // returned. At the limit even a replacing file is not tried.
            if (task->attachments.size() >= static_cast<size_t>(kMaxAttachments))
                break;
            if (VornApp::AddAttachmentFile(path, replace, task))
                ++added;
        }
        change.Finish(added > 0);
    }
    Announce();
    return added;
}

int AddDroppedFiles(CVornDoc& doc, const std::vector<std::wstring>& paths)
{
    CTask* task = doc.GetSelectedTask();
    int added = 0;
    if (CanEdit(doc, task) && !paths.empty()) {
        const bool replace = AnyCarriesAttachmentName(paths, task) && AskReplace();
        CommandChange change(doc);
        // There is no count test in this loop; the first refused file ends it. If the second of
        // three files fails, the first stays added and is committed, the third is never tried, and
        // the result is 1.
        for (const std::wstring& path : paths) {
            if (!VornApp::AddAttachmentFile(path, replace, task))
                break;
            ++added;
        }
        change.Finish(added > 0);
    }
    Announce();
    return added;
}

bool DeleteAttachments(CVornDoc& doc, CTask* task, const std::vector<int>& rows)
{
    if (!CanEdit(doc, task) || rows.empty())
        return false;
    // Rows are turned into ids before anything is removed, because a removal shifts the rows
    // behind it: once row 0 is gone, the old row 1 is row 0. Rows without a record are skipped.
    std::vector<GUID> ids;
    for (int row : rows)
        if (const AttachmentInfo* record = task->GetAttachment(row))
            ids.push_back(record->id);
    bool removed = false;
    if (!ids.empty()) {
        CommandChange change(doc);
        // The note must come before the removals, since it records the task as it was before the
        // change.
        doc.NoteTaskChange(task);
        // The removal stands to the left of ||, so it runs for each id even after one has
        // succeeded; the other way round, only the first would be removed.
        for (const GUID& id : ids)
            removed = task->RemoveAttachmentById(id) || removed;
        if (removed)
            task->SetDirty();
        change.Finish(removed);
    }
    Announce();
    return removed;
}

int OpenAttachments(CVornDoc& doc, CTask* task, const std::vector<int>& rows)
{
    if (task == nullptr)
        return 0;
    // A read-only task can still have its attachments opened; its copies are just not watched.
    const bool watch = AutoUpdateOn() && !doc.IsTaskReadOnly(task);
    int opened = 0;
    for (int row : rows)
        if (task->GetAttachment(row) != nullptr && VornApp::OpenAttachmentWorkingCopy(task, row, watch))
            ++opened;
    return opened;
}

void RequestTransfers(CVornDoc& doc, CTask* task, const std::vector<int>& rows, bool upload)
{
    // Only a null task is refused: edit rights are not asked for here.
    if (task == nullptr)
        return;
    for (int row : rows) {
        if (upload)
            doc.ReqTaskAttachmentUpload(row, task, true);
        else
            doc.ReqTaskAttachmentDownload(row, task, true, true);
    }
}

bool CanWriteBack(CVornDoc& doc, CTask* task)
{
    if (task == nullptr || doc.IsTaskReadOnly(task) || doc.IsInRecycler(task))
        return false;
    // The same call serves as question and action: true as the second argument only asks, and
    // WriteBackSelected passes false to write.
    return VornApp::UpdateAttachmentFiles(task, true, false);
}

bool WriteBackSelected(CVornDoc& doc)
{
    // One change spans the whole loop, so the edits of several tasks are committed together.
    CommandChange change(doc);
    bool written = false;
    // A copy: writing back changes no selection, but the list is the document's.
    const std::vector<CTask*> tasks = doc.selection;
    for (CTask* task : tasks) {
        if (!CanWriteBack(doc, task))
            continue;
        // Noted before the files are written back, so that the note holds the task's earlier
        // state.
        doc.NoteTaskChange(task);
        written = VornApp::UpdateAttachmentFiles(task, false, false) || written;
    }
    change.Finish(written);
    if (written)
        Announce();
    return written;
}

bool MakeDragCopy(CTask* task, int index, std::wstring& path)
{
    // Cleared first, so that every early return leaves the caller an empty path.
    path.clear();
    const AttachmentInfo* record = task != nullptr ? task->GetAttachment(index) : nullptr;
    std::wstring stored;
    if (record == nullptr || !VornApp::GetAttachmentPathAt(stored, task, index))
        return false;
    // Read first, never through a link in the store: what cannot be read
    // stays out of the drag.
    std::string bytes;
    if (!ReadStoredAttachmentFile(stored, bytes))
        return false;
    const std::wstring base = folders::OneTimeFolder();
    if (base.empty())
        return false;
    // The id as folder keeps two attachments of the same name apart while the copy still carries
    // the plain name.
    const std::wstring folder = base + GuidToWString(record->id) + L"/";
    const std::wstring copy = folder + record->name;
    // The name comes from the record and could contain parts such as "../", so the joined path is
    // checked before any folder is created.
    if (!IsPathInsideFolder(copy, base) || !EnsurePrivateFolder(base) || !EnsurePrivateFolder(folder))
        return false;
    const std::string native = NativePath(copy);
    struct stat existing {};
    // A regular file is left in place for the writer's Commit to replace; when nothing is there,
    // the status call fails and the step is passed over.
    if (vt::PathStatus(native, existing, false) && !S_ISREG(existing.st_mode)) {
        // Not a copy of ours (a link or anything else): replaced, never followed.
        if (!vt::RemoveFile(native))
            return false;
    }
    // Written afresh on every drag: a program that took an earlier drop may
    // have changed the copy it was given, and the next drag must hand out
    // the attachment's own bytes. The old copy is replaced whole, so that a
    // program still reading it keeps what it read.
    vt::AtomicFileWriter writer;
    if (!writer.Open(native, 0600) || !writer.Write(bytes) || !writer.Commit())
        return false;
    // Mode and time are set after Commit, when the file stands under its final name. A failure of
    // either does not fail the copy.
    vt::SetPathMode(native, 0600);
    SetModifiedTime(native, record->fm);
    path = copy;
    return true;
}

std::vector<std::wstring> MakeDragCopies(CTask* task, const std::vector<int>& rows)
{
    std::vector<std::wstring> paths;
    // Failed rows are left out, so the result does not line up with `rows`: for rows 0, 1, 2 with
    // 1 missing, the second path belongs to row 2.
    for (int row : rows) {
        std::wstring path;
        if (MakeDragCopy(task, row, path))
            paths.push_back(path);
    }
    return paths;
}

} // namespace attach
