// CVornDoc: whether a command may run on the current selection. The menus
// and tool bars enable their commands with these tests, and the commands ask
// them again before they act. Their differences are deliberate: some ask the
// read-only rule of the task, some only that of its file node (so owner
// restrictions inside a file do not disable them), and some none at all; the
// operations themselves refuse what the rights forbid.
#include "document/VornDoc.h"

#include "document/DocumentHost.h"

namespace {

// A node of a kind other than Task counts as a folder here even when its folder flag is clear.
bool IsFolderNode(const CTask* task) { return task->folder || task->GetNodeKind() != TaskNodeKind::Task; }

// The place of the task among its parent's children; -1 without a parent.
ptrdiff_t SiblingIndex(const CTask* task)
{
    if (!task->parent)
        return -1;
    const auto& list = task->parent->children;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == task)
            return static_cast<ptrdiff_t>(i);
    // A task taken out of its parent's children can keep its parent pointer; it gets the same -1
    // as a task without a parent, so both sibling tests below fail for it.
    return -1;
}

// Index 0 (the first child) and -1 (not found) both fail the one comparison.
bool HasPreviousSibling(const CTask* task) { return SiblingIndex(task) > 0; }

bool HasNextSibling(const CTask* task)
{
    const ptrdiff_t index = SiblingIndex(task);
    // The index test must come first: it is what keeps a null parent from being followed. Among
    // three children, index 1 gives 2 < 3 and passes, index 2 gives 3 < 3 and fails.
    return index >= 0 && static_cast<size_t>(index) + 1 < task->parent->children.size();
}

} // namespace

bool CVornDoc::CanCopy()
{
    CTask* first = GetSelectedTask();
    return first && !IsFileNode(first) && first->type.empty();
}

bool CVornDoc::CanPaste()
{
    // This refuses an empty selection too, which the call to front() below relies on.
    if (selection.size() != 1)
        return false;
    CTask* file = GetFileNode(selection.front());
    return file && file != GetRecycler() && !IsTaskReadOnly(file) && scratch_pad.tasks &&
           !scratch_pad.tasks->children.empty();
}

// A null task means the selected one. More than one selected task refuses the command even when
// the caller names a task.
bool CVornDoc::CanNewTask(CTask* task)
{
    if (selection.size() > 1)
        return false;
    if (!task)
        task = GetSelectedTask();
    if (!task)
        return false;
    CTask* file = GetFileNode(task);
    if (!file || file == GetRecycler() || !IsFolderNode(file) || IsTaskReadOnly(file))
        return false;
    CTask* parent = GetInsertParent(task);
    // The comparison is strict, so a parent one child short of kChildLimit takes one more and is
    // then full.
    return parent && parent->children.size() < kChildLimit;
}

bool CVornDoc::CanNewFolder(CTask* task)
{
    if (!CanNewTask(task))
        return false;
    // CanNewTask has already found a non-null insert parent for this same task, so the result is
    // used below without a test.
    CTask* parent = GetInsertParent(task ? task : GetSelectedTask());
    // The file node is level 0, the root -1: a folder at level 15 still
    // takes a new folder, which lands on the deepest level allowed.
    return parent->GetLevel() < kFolderDepthLimit;
}

bool CVornDoc::IsSelectionOutsideRecycler()
{
    CTask* first = GetSelectedTask();
    return first && GetFileNode(first) != GetRecycler();
}

bool CVornDoc::CanPrint()
{
    CTask* file = GetFileNode(FileCommandTask());
    return file != nullptr && file != GetRecycler();
}

bool CVornDoc::IsCurrentFileEditable()
{
    return current_file && current_file != GetRecycler() && !IsTaskReadOnly(current_file);
}

bool CVornDoc::CanRenameTask()
{
    if (selection.size() != 1)
        return false;
    CTask* first = selection.front();
    CTask* file = GetFileNode(first);
    return !IsFileNode(first) && file && file != GetRecycler() && !IsTaskReadOnly(file);
}

bool CVornDoc::CanDeleteSelection()
{
    CTask* first = GetSelectedTask();
    if (!first || first == current_file)
        return false;
    CTask* bin = GetRecycler();
    // A single task that is the current file, the bin or something in the bin disables the command
    // for the whole selection, while the read-only rule is asked of the first task alone.
    for (CTask* task : selection)
        if (task == current_file || task == bin || IsInRecycler(task))
            return false;
    return !IsTaskReadOnly(first);
}

bool CVornDoc::CanDragTask(CTask* task)
{
    if (selection.size() > 1)
        return false;
    if (!task)
        task = GetSelectedTask();
    // The read-only rule decides only for an ordinary task outside the bin; no task at all, a file
    // node or a task in the bin passes before it is asked.
    return !task || IsFileNode(task) || IsInRecycler(task) || !IsTaskReadOnly(task);
}

bool CVornDoc::CanEditTask(CTask* task)
{
    if (selection.size() > 1)
        return false;
    return !IsTaskReadOnly(task ? task : GetSelectedTask());
}

bool CVornDoc::CanCheckTask(CTask* task)
{
    if (selection.size() > 1)
        return false;
    if (!task)
        task = GetSelectedTask();
    return task && !IsTaskReadOnly(task);
}

bool CVornDoc::CanSetReminder(CTask* task)
{
    if (!task)
        task = GetSelectedTask();
    // The selection size is not tested here, because CanSetActualDates asks this for each task of
    // a larger selection, which such a test would refuse.
    return task && !task->folder && !IsTaskReadOnly(task) && !IsInRecycler(task);
}

bool CVornDoc::CanSetPriority()
{
    if (selection.size() != 1)
        return false;
    CTask* first = selection.front();
    return !first->folder && !IsTaskReadOnly(first) && !IsInRecycler(first);
}

bool CVornDoc::CanEditProperties(CTask* task)
{
    if (selection.size() > 1)
        return false;
    if (!task)
        task = GetSelectedTask();
    return task && !IsFileNode(task) && !IsTaskReadOnly(task);
}

// With a task it judges that one; with null it calls itself for each selected task, and one
// refusal refuses all. An empty selection passes.
bool CVornDoc::CanSetActualDates(CTask* task)
{
    if (task)
        return CanSetReminder(task) && task->GetWaitState() != 2;
    for (CTask* selected : selection)
        if (!CanSetActualDates(selected))
            return false;
    return true;
}

bool CVornDoc::CanAttachFile(CTask* task)
{
    if (selection.size() > 1)
        return false;
    if (!task)
        task = GetSelectedTask();
    // A file whose record has an empty path takes no attachments.
    return task && !IsTaskReadOnly(task) && !IsInRecycler(task) && !IsFileNode(task) &&
           !GetFileInfo(task).path.empty();
}

bool CVornDoc::CanMoveUp()
{
    if (selection.size() != 1)
        return false;
    return HasPreviousSibling(selection.front());
}

bool CVornDoc::CanMoveDown()
{
    if (selection.size() != 1)
        return false;
    CTask* first = selection.front();
    // A file node is judged by its place among its siblings alone, so a read-only file can still
    // move down.
    if (IsFileNode(first))
        return HasNextSibling(first);
    return !IsTaskReadOnly(first) && HasNextSibling(first);
}

bool CVornDoc::CanLevelUp()
{
    if (selection.size() != 1)
        return false;
    CTask* first = selection.front();
    // A task directly below a file node is refused, since one level up it would stand beside the
    // files. With the file at level 0, a task at level 1 fails and one at level 2 passes.
    return first->parent && first != root.get() && !IsFileNode(first) && !IsFileNode(first->parent);
}

bool CVornDoc::CanLevelDown()
{
    if (selection.size() != 1)
        return false;
    CTask* first = selection.front();
    if (IsFileNode(first) || !first->parent)
        return false;
    const auto& siblings = first->parent->children;
    // Only later siblings count: for the second of three children the search starts at index 2. An
    // index of -1 starts it at 0, where i > 0 ends the loop at once.
    for (ptrdiff_t i = SiblingIndex(first) + 1; i > 0 && static_cast<size_t>(i) < siblings.size(); ++i)
        if (siblings[static_cast<size_t>(i)]->folder)
            return true;
    return false;
}

size_t CVornDoc::CountShownTasks()
{
    CTask* first = FileCommandTask();
    if (!first)
        return 0;
    std::vector<CTask*> shown;
    GetDocumentHost()->CollectShownTasks(shown, -1, first);
    return shown.size();
}
