/*
 * Takes attachment jobs from the queue one at a time and passes each by its direction to the
 * upload or download steps. One job object serves all rounds, so it is reset before a job is taken
 * and its secrets are wiped afterwards.
 */
#include "sync/AttachmentFileThread.h"

#include "sync/JobQueue.h"

#include <chrono>
#include <thread>

CAttachmentFileThread::CAttachmentFileThread(CJobQueue* queue, FileTransfer* worker, AttachmentServerSource* servers)
    : queue_(queue), worker_(worker), servers_(servers), figures_(std::make_shared<TransferTargets>())
{
}

// Stopping here matters: the members and the Run() override still exist, which is no longer so in
// the base destructor.
CAttachmentFileThread::~CAttachmentFileThread() { Stop(); }

void CAttachmentFileThread::Run()
{
    CJobInfo job;
    if (!IsRunning())
        return;
    while (queue_) {
        queue_->PurgeFinished(5);
        job.Reset(nullptr, 0, 0, GUID_NULL);
        if (!queue_->TakeNextAttachmentJob(job)) {
            // Up to 20 waits of 100 ms, about 2 s between looks at an empty queue.
            for (int i = 0; i < kIdlePolls && IsRunning(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(kIdlePollMs));
        } else if (job.job_id != 0) {
            if (job.direction == kJobDownload)
                DownloadJob(job, *this);
            else if (job.direction == kJobUpload)
                UploadJob(job, *this);
            else
                Finish(job, *this, kJobFailed); // never left Running for ever
            job.WipeSecrets();
        }
        if (!IsRunning())
            break;
    }
    job.WipeSecrets();
}
