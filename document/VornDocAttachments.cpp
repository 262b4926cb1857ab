// The attachment operations of CVornDoc: adding records, the transfer
// requests that queue attachment jobs, the uploads after a save, and the
// optimisation that deletes stored attachments no task refers to.
#include "document/VornDoc.h"

#include "document/AttachmentFiles.h"
#include "document/AttachmentJobParams.h"
#include "document/AttachmentPaths.h"
#include "document/AttachmentStore.h"
#include "document/DocumentLog.h"
#include "document/DocumentHost.h"
#include "document/PathIdentity.h"
#include "document/SaveTransfer.h"
#include "foundation/app/AppFolders.h"
#include "foundation/app/ErrorBox.h"
#include "foundation/app/SystemInfo.h"
#include "foundation/app/UiServices.h"
#include "foundation/base/Clock.h"
#include "foundation/base/Guid.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Numbers.h"
#include "foundation/text/TextHelpers.h"
#include "foundation/text/Unicode.h"
#include "model/TaskFile.h"
#include "sync/JobInfo.h"
#include "sync/JobQueue.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One request of ReqTaskAttachmentUpload / ReqTaskAttachmentDownload for one
// index; the refusals in the order the header lists them.
bool RequestTransfer(CVornDoc& doc, JobDirection direction, int index, CTask* task, bool force, bool overwrite,
                     int32_t* jobId)
{
    const AttachmentInfo* attachment = task->GetAttachment(index);
    if (!attachment)
        return false;
    // The path of the stored copy goes to the worker, which reads or writes
    // it: never for a name that would lead outside the attachment folder.
    std::wstring stored;
    if (!VornApp::GetAttachmentPath(stored, task, attachment))
        return false;
    const OpenFileInfo& record = doc.GetFileInfo(task);
    if (!record.inet || !doc.IsInternetSyncAvailable())
        return false;
    if (record.server.empty())
        return true; // nothing to transfer: done
    if (!doc.job_queue)
        return false;
    const JobState state = doc.job_queue->GetAttachmentJobState(direction, attachment->id);
    if (state == kJobQueued)
        return false;
    if (!force && state != 0)
        return false;
    if (direction == kJobDownload && !overwrite && FileExists(stored))
        return false;

    CJobInfo job;
    job.Reset(attachment->name.c_str(), kJobCategoryAttachment, direction, attachment->id);
    std::wstring params = BuildAttachmentJobParams(record, *attachment, stored);
    job.SetParams(params);
    WipeText(params);
    job.data.write(record.key0.bytes, sizeof record.key0.bytes);
    job.data.write(record.key1.bytes, sizeof record.key1.bytes);
    job.bytes_expected = attachment->size;
    if (direction == kJobUpload)
        job.bytes_total = attachment->size;
    job.change_mask = kJobChangeAll;
    if (!doc.job_queue->AddOrder(job))
        return false;
    // Until it is seen to complete, the upload is queued again after a
    // start that follows an end or a kill before it.
    if (direction == kJobUpload)
        doc.pending_uploads.Queued(record.path, attachment->id, job.job_id);
    if (jobId)
        *jobId = job.job_id;
    return true;
}

bool RequestTransfers(CVornDoc& doc, JobDirection direction, int index, CTask* task, bool force, bool overwrite,
                      int32_t* jobId = nullptr)
{
    if (!task)
        return false;
    if (index != -1)
        return RequestTransfer(doc, direction, index, task, force, overwrite, jobId);
    bool any = false;
    for (int i = 0; i < static_cast<int>(task->attachments.size()); ++i)
        any = RequestTransfer(doc, direction, i, task, force, overwrite, jobId) || any;
    return any;
}

bool IsUnderWay(JobState state) { return state == kJobQueued || state == kJobRunning; }

// The name is exactly the dashed lower-case text of a non-null id.
bool IsAttachmentFolderName(const std::wstring& name, GUID& id)
{
    id = GuidFromText(name);
    return !IsNullGuid(id) && GuidToWString(id) == name;
}

// Deletes the regular files directly inside the folder `name` of the open
// folder, then the folder itself (which fails, harmlessly, when anything
// else is left in it). Links are never followed.
void DeleteStoredFolder(int parentFd, const std::string& name)
{
    const int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    if (DIR* dir = ::fdopendir(fd)) {
        std::vector<std::string> files;
        while (dirent* entry = ::readdir(dir)) {
            const std::string file = entry->d_name;
            if (file == "." || file == "..")
                continue;
            struct stat st {};
            if (::fstatat(fd, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
                files.push_back(file);
        }
        for (const std::string& file : files)
            ::unlinkat(fd, file.c_str(), 0);
        ::closedir(dir); // closes fd
    } else {
        vt::CloseFile(fd);
    }
    ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
}

} // namespace

bool CVornDoc::SetTaskAttachment(const AttachmentInfo& record, CTask* task)
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::SetTaskAttachment");
    if (!task || !CanAttachFile(task) || task->attachments.size() >= static_cast<size_t>(kMaxAttachments))
        return false;
    task->AddAttachment(record);
    return true;
}

bool CVornDoc::ReqTaskAttachmentUpload(int index, CTask* task, bool force)
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::ReqTaskAttachmentUpload");
    return RequestTransfers(*this, kJobUpload, index, task, force, false);
}

bool CVornDoc::ReqTaskAttachmentDownload(int index, CTask* task, bool force, bool overwrite, int32_t* job)
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::ReqTaskAttachmentDownload");
    return RequestTransfers(*this, kJobDownload, index, task, force, overwrite, job);
}

void CVornDoc::ReqChangedAttachmentUploads(const DateValue& moment, CTask* task)
{
    if (!task)
        return;
    const bool all = !IsDateSet(moment);
    for (int i = 0; i < static_cast<int>(task->attachments.size()); ++i) {
        const DateValue& ct = task->attachments[static_cast<size_t>(i)].ct;
        if (all || moment < ct || moment == ct)
            ReqTaskAttachmentUpload(i, task, false);
    }
    for (const TaskPtr& child : task->children)
        ReqChangedAttachmentUploads(moment, child.get());
}

namespace {

std::set<GUID> AttachmentIdsBelow(CTask* node)
{
    std::set<GUID> ids;
    std::vector<CTask*> tasks;
    node->CollectTasks(tasks, false);
    for (const CTask* task : tasks)
        for (const AttachmentInfo& attachment : task->attachments)
            ids.insert(attachment.id);
    return ids;
}

} // namespace

std::set<GUID> CVornDoc::AttachmentsBroughtIn(CTask* node)
{
    const OpenFileRecord* record = node ? OwnRecord(node) : nullptr;
    if (record == nullptr || !record->saved_attachments)
        return {};
    std::set<GUID> ids = AttachmentIdsBelow(node);
    for (const GUID& id : *record->saved_attachments)
        ids.erase(id);
    return ids;
}

void CVornDoc::ReqBroughtInAttachmentUploads(const std::set<GUID>& ids, CTask* node)
{
    if (ids.empty() || !node)
        return;
    std::vector<CTask*> tasks;
    node->CollectTasks(tasks, false);
    for (CTask* task : tasks)
        for (int i = 0; i < static_cast<int>(task->attachments.size()); ++i)
            if (ids.count(task->attachments[static_cast<size_t>(i)].id))
                ReqTaskAttachmentUpload(i, task, false);
}

void CVornDoc::NoteSavedAttachments(CTask* node)
{
    if (OpenFileRecord* record = node ? OwnRecord(node) : nullptr)
        record->saved_attachments = AttachmentIdsBelow(node);
}

void CVornDoc::NoteAttachmentsDueForUpload(CTask* node)
{
    if (OpenFileRecord* record = node ? OwnRecord(node) : nullptr)
        record->attachment_uploads_due = true;
}

void CVornDoc::ReqDueAttachmentUploads(CTask* node)
{
    const OpenFileRecord* record = node ? OwnRecord(node) : nullptr;
    if (record == nullptr || !record->attachment_uploads_due)
        return;
    // Until the file reaches its server the uploads stay due.
    if (!GetFileInfo(node).inet || !IsInternetSyncAvailable())
        return;
    std::vector<CTask*> tasks;
    node->CollectTasks(tasks, false);
    for (CTask* task : tasks)
        if (!task->attachments.empty())
            ReqTaskAttachmentUpload(-1, task, true);
    if (OpenFileRecord* own = OwnRecord(node))
        own->attachment_uploads_due = false;
}

void CVornDoc::ReqUploadsTheServerLacks(const GUID& fileId, const std::vector<std::wstring>& names)
{
    CTask* node = FindFileByGuid(fileId);
    if (!node || !CheckFileInfo(node) || !job_queue)
        return;
    const OpenFileInfo& record = GetFileInfo(node);
    const std::wstring prefix = record.GetAttachmentFolder() + L"-";
    const std::set<std::wstring> listed(names.begin(), names.end());
    std::vector<CTask*> tasks;
    node->CollectTasks(tasks, false);
    int lacked = 0;
    int absent = 0;
    for (CTask* task : tasks) {
        for (int i = 0; i < static_cast<int>(task->attachments.size()); ++i) {
            const AttachmentInfo& attachment = task->attachments[static_cast<size_t>(i)];
            if (listed.count(prefix + GuidToWString(attachment.id) + L".bin"))
                continue;
            if (job_queue->HasAttachmentJobUnderWay(kJobUpload, attachment.id))
                continue;
            std::wstring stored;
            struct stat st {};
            if (!VornApp::GetAttachmentPathAt(stored, task, i) || !vt::PathStatus(NativePath(stored), st) ||
                !S_ISREG(st.st_mode)) {
                // Only the computer that stored it can send it up.
                ++absent;
                continue;
            }
            if (RequestTransfer(*this, kJobUpload, i, task, true, false, nullptr))
                ++lacked;
        }
    }
    if (app::logfile* log = DocumentLog(); log && (lacked > 0 || absent > 0))
        log->write("attachments the server lacks: %d sent up, %d not on this computer either", lacked, absent);
}

void CVornDoc::NoteAskedDownload(int32_t job, const std::wstring& name)
{
    if (job != 0)
        asked_downloads_.emplace_back(job, name);
}

void CVornDoc::NoteEndedUploads()
{
    if (job_queue) {
        std::vector<std::pair<std::wstring, GUID>> sent;
        for (PendingUploads::Entry& entry : pending_uploads.Entries()) {
            if (entry.job == 0)
                continue;
            const JobState state = job_queue->GetJobState(entry.job);
            if (IsUnderWay(state))
                continue;
            if (state == kJobCompleted) {
                sent.emplace_back(entry.file, entry.id);
                continue;
            }
            // Failed, cancelled, or gone from the list: the next save or
            // start tries again.
            entry.job = 0;
            entry.tried = true;
        }
        for (const auto& [file, id] : sent)
            pending_uploads.Forget(file, id);
    }
    if (!pending_uploads.Persist())
        if (app::logfile* log = DocumentLog())
            log->write("the list of pending uploads was not written (%d)", errno);
}

namespace {

// The largest task file that is not open which the pass over the pending
// uploads reads to judge its entries (a few thousand tasks).
constexpr off_t kJudgedUnopenedBytes = off_t{2} << 20;

// The record of the task file at the path, read without asking anything
// (a newer format as far as it is understood); false when it cannot be
// read as a task file.
bool ReadRecordWhereItLies(const std::wstring& path, OpenFileInfo& record)
{
    std::string bytes;
    if (!vt::ReadWholeFile(NativePath(path), bytes, kMaxTaskFileBytes - 1))
        return false;
    vt::buffer buffer;
    buffer.write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    CTaskFile file;
    TaskFileParseOptions options;
    options.accept_newer = true;
    if (!file.Parse(buffer, options))
        return false;
    record = file.file_info;
    return true;
}

} // namespace

void CVornDoc::DropDisprovedPending(const std::wstring& path, const OpenFileInfo& record)
{
    if (!record.inet || held_server_copies.KeptForAnotherFile(path, record))
        pending_uploads.Drop(path);
}

void CVornDoc::JudgePendingFiles()
{
    for (const std::wstring& file : pending_uploads.Files()) {
        if (CTask* node = FindFileByPath(file); node && CheckFileInfo(node)) {
            DropDisprovedPending(file, GetFileInfo(node));
            continue;
        }
        // A file that is not open is looked at once a run: a share that
        // stops answering holds the window up once, not every half second.
        if (!pending_files_seen_.insert(file).second)
            continue;
        struct stat st {};
        if (!vt::PathStatus(NativePath(file), st) || !S_ISREG(st.st_mode))
            continue;
        // A large file waits to be judged until it is opened: reading it
        // here would hold the window up.
        if (st.st_size > kJudgedUnopenedBytes)
            continue;
        if (OpenFileInfo record; ReadRecordWhereItLies(file, record))
            DropDisprovedPending(file, record);
    }
}

void CVornDoc::FollowAttachmentJobs()
{
    constexpr uint64_t kFollowInterval = 500;
    const uint64_t now = TickCountMs();
    if (attachment_jobs_tick_ != 0 && now - attachment_jobs_tick_ < kFollowInterval)
        return;
    attachment_jobs_tick_ = now;
    if (!job_queue || (pending_uploads.Empty() && asked_downloads_.empty())) {
        // The last entries a file's read disproved go from the list on
        // disk too (nothing is written when nothing changed).
        if (pending_uploads.Empty() && !pending_uploads.Persist())
            if (app::logfile* log = DocumentLog())
                log->write("the list of pending uploads was not written (%d)", errno);
        return;
    }
    NoteEndedUploads();
    JudgePendingFiles();

    // The uploads a former run left, once their files are open.
    std::vector<std::pair<CTask*, int>> due;
    std::vector<std::pair<std::wstring, GUID>> gone;
    for (const PendingUploads::Entry& entry : pending_uploads.Entries()) {
        if (entry.job != 0 || entry.tried)
            continue;
        CTask* node = FindFileByPath(entry.file);
        if (!node || !CheckFileInfo(node))
            continue;
        const OpenFileInfo& record = GetFileInfo(node);
        if (!record.inet || !IsInternetSyncAvailable())
            continue;
        std::vector<CTask*> tasks;
        node->CollectTasks(tasks, false);
        bool found = false;
        for (CTask* task : tasks) {
            for (size_t i = 0; i < task->attachments.size() && !found; ++i) {
                if (task->attachments[i].id == entry.id) {
                    due.emplace_back(task, static_cast<int>(i));
                    found = true;
                }
            }
            if (found)
                break;
        }
        // The file no longer names it: its server copy will not either.
        if (!found)
            gone.emplace_back(entry.file, entry.id);
    }
    for (const auto& [file, id] : gone)
        pending_uploads.Forget(file, id);
    // The listings of server copies' folders an earlier end cut off, once
    // their files are open and online: the attachments the copy names that
    // the server lacks go up (ReqUploadsTheServerLacks) without waiting for
    // the file's next save.
    // Only once the start's sync has merged the server copy in: the tree
    // must first hold what other computers deleted meanwhile, or their
    // deleted tasks' attachments would go up again. Without that sync the
    // file's next save lists its folder.
    std::vector<OpenFileInfo> unlisted;
    for (PendingUploads::Listing& listing : pending_uploads.Listings()) {
        if (listing.started || !save_transfer)
            continue;
        CTask* node = FindFileByPath(listing.file);
        if (!node || !CheckFileInfo(node))
            continue;
        if (const OpenFileRecord* own = OwnRecord(node); !own || !own->start_sync_merged)
            continue;
        const OpenFileInfo& record = GetFileInfo(node);
        if (!record.inet || !IsInternetSyncAvailable())
            continue;
        listing.started = true;
        unlisted.push_back(record);
    }
    for (const OpenFileInfo& record : unlisted)
        save_transfer->ListBeside(record);
    for (const auto& [task, index] : due) {
        const GUID id = task->attachments[static_cast<size_t>(index)].id;
        if (!RequestTransfer(*this, kJobUpload, index, task, true, false, nullptr)) {
            const std::wstring& file = GetFileInfo(task).path;
            for (PendingUploads::Entry& entry : pending_uploads.Entries())
                if (entry.id == id && entry.job == 0 && IsSameFilePath(entry.file, file))
                    entry.tried = true;
        }
    }
    if (!pending_uploads.Persist())
        if (app::logfile* log = DocumentLog())
            log->write("the list of pending uploads was not written (%d)", errno);

    // The downloads the user asked for: one that ended without the file is
    // told, once.
    std::vector<std::pair<int32_t, std::wstring>> ended;
    std::erase_if(asked_downloads_, [&](const std::pair<int32_t, std::wstring>& asked) {
        const JobState state = job_queue->GetJobState(asked.first);
        if (IsUnderWay(state))
            return false;
        if (state != kJobCompleted && state != 0)
            ended.emplace_back(state, asked.second);
        return true;
    });
    for (const auto& [state, name] : ended) {
        GetDocumentHost()->HideSplash();
        const std::wstring named = L"添付ファイル \"" + name + L"\" ";
        ShowSystemMessageBox(
            L"Vorn.5 Professional - 添付ファイル",
            state == kJobNotFound
                ? named + L"はサーバーにありませんでした。\nこのファイルを添付したコンピュータでタスクファイルを上書き"
                          L"保存すると、サーバーに送られます。"
                : named + L"をサーバーからダウンロードできませんでした。\nインターネット接続と、ファイルのネット同期の"
                          L"設定を確認してください。",
            MsgIcon::Warning, MsgButtons::Ok);
    }
}

std::vector<std::wstring> CVornDoc::AttachmentUploadsUnderWay()
{
    std::vector<std::wstring> lines;
    if (!job_queue)
        return lines;
    std::vector<std::pair<int32_t, std::wstring>> jobs;
    job_queue->Lock();
    for (const CJobInfo& job : job_queue->Entries())
        if (job.category == kJobCategoryAttachment && job.direction == kJobUpload && IsUnderWay(job.state))
            jobs.emplace_back(job.job_id, job.name);
    job_queue->Unlock();
    for (const auto& [jobId, name] : jobs) {
        std::wstring line = name;
        for (const PendingUploads::Entry& entry : pending_uploads.Entries())
            if (entry.job == jobId) {
                line += L" (" + entry.file + L")";
                break;
            }
        lines.push_back(line);
    }
    return lines;
}

void CVornDoc::TakeAttachmentStoreAlong(CTask* node, const std::wstring& fromPath, const std::wstring& toPath)
{
    const std::wstring from = VornApp::AttachmentFolderOfFile(fromPath);
    AttachmentStoreCopy copy;
    {
        WorkProgressScope progress(L"添付ファイルをコピーしています...");
        copy = CopyAttachmentStore(node, from, VornApp::AttachmentFolderOfFile(toPath),
                                   [&progress](size_t done, size_t total) { progress.Step(done, total); });
    }
    if (app::logfile* log = DocumentLog())
        log->write("Save As: %d attachments copied, %d missing, %d failed, %d refused", copy.copied,
                   static_cast<int>(copy.missing.size()), static_cast<int>(copy.failed.size()),
                   static_cast<int>(copy.refused.size()));
    if (copy.failed.empty() && copy.refused.empty())
        return;
    constexpr size_t kNamesShown = 10;
    auto namesOf = [](const std::vector<std::wstring>& list) {
        std::wstring names;
        for (size_t i = 0; i < list.size() && i < kNamesShown; ++i)
            names += L"\n  " + list[i];
        if (list.size() > kNamesShown)
            names += WFormat(L"\n  ほか%d件", static_cast<int>(list.size() - kNamesShown));
        return names;
    };
    std::wstring text = L"ファイルは保存されましたが、";
    if (!copy.failed.empty())
        text += L"次の添付ファイルを新しいファイルの添付ファイルフォルダにコピーできませんでした。" + namesOf(copy.failed) +
                L"\n\n元の添付ファイルは次のフォルダに残っています。\n" + from + L"\n\n" +
                FormatWin32ErrorText(static_cast<uint32_t>(copy.error));
    if (!copy.refused.empty()) {
        if (!copy.failed.empty())
            text += L"\n\nまた、";
        // A link in the store may lead to any file of the user's: what it
        // leads to is never copied.
        text += L"次の添付ファイルは元の添付ファイルフォルダの中でシンボリックリンクになっているため、読み込まず、コピー"
                L"しませんでした。" +
                namesOf(copy.refused) + L"\n\n添付ファイルフォルダ:\n" + from;
    }
    GetDocumentHost()->HideSplash();
    ShowSystemMessageBox(kProductName, text, MsgIcon::Warning, MsgButtons::Ok);
}

void CVornDoc::CollectKeptAttachmentIds(const std::wstring& folder, std::set<GUID>& ids)
{
    // Each task once: a subtree already walked is not walked again.
    std::unordered_set<const CTask*> seen;
    auto addTree = [&](const CTask* top) {
        std::vector<const CTask*> pending;
        if (top)
            pending.push_back(top);
        while (!pending.empty()) {
            const CTask* t = pending.back();
            pending.pop_back();
            if (!seen.insert(t).second)
                continue;
            for (const AttachmentInfo& attachment : t->attachments)
                ids.insert(attachment.id);
            for (const TaskPtr& child : t->children)
                pending.push_back(child.get());
        }
    };
    // Every open file whose store this is (two files of one title in one
    // folder share it), and the bin: its tasks take their stored files along
    // when they leave it, in this run or a later one.
    CTask* bin = GetRecycler();
    for (const TaskPtr& node : root->children) {
        if (node.get() == bin) {
            addTree(node.get());
            continue;
        }
        auto record = file_infos.find(node.get());
        if (record != file_infos.end() && VornApp::AttachmentFolderOfFile(record->second.path) == folder)
            addTree(node.get());
    }
    // The copied tasks, which a paste stores anew from here.
    addTree(scratch_pad.tasks.get());
    // What an undo or a redo puts back: the images' records, and the tasks
    // (with their subtrees) that the images hold, also those no longer in
    // the tree.
    for (const std::deque<UndoRecord>* history : {&undo_list, &redo_list})
        for (const UndoRecord& record : *history)
            for (const std::vector<TaskSnapshot>* images : {&record.before_images, &record.after_images})
                for (const TaskSnapshot& image : *images) {
                    for (const AttachmentInfo& attachment : image.data.attachments)
                        ids.insert(attachment.id);
                    addTree(image.GetTask());
                    for (const TaskPtr& child : image.children)
                        addTree(child.get());
                }
    // A task whose id a step renews keeps its records through the steps
    // (one that changes them keeps an image of it).
    for (const std::deque<UndoRecord>* history : {&undo_list, &redo_list})
        for (const UndoRecord& record : *history)
            for (const RenewedId& renewed : record.renewed_ids)
                addTree(renewed.task.get());
}

namespace {

// Adds the attachment ids of the task file saved at the path. False when
// the file is there but cannot be read as a task file; a missing file
// refers to nothing.
bool CollectSavedAttachmentIds(const std::wstring& path, std::set<GUID>& ids)
{
    std::string bytes;
    if (!vt::ReadWholeFile(NativePath(path), bytes, kMaxTaskFileBytes - 1))
        return errno == ENOENT;
    vt::buffer buffer;
    buffer.write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    CTaskFile file;
    TaskFileParseOptions options;
    options.accept_newer = true;
    if (!file.Parse(buffer, options) || !file.root)
        return false;
    std::vector<CTask*> tasks;
    file.root->CollectTasks(tasks, false);
    for (const CTask* t : tasks)
        for (const AttachmentInfo& attachment : t->attachments)
            ids.insert(attachment.id);
    return true;
}

// Whether a file of this extension names the attachment folder of its
// title: a task file the program reads (".xhc5", ".xhc") or a numbered
// backup of one (".bk" and its number), which becomes the task file again
// under its own title. Letter case ignored.
bool NamesStoreOfItsTitle(const std::wstring& ext)
{
    if (EqualsNoCaseAscii(ext, L".xhc5") || EqualsNoCaseAscii(ext, L".xhc"))
        return true;
    if (ext.size() < 4 || !EqualsNoCaseAscii(ext.substr(0, 3), L".bk"))
        return false;
    return std::all_of(ext.begin() + 3, ext.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// The task files on disk whose attachment folder is that of the file at the
// path (itself among them when it is there): the regular files beside it
// with its title and an extension above, by path, sorted. False when the
// folder cannot be listed; a folder that is gone holds none.
bool ListFilesOfStore(const std::wstring& path, std::vector<std::wstring>& files)
{
    files.clear();
    const std::wstring folder = GetPathFolder(path);
    const std::wstring title = GetPathTitle(path);
    std::vector<std::string> names;
    if (!vt::ListFolder(NativePath(folder), names))
        return errno == ENOENT;
    for (const std::string& name : names) {
        const std::wstring wide = WidePath(name);
        if (GetPathTitle(wide) != title || !NamesStoreOfItsTitle(GetPathExt(wide)))
            continue;
        if (vt::IsRegularFile(NativePath(folder + wide)))
            files.push_back(folder + wide);
    }
    std::sort(files.begin(), files.end());
    return true;
}

} // namespace

bool CVornDoc::OptimizeFile(std::vector<std::wstring>* sharing)
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::OptimizeFile");
    if (sharing)
        sharing->clear();
    // One selected task, or while nothing is selected the file the title
    // names.
    CTask* task = selection.size() > 1 ? nullptr : FileCommandTask();
    if (task == nullptr || IsTaskReadOnly(task) || IsInRecycler(task))
        return false;
    std::wstring folder;
    if (!VornApp::GetAttachmentFolder(folder, task))
        return false;
    CTask* fileNode = GetFileNode(task);
    if (!fileNode)
        return false;
    DiscardTaskChange();

    // Nothing goes that could still come back: through the tree in memory,
    // the file as saved (a close without saving returns to it), every other
    // task file on disk of this attachment folder (a file of the old format
    // and its conversion share it, closed or not), the bin, the copied
    // tasks, or a step of the histories, which therefore stay.
    std::set<GUID> kept;
    CollectKeptAttachmentIds(folder, kept);
    const std::wstring& savedPath = GetFileInfo(fileNode).path;
    std::vector<std::wstring> files;
    std::wstring unread;
    if (!ListFilesOfStore(savedPath, files))
        unread = GetPathFolder(savedPath);
    std::vector<std::wstring> others;
    for (const std::wstring& file : files) {
        if (!unread.empty())
            break;
        if (!CollectSavedAttachmentIds(file, kept))
            unread = file;
        else if (file != savedPath)
            others.push_back(GetPathFileName(file));
    }
    if (!unread.empty()) {
        // Without every reference on disk nothing is provably unused: the
        // user hears that nothing was done, not that it completed.
        if (app::logfile* log = DocumentLog())
            log->write("optimisation: a task file of the store does not read (%d); nothing deleted", errno);
        const std::wstring why = unread == savedPath
                                     ? L"保存されているファイルを読み込めないため、添付ファイルデータを削除しませんでした。\n"
                                     : L"同じ添付ファイルフォルダを使う次のファイルまたはフォルダを読み込めないため、添付ファ"
                                       L"イルデータを削除しませんでした。\n";
        ShowSystemMessageBox(L"最適化 - Vorn.5 Professional", why + unread, MsgIcon::Warning, MsgButtons::Ok);
        return false;
    }
    if (sharing)
        *sharing = others;

    // The attachment folder itself is opened without following a link:
    // one put in its place would lead the removal into another folder.
    std::string nativeFolder = NativePath(folder);
    while (nativeFolder.size() > 1 && nativeFolder.back() == '/')
        nativeFolder.pop_back();
    const int storeFd = vt::OpenFile(nativeFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    DIR* dir = storeFd >= 0 ? ::fdopendir(storeFd) : nullptr;
    if (!dir) {
        const int error = errno;
        if (storeFd >= 0)
            vt::CloseFile(storeFd);
        // No attachment folder: nothing to delete.
        if (error == ENOENT)
            return true;
        if (app::logfile* log = DocumentLog())
            log->write("optimisation: the attachment folder does not open (%d); nothing deleted", error);
        const std::wstring why =
            error == ELOOP ? L"添付ファイルフォルダがシンボリックリンクのため、添付ファイルデータを削除しませんでした。\n"
                           : L"添付ファイルフォルダを開けないため、添付ファイルデータを削除しませんでした。\n";
        ShowSystemMessageBox(L"最適化 - Vorn.5 Professional", why + folder, MsgIcon::Warning, MsgButtons::Ok);
        return false;
    }
    const int dirFd = ::dirfd(dir);
    // The candidates: real folders (no links) named by an id.
    std::map<GUID, std::string> unreferenced;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        GUID id;
        if (!IsAttachmentFolderName(WidePath(name), id))
            continue;
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
            unreferenced.emplace(id, name);
    }
    for (const GUID& id : kept)
        unreferenced.erase(id);
    for (const auto& [id, name] : unreferenced)
        DeleteStoredFolder(dirFd, name);
    ::closedir(dir);
    return true;
}
