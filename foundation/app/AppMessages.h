// The window-message protocol between the document, the main frame, the panes
// and the views, and the senders that deliver a notification to the main
// window. The GUI installs the main window's message target; without one
// nothing is sent.
#pragma once

#include <cstdint>

inline constexpr uint32_t WM_APP = 0x8000;

enum AppMsg : uint32_t {
    UM_SELECTION_CHANGED = WM_APP + 3,
    UM_CURSOR_MOVED = WM_APP + 4,
    UM_SELECT_FILE_TAB = WM_APP + 5,
    UM_TIMER_TICK = WM_APP + 6,
    UM_FILE_NEW_DONE = WM_APP + 8,
    UM_INPLACE_EDIT = WM_APP + 9,
    UM_SETTINGS_CHANGED = WM_APP + 10,
    UM_FRAME_READY = WM_APP + 11,
    UM_DOCUMENT_SAVED = WM_APP + 14,
    UM_FOCUS_VIEW = WM_APP + 15,
    // The focus moves into a pane (posted by the frame's focus commands).
    UM_FOCUS_PROPERTY = WM_APP + 16,
    UM_FOCUS_PROPERTY_PAGE = WM_APP + 17,
    UM_FOCUS_TODO = WM_APP + 18,
    UM_FOCUS_NETWORK = WM_APP + 20,
    UM_FOCUS_SHORTCUT = WM_APP + 21,
    UM_EDIT_FILTERS = WM_APP + 22,
    UM_OPEN_REMINDER = WM_APP + 23,
    UM_OPEN_OPTIONS = WM_APP + 26,
    UM_HOVER_HELP = WM_APP + 27,
    UM_FIND = WM_APP + 33,
    UM_IDLE = WM_APP + 37,
    UM_UPDATE_STATUS = WM_APP + 38,
    UM_TRANSFER_LOG_CHANGED = WM_APP + 39,
    UM_TRAY_NOTIFY = WM_APP + 48,
};

// Receives the messages addressed to the main window.
class AppMessageTarget {
public:
    virtual ~AppMessageTarget() = default;
    // Synchronous: returns what the receiver answers.
    virtual intptr_t SendAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
    // Queued: delivered later on the UI thread.
    virtual void PostAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
};

// The main window's target, or null while there is no main window.
AppMessageTarget* GetMainWindowTarget();
void SetMainWindowTarget(AppMessageTarget* target);

// A sender is the caller's own window object (any stable address), or null.
namespace VornApp {
intptr_t NotifySelectionChanged(const void* sender);
intptr_t NotifySelectionChangedEx(const void* sender, intptr_t flags);
intptr_t NotifyCursorMoved(const void* sender);
intptr_t NotifySelectFileTab(const void* sender, int tabIndex, uint32_t origin);
intptr_t NotifyDocumentSaved(const void* sender);
} // namespace VornApp
