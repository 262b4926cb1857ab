/*
 * Moves the digest between the one-time folder and the sync service's server, and reports the
 * outcome to the job. A Begin method creates the pending state, StepTransfer first waits for the
 * connection query if one is needed and then polls the worker, and EndTransfer settles the job and
 * cleans up. Upload and Download are loops over these same steps. The host field doubles as the
 * sign that the connection is known: while it is empty a transfer starts with the query, and once
 * it is set the query is skipped.
 */
#include "sync/DigestFile.h"

#include "foundation/app/AppFolders.h"
#include "foundation/app/VornApp.h"
#include "foundation/base/Clock.h"
#include "foundation/base/LogFile.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "foundation/text/TextHelpers.h"
#include "foundation/text/Unicode.h"
#include "sync/ConnectLookup.h"
#include "sync/ConnectQuery.h"
#include "sync/FileTransfer.h"
#include "sync/JobInfo.h"
#include "sync/TransferPoll.h"

#include <chrono>
#include <memory>
#include <thread>

#include <unistd.h>

namespace {

// [Network] "Timeout" in milliseconds; 0 (none) without settings.
uint32_t NetworkTimeoutMs()
{
    CVornApp* app = GetVornApp();
    if (!app)
        return 0;
    const int32_t value = app->GetProfile().Get(keys::NetworkTimeout);
    // A negative setting counts as no time-out, like 0, instead of wrapping to a huge unsigned
    // number.
    return value > 0 ? static_cast<uint32_t>(value) : 0;
}

void DeleteLocalFile(const std::wstring& path)
{
    // The path is empty until TakeConnection has set it.
    if (!path.empty())
        vt::RemoveFile(NativePath(path));
}

// The request carries its own user and password beside those of the object, so they are wiped
// separately once it has ended or been given up.
void WipeRequest(TransferRequest& request)
{
    WipeText(request.password);
    WipeText(request.user);
}

// The job's end after the request's final status: Completed with the
// figures on success; else the status as result code, and for a download
// NotFound (5), Skipped (6, 7) or Failed, for an upload always Failed.
void EndJob(CJobInfo* job, const TransferRequest& request, bool download)
{
    if (!job)
        return;
    if (request.status == kTransferDone) {
        if (request.targets) {
            job->bytes_done = request.targets->done;
            job->bytes_total = request.targets->total;
        }
        job->state = kJobCompleted;
        job->change_mask |= kJobChangeState | kJobChangeBytesDone | kJobChangeBytesTotal;
    } else {
        job->result_code = request.status;
        job->state = kJobFailed;
        if (download && request.status == kTransferRemoteOpenFailed)
            job->state = kJobNotFound;
        else if (download &&
                 (request.status == kTransferRemoteTooLarge || request.status == kTransferRemoteGrewTooLarge))
            job->state = kJobSkipped;
        job->change_mask |= kJobChangeState | kJobChangeResultCode;
    }
    job->NotifyOwner();
}

} // namespace

void CDigestFile::FailJob(CJobInfo* job, int32_t resultCode)
{
    // Relies on the order of the job states: everything from kJobCompleted upward counts as ended.
    // The first outcome stands and the owner is not notified again.
    if (!job || job->state >= kJobCompleted)
        return;
    job->state = kJobFailed;
    job->result_code = resultCode;
    job->change_mask |= kJobChangeState | kJobChangeResultCode;
    job->NotifyOwner();
}

bool CDigestFile::ResolveConnection(CJobInfo* job)
{
    if (!host.empty())
        return true;
    // A file kept on an own server has no connection of the sync service,
    // and its digest no place to go.
    if (service_id.empty()) {
        FailJob(job, kTransferFailed);
        return false;
    }
    ConnectInfo info;
    // The save's download of the server copy has just renewed the cache.
    const ConnectInfoResult code = VornApp::QueryConnectInfomation(info, service_id, false);
    return TakeConnection(job, code, info);
}

bool CDigestFile::TakeConnection(CJobInfo* job, ConnectInfoResult code, ConnectInfo& info)
{
    if (code != kConnectInfoOk) {
        WipeText(host);
        FailJob(job, code);
        return false;
    }
    port = info.GetInt(L"", L"port");
    passive = info.GetBool(L"", L"pasv");
    // A missing key leaves the field as it was.
    auto take = [&info](const wchar_t* key, std::wstring& field) {
        std::wstring value;
        if (info.Find(L"", key, value))
            field = value;
        // The temporary may hold the password, so it is wiped for every key.
        WipeText(value);
    };
    take(L"host", host);
    take(L"user", user);
    take(L"pw", password);
    take(L"dir", folder);
    if (host.empty()) {
        // Nothing to connect to: the job ends here instead of failing in the
        // worker.
        FailJob(job, kConnectInfoBadReply);
        return false;
    }

    label = GetPathTitle(record.path) + L"(モバイル)";
    const std::wstring once = folders::OneTimeFolder();
    if (once.empty() || !EnsurePrivateFolder(once)) {
        // Clearing the host marks the connection as unknown again; otherwise the next attempt
        // would skip the query and go on without the paths set below.
        WipeText(host);
        FailJob(job, kTransferFailed);
        return false;
    }
    const std::wstring baseName = record.GetAttachmentFolder();
    local_path = once;
    // back() needs a non-empty string, which the check above ensures.
    if (local_path.back() != L'/')
        local_path.push_back(L'/');
    local_path += baseName + L".dat";
    remote_path = MakeRemotePath(folder, baseName);
    return true;
}

bool CDigestFile::Upload(CJobInfo* job, FileTransfer& worker)
{
    ScopeTrace trace(app::GetAppLog(), "CDigestFile::Upload");
    const uint64_t start = TickCountMs();
    if (!BeginUpload(job, worker))
        return false;
    while (StepTransfer())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool uploaded = EndTransfer();
    if (app::logfile* log = app::GetAppLog())
        log->write("%dms", static_cast<int>(TickCountMs() - start));
    return uploaded;
}

bool CDigestFile::Download(CJobInfo* job, FileTransfer& worker)
{
    ScopeTrace trace(app::GetAppLog(), "CDigestFile::Download");
    if (!BeginDownload(job, worker))
        return false;
    while (StepTransfer())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return EndTransfer();
}

// What one transfer keeps between its Begin and EndTransfer. The job, which may be null, and the
// worker are only borrowed, so both must outlive it. While lookup is set the request is not filled
// in yet; afterwards status holds the result of the last poll.
struct CDigestFile::Pending {
    CJobInfo* job = nullptr;
    FileTransfer* worker = nullptr;
    bool download = false;
    // The sync service's answer the transfer still waits for.
    std::unique_ptr<ConnectLookup> lookup;
    TransferRequest request;
    int32_t status = kTransferPending;
    // Makes EndTransfer end the job as Canceled whatever the status says. It is handed to each
    // poll, and EndTransfer sets it for a download given up early.
    bool cancelled = false;
    bool job_ended = false; // before the transfer (the query, the local file)
};

// Defined below Pending because the unique_ptr member needs the complete type wherever it may have
// to delete it.
CDigestFile::CDigestFile() = default;

// The transfer is ended before the fields are wiped. This can still use the job and the worker, so
// neither may be destroyed before an object with a pending transfer.
CDigestFile::~CDigestFile()
{
    // A transfer still running is given up.
    EndTransfer();
    WipeText(host);
    WipeText(user);
    WipeText(password);
    WipeText(folder);
}

bool CDigestFile::BeginDownload(CJobInfo* job, FileTransfer& worker)
{
    pending_.reset();
    ScopeTrace trace(app::GetAppLog(), "CDigestFile::BeginDownload");
    if (IsNullGuid(record.id)) {
        FailJob(job, kTransferFailed);
        return false;
    }
    return BeginTransfer(job, worker, true);
}

bool CDigestFile::BeginUpload(CJobInfo* job, FileTransfer& worker)
{
    pending_.reset();
    ScopeTrace trace(app::GetAppLog(), "CDigestFile::BeginUpload");
    if (IsNullGuid(record.id) || image.size() == 0) {
        FailJob(job, kTransferFailed);
        return false;
    }
    return BeginTransfer(job, worker, false);
}

bool CDigestFile::BeginTransfer(CJobInfo* job, FileTransfer& worker, bool download)
{
    pending_ = std::make_unique<Pending>();
    pending_->job = job;
    pending_->worker = &worker;
    pending_->download = download;
    // A known host means the paths are known too, so the request can be made at once. Otherwise
    // only the query starts here, and LaunchTransfer runs from StepTransfer.
    if (host.empty()) {
        if (service_id.empty()) {
            // No connection of the sync service: nowhere to go.
            FailJob(job, kTransferFailed);
            pending_.reset();
            return false;
        }
        // The query's cached answer, or the service asked on a thread of
        // its own; StepTransfer goes on once it has answered.
        pending_->lookup = std::make_unique<ConnectLookup>(service_id, false);
        return true;
    }
    if (!LaunchTransfer()) {
        pending_.reset();
        return false;
    }
    return true;
}

bool CDigestFile::LaunchTransfer()
{
    // Needs pending_ and the fields set by TakeConnection. It only prepares the request; the
    // worker first gets it through the poll in StepTransfer.
    Pending& p = *pending_;
    uint32_t timeout = kDownloadTimeoutMs;
    if (p.download) {
        // A file left from an earlier download must go, because EndTransfer takes a file that
        // opens as part of the proof of success.
        DeleteLocalFile(local_path);
    } else {
        if (!VornApp::SaveBufferToFile(local_path, image)) {
            // A failed write may have left part of the file behind.
            DeleteLocalFile(local_path);
            FailJob(p.job, kTransferFailed);
            return false;
        }
        timeout = NetworkTimeoutMs();
        if (app::logfile* log = app::GetAppLog())
            log->write("timeout %u(ms)", timeout);
    }
    p.request.Set(label, p.download ? kTransferKindDownload : kTransferKindUpload, local_path, remote_path, host, port,
                  passive, user, password);
    p.request.timeout = timeout;
    p.request.ftps = 1;
    p.request.targets = std::make_shared<TransferTargets>();
    if (p.job) {
        p.job->secure = 1;
        p.job->progress_mode = 1;
        p.job->change_mask |= kJobChangeSecure | kJobChangeProgressMode;
    }
    return true;
}

bool CDigestFile::StepTransfer()
{
    // Also answers false after the end, so a further call does nothing; the outcome is then
    // fetched with EndTransfer.
    if (!pending_ || pending_->job_ended || pending_->status != kTransferPending)
        return false;
    Pending& p = *pending_;
    if (p.lookup) {
        if (!p.lookup->Ready())
            return true;
        ConnectInfo info;
        const ConnectInfoResult code = p.lookup->Take(info);
        // Dropping the lookup closes the query phase. This same turn goes on to the first poll,
        // and later turns come straight to it.
        p.lookup.reset();
        if (!TakeConnection(p.job, code, info) || !LaunchTransfer()) {
            p.job_ended = true;
            return false;
        }
    }
    p.status = PollTransferRequestOnce(*p.worker, p.request, p.job, p.download, p.cancelled);
    // The credentials go as soon as the worker is finished. The status and the byte counts stay,
    // since EndTransfer still reads them.
    if (p.status != kTransferPending)
        WipeRequest(p.request);
    return p.status == kTransferPending;
}

bool CDigestFile::EndTransfer()
{
    if (!pending_)
        return false;
    // Taking the state out of the member first means that a second call, such as the one in the
    // destructor, finds nothing and cannot end the job twice.
    const std::unique_ptr<Pending> ended = std::move(pending_);
    // FailJob has already reported this end, from the query or the local file.
    if (ended->job_ended)
        return false;
    CJobInfo* const job = ended->job;
    if (ended->status == kTransferPending) {
        // Given up before its end: the request is withdrawn.
        if (ended->request.request_id != 0)
            ended->worker->Cancel(ended->request.request_id);
        WipeRequest(ended->request);
        // A download given up goes on to the cancelled branch below, while an upload removes its
        // local file and ends as Failed right here.
        ended->cancelled = ended->download;
        if (!ended->download) {
            DeleteLocalFile(local_path);
            FailJob(job, kTransferUnknown);
            return false;
        }
    }
    if (ended->cancelled) {
        if (job) {
            job->state = kJobCanceled;
            job->change_mask |= kJobChangeState;
            job->NotifyOwner();
        }
        return false;
    }
    const TransferRequest& request = ended->request;
    // From here on the status is final, as the pending and cancelled cases have returned.
    EndJob(job, request, ended->download);
    if (!ended->download) {
        // The local copy served only this upload and goes whether it succeeded or not; a
        // downloaded file stays for the caller.
        DeleteLocalFile(local_path);
        return request.status == kTransferDone;
    }
    if (request.status != kTransferDone)
        return false;
    // The job has already been reported by EndJob, so whether the file opens decides only the
    // return value.
    VornApp::FileHandle downloaded = VornApp::CreateFileRetry(VornApp::kOpenExisting, VornApp::kFileAttributeNormal,
                                                              local_path, VornApp::kGenericRead, true);
    return static_cast<bool>(downloaded);
}
