// The document's idle work: the day check that starts recurring-task
// generation after a change of day, the delayed saves and syncs, and the
// watchdog that takes back attachment working copies edited in other programs.
#include "document/VornDoc.h"

#include "document/DocChange.h"
#include "document/AttachmentFiles.h"
#include "document/DocumentHost.h"
#include "document/DocumentLog.h"
#include "document/ProgramState.h"
#include "document/SaveTransfer.h"

#include "foundation/app/SystemInfo.h"
#include "foundation/app/UiServices.h"
#include "foundation/base/Clock.h"
#include "foundation/base/HeapSettings.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Cp932.h"
#include "sync/JobQueue.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <utility>

namespace {

// The day check runs at most once a second.
constexpr uint32_t kDayCheckInterval = 1000;
// The user must have left the program alone this long before a change of
// day generates recurring tasks.
constexpr uint32_t kNewDateIdle = 20000;
// The watchdog's period, and how far back a request sets its last pass so
// that the next idle pass about 100 ms later runs it.
constexpr uint32_t kWatchInterval = 3570;
constexpr uint32_t kWatchRequestBack = 3471;
constexpr uint32_t kWatchSlowPass = 100;

// The 32-bit millisecond tick; it wraps about every 49.7 days, so every
// comparison takes the unsigned difference.
uint32_t Tick32() { return static_cast<uint32_t>(TickCountMs()); }

// watch_tick keeps 0 for "no pass yet"; a tick that happens to be 0 is
// stored one below, which only makes that pass 1 ms earlier.
uint32_t WatchMark(uint32_t tick) { return tick != 0 ? tick : UINT32_MAX; }

void TraceFormat(const char* format, auto... args)
{
    char line[512];
    std::snprintf(line, sizeof line, format, args...);
    DocumentTraceLine(line);
}

std::string ExtensionOf(const std::wstring& path) { return Cp932FromWide(GetPathExt(path)); }

void ShowFailure(const wchar_t* text)
{
    ShowSystemMessageBox(kProductName, text, MsgIcon::Warning, MsgButtons::Ok);
}

} // namespace

bool CVornDoc::CheckFileInfo(const CTask* node) const
{
    // The node may have been closed (and freed) since it was queued: it is
    // compared by address only, never followed.
    if (!node || !file_infos.count(node))
        return false;
    return std::any_of(root->children.begin(), root->children.end(),
                       [node](const TaskPtr& child) { return child.get() == node; });
}

void CVornDoc::OnIdle()
{
    // The idle work changes and saves files: it waits until a running save
    // has ended.
    if (IsSaveRunning())
        return;
    if (IsProgramReady()) {
        const uint32_t now = Tick32();
        if (now - day_check_tick_ > kDayCheckInterval) {
            day_check_tick_ = now;
            if (!new_day_pending_) {
                const int day = LocalNow().day;
                // The start generated the recurring tasks of its own day:
                // the first check takes the day as seen, not as new.
                if (day_check_day_ == 0)
                    day_check_day_ = day;
                if (day != day_check_day_) {
                    day_check_day_ = day;
                    new_day_pending_ = true;
                }
            } else if (GetDocumentHost()->GetIdleTime() > kNewDateIdle) {
                OnNewDate();
                new_day_pending_ = false;
            }
        }
    }
    // The memory of a file closed since the last pass goes back to the
    // system.
    heap::ReturnReleasedMemory();
    ProcAttachmentWachdog();
    ProcDelaySave();
    ProcDelaySync();
    if (save_transfer)
        save_transfer->StepListings();
    FollowAttachmentJobs();
    // Lines a burst of tracing left in the buffer reach the file between
    // events.
    if (app::logfile* log = DocumentLog())
        log->flush();
}

void CVornDoc::OnNewDate()
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::OnNewDate");
    // Rules are due against each calendar's today, which must be the new
    // day's whoever noticed the change.
    ResetTaskCache();
    // Generation may send tasks to the recycle bin; the list of files is
    // taken first and held.
    const std::vector<TaskPtr> files = root->children;
    bool changed = false;
    for (const TaskPtr& file : files) {
        if (file->type == L"recycler" || IsFileReadOnly(file.get()))
            continue;
        if (ReservationFile(file.get(), true))
            changed = true;
    }
    if (changed) {
        ResetTaskCache();
        DocumentHost* host = GetDocumentHost();
        if (host->HasMainWindow())
            AnnounceTasksChanged();
    }
}

void CVornDoc::ProcDelaySave()
{
    if (delayed_save_queue.empty())
        return;
    ScopeTrace trace(DocumentLog(), "CVornDoc::ProcDelaySave");
    // A save the day check started runs first.
    while (!delayed_save_queue.empty() && !IsSaveRunning()) {
        CTask* node = delayed_save_queue.front();
        delayed_save_queue.erase(delayed_save_queue.begin());
        DocumentTraceLine("ProcDelaySave");
        if (!CheckFileInfo(node))
            continue;
        auto save = [this, node]() {
            const bool saved = SaveDocument(node, std::wstring());
            if (!saved)
                ShowFailure(L"ファイルの遅延保存に失敗しました。");
            return saved;
        };
        // A synchronised file saves as a run of the main window; the files
        // after it wait in the queue until it has ended (OnIdle waits).
        if (GetDocumentHost()->StartSaveRun(node, save))
            return;
        save();
    }
}

void CVornDoc::ProcDelaySync()
{
    if (delayed_sync_queue.empty() && delayed_sync_items_.empty() && !delayed_sync_active)
        return;
    // A delayed save started in this pass runs first.
    if (IsSaveRunning())
        return;
    ScopeTrace trace(DocumentLog(), "CVornDoc::ProcDelaySync");
    DocumentHost* host = GetDocumentHost();
    delayed_sync_active = true;

    // Every download is queued first, so that the transfer log shows the
    // whole start-up sync at once.
    const std::vector<CTask*> nodes = std::exchange(delayed_sync_queue, {});
    for (CTask* node : nodes) {
        if (!CheckFileInfo(node) || !host->HasMainWindow())
            continue;
        const OpenFileInfo& record = GetFileInfo(node);
        if (!record.inet || record.path.empty())
            continue;
        auto job = std::make_shared<CJobInfoEx>();
        job->Reset(GetPathTitle(record.path).c_str(), kJobCategorySync, kJobDownload, record.id);
        job->bytes_expected = record.size;
        DocumentTraceLine("ProcDelaySync AddOrder");
        if (job_queue)
            job_queue->AddOrder(*job);
        delayed_sync_items_.push_back({node, job});
    }

    // One file a pass: the window's events run between the files (no
    // events are run from here), and a file whose save waits for the
    // server saves as a run of the window, the next file waiting until it
    // has ended (OnIdle waits). The pass of the last file ends the sync.
    while (!delayed_sync_items_.empty()) {
        const DelayedSyncItem item = delayed_sync_items_.front();
        delayed_sync_items_.erase(delayed_sync_items_.begin());
        DocumentTraceLine("ProcDelaySync");
        ClearUndo();
        ResetTaskCache();
        if (!CheckFileInfo(item.node) || !host->HasMainWindow())
            continue;
        CTask* node = item.node;
        auto finish = [this, node](bool saved) {
            DocumentHost* host = GetDocumentHost();
            if (CheckFileInfo(node)) {
                ReservationFile(node, true);
                if (OpenFileRecord* own = OwnRecord(node); own && saved)
                    own->start_sync_merged = true;
            }
            const bool cancelled = host->IsSplashCancelled();
            if (!cancelled && !saved)
                ShowFailure(L"自動インターネット同期が正しく完了しませんでした。");
            ClearUndo();
            ResetTaskCache();
            if (cancelled)
                delayed_sync_items_.clear();
        };
        const OpenFileInfo& record = GetFileInfo(node);
        if (!record.inet || record.path.empty()) {
            finish(true);
            if (!delayed_sync_items_.empty())
                return;
            break;
        }
        const JobInfoExPtr job = item.job;
        // Nothing is uploaded: the save only fetches and merges the server
        // copy, with the job queued above.
        auto core = [this, node, job, finish]() {
            sync_download_only = true;
            sync_download_job = job;
            const bool saved = SaveDocument(node, std::wstring());
            sync_download_only = false;
            sync_download_job.reset();
            finish(saved);
            return saved;
        };
        sync_download_only = true;
        sync_download_job = job;
        const bool started = host->StartSaveRun(node, core);
        sync_download_only = false;
        sync_download_job.reset();
        if (started)
            return;
        core();
        if (!delayed_sync_items_.empty())
            return;
    }

    if (host->IsSplashCancelled()) {
        if (job_queue)
            job_queue->CancelAll();
        ShowFailure(L"起動画面の表示がキャンセルされました。\n実行中の自動インターネット同期を中止します。");
    }
    delayed_sync_active = false;
    sync_download_job.reset();
    sync_upload_job.reset();
    if (host->HasMainWindow())
        AnnounceTasksChanged();
    SetProgramReady();
}

void CVornDoc::AddAttachmentWachdog(const AttachmentWatchEntry& entry)
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::AddAttachmentWachdog");
    if (!entry.process) {
        DocumentTraceLine("#ERROR info.process:0");
        return;
    }
    std::erase_if(attachment_watch_list, [&](const AttachmentWatchEntry& watched) {
        return watched.task == entry.task && watched.attachment.origin == entry.attachment.origin;
    });
    uint32_t code = 0;
    const bool read = entry.process->GetExitCode(code);
    TraceFormat("#AttachmentWachdog push \"%s\" %" PRIxPTR " %s %" PRIx32, ExtensionOf(entry.working_path).c_str(),
                entry.process->Handle(), read ? "TRUE" : "FALSE", code);
    attachment_watch_list.push_back(entry);
}

void CVornDoc::ProcAttachmentWachdog()
{
    if (attachment_watch_list.empty()) {
        watch_tick = 0;
        return;
    }
    const uint32_t now = Tick32();
    if (watch_tick == 0) {
        watch_tick = WatchMark(now);
        return;
    }
    // The unsigned difference is right across a wrap of the tick.
    if (now - watch_tick <= kWatchInterval)
        return;
    watch_tick = WatchMark(now);

    ScopeTrace trace(DocumentLog(), "CVornDoc::ProcAttachmentWachdog");
    const auto update = [this](CTask* task, bool checkOnly) {
        return update_attachment_files ? update_attachment_files(task, checkOnly, true)
                                       : VornApp::UpdateAttachmentFiles(task, checkOnly, true);
    };
    bool noted = false;
    for (size_t i = 0; i < attachment_watch_list.size();) {
        // A copy: writing back must not leave the loop holding a reference
        // into a list that changed under it.
        const AttachmentWatchEntry entry = attachment_watch_list[i];
        const std::string ext = ExtensionOf(entry.working_path);
        uint32_t code = 0;
        const bool read = entry.process->GetExitCode(code);
        TraceFormat("GetExitCodeProcess \"%s\" %s %" PRIx32, ext.c_str(), read ? "TRUE" : "FALSE", code);
        const bool running = read && code == WatchedProcess::kStillActive;

        // A program may save its file and keep running (or keep the file
        // open for the next document): changed working copies are taken
        // back on every pass, not only once the program has ended.
        bool pending = false;
        // A working copy the register knows belongs to the task it was
        // handed out for, wherever that task went since (its ids renewed
        // by a move or a paste); an entry of no record goes by its ids.
        bool known = false;
        CTask* task = working_copies.TaskOfPath(entry.working_path, known);
        if (!known)
            task = FindTaskByGuid(entry.task.file_id, entry.task.task_id);
        // Rights are checked at the write itself: a task that became
        // read-only since its copy was opened takes nothing back.
        if (task && !IsTaskReadOnly(task) && update(task, true)) {
            const bool alreadyNoted =
                std::any_of(pending_change.before_images.begin(), pending_change.before_images.end(),
                            [task](const TaskSnapshot& image) { return image.GetTask() == task; });
            if (!alreadyNoted)
                NoteTaskChange(task);
            update(task, false);
            noted = true;
            // What could not be written back now is tried again next pass.
            pending = update(task, true);
        }
        if (running || pending) {
            ++i;
            continue;
        }
        TraceFormat("#AttachmentWachdog erase \"%s\" %" PRIxPTR, ext.c_str(), entry.process->Handle());
        attachment_watch_list.erase(attachment_watch_list.begin() + static_cast<ptrdiff_t>(i));
    }
    if (noted) {
        CommitTaskChange();
        DocumentHost* host = GetDocumentHost();
        if (host->HasMainWindow())
            AnnounceTasksChanged();
    }
    const uint32_t elapsed = Tick32() - now;
    if (elapsed > kWatchSlowPass)
        TraceFormat("#WARNING ProcAttachmentWachdog %" PRIu32 "ms", elapsed);
}

void CVornDoc::ReqAttachmentWachdog()
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::ReqAttachmentWachdog");
    if (attachment_watch_list.empty())
        return;
    TraceFormat("ReqAttachmentWachdog %ldms", 100L);
    watch_tick = WatchMark(Tick32() - kWatchRequestBack);
}
