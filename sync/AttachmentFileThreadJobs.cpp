#include "sync/AttachmentFileThread.h"

#include "foundation/app/AppFolders.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "foundation/text/TextHelpers.h"
#include "foundation/text/Unicode.h"
#include "sync/AttachmentCipher.h"
#include "sync/AttachmentJobInput.h"
#include "sync/AttachmentServer.h"
#include "sync/FileTransfer.h"
#include "sync/JobQueue.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

struct CAttachmentFileThread::Prepared {
    AttachmentJobInput input;
    AttachmentServer server;
    std::wstring remote_path;
    std::string temp_folder; // native, ends with "/"
};

namespace {

// A file of the job in the temporary folder: created new (never through a
// link), removed when the object goes.
class JobTempFile {
public:
    explicit JobTempFile(std::string path) : path_(std::move(path)) {}
    ~JobTempFile()
    {
        Close();
        vt::RemoveFile(path_);
    }
    JobTempFile(const JobTempFile&) = delete;
    JobTempFile& operator=(const JobTempFile&) = delete;

    // Removes what an earlier job may have left, then creates the file.
    bool Create()
    {
        vt::RemoveFile(path_);
        fd_ = vt::OpenFile(path_, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
        return fd_ >= 0;
    }
    // Removes what an earlier job may have left, without making a new file.
    void Clear() { vt::RemoveFile(path_); }
    bool OpenForReading()
    {
        Close();
        fd_ = vt::OpenFile(path_, O_RDONLY | O_NOFOLLOW);
        return fd_ >= 0;
    }
    bool Rewind() { return vt::SeekFile(fd_, 0); }
    void Close()
    {
        if (fd_ >= 0)
            vt::CloseFile(fd_);
        fd_ = -1;
    }
    int Fd() const { return fd_; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};

// Makes the folder when it is missing; false when it is no real folder.
bool EnsureFolder(const std::string& folder)
{
    struct stat st{};
    if (vt::PathStatus(folder, st, false))
        return S_ISDIR(st.st_mode);
    return errno == ENOENT && vt::MakeFolder(folder);
}

// The attachment's folder (the id folder) exists as a real folder, and the
// stored copy, when it exists, is a regular file (never a link that would
// lead the replacement elsewhere).
bool PrepareTarget(const std::string& target)
{
    const std::string idFolder = vt::FolderOfPath(target);
    const std::string attachmentFolder = vt::FolderOfPath(idFolder);
    if (!CreatePathFolderA(attachmentFolder + "/") || !EnsureFolder(attachmentFolder) || !EnsureFolder(idFolder))
        return false;
    struct stat st{};
    if (vt::PathStatus(target, st, false))
        return S_ISREG(st.st_mode);
    return errno == ENOENT;
}

// Copies the verified plain file over the stored copy through a temporary
// file beside it and one rename; the old copy stays on failure.
bool InstallAttachment(int plain, const std::string& target)
{
    if (!vt::SeekFile(plain, 0))
        return false;
    vt::AtomicFileWriter writer;
    if (!writer.Open(target, 0444))
        return false;
    std::vector<char> buffer(kAttachmentBlockSize);
    for (;;) {
        const ssize_t n = vt::ReadFromFile(plain, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            writer.Abort();
            explicit_bzero(buffer.data(), buffer.size());
            return false;
        }
        if (n == 0)
            break;
        if (!writer.Write(buffer.data(), static_cast<size_t>(n))) {
            writer.Abort();
            explicit_bzero(buffer.data(), buffer.size());
            return false;
        }
    }
    explicit_bzero(buffer.data(), buffer.size());
    return writer.Commit();
}

// The job's files in the temporary folder: the base name and the job id, so
// that a withdrawn request still being ended never shares a file with a
// later job of the same attachment.
std::string TempBase(const std::string& folder, const std::wstring& baseName, const CJobInfo& job)
{
    return folder + NativePath(baseName) + "." + std::to_string(job.job_id);
}

int32_t StateOf(AttachmentCipherResult result)
{
    return result == AttachmentCipherResult::Broken ? kJobBroken : kJobFailed;
}

} // namespace

bool CAttachmentFileThread::ShouldStop(const CJobInfo& job)
{
    return !IsRunning() || (queue_ && queue_->GetJobState(job.job_id) == kJobCanceled);
}

void CAttachmentFileThread::Finish(CJobInfo& job, CAttachmentFileThread& thread, int32_t endState)
{
    // A job that the queue cancelled keeps that state.
    if (job.state != kJobCompleted && thread.queue_ && thread.queue_->GetJobState(job.job_id) != kJobCanceled) {
        job.state = endState;
        job.change_mask |= kJobChangeState;
        job.NotifyOwner();
    }
    if (thread.queue_)
        thread.queue_->WipeJobSecrets(job.job_id);
    job.WipeSecrets();
}

bool CAttachmentFileThread::Prepare(CJobInfo& job, CAttachmentFileThread& thread, Prepared& prepared)
{
    // Fresh figures for every job: a withdrawn request that the worker is
    // still ending never writes into the next job's.
    thread.figures_ = std::make_shared<TransferTargets>();
    prepared.input.Parse(job.parameters);
    if (thread.servers_)
        thread.servers_->GetServer(prepared.input.descriptor, prepared.server);
    job.secure = prepared.server.secure ? 1 : 0;
    job.change_mask |= kJobChangeSecure;
    prepared.remote_path = AttachmentRemotePath(prepared.server.folder, prepared.input.RemoteName());
    // Names from another person's task file never reach outside their
    // folders.
    if (!prepared.input.HasSafeNames())
        return false;
    const std::wstring once = folders::OneTimeFolder();
    if (once.empty() || !EnsurePrivateFolder(once))
        return false;
    prepared.temp_folder = NativePath(once);
    if (prepared.temp_folder.back() != '/')
        prepared.temp_folder += '/';
    return true;
}

int32_t CAttachmentFileThread::RunRequest(CJobInfo& job, TransferRequest& request)
{
    if (ShouldStop(job) || !worker_)
        return kTransferUnknown;
    int32_t status = worker_->Submit(request);
    while (status == kTransferPending) {
        if (ShouldStop(job)) {
            worker_->Cancel(request.request_id);
            return kTransferUnknown;
        }
        TransferProgress progress;
        if (worker_->GetProgress(progress) && progress.request_id == request.request_id &&
            progress.done != job.bytes_done) {
            job.bytes_done = progress.done;
            job.bytes_total = progress.total;
            job.change_mask |= kJobChangeBytesDone | kJobChangeBytesTotal;
            job.NotifyOwner();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kWorkerPollMs));
        status = worker_->Submit(request);
    }
    return status;
}

namespace {

void FillRequest(TransferRequest& request, const CJobInfo& job, int32_t kind, const std::string& local,
                 const std::wstring& remote, const AttachmentServer& server,
                 const std::shared_ptr<TransferTargets>& figures)
{
    request.Set(job.name, kind, WidePath(local), remote, server.host, server.port, server.passive, server.user,
                server.password);
    request.ftps = server.secure ? 1 : 0;
    request.targets = figures;
}

void WipeRequest(TransferRequest& request)
{
    WipeText(request.password);
    WipeText(request.user);
}

} // namespace

void CAttachmentFileThread::UploadJob(CJobInfo& job, CAttachmentFileThread& thread)
{
    Prepared prepared;
    if (!Prepare(job, thread, prepared)) {
        Finish(job, thread, kJobFailed);
        return;
    }
    job.progress_mode = 2;
    job.change_mask |= kJobChangeProgressMode;
    job.NotifyOwner();

    const std::string source = NativePath(prepared.input.path);
    const int plain = vt::OpenFile(source, O_RDONLY | O_NOFOLLOW);
    JobTempFile enciphered(TempBase(prepared.temp_folder, prepared.input.BaseName(), job) + ".tmp");
    if (plain < 0 || !enciphered.Create()) {
        if (plain >= 0)
            vt::CloseFile(plain);
        Finish(job, thread, kJobFailed);
        return;
    }
    const AttachmentCipherResult result =
        EncipherAttachment(plain, enciphered.Fd(), prepared.input.keys, [&](uint64_t written, uint64_t total) {
            job.bytes_done = static_cast<uint32_t>(written);
            job.bytes_total = static_cast<uint32_t>(total);
            job.change_mask |= kJobChangeBytesDone | kJobChangeBytesTotal;
            job.NotifyOwner();
            return !thread.ShouldStop(job);
        });
    vt::CloseFile(plain);
    if (result != AttachmentCipherResult::Good || !vt::FlushFile(enciphered.Fd())) {
        Finish(job, thread, StateOf(result == AttachmentCipherResult::Good ? AttachmentCipherResult::Failed : result));
        return;
    }
    enciphered.Close();
    job.progress_mode = 1;
    job.change_mask |= kJobChangeProgressMode;
    job.NotifyOwner();

    TransferRequest request;
    FillRequest(request, job, kTransferKindUpload, enciphered.Path(), prepared.remote_path, prepared.server,
                thread.figures_);
    const int32_t status = thread.RunRequest(job, request);
    WipeRequest(request);
    if (status == kTransferDone) {
        job.bytes_total = thread.figures_->total;
        job.bytes_done = thread.figures_->done;
        job.state = kJobCompleted;
        job.change_mask |= kJobChangeBytesDone | kJobChangeBytesTotal | kJobChangeState;
        job.NotifyOwner();
    }
    Finish(job, thread, kJobFailed);
}

void CAttachmentFileThread::DownloadJob(CJobInfo& job, CAttachmentFileThread& thread)
{
    Prepared prepared;
    if (!Prepare(job, thread, prepared)) {
        Finish(job, thread, kJobFailed);
        return;
    }
    job.progress_mode = 1;
    job.change_mask |= kJobChangeProgressMode;
    job.NotifyOwner();

    const std::string base = TempBase(prepared.temp_folder, prepared.input.BaseName(), job);
    JobTempFile received(base + ".tmp");
    JobTempFile plain(base + ".plain.tmp");
    // A file an earlier transfer left there is never taken for this one.
    received.Clear();
    TransferRequest request;
    FillRequest(request, job, kTransferKindDownload, received.Path(), prepared.remote_path, prepared.server,
                thread.figures_);
    const int32_t status = thread.RunRequest(job, request);
    WipeRequest(request);
    job.bytes_total = thread.figures_->total;
    job.bytes_done = thread.figures_->done;
    job.change_mask |= kJobChangeBytesDone | kJobChangeBytesTotal;
    if (status != kTransferDone) {
        Finish(job, thread, status == kTransferRemoteOpenFailed ? kJobNotFound : kJobFailed);
        return;
    }
    job.progress_mode = 2;
    job.change_mask |= kJobChangeProgressMode;
    job.NotifyOwner();

    if (!received.OpenForReading() || !plain.Create()) {
        Finish(job, thread, kJobFailed);
        return;
    }
    struct stat st{};
    job.bytes_done = 0;
    job.bytes_total = vt::FileStatus(received.Fd(), st) ? static_cast<uint32_t>(st.st_size) : 0;
    job.change_mask |= kJobChangeBytesDone | kJobChangeBytesTotal;
    job.NotifyOwner();
    bool first = true;
    const AttachmentCipherResult result =
        DecipherAttachment(received.Fd(), plain.Fd(), prepared.input.keys, [&](uint64_t written, uint64_t total) {
            if (first) { // the start: bytes of the received file
                first = false;
                return !thread.ShouldStop(job);
            }
            job.bytes_done = static_cast<uint32_t>(written);
            job.bytes_total = static_cast<uint32_t>(total);
            job.change_mask |= kJobChangeBytesDone | kJobChangeBytesTotal;
            job.NotifyOwner();
            return !thread.ShouldStop(job);
        });
    received.Close();
    if (result != AttachmentCipherResult::Good) {
        Finish(job, thread, StateOf(result));
        return;
    }
    const std::string target = NativePath(prepared.input.path);
    if (thread.ShouldStop(job) || !PrepareTarget(target) || !InstallAttachment(plain.Fd(), target)) {
        Finish(job, thread, kJobFailed);
        return;
    }
    job.state = kJobCompleted;
    job.change_mask |= kJobChangeState;
    job.NotifyOwner();
    Finish(job, thread, kJobFailed);
}
