/*
 * Turns a cancelled kernel timer into a callback: the constructor arms the descriptor and a
 * notifier passes its readiness to OnReadable. If creating or arming the timer fails, no notifier
 * exists and the callback never runs.
 */
#include "shell/frame/ClockChangeWatch.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

ClockChangeWatch::ClockChangeWatch(std::function<void()> changed) : changed_(std::move(changed))
{
    fd_ = ::timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
    if (fd_ < 0)
        return;
    if (!Arm()) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, [this]() { OnReadable(); });
}

ClockChangeWatch::~ClockChangeWatch()
{
    // The notifier goes first, so that it does not watch a closed descriptor.
    delete notifier_;
    if (fd_ >= 0)
        ::close(fd_);
}

bool ClockChangeWatch::Arm()
{
    // An absolute expiry that never comes; only a clock change ends it.
    itimerspec spec{};
    spec.it_value.tv_sec = INT32_MAX;
    return ::timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) == 0;
}

void ClockChangeWatch::OnReadable()
{
    uint64_t expirations = 0;
    const ssize_t got = ::read(fd_, &expirations, sizeof expirations);
    // The result is kept before Arm, whose system call may overwrite errno.
    const bool cancelled = got < 0 && errno == ECANCELED;
    Arm();
    if (cancelled && changed_)
        changed_();
}
