// The server-copy and digest steps of a task file's save (SaveTransfer) as
// the program runs them: the save's jobs in the job queue, the download and
// merge of the server copy (CTaskFtpFile) before the write, its upload after
// it with the failure box, the places of the mobile digest, and after an
// upload that went well the look at the attachments the server lacks.
//
// One object serves the document for the program's life (CVornDoc::
// save_transfer); each save goes through PrepareJobs, then MergeServerCopy
// (when it syncs) and Upload (when it uploads), on the UI thread. The
// transfers run on the given worker (the application's worker 0), polled
// until they end, or in turns between BeginRun and EndRun (the digest's
// too).
#pragma once

#include "document/SaveTransfer.h"
#include "document/JobInfoEx.h"

#include "foundation/crypto/Sha1.h"
#include "model/Task.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CVornDoc;
class CDigestFile;
class CTaskFtpFile;
class FileTransfer;

// The tasks of the synchronised file's record were just read from the file
// open at `fd` (under `root`): they hold every change of those bytes. A
// server copy with the very bytes is then not merged by a later save, even
// once the file was written again without an upload (as at the end of the
// session), and the order of each folder's children in them is what the
// merge of another server copy compares both sides with. Nothing is held for
// a file that does not synchronise or whose bytes do not read.
void HoldReadFile(OpenFileInfo& record, int fd, const CTask* root);

class ServerCopyTransfer : public SaveTransfer {
public:
    // The document's prepared jobs (sync_download_job, sync_upload_job) and
    // job queue are read at each save. The worker may be null (no transfer
    // runs; the jobs end Failed) and may be changed with SetWorker.
    ServerCopyTransfer(CVornDoc& doc, FileTransfer* worker);
    ~ServerCopyTransfer() override;

    // A run in progress ends with its worker.
    void SetWorker(FileTransfer* worker);

    void PrepareJobs(const std::wstring& path, const OpenFileInfo& record, SaveSwitches& switches) override;
    void MergeServerCopy(CTaskFile& file, TaskMergeDocument& document, SaveSwitches& switches, int heldFd) override;
    void Upload(const std::wstring& path, OpenFileInfo& record, const SaveSwitches& switches) override;
    // ServerCopyTransferRun.cpp.
    bool BeginRun(const std::wstring& path, const OpenFileInfo& record, SaveSwitches& switches) override;
    bool StepRun() override;
    bool RunWaitsForServerCopy() const override;
    void EndRun() override;
    bool StepListings() override;
    // After an upload that went well, or for a listing an earlier run's end
    // cut off: the listing of the copy's folder on the worker, followed by
    // StepListings. The listing is due in the document's pending list
    // (PendingUploads::ListingDue) from the upload until one is taken in
    // whole.
    void ListBeside(const OpenFileInfo& record) override;

    // The text of the upload failure box for the server copy's status and
    // detail code; `folderRefused`: the server refused to enter the folder
    // of the copy (it does not exist there), which the text then says.
    static std::wstring FailureText(int32_t status, int32_t code, bool folderRefused = false);
    // Its caption: "Vorn.5 Internet Sync - " and the file's title.
    static std::wstring FailureCaption(const std::wstring& title);

    // The status and detail code of the last upload (0 before any).
    int32_t last_status = 0;
    int32_t last_detail_code = 0;
    bool last_folder_refused = false;

private:
    // A new sync job for the file, queued in the document's job queue.
    JobInfoExPtr MakeJob(const std::wstring& name, JobDirection direction, const GUID& fileId);
    // Ends a job that its save will not use: Canceled, handed to its queue.
    static void CancelJob(const JobInfoExPtr& job);
    // Ends a job whose transfer cannot run (no worker): Failed.
    static void FailJob(const JobInfoExPtr& job);
    // Ends what the last save left unused (a failed write uploads nothing).
    void ReleaseJobs();

    // The mobile digest's download before the write, for the file node that
    // is being saved: the digest transfer goes here (it is built, then
    // downloaded on the worker into `job`; its outcome is not used).
    void DownloadDigest(const OpenFileInfo& record, CTask* fileNode, CJobInfo& job);
    // The mobile digest's upload beside the server copy, after its upload
    // whatever its outcome: the digest transfer goes here (built afresh from
    // the written record and the file node, uploaded on the worker into
    // `job`; its outcome is not used).
    void UploadDigest(const OpenFileInfo& record, CTask* fileNode, CJobInfo& job);

    CVornDoc& doc_;
    FileTransfer* worker_;
    JobInfoExPtr file_download_;
    JobInfoExPtr digest_download_;
    JobInfoExPtr file_upload_;
    JobInfoExPtr digest_upload_;
    // The run of a save that does not block (BeginRun to EndRun).
    struct Run;
    // Merges the downloaded server copy into the file (its root's open flag
    // kept) unless the tasks hold it already (MergeServerCopy), or after a
    // failed download stops the upload of a copy whose newer format was
    // declined.
    void MergeCopy(CTaskFile& file, CTaskFtpFile& copy, bool downloaded, TaskMergeDocument& document,
                   SaveSwitches& switches, int heldFd);
    // After the upload's end: the failure box (unless `quiet`) and the
    // digest's upload.
    void FinishUpload(bool uploaded, bool quiet, const OpenFileInfo& record, const SaveSwitches& switches);
    // A run's upload that ended well: its bytes (and their order of
    // children) are the server copy that the document's record of the file
    // holds.
    void NoteRunUploadHeld(const GUID& fileId, const Sha1Digest& uploaded,
                           const std::shared_ptr<const FolderOrders>& orders);

    // The run's parts of PrepareJobs, MergeServerCopy and Upload: true when
    // the run took the step over.
    bool KeepRunJobs(const OpenFileInfo& record, SaveSwitches& switches);
    bool MergeRunCopy(CTaskFile& file, TaskMergeDocument& document, SaveSwitches& switches, int heldFd);
    bool StartRunUpload(CTaskFtpFile& bytes, const Sha1Digest& digest,
                        const std::shared_ptr<const FolderOrders>& orders, const OpenFileInfo& record,
                        const SaveSwitches& switches);
    // The digest's transfers in the run's turns: the download after the
    // server copy's, the upload after the file's. True when the run took
    // the transfer over (it may have ended at once).
    bool StartRunDigest(bool download, const OpenFileInfo& record, CTask* fileNode);
    // Whether the run makes the digest's download of the file's save.
    bool RunTookDigestDownload(const OpenFileInfo& record) const;
    // After an upload that went well: the listing of the copy's folder,
    // whose names tell the document which attachments of the file the
    // server lacks (CVornDoc::ReqUploadsTheServerLacks). In the run's turns
    // (StartRunListing: true when it started; EndRunListing once it
    // ended), else on the worker, followed by StepListings (ListBeside).
    bool StartRunListing();
    void EndRunListing();
    // Gives up the listings ListBeside started (their worker goes).
    void DropListings();
    // A digest of the file node for its transfer (DownloadDigest,
    // UploadDigest), built afresh.
    std::unique_ptr<CDigestFile> MakeDigest(const OpenFileInfo& record, CTask* fileNode);

    std::unique_ptr<Run> run_;
    // The listings ListBeside started, each with its file's id (the
    // listing's file_info holds its path).
    std::vector<std::pair<GUID, std::unique_ptr<CTaskFtpFile>>> listings_;
    // The file node of the save in progress (kept from MergeServerCopy for
    // the digest's upload).
    TaskPtr node_;
};
