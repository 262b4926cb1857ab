/*
 * Exercises the transfer worker through its polling interface: a caller submits a request, submits
 * the same object again until the answer is no longer pending, and may cancel it by its id. A
 * subclass swaps the real transfer for one that records labels, so no network is used. Tests that
 * need a known queue state submit a "hold" request first and wait until it runs; the worker is
 * then occupied, and whatever is submitted next stays waiting until Release().
 */
#include "sync/FileTransfer.h"

#include "foundation/settings/Profile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A worker whose transfers only record what they were given. A request
// labelled "hold" runs until Release() (at most 10 s).
class RecordingTransfer : public FileTransfer {
public:
    // Release() comes first so that a held Execute() returns instead of sitting out its 10 s.
    // Stop() must run here and not be left to the base destructor, because Execute() uses the
    // mutex and condition variable of this class, which are gone by then.
    ~RecordingTransfer() override
    {
        Release();
        Stop();
    }

    void Release()
    {
        std::lock_guard<std::mutex> g(m_);
        // Stays set, so a "hold" request that starts after Release() runs straight through.
        released_ = true;
        cv_.notify_all();
    }
    // Waits (at most 10 s) until a "hold" request has started.
    bool WaitHeld()
    {
        std::unique_lock<std::mutex> g(m_);
        // The predicate also covers a request that was held before this call; the result is false
        // only when the 10 s run out.
        return cv_.wait_for(g, 10s, [this] { return held_; });
    }
    std::vector<std::wstring> Executed()
    {
        std::lock_guard<std::mutex> g(m_);
        return executed_;
    }

    bool refuse_polls = false;
    int polled = 0;

    bool OnPoll(TransferRequest& request) override
    {
        // The base hook still runs, but its answer is dropped: refuse_polls alone decides.
        FileTransfer::OnPoll(request);
        return !refuse_polls;
    }
    void OnPolled(TransferRequest& /*request*/) override { ++polled; }

protected:
    void Execute(TransferRequest& request) override
    {
        std::unique_lock<std::mutex> g(m_);
        // Recorded before the hold, so a request cancelled while it runs still appears in
        // Executed().
        executed_.push_back(request.label);
        if (request.label == L"hold") {
            held_ = true;
            cv_.notify_all();
            // Waiting gives up m_, which lets WaitHeld(), Executed() and Release() lock it while
            // the request is held.
            cv_.wait_for(g, 10s, [this] { return released_; });
        }
        request.status = kTransferDone;
        // A marker that the caller's object can only get from the worker's finished copy.
        request.system_error = 77;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool held_ = false;
    bool released_ = false;
    std::vector<std::wstring> executed_;
};

TransferRequest Request(const wchar_t* label, int32_t priority = -1)
{
    TransferRequest r;
    r.Set(label, kTransferKindDownload, L"/tmp/x", L"x", L"127.0.0.1", 21, true, L"", L"");
    r.priority = priority;
    return r;
}

// Polls until the request is no longer pending (at most 10 s).
int32_t Finish(FileTransfer& worker, TransferRequest& r)
{
    // The same call queues a request that has no id yet and asks after one that has, so Finish()
    // suits new and already submitted requests alike.
    int32_t status = worker.Submit(r);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (status == kTransferPending && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
        status = worker.Submit(r);
    }
    // Still kTransferPending if the deadline passed, so a stuck worker fails the caller's check
    // instead of hanging the test.
    return status;
}

TEST(FileTransfer, FinishedRequestsAnswerUntilThirtyTwoNewerOnesFinished)
{
    RecordingTransfer worker;
    ASSERT_TRUE(worker.Start());
    TransferRequest first = Request(L"first");
    EXPECT_EQ(worker.Submit(first), kTransferPending);
    EXPECT_NE(first.request_id, 0);
    EXPECT_EQ(Finish(worker, first), kTransferDone);
    EXPECT_EQ(first.system_error, 77u) << "the finished copy replaces the caller's";
    // Fetching a result does not use it up: a second poll gets the same answer.
    EXPECT_EQ(worker.Submit(first), kTransferDone);

    // These 31 and the first make 32 kept results; the one finished after the loop pushes the
    // first out.
    for (int i = 0; i < 31; ++i) {
        TransferRequest other = Request(L"other");
        ASSERT_EQ(Finish(worker, other), kTransferDone);
    }
    EXPECT_EQ(worker.Submit(first), kTransferDone) << "31 newer ones: still kept";
    TransferRequest last = Request(L"other");
    ASSERT_EQ(Finish(worker, last), kTransferDone);
    EXPECT_EQ(worker.Submit(first), kTransferUnknown);
}

TEST(FileTransfer, RunsWaitingRequestsInAscendingPriorityThenSubmissionOrder)
{
    RecordingTransfer worker;
    ASSERT_TRUE(worker.Start());
    TransferRequest hold = Request(L"hold");
    ASSERT_EQ(worker.Submit(hold), kTransferPending);
    ASSERT_TRUE(worker.WaitHeld());
    // Lower numbers run earlier and equal ones in the order submitted: a and e (-1), then d (0),
    // then c and b (5). "hold" precedes them all because it is already running.
    std::vector<TransferRequest> requests = {Request(L"c", 5), Request(L"a", -1), Request(L"b", 5),
                                             Request(L"d", 0), Request(L"e", -1)};
    // By reference, because Submit() writes the id into the object and Finish() needs it later.
    for (TransferRequest& r : requests)
        ASSERT_EQ(worker.Submit(r), kTransferPending);
    worker.Release();
    for (TransferRequest& r : requests)
        EXPECT_EQ(Finish(worker, r), kTransferDone);
    EXPECT_EQ(worker.Executed(), (std::vector<std::wstring>{L"hold", L"a", L"e", L"d", L"c", L"b"}));
}

TEST(FileTransfer, TimedOutAndCancelledRequestsAreNeverRunOrKept)
{
    RecordingTransfer worker;
    ASSERT_TRUE(worker.Start());
    TransferRequest hold = Request(L"hold");
    ASSERT_EQ(worker.Submit(hold), kTransferPending);
    ASSERT_TRUE(worker.WaitHeld());

    TransferRequest late = Request(L"late");
    // The 50 ms sleep below outlasts this timeout, and the held request keeps "late" from starting
    // before it expires.
    late.timeout = 20;
    ASSERT_EQ(worker.Submit(late), kTransferPending);
    TransferRequest withdrawn = Request(L"withdrawn");
    ASSERT_EQ(worker.Submit(withdrawn), kTransferPending);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(worker.Submit(late), kTransferTimedOut);
    EXPECT_TRUE(worker.Cancel(withdrawn.request_id));
    EXPECT_FALSE(worker.Cancel(withdrawn.request_id));
    // The object still carries its id, so this asks after a forgotten request and does not queue
    // it anew.
    EXPECT_EQ(worker.Submit(withdrawn), kTransferUnknown);

    // The running request is withdrawn too: its result is not kept.
    EXPECT_TRUE(worker.Cancel(hold.request_id));
    worker.Release();
    // Finishing a later request proves that the worker is done with "hold", so a result kept by
    // mistake would be there to find.
    TransferRequest after = Request(L"after");
    EXPECT_EQ(Finish(worker, after), kTransferDone);
    EXPECT_EQ(worker.Submit(hold), kTransferUnknown);
    EXPECT_EQ(worker.Executed(), (std::vector<std::wstring>{L"hold", L"after"}));
}

TEST(FileTransfer, CancelAbortsOnlyTheRunningRequest)
{
    RecordingTransfer worker;
    ASSERT_TRUE(worker.Start());
    TransferRequest hold = Request(L"hold");
    ASSERT_EQ(worker.Submit(hold), kTransferPending);
    ASSERT_TRUE(worker.WaitHeld());
    EXPECT_FALSE(worker.IsAborted());
    TransferRequest waiting = Request(L"waiting");
    ASSERT_EQ(worker.Submit(waiting), kTransferPending);
    worker.Cancel(waiting.request_id);
    EXPECT_FALSE(worker.IsAborted()) << "a waiting request's cancel leaves the running one alone";
    worker.Cancel(hold.request_id);
    EXPECT_TRUE(worker.IsAborted());
    // Execute() here does not look at the abort flag, so the cancelled request still needs the
    // release to end.
    worker.Release();
    TransferRequest next = Request(L"next");
    EXPECT_EQ(Finish(worker, next), kTransferDone);
    EXPECT_FALSE(worker.IsAborted()) << "the next request starts without the abort";
}

TEST(FileTransfer, AStoppedOrUnstartedWorkerReportsNotPending)
{
    RecordingTransfer unstarted;
    TransferRequest r = Request(L"r");
    EXPECT_EQ(unstarted.Submit(r), kTransferUnknown);
    EXPECT_EQ(r.request_id, 0);

    RecordingTransfer worker;
    ASSERT_TRUE(worker.Start());
    TransferRequest hold = Request(L"hold");
    ASSERT_EQ(worker.Submit(hold), kTransferPending);
    ASSERT_TRUE(worker.WaitHeld());
    TransferRequest waiting = Request(L"waiting");
    ASSERT_EQ(worker.Submit(waiting), kTransferPending);
    worker.Release();
    worker.Stop();
    // Whether "waiting" ran before Stop() took effect depends on timing, so the test only demands
    // that the answer is not pending.
    EXPECT_NE(worker.Submit(waiting), kTransferPending);
    TransferRequest fresh = Request(L"fresh");
    EXPECT_EQ(worker.Submit(fresh), kTransferUnknown);
}

TEST(FileTransfer, ARefusedPollSubmitsNothing)
{
    RecordingTransfer worker;
    ASSERT_TRUE(worker.Start());
    worker.refuse_polls = true;
    TransferRequest r = Request(L"r");
    EXPECT_EQ(worker.Submit(r), kTransferUnknown);
    EXPECT_EQ(r.request_id, 0);
    EXPECT_EQ(worker.polled, 0);
    worker.refuse_polls = false;
    EXPECT_EQ(Finish(worker, r), kTransferDone);
    // One poll queues the request and at least one more fetches its result; the exact number
    // depends on timing.
    EXPECT_GE(worker.polled, 2);
}

TEST(FileTransfer, ProgressNamesTheRequestOnlyWhileOneIsPending)
{
    RecordingTransfer worker;
    TransferProgress progress;
    EXPECT_FALSE(worker.GetProgress(progress));
    ASSERT_TRUE(worker.Start());
    TransferRequest hold = Request(L"hold");
    ASSERT_EQ(worker.Submit(hold), kTransferPending);
    ASSERT_TRUE(worker.WaitHeld());
    // Called from the test because the recording Execute() reports no progress of its own.
    worker.SetProgress(5, 10);
    ASSERT_TRUE(worker.GetProgress(progress));
    EXPECT_EQ(progress.done, 5u);
    EXPECT_EQ(progress.total, 10u);
    worker.Release();
    EXPECT_EQ(Finish(worker, hold), kTransferDone);
    EXPECT_FALSE(worker.GetProgress(progress));
}

TEST(FileTransfer, SettingsNameTheCaFile)
{
    CProfile profile;
    EXPECT_EQ(ReadTransferSettings(profile).ca_file, L"");
    profile.SetString(L"Network", L"CaFile", L"/etc/vorn/ca.pem");
    EXPECT_EQ(ReadTransferSettings(profile).ca_file, L"/etc/vorn/ca.pem");
    // Nothing set a stall time in this profile, so 20 is the default.
    EXPECT_EQ(ReadTransferSettings(profile).stall_seconds, 20u);
}

} // namespace
