// The run of a save that does not block: its transfers are submitted to the
// worker and followed in turns (StepRun) from the UI thread's timer.
#include "document/ServerCopyTransfer.h"

#include "document/DocumentHost.h"
#include "document/VornDoc.h"
#include "model/TaskFile.h"
#include "sync/DigestFile.h"
#include "sync/FileTransfer.h"
#include "sync/TaskFtpFile.h"

#include <chrono>
#include <thread>
#include <vector>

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
    Sha1Digest upload_digest{}; // of the bytes on their way up
    std::shared_ptr<const FolderOrders> upload_orders; // their order of children
    OpenFileInfo record;
    SaveSwitches upload_switches;
    // The mobile digest's transfer under way; its download, which follows
    // the copy's, is the run's to make.
    std::unique_ptr<CDigestFile> digest;
    bool digesting = false;
    bool digest_download_due = false;
    bool digest_download_taken = false;
    // The listing of the copy's folder, due once the upload went well.
    std::unique_ptr<CTaskFtpFile> listing;
    bool listing_due = false;
};

ServerCopyTransfer::ServerCopyTransfer(CVornDoc& doc, FileTransfer* worker) : doc_(doc), worker_(worker) {}

ServerCopyTransfer::~ServerCopyTransfer() { DropListings(); }

void ServerCopyTransfer::SetWorker(FileTransfer* worker)
{
    // A run's transfers belong to the worker they were given to.
    if (worker != worker_) {
        EndRun();
        DropListings();
    }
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
    run_->record = record;
    if (switches.sync) {
        run_->copy = std::make_unique<CTaskFtpFile>();
        run_->copy->file_info = record;
        run_->downloading = run_->copy->BeginDownload(file_download_.get(), *worker_);
    }
    if (switches.sync && switches.mobile && digest_download_) {
        // The digest comes down after the copy, as the transfer log shows
        // them.
        run_->digest_download_taken = true;
        run_->digest_download_due = true;
        if (!run_->downloading)
            StartRunDigest(true, record, nullptr);
    }
    return true;
}

bool ServerCopyTransfer::StartRunDigest(bool download, const OpenFileInfo& record, CTask* fileNode)
{
    if (!run_ || run_->digesting || !worker_)
        return false;
    const JobInfoExPtr& job = download ? digest_download_ : digest_upload_;
    if (!job)
        return false;
    if (download)
        run_->digest_download_due = false;
    std::unique_ptr<CDigestFile> digest = MakeDigest(record, fileNode);
    // A digest that cannot go has ended its job already.
    if (download ? digest->BeginDownload(job.get(), *worker_) : digest->BeginUpload(job.get(), *worker_)) {
        run_->digest = std::move(digest);
        run_->digesting = true;
    }
    return true;
}

bool ServerCopyTransfer::RunTookDigestDownload(const OpenFileInfo& record) const
{
    return run_ && run_->digest_download_taken && record.id == run_->file_id;
}

bool ServerCopyTransfer::StepRun()
{
    if (!run_)
        return false;
    Run& run = *run_;
    if (run.digesting) {
        if (run.digest->StepTransfer())
            return true;
        run.digesting = false;
        // Only that the digest went is asked; the save goes on either way.
        run.digest->EndTransfer();
        run.digest.reset();
        return StartRunListing();
    }
    if (run.downloading) {
        if (run.copy->StepTransfer())
            return true;
        run.downloading = false;
        // Reading the copy may ask whether a newer format is to be read.
        run.downloaded = run.copy->EndDownload();
        if (run.digest_download_due) {
            StartRunDigest(true, run.record, nullptr);
            return run.digesting;
        }
        return false;
    }
    if (run.uploading) {
        if (run.upload->StepTransfer())
            return true;
        run.uploading = false;
        const bool uploaded = run.upload->EndUpload();
        last_status = run.upload->last_status;
        last_detail_code = run.upload->last_detail_code;
        last_folder_refused = run.upload->last_folder_refused;
        run.upload.reset();
        if (uploaded)
            NoteRunUploadHeld(run.record.id, run.upload_digest, run.upload_orders);
        // The digest's upload follows in the next turns, then the listing.
        FinishUpload(uploaded, run.quiet, run.record, run.upload_switches);
        run.listing_due = uploaded;
        return run.digesting || StartRunListing();
    }
    if (run.listing) {
        if (run.listing->StepTransfer())
            return true;
        EndRunListing();
    }
    return false;
}

bool ServerCopyTransfer::RunWaitsForServerCopy() const
{
    return run_ && (run_->downloading || run_->uploading);
}

bool ServerCopyTransfer::StartRunListing()
{
    if (!run_ || !run_->listing_due)
        return false;
    // Due until taken in: an end that cuts it off leaves it to the next
    // start.
    doc_.pending_uploads.ListingDue(run_->record.path, true);
    if (!worker_)
        return false;
    run_->listing_due = false;
    auto listing = std::make_unique<CTaskFtpFile>();
    listing->file_info = run_->record;
    if (!listing->BeginListing(*worker_))
        return false;
    run_->listing = std::move(listing);
    return true;
}

void ServerCopyTransfer::EndRunListing()
{
    const std::unique_ptr<CTaskFtpFile> listing = std::move(run_->listing);
    std::vector<std::wstring> names;
    if (listing->EndListing(names)) {
        doc_.pending_uploads.Listed(run_->record.path);
        doc_.ReqUploadsTheServerLacks(run_->record.id, names);
    }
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
    if (run->digesting)
        run->digest->EndTransfer();
    if (run->listing) {
        // Given up: the next save looks again.
        std::vector<std::wstring> names;
        run->listing->EndListing(names);
    }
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

bool ServerCopyTransfer::MergeRunCopy(CTaskFile& file, TaskMergeDocument& document, SaveSwitches& switches,
                                      int heldFd)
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
    MergeCopy(file, *copy, run_->downloaded, document, switches, heldFd);
    return true;
}

bool ServerCopyTransfer::StartRunUpload(CTaskFtpFile& bytes, const Sha1Digest& digest,
                                        const std::shared_ptr<const FolderOrders>& orders, const OpenFileInfo& record,
                                        const SaveSwitches& switches)
{
    if (!run_ || run_->uploading || run_->upload || record.id != run_->file_id || !worker_)
        return false;
    Run& run = *run_;
    run.upload = std::make_unique<CTaskFtpFile>();
    run.upload->file_info = record;
    run.upload->content = bytes.content;
    run.upload_digest = digest;
    run.upload_orders = orders;
    run.quiet = GetDocumentHost()->IsAutoSaving();
    run.record = record;
    run.upload_switches = switches;
    run.uploading = run.upload->BeginUpload(file_upload_.get(), *worker_);
    if (!run.uploading) {
        last_status = run.upload->last_status;
        last_detail_code = run.upload->last_detail_code;
        last_folder_refused = run.upload->last_folder_refused;
        run.upload.reset();
        FinishUpload(false, run.quiet, record, switches);
    }
    return true;
}
