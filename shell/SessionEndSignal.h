// SIGTERM turned into a call on the thread of the Qt event loop: the signal
// handler only writes one byte into a pipe, and a socket notifier of the
// event loop reads it and calls the handler, the same one that the session
// manager's end request reaches. One object per process.
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

class SessionEndSignal {
public:
    // Installs the signal handler. Needs a QCoreApplication.
    explicit SessionEndSignal(std::function<void()> handler);
    // Puts the previous disposition back.
    ~SessionEndSignal();
    SessionEndSignal(const SessionEndSignal&) = delete;
    SessionEndSignal& operator=(const SessionEndSignal&) = delete;

    bool IsInstalled() const { return installed_; }

private:
    std::function<void()> handler_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool installed_ = false;
};
