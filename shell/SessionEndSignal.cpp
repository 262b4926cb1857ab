#include "shell/SessionEndSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
// The signals that end the session: a logout or `kill` (SIGTERM), the
// terminal the program was started from closing (SIGHUP) and Ctrl+C there
// (SIGINT). SIGQUIT keeps its core dump.
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
struct sigaction g_previous[std::size(kSignals)] {};
bool g_installed[std::size(kSignals)] = {};
// SIGPIPE as it was before the end was requested.
struct sigaction g_previousPipe {};
bool g_pipeIgnored = false;

void OnSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    // Async-signal-safe; a full pipe already holds a pending request.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

SessionEndSignal::SessionEndSignal(std::function<void()> handler) : handler_(std::move(handler))
{
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this]() {
        char bytes[16];
        while (::read(g_pipe[0], bytes, sizeof(bytes)) > 0) {
        }
        // The reader of a pipe on stderr (`vorn | tee`) ends with the
        // terminal: the unattended boxes then write into a pipe nobody
        // reads, which must not kill the close.
        if (!g_pipeIgnored) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            g_pipeIgnored = ::sigaction(SIGPIPE, &ignore, &g_previousPipe) == 0;
        }
        if (handler_)
            handler_();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    installed_ = true;
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        // A hang-up or interrupt ignored from the start (`nohup`, a
        // background job of a script) stays ignored, as the user asked.
        struct sigaction current {};
        if (kSignals[i] != SIGTERM && ::sigaction(kSignals[i], nullptr, &current) == 0 &&
            current.sa_handler == SIG_IGN)
            continue;
        g_installed[i] = ::sigaction(kSignals[i], &action, &g_previous[i]) == 0;
        installed_ = installed_ && g_installed[i];
    }
}

SessionEnd::SessionEnd(std::function<void()> endSteps)
    : end_steps_([steps = std::move(endSteps)](const Finished& finished) {
          if (steps)
              steps();
          finished();
      })
{
}

void SessionEnd::Request()
{
    if (!in_main_loop_) {
        requested_ = true;
        QCoreApplication::exit(0);
        return;
    }
    if (requested_)
        return;
    requested_ = true;
    auto quit = []() { QCoreApplication::quit(); };
    if (end_steps_)
        end_steps_(quit);
    else
        quit();
}

SessionEndSignal::~SessionEndSignal()
{
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        if (g_installed[i])
            ::sigaction(kSignals[i], &g_previous[i], nullptr);
        g_installed[i] = false;
    }
    if (g_pipeIgnored)
        ::sigaction(SIGPIPE, &g_previousPipe, nullptr);
    g_pipeIgnored = false;
    notifier_.reset();
    for (int& fd : g_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}
