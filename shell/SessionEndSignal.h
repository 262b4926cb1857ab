// SIGTERM, SIGHUP and SIGINT turned into a call on the thread of the Qt event
// loop: the signal handler only writes one byte into a pipe, and a socket
// notifier of the event loop reads it and calls the handler, the same one
// that the session manager's end request reaches. From the first request on
// SIGPIPE is ignored. One object per process.
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

class SessionEndSignal {
public:
    // Installs the signal handler for the three signals; SIGHUP and SIGINT
    // that the process ignores already (`nohup`) stay ignored. Needs a
    // QCoreApplication. IsInstalled: every handler wanted was installed.
    explicit SessionEndSignal(std::function<void()> handler);
    // Puts the previous dispositions back.
    ~SessionEndSignal();
    SessionEndSignal(const SessionEndSignal&) = delete;
    SessionEndSignal& operator=(const SessionEndSignal&) = delete;

    bool IsInstalled() const { return installed_; }

private:
    std::function<void()> handler_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool installed_ = false;
};

// What a request to end does, by where the program stands. In the main loop
// the end-of-session steps run and the main loop quits once they have
// finished. Before it (a start-up dialog such as the terms of use is open,
// and quit would do nothing) every running loop is left: the start-up ends
// there and the program leaves by its ordinary exit steps, without entering
// the main loop.
class SessionEnd {
public:
    using Finished = std::function<void()>;
    // Steps that may go on in the main loop (a close that waits for a save
    // of a synchronised file): they call `finished` once, when the main
    // loop may quit.
    explicit SessionEnd(std::function<void(Finished finished)> endSteps) : end_steps_(std::move(endSteps)) {}
    // Steps that end when they return.
    explicit SessionEnd(std::function<void()> endSteps);
    // A request while the steps go on changes nothing.
    void Request();
    // Called just before the main loop starts.
    void EnterMainLoop() { in_main_loop_ = true; }
    bool Requested() const { return requested_; }

private:
    std::function<void(Finished)> end_steps_;
    bool in_main_loop_ = false;
    bool requested_ = false;
};
