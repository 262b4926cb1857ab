// The run of a save that does not block: its transfers are submitted to the
// worker and followed in turns (StepRun) from the UI thread's timer.
#include "document/ServerCopyTransfer.h"

#include "document/DocumentHost.h"
#include "model/TaskFile.h"
#include "sync/FileTransfer.h"
#include "sync/TaskFtpFile.h"

#include <chrono>
#include <thread>

struct ServerCopyTransfer::Run {
    GUID file_id{};
    SaveSwitches switches;   // as BeginRun decided them
    bool jobs_kept = false;  // the save's PrepareJobs has come
    // The server copy on its way, and whether it arrived whole.
    std::unique_ptr<CTaskFtpFile> copy;
    bool downloading = false;
    bool downloaded = false;
    // The upload the save started, with what its end needs.
    std::unique_ptr<CTaskFtpFile> upload;
    bool uploading = false;
    bool quiet = false; // the idle auto-save shows no failure box
    OpenFileInfo record;
    SaveSwitches upload_switches;
};

ServerCopyTransfer::ServerCopyTransfer(CVornDoc& doc, FileTransfer* worker) : doc_(doc), worker_(worker) {}

ServerCopyTransfer::~ServerCopyTransfer() = default;

void ServerCopyTransfer::SetWorker(FileTransfer* worker)
{
    // A run's transfers belong to the worker they were given to.
    if (worker != worker_)
        EndRun();
    worker_ = worker;
}

bool ServerCopyTransfer::BeginRun(const std::wstring& path, const OpenFileInfo& record, SaveSwitches& switches)
{
    if (!worker_ || run_)
        return false;
    PrepareJobs(path, record, switches);
    run_ = std::make_unique<Run>();
    run_->file_id = record.id;
    run_->switches = switches;
    if (switches.sync) {
        run_->copy = std::make_unique<CTaskFtpFile>();
        run_->copy->file_info = record;
        run_->downloading = run_->copy->BeginDownload(file_download_.get(), *worker_);
    }
    return true;
}

bool ServerCopyTransfer::StepRun()
{
    if (!run_)
        return false;
    Run& run = *run_;
    if (run.downloading) {
        if (run.copy->StepTransfer())
            return true;
        run.downloading = false;
        // Reading the copy may ask whether a newer format is to be read.
        run.downloaded = run.copy->EndDownload();
        return false;
    }
    if (run.uploading) {
        if (run.upload->StepTransfer())
            return true;
        run.uploading = false;
        const bool uploaded = run.upload->EndUpload();
        last_status = run.upload->last_status;
        last_detail_code = run.upload->last_detail_code;
        run.upload.reset();
        FinishUpload(uploaded, run.quiet, run.record, run.upload_switches);
        return false;
    }
    return false;
}

void ServerCopyTransfer::EndRun()
{
    if (!run_)
        return;
    const std::unique_ptr<Run> run = std::move(run_);
    // Transfers still running are withdrawn; their jobs end.
    if (run->downloading)
        run->copy->EndDownload();
    if (run->uploading)
        run->upload->EndUpload();
    // What the save did not use ends Canceled now rather than at the next
    // save.
    ReleaseJobs();
}

bool ServerCopyTransfer::KeepRunJobs(const OpenFileInfo& record, SaveSwitches& switches)
{
    if (!run_ || run_->jobs_kept || record.id != run_->file_id)
        return false;
    run_->jobs_kept = true;
    switches.mobile = switches.sync && run_->switches.mobile;
    return true;
}

bool ServerCopyTransfer::MergeRunCopy(CTaskFile& file, TaskMergeDocument& document, SaveSwitches& switches)
{
    if (!run_ || !run_->copy || file.file_info.id != run_->file_id)
        return false;
    const std::unique_ptr<CTaskFtpFile> copy = std::move(run_->copy);
    if (run_->downloading) {
        // The save did not wait for the copy: it waits here.
        while (copy->StepTransfer())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        run_->downloading = false;
        run_->downloaded = copy->EndDownload();
    }
    MergeCopy(file, *copy, run_->downloaded, document, switches);
    return true;
}

bool ServerCopyTransfer::StartRunUpload(CTaskFtpFile& bytes, const OpenFileInfo& record, const SaveSwitches& switches)
{
    if (!run_ || run_->uploading || run_->upload || record.id != run_->file_id || !worker_)
        return false;
    Run& run = *run_;
    run.upload = std::make_unique<CTaskFtpFile>();
    run.upload->file_info = record;
    run.upload->content = bytes.content;
    run.quiet = GetDocumentHost()->IsAutoSaving();
    run.record = record;
    run.upload_switches = switches;
    run.uploading = run.upload->BeginUpload(file_upload_.get(), *worker_);
    if (!run.uploading) {
        last_status = run.upload->last_status;
        last_detail_code = run.upload->last_detail_code;
        run.upload.reset();
        FinishUpload(false, run.quiet, record, switches);
    }
    return true;
}
