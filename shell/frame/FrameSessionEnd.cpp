#include "shell/frame/FrameSessionEnd.h"

#include "shell/ShellApp.h"
#include "shell/frame/FrameShellHost.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>

FrameSessionEnd::FrameSessionEnd(ShellApp& app, FrameShellHost& host)
    : app_(app), host_(host), end_([this](SessionEnd::Finished finished) {
          app_.OnQueryEndSession();
          // The exit steps stop the transfer workers: they follow the close,
          // whose saves may still need them.
          host_.EndSessionUnattended([this, finished = std::move(finished)]() {
              app_.OnEndSession();
              finished();
          });
      }),
      signal_([this]() { end_.Request(); })
{
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
            bool asked = false;
            const bool goOn = CommitData([&manager, &asked]() { return asked = manager.allowsInteraction(); });
            if (!goOn)
                manager.cancel();
            if (asked)
                manager.release();
        });
    }
    if (QCoreApplication* core = QCoreApplication::instance())
        core->installEventFilter(this);
}

FrameSessionEnd::~FrameSessionEnd()
{
    if (QCoreApplication* core = QCoreApplication::instance())
        core->removeEventFilter(this);
}

bool FrameSessionEnd::CommitData(const std::function<bool()>& mayAsk)
{
    app_.OnQueryEndSession();
    return host_.CommitSessionData(mayAsk);
}

bool FrameSessionEnd::eventFilter(QObject* watched, QEvent* event)
{
    // A quit that got through would close the windows one by one, a
    // floating pane before the main window keeps the layout.
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance() && host_.IsMainWindowOpen()) {
        end_.Request();
        return true;
    }
    return false;
}
