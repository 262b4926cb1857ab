/*
 * Carries messages and document changes to the frame's own steps, the panes and the views. Posted
 * messages wait in a queue until DeliverPosted hands them to SendAppMessage, which runs the
 * frame's step and then may broadcast. Document changes arrive through a subscription held from
 * constructor to destructor. Until ready_ is set, broadcasts and document changes are dropped, not
 * kept for later.
 */
#include "shell/frame/FrameRouter.h"

#include <algorithm>

namespace frame {

FrameRouter::FrameRouter(FrameSteps& steps, std::function<void()> wake) : steps_(steps), wake_(std::move(wake))
{
    SubscribeDocChanges(this);
}

FrameRouter::~FrameRouter() { UnsubscribeDocChanges(this); }

void FrameRouter::SetPane(size_t index, AppWindow* window)
{
    if (index < panes_.size())
        panes_[index] = window;
}

void FrameRouter::SetViews(std::vector<AppWindow*> views, AppWindow* active)
{
    views_ = std::move(views);
    active_view_ = active;
}

intptr_t FrameRouter::SendAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // These are handled even before the frame is ready, and go no further than the frame.
    switch (message) {
    case kDiscardedMessage: return 0;
    case UM_FIND: steps_.OnFind(wParam); return 0;
    case UM_IDLE: steps_.OnIdleTasks(); return 0;
    case UM_UPDATE_STATUS:
        if (wParam == 0)
            steps_.UpdateStatusText();
        return 0;
    case UM_OPEN_OPTIONS: steps_.OpenOptions(static_cast<int>(wParam)); return 0;
    default: break;
    }
    if (message < WM_APP || message > kLastBroadcast)
        return 0;
    if (!ready_)
        return 0;
    // A case that breaks lets the message go on to the panes and views after the frame's step; one
    // that returns ends it here.
    switch (message) {
    case UM_SETTINGS_CHANGED: steps_.OnChangeProfile(); break;
    case UM_EDIT_FILTERS: steps_.OpenFilterList(static_cast<int>(wParam)); return 0;
    case UM_SELECTION_CHANGED: steps_.ResetTimerForSave(true); break;
    case UM_OPEN_REMINDER: steps_.OpenReminder(wParam); return 0;
    case UM_INPLACE_EDIT: steps_.OnInplaceEdit(wParam != 0); return 0;
    default: break;
    }
    Broadcast(message, wParam, lParam);
    return 0;
}

intptr_t FrameRouter::SendPaneMessage(size_t index, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (index >= panes_.size() || panes_[index] == nullptr)
        return 0;
    return panes_[index]->OnAppMessage(message, wParam, lParam);
}

void FrameRouter::Broadcast(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    for (AppWindow* pane : panes_)
        if (pane != nullptr)
            pane->OnAppMessage(message, wParam, lParam);
    // Of the views, only the active one hears of a new selection.
    if (message == UM_SELECTION_CHANGED) {
        if (active_view_ != nullptr)
            active_view_->OnAppMessage(message, wParam, lParam);
    } else {
        // A copy: a view may close while it handles the message.
        const std::vector<AppWindow*> views = views_;
        for (AppWindow* view : views)
            view->OnAppMessage(message, wParam, lParam);
    }
    if (message == UM_SELECTION_CHANGED)
        SendAppMessage(UM_UPDATE_STATUS, 0, 0);
}

void FrameRouter::OnDocChange(const DocChange& change)
{
    if (!ready_)
        return;
    if (change.kind != DocChangeKind::Comment)
        ++task_notices_;
    // Panes and views get a settings change twice: first as this broadcast, then as the notice
    // below.
    if (change.kind == DocChangeKind::Settings)
        SendAppMessage(UM_SETTINGS_CHANGED, reinterpret_cast<uintptr_t>(change.sender), 0);
    steps_.ResetTimerForSave(true);
    for (AppWindow* pane : panes_)
        if (pane != nullptr)
            pane->OnDocChange(change);
    // A copy: a view may close while it handles the notice.
    const std::vector<AppWindow*> views = views_;
    for (AppWindow* view : views)
        view->OnDocChange(change);
    // Must follow the loops above, so that the changed tasks are still there while panes and views
    // handle the notice.
    steps_.EmptyChangedTasks();
    SendAppMessage(UM_UPDATE_STATUS, 0, 0);
}

void FrameRouter::PostAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    posted_.push_back({message, wParam, lParam});
    // One wake covers all posts up to the next delivery; without a wake function they wait until
    // DeliverPosted is called.
    if (!delivery_scheduled_ && wake_) {
        delivery_scheduled_ = true;
        wake_();
    }
}

size_t FrameRouter::DeliverPosted()
{
    // Cleared before the first message runs, so that a post from a handler calls wake_ again.
    delivery_scheduled_ = false;
    size_t count = 0;
    // Only what waits now; a message posted during delivery schedules anew.
    size_t waiting = posted_.size();
    while (waiting > 0 && !posted_.empty()) {
        const Posted next = posted_.front();
        posted_.pop_front();
        --waiting;
        ++count;
        SendAppMessage(next.message, next.wParam, next.lParam);
        // With three waiting, if the first handler posts one more, two are still due and the queue
        // holds three: the new one stays for the next delivery. If a handler drains the queue
        // through a nested call, the count drops to 0 and the loop ends.
        waiting = std::min(waiting, posted_.size());
    }
    return count;
}

} // namespace frame
