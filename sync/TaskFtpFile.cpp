#include "sync/TaskFtpFile.h"

#include "foundation/app/AppFolders.h"
#include "foundation/base/Guid.h"
#include "foundation/base/LogFile.h"
#include "foundation/io/Buffer.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Unicode.h"
#include "foundation/text/TextHelpers.h"
#include "model/ModelHost.h"
#include "sync/AttachmentServer.h"
#include "sync/ConnectQuery.h"
#include "sync/FileTransfer.h"
#include "sync/FtpListing.h"
#include "sync/JobInfo.h"
#include "sync/ServerDescriptor.h"
#include "sync/ServiceSettings.h"
#include "sync/SyncLayer.h"
#include "sync/TransferPoll.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <atomic>
#include <set>
#include <thread>

#include <unistd.h>

namespace {

// A listing of the copy's folder is read up to this size (some 150,000
// names of attachments).
constexpr uint64_t kListingLimit = uint64_t{16} << 20;

// The job as the transfer left it: completed with its bytes, or the
// failure's code with the state that failure gives it.
void NoteTransferEnd(CJobInfo* job, const TransferRequest& request, int32_t status, JobState failed)
{
    if (!job)
        return;
    if (status == kTransferDone) {
        job->bytes_done = request.targets->done;
        job->bytes_total = request.targets->total;
        job->state = kJobCompleted;
        job->change_mask |= kJobChangeState | kJobChangeBytesDone | kJobChangeBytesTotal;
    } else {
        job->result_code = status;
        job->state = failed;
        job->change_mask |= kJobChangeState | kJobChangeResultCode;
    }
    job->NotifyOwner();
}

// key0 alone (RC5) and key0 followed by key1 (Blowfish), wiped when they go.
struct LayerKeys {
    explicit LayerKeys(const OpenFileInfo& record)
    {
        rc5.write(record.key0.bytes, sizeof(record.key0.bytes));
        blowfish.write(record.key0.bytes, sizeof(record.key0.bytes));
        blowfish.write(record.key1.bytes, sizeof(record.key1.bytes));
    }
    ~LayerKeys()
    {
        WipeBuffer(rc5);
        WipeBuffer(blowfish);
    }
    LayerKeys(const LayerKeys&) = delete;
    LayerKeys& operator=(const LayerKeys&) = delete;

    vt::buffer rc5;
    vt::buffer blowfish;
};

void RemoveFile(const std::wstring& path)
{
    if (!path.empty())
        vt::RemoveFile(NativePath(path));
}

} // namespace

CTaskFtpFile::~CTaskFtpFile() { WipeConnection(); }

void CTaskFtpFile::WipeConnection()
{
    WipeText(host);
    WipeText(user);
    WipeText(password);
    WipeText(folder);
    WipeText(service_id);
}

uint32_t CTaskFtpFile::ReadTimeout()
{
    const std::wstring text = ModelProfileString(keys::NetworkTimeout);
    uint64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            break;
        value = value * 10 + static_cast<uint64_t>(c - L'0');
        if (value > UINT32_MAX) {
            value = UINT32_MAX;
            break;
        }
    }
    return static_cast<uint32_t>(value);
}

void CTaskFtpFile::LoadConnection()
{
    std::wstring text = file_info.server;
    if (text.empty())
        text = ModelProfileString(keys::FileTrialServer);
    const std::shared_ptr<const ServiceSettings> settings = GetServiceSettings();
    const vt::buffer noKey;
    const ServerDescriptor descriptor(text, settings ? settings->descriptor_key : noKey);
    WipeText(text);
    if (descriptor.IsServiceConnection()) {
        // The connection data of an earlier resolve stay.
        service_id = descriptor.Get(DescriptorField::ConnectionId);
        ftps = 1;
    } else {
        service_id.clear();
        host = descriptor.Get(DescriptorField::Host);
        user = descriptor.Get(DescriptorField::User);
        password = descriptor.Get(DescriptorField::Password);
        folder = descriptor.Get(DescriptorField::Folder);
        passive = descriptor.IsPassive();
        port = descriptor.Port();
        ftps = descriptor.IsFtps() ? 1 : 0;
    }

    // The temporary copy lies in the private one-time folder only; without
    // one there is no local path and the transfer does not start.
    local_temp_path.clear();
    std::wstring once = folders::OneTimeFolder();
    if (!once.empty() && EnsurePrivateFolder(once)) {
        if (once.back() != L'/')
            once += L'/';
        local_temp_path = once + file_info.GetAttachmentFolder() + L".dat";
    }
    MakeRemotePath();
    label = GetPathTitle(file_info.path);
}

void CTaskFtpFile::MakeRemotePath()
{
    // Trailing separators of the folder are dropped before the one "/":
    // "dir/" names the same folder as "dir" and never gives "dir//name".
    remote_path = AttachmentRemotePath(folder, file_info.GetAttachmentFolder() + L".dat");
}

void CTaskFtpFile::EndJob(CJobInfo* job, int32_t state, bool withCode, int32_t code)
{
    if (!job)
        return;
    job->state = state;
    job->change_mask |= kJobChangeState;
    if (withCode) {
        job->result_code = code;
        job->change_mask |= kJobChangeResultCode;
    }
    job->NotifyOwner();
}

bool CTaskFtpFile::ResolveConnection(CJobInfo* job, bool renew)
{
    if (service_id.empty() || !host.empty())
        return true;
    ConnectInfo info;
    const ConnectInfoResult code = VornApp::QueryConnectInfomation(info, service_id, renew);
    return TakeConnection(job, code, info);
}

bool CTaskFtpFile::TakeConnection(CJobInfo* job, ConnectInfoResult code, ConnectInfo& info)
{
    if (code != kConnectInfoOk) {
        last_status = code;
        WipeText(host);
        EndJob(job, kJobFailed, true, code);
        return false;
    }
    port = info.GetInt(L"", L"port");
    passive = info.GetBool(L"", L"pasv");
    std::wstring value;
    if (info.Find(L"", L"host", value))
        host = value;
    if (info.Find(L"", L"user", value))
        user = value;
    if (info.Find(L"", L"pw", value))
        password = value;
    if (info.Find(L"", L"dir", value))
        folder = value;
    WipeText(value);
    ftps = 1;
    MakeRemotePath();
    if (host.empty()) {
        // An answer without a host: the job ends here instead of waiting in
        // the log for a transfer that never comes.
        last_status = kConnectInfoBadReply;
        EndJob(job, kJobFailed, true, kConnectInfoBadReply);
        return false;
    }
    return true;
}

bool CTaskFtpFile::CheckReady(CJobInfo* job)
{
    // Nothing to connect to, or nowhere to keep the copy: the job fails
    // at once rather than in the worker.
    if (host.empty()) {
        last_status = kTransferConnectFailed;
        EndJob(job, kJobFailed, true, kTransferConnectFailed);
        return false;
    }
    if (local_temp_path.empty()) {
        last_status = kTransferLocalOpenFailed;
        EndJob(job, kJobFailed, true, kTransferLocalOpenFailed);
        return false;
    }
    return true;
}

void CTaskFtpFile::FillRequest(TransferRequest& request, int32_t kind, uint32_t timeout) const
{
    request.Set(label, kind, local_temp_path, remote_path, host, port, passive, user, password);
    request.timeout = timeout;
    request.ftps = ftps;
    // Fresh figures for every request: a withdrawn request that the worker
    // is still ending never writes into another one's.
    request.targets = std::make_shared<TransferTargets>();
}

bool CTaskFtpFile::StartLookup(CJobInfo* job, FileTransfer& worker, int32_t kind, uint32_t timeout, bool renew)
{
    if (service_id.empty() || !host.empty())
        return false;
    // The sync service is asked on a thread of its own; StepTransfer
    // launches the transfer once it has answered.
    pending_ = std::make_unique<PendingTransfer>();
    pending_->job = job;
    pending_->worker = &worker;
    pending_->kind = kind;
    pending_->timeout = timeout;
    pending_->lookup = std::make_unique<ConnectLookup>(service_id, renew);
    return true;
}

bool CTaskFtpFile::Launch(CJobInfo* job, FileTransfer& worker, int32_t kind, uint32_t timeout)
{
    if (!CheckReady(job))
        return false;
    if (kind == kTransferKindUpload) {
        vt::buffer copy(content);
        bool wrapped = WrapLayerPlain(copy) && WrapLayerZlib(copy);
        {
            const LayerKeys keys(file_info);
            wrapped = wrapped && WrapLayerRc5(keys.rc5, copy) && WrapLayerBlowfish(keys.blowfish, copy);
        }
        if (!wrapped || !VornApp::SaveBufferToFile(local_temp_path, copy)) {
            // A copy that cannot be made or kept ends the job, which would
            // otherwise wait in the log for good.
            RemoveFile(local_temp_path);
            last_status = wrapped ? kTransferLocalOpenFailed : kTransferLocalTooLarge;
            last_detail_code = 0;
            EndJob(job, kJobFailed, true, last_status);
            return false;
        }
    }
    StartTransfer(job, worker, kind, timeout);
    return true;
}

void CTaskFtpFile::StartTransfer(CJobInfo* job, FileTransfer& worker, int32_t kind, uint32_t timeout)
{
    pending_ = std::make_unique<PendingTransfer>();
    pending_->job = job;
    pending_->worker = &worker;
    pending_->kind = kind;
    FillRequest(pending_->request, kind, timeout);
    if (job) {
        job->secure = ftps;
        job->progress_mode = 1;
        job->change_mask |= kJobChangeSecure | kJobChangeProgressMode;
    }
}

bool CTaskFtpFile::StepTransfer()
{
    if (!pending_ || pending_->status != kTransferPending)
        return false;
    if (pending_->lookup) {
        if (!pending_->lookup->Ready())
            return true;
        const std::unique_ptr<PendingTransfer> waited = std::move(pending_);
        ConnectInfo info;
        const ConnectInfoResult code = waited->lookup->Take(info);
        // A refused query or a failed launch has ended the job; the End*
        // then answers false.
        if (!TakeConnection(waited->job, code, info) ||
            !Launch(waited->job, *waited->worker, waited->kind, waited->timeout))
            return false;
    }
    PendingTransfer& p = *pending_;
    p.status = PollTransferRequestOnce(*p.worker, p.request, p.job, p.kind == kTransferKindDownload, p.cancelled);
    if (p.status != kTransferPending) {
        WipeText(p.request.password);
        WipeText(p.request.user);
    }
    return p.status == kTransferPending;
}

bool CTaskFtpFile::IsTransferPending() const { return pending_ && pending_->status == kTransferPending; }

void CTaskFtpFile::CancelTransfer()
{
    if (!IsTransferPending())
        return;
    PendingTransfer& p = *pending_;
    if (p.request.request_id != 0)
        p.worker->Cancel(p.request.request_id);
    p.cancelled = true;
    p.status = kTransferUnknown;
    WipeText(p.request.password);
    WipeText(p.request.user);
}

bool CTaskFtpFile::Download(CJobInfo* job, FileTransfer& worker)
{
    if (!BeginDownload(job, worker))
        return false;
    while (StepTransfer())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return EndDownload();
}

bool CTaskFtpFile::BeginDownload(CJobInfo* job, FileTransfer& worker)
{
    pending_.reset();
    app::logfile* log = app::GetAppLog();
    ScopeTrace trace(log, "CTaskFtpFile::Download");
    const uint32_t timeout = ReadTimeout();
    if (log)
        log->write("timeout %u(ms)", timeout);
    if (IsNullGuid(file_info.id))
        return false;
    LoadConnection();
    RemoveFile(local_temp_path);
    if (StartLookup(job, worker, kTransferKindDownload, timeout, true))
        return true;
    return Launch(job, worker, kTransferKindDownload, timeout);
}

bool CTaskFtpFile::EndDownload()
{
    if (!pending_ || pending_->kind != kTransferKindDownload)
        return false;
    CancelTransfer(); // one still running is given up
    const std::unique_ptr<PendingTransfer> ended = std::move(pending_);
    CJobInfo* const job = ended->job;
    const TransferRequest& request = ended->request;
    const int32_t status = ended->status;
    if (ended->cancelled) {
        EndJob(job, kJobCanceled, false, 0);
        return false;
    }
    NoteTransferEnd(job, request, status,
                    status == kTransferRemoteOpenFailed ? kJobNotFound
                    : status == kTransferRemoteTooLarge || status == kTransferRemoteGrewTooLarge ? kJobSkipped
                                                                                                  : kJobFailed);
    if (status != kTransferDone)
        return false;

    VornApp::FileHandle handle = VornApp::CreateFileRetry(VornApp::kOpenExisting, VornApp::kFileAttributeNormal,
                                                          local_temp_path, VornApp::kGenericRead, true);
    if (!handle)
        return false;
    const bool read = Load(file_info.path.c_str(), handle);
    handle.Close();
    if (!read)
        EndJob(job, kJobCrcFailed, false, 0);
    return read;
}

bool CTaskFtpFile::Upload(CJobInfo* job, FileTransfer& worker)
{
    if (!BeginUpload(job, worker))
        return false;
    while (StepTransfer())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return EndUpload();
}

bool CTaskFtpFile::BeginUpload(CJobInfo* job, FileTransfer& worker)
{
    pending_.reset();
    app::logfile* log = app::GetAppLog();
    ScopeTrace trace(log, "CTaskFtpFile::Upload");
    const uint32_t timeout = ReadTimeout();
    if (log)
        log->write("timeout %u(ms)", timeout);
    if (IsNullGuid(file_info.id))
        return false;
    LoadConnection();
    if (StartLookup(job, worker, kTransferKindUpload, timeout, false))
        return true;
    return Launch(job, worker, kTransferKindUpload, timeout);
}

bool CTaskFtpFile::EndUpload()
{
    if (!pending_ || pending_->kind != kTransferKindUpload)
        return false;
    CancelTransfer(); // one still running is given up
    const std::unique_ptr<PendingTransfer> ended = std::move(pending_);
    CJobInfo* const job = ended->job;
    const TransferRequest& request = ended->request;
    const int32_t status = ended->status;
    last_status = status;
    last_detail_code = static_cast<int32_t>(request.system_error);
    last_folder_refused = request.folder_refused;
    NoteTransferEnd(job, request, status, kJobFailed);
    RemoveFile(local_temp_path);
    return status == kTransferDone;
}

bool CTaskFtpFile::BeginListing(FileTransfer& worker)
{
    pending_.reset();
    ScopeTrace trace(app::GetAppLog(), "CTaskFtpFile::List");
    if (IsNullGuid(file_info.id))
        return false;
    const uint32_t timeout = ReadTimeout();
    LoadConnection();
    // Beside the copy's own temporary file, not over it, and a name of its
    // own: a save's listing may still run when the next save lists the
    // same file, and another program of the user may list it too.
    static std::atomic<uint32_t> listings{0};
    if (!local_temp_path.empty())
        local_temp_path += L".list" + std::to_wstring(::getpid()) + L"-" + std::to_wstring(++listings);
    RemoveFile(local_temp_path);
    if (StartLookup(nullptr, worker, kTransferKindList, timeout, false))
        return true;
    return Launch(nullptr, worker, kTransferKindList, timeout);
}

bool CTaskFtpFile::EndListing(std::vector<std::wstring>& names)
{
    names.clear();
    if (!pending_ || pending_->kind != kTransferKindList)
        return false;
    CancelTransfer(); // one still running is given up
    const std::unique_ptr<PendingTransfer> ended = std::move(pending_);
    std::string text;
    const bool listed =
        ended->status == kTransferDone && vt::ReadWholeFile(NativePath(local_temp_path), text, kListingLimit);
    RemoveFile(local_temp_path);
    if (!listed)
        return false;
    std::set<std::wstring> seen;
    for (const std::string& name : FtpListingNames(text))
        if (seen.insert(WideFromUtf8(name)).second)
            names.push_back(WideFromUtf8(name));
    return true;
}

bool CTaskFtpFile::Parse(vt::buffer& buffer, const TaskFileParseOptions& options)
{
    plain_digest.reset();
    plain_size = 0;
    vt::buffer data(buffer);
    const LayerKeys keys(file_info);
    // A copy may lack any of the outer kinds (an older writer, or a copy
    // wrapped twice): each step passes over a layer of another kind.
    for (int round = 0; round < 2; ++round) {
        UnwrapLayerBlowfish(keys.blowfish, data);
        UnwrapLayerRc5(keys.rc5, data);
        UnwrapLayerZlib(data);
        if (UnwrapLayerPlain(data)) {
            Sha1Hash sha(data.data(), data.size());
            plain_digest.emplace();
            std::copy(sha.Digest(), sha.Digest() + plain_digest->size(), plain_digest->begin());
            plain_size = data.size();
            return CTaskFile::Parse(data, options);
        }
    }
    last_error = TaskFileError::ReadFailed;
    return false;
}
