// The messages between the property pane's selector, its property dialogs
// and their pages, and between the To-Do list and its pane, beside the
// program's messages of AppMsg. They travel
// through frame::AppWindow like the broadcasts; none of them is broadcast by
// the main frame except the two focus messages of AppMsg (UM_FOCUS_PROPERTY
// moves the focus to the next page, UM_FOCUS_PROPERTY_PAGE into the current
// page), which reach the property dialog shown through its selector.
#pragma once

#include "foundation/app/AppMessages.h"

#include <cstdint>

enum PaneMsg : uint32_t {
    // The To-Do list asks its pane for the context menu at x (low word), y
    // (high word) of wParam, in pane coordinates.
    UM_LIST_CONTEXTMENU = WM_APP + 28,
    // The To-Do list toggled a check mark.
    UM_LIST_ACTIVITY = WM_APP + 29,
    // The To-Do list asks whether the check mark of the task in wParam is in
    // force: 1 or 0.
    UM_QUERY_CHECK_VALID = WM_APP + 30,
    // The property dialog tells a page that its tab became current (wParam
    // 1) or not (0).
    UM_PAGE_SHOWN = WM_APP + 36,
    // The selector tells a property dialog to rebuild its tabs.
    UM_PROPERTY_REBUILD = WM_APP + 42,
    // The property dialog asks a page to take the focus.
    UM_PAGE_FOCUS = WM_APP + 44,
    // The property dialog asks whether the focus is inside a page: 1 or 0.
    UM_PAGE_HAS_FOCUS = WM_APP + 45,
};

// The broadcast range that the panes pass on: WM_APP+0 to WM_APP+24.
inline constexpr uint32_t kFirstPaneBroadcast = WM_APP;
inline constexpr uint32_t kLastPaneBroadcast = WM_APP + 24;
// Everything a scroll host passes to its page: WM_APP+0 to WM_APP+47.
inline constexpr uint32_t kLastHostedMessage = WM_APP + 47;
// The options page of the property window, asked for by the "＋" tab.
inline constexpr int kOptionPagePropertyWindow = 5120;
