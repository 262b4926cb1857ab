#include "sync/TransferPoll.h"

#include "sync/FileTransfer.h"
#include "sync/JobInfo.h"
#include "sync/TransferRequest.h"

#include <chrono>
#include <thread>

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(1);

} // namespace

int32_t PollTransferRequest(FileTransfer& worker, TransferRequest& request, CJobInfo* job, bool watchCancel,
                            bool& cancelled)
{
    cancelled = false;
    int32_t status = worker.Submit(request);
    while (status == kTransferPending) {
        if (watchCancel && job && job->IsCanceled()) {
            worker.Cancel(request.request_id);
            cancelled = true;
            return kTransferUnknown;
        }
        TransferProgress progress;
        if (job && worker.GetProgress(progress) && progress.request_id == request.request_id &&
            (job->state == kJobQueued || progress.done != job->bytes_done)) {
            job->bytes_done = progress.done;
            job->bytes_total = progress.total;
            job->state = kJobRunning;
            job->change_mask |= kJobChangeState | kJobChangeBytesDone | kJobChangeBytesTotal;
            job->NotifyOwner();
        }
        std::this_thread::sleep_for(kPollInterval);
        status = worker.Submit(request);
    }
    return status;
}
