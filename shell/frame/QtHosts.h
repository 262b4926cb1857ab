// The lower layers' hosts over Qt: message boxes, the error report, the
// beep and the clipboard (UiServices); the main frame's notices, the file
// chooser, the desktop's opener and the event loop (DocumentHost). Shell
// opens go through QDesktopServices only.
#pragma once

#include "document/DocumentHost.h"
#include "foundation/app/UiServices.h"

#include <QPointer>

#include <functional>

class MainFrame;
class QWidget;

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
    intptr_t NotifyTasksModified(const void* sender, intptr_t hint) override;
    void NotifySelectionChanged(const void* sender) override;
    void RepaintMainWindow() override;
    void UpdateTitle(const std::wstring& title) override;
    std::wstring ChooseSavePath(const std::wstring& suggested) override;
    bool OpenWithDesktop(const std::wstring& path) override;
    bool CopyTextToClipboard(const std::wstring& text) override;

private:
    QPointer<MainFrame> frame_;
    std::function<void()> hide_splash_;
    bool pump_turn_ = false;
};
