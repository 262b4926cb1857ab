// Notices a change of the system's wall clock (someone set the time) with a
// timerfd armed far in the future with TFD_TIMER_CANCEL_ON_SET: setting the
// clock cancels it, the event loop sees the descriptor readable and the
// callback runs on the UI thread. The watch re-arms itself.
#pragma once

#include <functional>

class QSocketNotifier;

class ClockChangeWatch {
public:
    // `changed` runs once per clock change. Without timerfd support the
    // watch stays inactive.
    explicit ClockChangeWatch(std::function<void()> changed);
    ~ClockChangeWatch();
    ClockChangeWatch(const ClockChangeWatch&) = delete;
    ClockChangeWatch& operator=(const ClockChangeWatch&) = delete;

    bool IsActive() const { return fd_ >= 0; }

private:
    bool Arm();
    void OnReadable();

    std::function<void()> changed_;
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};
