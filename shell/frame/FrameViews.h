// What the main frame asks of its task views: the search of the active view,
// its printing state and focus, and a redraw of its list. The views install
// their implementation in the frame; without one nothing is found and the
// answers are "no".
#pragma once

#include "shell/frame/FindRequest.h"

class CTask;

class FrameViews {
public:
    virtual ~FrameViews() = default;
    // Whether an active view exists.
    virtual bool HasActiveView() { return false; }
    // The next task after the selected one that matches the request (tasks
    // in the recycle bin never match); null when none does.
    virtual CTask* FindNext(const FindRequest& request)
    {
        (void)request;
        return nullptr;
    }
    // The active view prints or shows its print preview.
    virtual bool IsPrinting() { return false; }
    // The active view's list holds the keyboard focus.
    virtual bool HasFocus() { return false; }
    // Redraws the active view's task list at once.
    virtual void RedrawList() {}
};
