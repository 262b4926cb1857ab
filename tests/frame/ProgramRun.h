// ProgramRun: the program as main() builds it (the shell application, the
// main frame's host and the services it installs), for the stories told
// through the real window; RunningProgramTest, the fixture of such a story
// with a plan on the command line; and a file dropped on that window as the
// desktop drops it. A test defines VORN_INSTANCE_WORKER before it includes this, as
// for tests/shell/ShellTestSupport.h.
#pragma once

#include "shell/ShellApp.h"
#include "shell/frame/FrameShellHost.h"
#include "shell/frame/MainFrame.h"

#include "document/VornDoc.h"

#include "tests/shell/ShellTestSupport.h"

#include <QApplication>
#include <QDropEvent>
#include <QEventLoop>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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


// A story told through a ProgramRun started with no plan (Start); the plan
// comes later, dropped on the window or opened through its commands. Settle
// runs the events and the messages posted to the frame. TearDown closes the
// window without asking about unsaved edits. The members are public, so a
// table of steps can reach them from its lambdas.
class ProgramRunStoryTest : public ::testing::Test {
public:
    ProgramRunStoryTest() { env.Install(); }

    void Start()
    {
        env.WriteCurrentSettings();
        run_ = std::make_unique<ProgramRun>();
        ASSERT_TRUE(run_->Start(env.ExePath()));
    }
    void TearDown() override
    {
        if (run_ && run_->host.Document() != nullptr)
            run_->host.Document()->save_prompts_on = false;
        if (run_ && run_->host.Frame() != nullptr)
            run_->Frame().close();
        run_.reset();
    }
    void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            if (run_ && run_->host.Frame() != nullptr)
                run_->Frame().Router().DeliverPosted();
        }
    }

    shelltest::ShellEnv env;
    std::unique_ptr<ProgramRun> run_;
};

// A story told through the program as main() makes it, with a plan on its
// command line: Install prepares the settings (the plan is written under
// env_.tmp after it), Launch starts the program on the plan (an empty one:
// without a file, as a start from the desktop's menu) and lets its first
// idle passes run. A box the program shows is noted in boxes_ and closed.
class RunningProgramTest : public ::testing::Test {
protected:
    void Install()
    {
        env_.Install();
        env_.WriteCurrentSettings();
    }

    void Launch(const std::string& plan)
    {
        app_ = std::make_unique<ShellApp>();
        host_ = std::make_unique<FrameShellHost>();
        SetShellHost(host_.get());
        ui_ = std::make_unique<ScopedUiServices>(host_->Ui());
        doc_host_ = std::make_unique<ScopedDocumentHost>(host_->DocHost());
        watchdog_.setInterval(20);
        QObject::connect(&watchdog_, &QTimer::timeout, [this]() {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr)
                return;
            const auto* box = qobject_cast<QMessageBox*>(modal);
            boxes_.push_back((box ? box->text() : modal->windowTitle()).toStdString());
            modal->close();
        });
        watchdog_.start();
        std::vector<std::wstring> arguments{shelltest::W(env_.ExePath())};
        if (!plan.empty())
            arguments.push_back(shelltest::W(plan));
        ASSERT_TRUE(app_->InitInstance(arguments));
        ASSERT_NE(host_->Frame(), nullptr);
        host_->StartIdleDriver();
        Frame()->raise();
        Frame()->activateWindow();
        RunLoop(100);
    }

    void TearDown() override
    {
        if (app_ && Doc() != nullptr)
            Doc()->SetModifiedFlag(false);
        Exit();
    }

    // The program exits as main() ends it (without the close's questions),
    // its windows and hosts go; Launch may start it again.
    void Exit()
    {
        watchdog_.stop();
        QObject::disconnect(&watchdog_, nullptr, nullptr, nullptr);
        if (app_) {
            app_->ExitInstance();
            host_->DestroyWindows();
        }
        SetShellHost(nullptr);
        doc_host_.reset();
        ui_.reset();
        host_.reset();
        app_.reset();
    }

    // The program is gone without any end step (a crash, kill -9): its
    // windows and hosts go, nothing is asked, saved or cleared; Launch may
    // start it again on the folders as the crash left them.
    void Kill()
    {
        watchdog_.stop();
        QObject::disconnect(&watchdog_, nullptr, nullptr, nullptr);
        if (app_)
            host_->DestroyWindows();
        SetShellHost(nullptr);
        doc_host_.reset();
        ui_.reset();
        host_.reset();
        app_.reset();
    }

    // The event loop runs (and waits, so the idle pass runs) for `ms`.
    static void RunLoop(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    MainFrame* Frame() const { return host_->Frame(); }
    CVornDoc* Doc() const { return host_->Document(); }

    shelltest::ShellEnv env_;
    std::unique_ptr<ShellApp> app_;
    std::unique_ptr<FrameShellHost> host_;
    std::unique_ptr<ScopedUiServices> ui_;
    std::unique_ptr<ScopedDocumentHost> doc_host_;
    QTimer watchdog_;
    std::vector<std::string> boxes_;
};

} // namespace frametest
