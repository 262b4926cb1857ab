#include "document/BulkClearing.h"

#include "document/DocChange.h"
#include "document/DocumentHost.h"
#include "document/RestrictedEdits.h"
#include "document/VornDoc.h"

namespace {

// Walks the folder's subtree; `clear` tests one child and clears what is set
// (true when it changed something). A child is noted before it changes.
// The children with the date set that an owner restriction keeps are
// counted in `restricted` (when given).
template <class Clear>
bool ClearBelow(CTask* folder, CVornDoc* doc, const Clear& clear, bool (*has)(const CTask&), size_t* restricted)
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
        } else if (restricted != nullptr && has(*child) && doc->IsTaskRestricted(child)) {
            ++*restricted;
        }
        if (ClearBelow(child, doc, clear, has, restricted))
            changed = true;
    }
    return changed;
}

bool HasCheck(const CTask& task) { return IsDateSet(task.check); }
bool HasActual(const CTask& task) { return IsDateSet(task.begin_act) || IsDateSet(task.end_act); }
bool HasStop(const CTask& task) { return IsDateSet(task.stop); }

// Commits what changed; the tasks a restriction kept as they were are named
// by their count, so that the user does not take them for cleared.
void FinishClearing(CVornDoc* doc, bool changed, size_t restricted)
{
    if (changed) {
        doc->CommitTaskChange();
        DocumentHost* host = GetDocumentHost();
        if (host->HasMainWindow())
            AnnounceTasksChanged();
    }
    if (restricted > 0)
        TellRestricted(RestrictedLeftAloneText(restricted, RestrictedEdit::Change));
}

} // namespace

namespace VornApp {

bool ClearCheckMarksRecursive(CTask* folder, CVornDoc* doc, size_t* restricted)
{
    return ClearBelow(folder, doc, [](CTask& task) { task.check.SetNull(); }, HasCheck, restricted);
}

bool ClearActualDatesRecursive(CTask* folder, CVornDoc* doc, size_t* restricted)
{
    return ClearBelow(
        folder, doc,
        [](CTask& task) {
            task.begin_act.SetNull();
            task.end_act.SetNull();
        },
        HasActual, restricted);
}

bool ClearStopDatesRecursive(CTask* folder, CVornDoc* doc, size_t* restricted)
{
    return ClearBelow(folder, doc, [](CTask& task) { task.stop.SetNull(); }, HasStop, restricted);
}

void ClearCheckMarks(CTask* task)
{
    if (CVornDoc* doc = GetVornDoc()) {
        size_t restricted = 0;
        const bool changed = ClearCheckMarksRecursive(task, doc, &restricted);
        FinishClearing(doc, changed, restricted);
    }
}

void ClearActualDates(CTask* task)
{
    if (CVornDoc* doc = GetVornDoc()) {
        size_t restricted = 0;
        const bool changed = ClearActualDatesRecursive(task, doc, &restricted);
        FinishClearing(doc, changed, restricted);
    }
}

void ClearStopDates(CTask* task)
{
    if (CVornDoc* doc = GetVornDoc()) {
        size_t restricted = 0;
        const bool changed = ClearStopDatesRecursive(task, doc, &restricted);
        FinishClearing(doc, changed, restricted);
    }
}

} // namespace VornApp
