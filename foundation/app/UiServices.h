// What the lower layers (foundation and model) need of the user interface:
// message boxes, the error report dialog, the beep and the clipboard. The GUI
// installs its implementation at start-up; tests install a recording fake.
// Without one, callers fall back to stderr and the trace log.
#pragma once

#include <string>

enum class MsgIcon { None, Error, Warning, Information, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
// The answers keep the numbers the platform gave them.
enum class MsgAnswer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };
// The button that has the focus when the box opens (what Enter presses),
// counted in the order of MsgButtons.
enum class MsgDefault { First, Second, Third };

class UiServices {
public:
    virtual ~UiServices() = default;

    // True once the main window exists and has been created.
    virtual bool HasMainWindow() = 0;
    // A modal message box (owned by the main window when it exists; an empty
    // caption means the product name); returns the button pressed.
    virtual MsgAnswer MessageBox(const std::wstring& caption, const std::wstring& text, MsgIcon icon,
                                 MsgButtons buttons, MsgDefault focus) = 0;
    // The modal error report dialog: the window title (never empty), the
    // message, and the report shown in its read-only edit control and copied
    // by its copy button (with CopyErrorReportToClipboard).
    virtual void ShowErrorReport(const std::wstring& title, const std::wstring& message,
                                 const std::wstring& report) = 0;
    virtual void Beep() = 0;
    // Puts the text on the clipboard as plain text; false when the clipboard
    // cannot be opened.
    virtual bool SetClipboardText(const std::wstring& text) = 0;
    // Asks for the user's attention to the main window (invert true, once
    // per call: its caption and task-bar entry flash) or ends it (false).
    // Nothing by default.
    virtual void FlashMainWindow(bool invert) { (void)invert; }
};

// The installed services, or null.
UiServices* GetUiServices();
// Installs (or with null removes) the services; the object must outlive its
// installation.
void SetUiServices(UiServices* services);

// The one way to show a message box below the GUI: through the installed
// services; without them the caption and text go to stderr and the trace log,
// and the answer is Ok.
MsgAnswer ShowSystemMessageBox(const std::wstring& caption, const std::wstring& text, MsgIcon icon,
                               MsgButtons buttons, MsgDefault focus = MsgDefault::First);

// Installs services for the lifetime of the guard (tests).
class ScopedUiServices {
public:
    explicit ScopedUiServices(UiServices& services) : previous_(GetUiServices()) { SetUiServices(&services); }
    ~ScopedUiServices() { SetUiServices(previous_); }
    ScopedUiServices(const ScopedUiServices&) = delete;
    ScopedUiServices& operator=(const ScopedUiServices&) = delete;

private:
    UiServices* previous_;
};
