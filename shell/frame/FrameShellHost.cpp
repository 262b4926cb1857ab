#include "shell/frame/FrameShellHost.h"

#include "document/DocChange.h"
#include "document/DocumentHost.h"
#include "shell/NetworkState.h"

#include "shell/LastAlive.h"
#include "shell/LayoutMirror.h"
#include "shell/ShellApp.h"
#include "shell/VornCommandLineInfo.h"
#include "shell/frame/FileDialogLook.h"
#include "shell/frame/FrameViewHost.h"
#include "shell/frame/HelpCommands.h"
#include "shell/frame/MainFrame.h"
#include "shell/frame/SplashWnd.h"
#include "shell/frame/TitleImage.h"

#include "dialogs/DlgEula.h"
#include "document/ProgramState.h"
#include "document/VornDoc.h"
#include "document/VornFileTransfer.h"
#include "foundation/base/Clock.h"
#include "foundation/app/VornApp.h"
#include "foundation/base/LogFile.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QSystemTrayIcon>
#include <QThread>
#include <QUrl>

#include <algorithm>

namespace {

// The trace log of the application object; null without one.
app::logfile* TraceLog()
{
    CVornApp* app = GetVornApp();
    return app ? &app->GetLog() : nullptr;
}

void Trace(const std::string& text)
{
    if (app::logfile* log = TraceLog())
        log->write(text.c_str());
}

} // namespace

FrameShellHost::FrameShellHost()
    : ui_([this]() -> QWidget* { return frame_.get(); }),
      idle_(AppIdle::Hooks{
          [this]() { return frame_ != nullptr && frame_->IsReady(); },
          [this]() { doc_host_.UpdateSyncProgress(); },
          [this]() {
              // The open files and the recent files are kept as they change,
              // so that a crash does not lose them.
              if (doc_ && frame_ && frame_->IsReady() && !frame_->IsClosed())
                  doc_->UpdateReopenList();
              if (ShellApp* app = GetShellApp()) {
                  app->SaveSettingsIfModified();
                  app->SaveRecentFilesIfChanged();
              }
          },
          []() { WriteHeartbeat(nullptr); },
          [this]() {
              // The splash ends once the start-up files are open.
              if (IsProgramReady())
                  CSplashWnd::SetRunFlag(false);
              if (doc_)
                  doc_->OnIdle();
          },
          []() { return TickCountMs(); },
          [this]() {
              ShellApp* app = GetShellApp();
              std::wstring version;
              std::wstring url;
              // Nobody would answer the offer at the end of the session.
              if (session_ending_)
                  return;
              if (app && app->TakeUpdateResult(idle_.GetIdleMilliseconds(), TickCountMs(), version, url))
                  frame::ShowUpdateOffer(frame_.get(), version, url);
          },
      }),
      dialogs_([this]() { return frame_.get(); }), file_dialog_look_(std::make_unique<FileDialogLook>())
{
    doc_host_.SetHideSplash([]() { CSplashWnd::Hide(); });
    SetFrameDialogs(&dialogs_);
    if (CVornApp* app = GetVornApp())
        app->SetHost(&settings_host_);
    SetPageDialogs(&dialogs_);
}

FrameShellHost::~FrameShellHost()
{
    QObject::disconnect(about_to_block_);
    QObject::disconnect(awake_);
    if (GetUiServices() == &unattended_ui_)
        SetUiServices(ui_before_end_);
    StopWorkers();
    DestroyWindows();
    SetFrameDialogs(nullptr);
    SetPageDialogs(nullptr);
    if (CVornApp* app = GetVornApp(); app && app->GetHost() == &settings_host_)
        app->SetHost(nullptr);
}

void FrameShellHost::MeasureChartTextMetrics()
{
    if (CVornApp* app = GetVornApp())
        app->SetChartTextMetrics(::MeasureChartTextMetrics(app->GetChartTextMetrics()));
}

bool FrameShellHost::OpenUrl(const std::wstring& url)
{
    const QUrl address(QString::fromStdWString(url), QUrl::StrictMode);
    if (!address.isValid() || address.scheme() != QStringLiteral("https"))
        return false;
    return QDesktopServices::openUrl(address);
}

bool FrameShellHost::IsTrayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void FrameShellHost::LoadTitleImage() { ::LoadTitleImage(); }

bool FrameShellHost::ShowTermsOfUse()
{
    CDlgEula dialog;
    return frame::RunDialog(dialog) == QDialog::Accepted && dialog.agreed;
}

void FrameShellHost::StartWorkers()
{
    // Worker 0 serves the document's saves, worker 1 the attachment
    // transfers.
    for (int i = 0; i < 2; ++i) {
        auto worker = std::make_unique<VornFileTransfer>();
        if (!worker->Start())
            Trace("a transfer worker did not start");
        workers_.push_back(std::move(worker));
    }
    // Before any request reaches them: a private authority named in the
    // settings must be trusted from the first transfer on.
    ApplyTransferSettings();
    ShellApp* app = GetShellApp();
    if (app && app->GetJobQueue()) {
        attachment_thread_ =
            std::make_unique<CAttachmentFileThread>(app->GetJobQueue(), workers_[1].get(), &attachment_servers_);
        if (!attachment_thread_->Start())
            Trace("the attachment thread did not start");
    }
}

void FrameShellHost::StopWorkers()
{
    // The attachment thread goes first: it waits on worker 1. Every worker
    // stops before any is deleted: a later one may be waiting on an earlier
    // one.
    if (attachment_thread_) {
        attachment_thread_->Stop();
        attachment_thread_.reset();
    }
    for (auto& worker : workers_)
        worker->Stop();
    // A save after this point transfers nothing (its jobs end Failed).
    if (save_transfer_)
        save_transfer_->SetWorker(nullptr);
    workers_.clear();
}

void FrameShellHost::ApplyTransferSettings()
{
    CVornApp* app = GetVornApp();
    if (app == nullptr)
        return;
    const TransferSettings settings = ReadTransferSettings(app->GetProfile());
    for (auto& worker : workers_)
        worker->SetSettings(settings);
}

FileTransfer* FrameShellHost::GetFileTransfer(size_t index) const
{
    return index < workers_.size() ? workers_[index].get() : nullptr;
}

bool FrameShellHost::ProcessCommandLine(const std::wstring& fileName, bool /*startMinimised*/)
{
    doc_ = std::make_unique<CVornDoc>();
    // The start-up New step: the application calendar and the recycle bin,
    // no file node yet (the start-up files open later).
    doc_->OnNewDocument();
    if (ShellApp* app = GetShellApp())
        doc_->job_queue = app->GetJobQueue();
    save_transfer_ = std::make_unique<ServerCopyTransfer>(*doc_, GetFileTransfer(0));
    doc_->save_transfer = save_transfer_.get();
    frame_ = std::make_unique<MainFrame>(doc_.get());
    frame_->resize(1280, 800);
    frame_->SetIdleReset([this]() { idle_.ResetIdleMilliseconds(); });
    frame_->SetConnectionQuery([]() { return netstate::SystemConnectedState(); });
    frame_->SetProfileChangeHook([this]() { ApplyTransferSettings(); });
    doc_host_.SetIdleTime([this]() { return idle_.GetIdleMilliseconds(); }, [this]() { idle_.ResetIdleMilliseconds(); });
    // The splash stands while the frame is made and the files open, unless
    // the program starts hidden in the tray.
    ShellApp* shellApp = GetShellApp();
    if (shellApp == nullptr || !shellApp->IsStartHidden()) {
        CSplashWnd::SetSyncSource([doc = doc_.get()]() { return doc->delayed_sync_active; });
        CSplashWnd::SetRunFlag(true);
        CSplashWnd::Show(frame_.get());
    }
    frame_->Create();
    // The panes, their places and the window as the last run left them.
    frame_->RestoreWorkspace();
    doc_host_.SetFrame(frame_.get());
    if (shellApp != nullptr)
        frame_->SetRecentFiles(shellApp->GetRecentFiles());
    idle_.AddIdleWindow(frame_.get(), frame_.get());
    if (FrameViewHost* views = frame_->Views())
        views->RegisterIdle(idle_);
    if (!fileName.empty())
        doc_->OnOpenDocument(fileName);
    return true;
}

void FrameShellHost::ShowMainWindow(bool minimised)
{
    if (!frame_)
        return;
    if (minimised)
        frame_->showMinimized();
    else
        frame_->show();
    frame_->RaiseFloatingPanes();
}

void FrameShellHost::ActivateMainWindow()
{
    if (!frame_)
        return;
    frame_->raise();
    frame_->activateWindow();
    frame_->RaiseFloatingPanes();
}

void FrameShellHost::OpenStartupFiles()
{
    if (!doc_)
        return;
    // The start-up's opens announce themselves at their end, once the
    // window is there; another notice here would rebuild every row again.
    doc_->OpenStartup();
    if (ShellApp* app = GetShellApp())
        idle_.SetPendingFindText(app->GetPendingFindText());
    if (frame_ && (GetDocumentHost() == nullptr || !GetDocumentHost()->HasMainWindow()))
        AnnounceTasksChanged();
}

void FrameShellHost::SaveDefaultLayout()
{
    if (frame_ && frame_->SaveLayoutState())
        SaveRegistryLayout(L"layout.ini");
}

void FrameShellHost::SaveSessionState()
{
    // What a close of the window would keep: the open files to reopen, the
    // frame's settings and its panes and place.
    if (doc_)
        doc_->SaveProfile();
    if (frame_ && frame_->IsReady()) {
        frame_->SaveProfile();
        frame_->SaveLayoutState();
    }
}

void FrameShellHost::HideMainWindow()
{
    if (frame_)
        frame_->hide();
}

void FrameShellHost::OnWakeUp(const std::vector<std::wstring>& arguments)
{
    if (!frame_)
        return;
    // Back from the tray (clearing its hidden state) or from a minimise.
    frame_->RestoreTaskTray(false);
    if (frame_->isMinimized() || !frame_->isVisible())
        frame_->showNormal();
    ActivateMainWindow();
    // Each file opens at once; a "#" text becomes the pending find of the
    // next idle pass (the later one wins).
    for (const std::wstring& argument : arguments) {
        CVornCommandLineInfo info;
        // A box of an earlier file may have outlasted the end of the session.
        if (ShellApp* app = GetShellApp(); app && app->IsExitDone())
            break;
        if (ParseCommandLineEx(argument, info) && !info.file_name.empty())
            frame_->OpenDocumentFile(info.file_name);
        if (info.find_text.size() > 1)
            idle_.SetPendingFindText(info.find_text);
    }
}

void FrameShellHost::StartIdleDriver()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher == nullptr)
        return;
    awake_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [this]() { events_since_idle_ = true; });
    about_to_block_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this]() {
        if (!events_since_idle_ || in_idle_)
            return;
        events_since_idle_ = false;
        in_idle_ = true;
        idle_.OnIdle();
        in_idle_ = false;
    });
}

void FrameShellHost::DestroyWindows()
{
    CSplashWnd::Hide();
    CSplashWnd::SetSyncSource(nullptr);
    doc_host_.SetFrame(nullptr);
    idle_.ClearIdleWindows();
    frame_.reset();
    if (doc_)
        doc_->save_transfer = nullptr;
    save_transfer_.reset();
    doc_.reset();
}

bool FrameShellHost::IsMainWindowOpen() const { return frame_ != nullptr && !frame_->IsClosed(); }

namespace {

// Leaves every open menu and dialog as its Cancel would; true when one was
// open. A dialog's own loop ends after this returns.
bool LeaveOpenDialogs()
{
    bool any = false;
    for (int i = 0; i < 32; ++i) {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        } else if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        } else {
            break;
        }
        any = true;
    }
    return any;
}

} // namespace

void FrameShellHost::EndSessionUnattended(std::function<void()> closed)
{
    if (!session_ending_) {
        session_ending_ = true;
        Trace("the session ends: nobody answers");
        ui_before_end_ = GetUiServices();
        unattended_ui_.SetPrevious(ui_before_end_);
        SetUiServices(&unattended_ui_);
        if (doc_)
            doc_->unattended = true;
    }
    // A dialog open now would hold the close inside its loop: it is left,
    // and the close runs once its loop has ended.
    if (LeaveOpenDialogs()) {
        QTimer::singleShot(0, [this, closed = std::move(closed)]() mutable { EndSessionUnattended(std::move(closed)); });
        return;
    }
    if (!IsMainWindowOpen()) {
        if (closed)
            closed();
        return;
    }
    frame_->CloseUnattended(std::move(closed));
}

bool FrameShellHost::CommitSessionData(const std::function<bool()>& mayAsk)
{
    if (!IsMainWindowOpen() || doc_ == nullptr || session_ending_)
        return true;
    const std::vector<CTask*> changed = doc_->ChangedFiles();
    const bool anyFile = std::any_of(changed.begin(), changed.end(),
                                     [](const CTask* node) { return node->type != L"recycler"; });
    // Without leave to ask, the end of the session saves and keeps the
    // files without a question.
    if (!anyFile || !mayAsk())
        return true;
    return frame_->AskBeforeSessionEnd();
}
