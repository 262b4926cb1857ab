// The lower layers' hosts over Qt: message boxes, the error report, the
// beep and the clipboard (UiServices); the main frame's notices, the file
// chooser, the desktop's opener and the event loop (DocumentHost). Shell
// opens go through QDesktopServices only.
#pragma once

#include "document/DocumentHost.h"
#include "foundation/app/UiServices.h"

#include <QPointer>
#include <QString>

#include <functional>

class MainFrame;
class QWidget;

// The text of a message box's button for its answer, in the program's
// language, with its key as a Japanese desktop marks it ("はい(&Y)",
// "いいえ(&N)", "キャンセル" (Esc), "OK", ...).
std::wstring MessageBoxButtonText(MsgAnswer answer);

// The width a window needs for the window manager to show `caption` whole
// in its title bar, beside the window's icon and buttons. The message boxes
// are at least this wide.
int CaptionWidth(const QString& caption);

class QtUiServices : public UiServices {
public:
    // `owner` gives the window the boxes belong to (null: none).
    explicit QtUiServices(std::function<QWidget*()> owner);
    bool HasMainWindow() override;
    MsgAnswer MessageBox(const std::wstring& caption, const std::wstring& text, MsgIcon icon, MsgButtons buttons,
                         MsgDefault focus) override;
    void ShowErrorReport(const std::wstring& title, const std::wstring& message, const std::wstring& report) override;
    void Beep() override;
    bool SetClipboardText(const std::wstring& text) override;
    void FlashMainWindow(bool invert) override;

private:
    std::function<QWidget*()> owner_;
};

class QtDocumentHost : public DocumentHost {
public:
    // The frame while it exists; `hide_splash` closes the splash window.
    void SetFrame(MainFrame* frame);
    void SetHideSplash(std::function<void()> hide) { hide_splash_ = std::move(hide); }

    void HideSplash() override;
    // The splash window's pump (CSplashWnd::Pump).
    void PumpSplash() override;
    bool HasPendingEvents() override;
    void PumpOneEvent() override;
    bool HasMainWindow() override;
    void UpdateStatus(const std::wstring& text) override;
    void NotifySelectionChanged(const void* sender) override;
    void NotifySelectionChangedEx(const void* sender, intptr_t flags) override;
    void RepaintMainWindow() override;
    void UpdateTitle(const std::wstring& title) override;
    std::wstring ChooseSavePath(const std::wstring& suggested) override;
    std::wstring ChooseKeepPath(const std::wstring& suggested) override;
    std::wstring ChooseKeepFolder(const std::wstring& suggested) override;
    // The frame's recent-file list (nothing without a frame).
    void AddRecentFile(const std::wstring& path) override;
    bool OpenWithDesktop(const std::wstring& path) override;
    bool OpenTarget(const std::wstring& target) override;
    bool CopyTextToClipboard(const std::wstring& text) override;
    // The active view's shown tasks and its holiday fill (none and on
    // without a frame).
    void CollectShownTasks(std::vector<CTask*>& out, int tab, CTask* parent) override;
    bool IsFillHolidayOn() override;
    // The file the frame's title names (null without a frame).
    CTask* FileNamedByTitle() override;
    // The auto-save clock, the idle time and the frame's connection and
    // transfer display.
    void UpdateSyncProgress() override;
    // The frame's status bar (MainFrame::ShowWorkProgress).
    void ShowWorkProgress(const std::wstring& text, uint64_t done, uint64_t total) override;
    bool StartSaveRun(CTask* node, std::function<bool()> core) override;
    bool IsConnected() override;
    bool IsAutoSaving() override;
    void ResetTimerForSave(bool armed) override;
    uint32_t GetIdleTime() override;
    // The application's idle time (milliseconds) and its reset.
    void SetIdleTime(std::function<uint64_t()> read, std::function<void()> reset)
    {
        idle_time_ = std::move(read);
        idle_reset_ = std::move(reset);
    }

private:
    std::function<uint64_t()> idle_time_;
    std::function<void()> idle_reset_;
    QPointer<MainFrame> frame_;
    std::function<void()> hide_splash_;
    bool pump_turn_ = false;
};
