/*
 * Exercises the job queue through its public calls: numbering, masked updates, taking, cancelling,
 * trimming, purging, status queries and sharing between two threads. A test keeps its own
 * CJobInfo, which AddOrder fills with id, owner and sequence; later edits reach the queue's entry
 * through change_mask and NotifyOwner. Results are read back from the entries while the queue's
 * lock is held. Whether something counts as a change is judged by the queue's change counter, from
 * which the sequences are drawn. Time comes from a manual clock, so ages are exact.
 */
#include "sync/JobQueue.h"

#include "foundation/base/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

namespace {

class JobQueueTest : public ::testing::Test {
protected:
    // The start time is in milliseconds, and the purge test sets the same value again for each of
    // its cases.
    JobQueueTest() : clock_(1715331600000), scoped_(clock_) {}

    // The state is set after Reset and before AddOrder, so the entry enters the queue in that
    // state and no update is counted for it. The returned copy carries the id and owner that
    // AddOrder filled in, so a test can go on to call NotifyOwner on it.
    CJobInfo Add(JobCategory category, JobDirection direction, const wchar_t* name, JobState state = kJobQueued,
                 const GUID& object = GUID_NULL)
    {
        CJobInfo job;
        job.Reset(name, category, direction, object);
        job.state = state;
        queue_.AddOrder(job);
        return job;
    }
    // Returns a copy, so nothing refers into the queue once the lock is released. An unknown id
    // gives a fresh CJobInfo with job_id 0, which the trimming test uses to see that an entry is
    // gone.
    CJobInfo Entry(int32_t jobId)
    {
        queue_.Lock();
        CJobInfo found;
        for (const CJobInfo& e : queue_.Entries())
            if (e.job_id == jobId)
                found = e;
        queue_.Unlock();
        return found;
    }
    size_t Count()
    {
        queue_.Lock();
        const size_t n = queue_.Entries().size();
        queue_.Unlock();
        return n;
    }

    // Declared before scoped_, which is built from it, so it is constructed first and destroyed
    // last of the two.
    ManualClock clock_;
    ScopedClock scoped_;
    CJobQueue queue_;
};

TEST_F(JobQueueTest, AddingNumbersTheJobAndKeepsACopy)
{
    // A second queue tells the two counters apart: job ids run on across queues, while sequences
    // belong to one queue.
    CJobQueue other;
    const int32_t counter = queue_.GetChangeCounter();
    CJobInfo a = Add(kJobCategorySync, kJobUpload, L"a");
    CJobInfo b;
    b.Reset(L"b", kJobCategorySync, kJobUpload, GUID_NULL);
    other.AddOrder(b);
    CJobInfo c = Add(kJobCategorySync, kJobUpload, L"c");
    EXPECT_GT(a.job_id, 0);
    EXPECT_EQ(b.job_id, a.job_id + 1); // one process-wide job counter
    EXPECT_EQ(c.job_id, b.job_id + 1);
    // A stamp takes the counter's present value and then moves it on, so a gets counter and c gets
    // counter + 1. The job given to the other queue leaves no gap between them.
    EXPECT_EQ(a.sequence, counter);
    EXPECT_EQ(c.sequence, counter + 1);
    EXPECT_EQ(queue_.GetChangeCounter(), counter + 2);
    EXPECT_EQ(a.owner, &queue_);
    EXPECT_TRUE(a.created == DateValue::Now());
    ASSERT_EQ(Count(), 2u);
    a.name = L"changed only in the caller's copy";
    EXPECT_EQ(Entry(a.job_id).name, L"a");
}

TEST_F(JobQueueTest, UpdatesCopyTheMaskedFieldsAndStamp)
{
    CJobInfo job = Add(kJobCategoryAttachment, kJobDownload, L"a");
    // Moves time on so that the stamp of the update differs from the time the job was added.
    clock_.Advance(3000);
    job.state = kJobRunning;
    job.bytes_done = 77;
    job.detail = L"not in the mask";
    job.change_mask = kJobChangeState | kJobChangeBytesDone;
    const int32_t counter = queue_.GetChangeCounter();
    EXPECT_TRUE(job.NotifyOwner());
    EXPECT_EQ(job.change_mask, 0);
    const CJobInfo entry = Entry(job.job_id);
    EXPECT_EQ(entry.state, kJobRunning);
    EXPECT_EQ(entry.bytes_done, 77u);
    EXPECT_EQ(entry.detail, L"");
    // Two fields changed in one report still take a single counter value.
    EXPECT_EQ(entry.sequence, counter);
    EXPECT_TRUE(entry.updated == DateValue::Now());
    EXPECT_EQ(queue_.GetChangeCounter(), counter + 1);
}

TEST_F(JobQueueTest, UpdatesOfUnknownJobsChangeNothing)
{
    Add(kJobCategoryAttachment, kJobDownload, L"a");
    const int32_t counter = queue_.GetChangeCounter();
    // Two kinds of unknown id are tried: that of a record never added, and a number far above
    // those handed out here. A refused update must not use up a counter value.
    CJobInfo never;
    never.state = kJobFailed;
    EXPECT_FALSE(queue_.UpdateJob(never, kJobChangeAll));
    never.job_id = 999999;
    EXPECT_FALSE(queue_.UpdateJob(never, kJobChangeAll));
    EXPECT_EQ(queue_.GetChangeCounter(), counter);
}

TEST_F(JobQueueTest, NotifyOwnerClearsTheMaskEvenWhenTheEntryIsGone)
{
    CJobInfo job = Add(kJobCategoryAttachment, kJobDownload, L"a", kJobCompleted);
    // An entry is purged only when it is finished, shown and past the limit, so all three are
    // arranged: completed, marked shown, and 10 s old against a limit of 5.
    queue_.MarkShown(job.job_id);
    clock_.Advance(10000);
    queue_.PurgeFinished(5);
    ASSERT_EQ(Count(), 0u);
    job.change_mask = kJobChangeState;
    EXPECT_FALSE(job.NotifyOwner());
    // The bits go although nothing was copied, so they are not carried along into the holder's
    // next report.
    EXPECT_EQ(job.change_mask, 0);
}

TEST_F(JobQueueTest, AJobAddedWithAFullMaskHandsOverAFullCopy)
{
    CJobInfo job;
    job.Reset(L"a", kJobCategoryAttachment, kJobUpload, GUID_NULL);
    job.change_mask = kJobChangeAll;
    queue_.AddOrder(job);
    // The mask set before AddOrder travels with the entry into the worker's copy. The worker's
    // first NotifyOwner therefore writes back the new name without the worker setting a bit for
    // it.
    CJobInfo worker;
    ASSERT_TRUE(queue_.TakeNextAttachmentJob(worker));
    EXPECT_EQ(worker.change_mask, kJobChangeAll);
    worker.name = L"renamed by the worker";
    EXPECT_TRUE(worker.NotifyOwner());
    EXPECT_EQ(Entry(job.job_id).name, L"renamed by the worker");
}

TEST_F(JobQueueTest, TakingStartsTheOldestQueuedAttachmentJob)
{
    // These two entries are older than the expected one but must be passed over: one is not an
    // attachment job, the other is already finished.
    Add(kJobCategorySync, kJobUpload, L"sync");
    Add(kJobCategoryAttachment, kJobUpload, L"done", kJobCompleted);
    CJobInfo first = Add(kJobCategoryAttachment, kJobUpload, L"first");
    CJobInfo second = Add(kJobCategoryAttachment, kJobDownload, L"second");
    CJobInfo taken;
    ASSERT_TRUE(queue_.TakeNextAttachmentJob(taken));
    EXPECT_EQ(taken.job_id, first.job_id);
    EXPECT_EQ(taken.state, kJobRunning);
    EXPECT_EQ(taken.owner, &queue_);
    EXPECT_EQ(Entry(first.job_id).state, kJobRunning);
    ASSERT_TRUE(queue_.TakeNextAttachmentJob(taken));
    EXPECT_EQ(taken.job_id, second.job_id);
    // Both attachment jobs are running now and the sync job is never a candidate, so there is
    // nothing left to take.
    EXPECT_FALSE(queue_.TakeNextAttachmentJob(taken));
}

TEST_F(JobQueueTest, CancelAllStopsQueuedAndRunningJobs)
{
    CJobInfo queued = Add(kJobCategoryAttachment, kJobUpload, L"q");
    CJobInfo running = Add(kJobCategorySync, kJobUpload, L"r", kJobRunning);
    CJobInfo failed = Add(kJobCategoryAttachment, kJobUpload, L"f", kJobFailed);
    const int32_t failedSequence = Entry(failed.job_id).sequence;
    const int32_t counter = queue_.GetChangeCounter();
    queue_.CancelAll();
    EXPECT_EQ(Entry(queued.job_id).state, kJobCanceled);
    EXPECT_EQ(Entry(running.job_id).state, kJobCanceled);
    EXPECT_EQ(Entry(failed.job_id).state, kJobFailed);
    EXPECT_EQ(Entry(failed.job_id).sequence, failedSequence);
    // Only a lower bound is checked, since the order in which the two cancelled entries are
    // stamped is left open: this one may hold counter or counter + 1.
    EXPECT_GE(Entry(queued.job_id).sequence, counter);
    // One stamp each for the queued and the running job; the failed one is left alone and takes
    // none.
    EXPECT_EQ(queue_.GetChangeCounter(), counter + 2);
    CJobInfo taken;
    EXPECT_FALSE(queue_.TakeNextAttachmentJob(taken)); // a cancelled job is never taken
}

TEST_F(JobQueueTest, TrimmingDropsTheOldestFinishedJobsOnly)
{
    CJobInfo oldest = Add(kJobCategoryAttachment, kJobUpload, L"done1", kJobCompleted);
    CJobInfo running = Add(kJobCategoryAttachment, kJobUpload, L"run", kJobRunning);
    CJobInfo next = Add(kJobCategoryAttachment, kJobUpload, L"done2", kJobFailed);
    // Adds 97 queued jobs to the three above, which makes exactly 100 entries.
    for (int i = 3; i < 100; ++i)
        Add(kJobCategoryAttachment, kJobUpload, L"q");
    ASSERT_EQ(Count(), 100u);
    // One entry too many drops one finished job, the oldest. The running job is passed over, and
    // the second finished job stays because a single removal is enough.
    Add(kJobCategoryAttachment, kJobUpload, L"101st");
    EXPECT_EQ(Count(), 100u);
    EXPECT_EQ(Entry(oldest.job_id).job_id, 0);      // dropped
    EXPECT_EQ(Entry(running.job_id).job_id, running.job_id);
    EXPECT_EQ(Entry(next.job_id).job_id, next.job_id);
}

TEST_F(JobQueueTest, AFullQueueOfActiveJobsGrows)
{
    // Even numbers run and odd ones are queued, so no entry is finished and none may be dropped;
    // the queue must go past 100 instead.
    for (int i = 0; i < 101; ++i)
        Add(kJobCategoryAttachment, kJobUpload, L"q", i % 2 ? kJobQueued : kJobRunning);
    EXPECT_EQ(Count(), 101u);
}

TEST_F(JobQueueTest, PurgeRemovesShownFinishedJobsOlderThanTheLimit)
{
    struct Case {
        const char* what;
        JobState state;
        bool shown;
        int64_t ageMs;
        bool kept;
    };
    // The age in whole seconds must exceed the limit of 5: 5900 ms counts as 5 and stays, 6000 ms
    // counts as 6 and goes. Queued and running jobs stay even when shown and a minute old.
    const Case cases[] = {
        {"shown, 10 s", kJobCompleted, true, 10000, false},
        {"not shown", kJobCompleted, false, 10000, true},
        {"shown, 5 s", kJobCompleted, true, 5000, true},
        {"shown, 5.9 s (times are whole seconds)", kJobFailed, true, 5900, true},
        {"shown, 6 s", kJobFailed, true, 6000, false},
        {"queued", kJobQueued, true, 60000, true},
        {"running", kJobRunning, true, 60000, true},
    };
    for (const Case& c : cases) {
        // A new queue for each case, so that an entry kept by one case is not counted in the next.
        CJobQueue queue;
        CJobInfo job;
        // The clock goes back before Reset, because Reset takes the time from which the age is
        // measured.
        clock_.Set(1715331600000);
        job.Reset(L"x", kJobCategoryAttachment, kJobUpload, GUID_NULL); // updated now
        job.state = c.state;
        queue.AddOrder(job);
        // No job has the id -1, so the call leaves the entry not shown.
        queue.MarkShown(c.shown ? job.job_id : -1);
        clock_.Set(1715331600000 + c.ageMs);
        queue.PurgeFinished(5);
        queue.Lock();
        EXPECT_EQ(queue.Entries().size(), c.kept ? 1u : 0u) << c.what;
        queue.Unlock();
    }
}

TEST_F(JobQueueTest, MarkShownDoesNotCount)
{
    CJobInfo job = Add(kJobCategoryAttachment, kJobUpload, L"x", kJobCompleted);
    const int32_t counter = queue_.GetChangeCounter();
    queue_.MarkShown(job.job_id);
    EXPECT_TRUE(Entry(job.job_id).shown);
    // A reader that looks for new sequences is therefore not told of the shown flag.
    EXPECT_EQ(queue_.GetChangeCounter(), counter);
}

TEST_F(JobQueueTest, AttachmentStateIsThatOfTheOldestEntry)
{
    const GUID object = NewRandomGuid();
    EXPECT_EQ(queue_.GetAttachmentJobState(kJobUpload, object), 0);
    // Neither of the next two entries may answer for an upload, though both carry the object's id:
    // the first has the wrong category, the second the wrong direction.
    Add(kJobCategorySync, kJobUpload, L"sync", kJobRunning, object);
    Add(kJobCategoryAttachment, kJobDownload, L"down", kJobFailed, object);
    EXPECT_EQ(queue_.GetAttachmentJobState(kJobUpload, object), 0);
    Add(kJobCategoryAttachment, kJobUpload, L"old", kJobCompleted, object);
    Add(kJobCategoryAttachment, kJobUpload, L"new", kJobQueued, object);
    // The older entry wins, so the answer is completed while a newer upload of the same object
    // still waits. HasAttachmentJobUnderWay answers that other question.
    EXPECT_EQ(queue_.GetAttachmentJobState(kJobUpload, object), kJobCompleted);
    EXPECT_EQ(queue_.GetAttachmentJobState(kJobDownload, object), kJobFailed);
}

// Any entry of the attachment and direction that is queued or running
// counts, not only the oldest.
TEST_F(JobQueueTest, AnAttachmentJobIsUnderWayWhileAnyEntryOfItIs)
{
    const GUID object = NewRandomGuid();
    EXPECT_FALSE(queue_.HasAttachmentJobUnderWay(kJobUpload, object));
    Add(kJobCategorySync, kJobUpload, L"sync", kJobRunning, object);
    Add(kJobCategoryAttachment, kJobDownload, L"down", kJobQueued, object);
    Add(kJobCategoryAttachment, kJobUpload, L"old", kJobFailed, object);
    // The running sync job, the queued download and the failed upload all fail to count as an
    // upload under way; each misses on a different condition.
    EXPECT_FALSE(queue_.HasAttachmentJobUnderWay(kJobUpload, object));
    EXPECT_TRUE(queue_.HasAttachmentJobUnderWay(kJobDownload, object));
    Add(kJobCategoryAttachment, kJobUpload, L"new", kJobRunning, object);
    EXPECT_TRUE(queue_.HasAttachmentJobUnderWay(kJobUpload, object));
    EXPECT_FALSE(queue_.HasAttachmentJobUnderWay(kJobUpload, NewRandomGuid()));
}

TEST_F(JobQueueTest, ActiveTransferStatus)
{
    struct Job {
        JobCategory category;
        JobDirection direction;
        JobState state;
        int32_t mode;
        uint32_t done;
        uint32_t total;
        uint32_t expected;
        const wchar_t* name;
    };
    struct Case {
        const char* what;
        std::vector<Job> jobs;
        bool found;
        const wchar_t* text;
        int32_t perMille;
        bool upload;
        uint32_t bytes;
    };
    // Category 2 is attachment and 1 sync; direction 1 is down and 2 up; state 1 is queued and 2
    // running. Mode 1 computes the figure: 500 of 2000 is 250 per mille, 3000 of an expected 6000
    // is 500, and 5000 of 2000 is held at 1000. Mode 2 gives a fixed 1000 for a download and 0 for
    // an upload. Mode 0 reports 0 for the bytes too, even when 10 are done.
    const Case cases[] = {
        {"nothing runs", {{2, 1, 1, 1, 0, 0, 0, L"q"}}, false, L"", -7, false, 0},
        {"exact download",
         {{2, 1, 2, 1, 500, 2000, 0, L"a.pdf"}}, true, L"↓a.pdf", 250, false, 500},
        {"expected size stands in for the total",
         {{2, 2, 2, 1, 3000, 0, 6000, L"b"}}, true, L"↑b", 500, true, 3000},
        {"999 bytes give no figure", {{2, 1, 2, 1, 500, 999, 0, L"c"}}, true, L"↓c", 0, false, 500},
        {"estimate download counts as complete", {{2, 1, 2, 2, 0, 0, 0, L"d"}}, true, L"↓d", 1000, false, 0},
        {"estimate upload counts as not begun", {{2, 2, 2, 2, 0, 0, 0, L"e"}}, true, L"↑e", 0, true, 0},
        {"no progress figure", {{2, 1, 2, 0, 10, 10, 0, L"f"}}, true, L"↓f", 0, false, 0},
        {"more done than total is clamped", {{2, 1, 2, 1, 5000, 2000, 0, L"g"}}, true, L"↓g", 1000, false, 5000},
        {"the newer running attachment job",
         {{2, 1, 2, 0, 0, 0, 0, L"old"}, {2, 1, 2, 0, 0, 0, 0, L"new"}, {2, 1, 1, 0, 0, 0, 0, L"queued"}},
         true, L"↓new", 0, false, 0},
        {"a running sync job comes first",
         {{2, 1, 2, 0, 0, 0, 0, L"att"}, {1, 2, 2, 0, 0, 0, 0, L"sync"}, {2, 1, 2, 0, 0, 0, 0, L"att2"}},
         true, L"↑sync", 0, true, 0},
    };
    for (const Case& c : cases) {
        CJobQueue queue;
        for (const Job& j : c.jobs) {
            CJobInfo job;
            job.Reset(j.name, j.category, j.direction, GUID_NULL);
            job.state = j.state;
            job.progress_mode = j.mode;
            job.bytes_done = j.done;
            job.bytes_total = j.total;
            job.bytes_expected = j.expected;
            queue.AddOrder(job);
        }
        // The start values tell a write from none. When nothing runs, perMille must still be -7,
        // while upload and bytes must have been set to false and 0.
        std::wstring text;
        int32_t perMille = -7;
        bool upload = true;
        uint32_t bytes = 99;
        EXPECT_EQ(queue.GetActiveTransferStatus(text, perMille, &upload, &bytes), c.found) << c.what;
        EXPECT_EQ(text, c.text) << c.what;
        EXPECT_EQ(perMille, c.perMille) << c.what;
        EXPECT_EQ(upload, c.upload) << c.what;
        EXPECT_EQ(bytes, c.bytes) << c.what;
    }
    std::wstring text;
    int32_t perMille = 0;
    // The last two outputs are optional and may be null.
    EXPECT_FALSE(queue_.GetActiveTransferStatus(text, perMille, nullptr, nullptr));
}

TEST_F(JobQueueTest, AReaderSeesEveryChangeSinceItsLastPass)
{
    CJobInfo a = Add(kJobCategoryAttachment, kJobUpload, L"a");
    CJobInfo b = Add(kJobCategoryAttachment, kJobUpload, L"b");
    queue_.Lock();
    // The counter is the value the next stamp will take. The update of b gets exactly this value,
    // so the reader has to compare with >=; a plain > would miss it.
    const int32_t seen = queue_.GetChangeCounter();
    queue_.Unlock();
    b.bytes_done = 5;
    b.change_mask = kJobChangeBytesDone;
    b.NotifyOwner();
    std::vector<int32_t> changed;
    queue_.Lock();
    for (const CJobInfo& e : queue_.Entries())
        if (e.sequence >= seen)
            changed.push_back(e.job_id);
    queue_.Unlock();
    EXPECT_EQ(changed, std::vector<int32_t>{b.job_id});
    (void)a;
}

TEST_F(JobQueueTest, TheLockMayBeTakenAgainByItsHolder)
{
    CJobInfo job = Add(kJobCategoryAttachment, kJobUpload, L"a");
    // With a lock that its holder cannot take twice, the NotifyOwner below would never return.
    queue_.Lock();
    job.state = kJobRunning;
    job.change_mask = kJobChangeState;
    EXPECT_TRUE(job.NotifyOwner()); // takes the lock again
    EXPECT_EQ(queue_.Entries().back().state, kJobRunning);
    queue_.Unlock();
}

// A worker thread takes and reports attachment jobs while the UI thread adds
// jobs, reports a running sync job, cancels and purges. Every stamp takes its
// own counter value, so the counter ends at one plus the number of stamps and
// no two entries share a sequence.
TEST_F(JobQueueTest, TwoThreadsShareTheCounter)
{
    constexpr int kJobs = 400;
    // This job stays running throughout, so neither trimming nor purging may remove it, and as a
    // sync job it is never taken by the worker.
    CJobInfo sync = Add(kJobCategorySync, kJobUpload, L"sync", kJobRunning);
    const int32_t start = queue_.GetChangeCounter();
    std::atomic<int> workerStamps{0};
    std::atomic<bool> adding{true};

    std::thread worker([&] {
        int done = 0;
        // The worker goes on after the last job has been added until it has finished all 400; the
        // flag alone would let it leave with jobs still queued.
        while (adding.load() || done < kJobs) {
            CJobInfo job;
            if (!queue_.TakeNextAttachmentJob(job)) {
                std::this_thread::yield();
                continue;
            }
            // Taking a job changes its state to running and so uses a counter value, just as a
            // report does.
            ++workerStamps;
            job.bytes_done = 1;
            job.change_mask = kJobChangeBytesDone;
            // Only a report that found its entry is counted, since a refused one takes no counter
            // value.
            if (job.NotifyOwner())
                ++workerStamps;
            job.state = kJobCompleted;
            job.change_mask = kJobChangeState;
            if (job.NotifyOwner())
                ++workerStamps;
            // Only now may the other thread's purge remove the entry, as it takes shown jobs
            // alone.
            queue_.MarkShown(job.job_id);
            ++done;
        }
    });

    int uiStamps = 0;
    for (int i = 0; i < kJobs; ++i) {
        Add(kJobCategoryAttachment, kJobDownload, L"att");
        ++uiStamps;
        sync.bytes_done = static_cast<uint32_t>(i);
        sync.change_mask = kJobChangeBytesDone;
        if (sync.NotifyOwner())
            ++uiStamps;
        // The clock stands still in this test, so ages are 0 s, and 0 already exceeds a limit of
        // -1.
        if (i % 50 == 0)
            queue_.PurgeFinished(-1); // shown finished jobs go at once
        // Held over the whole scan, so the worker cannot stamp an entry between the comparisons.
        queue_.Lock();
        std::set<int32_t> sequences;
        for (const CJobInfo& e : queue_.Entries()) {
            EXPECT_LT(e.sequence, queue_.GetChangeCounter());
            EXPECT_TRUE(sequences.insert(e.sequence).second);
        }
        queue_.Unlock();
    }
    adding.store(false);
    // The counter is compared only after the worker has ended, when no more stamps can come.
    worker.join();

    // The stamp of the sync job's adding is already in start. With 400 jobs the adding side makes
    // 800 stamps and the worker up to three for each job.
    EXPECT_EQ(queue_.GetChangeCounter(), start + uiStamps + workerStamps.load());
    EXPECT_EQ(uiStamps, 2 * kJobs); // the sync job was never trimmed
    queue_.CancelAll();
    EXPECT_EQ(Entry(sync.job_id).state, kJobCanceled);
}

TEST_F(JobQueueTest, AJobsStateAndSecretsByItsId)
{
    CJobInfo a = Add(kJobCategoryAttachment, kJobUpload, L"a");
    CJobInfo b;
    b.Reset(L"b", kJobCategoryAttachment, kJobDownload, GUID_NULL);
    b.SetParams(L"[owner]\r\nkey0=secret\r\n");
    b.data.write("key", 3);
    queue_.AddOrder(b);
    queue_.CancelAll();
    EXPECT_EQ(queue_.GetJobState(a.job_id), kJobCanceled);
    EXPECT_EQ(queue_.GetJobState(b.job_id), kJobCanceled);
    // 0 stands for no such job, both for the id 0 and for an id not handed out yet.
    EXPECT_EQ(queue_.GetJobState(0), 0);
    EXPECT_EQ(queue_.GetJobState(b.job_id + 100), 0);

    // Checked before the wipe, so that the empty parameters afterwards are known to be its doing
    // and not that of AddOrder or CancelAll.
    EXPECT_FALSE(Entry(b.job_id).parameters.empty());
    queue_.WipeJobSecrets(b.job_id);
    EXPECT_TRUE(Entry(b.job_id).parameters.empty());
    EXPECT_EQ(Entry(b.job_id).data.size(), 0u);
    EXPECT_EQ(Entry(b.job_id).name, L"b") << "only the secrets go";
}

} // namespace
