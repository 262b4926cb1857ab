// ProgramRun: the program as main() builds it (the shell application, the
// main frame's host and the services it installs), for the stories told
// through the real window; and a file dropped on that window as the desktop
// drops it. A test defines VORN_INSTANCE_WORKER before it includes this, as
// for tests/shell/ShellTestSupport.h.
#pragma once

#include "shell/ShellApp.h"
#include "shell/frame/FrameShellHost.h"
#include "shell/frame/MainFrame.h"

#include "tests/shell/ShellTestSupport.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <string>

namespace frametest {

class ProgramRun {
public:
    ProgramRun() : ui_(host.Ui()), doc_(host.DocHost()) { SetShellHost(&host); }
    ~ProgramRun()
    {
        app.ExitInstance();
        host.DestroyWindows();
        SetShellHost(nullptr);
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool Start(const std::string& exe) { return app.InitInstance({shelltest::W(exe)}); }
    MainFrame& Frame() const { return *host.Frame(); }

    ShellApp app;
    FrameShellHost host;

private:
    ScopedUiServices ui_;
    ScopedDocumentHost doc_;
};

// `path` dragged onto the middle of `frame` and dropped there.
inline void DropFile(MainFrame& frame, const std::wstring& path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdWString(path))});
    const QPoint at = frame.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &drop);
}

} // namespace frametest
