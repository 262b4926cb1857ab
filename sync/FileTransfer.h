// A transfer worker: a thread that moves single files between local paths and
// FTP or FTPS servers, one request at a time, in the order of the requests'
// priorities. Requesters never wait on it: they Submit a request and then poll
// it with the same call until it is no longer pending.
//
// Threads: Submit, GetProgress and Cancel may be called from any thread; the
// transfers run on the worker's own thread. A requester and the worker never
// share a request object, only its targets (see TransferTargets).
//
// Lifetime: the owner calls Start() once the object is made and Stop() (or
// lets the destructor stop it) at the end. A running transfer notices a stop,
// a cancel, its request's time-out and a stalled server within about a second,
// so Stop() never waits on the network for long.
#pragma once

#include "foundation/base/Thread.h"
#include "sync/TransferRequest.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>

class CProfile;

// How the worker talks to servers.
struct TransferSettings {
    // A file of trusted certificate authorities (PEM) for FTPS; empty: the
    // system's store.
    std::wstring ca_file;
    // Seconds without any byte moving (in any phase: connect, login, commands,
    // data) after which a transfer is given up; 0 turns the guard off.
    uint32_t stall_seconds = 20;
};

// The settings from the store: [Network] "CaFile" (empty when missing).
TransferSettings ReadTransferSettings(const CProfile& profile);

class FileTransfer : public Inheritance<FileTransfer, Thread> {
public:
    // At most this many finished requests are kept for their requesters.
    static constexpr size_t kKeptFinished = 32;

    FileTransfer();
    // Stops the worker (see Stop()).
    ~FileTransfer() override;

    // Submits a new request (id 0) or polls a submitted one; returns the
    // status, which is also stored in the request:
    // - OnPoll refuses: 2, nothing else happens;
    // - a new request: it gets its id and start tick and joins the pending
    //   list behind every request of lower or equal priority: 3; on a worker
    //   that is stopped (or was never started) it is not queued: 2;
    // - a request whose time-out passed: 4, and it leaves the pending list;
    // - a finished request: the kept copy replaces the caller's (status,
    //   system error and all);
    // - otherwise 3 while it is pending (2 once the worker has stopped, when
    //   it leaves the list), else 2.
    int32_t Submit(TransferRequest& request);
    // The request being carried out; false when nothing is pending. The
    // caller compares the id with its own before it uses the figures.
    bool GetProgress(TransferProgress& progress);
    // Stores the figures of the transfer being carried out.
    void SetProgress(uint32_t done, uint32_t total);
    // Withdraws a request: a waiting one leaves the pending list, a running
    // one is aborted at its next progress callback; its result is never kept
    // (later polls answer 2). True when the id was pending.
    bool Cancel(int32_t requestId);

    // Settings for the transfers that start from now on.
    void SetSettings(const TransferSettings& settings);
    TransferSettings GetSettings();

    // Called on the requester's thread at the start of every Submit; false
    // makes Submit return 2. The base answers true.
    virtual bool OnPoll(TransferRequest& request);
    // Called at the end of every Submit. The base does nothing.
    virtual void OnPolled(TransferRequest& request);
    // Asked by the running transfer after each block and on every progress
    // callback: true ends it as failed. The base answers true once the running
    // request has been cancelled.
    virtual bool IsAborted();

protected:
    void Run() override;
    void OnStopRequested() override;
    // Carries out one request on the worker's thread: kind 1 Download, kind 2
    // Upload, kind 3 List, anything else nothing.
    virtual void Execute(TransferRequest& request);
    // The transfers (FileTransferCurl.cpp). They set the current item, store
    // the figures through the request's targets and leave the status (and for
    // uploads the system error) in the request.
    void Download(TransferRequest& request);
    void Upload(TransferRequest& request);
    // The listing of the remote path's folder (names only, NLST), received
    // as a download is, plain or over TLS by the request's flag.
    void List(TransferRequest& request);
    // The FTPS side of Download and Upload (a request whose FTPS flag is 1):
    // explicit TLS on the control and the data channel, the server's
    // certificate and name verified (TransferSettings::ca_file). True when
    // the request ended with status 1; false at once, with nothing done, for
    // a request without the flag.
    bool DownloadTls(TransferRequest& request);
    bool UploadTls(TransferRequest& request);

private:
    struct CurrentItem {
        int32_t request_id = 0;
        std::wstring label;
        uint32_t done = 0;
        uint32_t total = 0;
        int32_t kind = 0;
    };

    // The transfer itself, plain or over TLS by the request's flag; a
    // request of kind 3 fetches the listing of the folder.
    void Fetch(TransferRequest& request);
    void Send(TransferRequest& request);
    void SetCurrentItem(const TransferRequest& request, uint32_t total);
    bool IsPendingLocked(int32_t requestId) const;
    bool RemovePendingLocked(int32_t requestId);
    void Wake();
    bool Accepting();

    CriticalSection listLock_;
    int32_t nextRequestId_ = 1;
    std::list<TransferRequest> pending_;
    std::list<TransferRequest> finished_;
    CurrentItem current_;
    // The request the worker has taken (0 when idle) and whether it was
    // cancelled while it runs.
    int32_t runningId_ = 0;
    std::atomic<bool> abortCurrent_{false};
    TransferSettings settings_;

    // The wake event: manual reset, created signalled.
    std::mutex wakeMutex_;
    std::condition_variable wakeCondition_;
    bool wakeSignalled_ = true;
};
