// The base of every worker thread, and the recursive lock that workers and
// shared records use.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// A lock that the holding thread may enter again (as many times as it likes;
// it is released when every Enter has been matched by a Leave).
class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() { mutex_.lock(); }
    void Leave() { mutex_.unlock(); }
    bool TryEnter() { return mutex_.try_lock(); }

    // BasicLockable, for std::unique_lock and condition_variable_any.
    void lock() { Enter(); }
    void unlock() { Leave(); }
    bool try_lock() { return TryEnter(); }

private:
    std::recursive_mutex mutex_;
};

// Enters the lock when made, leaves it when it goes out of scope.
class CriticalSectionLock {
public:
    explicit CriticalSectionLock(CriticalSection* section) : section_(section) { section_->Enter(); }
    explicit CriticalSectionLock(CriticalSection& section) : CriticalSectionLock(&section) {}
    ~CriticalSectionLock() { section_->Leave(); }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CriticalSection* section_;
};

// A worker thread object. A subclass provides Run(), the thread body, which
// polls IsRunning() and returns soon after it turns false.
//
// The owner calls Start() once the object is completely constructed (never
// from a constructor, so that the body never meets a half-made object). The
// owner stops the thread with Stop() before destroying the object; a subclass
// whose body uses its own members calls Stop() in its own destructor. The base
// destructor stops and joins a thread that is still there as a last resort; it
// never ends the process.
class Thread {
public:
    Thread();
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Creates the thread held at its entry, then releases it (Resume). A
    // previous thread of this object that has ended is joined and forgotten
    // first. False when a previous thread is still running (or cannot be
    // created); nothing is started then.
    bool Start();
    // Releases a thread that is held at its entry; nothing otherwise.
    void Resume();
    // The running flag: set from construction until Stop() clears it.
    bool IsRunning();
    // Clears the running flag, releases a held thread and waits without time
    // limit until the thread has ended. Called on the thread itself it only
    // clears the flag.
    void Stop();
    // True while a started thread has not yet returned from its body.
    bool IsAlive() const { return alive_.load(std::memory_order_acquire); }
    // The kernel's id of the thread (0 before the first start).
    uint32_t ThreadId() const { return threadId_.load(std::memory_order_acquire); }

protected:
    // The thread body.
    virtual void Run() = 0;
    // Called by Stop() after the running flag was cleared, so that a worker
    // that sleeps on a wait of its own can wake up and see it.
    virtual void OnStopRequested() {}

    // Guards both flags; subclasses may use it for their own state as well.
    CriticalSection lock_;

private:
    static void ThreadEntry(Thread* self);

    std::thread thread_;
    std::condition_variable_any resumed_;
    std::atomic<uint32_t> threadId_{0};
    std::atomic<bool> alive_{false};
    bool suspended_ = true;
    bool running_ = true;
};

// Marks a worker class as derived from a thread base; it adds nothing.
template <class Derived, class Base>
class Inheritance : public Base {
protected:
    using Base::Base;
};
