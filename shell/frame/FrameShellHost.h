// The windows of the program behind the shell's start-up: the document, the
// main frame, the transfer workers, the Qt hosts of the lower layers and the
// application's idle pass, driven whenever the event loop is about to wait.
#pragma once

#include "shell/ShellHost.h"
#include "shell/frame/AppIdle.h"
#include "shell/frame/InstalledDialogs.h"
#include "shell/frame/ProgramSettingsHost.h"
#include "shell/frame/QtHosts.h"
#include "foundation/app/UnattendedUiServices.h"
#include "sync/AttachmentFileThread.h"
#include "sync/AttachmentServer.h"
#include "document/ServerCopyTransfer.h"

#include <QMetaObject>

#include <functional>
#include <memory>
#include <vector>

class CVornDoc;
class FileDialogLook;
class FileTransfer;
class MainFrame;

class FrameShellHost : public ShellHost {
public:
    FrameShellHost();
    ~FrameShellHost() override;

    bool OpenUrl(const std::wstring& url) override;
    bool IsTrayAvailable() override;
    void LoadTitleImage() override;
    void MeasureChartTextMetrics() override;
    // The terms of use for agreement, before the main window exists.
    bool ShowTermsOfUse() override;
    void StartWorkers() override;
    bool ProcessCommandLine(const std::wstring& fileName, bool startMinimised) override;
    void ShowMainWindow(bool minimised) override;
    void ActivateMainWindow() override;
    void OpenStartupFiles() override;
    void SaveDefaultLayout() override;
    void HideMainWindow() override;
    void SaveSessionState() override;
    void OnWakeUp(const std::vector<std::wstring>& arguments) override;
    // The application's printer (the system's default) takes the stored
    // paper orientation.
    void ApplyPrinterDefaults(int orientation) override;
    // Stops the transfer workers in their order, then deletes them.
    void StopWorkers() override;
    // Hands the stored transfer settings ([Network] "CaFile") to every
    // worker; done at start and whenever the settings change.
    void ApplyTransferSettings();

    // Drives AppIdle from the event loop: one pass whenever the loop is about
    // to wait after handling events.
    void StartIdleDriver();
    // Destroys the frame and then the document (after the exit steps).
    void DestroyWindows();

    // The end of the session (SIGTERM, SIGHUP, SIGINT, the session manager's
    // quit): nobody answers from here on. Boxes answer themselves
    // (UnattendedUiServices),
    // dialogs and menus that are open are left as their Cancel leaves them,
    // and, back in the main loop, the main window closes without a question
    // (MainFrame::CloseUnattended). `closed` runs once it has closed, at
    // once when there is no window (or it closed already).
    void EndSessionUnattended(std::function<void()> closed);
    // The session manager's request to commit data while the user may
    // still cancel the end of the session: when a file is changed and
    // `mayAsk` gets the manager's leave to ask, the close's questions
    // (MainFrame::AskBeforeSessionEnd). False when the user cancelled.
    bool CommitSessionData(const std::function<bool()>& mayAsk);
    // The main window exists and its close was not accepted yet.
    bool IsMainWindowOpen() const;

    MainFrame* Frame() const { return frame_.get(); }
    CVornDoc* Document() const { return doc_.get(); }
    AppIdle& Idle() { return idle_; }
    // The worker at an index (0 serves saves, 1 attachments), null outside.
    FileTransfer* GetFileTransfer(size_t index) const;
    size_t WorkerCount() const { return workers_.size(); }
    bool HasAttachmentThread() const { return attachment_thread_ != nullptr; }
    QtUiServices& Ui() { return ui_; }
    QtDocumentHost& DocHost() { return doc_host_; }

private:
    std::unique_ptr<CVornDoc> doc_;
    // The server-copy steps of the document's saves, on worker 0.
    std::unique_ptr<ServerCopyTransfer> save_transfer_;
    std::unique_ptr<MainFrame> frame_;
    std::vector<std::unique_ptr<FileTransfer>> workers_;
    // The attachment jobs run on their own thread through worker 1.
    DescriptorServerSource attachment_servers_;
    std::unique_ptr<CAttachmentFileThread> attachment_thread_;
    QtUiServices ui_;
    // Installed once the session ends, in place of the services then
    // (put back when the host goes).
    UnattendedUiServices unattended_ui_;
    UiServices* ui_before_end_ = nullptr;
    bool session_ending_ = false;
    QtDocumentHost doc_host_;
    AppIdle idle_;
    // The program's dialogs, installed while the host lives.
    InstalledDialogs dialogs_;
    // The look of Qt's file dialogs, while the host lives.
    std::unique_ptr<FileDialogLook> file_dialog_look_;
    // The colour scheme and holiday presets of the settings load and save.
    ProgramSettingsHost settings_host_;
    QMetaObject::Connection about_to_block_;
    QMetaObject::Connection awake_;
    bool events_since_idle_ = true;
    bool in_idle_ = false;
};
