// Entry point of the planner: the application object first (it outlives the
// Qt application), then the Qt application, the hosts the lower layers
// reach, the start-up, the event loop with its idle pass, the exit steps and
// the windows' end.
#include "shell/ShellApp.h"
#include "shell/QtTranslations.h"
#include "shell/ShellHost.h"
#include "shell/frame/FrameSessionEnd.h"
#include "shell/frame/FrameShellHost.h"

#include "document/DocumentHost.h"
#include "document/VornDoc.h"
#include "foundation/app/UiServices.h"
#include "foundation/base/HeapSettings.h"
#include "foundation/text/Unicode.h"

#include <QAbstractEventDispatcher>
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <vector>
#include <sys/resource.h>

namespace {

// A measuring aid for the start-up benchmark (bench/StartupRunBench.cpp):
// with VORN_QUIT_AFTER_IDLE=N in the environment the program ends once N idle
// passes have run after the start, writing "vorn-settled <monotonic ms>
// <peak resident kB>" to stderr. Nothing is saved on that end, so it never
// ends a program with unsaved changes: then it writes "vorn-not-ended" and
// the number of changed files to stderr, and the program goes on.
void QuitAfterIdlePasses(const FrameShellHost& host)
{
    const char* value = ::getenv("VORN_QUIT_AFTER_IDLE");
    const int passes = value ? std::atoi(value) : 0;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (passes <= 0 || !dispatcher)
        return;
    auto busy = std::make_shared<bool>(true);
    auto count = std::make_shared<int>(0);
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [busy]() { *busy = true; });
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [busy, count, passes, &host]() {
        if (!*busy || *count >= passes)
            return;
        *busy = false;
        if (++*count < passes)
            return;
        const size_t changed = host.Document() ? host.Document()->ChangedFiles().size() : 0;
        if (changed > 0) {
            std::fprintf(stderr, "vorn-not-ended %zu changed file(s): the program goes on\n",
                         changed);
            std::fflush(stderr);
            return;
        }
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        std::fprintf(stderr, "vorn-settled %.3f %ld\n",
                     static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6,
                     usage.ru_maxrss);
        std::fflush(stderr);
        std::_Exit(0);
    });
}

} // namespace

int main(int argc, char** argv)
{
    heap::KeepFreedMemoryForReuse();
    heap::PreferLargePagesForHeap();
    // The installer's switches need no window: they run before the Qt
    // application, which would want a display.
    {
        std::vector<std::wstring> arguments;
        for (int i = 0; i < argc; ++i)
            arguments.push_back(WidePath(argv[i]));
        if (const std::optional<int> code = ShellApp::RunInstallerSwitch(arguments))
            return *code;
    }
    ShellApp app;
    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorn.5 Professional"));
    QApplication::setQuitOnLastWindowClosed(true);
    // Qt's own dialogs speak the program's language.
    InstallQtTranslations();

    FrameShellHost host;
    SetShellHost(&host);
    ScopedUiServices scopedUi(host.Ui());
    ScopedDocumentHost scopedDoc(host.DocHost());

    // SIGTERM, SIGHUP, SIGINT, the session manager's quit and its request to
    // commit data.
    FrameSessionEnd end(app, host);

    std::vector<std::wstring> arguments;
    for (const QString& a : QCoreApplication::arguments())
        arguments.push_back(a.toStdWString());

    if (app.InitInstance(arguments) && !end.Requested()) {
        host.StartIdleDriver();
        QuitAfterIdlePasses(host);
        end.EnterMainLoop();
        qt.exec();
    }
    // The exit stops the workers through the host; the windows go after it.
    app.ExitInstance();
    const int code = app.GetExitCode();
    host.DestroyWindows();
    SetShellHost(nullptr);
    return code;
}
