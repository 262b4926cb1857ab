// The pane protocol: how the main frame's router reaches the contents of its
// five panes and its views with the program's messages (AppMsg numbers with
// their wParam and lParam). A synchronous send is one call of OnAppMessage
// in the router's order (the panes To-Do, Property, Network, Property2,
// Shortcut, then the views); a posted message is queued by the router and
// becomes such a call later on the UI thread. Hosts inside a pane (the
// property selector, its dialogs, the scroll hosts) pass the calls on the
// same way. The document's change notices (DocChange.h) reach them the same
// way through OnDocChange, in the same order.
#pragma once

#include <cstdint>

struct DocChange;

namespace frame {

// A window that receives the program's messages (a pane's content, a view,
// a property page). The answer is the message's result (0 unless the
// message defines one).
class AppWindow {
public:
    virtual ~AppWindow() = default;
    virtual intptr_t OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
    // A change notice of the document; a window that shows no tasks ignores
    // it (the default), a host passes it on to the windows it holds.
    virtual void OnDocChange(const DocChange& change) { (void)change; }
};

} // namespace frame
