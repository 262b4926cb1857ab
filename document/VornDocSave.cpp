// The save core of CVornDoc: every write of a task file goes through Save.
#include "document/VornDoc.h"

#include "document/DocChange.h"
#include "document/DocumentLog.h"

#include "document/DocumentHost.h"
#include "document/SaveTransfer.h"
#include "document/TaskFileComplete.h"
#include "foundation/app/SystemInfo.h"
#include "foundation/app/UiServices.h"
#include "foundation/app/VornApp.h"
#include "foundation/base/Guid.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "model/BackupOwner.h"
#include "model/TaskFile.h"
#include "foundation/text/Unicode.h"
#include "foundation/text/Cp932.h"
#include "model/MergeTaskInfo.h"
#include "model/TaskFileMerger.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// The document as the merge sees it: new tasks go to the front of their
// folder (the merge orders them), the tasks both sides changed are noted for
// the word after the save, and what the merges of one save did to our tasks
// is gathered for its Merged event, with the image of each task from before
// their first change of it. What they change is another program's: no step
// of the user's history (CVornDoc::TakeMergedTasks), no change of ours.
class DocumentMerge : public TaskMergeDocument {
public:
    DocumentMerge(CVornDoc& doc, CTask* node) : doc_(doc), node_(node) {}
    // The copy the merges that follow take versions from.
    void FromServer(bool server) { from_server_ = server; }
    void NoteTaskChange(CTask* task) override
    {
        if (task && noted_.insert(task).second)
            before_.emplace_back(task);
    }
    TaskPtr NewTask(CTask* folder) override
    {
        NoteTaskChange(folder);
        TaskPtr task = CTask::Create(folder, folder);
        Touch(task.get()).added = true;
        return task;
    }
    void TheirVersionTaken(CTask& ours) override
    {
        Touch(&ours).replaced = true;
        // Their version holds no change of the day check's: a later merge
        // of the same save (the server copy after the file) meets it as it
        // meets any version.
        doc_.ForgetDayCheckChange(node_, ours);
    }
    void OursRemoved(CTask& ours) override { Touch(&ours).removed = true; }
    // Attachments that the merge brought in are fetched from the server.
    bool ReqTaskAttachmentDownload(int index, CTask* task, bool force, bool overwrite) override
    {
        return doc_.ReqTaskAttachmentDownload(index, task, force, overwrite);
    }
    void MeetTwoVersions(const CTask& ours, const CTask& theirs, bool oursKept) override
    {
        doc_.MeetTwoVersions(node_, ours, theirs, oursKept);
    }
    bool GivesWay(const CTask& ours, const CTask& theirs) const override
    {
        return doc_.DayCheckGivesWay(node_, ours, theirs);
    }
    // Whether the merges so far changed a task.
    bool Any() const { return !tasks_.empty() || !before_.empty(); }
    // The Merged event of the merges so far; none when they changed no task
    // and brought no deletion new to ours.
    std::optional<FileEvent> Merged() const
    {
        // A folder the merges only put in another order changed no task
        // of its own but is a change all the same. A deletion of a task we
        // no longer hold here (we deleted it too, or its folder) changes
        // none of ours, but a step that would bring it back must go.
        if (!Any() && deleted_.empty())
            return std::nullopt;
        FileEvent event{FileEventKind::Merged, node_};
        event.from_disk = from_disk_any_;
        event.from_server = from_server_any_;
        event.tasks = tasks_;
        event.before = before_;
        event.deleted = deleted_;
        for (MergedTask& merged : event.tasks) {
            merged.id = merged.task->id;
            // A task one merge brought in is no version of ours that the
            // next one replaced; one that left the tree went, whichever
            // merge took it out.
            if (merged.added)
                merged.replaced = false;
            merged.removed = !InNode(merged.task.get());
        }
        return event;
    }
    void MeetTwoOrders(const CTask& folder) override { doc_.MeetTwoOrders(node_, folder); }
    void TheyDeleted(const GUID& id) override { deleted_.insert(id); }

private:
    MergedTask& Touch(CTask* task)
    {
        (from_server_ ? from_server_any_ : from_disk_any_) = true;
        const auto [place, fresh] = index_.try_emplace(task, tasks_.size());
        if (fresh) {
            tasks_.emplace_back();
            tasks_.back().task = TaskPtr(task);
        }
        return tasks_[place->second];
    }
    bool InNode(const CTask* task) const
    {
        for (const CTask* at = task; at != nullptr; at = at->parent)
            if (at == node_)
                return true;
        return false;
    }

    CVornDoc& doc_;
    CTask* node_;
    bool from_server_ = false;
    bool from_disk_any_ = false;
    bool from_server_any_ = false;
    // The tasks the merges changed, in order, each once (held: a removed
    // task stays alive until the event is told).
    std::vector<MergedTask> tasks_;
    std::unordered_map<const CTask*, size_t> index_;
    // The tasks the merges noted before a change, each once, with their
    // first image.
    std::unordered_set<const CTask*> noted_;
    std::vector<TaskSnapshot> before_;
    // The ids the other copies deleted that ours did not know as deleted.
    std::unordered_set<GUID> deleted_;
};

// Up to this many tasks both sides changed are named after a save.
constexpr size_t kNamedConflicts = 5;

// Opens the file at the path for this process alone (created when missing),
// with the retries of CreateFileRetry. Another saver may rename its new file
// over the path while we wait for the lock, leaving us the lock of the file
// it replaced: then the file now at the path is opened again. `created` tells
// whether this open made the file (an exclusive creation, so never a file
// someone else made meanwhile).
VornApp::FileHandle OpenCurrentFile(const std::wstring& path, bool& created)
{
    constexpr int kReopenLimit = 10;
    const std::string native = NativePath(path);
    created = false;
    VornApp::FileHandle handle;
    struct stat existing {};
    if (!vt::PathStatus(native, existing, false) && errno == ENOENT) {
        handle = VornApp::CreateFileRetry(VornApp::kCreateNew, VornApp::kFileAttributeNormal, path,
                                          VornApp::kGenericRead | VornApp::kGenericWrite, true);
        if (handle) {
            created = true;
            return handle;
        }
        // Made by another meanwhile: opened below as an existing file.
        if (errno != EEXIST)
            return handle;
    }
    for (int attempt = 0; attempt < kReopenLimit; ++attempt) {
        handle = VornApp::CreateFileRetry(VornApp::kOpenAlways, VornApp::kFileAttributeNormal, path,
                                          VornApp::kGenericRead | VornApp::kGenericWrite, true);
        if (!handle)
            return handle;
        struct stat held {};
        struct stat named {};
        if (vt::FileStatus(handle.Fd(), held) && vt::PathStatus(native, named) && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return handle;
    }
    // Still replaced after every attempt: the write merges the file at the
    // path (CTaskFile::Save).
    return handle;
}

// A save refused after its open made the file (a Save As to a new name on
// a full disk): the empty file goes again, while this process still holds
// it, and only when the path still leads to that very file and it is still
// empty. A file that was there before the save is never touched here.
void RemoveCreatedEmptyFile(const std::wstring& path, const VornApp::FileHandle& handle)
{
    const int error = errno;
    const std::string native = NativePath(path);
    struct stat held {};
    struct stat named {};
    if (vt::FileStatus(handle.Fd(), held) && held.st_size == 0 && vt::PathStatus(native, named, false) &&
        S_ISREG(named.st_mode) && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
        vt::RemoveFile(native);
    errno = error;
}

} // namespace

bool CVornDoc::StampOf(int fd, DiskStamp& stamp)
{
    struct stat st {};
    if (!vt::FileStatus(fd, st))
        return false;
    stamp = StampOfStatus(st);
    return true;
}

CVornDoc::DiskStamp CVornDoc::StampOfStatus(const struct stat& st)
{
    DiskStamp stamp;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.ctime_ns = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}

void CVornDoc::RemoveStaleBackupsOf(const CTask* node, const std::wstring& path,
                                    const std::function<bool()>& fileComplete)
{
    const std::string native = NativePath(path);
    struct stat before {};
    const OpenFileRecord* known = OwnRecord(node);
    const bool stamped = known != nullptr && known->disk_stamp && vt::PathStatus(native, before) &&
                         StampOfStatus(before) == *known->disk_stamp;
    const StaleBackupRemoval removal = RemoveStaleBackups(path, fileComplete);
    if (!stamped || removal.second_names == 0)
        return;
    // Our own removal of second names changed the file's link count and so
    // its change time, nothing else. When the file is still the same inode
    // with the same size and modification time, and its link count fell by
    // exactly the names removed, the file is the one this document knows.
    struct stat after {};
    if (vt::PathStatus(native, after) && after.st_dev == before.st_dev && after.st_ino == before.st_ino &&
        after.st_size == before.st_size && after.st_mtim.tv_sec == before.st_mtim.tv_sec &&
        after.st_mtim.tv_nsec == before.st_mtim.tv_nsec &&
        after.st_nlink + static_cast<nlink_t>(removal.second_names) == before.st_nlink)
        if (OpenFileRecord* own = OwnRecord(node))
            own->disk_stamp = StampOfStatus(after);
}

void CVornDoc::DecideSaveSwitches(const OpenFileInfo& record, CTask* node, SaveSwitches& switches)
{
    switches.merge = !save_as_active && !IsInRecycler(node) && !IsNullGuid(record.id) && record.id != kRecyclerFileId;
    switches.sync = switches.merge && record.inet && IsInternetSyncAvailable() && !local_save_only;
    switches.upload = switches.sync && !sync_download_only;
}

bool CVornDoc::Save(const std::wstring& path, OpenFileInfo& record, CTask* node)
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::Save");
    if (!node || path.empty())
        return false;
    DocumentHost* host = GetDocumentHost();

    SaveSwitches switches;
    DecideSaveSwitches(record, node, switches);
    // The mobile digest is decided by the transfer layer, which reads the
    // server descriptor; it clears or sets the switch in PrepareJobs' place.
    // A local save makes no jobs and leaves those of a running save alone.
    if (save_transfer && !local_save_only)
        save_transfer->PrepareJobs(path, record, switches);

    // Whether the copy on disk is still the very file this document last read
    // or wrote is asked before the temporary backup, whose second name for
    // the file moves its change time on.
    DiskStamp stamp;
    const OpenFileRecord* known = OwnRecord(node);
    bool unchanged = false;
    {
        const int probe = vt::OpenFile(NativePath(path), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        if (probe >= 0) {
            unchanged = known != nullptr && known->disk_stamp && StampOf(probe, stamp) && stamp == *known->disk_stamp;
            vt::CloseFile(probe);
        }
    }

    save_error = 0;
    CTaskFile file;
    if (!file.MakeBackup(path.c_str())) {
        // A backup that cannot be written has a cause the failure box names;
        // only backup names all taken get the backup's own box.
        if (errno != EEXIST && errno != 0) {
            save_error = errno;
            return false;
        }
        ShowSystemMessageBox(kProductName,
                             L"一時バックアップファイルの作成ができません。\nファイルの書き込みが許可されているか、容量に空きが"
                             L"あるかを確認してください。\n(" +
                                 path + L")",
                             MsgIcon::Warning, MsgButtons::Ok);
        return false;
    }
    bool created = false;
    VornApp::FileHandle handle = OpenCurrentFile(path, created);
    if (!handle) {
        save_error = errno;
        file.DiscardBackup(path.c_str());
        return false;
    }

    // An edit still under way is the user's: it is stamped and counted now,
    // as one that ended before the save. Unstamped, the merges below would
    // meet it as the version read and could put the other copy's over it;
    // uncounted, its undo would lead back to the number the file reads as
    // saved at, without the edit the file holds.
    const bool committed = CommitTaskChange();
    if (committed)
        record.changes = GetFileInfo(node).changes;
    OpenFileInfo working = record;
    working.RenewIds(save_as_active);
    TaskPtr nodeHandle(node);
    file.SetContent(nodeHandle, working);

    DocumentMerge merge(*this, node);
    // What the merges (here and in the write) change is theirs, not a
    // change of ours: their Merged event tells the history.
    merging_ = true;
    // The copy on disk needs no merge when it is still that file: the same
    // inode, size and times, before the backup and in the exclusive open.
    if (unchanged) {
        const DiskStamp before = stamp;
        unchanged = StampOf(handle.Fd(), stamp) && stamp.device == before.device && stamp.inode == before.inode &&
                    stamp.size == before.size && stamp.mtime_ns == before.mtime_ns;
    }
    // The file on disk as this save found it, when the tasks hold every
    // change of it: the very file this document last read or wrote, or the
    // one merged here.
    int heldFd = unchanged ? handle.Fd() : -1;
    if (switches.merge && !unchanged) {
        CTaskFile disk;
        // A file the exclusive open just created is empty and does not load.
        if (disk.Load(path.c_str(), handle)) {
            // Another program wrote the file. Save moments have whole
            // seconds: its save and ours may look like one version to the
            // merge, which would then skip its changes, so the merge is told
            // the moments differ.
            const DateValue ourMoment = file.file_info.mt;
            file.file_info.mt = DateValue::Invalid();
            CTaskFileMerger().Merge(file, disk, merge);
            file.file_info.mt = ourMoment;
            heldFd = handle.Fd();
        }
    }
    if (switches.merge && switches.sync && save_transfer) {
        merge.FromServer(true);
        save_transfer->MergeServerCopy(file, merge, switches, heldFd);
        merge.FromServer(false);
    }

    // The bytes go to a temporary file beside the real one, flushed and
    // renamed over it; the handle then holds the new file and its lock. A
    // file that another program renamed over ours meanwhile is merged first.
    file.SetMergeDocument(&merge);
    const bool written = file.Save(handle, save_as_active, path.c_str());
    merging_ = false;
    // What the merges did, taken while the record still knows the ids the
    // file on disk holds our moved tasks under: a task the bin or another
    // folder holds under a new id is the task they deleted all the same.
    std::optional<FileEvent> mergeEvent = merge.Merged();
    if (OpenFileRecord* own = OwnRecord(node); mergeEvent && own != nullptr && !mergeEvent->deleted.empty()) {
        std::vector<GUID> held;
        for (const auto& [now, onDisk] : own->disk_ids)
            if (mergeEvent->deleted.count(onDisk) != 0)
                held.push_back(now);
        mergeEvent->deleted.insert(held.begin(), held.end());
    }
    if (!written) {
        save_error = errno;
        if (created)
            RemoveCreatedEmptyFile(path, handle);
        // A refused save that never touched the file leaves no backup: it
        // would hold nothing the file does not.
        file.DiscardBackup(path.c_str());
        // What the merges took in is in memory all the same.
        const int error = errno;
        handle.Close();
        if (mergeEvent)
            AnnounceFileEvent(*mergeEvent);
        if ((merge.Any() || committed) && host->HasMainWindow())
            AnnounceTasksChanged();
        errno = error;
        return false;
    }
    if (OpenFileRecord* own = OwnRecord(node)) {
        if (StampOf(handle.Fd(), stamp))
            own->disk_stamp = stamp;
        else
            own->disk_stamp.reset();
        // The file now holds every task as it stands here.
        own->read_versions.clear();
        own->day_check_only.clear();
        if (!own->disk_ids.empty()) {
            std::vector<CTask*> saved;
            node->CollectTasks(saved, false);
            std::unordered_set<GUID> held;
            held.reserve(saved.size());
            for (const CTask* task : saved)
                held.insert(task->id);
            // A task under an old id that the merge brought in (ours had
            // left the file) is another program's version there, not ours.
            std::unordered_set<GUID> broughtIn;
            if (mergeEvent)
                for (const MergedTask& merged : mergeEvent->tasks)
                    if (merged.added && merged.task) {
                        broughtIn.insert(merged.id);
                        std::vector<CTask*> below;
                        merged.task->CollectTasks(below, false);
                        for (const CTask* task : below)
                            broughtIn.insert(task->id);
                    }
            std::erase_if(own->disk_ids, [&](const auto& moved) {
                return held.count(moved.second) == 0 || broughtIn.count(moved.second) != 0;
            });
            std::erase_if(own->disk_attachments,
                          [own](const auto& kept) { return own->disk_ids.count(kept.first) == 0; });
        }
        own->moved_in.clear();
    }
    handle.Close();
    if (mergeEvent)
        AnnounceFileEvent(*mergeEvent);

    // The temporary backup goes only once the new file is complete on disk;
    // an incomplete file is a failed save that uploads nothing.
    const bool complete = VornApp::IsTaskFileComplete(path);
    file.DeleteBackup(complete);
    if (!complete)
        return false;
    // Backups that killed saves of this file left behind.
    RemoveStaleBackupsOf(node, path, []() { return true; });
    record = file.file_info;

    if (switches.upload && save_transfer)
        save_transfer->Upload(path, record, switches);
    KeepHeldServerCopy(path, record);

    const bool merged = merge.Any();
    if ((CommitTaskChange() || committed || merged) && host->HasMainWindow())
        AnnounceTasksChanged();
    return true;
}

void CVornDoc::KeepHeldServerCopy(const std::wstring& path, const OpenFileInfo& record)
{
    held_server_copies.Keep(path, record);
    if (!held_server_copies.Persist())
        if (app::logfile* log = DocumentLog())
            log->write("the list of held server copies was not written (%d)", errno);
}

void CVornDoc::NoteReadVersion(const CTask* task)
{
    if (merging_ || task == nullptr)
        return;
    const CTask* file = GetFileNode(task);
    if (file == nullptr || file == task || file == root.get() || IsInRecycler(file))
        return;
    // The first change since the file was read or written keeps the
    // version from then.
    if (OpenFileRecord* own = OwnRecord(file)) {
        own->read_versions.try_emplace(task->id, TaskVersion{task->mt, task->ms});
        if (!day_generation_)
            own->day_check_only.erase(task->id);
    }
}

void CVornDoc::NoteDayCheckChange(const CTask* folder)
{
    if (merging_ || folder == nullptr)
        return;
    const CTask* file = GetFileNode(folder);
    OpenFileRecord* own = file ? OwnRecord(file) : nullptr;
    const bool changedBefore = own && own->read_versions.count(folder->id) != 0;
    NoteReadVersion(folder);
    if (own && day_generation_ && !changedBefore && own->read_versions.count(folder->id) != 0)
        own->day_check_only.insert(folder->id);
}

bool CVornDoc::DayCheckGivesWay(const CTask* node, const CTask& ours, const CTask& theirs) const
{
    const auto found = file_infos.find(node);
    if (found == file_infos.end() || found->second.day_check_only.count(ours.id) == 0)
        return false;
    const auto read = found->second.read_versions.find(ours.id);
    if (read == found->second.read_versions.end() || merge::IsUntouchedGenerated(theirs))
        return false;
    // Theirs as this program read it (nobody changed it since), or older (a
    // copy put back on disk, a server copy behind the file): the day check's
    // change stands.
    return !merge::SameVersion(theirs.mt, theirs.ms, read->second.mt, read->second.ms, StandardBiasMinutes()) &&
           read->second.mt < theirs.mt;
}

void CVornDoc::ForgetDayCheckChange(const CTask* node, const CTask& task)
{
    if (OpenFileRecord* own = OwnRecord(node))
        own->day_check_only.erase(task.id);
}

void CVornDoc::MeetTwoVersions(const CTask* node, const CTask& ours, const CTask& theirs, bool oursKept)
{
    OpenFileRecord* own = OwnRecord(node);
    if (own == nullptr)
        return;
    const auto read = own->read_versions.find(ours.id);
    if (read == own->read_versions.end())
        return; // not changed here
    // The day check's change is no user's: nothing of the user's is lost
    // whichever version stays.
    if (own->day_check_only.count(ours.id) != 0)
        return;
    // A task a rule made that nobody has changed holds nothing of a user's.
    if (merge::IsUntouchedGenerated(theirs))
        return;
    const int bias = StandardBiasMinutes();
    const TaskVersion& before = read->second;
    if (merge::SameVersion(ours.mt, ours.ms, before.mt, before.ms, bias) ||
        merge::SameVersion(theirs.mt, theirs.ms, before.mt, before.ms, bias))
        return; // changed on one side only
    if (merge::SameContent(ours, theirs, bias))
        return; // the same change on both sides: nothing was lost
    std::vector<MergeConflict>& met = own->merge_conflicts;
    auto known = std::find_if(met.begin(), met.end(), [&ours](const MergeConflict& m) { return m.id == ours.id; });
    if (known == met.end()) {
        met.push_back(MergeConflict{ours.id, oursKept ? ours.name : theirs.name, oursKept});
    } else if (!oursKept) {
        // A later merge of the same save (the server copy after the copy
        // on disk) took another version.
        known->name = theirs.name;
        known->ours_kept = false;
    }
}

void CVornDoc::MeetTwoOrders(const CTask* node, const CTask& folder)
{
    OpenFileRecord* own = OwnRecord(node);
    if (own == nullptr)
        return;
    // The folder's id stands for its order: a version of the folder's own
    // data met in the same save is another entry.
    const std::wstring name = (&folder == node ? GetPathTitle(own->path) : folder.name) + L" の並び順";
    std::vector<MergeConflict>& met = own->merge_conflicts;
    const bool known = std::any_of(met.begin(), met.end(),
                                   [&](const MergeConflict& m) { return m.id == folder.id && m.name == name; });
    if (!known)
        met.push_back(MergeConflict{folder.id, name, false});
}

void CVornDoc::TellMergeConflicts(const CTask* node)
{
    OpenFileRecord* own = OwnRecord(node);
    if (own == nullptr)
        return;
    DocumentHost* host = GetDocumentHost();
    // The idle auto-save interrupts nobody: the word waits for a save the
    // user sees.
    if ((own->merge_conflicts.empty() && own->dropped_steps_untold == 0) || host->IsAutoSaving() ||
        !CheckFileInfo(node))
        return;
    const std::vector<MergeConflict> met = std::exchange(own->merge_conflicts, {});
    const bool dropped = std::exchange(own->dropped_steps_untold, 0) > 0;
    std::wstring text;
    if (!met.empty()) {
        text = L"次のタスクは、ほかの場所でも変更されていました。\n"
               L"タスクごとに新しい方の変更を残し、もう一方の変更は破棄しました。\n\n";
        for (size_t i = 0; i < met.size() && i < kNamedConflicts; ++i)
            text += L"・" + met[i].name +
                    (met[i].ours_kept ? L"：こちらの変更を残しました\n" : L"：ほかの場所の変更を残しました\n");
        if (met.size() > kNamedConflicts)
            text += L"ほか " + std::to_wstring(met.size() - kNamedConflicts) + L" 件\n";
        if (app::logfile* log = DocumentLog())
            log->write("the merge kept one of two changes of %zu task(s) of %s", met.size(),
                       Cp932FromWide(GetFileInfo(node).path).c_str());
    }
    // Steps of the undo and redo histories over what the merges brought in
    // went (TakeMergedTasks): Ctrl+Z now stops short of them.
    if (dropped)
        text += (text.empty() ? L"" : L"\n") + std::wstring(kMergedStepsDroppedText) + L"\n";
    text += L"\n(" + GetFileInfo(node).path + L")";
    host->HideSplash();
    ShowSystemMessageBox(kProductName, text, met.empty() ? MsgIcon::Information : MsgIcon::Warning, MsgButtons::Ok);
}
