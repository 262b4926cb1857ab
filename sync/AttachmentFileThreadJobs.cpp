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
#include <limits>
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

// The stored copy's path as its attachment folder and its place below it
// ("<id>/<name>"); HasSafeNames has checked the form.
void SplitStoredPath(const std::string& path, std::string& attachmentFolder, std::string& below)
{
    const size_t nameSlash = path.rfind('/');
    const size_t idSlash = path.rfind('/', nameSlash - 1);
    attachmentFolder = path.substr(0, idSlash);
    below = path.substr(idSlash + 1);
}

// Opens the stored copy for reading: the attachment folder, the id folder
// and the file are each opened without following a link, so that a link
// that someone puts in the attachment folder (a shared folder) never makes
// the upload read a file from elsewhere. The descriptor, or -1 with errno
// (ELOOP for a link).
int OpenStoredCopy(const std::string& path)
{
    std::string attachmentFolder;
    std::string below;
    SplitStoredPath(path, attachmentFolder, below);
    return vt::OpenFileForReadingBelow(attachmentFolder, below, std::numeric_limits<uint64_t>::max());
}

// Opens the id folder of the stored copy for writing, making the attachment
// folder (and those above it) and the id folder when they are missing; the
// attachment folder and the id folder are never followed when they are
// links. The descriptor, or -1 with errno (ELOOP for a link).
int OpenTargetFolder(const std::string& target, std::string& name)
{
    std::string attachmentFolder;
    std::string below;
    SplitStoredPath(target, attachmentFolder, below);
    const size_t slash = below.find('/');
    name = below.substr(slash + 1);
    if (!CreatePathFolderA(attachmentFolder + "/"))
        return -1;
    return vt::OpenFolderBelow(attachmentFolder, below.substr(0, slash), true);
}

// Copies the verified plain file over the stored copy `name` of the open id
// folder through a temporary file beside it and one rename; the old copy
// stays on failure, and one that is no regular file (a link) is never
// replaced.
bool InstallAttachment(int plain, int idFolder, const std::string& name)
{
    if (!vt::SeekFile(plain, 0))
        return false;
    vt::AtomicFileWriter writer;
    if (!writer.OpenIn(idFolder, name, 0444))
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

// Puts the verified plain file in place of the stored copy at `target`.
// False with errno on failure.
bool InstallAttachmentAt(int plain, const std::string& target)
{
    std::string name;
    const int idFolder = OpenTargetFolder(target, name);
    if (idFolder < 0)
        return false;
    const bool ok = InstallAttachment(plain, idFolder, name);
    vt::CloseFile(idFolder);
    return ok;
}

// Gives a failed job the system's reason (an errno value), shown with the
// failure in the transfer log.
void SetReason(CJobInfo& job, int reason)
{
    job.result_code = reason;
    job.change_mask |= kJobChangeResultCode;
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
    const int32_t end = UploadSteps(job, thread);
    // A transfer that ended is completed, even if the queue cancelled the
    // job meanwhile.
    if (end == kJobCompleted) {
        job.state = kJobCompleted;
        job.change_mask |= kJobChangeState;
        job.NotifyOwner();
    }
    Finish(job, thread, end);
}

int32_t CAttachmentFileThread::UploadSteps(CJobInfo& job, CAttachmentFileThread& thread)
{
    Prepared prepared;
    if (!Prepare(job, thread, prepared)) {
        return kJobFailed;
    }
    job.progress_mode = 2;
    job.change_mask |= kJobChangeProgressMode;
    job.NotifyOwner();

    const std::string source = NativePath(prepared.input.path);
    const int plain = OpenStoredCopy(source);
    if (plain < 0) {
        SetReason(job, errno);
        return kJobFailed;
    }
    JobTempFile enciphered(TempBase(prepared.temp_folder, prepared.input.BaseName(), job) + ".tmp");
    if (!enciphered.Create()) {
        vt::CloseFile(plain);
        return kJobFailed;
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
        return StateOf(result == AttachmentCipherResult::Good ? AttachmentCipherResult::Failed : result);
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
    if (status != kTransferDone)
        return kJobFailed;
    job.bytes_total = thread.figures_->total;
    job.bytes_done = thread.figures_->done;
    job.change_mask |= kJobChangeBytesDone | kJobChangeBytesTotal;
    return kJobCompleted;
}

void CAttachmentFileThread::DownloadJob(CJobInfo& job, CAttachmentFileThread& thread)
{
    const int32_t end = DownloadSteps(job, thread);
    // A transfer that ended is completed, even if the queue cancelled the
    // job meanwhile.
    if (end == kJobCompleted) {
        job.state = kJobCompleted;
        job.change_mask |= kJobChangeState;
        job.NotifyOwner();
    }
    Finish(job, thread, end);
}

int32_t CAttachmentFileThread::DownloadSteps(CJobInfo& job, CAttachmentFileThread& thread)
{
    Prepared prepared;
    if (!Prepare(job, thread, prepared)) {
        return kJobFailed;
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
        return status == kTransferRemoteOpenFailed ? kJobNotFound : kJobFailed;
    }
    job.progress_mode = 2;
    job.change_mask |= kJobChangeProgressMode;
    job.NotifyOwner();

    if (!received.OpenForReading() || !plain.Create()) {
        return kJobFailed;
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
        return StateOf(result);
    }
    const std::string target = NativePath(prepared.input.path);
    if (thread.ShouldStop(job)) {
        return kJobFailed;
    }
    if (!InstallAttachmentAt(plain.Fd(), target)) {
        SetReason(job, errno);
        return kJobFailed;
    }
    return kJobCompleted;
}
