// The messages between the property pane's selector, its property dialogs
// and their pages, beside the program's messages of AppMsg. They travel
// through frame::AppWindow like the broadcasts; none of them is broadcast by
// the main frame except the two focus messages, which reach the property
// dialog shown through its selector.
#pragma once

#include "foundation/app/AppMessages.h"

#include <cstdint>

enum PaneMsg : uint32_t {
    // Move the focus to the next page of the property pane.
    UM_FOCUS_PROPERTY = WM_APP + 16,
    // Move the focus into the current page.
    UM_FOCUS_PROPERTY_PAGE = WM_APP + 17,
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
