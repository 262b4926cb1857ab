// One file transfer between a local path and an FTP server, as a requester
// hands it to a transfer worker (FileTransfer), the status codes it ends
// with, and the progress figures the worker shares with the requester.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// Transfer statuses (TransferRequest::status).
inline constexpr int32_t kTransferFailed = 0;            // failed without a more precise code
inline constexpr int32_t kTransferDone = 1;              // every byte was read and written
inline constexpr int32_t kTransferUnknown = 2;           // id neither pending nor kept; refused poll; stopped worker
inline constexpr int32_t kTransferPending = 3;           // waiting or running
inline constexpr int32_t kTransferTimedOut = 4;          // timed out and taken out of the pending list
inline constexpr int32_t kTransferRemoteOpenFailed = 5;  // download: the remote file cannot be opened
inline constexpr int32_t kTransferRemoteTooLarge = 6;    // download: the remote file is 2^31 bytes or larger
inline constexpr int32_t kTransferRemoteGrewTooLarge = 7; // download: size unknown at first, 2^31 or more in the end
inline constexpr int32_t kTransferLocalTooLarge = -994;  // upload: local file 2^31 bytes or larger, or no size
inline constexpr int32_t kTransferLocalOpenFailed = -995; // upload: the local file cannot be opened
inline constexpr int32_t kTransferRemoteCreateFailed = -996; // upload: the remote file cannot be created
inline constexpr int32_t kTransferConnectFailed = -997;  // upload: server not reached or login refused
inline constexpr int32_t kTransferInitFailed = -998;     // upload: the transfer library could not start

// Request kinds.
inline constexpr int32_t kTransferKindDownload = 1;
inline constexpr int32_t kTransferKindUpload = 2;
// The names in the folder of the remote path (the name itself is not asked
// for), one a line as the server lists them, written to the local path.
inline constexpr int32_t kTransferKindList = 3;

// The figures a worker writes while it moves a request's bytes and the
// requester reads (during the transfer or after the final status). Held by
// shared pointer: every copy of the request (the requester's, the pending
// and finished lists', the worker's own) keeps it alive, so a worker that goes
// on after its requester gave up (time-out, cancel) never writes into freed
// memory.
struct TransferTargets {
    std::atomic<uint32_t> done{0};
    std::atomic<uint32_t> total{0};
};

struct TransferRequest {
    int32_t request_id = 0;   // 0 until the first submission
    uint64_t start_tick = 0;  // TickCountMs() at submission
    uint32_t timeout = 0;     // milliseconds from submission; 0 means none
    int32_t kind = 0;         // kTransferKindDownload or kTransferKindUpload
    int32_t ftps = 0;         // 1: FTP over TLS
    std::wstring label;       // the text shown in progress displays
    std::wstring local_path;
    std::wstring remote_path; // "/" separated
    std::wstring host;
    int32_t port = 21;
    bool passive = true;
    std::wstring user;
    std::wstring password;
    int32_t priority = -1;    // the pending list runs in ascending priority
    int32_t status = kTransferFailed;
    uint32_t system_error = 0; // for uploads: the numbered cause of a failure
    // For uploads: the server refused to enter a folder of the remote path
    // (its answer to CWD, 550 when the folder does not exist), so the failure
    // lies with the folder and not with the file.
    bool folder_refused = false;
    std::shared_ptr<TransferTargets> targets; // may be null

    // Resets every field to its default, then sets request id 0, the start
    // tick (now) and the given fields. Time-out, FTPS flag, priority and
    // targets are for the requester to set afterwards.
    void Set(const std::wstring& label, int32_t kind, const std::wstring& localPath,
             const std::wstring& remotePath, const std::wstring& host, int32_t port, bool passive,
             const std::wstring& user, const std::wstring& password);
    // True when a time-out is set and more milliseconds than it have passed
    // since the start tick.
    bool IsTimedOut() const;
    // Writes the figures through the targets when there are any.
    void StoreSizes(uint32_t total, uint32_t done) const;
};

// A snapshot of the transfer a worker is carrying out.
struct TransferProgress {
    int32_t request_id = 0;
    std::wstring label;
    uint32_t done = 0;
    uint32_t total = 0;
    int32_t kind = 0;
};

// The request id that follows `id`: ids run through every int32 value but 0
// (after 2^31-1 come the negative ones, after -1 comes 1).
int32_t NextTransferRequestId(int32_t id);
