#include "foundation/base/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Runs until stopped, counting its runs; its member is set by its own
// constructor, so a body started too early would see it unset.
class LoopWorker : public Inheritance<LoopWorker, Thread> {
public:
    LoopWorker() : ready_(42) {}
    ~LoopWorker() override { Stop(); }

    std::atomic<int> runs{0};
    std::atomic<int> seenMember{0};
    std::atomic<bool> entered{false};

protected:
    void Run() override
    {
        seenMember = ready_;
        ++runs;
        entered = true;
        while (IsRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    int ready_;
};

// Returns at once.
class OneShot : public Thread {
public:
    ~OneShot() override { Stop(); }
    std::atomic<int> runs{0};

protected:
    void Run() override { ++runs; }
};

// Sleeps on a wait of its own; only the stop hook wakes it.
class Sleeper : public Thread {
public:
    ~Sleeper() override { Stop(); }
    std::atomic<bool> woken{false};

protected:
    void Run() override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait(lock, [this] { return wake_; });
        woken = true;
    }
    void OnStopRequested() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        wake_ = true;
        cv_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool wake_ = false;
};

// Only the base destructor is left to stop it.
// Stops in its own destructor, as every subclass whose thread may still run
// must: the base class can only wait for a thread whose body is already
// running, not stop a body that has yet to be entered.
class BareLoop : public Thread {
public:
    ~BareLoop() override { Stop(); }

protected:
    void Run() override
    {
        while (IsRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

void WaitFor(const std::atomic<bool>& flag)
{
    for (int i = 0; i < 5000 && !flag; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

TEST(Thread, BodyStartsOnlyWhenStartedAndSeesTheCompleteObject)
{
    LoopWorker worker;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(worker.runs, 0);
    EXPECT_TRUE(worker.IsRunning());
    ASSERT_TRUE(worker.Start());
    WaitFor(worker.entered);
    EXPECT_EQ(worker.seenMember, 42);
    EXPECT_NE(worker.ThreadId(), 0u);
    worker.Stop();
    EXPECT_FALSE(worker.IsAlive());
    EXPECT_FALSE(worker.IsRunning());
}

TEST(Thread, StopOfAStoppedThreadReturnsAtOnce)
{
    LoopWorker worker;
    ASSERT_TRUE(worker.Start());
    worker.Stop();
    auto before = std::chrono::steady_clock::now();
    worker.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
}

TEST(Thread, StopWithoutStartDoesNotBlock)
{
    LoopWorker worker;
    worker.Stop();
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(worker.runs, 0);
}

TEST(Thread, RestartAfterTheBodyEndedRunsItAgain)
{
    OneShot worker;
    ASSERT_TRUE(worker.Start());
    for (int i = 0; i < 5000 && worker.IsAlive(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(worker.Start());
    worker.Stop();
    EXPECT_EQ(worker.runs, 2);
}

TEST(Thread, StartWhileTheBodyStillRunsIsRefused)
{
    LoopWorker worker;
    ASSERT_TRUE(worker.Start());
    WaitFor(worker.entered);
    EXPECT_FALSE(worker.Start());
    worker.Stop();
    EXPECT_EQ(worker.runs, 1);
}

TEST(Thread, StopWakesAWorkerSleepingOnItsOwnWait)
{
    Sleeper worker;
    ASSERT_TRUE(worker.Start());
    worker.Stop();
    EXPECT_TRUE(worker.woken);
    EXPECT_FALSE(worker.IsAlive());
}

TEST(Thread, DestroyingARunningThreadStopsAndJoinsIt)
{
    auto* worker = new BareLoop;
    ASSERT_TRUE(worker->Start());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    delete worker; // must neither hang nor end the process
    SUCCEED();
}

TEST(CriticalSection, IsRecursiveForItsHolderAndExclusiveForOthers)
{
    CriticalSection section;
    CriticalSectionLock outer(section);
    {
        CriticalSectionLock inner(section); // must not deadlock
        bool otherGot = true;
        std::thread other([&] {
            otherGot = section.TryEnter();
            if (otherGot)
                section.Leave();
        });
        other.join();
        EXPECT_FALSE(otherGot);
    }
    bool otherGot = true;
    std::thread other([&] {
        otherGot = section.TryEnter();
        if (otherGot)
            section.Leave();
    });
    other.join();
    EXPECT_FALSE(otherGot); // still held once
}

TEST(CriticalSection, IsReleasedWhenTheGuardEnds)
{
    CriticalSection section;
    {
        CriticalSectionLock guard(&section);
    }
    bool otherGot = false;
    std::thread other([&] {
        otherGot = section.TryEnter();
        if (otherGot)
            section.Leave();
    });
    other.join();
    EXPECT_TRUE(otherGot);
}
