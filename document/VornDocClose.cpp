// CVornDoc: taking one file out of the document when it is closed.
#include "document/VornDoc.h"

#include "foundation/base/HeapSettings.h"
#include "sync/JobQueue.h"

#include <algorithm>

bool CVornDoc::RemoveFileNode(CTask* node)
{
    if (node == nullptr || !root)
        return false;
    const auto place = std::find_if(root->children.begin(), root->children.end(),
                                    [node](const TaskPtr& child) { return child.get() == node; });
    if (place == root->children.end())
        return false;
    AnnounceFileEvent(FileEvent{FileEventKind::Closing, node});
    // A kept file goes with the file when the user declined its changes;
    // otherwise it stays for the next start.
    RemoveDeclinedKeptFile(node);
    // Everything the document keeps for the file is its record, and goes
    // with it: a file opened later may be given the same address.
    file_infos.erase(node);
    auto drop = [node](std::vector<CTask*>& list) { list.erase(std::remove(list.begin(), list.end(), node), list.end()); };
    drop(delayed_save_queue);
    drop(delayed_sync_queue);
    // A sync still waiting for the file ends its job: nothing will come.
    std::erase_if(delayed_sync_items_, [node](const DelayedSyncItem& item) {
        if (item.node != node)
            return false;
        if (item.job && (item.job->state == kJobQueued || item.job->state == kJobRunning)) {
            item.job->state = kJobCanceled;
            item.job->change_mask |= kJobChangeState;
            item.job->NotifyOwner();
        }
        return true;
    });
    // The node's tasks may still sit in the lists that hold task pointers.
    auto inside = [this, node](CTask* task) { return task != nullptr && GetFileNode(task) == node; };
    selection.erase(std::remove_if(selection.begin(), selection.end(), inside), selection.end());
    modified_tasks.erase(std::remove_if(modified_tasks.begin(), modified_tasks.end(), inside), modified_tasks.end());
    if (current_file == node)
        current_file = nullptr;
    ClearSelection();
    // Undo records point at tasks of every file.
    ClearUndo();
    root->children.erase(place);
    ResetTaskCache();
    // The file's tasks are freed: the heap gives them back to the system
    // between events (OnIdle), once the windows have let go of them.
    heap::NoteRelease();
    return true;
}
