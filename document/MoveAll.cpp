#include "document/MoveAll.h"

#include "document/DocChange.h"
#include "document/DocumentHost.h"
#include "document/VornDoc.h"
#include "foundation/base/DateValue.h"
#include "model/Task.h"

namespace {

bool CountsAsFinished(const CTask& task)
{
    return (IsDateSet(task.begin_act) && IsDateSet(task.end_act)) || IsDateSet(task.stop);
}

} // namespace

bool MoveFolderPlanDates(CVornDoc& doc, CTask* folder, const MoveAllOptions& options, size_t* restricted)
{
    if (folder == nullptr || !folder->folder)
        return false;
    bool changed = false;
    // The children are held: noting a task never reorders them, but the
    // walk must not depend on that.
    const std::vector<TaskPtr> children = folder->children;
    for (const TaskPtr& child : children) {
        const bool finishedKept = options.only_unfinished && CountsAsFinished(*child);
        const bool skipped = finishedKept || doc.IsTaskReadOnly(child.get());
        const bool beginSet = IsDateSet(child->begin);
        const bool endSet = IsDateSet(child->end);
        if (restricted != nullptr && !finishedKept && (beginSet || endSet) && doc.IsTaskRestricted(child.get()))
            ++*restricted;
        if (!skipped && (beginSet || endSet)) {
            doc.NoteTaskChange(child.get());
            changed = true;
            if (beginSet)
                child->begin += static_cast<double>(options.days);
            if (endSet)
                child->end += static_cast<double>(options.days);
            child->SetDirty();
        }
        if (options.include_subfolders && MoveFolderPlanDates(doc, child.get(), options, restricted))
            changed = true;
    }
    return changed;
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
    if (MoveFolderPlanDates(doc, folder, options, restricted) && doc.CommitTaskChange()) {
        AnnounceTasksChanged();
        return MoveAllResult::Moved;
    }
    doc.DiscardTaskChange();
    return MoveAllResult::Unchanged;
}
