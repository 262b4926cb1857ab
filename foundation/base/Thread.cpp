/*
 * Runs one worker thread per object. Start creates it held at its entry, where ThreadEntry waits
 * for suspended_ to clear, and Resume lets it go on into Run. Stop clears the running flag, wakes
 * the thread and joins it; the body has to notice the flag itself.
 */
#include "foundation/base/Thread.h"

#include <sys/syscall.h>
#include <unistd.h>

Thread::Thread() = default;

Thread::~Thread()
{
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id()) {
            // Destroyed by its own body: nobody can wait for it.
            thread_.detach();
        } else {
            Stop();
            if (thread_.joinable())
                thread_.join();
        }
    }
}

bool Thread::Start()
{
    {
        CriticalSectionLock guard(lock_);
        if (alive_.load(std::memory_order_acquire))
            return false;
    }
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id())
            return false;
        // A finished thread stays joinable until joined, and assigning a new std::thread over a
        // joinable one would terminate the process.
        thread_.join();
    }
    {
        CriticalSectionLock guard(lock_);
        suspended_ = true;
        alive_.store(true, std::memory_order_release);
    }
    try {
        thread_ = std::thread(&Thread::ThreadEntry, this);
    } catch (const std::system_error&) {
        alive_.store(false, std::memory_order_release);
        return false;
    }
    Resume();
    return true;
}

void Thread::Resume()
{
    CriticalSectionLock guard(lock_);
    if (suspended_) {
        suspended_ = false;
        resumed_.notify_all();
    }
}

bool Thread::IsRunning()
{
    CriticalSectionLock guard(lock_);
    return running_;
}

void Thread::Stop()
{
    bool wasRunning;
    {
        CriticalSectionLock guard(lock_);
        wasRunning = running_;
        if (running_) {
            running_ = false;
            if (suspended_)
                Resume(); // enters the lock once more
        }
    }
    // Runs outside the lock, and only for the call that cleared the flag.
    if (wasRunning)
        OnStopRequested();
    // A thread cannot join itself, so a body calling Stop returns here.
    if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id())
        return;
    thread_.join();
}

void Thread::ThreadEntry(Thread* self)
{
    self->threadId_.store(static_cast<uint32_t>(::syscall(SYS_gettid)), std::memory_order_release);
    {
        std::unique_lock<CriticalSection> guard(self->lock_);
        // The predicate also covers a Resume that came before this wait began.
        self->resumed_.wait(guard, [self] { return !self->suspended_; });
    }
    self->Run();
    self->alive_.store(false, std::memory_order_release);
}
