// The server copy of a synchronised task file: a CTaskFile that knows the
// file's server (the user's own FTP/FTPS server, or the sync service's FTPS
// server whose connection data the connection query gives), downloads the
// wrapped copy through a transfer worker and reads it, and wraps and uploads
// a serialised task file. The copy is the task file's bytes in the four
// layers of SyncLayer.h: plain, compressed, RC5 under key0 and Blowfish under
// key0 followed by key1.
//
// One object serves one save, on the UI thread: the caller copies the file's
// record into file_info before each call. Download and Upload block until
// the worker has finished the request (polling every millisecond) and mirror
// its progress and outcome into the caller's job, which they hand to its
// queue (CJobInfo::NotifyOwner); the Begin/Step/End forms do the same in
// turns, without blocking.
//
// The connection settings hold the FTP password: they are wiped when the
// object goes and are never traced.
#pragma once

#include "foundation/crypto/Sha1.h"
#include "model/TaskFile.h"
#include "sync/ConnectInfo.h"
#include "sync/ConnectLookup.h"
#include "sync/TransferRequest.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CJobInfo;
class FileTransfer;
struct TransferRequest;

class CTaskFtpFile : public CTaskFile {
public:
    CTaskFtpFile() = default;
    ~CTaskFtpFile() override;

    // Reads the connection settings from the record's server descriptor
    // ([File] "TrialServer" when the record has none) under the descriptor
    // key of the service settings, makes the one-time folder, and sets the
    // local temp path (empty when there is no usable one-time folder), the
    // remote path and the label. A service connection keeps the connection
    // data an earlier ResolveConnection found.
    void LoadConnection();
    // The remote path: the base name and ".dat", after the folder and one
    // "\" unless the folder ends in "\"; every "\" becomes "/".
    void MakeRemotePath();
    // For a service connection without connection data: asks the connection
    // query (renewing the cached answer when asked). A refused query gives
    // last_status = its code, an empty host and the job Failed with that
    // code; an answer without a host ends the job Failed with
    // kConnectInfoBadReply. True when there is a host to talk to (or the
    // file is on the user's own server).
    bool ResolveConnection(CJobInfo* job, bool renew);

    // Downloads the server copy and reads it into root and file_info (Load,
    // through Parse). False when the file has no id, the connection cannot
    // be resolved, the transfer fails, the job is cancelled (the request is
    // withdrawn from the worker) or the copy cannot be read (job CrcFailed).
    // The job (may be null) ends Completed, Failed, Canceled, NotFound,
    // Skipped or CrcFailed.
    bool Download(CJobInfo* job, FileTransfer& worker);
    // Wraps `content` (the written task file's bytes) and uploads it; true
    // when the worker reported kTransferDone. last_status and
    // last_detail_code tell the outcome after a failure. The job (may be
    // null) ends Completed or Failed.
    bool Upload(CJobInfo* job, FileTransfer& worker);

    // The same two transfers for a requester that must not block (the UI
    // thread returns to its events between the turns): Begin* does what
    // comes before the transfer and submits it (false: it ended already,
    // as Download or Upload would have); StepTransfer polls the worker once
    // and mirrors the progress into the job (true while the transfer goes
    // on); End* does what follows it and answers what Download or Upload
    // answers. A service connection without connection data asks the
    // connection query on a thread of its own (ConnectLookup) and the
    // transfer starts in the StepTransfer after its answer. An End* before
    // the transfer has ended gives it up: the request is withdrawn and the
    // job ends Canceled (download) or Failed.
    bool BeginDownload(CJobInfo* job, FileTransfer& worker);
    bool BeginUpload(CJobInfo* job, FileTransfer& worker);
    bool StepTransfer();
    bool IsTransferPending() const;
    bool EndDownload();
    bool EndUpload();

    // The names the server lists in the folder of the server copy (the
    // attachments kept beside it among them), in the same turns and with
    // no job: BeginListing submits the listing (false: it ended already),
    // StepTransfer polls it, and EndListing, which gives it up when it still
    // runs, answers whether the whole listing came; `names` then holds each
    // name once, without a folder.
    bool BeginListing(FileTransfer& worker);
    bool EndListing(std::vector<std::wstring>& names);

    // Unwraps the layers (at most two rounds of Blowfish, RC5, compressed,
    // plain) of a copy of the bytes and reads the plain layer with
    // CTaskFile::Parse; the buffer itself is not changed, so a second call
    // (Load's newer-format question) reads the same bytes again. A copy
    // without a good plain layer fails with ReadFailed. Sets plain_digest
    // and plain_size from the plain layer.
    bool Parse(vt::buffer& buffer, const TaskFileParseOptions& options = {}) override;

    // The plain layer of the copy the last Parse read (Download,
    // EndDownload): the SHA-1 digest and the size of the task file's bytes
    // as its uploader wrote them; no digest when no plain layer was read.
    std::optional<Sha1Digest> plain_digest;
    uint64_t plain_size = 0;

protected:
    // Its bytes are layers to unwrap: Load reads them whole.
    bool ReadsInBlocks() const override { return false; }

public:

    // The milliseconds of [Network] "Timeout" (0, no time-out, when missing
    // or not a number).
    static uint32_t ReadTimeout();

    std::wstring local_temp_path;
    std::wstring remote_path;
    std::wstring label;
    std::wstring host;
    std::wstring user;
    std::wstring password;
    std::wstring folder;
    std::wstring service_id; // the sync service's connection id, or empty
    bool passive = false;
    int32_t port = 0;
    int32_t ftps = 0;
    int32_t last_status = 0;      // TransferStatus or ConnectInfoResult
    int32_t last_detail_code = 0; // the system error code of the last upload
    bool last_folder_refused = false; // the last upload's server refused its folder

private:
    // A host to talk to and a local temp path: otherwise the job ends
    // Failed (kTransferConnectFailed, kTransferLocalOpenFailed) at once.
    bool CheckReady(CJobInfo* job);
    // Ends the job in the state, with the result code when `withCode`.
    static void EndJob(CJobInfo* job, int32_t state, bool withCode, int32_t code);
    // A transfer request for this object's connection.
    void FillRequest(TransferRequest& request, int32_t kind, uint32_t timeout) const;
    // The transfer of the temporary copy that a Begin* submitted: its job,
    // worker and request (whose login is wiped once it ends) and status.
    struct PendingTransfer {
        CJobInfo* job = nullptr;
        FileTransfer* worker = nullptr;
        int32_t kind = 0;
        TransferRequest request;
        int32_t status = kTransferPending;
        bool cancelled = false;
        // The sync service's answer that the transfer still waits for, and
        // the transfer's time-out.
        std::unique_ptr<ConnectLookup> lookup;
        uint32_t timeout = 0;
    };
    // ResolveConnection's reading of the query's answer.
    bool TakeConnection(CJobInfo* job, ConnectInfoResult code, ConnectInfo& info);
    // For a service connection without connection data: the query starts
    // on its own thread and the transfer waits for it (false: nothing to
    // ask).
    bool StartLookup(CJobInfo* job, FileTransfer& worker, int32_t kind, uint32_t timeout, bool renew);
    // What comes after the connection: the checks, the upload's wrapped
    // copy, and the transfer prepared (false: the job has ended).
    bool Launch(CJobInfo* job, FileTransfer& worker, int32_t kind, uint32_t timeout);
    // Marks the job secure and byte-counted and prepares the request; the
    // first StepTransfer submits it.
    void StartTransfer(CJobInfo* job, FileTransfer& worker, int32_t kind, uint32_t timeout);
    // Withdraws a transfer still pending.
    void CancelTransfer();
    void WipeConnection();

    std::unique_ptr<PendingTransfer> pending_;
};
