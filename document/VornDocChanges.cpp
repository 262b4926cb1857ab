// CVornDoc: change tracking, commit, undo and redo.
#include "document/VornDoc.h"

#include "document/DocChange.h"
#include "document/DocumentHost.h"
#include "document/DocumentLog.h"
#include "foundation/app/SystemInfo.h"
#include "foundation/app/UiServices.h"
#include "model/MergeTaskInfo.h"
#include "model/ReservationRule.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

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

// The ids a file holds below its file node (the node's own left out).
void CollectIds(const CTask* node, std::unordered_set<GUID>& ids)
{
    std::vector<const CTask*> pending{node};
    while (!pending.empty()) {
        const CTask* task = pending.back();
        pending.pop_back();
        for (const TaskPtr& child : task->children) {
            ids.insert(child->id);
            pending.push_back(child.get());
        }
    }
}

// The tasks below the node, each with the file node it stands in (the node
// stands in the tree below `treeRoot`, or is that root).
void CollectFiles(const CTask* node, const CTask* treeRoot, std::unordered_map<const CTask*, const CTask*>& files)
{
    const CTask* file = nullptr;
    for (const CTask* at = node; at != nullptr && at != treeRoot; at = at->parent)
        file = at;
    std::vector<std::pair<const CTask*, const CTask*>> pending{{node, file}};
    while (!pending.empty()) {
        const auto [task, in] = pending.back();
        pending.pop_back();
        for (const TaskPtr& child : task->children) {
            const CTask* childFile = in != nullptr ? in : child.get();
            files.emplace(child.get(), childFile);
            pending.emplace_back(child.get(), childFile);
        }
    }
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

// A moment in the second the task file keeps after the one it keeps for
// `moment` (whole seconds; the zone's bias is whole minutes, so local and
// UTC seconds round alike).
DateValue StoredSecondAfter(const DateValue& moment)
{
    CivilDateTime c;
    if (!moment.GetCivil(c))
        return moment;
    return DateValue::FromDateTime(c.year, c.month, c.day, c.hour, c.minute, c.second) + 1.0 / 86400.0;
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
    // A change no step holds (the day's tasks, the room made for them): the
    // steps keep it, so no state an undo or redo reaches is the one on disk
    // until a save writes it.
    OpenFileInfo& record = GetFileInfo(fileNode);
    record.saved_changes = TakeChangeNumber(fileNode);
    record.changes = TakeChangeNumber(fileNode);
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
    for (RenewedId& renewed : pending_change.renewed_ids)
        renewed.after = renewed.task->id;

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
    for (const RenewedId& renewed : record.renewed_ids)
        NoteReadVersion(renewed.task.get());
    // The ids the images' tasks and their subtrees hold in their files now
    // (a task whose id a move renewed lies below the moved task's image):
    // one the step takes out of its file is deleted there, as a delete
    // records it, so that another program's copy of the task, which it
    // never changed, does not bring it back at the next merge.
    std::unordered_map<CTask*, std::unordered_set<GUID>> held;
    // The tasks below the images' tasks and the file each stands in now:
    // one the step puts into another file, or back into one, the step
    // brings back there.
    std::unordered_map<const CTask*, const CTask*> fileBefore;
    for (const TaskSnapshot& image : images) {
        CTask* task = image.GetTask();
        CTask* file = StandsInTree(root.get(), task) ? GetFileNode(task) : nullptr;
        if (file == nullptr)
            continue;
        std::unordered_set<GUID>& ids = held[file];
        if (task != file)
            ids.insert(task->id);
        CollectIds(task, ids);
        CollectFiles(task, root.get(), fileBefore);
    }
    // The ids the step's tasks have now, where they stand: a file saved
    // since holds them so.
    std::vector<IdBeforeStep> idsBefore;
    idsBefore.reserve(images.size() + record.renewed_ids.size());
    const auto noteId = [this, &idsBefore](CTask* task) {
        const CTask* file = StandsInTree(root.get(), task) ? GetFileNode(task) : nullptr;
        if (file == task)
            return;
        IdBeforeStep before{task, file, task->id, {}};
        for (const AttachmentInfo& attachment : task->attachments)
            before.attachments.push_back(attachment.id);
        idsBefore.push_back(std::move(before));
    };
    for (const TaskSnapshot& image : images)
        noteId(image.GetTask());
    for (const RenewedId& renewed : record.renewed_ids)
        noteId(renewed.task.get());
    for (auto it = images.rbegin(); it != images.rend(); ++it)
        it->Restore();
    // Touched as an image's restore touches its task.
    for (const RenewedId& renewed : record.renewed_ids) {
        renewed.task->id = forward ? renewed.after : renewed.before;
        renewed.task->Touch();
    }
    NoteIdsGivenBack(idsBefore);
    if (!held.empty()) {
        const DateValue moment = DateValue::Now();
        for (const auto& [file, ids] : held) {
            const auto info = file_infos.find(file);
            if (info == file_infos.end() || !StandsInTree(root.get(), file))
                continue;
            std::unordered_set<GUID> now;
            CollectIds(file, now);
            for (const GUID& id : ids)
                if (!now.count(id) && info->second.known_ids.count(id))
                    info->second.deletions[id] = moment;
        }
    }
    // A task the step brings back into a file whose record holds its
    // deletion in the second the restore stamped it (or a later one) would
    // lose to that deletion in every merge, here and in a program that took
    // the deletion in: it goes to the stored second after the deletion.
    {
        const int bias = StandardBiasMinutes();
        auto newerThanDeletion = [&](CTask* task) {
            CTask* file = StandsInTree(root.get(), task) ? GetFileNode(task) : nullptr;
            if (file == nullptr || file == task)
                return;
            const auto info = file_infos.find(file);
            if (info == file_infos.end())
                return;
            const auto deleted = info->second.deletions.find(task->id);
            if (deleted != info->second.deletions.end() && merge::DeletedAtOrAfter(deleted->second, task->mt, bias))
                task->mt = StoredSecondAfter(deleted->second);
        };
        for (const TaskSnapshot& image : images)
            newerThanDeletion(image.GetTask());
        for (const RenewedId& renewed : record.renewed_ids)
            newerThanDeletion(renewed.task.get());
        // So would a task the step brings back below an image's task, which
        // keeps the moment it had: a new task redone comes back as a child
        // of its folder's image, older than the deletion its undo recorded.
        std::unordered_map<const CTask*, const CTask*> fileAfter;
        for (const TaskSnapshot& image : images)
            if (StandsInTree(root.get(), image.GetTask()))
                CollectFiles(image.GetTask(), root.get(), fileAfter);
        for (const auto& [task, file] : fileAfter) {
            const auto was = fileBefore.find(task);
            if (was == fileBefore.end() || was->second != file)
                newerThanDeletion(const_cast<CTask*>(task));
        }
    }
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

size_t CVornDoc::DropHistorySteps(const std::function<bool(const UndoRecord&)>& drops, bool dependentsFollow)
{
    std::vector<bool> undoDropped, redoDropped;
    size_t count = 0;
    for (auto [history, dropped] : {std::pair{&undo_list, &undoDropped}, std::pair{&redo_list, &redoDropped}}) {
        bool following = false;
        for (const UndoRecord& record : *history) {
            const bool drop = following || drops(record);
            following = following || (drop && dependentsFollow && !KeepsTree(record));
            dropped->push_back(drop);
            count += drop ? 1 : 0;
        }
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

bool CVornDoc::Undo()
{
    if (TellDroppedSteps() || undo_list.empty() || DropsRestrictedStep(false))
        return false;
    StepHistory(undo_list, redo_list, false);
    return true;
}

bool CVornDoc::Redo()
{
    if (TellDroppedSteps() || redo_list.empty() || DropsRestrictedStep(true))
        return false;
    StepHistory(redo_list, undo_list, true);
    return true;
}

namespace {

// The words of a step over a restricted task that can no longer be undone
// or redone.
constexpr wchar_t kRestrictedStepDropped[] =
    L"編集が制限されているタスクに関わる操作は、元に戻す・やり直しができなくなりました。";

// The tasks both lists hold come in the same order in both.
bool KeepsOrder(const std::vector<TaskPtr>& before, const std::vector<TaskPtr>& after)
{
    std::unordered_map<const CTask*, size_t> place;
    for (size_t i = 0; i < after.size(); ++i)
        place.emplace(after[i].get(), i);
    size_t last = 0;
    bool any = false;
    for (const TaskPtr& task : before) {
        const auto found = place.find(task.get());
        if (found == place.end())
            continue;
        if (any && found->second < last)
            return false;
        last = found->second;
        any = true;
    }
    return true;
}

// A children list of a step's image, given what a merge did to the folder's
// children (from `before` to `after`, the order of the tasks both hold
// kept): the tasks the merge took out of the folder leave it, those it
// brought in join it behind the nearest task before them in the merge's
// list that the image holds (else first).
void RebaseChildren(std::vector<TaskPtr>& children, const std::vector<TaskPtr>& before,
                    const std::vector<TaskPtr>& after)
{
    std::unordered_set<const CTask*> was, is;
    for (const TaskPtr& task : before)
        was.insert(task.get());
    for (const TaskPtr& task : after)
        is.insert(task.get());
    std::erase_if(children, [&](const TaskPtr& task) { return was.count(task.get()) && !is.count(task.get()); });
    for (size_t i = 0; i < after.size(); ++i) {
        const TaskPtr& joined = after[i];
        if (was.count(joined.get()) ||
            std::any_of(children.begin(), children.end(), [&](const TaskPtr& c) { return c == joined; }))
            continue;
        auto place = children.begin();
        for (size_t j = i; j-- > 0;) {
            const auto found = std::find(children.begin(), children.end(), after[j]);
            if (found != children.end()) {
                place = found + 1;
                break;
            }
        }
        children.insert(place, joined);
    }
}

// The children the step added to or took from the image pair's task.
std::vector<CTask*> ChildrenChanged(const TaskSnapshot& before, const TaskSnapshot& after)
{
    std::vector<CTask*> changed;
    std::unordered_set<const CTask*> was, is;
    for (const TaskPtr& task : before.children)
        was.insert(task.get());
    for (const TaskPtr& task : after.children)
        is.insert(task.get());
    for (const TaskPtr& task : before.children)
        if (!is.count(task.get()))
            changed.push_back(task.get());
    for (const TaskPtr& task : after.children)
        if (!was.count(task.get()))
            changed.push_back(task.get());
    return changed;
}

} // namespace

void CVornDoc::TakeMergedTasks(const FileEvent& event)
{
    CTask* node = event.node;
    // The tasks the merges took out of the tree (with their subtrees) are
    // held by the event only while it is told: the selection and the queue
    // of changed tasks let go of them now, before anything frees them.
    ForgetTasksMergedAway(event);
    // The caches as after a change of those tasks; nothing is stamped and
    // no step is made: the tasks are as the other program saved them.
    UndoRecord merged;
    for (const TaskSnapshot& image : event.before) {
        merged.before_images.push_back(image);
        merged.after_images.emplace_back(image.GetTask());
    }
    if (!merged.before_images.empty())
        ResetAfter(*this, merged);
    else
        ResetTaskCache();
    // A task the merges moved: its working copies are known by its new
    // place.
    working_copies.Persist();
    // The file on disk is the merged one only once the save writes it. A
    // merge that only told deletions of tasks ours no longer holds changed
    // none of ours.
    const bool changed = !event.tasks.empty() || !event.before.empty();
    if (OpenFileRecord* own = OwnRecord(node); changed && own != nullptr && node != nullptr) {
        own->saved_changes = TakeChangeNumber(node);
        if (node == current_file)
            SetModifiedFlag(true);
    }
    if (undo_list.empty() && redo_list.empty())
        return;

    // What the merges did to the tasks: each one they noted with its image
    // from before.
    std::unordered_map<const CTask*, const TaskSnapshot*> before;
    for (const TaskSnapshot& image : event.before)
        before.emplace(image.GetTask(), &image);
    std::unordered_set<const CTask*> replaced, removed;
    struct FolderChange {
        std::vector<TaskPtr> was;
        std::vector<TaskPtr> is;
    };
    std::unordered_map<const CTask*, FolderChange> folders;
    const int bias = StandardBiasMinutes();
    for (const TaskSnapshot& image : event.before) {
        CTask* task = image.GetTask();
        if (!StandsInTree(root.get(), task) || GetFileNode(task) != node) {
            removed.insert(task);
            continue;
        }
        // Their version replaced ours, unless only its stamps differ (both
        // programs made the same change, or a folder took their stamps with
        // their children).
        const TaskPtr was = CTask::Create();
        static_cast<TASK_BASE&>(*was) = image.data;
        if (task->parent != image.parent || !merge::SameContent(*was, *task, bias))
            replaced.insert(task);
        if (task->children != image.children) {
            if (KeepsOrder(image.children, task->children))
                folders.emplace(task, FolderChange{image.children, task->children});
            else
                replaced.insert(task);
        }
    }
    // A task they removed left its folder, which they may not have noted.
    for (const MergedTask& task : event.tasks) {
        if (!task.removed)
            continue;
        removed.insert(task.task.get());
        const auto image = before.find(task.task.get());
        CTask* folder = image != before.end() ? image->second->parent : task.task->parent;
        if (folder == nullptr || before.count(folder) != 0 || !StandsInTree(root.get(), folder))
            continue;
        FolderChange& change = folders.try_emplace(folder, FolderChange{folder->children, folder->children}).first->second;
        change.was.push_back(task.task);
    }
    // The ids of the tasks they made: a step that brings back another task
    // of such an id would leave the id held twice.
    std::unordered_map<GUID, const CTask*> made;
    for (const MergedTask& task : event.tasks)
        if (task.added && !task.removed)
            made.emplace(task.task->id, task.task.get());

    // A task is out of the steps' reach when they replaced or removed it
    // (or a folder above it), or when it stands restricted to others below
    // a task they changed.
    std::unordered_map<const CTask*, bool> reach;
    auto gone = [&](const CTask* task) {
        for (const CTask* at = task; at != nullptr; at = at->parent)
            if (removed.count(at) != 0)
                return true;
        return false;
    };
    auto changedAbove = [&](const CTask* task) {
        for (const CTask* at = task; at != nullptr; at = at->parent)
            if (before.count(at) != 0)
                return true;
        return false;
    };
    auto touched = [&](CTask* task) {
        if (task == nullptr)
            return false;
        const auto known = reach.find(task);
        if (known != reach.end())
            return known->second;
        const bool out = replaced.count(task) != 0 || gone(task) ||
                         (changedAbove(task) && IsTaskRestricted(task) && StandsInTree(root.get(), task));
        reach.emplace(task, out);
        return out;
    };
    auto clashes = [&](const GUID& id, const CTask* task) {
        const auto found = made.find(id);
        return found != made.end() && found->second != task;
    };
    // A task the merges changed or made below a folder that a step takes
    // out of the file (a new folder undone, say, that the other program
    // moved a task into or made one in): the step would take their task
    // along, and it goes as a step over that task would.
    std::unordered_set<const CTask*> theirs(replaced.begin(), replaced.end());
    for (const auto& [id, task] : made)
        theirs.insert(task);
    // Where the newer steps of the history, kept, put a task back when they
    // are undone: an older step is undone after them, and finds each task
    // (theirs below it too) where the oldest of those undos put it, or where
    // it stands when none moves it.
    std::unordered_map<const CTask*, const CTask*> undoneInto;
    // The folders each task of theirs will stand in when the step is undone,
    // gathered once a step (the notes change only between steps).
    std::unordered_set<const CTask*> aboveTheirs;
    const UndoRecord* aboveFor = nullptr;
    auto holdsTheirs = [&](const CTask* task, const UndoRecord& record, bool forward) {
        if (theirs.empty())
            return false;
        if (!forward) {
            if (aboveFor != &record) {
                aboveFor = &record;
                aboveTheirs.clear();
                for (const CTask* their : theirs) {
                    const CTask* below = their;
                    for (size_t depth = 0; below != nullptr && depth < 4096; ++depth) {
                        const auto into = undoneInto.find(below);
                        const CTask* parent = into != undoneInto.end() ? into->second : below->parent;
                        if (parent == nullptr || !aboveTheirs.insert(parent).second)
                            break;
                        below = parent;
                    }
                }
            }
            return aboveTheirs.count(task) != 0;
        }
        std::vector<const CTask*> pending;
        for (const TaskPtr& child : task->children)
            pending.push_back(child.get());
        while (!pending.empty()) {
            const CTask* below = pending.back();
            pending.pop_back();
            if (theirs.count(below) != 0)
                return true;
            for (const TaskPtr& child : below->children)
                pending.push_back(child.get());
        }
        return false;
    };
    // A step that would bring back into the file a task that the other
    // copy deleted, or a task below it: they deleted or moved it too, and
    // the step would take their deletion back. The task counts by the id
    // it had there, the ones below it by the ids they hold now (the event
    // names those the bin holds them under as well) and by the one the step
    // gives back to those whose id a move renewed. A step puts a task
    // into a folder of the file, or into one out of every open file that
    // an older step of the file's brings back (a task deleted before its
    // folder); a step of another file is not this file's (a file saved as
    // another holds the same ids).
    const CTask* bin = GetRecycler();
    auto inFile = [&](const CTask* task) { return StandsInTree(root.get(), task) && GetFileNode(task) == node; };
    // Whether the step puts the task in no folder of the file: no image it
    // puts back holds the task among its children there. An undo that puts
    // it back into a folder now in the bin puts it into the file: a newer
    // step of the file's took the folder there, and its undo comes first.
    auto leavesFile = [&](const CTask* task, const UndoRecord& record, bool forward) {
        for (const TaskSnapshot& image : forward ? record.after_images : record.before_images)
            if (std::any_of(image.children.begin(), image.children.end(),
                            [&](const TaskPtr& child) { return child.get() == task; })) {
                const CTask* parent = image.GetTask();
                if (!forward && parent != nullptr && parent != bin && IsInRecycler(parent))
                    return !std::any_of(record.file_counts.begin(), record.file_counts.end(),
                                        [&](const FileChangeCount& count) { return count.file_node.get() == node; });
                return !inFile(parent);
            }
        return true;
    };
    auto intoFile = [&](const CTask* parent, const UndoRecord& record) {
        if (parent == nullptr || parent == root.get())
            return false;
        if (const CTask* file = StandsInTree(root.get(), parent) ? GetFileNode(parent) : nullptr;
            file != nullptr && file != bin)
            return file == node;
        return std::any_of(record.file_counts.begin(), record.file_counts.end(),
                           [&](const FileChangeCount& count) { return count.file_node.get() == node; });
    };
    auto theyDeleted = [&](const TaskSnapshot& image, const UndoRecord& record, bool forward) {
        if (event.deleted.empty())
            return false;
        // The file's own node takes its children back where it stands.
        if (const CTask* task = image.GetTask(); task != node) {
            if (!intoFile(image.parent, record))
                return false;
            if (!inFile(task) && event.deleted.count(image.data.id) != 0)
                return true;
        }
        // Gathered when first asked: most steps bring nothing back.
        std::unordered_map<const CTask*, GUID> given;
        bool gathered = false;
        auto deletedGiven = [&](const CTask* task) {
            if (!gathered) {
                gathered = true;
                for (const RenewedId& renewed : record.renewed_ids)
                    given.emplace(renewed.task.get(), forward ? renewed.after : renewed.before);
            }
            const auto found = given.find(task);
            return found != given.end() && event.deleted.count(found->second) != 0;
        };
        std::vector<const CTask*> pending;
        for (const TaskPtr& child : image.children)
            pending.push_back(child.get());
        while (!pending.empty()) {
            const CTask* task = pending.back();
            pending.pop_back();
            // What stands in the file stays there, with all below it; what
            // the merges took out of a folder leaves the steps' images of it.
            if (inFile(task) || removed.count(task) != 0)
                continue;
            if (event.deleted.count(task->id) != 0 || deletedGiven(task))
                return true;
            for (const TaskPtr& child : task->children)
                pending.push_back(child.get());
        }
        return false;
    };
    // The same for a task below a moved one, whose step keeps only its ids:
    // the task itself by the id the step gives it (those below it stand
    // below the moved task's image, which looks at them).
    auto theyDeletedBelow = [&](const RenewedId& renewed, const GUID& id, const UndoRecord& record) {
        return !event.deleted.empty() && event.deleted.count(id) != 0 && intoFile(renewed.parent, record) &&
               !inFile(renewed.task.get());
    };
    // A step of the redo history is put back the other way: by the images
    // from after and the ids the move gave.
    std::unordered_set<const UndoRecord*> redone;
    for (const UndoRecord& record : redo_list)
        redone.insert(&record);
    auto dropsStep = [&](const UndoRecord& record, bool forward) {
        for (size_t i = 0; i < record.before_images.size(); ++i) {
            const TaskSnapshot& was = record.before_images[i];
            const TaskSnapshot* is = i < record.after_images.size() ? &record.after_images[i] : nullptr;
            // What the step brings back is what it puts back: an undo
            // the images from before, a redo those from after.
            const TaskSnapshot* restored = forward ? is : &was;
            if (touched(was.GetTask()) || gone(was.parent) || clashes(was.data.id, was.GetTask()) ||
                (restored != nullptr && theyDeleted(*restored, record, forward)))
                return true;
            if (is == nullptr)
                continue;
            if (gone(is->parent) || clashes(is->data.id, is->GetTask()))
                return true;
            for (CTask* child : ChildrenChanged(was, *is))
                if (touched(child) || clashes(child->id, child) ||
                    (leavesFile(child, record, forward) && holdsTheirs(child, record, forward)))
                    return true;
        }
        // A task below a moved one counts as an image of it would: by
        // the id the step gives it back, and by the one it gives it again.
        for (const RenewedId& renewed : record.renewed_ids)
            if (touched(renewed.task.get()) || gone(renewed.parent) ||
                clashes(renewed.before, renewed.task.get()) || clashes(renewed.after, renewed.task.get()) ||
                theyDeletedBelow(renewed, forward ? renewed.after : renewed.before, record))
                return true;
        return false;
    };
    const size_t dropped = DropHistorySteps(
        [&](const UndoRecord& record) {
            const bool forward = redone.count(&record) != 0;
            if (dropsStep(record, forward))
                return true;
            // Kept: where its undo puts a task is where the older steps find
            // it (a task it leaves where it stands needs no note, unless a
            // newer step's undo moves it first).
            if (!forward)
                for (const TaskSnapshot& image : record.before_images) {
                    const CTask* folder = image.GetTask();
                    if (folder == nullptr)
                        continue;
                    for (const TaskPtr& child : image.children)
                        if (child->parent != folder || undoneInto.count(child.get()) != 0)
                            undoneInto[child.get()] = folder;
                }
            return false;
        },
        true);
    // The steps that stay keep what the merges added to a folder and took
    // from it.
    if (!folders.empty())
        for (std::deque<UndoRecord>* history : {&undo_list, &redo_list})
            for (UndoRecord& record : *history)
                for (std::vector<TaskSnapshot>* images : {&record.before_images, &record.after_images})
                    for (TaskSnapshot& image : *images)
                        if (const auto folder = folders.find(image.GetTask()); folder != folders.end())
                            RebaseChildren(image.children, folder->second.was, folder->second.is);
    if (dropped > 0) {
        if (OpenFileRecord* own = OwnRecord(node))
            own->dropped_steps_untold += dropped;
        if (app::logfile* log = DocumentLog())
            log->write("a merge dropped %zu undo or redo step(s)", dropped);
    }
}

void CVornDoc::KeepGenerationInHistory(CTask* folder, const std::vector<TaskPtr>& was, bool owned)
{
    // A change under way that owns the generation (a rule added or edited:
    // it holds the folder) takes back, at its undo, what the generation did
    // since the folder was noted: the older steps keep only what it did
    // before, as the image holds it. A change under way that does not own
    // it (an edit of the folder when the day check came) keeps it as the
    // steps do, so that its undo takes back the user's edit alone.
    const TaskSnapshot* noted = nullptr;
    if (owned)
        for (const TaskSnapshot& image : pending_change.before_images)
            if (image.GetTask() == folder) {
                noted = &image;
                break;
            }
    const std::vector<TaskPtr>& is = noted ? noted->children : folder->children;
    const std::vector<ReservationRule>& rules = noted ? noted->data.rules.view() : folder->rules.view();
    const auto keep = [&](UndoRecord& record) {
        for (std::vector<TaskSnapshot>* images : {&record.before_images, &record.after_images})
            for (TaskSnapshot& image : *images) {
                if (image.GetTask() != folder)
                    continue;
                RebaseChildren(image.children, was, is);
                for (size_t i = 0; i < image.data.rules.size(); ++i)
                    for (const ReservationRule& rule : rules)
                        if (rule.id == image.data.rules[i].id)
                            image.data.rules[i].next = rule.next;
            }
    };
    for (std::deque<UndoRecord>* history : {&undo_list, &redo_list})
        for (UndoRecord& record : *history)
            keep(record);
    if (!owned)
        keep(pending_change);
}

bool CVornDoc::RecycleForRoom(CTask* task)
{
    CTask* bin = GetRecycler();
    if (bin == nullptr)
        return false;
    const std::vector<TaskPtr> binWas = bin->children;
    // The move notes its tasks as any move does: that note is set aside,
    // and the change under way, if any, goes on as it was.
    UndoRecord underWay = std::exchange(pending_change, UndoRecord());
    const bool moved = MoveToRecycler(task);
    const UndoRecord noted = std::exchange(pending_change, std::move(underWay));
    if (!moved)
        return false;
    const auto inChange = [this](const CTask* t) {
        return std::any_of(pending_change.before_images.begin(), pending_change.before_images.end(),
                           [t](const TaskSnapshot& image) { return image.GetTask() == t; });
    };
    // Stamped and counted as at a commit; a task the change under way holds
    // is stamped at its own.
    for (const TaskSnapshot& image : noted.before_images)
        if (CTask* t = image.GetTask(); t->dirty && !inChange(t))
            t->Touch();
    for (CTask* file : TouchedFiles(*this, noted.before_images))
        CountFileChange(file);
    if (pending_change.before_images.empty())
        GetDocumentHost()->ResetTimerForSave(true);
    // Its working copies are known by its place in the bin.
    working_copies.Persist();
    // The steps and the change under way keep the task in the bin, under
    // the id it has there: an undo or redo of a step that names it (its
    // finish, an edit, the move that brought it to the folder) puts back
    // the rest of the step and leaves the task where it is. Its folder's
    // images lose it (KeepGenerationInHistory does so too), as does any
    // other folder's, so that it stands in one place only.
    const auto keep = [&](UndoRecord& record) {
        for (std::vector<TaskSnapshot>* images : {&record.before_images, &record.after_images})
            for (TaskSnapshot& image : *images) {
                if (image.GetTask() == task) {
                    image.parent = bin;
                    image.parent_handle = TaskPtr(bin);
                    image.data.id = task->id;
                }
                if (image.GetTask() == bin)
                    RebaseChildren(image.children, binWas, bin->children);
                else
                    std::erase_if(image.children, [task](const TaskPtr& child) { return child.get() == task; });
            }
        // A move of a folder it lay in renews its id no more.
        std::erase_if(record.renewed_ids, [task](const RenewedId& renewed) { return renewed.task.get() == task; });
    };
    for (std::deque<UndoRecord>* history : {&undo_list, &redo_list})
        for (UndoRecord& record : *history)
            keep(record);
    keep(pending_change);
    return true;
}

bool CVornDoc::TellDroppedSteps()
{
    std::wstring paths;
    for (auto& [node, record] : file_infos)
        if (std::exchange(record.dropped_steps_untold, 0) > 0 && node != nullptr)
            paths += L"\n(" + record.path + L")";
    if (paths.empty())
        return false;
    GetDocumentHost()->HideSplash();
    ShowSystemMessageBox(kProductName, kMergedStepsDroppedText + std::wstring(L"\n") + paths, MsgIcon::Information,
                         MsgButtons::Ok);
    return true;
}

bool CVornDoc::DropsRestrictedStep(bool forward)
{
    const std::deque<UndoRecord>& history = forward ? redo_list : undo_list;
    const UndoRecord* next = &history.front();
    bool restricted = false;
    for (const std::vector<TaskSnapshot>* images : {&next->before_images, &next->after_images})
        for (const TaskSnapshot& image : *images) {
            CTask* task = image.GetTask();
            restricted = restricted || (StandsInTree(root.get(), task) && IsTaskRestricted(task));
        }
    // A task whose id the step gives back or renews again (looked at in the
    // tree only when restricted: a folder's siblings are many).
    for (const RenewedId& renewed : next->renewed_ids) {
        CTask* task = renewed.task.get();
        restricted = restricted || (IsTaskRestricted(task) && StandsInTree(root.get(), task));
    }
    if (!restricted)
        return false;
    DropHistorySteps([next](const UndoRecord& record) { return &record == next; }, true);
    if (app::logfile* log = DocumentLog())
        log->write("an undo or redo step over a restricted task dropped");
    GetDocumentHost()->HideSplash();
    ShowSystemMessageBox(kProductName, kRestrictedStepDropped, MsgIcon::Information, MsgButtons::Ok);
    return true;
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
