#include "document/BulkClearing.h"

#include "document/DocChange.h"
#include "document/DocumentHost.h"
#include "document/VornDoc.h"

namespace {

// Walks the folder's subtree; `clear` tests one child and clears what is set
// (true when it changed something). A child is noted before it changes.
template <class Clear>
bool ClearBelow(CTask* folder, CVornDoc* doc, const Clear& clear, bool (*has)(const CTask&))
{
    if (!folder || !doc || !folder->folder)
        return false;
    bool changed = false;
    // Handles: noting must not be the only thing that keeps a child alive,
    // and the list must not move under us.
    const std::vector<TaskPtr> children = folder->children;
    for (const TaskPtr& handle : children) {
        CTask* child = handle.get();
        // Rights are checked here, at the edit, not only by the command's
        // availability: an owner restriction inside the folder holds.
        if (has(*child) && !doc->IsTaskReadOnly(child)) {
            doc->NoteTaskChange(child);
            clear(*child);
            child->dirty = true;
            changed = true;
        }
        if (ClearBelow(child, doc, clear, has))
            changed = true;
    }
    return changed;
}

bool HasCheck(const CTask& task) { return IsDateSet(task.check); }
bool HasActual(const CTask& task) { return IsDateSet(task.begin_act) || IsDateSet(task.end_act); }
bool HasStop(const CTask& task) { return IsDateSet(task.stop); }

void FinishClearing(CVornDoc* doc, bool changed)
{
    if (!changed)
        return;
    doc->CommitTaskChange();
    DocumentHost* host = GetDocumentHost();
    if (host->HasMainWindow())
        AnnounceTasksChanged();
}

} // namespace

namespace VornApp {

bool ClearCheckMarksRecursive(CTask* folder, CVornDoc* doc)
{
    return ClearBelow(folder, doc, [](CTask& task) { task.check.SetNull(); }, HasCheck);
}

bool ClearActualDatesRecursive(CTask* folder, CVornDoc* doc)
{
    return ClearBelow(
        folder, doc,
        [](CTask& task) {
            task.begin_act.SetNull();
            task.end_act.SetNull();
        },
        HasActual);
}

bool ClearStopDatesRecursive(CTask* folder, CVornDoc* doc)
{
    return ClearBelow(folder, doc, [](CTask& task) { task.stop.SetNull(); }, HasStop);
}

void ClearCheckMarks(CTask* task)
{
    if (CVornDoc* doc = GetVornDoc())
        FinishClearing(doc, ClearCheckMarksRecursive(task, doc));
}

void ClearActualDates(CTask* task)
{
    if (CVornDoc* doc = GetVornDoc())
        FinishClearing(doc, ClearActualDatesRecursive(task, doc));
}

void ClearStopDates(CTask* task)
{
    if (CVornDoc* doc = GetVornDoc())
        FinishClearing(doc, ClearStopDatesRecursive(task, doc));
}

} // namespace VornApp
