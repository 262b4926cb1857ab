/*
 * Performs the work that waits for a pause between events, in a fixed order: idle time, queued
 * notices, idle windows, hooks, then the pending find text. Other code only queues or registers;
 * OnIdle does the delivering. Empty hooks are skipped.
 */
#include "shell/frame/AppIdle.h"

#include <algorithm>

AppIdle::AppIdle(Hooks hooks) : hooks_(std::move(hooks)) {}

void AppIdle::QueueSelChangeNotice(uintptr_t window)
{
    // Only the message is compared, so the window of the first queued notice is kept.
    for (const Notice& n : notices_)
        if (n.message == UM_SELECTION_CHANGED)
            return;
    notices_.push_back({UM_SELECTION_CHANGED, window, 0});
}

void AppIdle::AddIdleWindow(QObject* object, frame::AppWindow* target)
{
    // The target is a plain pointer guarded solely by the object's QPointer, so it must live as
    // long as that object.
    if (object != nullptr && target != nullptr)
        windows_.push_back({QPointer<QObject>(object), target});
}

size_t AppIdle::IdleWindowCount() const
{
    return static_cast<size_t>(
        std::count_if(windows_.begin(), windows_.end(), [](const Window& w) { return !w.object.isNull(); }));
}

bool AppIdle::OnIdle()
{
    const uint64_t now = hooks_.tick ? hooks_.tick() : 0;
    // Passes at 5000, 5400 and 7000 ms give sums of 0, 400 and 0, as the last gap exceeds a
    // second. A backward tick wraps to a huge difference and also restarts the sum.
    if (now - last_tick_ > 1000) {
        last_tick_ = now;
        idle_ms_ = 0;
    }
    idle_ms_ += now - last_tick_;
    last_tick_ = now;

    const bool mainWindow = hooks_.has_main_window && hooks_.has_main_window();
    if (mainWindow && hooks_.update_sync_progress)
        hooks_.update_sync_progress();
    // Sending may queue new notices: deliver the ones waiting now.
    std::vector<Notice> notices;
    notices.swap(notices_);
    if (mainWindow)
        if (AppMessageTarget* target = GetMainWindowTarget())
            for (const Notice& n : notices)
                target->SendAppMessage(n.message, n.wParam, n.lParam);

    // Destroyed windows drop out; a window destroyed during the pass is
    // skipped by its guard.
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(), [](const Window& w) { return w.object.isNull(); }),
                   windows_.end());
    // Iterating over a copy lets a handler add or clear idle windows without invalidating the
    // loop.
    const std::vector<Window> windows = windows_;
    for (const Window& w : windows)
        if (!w.object.isNull())
            w.target->OnAppMessage(UM_IDLE, 0, 0);

    if (hooks_.update_result)
        hooks_.update_result();
    if (hooks_.save_settings)
        hooks_.save_settings();

    // "#abc" searches for "abc", while a lone "#" stays pending. The posted message carries the
    // address of find_request_, so this object must still exist when it is handled.
    if (pending_find_text_.size() > 1) {
        find_request_.text = pending_find_text_.substr(1);
        find_request_.whole_text = 1;
        find_request_.comments = 0;
        find_request_.user_columns = 0;
        find_request_.open_folder = 1;
        pending_find_text_.clear();
        if (AppMessageTarget* target = GetMainWindowTarget())
            target->PostAppMessage(UM_FIND, reinterpret_cast<uintptr_t>(&find_request_), 0);
    }
    if (hooks_.write_heartbeat)
        hooks_.write_heartbeat();
    if (hooks_.document_idle)
        hooks_.document_idle();
    return false;
}
