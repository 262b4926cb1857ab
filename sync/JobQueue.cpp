/*
 * Keeps the jobs in one deque, oldest first, and works on it under the recursive lock. The
 * caller's job and the queue's entry are separate copies tied together by the job id: AddOrder
 * sets the id and appends the entry, TakeNextAttachmentJob hands out a copy to work on, and
 * UpdateJob merges the changed fields back. State changes made here go through Stamp, which moves
 * the change counter on, so a reader can find the entries that changed since its last look.
 */
#include "sync/JobQueue.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// The process-wide job counter; shared by every queue, so it is atomic even
// though each queue advances it under its own lock.
std::atomic<int32_t> g_nextJobId{1};

bool IsActive(JobState state) { return state == kJobQueued || state == kJobRunning; }

} // namespace

// Expects the caller to hold the lock, since the counter is a plain integer.
void CJobQueue::Stamp(CJobInfo& entry)
{
    entry.sequence = change_counter_++;
    entry.updated = DateValue::Now();
}

bool CJobQueue::AddOrder(CJobInfo& job)
{
    std::lock_guard lock(mutex_);
    // The identity is written into the caller's job before the copy is taken, so both sides carry
    // the same id and owner; UpdateJob needs that id to find the entry again.
    job.job_id = g_nextJobId.fetch_add(1);
    job.sequence = change_counter_++;
    job.owner = this;
    job.created = DateValue::Now();
    jobs_.emplace_back();
    CJobInfo::CopyFields(job, jobs_.back(), kJobChangeAll);
    Trim();
    return true;
}

// Runs under the caller's lock and removes the oldest ended entry until the limit is met. Queued
// and running entries are never dropped: with 101 of them and nothing ended, the list stays at
// 101.
void CJobQueue::Trim()
{
    while (jobs_.size() > kTrimLimit) {
        auto it = std::find_if(jobs_.begin(), jobs_.end(), [](const CJobInfo& j) { return !IsActive(j.state); });
        if (it == jobs_.end())
            return;
        jobs_.erase(it);
    }
}

bool CJobQueue::UpdateJob(const CJobInfo& job, JobChangeMask mask)
{
    if (job.job_id == 0)
        return false;
    std::lock_guard lock(mutex_);
    for (auto it = jobs_.rbegin(); it != jobs_.rend(); ++it) {
        if (it->job_id != job.job_id)
            continue;
        CJobInfo::CopyFields(job, *it, mask);
        // The stamp must follow the copy, because a mask of -1 also brings over the job's own
        // older sequence and updated time.
        Stamp(*it);
        return true;
    }
    return false;
}

bool CJobQueue::TakeNextAttachmentJob(CJobInfo& job)
{
    std::lock_guard lock(mutex_);
    for (CJobInfo& entry : jobs_) {
        if (entry.category != kJobCategoryAttachment || entry.state != kJobQueued)
            continue;
        // Finding, marking and copying happen under one lock, so two callers cannot take the same
        // entry. The entry is changed first so that the copy already says Running and carries the
        // new sequence.
        entry.state = kJobRunning;
        Stamp(entry);
        CJobInfo::CopyFields(entry, job, kJobChangeAll);
        return true;
    }
    return false;
}

void CJobQueue::CancelAll()
{
    std::lock_guard lock(mutex_);
    for (CJobInfo& entry : jobs_) {
        if (!IsActive(entry.state))
            continue;
        // Only the queue's entries change here; a copy that a transfer holds keeps its own state.
        entry.state = kJobCanceled;
        Stamp(entry);
    }
}

void CJobQueue::MarkShown(int32_t jobId)
{
    std::lock_guard lock(mutex_);
    for (CJobInfo& entry : jobs_) {
        if (entry.job_id == jobId) {
            entry.shown = true;
            return;
        }
    }
}

void CJobQueue::PurgeFinished(double seconds)
{
    std::lock_guard lock(mutex_);
    const DateValue now = DateValue::Now();
    std::erase_if(jobs_, [&](const CJobInfo& j) {
        if (IsActive(j.state) || !j.shown)
            return false;
        // The difference is in days, so 86400 turns it into seconds. An age of 0.001 days is 86.4
        // and rounds to 86; with a limit of 86 the entry still stays, as the age must exceed it.
        const double age = std::round((now - j.updated) * 86400.0);
        return age > seconds;
    });
}

JobState CJobQueue::GetAttachmentJobState(JobDirection direction, const GUID& objectId)
{
    std::lock_guard lock(mutex_);
    for (const CJobInfo& entry : jobs_) {
        if (entry.category == kJobCategoryAttachment && entry.direction == direction && entry.object_id == objectId)
            return entry.state;
    }
    // No job state has the value 0, so it cannot be mistaken for one.
    return 0;
}

bool CJobQueue::HasAttachmentJobUnderWay(JobDirection direction, const GUID& objectId)
{
    std::lock_guard lock(mutex_);
    // Looks past ended entries of the same object, whereas GetAttachmentJobState stops at the
    // oldest match whatever its state.
    return std::any_of(jobs_.begin(), jobs_.end(), [&](const CJobInfo& entry) {
        return entry.category == kJobCategoryAttachment && entry.direction == direction &&
               entry.object_id == objectId && IsActive(entry.state);
    });
}

JobState CJobQueue::GetJobState(int32_t jobId)
{
    std::lock_guard lock(mutex_);
    for (auto it = jobs_.rbegin(); it != jobs_.rend(); ++it)
        if (it->job_id == jobId)
            return it->state;
    return 0;
}

void CJobQueue::WipeJobSecrets(int32_t jobId)
{
    std::lock_guard lock(mutex_);
    for (CJobInfo& entry : jobs_)
        if (entry.job_id == jobId)
            entry.WipeSecrets();
}

bool CJobQueue::GetActiveTransferStatus(std::wstring& text, int32_t& perMille, bool* upload, uint32_t* bytesDone)
{
    if (upload)
        *upload = false;
    if (bytesDone)
        *bytesDone = 0;
    std::lock_guard lock(mutex_);
    const CJobInfo* chosen = nullptr;
    const CJobInfo* lastAttachment = nullptr;
    for (const CJobInfo& entry : jobs_) {
        if (entry.state != kJobRunning)
            continue;
        if (entry.category == kJobCategorySync) {
            chosen = &entry;
            break;
        }
        // No break here: each later match replaces the earlier one, which leaves the newest, and a
        // sync job further on can still win.
        if (entry.category == kJobCategoryAttachment)
            lastAttachment = &entry;
    }
    if (!chosen)
        chosen = lastAttachment;
    if (!chosen)
        return false;

    // The per mille set by direction lasts only for progress modes other than 0 and 1, which
    // replace it below.
    if (chosen->direction == kJobDownload) {
        text += L"↓";
        perMille = 1000;
    } else if (chosen->direction == kJobUpload) {
        text += L"↑";
        perMille = 0;
        if (upload)
            *upload = true;
    }
    text += chosen->name;
    if (chosen->progress_mode == 0) {
        perMille = 0;
    } else if (chosen->progress_mode == 1) {
        // Dividing the total first avoids multiplying the bytes done by 1000, which could overflow
        // 32 bits. A total of 2,500,000 gives d = 2500, and 1,000,000 bytes done give 400. The
        // division truncates, so the quotient can pass 1000 (total 1999, done 1500) and is capped.
        // A total under 1000 falls back to the expected size, and if that is also under 1000 the
        // result is 0.
        uint32_t d = chosen->bytes_total / 1000;
        if (d == 0)
            d = chosen->bytes_expected / 1000;
        perMille = d ? static_cast<int32_t>(std::min<uint32_t>(chosen->bytes_done / d, 1000)) : 0;
        if (bytesDone)
            *bytesDone = chosen->bytes_done;
    }
    perMille = std::clamp(perMille, 0, 1000);
    return true;
}
