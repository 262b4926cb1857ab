// The document's change notice: what changed (the kind), which file or task
// it concerns and which window made it, announced once to every subscriber.
// The one route by which the document, the panes, the views, the dialogs and
// the frame tell the windows that show the tasks to show them anew.
//
// Announcing is synchronous: AnnounceDocChange calls each subscriber in the
// order they subscribed, on the caller's (the UI) thread, and returns after
// the last. A subscriber may announce in turn (the nested notice is delivered
// at once) and may subscribe or unsubscribe listeners while it is called
// (a listener removed is not called again; one added hears the next notice).
// The main frame subscribes for the panes and views it holds and passes each
// notice on to them in its routing order; without a frame nobody hears it.
#pragma once

#include <vector>

class CTask;

// What changed.
enum class DocChangeKind {
    // Tasks were changed, added, removed, opened or closed, or the selection
    // moved rows: every window shows the tasks anew (the rows changed only
    // through the document's queue of changed tasks are redrawn alone).
    Tasks,
    // Only the comment of a task changed: the windows redraw it, and lists
    // that do not show comments (the To-Do list) keep their rows.
    Comment,
    // The settings changed: the windows read them again and show the tasks
    // anew, each once.
    Settings,
};

struct DocChange {
    DocChangeKind kind = DocChangeKind::Tasks;
    // The window that made the change (any stable address; it may skip
    // showing its own change again), or null when no window made it.
    const void* sender = nullptr;
    // The file node the change concerns, or null: any file.
    CTask* file = nullptr;
    // The task the change concerns, or null: many or unknown tasks.
    CTask* task = nullptr;
    // Every task whose data changed, and every task whose children changed
    // with the tasks that came or went (their images of the change), or
    // null: unknown. Lists that hold all tasks may take only these again.
    const std::vector<CTask*>* tasks = nullptr;
};

// Receives the notices.
class DocChangeListener {
public:
    virtual ~DocChangeListener() = default;
    virtual void OnDocChange(const DocChange& change) = 0;
};

// Adds the listener at the end of the subscribers (a listener subscribed
// twice hears each notice once). It must unsubscribe before it is destroyed.
void SubscribeDocChanges(DocChangeListener* listener);
// Removes the listener; nothing when it is not subscribed.
void UnsubscribeDocChanges(DocChangeListener* listener);
// Tells every subscriber about the change.
void AnnounceDocChange(const DocChange& change);

// The common notice: tasks changed, made by `sender` (null: no window).
inline void AnnounceTasksChanged(const void* sender = nullptr)
{
    AnnounceDocChange(DocChange{DocChangeKind::Tasks, sender, nullptr, nullptr});
}

// Tasks changed, made by `sender`: exactly the named ones (see
// DocChange::tasks).
inline void AnnounceTasksChanged(const void* sender, const std::vector<CTask*>& tasks)
{
    AnnounceDocChange(DocChange{DocChangeKind::Tasks, sender, nullptr, nullptr, &tasks});
}

// The settings changed, by `sender`'s hand (null: no window's): every window
// reads them again and shows the tasks anew, once.
inline void AnnounceSettingsChanged(const void* sender = nullptr)
{
    AnnounceDocChange(DocChange{DocChangeKind::Settings, sender, nullptr, nullptr});
}

// Subscribes a listener for its own lifetime.
class ScopedDocChangeSubscription {
public:
    explicit ScopedDocChangeSubscription(DocChangeListener* listener) : listener_(listener)
    {
        SubscribeDocChanges(listener_);
    }
    ~ScopedDocChangeSubscription() { UnsubscribeDocChanges(listener_); }
    ScopedDocChangeSubscription(const ScopedDocChangeSubscription&) = delete;
    ScopedDocChangeSubscription& operator=(const ScopedDocChangeSubscription&) = delete;

private:
    DocChangeListener* listener_;
};
