#include "shell/SessionEndSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
struct sigaction g_previous {};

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
        if (handler_)
            handler_();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    installed_ = ::sigaction(SIGTERM, &action, &g_previous) == 0;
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
    if (installed_)
        ::sigaction(SIGTERM, &g_previous, nullptr);
    notifier_.reset();
    for (int& fd : g_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}
