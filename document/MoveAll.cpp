/*
 * Shifts the plan dates in a folder by whole days as one pending document change.
 * MoveSelectedFolder checks the selection and rights, runs the recursive walk, then commits or
 * discards what the walk noted. MoveFolderPlanDates runs the same walk without a progress display
 * and leaves the commit or discard to its caller.
 */
#include "document/MoveAll.h"

#include "document/DocChange.h"
#include "document/DocumentHost.h"
#include "document/VornDoc.h"
#include "foundation/base/DateValue.h"
#include "model/Task.h"

namespace {

bool CountsAsFinished(const CTask& task)
{
    // An actual begin without an actual end is still unfinished; a stop date is enough by itself.
    return (IsDateSet(task.begin_act) && IsDateSet(task.end_act)) || IsDateSet(task.stop);
}

// The walk of MoveFolderPlanDates, counting the tasks it has looked at for
// the progress display (null: none).
struct MoveWalk {
    WorkProgressScope* progress = nullptr;
    uint64_t done = 0;
    uint64_t total = 0;
};

bool MoveFolderPlanDatesWith(CVornDoc& doc, CTask* folder, const MoveAllOptions& options, size_t* restricted,
                             MoveWalk& walk)
{
    if (folder == nullptr || !folder->folder)
        return false;
    bool changed = false;
    // The children are held: noting a task never reorders them, but the
    // walk must not depend on that.
    const std::vector<TaskPtr> children = folder->children;
    for (const TaskPtr& child : children) {
        // The count is passed before it is raised: three children report 0, 1 and 2 of 3, and the
        // caller's last step reports 3 of 3.
        if (walk.progress != nullptr)
            walk.progress->Step(walk.done++, walk.total);
        const bool finishedKept = options.only_unfinished && CountsAsFinished(*child);
        const bool skipped = finishedKept || doc.IsTaskReadOnly(child.get());
        const bool beginSet = IsDateSet(child->begin);
        const bool endSet = IsDateSet(child->end);
        // A task without plan dates is not counted, since it would not have moved anyway.
        if (restricted != nullptr && !finishedKept && (beginSet || endSet) && doc.IsTaskRestricted(child.get()))
            ++*restricted;
        if (!skipped && (beginSet || endSet)) {
            // The task is noted while it still has its old dates.
            doc.NoteTaskChange(child.get());
            changed = true;
            // Each date moves on its own, so a task with only a begin keeps its end unset.
            if (beginSet)
                child->begin += static_cast<double>(options.days);
            if (endSet)
                child->end += static_cast<double>(options.days);
            child->SetDirty();
        }
        // This stands outside the skip test, so tasks below a skipped child are still reached; for
        // a child that is no folder the call returns false at once.
        if (options.include_subfolders && MoveFolderPlanDatesWith(doc, child.get(), options, restricted, walk))
            changed = true;
    }
    return changed;
}

} // namespace

bool MoveFolderPlanDates(CVornDoc& doc, CTask* folder, const MoveAllOptions& options, size_t* restricted)
{
    MoveWalk walk;
    return MoveFolderPlanDatesWith(doc, folder, options, restricted, walk);
}

MoveAllResult MoveSelectedFolder(CVornDoc& doc, const MoveAllOptions& options, size_t* restricted)
{
    CTask* folder = doc.GetSelectedTask();
    if (folder == nullptr || !folder->folder)
        return MoveAllResult::NotFolder;
    if (doc.IsTaskReadOnly(folder))
        return MoveAllResult::ReadOnly;
    if (options.days == 0)
        return MoveAllResult::Unchanged;
    // The tasks the walk looks at, for the progress display.
    MoveWalk walk;
    // The total must cover the same tasks as the walk: the whole subtree, or the direct children
    // alone.
    if (options.include_subfolders) {
        std::vector<CTask*> tasks;
        folder->CollectTasks(tasks, false);
        walk.total = tasks.size() - 1; // the folder itself is not looked at
    } else {
        walk.total = folder->children.size();
    }
    WorkProgressScope progress(L"予定日を移動しています...");
    walk.progress = &progress;
    const bool moved = MoveFolderPlanDatesWith(doc, folder, options, restricted, walk);
    progress.Step(walk.total, walk.total);
    // The commit is tried only when something was noted; when it returns false, control falls
    // through to the discard and the result is Unchanged.
    if (moved && doc.CommitTaskChange()) {
        AnnounceTasksChanged();
        return MoveAllResult::Moved;
    }
    doc.DiscardTaskChange();
    return MoveAllResult::Unchanged;
}
