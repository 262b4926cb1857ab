/*
 * Carries one transfer request to its final status by submitting the same object again on each
 * turn, in between copying the worker's byte counts into the job or withdrawing the request.
 */
#include "sync/TransferPoll.h"

#include "sync/FileTransfer.h"
#include "sync/JobInfo.h"
#include "sync/TransferRequest.h"

#include <chrono>
#include <thread>

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(1);

} // namespace

int32_t PollTransferRequestOnce(FileTransfer& worker, TransferRequest& request, CJobInfo* job, bool watchCancel,
                                bool& cancelled)
{
    cancelled = false;
    const int32_t status = worker.Submit(request);
    if (status != kTransferPending)
        return status;
    // Looked at only after a pending answer, so a request that has just ended keeps its real
    // status even if the job was cancelled.
    if (watchCancel && job && job->IsCanceled()) {
        worker.Cancel(request.request_id);
        cancelled = true;
        return kTransferUnknown;
    }
    TransferProgress progress;
    // The worker may be busy with another request, whose counts must not reach this job. A queued
    // job is updated even at 0 bytes; after that only a changed count notifies the owner.
    if (job && worker.GetProgress(progress) && progress.request_id == request.request_id &&
        (job->state == kJobQueued || progress.done != job->bytes_done)) {
        job->bytes_done = progress.done;
        job->bytes_total = progress.total;
        job->state = kJobRunning;
        job->change_mask |= kJobChangeState | kJobChangeBytesDone | kJobChangeBytesTotal;
        job->NotifyOwner();
    }
    return status;
}

int32_t PollTransferRequest(FileTransfer& worker, TransferRequest& request, CJobInfo* job, bool watchCancel,
                            bool& cancelled)
{
    int32_t status = PollTransferRequestOnce(worker, request, job, watchCancel, cancelled);
    while (status == kTransferPending) {
        std::this_thread::sleep_for(kPollInterval);
        status = PollTransferRequestOnce(worker, request, job, watchCancel, cancelled);
    }
    return status;
}
