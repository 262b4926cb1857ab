// The state of one merge of their copy into ours: the document that notes
// changes and creates tasks, the tasks already noted (each once, so that
// undo keeps the first before-image) and the tasks removed so far, which
// stay alive until the merge ends.
#pragma once

#include "model/MergeRecords.h"
#include "model/Task.h"
#include "model/TaskMergeDocument.h"

#include <unordered_set>
#include <vector>

namespace merge {

class MergeRun {
public:
    MergeRun(TaskMergeDocument& document, CTask* ourRoot) : document_(document), our_root_(ourRoot) {}

    // Notes each task once per merge: the first before-image is the one undo needs.
    void Note(CTask* task)
    {
        if (task && noted_.insert(task).second)
            document_.NoteTaskChange(task);
    }
    void RequestDownloads(CTask* task)
    {
        const int count = static_cast<int>(task->attachments.size());
        for (int i = 0; i < count; ++i)
            document_.ReqTaskAttachmentDownload(i, task, false, false);
    }
    // Their data into our task, not counted as our own change.
    void Take(CTask* ours, const CTask* theirs)
    {
        CopyTaskData(*ours, *theirs);
        ours->dirty = false;
        document_.TheirVersionTaken(*ours);
        RequestDownloads(ours);
    }
    TaskPtr NewTask(CTask* folder)
    {
        TaskPtr task = document_.NewTask(folder);
        if (task)
            made_.insert(task.get());
        return task;
    }
    // Made by this merge from a task of theirs.
    bool Made(const CTask* task) const { return made_.count(task) != 0; }
    void MeetTwoVersions(const CTask& ours, const CTask& theirs, bool oursKept)
    {
        document_.MeetTwoVersions(ours, theirs, oursKept);
    }
    void MeetTwoOrders(const CTask& folder) { document_.MeetTwoOrders(folder); }
    bool GivesWay(const CTask* ours, const CTask& theirs) const { return ours && document_.GivesWay(*ours, theirs); }
    // Still in our tree (a removed folder takes its subtree with it).
    bool IsAttached(const CTask* task) const
    {
        if (!removed_any_)
            return true;
        for (const CTask* node = task; node; node = node->parent)
            if (node == our_root_)
                return true;
        return false;
    }
    void Remove(CTask* task)
    {
        // The folder it leaves changes too: noted first, the task still in it.
        Note(task->parent);
        Note(task);
        // The records point at our tasks: a removed task stays alive until
        // the merge ends, so that no new task takes its address meanwhile.
        removed_.emplace_back(task);
        if (task->parent)
            CTask::RemoveChild(task, task->parent);
        removed_any_ = true;
        document_.OursRemoved(*task);
    }

private:
    TaskMergeDocument& document_;
    CTask* our_root_;
    std::unordered_set<CTask*> noted_;
    std::unordered_set<const CTask*> made_;
    std::vector<TaskPtr> removed_;
    bool removed_any_ = false;
};

} // namespace merge
