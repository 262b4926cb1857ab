// The attachment thread: takes the oldest queued attachment job from the job
// queue, runs it as an upload or a download through its transfer worker, and
// goes on until it is stopped. The queue is its input and its output; the
// worker serves nobody else, so attachment traffic never delays a save.
//
// Lifetime: the owner makes it with the queue, the worker and the server
// source (none owned; all must outlive the thread), calls Start(), and
// Stop() or destroys it at the end. A stop is seen within about 100 ms when
// idle, and at the next block or poll during a job; the job then ends with
// its end state written to the queue and its request withdrawn from the
// worker.
//
// Files: the enciphered, received and deciphered files of a job lie only in
// the program's one-time temporary folder (made private, mode 0700) and are
// removed when the job ends. A downloaded attachment replaces the stored
// copy with one rename; on any failure the old copy stays as it was.
#pragma once

#include "foundation/base/Thread.h"
#include "sync/TransferRequest.h"

#include <cstdint>
#include <memory>

class AttachmentServerSource;
class CJobInfo;
class CJobQueue;
class FileTransfer;
struct AttachmentJobInput;
struct AttachmentServer;

class CAttachmentFileThread : public Inheritance<CAttachmentFileThread, Thread> {
public:
    // Polls between two looks at an empty queue, and their wait.
    static constexpr int kIdlePolls = 20;
    static constexpr int kIdlePollMs = 100;
    // The wait between two polls of the worker.
    static constexpr int kWorkerPollMs = 10;

    CAttachmentFileThread(CJobQueue* queue, FileTransfer* worker, AttachmentServerSource* servers);
    ~CAttachmentFileThread() override;

    // Run one job (the thread's private copy, Running as the queue handed it
    // out) to its end state in the queue. Called on the attachment thread.
    static void UploadJob(CJobInfo& job, CAttachmentFileThread& thread);
    static void DownloadJob(CJobInfo& job, CAttachmentFileThread& thread);

protected:
    void Run() override;

private:
    // What a job made of its parameters (AttachmentFileThreadJobs.cpp).
    struct Prepared;
    // Reads the parameters and the server; false ends the job as Failed.
    static bool Prepare(CJobInfo& job, CAttachmentFileThread& thread, Prepared& prepared);
    // Submits the request and polls it until it is no longer pending, the
    // thread stops or the job is cancelled (then the request is withdrawn
    // and kTransferUnknown comes back).
    int32_t RunRequest(CJobInfo& job, TransferRequest& request);
    // True once the thread stops or the queue's entry of the job was
    // cancelled.
    bool ShouldStop(const CJobInfo& job);
    // Writes the end state unless the job completed or was cancelled, and
    // wipes the job's secrets here and in the queue.
    static void Finish(CJobInfo& job, CAttachmentFileThread& thread, int32_t endState);
    // The steps of a job up to its end state (kJobCompleted, or how it
    // failed); the job's temporary files are gone when they return, so
    // that nobody told of the end finds them.
    static int32_t UploadSteps(CJobInfo& job, CAttachmentFileThread& thread);
    static int32_t DownloadSteps(CJobInfo& job, CAttachmentFileThread& thread);

    CJobQueue* queue_;
    FileTransfer* worker_;
    AttachmentServerSource* servers_;
    // The current request's figures, written by the worker.
    std::shared_ptr<TransferTargets> figures_;
};
