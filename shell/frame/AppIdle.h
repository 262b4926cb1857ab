// The application's idle pass and the windows that take part in it: queued
// notices for the main window, UM_IDLE to every registered window, the
// result of the automatic update check, the settings save, the "#" find text of the command line, the heartbeat and
// the document's idle work. Runs on the UI thread between events; each pass
// is bounded. Registered windows are held weakly: a destroyed window drops
// out of the list.
#pragma once

#include "shell/frame/FindRequest.h"
#include "shell/frame/FrameRouter.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class AppIdle {
public:
    // What a pass reaches; every hook may stay empty.
    struct Hooks {
        std::function<bool()> has_main_window;
        std::function<void()> update_sync_progress;
        std::function<void()> save_settings;        // saves when allowed and modified
        std::function<void()> write_heartbeat;      // at most once a minute itself
        std::function<void()> document_idle;        // the document's idle work
        std::function<uint64_t()> tick;             // milliseconds
        std::function<void()> update_result;        // offers a newer version found by the automatic check
    };
    explicit AppIdle(Hooks hooks);

    // Queues UM_SELECTION_CHANGED (wParam the window) unless one is queued.
    void QueueSelChangeNotice(uintptr_t window);
    // Appends a window to the idle windows; `object` is the window's object
    // (its destruction removes it), `target` receives UM_IDLE.
    void AddIdleWindow(QObject* object, frame::AppWindow* target);
    // Forgets every idle window (the frame is being destroyed).
    void ClearIdleWindows() { windows_.clear(); }
    size_t IdleWindowCount() const;

    // The pending "#" text of the command line; a text longer than "#"
    // becomes a find request posted to the main window at the next pass.
    void SetPendingFindText(const std::wstring& text) { pending_find_text_ = text; }
    const std::wstring& GetPendingFindText() const { return pending_find_text_; }
    const FindRequest& GetFindRequest() const { return find_request_; }

    // One pass (see the file comment); returns false (no more work wanted).
    bool OnIdle();
    // Milliseconds of idle passes that followed each other within a second.
    uint64_t GetIdleMilliseconds() const { return idle_ms_; }
    void ResetIdleMilliseconds() { idle_ms_ = 0; }

private:
    struct Notice {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
    };
    struct Window {
        QPointer<QObject> object;
        frame::AppWindow* target;
    };
    Hooks hooks_;
    std::vector<Notice> notices_;
    std::vector<Window> windows_;
    std::wstring pending_find_text_;
    FindRequest find_request_;
    uint64_t idle_ms_ = 0;
    uint64_t last_tick_ = 0;
};
