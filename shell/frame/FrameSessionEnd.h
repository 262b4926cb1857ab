// How the running program meets the end of the session, as main() wires it.
// SIGTERM (a logout, a shutdown, `kill`), SIGHUP (the terminal closed),
// SIGINT (Ctrl+C in it) and the session manager's quit have nobody to
// answer: the session's steps run (the files to reopen and the
// settings are written), the main window closes without a question, saving
// each changed file that has a name and keeping the tasks of the others for
// the next start (FrameShellHost::EndSessionUnattended), and the program
// ends by its exit steps once the window has closed. The session manager's
// request to commit data, where the desktop still lets the user cancel the
// logout, asks the close's questions when the manager allows it.
// Before the main loop a request leaves the start-up (SessionEnd).
// One object per process; it needs the QApplication.
#pragma once

#include "shell/SessionEndSignal.h"

#include <QObject>

#include <functional>

class FrameShellHost;
class ShellApp;

class FrameSessionEnd : public QObject {
public:
    FrameSessionEnd(ShellApp& app, FrameShellHost& host);
    ~FrameSessionEnd() override;

    // Called just before the main loop starts.
    void EnterMainLoop() { end_.EnterMainLoop(); }
    // The end was requested (before the main loop: the start-up is left).
    bool Requested() const { return end_.Requested(); }
    bool IsSignalInstalled() const { return signal_.IsInstalled(); }

    // The end of the session, as SIGTERM, SIGHUP or SIGINT asks for it.
    void Request() { end_.Request(); }
    // The session manager's request to commit data: the session's steps,
    // then, with `mayAsk` granting it, the close's questions. False when
    // the user cancelled the end of the session.
    bool CommitData(const std::function<bool()>& mayAsk);

protected:
    // A quit while the main window is open comes from the session manager
    // (the program quits only once its window has closed): it becomes the
    // end of the session.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ShellApp& app_;
    FrameShellHost& host_;
    SessionEnd end_;
    SessionEndSignal signal_;
};
