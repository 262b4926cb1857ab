// Entry point of the planner: the application object first (it outlives the
// Qt application), then the Qt application, the hosts the lower layers
// reach, the start-up, the event loop with its idle pass, the exit steps and
// the windows' end.
#include "shell/SessionEndSignal.h"
#include "shell/ShellApp.h"
#include "shell/QtTranslations.h"
#include "shell/ShellHost.h"
#include "shell/frame/FrameShellHost.h"

#include "document/DocumentHost.h"
#include "foundation/app/UiServices.h"
#include "foundation/base/HeapSettings.h"

#include <QApplication>
#include <QSessionManager>

int main(int argc, char** argv)
{
    heap::KeepFreedMemoryForReuse();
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

    // SIGTERM and the session's end reach the same steps.
    SessionEnd end([&app]() {
        app.OnQueryEndSession();
        app.OnEndSession();
    });
    SessionEndSignal terminate([&end]() { end.Request(); });
    QObject::connect(&qt, &QGuiApplication::commitDataRequest, &qt,
                     [&app](QSessionManager&) { app.OnQueryEndSession(); });

    std::vector<std::wstring> arguments;
    for (const QString& a : QCoreApplication::arguments())
        arguments.push_back(a.toStdWString());

    if (app.InitInstance(arguments) && !end.Requested()) {
        host.StartIdleDriver();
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
