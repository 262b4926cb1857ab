// The main frame's routing of the program's messages: what the frame handles
// itself, what it forwards to the five panes and the views, and in which
// order. Widget-free: panes, views and the frame's own steps are reached
// through small interfaces, so a recording target shows the order.
//
// The router subscribes to the document's change notices (DocChange.h) for
// the windows it holds, for its whole life: once the frame is ready, each
// notice goes to the panes, then the views, then the frame empties the
// document's queue of changed tasks and shows the status text. A change of
// the settings first goes round as UM_SETTINGS_CHANGED.
#pragma once

#include "shell/AppWindow.h"

#include "document/DocChange.h"
#include "foundation/app/AppMessages.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace frame {

// The steps the frame runs itself; the defaults do nothing.
class FrameSteps {
public:
    virtual ~FrameSteps() = default;
    virtual void OnChangeProfile() {}
    virtual void OpenFilterList(int index) { (void)index; }
    virtual void OpenReminder(uintptr_t item) { (void)item; }
    // Editing started (false) or ended (true) in an in-place editor.
    virtual void OnInplaceEdit(bool ended) { (void)ended; }
    virtual void OnFind(uintptr_t request) { (void)request; }
    virtual void OnIdleTasks() {}
    virtual void OpenOptions(int page) { (void)page; }
    // The status text of the selected task (UM_UPDATE_STATUS with wParam 0).
    virtual void UpdateStatusText() {}
    virtual void ResetTimerForSave(bool armed) { (void)armed; }
    // Empties the document's queue of changed tasks.
    virtual void EmptyChangedTasks() {}
};

inline constexpr uint32_t kDiscardedMessage = WM_APP + 7;
inline constexpr uint32_t kLastBroadcast = WM_APP + 24;

class FrameRouter : public AppMessageTarget, public DocChangeListener {
public:
    // `wake` is called whenever a posted message waits and no delivery is
    // scheduled yet; the frame then calls DeliverPosted on the UI thread.
    explicit FrameRouter(FrameSteps& steps, std::function<void()> wake = {});
    ~FrameRouter() override;
    FrameRouter(const FrameRouter&) = delete;
    FrameRouter& operator=(const FrameRouter&) = delete;

    // The panes' content windows in routing order (To-Do, Property, Network,
    // Property2, Shortcut); null for a pane without content.
    void SetPane(size_t index, AppWindow* window);
    // The document's views in their order and the active one (null: none).
    void SetViews(std::vector<AppWindow*> views, AppWindow* active);
    void SetReady(bool ready) { ready_ = ready; }
    bool IsReady() const { return ready_; }

    // The synchronous send: the frame's handling of one message.
    intptr_t SendAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    // A message to one pane's content window alone (index in routing
    // order); 0 when the pane has none.
    intptr_t SendPaneMessage(size_t index, uint32_t message, uintptr_t wParam, intptr_t lParam);
    // Queued; delivered by DeliverPosted.
    void PostAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    // Delivers the posted messages waiting now, in order; returns how many.
    size_t DeliverPosted();
    size_t PostedCount() const { return posted_.size(); }

    // The document's change notice, passed on while the frame is ready.
    void OnDocChange(const DocChange& change) override;
    // How many notices that show the tasks anew (tasks or settings) the
    // frame has passed on so far.
    size_t TaskNoticeCount() const { return task_notices_; }

private:
    struct Posted {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
    };
    void Broadcast(uint32_t message, uintptr_t wParam, intptr_t lParam);

    FrameSteps& steps_;
    std::function<void()> wake_;
    std::array<AppWindow*, 5> panes_{};
    std::vector<AppWindow*> views_;
    AppWindow* active_view_ = nullptr;
    bool ready_ = false;
    bool delivery_scheduled_ = false;
    size_t task_notices_ = 0;
    std::deque<Posted> posted_;
};

} // namespace frame
