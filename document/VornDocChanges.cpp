// CVornDoc: change tracking, commit, undo and redo.
#include "document/VornDoc.h"

#include "document/DocChange.h"
#include "document/DocumentHost.h"

#include <algorithm>
#include <unordered_set>

namespace {

// The distinct file nodes of the images' tasks, in the order of first
// appearance; tasks outside an open file are skipped.
std::vector<CTask*> TouchedFiles(const CVornDoc& doc, const std::vector<TaskSnapshot>& images)
{
    std::vector<CTask*> files;
    for (const TaskSnapshot& image : images) {
        CTask* file = doc.GetFileNode(image.GetTask());
        if (file && std::find(files.begin(), files.end(), file) == files.end())
            files.push_back(file);
    }
    return files;
}

// The change left every parent and child list as it was.
bool KeepsTree(const UndoRecord& record)
{
    if (record.before_images.size() != record.after_images.size())
        return false;
    for (size_t i = 0; i < record.before_images.size(); ++i) {
        const TaskSnapshot& before = record.before_images[i];
        const TaskSnapshot& after = record.after_images[i];
        if (before.GetTask() != after.GetTask() || before.parent != after.parent || before.children != after.children)
            return false;
    }
    return true;
}

// Every task the change moved is named with the parents it left and
// joined, so the rows of the named tasks show all of the change.
bool NamesEveryMove(const UndoRecord& record)
{
    std::unordered_set<const CTask*> named;
    for (const TaskSnapshot& image : record.before_images)
        named.insert(image.GetTask());
    auto known = [&named](const CTask* task) { return task == nullptr || named.count(task) != 0; };
    for (size_t i = 0; i < record.before_images.size() && i < record.after_images.size(); ++i) {
        const TaskSnapshot& before = record.before_images[i];
        const TaskSnapshot& after = record.after_images[i];
        if (before.parent != after.parent && (!known(before.parent) || !known(after.parent)))
            return false;
        if (before.children == after.children)
            continue;
        auto in = [](const std::vector<TaskPtr>& list, const TaskPtr& task) {
            return std::find(list.begin(), list.end(), task) != list.end();
        };
        // A task that came without an image of its own: where it stood
        // before is not known. One that went: it left the tree, or stands
        // under a named task now.
        for (const TaskPtr& child : after.children)
            if (!known(child.get()) && !in(before.children, child))
                return false;
        for (const TaskPtr& child : before.children)
            if (!known(child.get()) && !in(after.children, child) && !known(child->parent))
                return false;
    }
    return true;
}

// The task hangs in its parent's children up to the root. A task that a
// step took out of a folder's children keeps its parent pointer, so the
// pointer alone does not tell.
bool StandsInTree(const CTask* root, const CTask* task)
{
    for (const CTask* node = task; node != nullptr && node != root; node = node->parent) {
        if (node->parent == nullptr)
            return false;
        const std::vector<TaskPtr>& siblings = node->parent->children;
        if (std::none_of(siblings.begin(), siblings.end(), [node](const TaskPtr& s) { return s.get() == node; }))
            return false;
    }
    return task != nullptr && task != root;
}

// The caches after the record's change was made, undone or redone.
void ResetAfter(CVornDoc& doc, const UndoRecord& record)
{
    if (NamesEveryMove(record))
        doc.ResetTaskCacheFor(RecordedTasks(record), KeepsTree(record), false);
    else
        doc.ResetTaskCache();
}

} // namespace

void CVornDoc::NoteTaskChange(CTask* task)
{
    GetDocumentHost()->ResetTimerForSave(false);
    if (!task)
        return;
    NoteReadVersion(task);
    task->dirty = true;
    if (pending_change.before_images.empty())
        AppendSelection(pending_change.before_selection);
    pending_change.before_images.emplace_back(task);
}

int32_t CVornDoc::TakeChangeNumber(const CTask* fileNode)
{
    OpenFileRecord& record = GetFileInfo(fileNode);
    int32_t& issued = record.issued_changes;
    issued = std::max(issued, std::max(record.changes, record.saved_changes)) + 1;
    return issued;
}

void CVornDoc::CountFileChange(CTask* fileNode)
{
    if (!fileNode)
        return;
    GetFileInfo(fileNode).changes = TakeChangeNumber(fileNode);
}

bool CVornDoc::CommitTaskChange()
{
    auto_note = false;
    DocumentHost* host = GetDocumentHost();
    host->ResetTimerForSave(true);
    if (pending_change.before_images.empty())
        return false;

    bool relationship = false;
    for (const TaskSnapshot& image : pending_change.before_images) {
        CTask* task = image.GetTask();
        if (!task->dirty)
            continue;
        task->Touch();
        if (task->GetWaitState() != 0)
            relationship = true;
    }

    for (CTask* file : TouchedFiles(*this, pending_change.before_images)) {
        OpenFileInfo& record = GetFileInfo(file);
        FileChangeCount count;
        count.file_node = file;
        count.before = record.changes;
        // A fresh number, never one given before: after an undo a new change
        // must not read as the state that was saved.
        record.changes = TakeChangeNumber(file);
        count.after = record.changes;
        pending_change.before_count = count.before;
        pending_change.after_count = count.after;
        pending_change.file_counts.push_back(std::move(count));
    }

    AppendSelection(pending_change.after_selection);
    for (const TaskSnapshot& image : pending_change.before_images)
        pending_change.after_images.emplace_back(image.GetTask());

    undo_list.push_front(std::move(pending_change));
    if (undo_list.size() > kUndoLimit)
        undo_list.pop_back();
    redo_list.clear();
    host->ResetTimerForSave(true);
    pending_change.Clear();
    ResetAfter(*this, undo_list.front());
    SetModifiedFlag(true);
    // A task that moved or was pasted: its working copies are known by its
    // new place.
    working_copies.Persist();

    if (relationship) {
        ResetTaskCache();
        if (host->HasMainWindow())
            AnnounceTasksChanged();
    }
    return true;
}

void CVornDoc::DiscardTaskChange()
{
    GetDocumentHost()->ResetTimerForSave(true);
    ResetTaskCache();
    for (const TaskSnapshot& image : pending_change.before_images)
        image.GetTask()->dirty = false;
    pending_change.Clear();
}

void CVornDoc::ApplyFileCounts(const UndoRecord& record, bool after)
{
    for (const FileChangeCount& count : record.file_counts) {
        auto it = file_infos.find(count.file_node.get());
        if (it != file_infos.end())
            it->second.changes = after ? count.after : count.before;
    }
    if (current_file) {
        const OpenFileInfo& current = CurrentFileInfo();
        SetModifiedFlag(current.saved_changes != current.changes);
    }
}

// Undo (forward false) or redo (forward true): the newest record of `from`
// is put back and moves to `to`.
void CVornDoc::StepHistory(std::deque<UndoRecord>& from, std::deque<UndoRecord>& to, bool forward)
{
    // A change under way that is dropped here is of unknown extent.
    const bool known = pending_change.before_images.empty();
    if (known) {
        GetDocumentHost()->ResetTimerForSave(true);
        pending_change.Clear();
    } else {
        ResetTaskCache();
        DiscardTaskChange();
    }
    UndoRecord record = std::move(from.front());
    from.pop_front();
    // Where the selection goes should the step leave none of the tasks it
    // names: taken before the step, while the selected tasks still stand
    // where the user saw them.
    const std::vector<TaskPtr> selectedBefore(selection.begin(), selection.end());
    const std::vector<TaskPtr> standIns = SelectionStandInsFor(record);
    const std::vector<TaskSnapshot>& images = forward ? record.after_images : record.before_images;
    for (const TaskSnapshot& image : images)
        NoteReadVersion(image.GetTask());
    for (auto it = images.rbegin(); it != images.rend(); ++it)
        it->Restore();
    if (known)
        ResetAfter(*this, record);
    RestoreSelection(forward ? record.after_selection : record.before_selection);
    // The selected tasks the step left in an open file stay selected; else
    // the first stand-in that is in one.
    const auto inOpenFile = [this](const TaskPtr& task) {
        return StandsInTree(root.get(), task.get()) && !IsInRecycler(task.get());
    };
    if (selection.empty())
        for (const TaskPtr& task : selectedBefore)
            if (inOpenFile(task))
                SelectTask(task.get());
    for (const TaskPtr& task : standIns) {
        if (!selection.empty())
            break;
        if (inOpenFile(task))
            SelectTask(task.get());
    }
    ApplyFileCounts(record, forward);
    to.push_front(std::move(record));
    working_copies.Persist();
}

namespace {

// The counters the step gave the file, or null when it did not touch it.
const FileChangeCount* CountOf(const UndoRecord& record, const CTask* file)
{
    for (const FileChangeCount& count : record.file_counts)
        if (count.file_node.get() == file)
            return &count;
    return nullptr;
}

// Whether stepping through the history (undo, or redo when forward) from the
// file's present state reaches its saved state only across a dropped step.
bool SavedBeyondDrop(const std::deque<UndoRecord>& history, const std::vector<bool>& dropped, const CTask* file,
                     const OpenFileInfo& record, bool forward)
{
    int32_t changes = record.changes;
    bool crossed = false;
    for (size_t i = 0; i < history.size() && changes != record.saved_changes; ++i) {
        const FileChangeCount* count = CountOf(history[i], file);
        if (!count)
            continue;
        crossed = crossed || dropped[i];
        changes = forward ? count->after : count->before;
    }
    return crossed && changes == record.saved_changes;
}

} // namespace

size_t CVornDoc::DropHistorySteps(const std::function<bool(const UndoRecord&)>& drops)
{
    std::vector<bool> undoDropped, redoDropped;
    size_t count = 0;
    for (auto [history, dropped] : {std::pair{&undo_list, &undoDropped}, std::pair{&redo_list, &redoDropped}})
        for (const UndoRecord& record : *history) {
            dropped->push_back(drops(record));
            count += dropped->back() ? 1 : 0;
        }
    if (count == 0)
        return 0;
    // Without the dropped step the state on the far side of it is not the
    // one that was saved (a destroyed task stays gone, an edit stays made):
    // the file must not read as saved there.
    std::vector<const CTask*> unreachable;
    for (const auto& [node, record] : file_infos)
        if (record.changes != record.saved_changes &&
            (SavedBeyondDrop(undo_list, undoDropped, node, record, false) ||
             SavedBeyondDrop(redo_list, redoDropped, node, record, true)))
            unreachable.push_back(node);
    for (const CTask* node : unreachable)
        GetFileInfo(node).saved_changes = TakeChangeNumber(node);
    for (auto [history, dropped] : {std::pair{&undo_list, &undoDropped}, std::pair{&redo_list, &redoDropped}}) {
        std::deque<UndoRecord> kept;
        for (size_t i = 0; i < history->size(); ++i)
            if (!(*dropped)[i])
                kept.push_back(std::move((*history)[i]));
        history->swap(kept);
    }
    return count;
}

void CVornDoc::Undo()
{
    if (!undo_list.empty())
        StepHistory(undo_list, redo_list, false);
}

void CVornDoc::Redo()
{
    if (!redo_list.empty())
        StepHistory(redo_list, undo_list, true);
}

void CVornDoc::ClearUndo()
{
    DiscardTaskChange();
    undo_list.clear();
    redo_list.clear();
}

void CVornDoc::AddModifiedTask(CTask* task)
{
    if (!task || IsTaskReadOnly(task))
        return;
    if (std::find(modified_tasks.begin(), modified_tasks.end(), task) == modified_tasks.end())
        modified_tasks.push_back(task);
}

void CVornDoc::AppendSelection(std::vector<SelectionEntry>& out) const
{
    for (CTask* task : selection) {
        SelectionEntry entry;
        if (CTask* file = GetFileNode(task))
            entry.file_node_id = file->id;
        entry.task_id = task->id;
        out.push_back(entry);
    }
}

std::vector<TaskPtr> CVornDoc::SelectionStandInsFor(const UndoRecord& record) const
{
    // As Delete chooses: the nearest sibling of the first selected task
    // that stays, else its parent; then its file, the files the step
    // changes, and the current file.
    std::vector<TaskPtr> standIns;
    if (!selection.empty()) {
        for (CTask* task : GetSelectionStandIns(selection.front(), selection))
            standIns.emplace_back(task);
        standIns.emplace_back(GetFileNode(selection.front()));
    }
    for (const FileChangeCount& count : record.file_counts)
        standIns.push_back(count.file_node);
    standIns.emplace_back(current_file);
    std::erase_if(standIns, [](const TaskPtr& task) { return !task; });
    return standIns;
}

void CVornDoc::RestoreSelection(const std::vector<SelectionEntry>& entries)
{
    ClearSelection();
    for (const SelectionEntry& entry : entries) {
        CTask* task = FindTaskByGuid(entry.file_node_id, entry.task_id);
        if (task && !IsInRecycler(task))
            SelectTask(task);
    }
}
