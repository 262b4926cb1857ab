#include "document/ServerCopyTransfer.h"

#include "document/DocumentHost.h"
#include "document/VornDoc.h"
#include "foundation/app/UiServices.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Unicode.h"
#include "model/Calendar.h"
#include "model/ModelHost.h"
#include "model/TaskFile.h"
#include "model/TaskFileMerger.h"
#include "sync/DigestFile.h"
#include "sync/InternetErrorText.h"
#include "sync/JobQueue.h"
#include "sync/ServerDescriptor.h"
#include "sync/ServiceSettings.h"
#include "sync/TaskFtpFile.h"
#include "sync/TransferRequest.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

constexpr wchar_t kServiceName[] = L"Vornコネクト";
// The upload's folder does not exist on the server (it answered 550 to the
// change into it).
constexpr wchar_t kFolderMissingText[] =
    L"同期先のフォルダがサーバー上にありません。\n"
    L"FTPサーバ設定の「ホストフォルダ」を確かめるか、サーバー上にそのフォルダを作成してください。";

// The file's descriptor asks for a mobile digest and the file syncs through
// the sync service.
bool WantsMobileDigest(const OpenFileInfo& record)
{
    const std::shared_ptr<const ServiceSettings> settings = GetServiceSettings();
    if (!settings || record.server.empty())
        return false;
    const ServerDescriptor descriptor(record.server, settings->descriptor_key);
    return descriptor.IsServiceConnection() && descriptor.HasMobileDigest();
}

bool IsWaiting(const JobInfoExPtr& job) { return job && (job->state == kJobQueued || job->state == kJobRunning); }

Sha1Digest DigestOf(const void* bytes, size_t size)
{
    const Sha1Hash sha(bytes, size);
    Sha1Digest digest;
    std::copy(sha.Digest(), sha.Digest() + digest.size(), digest.begin());
    return digest;
}

// The digest of the open file's bytes, read from its start (the file's
// position untouched); `size` is its size. False when a read fails.
bool DigestOfOpenFile(int fd, uint64_t size, Sha1Digest& digest)
{
    Sha1Hash sha;
    std::vector<uint8_t> block(std::min<uint64_t>(size, 1u << 20));
    for (uint64_t offset = 0; offset < size;) {
        const size_t part = static_cast<size_t>(std::min<uint64_t>(block.size(), size - offset));
        if (!vt::ReadFileAt(fd, block.data(), part, offset))
            return false;
        sha.Update(block.data(), part);
        offset += part;
    }
    sha.Final();
    std::copy(sha.Digest(), sha.Digest() + digest.size(), digest.begin());
    return true;
}

// Whether the open file holds exactly `size` bytes whose digest is `digest`
// (read from its start, the file's position untouched).
bool FileHoldsBytes(int fd, uint64_t size, const Sha1Digest& digest)
{
    struct stat st {};
    Sha1Digest found;
    return fd >= 0 && vt::FileStatus(fd, st) && static_cast<uint64_t>(st.st_size) == size &&
           DigestOfOpenFile(fd, size, found) && found == digest;
}

// Whether the tasks of the file hold every change of the downloaded copy:
// it is the copy the record names, or the file on disk they hold has its
// very bytes.
bool HoldsCopy(const OpenFileInfo& record, const CTaskFtpFile& copy, int heldFd)
{
    if (!copy.plain_digest)
        return false;
    if (record.held_server_copy == copy.plain_digest)
        return true;
    return FileHoldsBytes(heldFd, copy.plain_size, *copy.plain_digest);
}

} // namespace

void HoldReadFile(OpenFileInfo& record, int fd, const CTask* root)
{
    record.held_server_copy.reset();
    record.held_server_orders.reset();
    struct stat st {};
    Sha1Digest digest;
    if (!record.inet || fd < 0 || !vt::FileStatus(fd, st) || !S_ISREG(st.st_mode) ||
        !DigestOfOpenFile(fd, static_cast<uint64_t>(st.st_size), digest))
        return;
    record.held_server_copy = digest;
    record.held_server_orders = std::make_shared<const FolderOrders>(CTaskFileMerger::OrdersOf(root));
}

JobInfoExPtr ServerCopyTransfer::MakeJob(const std::wstring& name, JobDirection direction, const GUID& fileId)
{
    auto job = std::make_shared<CJobInfoEx>();
    job->Reset(name.c_str(), kJobCategorySync, direction, fileId);
    if (doc_.job_queue)
        doc_.job_queue->AddOrder(*job);
    return job;
}

void ServerCopyTransfer::CancelJob(const JobInfoExPtr& job)
{
    if (!IsWaiting(job))
        return;
    job->state = kJobCanceled;
    job->change_mask |= kJobChangeState;
    job->NotifyOwner();
}

void ServerCopyTransfer::FailJob(const JobInfoExPtr& job)
{
    if (!IsWaiting(job))
        return;
    job->state = kJobFailed;
    job->change_mask |= kJobChangeState;
    job->NotifyOwner();
}

void ServerCopyTransfer::ReleaseJobs()
{
    // A save that ended before its transfers (no backup, no write) leaves
    // its jobs queued; they end here, with the next save.
    for (JobInfoExPtr* job : {&file_download_, &digest_download_, &file_upload_, &digest_upload_}) {
        CancelJob(*job);
        job->reset();
    }
    node_.reset();
}

void ServerCopyTransfer::PrepareJobs(const std::wstring& path, const OpenFileInfo& record, SaveSwitches& switches)
{
    // The save of a run keeps the jobs its run made.
    if (KeepRunJobs(record, switches))
        return;
    ReleaseJobs();
    switches.mobile = switches.sync && WantsMobileDigest(record);
    const std::wstring title = GetPathTitle(path);
    const std::wstring mobileTitle = title + L"(mobile)";

    // In the order the transfer log shows them: file download, digest
    // download, file upload, digest upload.
    if (switches.sync)
        file_download_ = doc_.sync_download_job ? doc_.sync_download_job : MakeJob(title, kJobDownload, record.id);
    else
        CancelJob(doc_.sync_download_job);
    if (switches.mobile)
        digest_download_ = MakeJob(mobileTitle, kJobDownload, record.id);
    if (switches.upload)
        file_upload_ = doc_.sync_upload_job ? doc_.sync_upload_job : MakeJob(title, kJobUpload, record.id);
    else
        CancelJob(doc_.sync_upload_job);
    if (switches.mobile && switches.upload)
        digest_upload_ = MakeJob(mobileTitle, kJobUpload, record.id);
}

void ServerCopyTransfer::MergeServerCopy(CTaskFile& file, TaskMergeDocument& document, SaveSwitches& switches,
                                         int heldFd)
{
    node_ = file.GetRoot();
    if (!MergeRunCopy(file, document, switches, heldFd)) {
        CTaskFtpFile copy;
        copy.file_info = file.file_info;
        bool downloaded = false;
        if (worker_)
            downloaded = copy.Download(file_download_.get(), *worker_);
        else
            FailJob(file_download_);
        MergeCopy(file, copy, downloaded, document, switches, heldFd);
    }

    if (switches.mobile && digest_download_ && !RunTookDigestDownload(file.file_info))
        DownloadDigest(file.file_info, node_.get(), *digest_download_);
}

void ServerCopyTransfer::MergeCopy(CTaskFile& file, CTaskFtpFile& copy, bool downloaded, TaskMergeDocument& document,
                                   SaveSwitches& switches, int heldFd)
{
    if (downloaded && HoldsCopy(file.file_info, copy, heldFd)) {
        // This program's own upload, or a copy these tasks took in before:
        // it holds no change of anyone else. Merged again it would only put
        // its order of children back over the order the user made since.
        file.file_info.held_server_copy = copy.plain_digest;
        file.file_info.held_server_orders =
            std::make_shared<const FolderOrders>(CTaskFileMerger::OrdersOf(copy.GetRoot().get()));
    } else if (downloaded) {
        CTask* root = file.GetRoot().get();
        const bool open = root ? root->open : true;
        // Save moments have whole seconds: a copy another installation
        // uploaded within the second of our last save would look like our
        // own version to the merge, which would skip its changes (and the
        // upload would then overwrite them), so the merge is told the
        // moments differ.
        const DateValue ourMoment = file.file_info.mt;
        file.file_info.mt = DateValue::Invalid();
        // The copy grew from the one the tasks held before (every save
        // merges the server copy before it uploads): a folder's order that
        // only the user changed since stays.
        const std::shared_ptr<const FolderOrders> base = file.file_info.held_server_orders;
        CTaskFileMerger merger;
        merger.SetBaseOrders(base.get());
        merger.Merge(file, copy, document);
        file.file_info.mt = ourMoment;
        if (root)
            root->open = open;
        file.file_info.held_server_copy = copy.plain_digest;
        file.file_info.held_server_orders =
            std::make_shared<const FolderOrders>(CTaskFileMerger::OrdersOf(copy.GetRoot().get()));
    } else if (copy.newer_refused) {
        // The copy is of a newer format the user declined to read: it must
        // not be overwritten. The upload jobs end with the switch.
        switches.upload = false;
        CancelJob(file_upload_);
        CancelJob(digest_upload_);
    }
}

void ServerCopyTransfer::Upload(const std::wstring& path, OpenFileInfo& record, const SaveSwitches& switches)
{
    if (!file_upload_)
        file_upload_ = MakeJob(GetPathTitle(path), kJobUpload, record.id);
    CTaskFtpFile copy;
    copy.file_info = record;
    bool uploaded = false;
    std::string bytes;
    if (!worker_) {
        last_status = kTransferUnknown;
        last_detail_code = 0;
        last_folder_refused = false;
        FailJob(file_upload_);
    } else if (!vt::ReadWholeFile(NativePath(path), bytes, kMaxTaskFileBytes - 1)) {
        last_status = kTransferLocalOpenFailed;
        last_detail_code = errno;
        last_folder_refused = false;
        FailJob(file_upload_);
    } else {
        copy.content.write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        // Once up, these bytes are the server copy, every change of which
        // the tasks hold.
        const Sha1Digest digest = DigestOf(bytes.data(), bytes.size());
        // The tasks as written, whose order the bytes hold.
        auto orders = std::make_shared<const FolderOrders>(CTaskFileMerger::OrdersOf(node_.get()));
        // A save that does not block only starts the upload here.
        if (StartRunUpload(copy, digest, orders, record, switches))
            return;
        uploaded = copy.Upload(file_upload_.get(), *worker_);
        last_status = copy.last_status;
        last_detail_code = copy.last_detail_code;
        last_folder_refused = copy.last_folder_refused;
        if (uploaded) {
            record.held_server_copy = digest;
            record.held_server_orders = std::move(orders);
        }
    }
    FinishUpload(uploaded, GetDocumentHost()->IsAutoSaving(), record, switches);
    if (uploaded)
        ListBeside(record);
}

void ServerCopyTransfer::ListBeside(const OpenFileInfo& record)
{
    // The listing runs on the worker like the transfers; the save does not
    // wait for it (StepListings takes its names). It is due until taken
    // in: an end that cuts it off leaves it to the next start.
    doc_.pending_uploads.ListingDue(record.path, true);
    if (!worker_)
        return;
    auto listing = std::make_unique<CTaskFtpFile>();
    listing->file_info = record;
    if (!listing->BeginListing(*worker_))
        return;
    listings_.emplace_back(record.id, std::move(listing));
}

bool ServerCopyTransfer::StepListings()
{
    std::vector<std::pair<GUID, std::unique_ptr<CTaskFtpFile>>> ended;
    for (auto it = listings_.begin(); it != listings_.end();) {
        if (it->second->StepTransfer()) {
            ++it;
            continue;
        }
        ended.push_back(std::move(*it));
        it = listings_.erase(it);
    }
    // The document's answer may start a save's transfers; the list is
    // settled by then.
    for (auto& [fileId, listing] : ended) {
        std::vector<std::wstring> names;
        if (listing->EndListing(names)) {
            doc_.pending_uploads.Listed(listing->file_info.path);
            doc_.ReqUploadsTheServerLacks(fileId, names);
        }
    }
    return !listings_.empty();
}

void ServerCopyTransfer::DropListings()
{
    // Given up: the next save looks again.
    for (auto& [fileId, listing] : std::exchange(listings_, {})) {
        std::vector<std::wstring> names;
        listing->EndListing(names);
    }
}

void ServerCopyTransfer::NoteRunUploadHeld(const GUID& fileId, const Sha1Digest& uploaded,
                                           const std::shared_ptr<const FolderOrders>& orders)
{
    // The save has ended and stored its record; the file may have gone.
    if (CTask* node = doc_.FindFileByGuid(fileId); node != nullptr && doc_.CheckFileInfo(node)) {
        OpenFileInfo& record = doc_.GetFileInfo(node);
        record.held_server_copy = uploaded;
        record.held_server_orders = orders;
        doc_.KeepHeldServerCopy(record.path, record);
    }
}

void ServerCopyTransfer::FinishUpload(bool uploaded, bool quiet, const OpenFileInfo& record,
                                      const SaveSwitches& switches)
{
    if (!uploaded && !quiet) {
        GetDocumentHost()->HideSplash();
        ShowSystemMessageBox(FailureCaption(file_upload_->name), FailureText(last_status, last_detail_code, last_folder_refused),
                             MsgIcon::Error, MsgButtons::Ok);
    }

    // A save that does not block only starts the digest's upload.
    if (switches.mobile && digest_upload_ && !StartRunDigest(false, record, node_.get()))
        UploadDigest(record, node_.get(), *digest_upload_);
    node_.reset();
}

namespace {

// Ends a digest job whose transfer cannot run (no worker): Failed.
void EndDigestJob(CJobInfo& job)
{
    if (job.state != kJobQueued && job.state != kJobRunning)
        return;
    job.state = kJobFailed;
    job.change_mask |= kJobChangeState;
    job.NotifyOwner();
}

// The day the digest's groups count from: today of the document's current
// file (the default calendar's without one).
DateValue DigestGroupToday(CVornDoc& doc)
{
    if (CCalendar* calendar = doc.GetCalendar(nullptr, true))
        return calendar->GetToday();
    if (CCalendar* calendar = ModelDefaultCalendar())
        return calendar->GetToday();
    CCalendar neutral;
    return neutral.GetToday();
}

} // namespace

std::unique_ptr<CDigestFile> ServerCopyTransfer::MakeDigest(const OpenFileInfo& record, CTask* fileNode)
{
    auto digest = std::make_unique<CDigestFile>();
    digest->Build(record, fileNode ? fileNode : doc_.FindFileByGuid(record.id), DigestGroupToday(doc_));
    return digest;
}

void ServerCopyTransfer::DownloadDigest(const OpenFileInfo& record, CTask* fileNode, CJobInfo& job)
{
    // Only that the digest arrives is asked; the save goes on either way.
    if (worker_)
        MakeDigest(record, fileNode)->Download(&job, *worker_);
    else
        EndDigestJob(job);
}

void ServerCopyTransfer::UploadDigest(const OpenFileInfo& record, CTask* fileNode, CJobInfo& job)
{
    // A new digest of the tasks just written; its outcome shows in the
    // transfer log only.
    if (worker_)
        MakeDigest(record, fileNode)->Upload(&job, *worker_);
    else
        EndDigestJob(job);
}

std::wstring ServerCopyTransfer::FailureCaption(const std::wstring& title)
{
    return L"Vorn.5 Internet Sync - " + title;
}

std::wstring ServerCopyTransfer::FailureText(int32_t status, int32_t code, bool folderRefused)
{
    std::wstring text = L"インターネット同期に失敗しました (状況コード " + std::to_wstring(status) + L"-" +
                        std::to_wstring(code) + L")\n";
    switch (status) {
    case kTransferTimedOut: text += L"408 Request Timeout"; break;
    case kTransferRemoteOpenFailed: text += L"404 Not Found"; break;
    case -993:
    case -992: text += std::wstring(kServiceName) + L"で不明なエラーが検出されました。"; break;
    case -991:
    case -990: text += std::wstring(kServiceName) + L"のアクセスコードが正しくないか有効期限が切れています。"; break;
    case -989: text += std::wstring(kServiceName) + L"のシステムが休止しています\n時間を置いて再度お試しください。"; break;
    case -988: text += std::wstring(kServiceName) + L"を使用するためにはソフトウェアの更新が必要です。"; break;
    case -987: text += std::wstring(kServiceName) + L"への接続が制限されています\n詳細はお問い合わせください。"; break;
    case -986:
        text += std::wstring(kServiceName) +
                L"のシステムとの時間差が既定値を超えています。\nこの機能を使用するためには時計を正確に合わせる必要があり"
                L"ます。";
        break;
    default: break;
    }
    if (code == 0)
        return text;
    // The server's own answer tells what is wrong: say it in words (the
    // codes above stay for support).
    if (folderRefused && status == kTransferRemoteCreateFailed && code == 12003)
        return text + kFolderMissingText;
    switch (code) {
    case 12003:
        text += FormatInternetErrorText(12003) +
                L"\n書込権限が無いか、サブフォルダの設定が正しくない可能性があります。\n"
                L"詳細情報を取得するにはFTPサーバのログを確認する必要があります。";
        break;
    case 12007:
        text += L"\nサーバー名またはアドレスは解決されませんでした。\n"
                L"インターネット接続に問題があるか、ホストアドレスの設定が正しくありません。";
        break;
    case 12029: text += L"ポート番号やセキュリティソフトの設定に問題がある可能性があります。"; break;
    default: text += FormatInternetErrorText(static_cast<uint32_t>(code)); break;
    }
    return text;
}
