// The one list of background jobs of the process. Transfers report through it
// (CJobInfo::NotifyOwner); the transfer log, the status bar and the document
// read it. Every operation holds the queue's lock for its whole run; the lock
// is recursive, so a reader holding it (Lock/Unlock) may call the operations.
#pragma once

#include "sync/JobInfo.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

class CJobQueue {
public:
    // Entries beyond which adding trims finished entries.
    static constexpr size_t kTrimLimit = 100;

    CJobQueue() = default;
    virtual ~CJobQueue() = default;
    CJobQueue(const CJobQueue&) = delete;
    CJobQueue& operator=(const CJobQueue&) = delete;

    // Gives the caller's job a new process-wide job id, the change counter as
    // its sequence, this queue as owner and created = now, then appends a copy
    // and trims the list. True.
    bool AddOrder(CJobInfo& job);
    // Copies the fields of the mask from the job into the entry with its id
    // (searched from the newest) and stamps the entry (sequence, updated).
    // False for job id 0 or when the entry is gone.
    bool UpdateJob(const CJobInfo& job, JobChangeMask mask);
    // The oldest queued attachment job becomes Running (stamped) and is copied
    // whole into `job`; false when there is none.
    bool TakeNextAttachmentJob(CJobInfo& job);
    // Every queued or running entry becomes Canceled (stamped).
    void CancelAll();
    // Sets the shown flag of the first entry with the id; no stamp.
    void MarkShown(int32_t jobId);
    // Removes the entries that are finished, shown, and whose last update lies
    // more than `seconds` ago (rounded to whole seconds, halves away from 0).
    void PurgeFinished(double seconds);
    // The state of the oldest attachment entry with that direction and object
    // id; 0 when there is none.
    JobState GetAttachmentJobState(JobDirection direction, const GUID& objectId);
    // Whether any attachment entry with that direction and object id is
    // queued or running.
    bool HasAttachmentJobUnderWay(JobDirection direction, const GUID& objectId);
    // The state of the entry with the id; 0 when it is gone.
    JobState GetJobState(int32_t jobId);
    // Wipes and empties the parameter text and data of the entry with the id
    // (an attachment job's keys and server descriptor once it has ended).
    void WipeJobSecrets(int32_t jobId);
    // The running transfer for the status bar: appends the arrow and the name
    // to `text` and gives the progress in per mille (0..1000). The first
    // running sync job wins, else the newest running attachment job. False,
    // with text and per mille untouched, when nothing runs.
    bool GetActiveTransferStatus(std::wstring& text, int32_t& perMille, bool* upload, uint32_t* bytesDone);

    // The lock of the list, the entries and the counter (recursive).
    void Lock() { mutex_.lock(); }
    void Unlock() { mutex_.unlock(); }
    // The change counter: every stamp writes it into the entry's sequence and
    // then advances it, so a reader that kept value c looks only at entries
    // whose sequence is c or more. Read it under the lock.
    int32_t GetChangeCounter() const { return change_counter_; }
    // The entries, oldest first. Only while holding the lock.
    const std::deque<CJobInfo>& Entries() const { return jobs_; }

private:
    void Stamp(CJobInfo& entry);
    void Trim();

    std::deque<CJobInfo> jobs_;
    std::recursive_mutex mutex_;
    int32_t change_counter_ = 1;
};
