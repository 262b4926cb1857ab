// Runs the program's real start-up with windows that do nothing. The first
// instance writes "ready" to $VORN_WORKER_OUT.ready once it is up and every
// hand-off it receives to $VORN_WORKER_OUT (one line per hand-off, the
// arguments joined by "|"), then ends after the first hand-off, at SIGTERM,
// or after 30 seconds. With $VORN_WORKER_BOX set, each hand-off first runs
// a loop of its own, as a message box does, and writes
// $VORN_WORKER_OUT.box while that loop runs.
#include "shell/SessionEndSignal.h"
#include "shell/ShellApp.h"
#include "shell/ShellHost.h"

#include "foundation/text/Unicode.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string OutPath()
{
    const char* out = ::getenv("VORN_WORKER_OUT");
    return out ? out : "/dev/null";
}

class WorkerHost : public ShellHost {
public:
    bool ProcessCommandLine(const std::wstring&, bool) override
    {
        std::ofstream(OutPath() + ".ready") << "ready\n";
        return true;
    }
    void OnWakeUp(const std::vector<std::wstring>& arguments) override
    {
        if (::getenv("VORN_WORKER_BOX")) {
            // Left by the end of the session (it leaves every running loop)
            // or after 30 seconds.
            QEventLoop box;
            QTimer::singleShot(30000, &box, &QEventLoop::quit);
            QTimer::singleShot(0, &box, []() { std::ofstream(OutPath() + ".box") << "open\n"; });
            box.exec();
        }
        std::wstring line;
        for (size_t i = 0; i < arguments.size(); ++i)
            line += (i ? L"|" : L"") + arguments[i];
        std::ofstream(OutPath(), std::ios::app) << Utf8FromWide(line) << "\n";
        if (!::getenv("VORN_WORKER_STAY"))
            QCoreApplication::quit();
    }
};

} // namespace

int main(int argc, char** argv)
{
    ShellApp app;
    QCoreApplication qt(argc, argv);
    WorkerHost host;
    SetShellHost(&host);
    SessionEndSignal terminate([&app]() {
        app.OnQueryEndSession();
        app.OnEndSession();
        QCoreApplication::quit();
    });
    std::vector<std::wstring> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(WideFromUtf8(argv[i]));
    int code;
    if (!app.InitInstance(arguments)) {
        app.ExitInstance();
    } else {
        QTimer::singleShot(30000, &qt, &QCoreApplication::quit);
        qt.exec();
        app.ExitInstance();
    }
    code = app.GetExitCode();
    SetShellHost(nullptr);
    return code;
}
