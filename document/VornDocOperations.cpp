// CVornDoc: the structural task operations: new tasks with numbered names,
// copy and paste, moves beside and into folders, moves into the recycle bin,
// and attachments that follow tasks into another file.
#include "document/VornDoc.h"

#include "document/AttachmentCopy.h"
#include "document/AttachmentStore.h"
#include "document/DocumentHost.h"
#include "document/DocumentLog.h"
#include "document/TaskOrder.h"
#include "document/TrailingNumber.h"
#include "foundation/app/SystemInfo.h"
#include "foundation/app/UiServices.h"
#include "foundation/app/VornApp.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Numbers.h"
#include "foundation/text/TextHelpers.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

const wchar_t kDefaultTaskName[] = L"新しいタスク";
// The most recently changed children whose names decide whether a new task
// continues their numbering.
constexpr size_t kNumberingWindow = 5;
// Numbered name forms a new task tries before it takes its base name anyway.
constexpr int kNameCandidateLimit = 2001;

bool IsFolderNode(const CTask* task) { return task->folder || task->GetNodeKind() != TaskNodeKind::Task; }

bool HasPendingImage(const UndoRecord& pending, const CTask* task)
{
    for (const TaskSnapshot& image : pending.before_images)
        if (image.GetTask() == task)
            return true;
    return false;
}

// The name a new untitled task in the folder continues, when its most
// recently changed children show a numbering: at least two of the five
// newest share the newest one's name apart from its number, and some child
// with that name carries a number. Then the text around the number, the next
// number and its width.
bool FindSiblingNumbering(const CTask* folder, std::wstring& prefix, std::wstring& suffix, int64_t& next, int& width)
{
    std::vector<TaskPtr> children = folder->children;
    SortTasksByModified(children);
    std::wstring stem;
    RemoveTrailingNumber(children.front()->name, stem);

    bool numbered = false;
    int64_t highest = 0;
    int highestWidth = 1;
    size_t recentMatches = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        const std::wstring& name = children[i]->name;
        std::wstring childStem;
        RemoveTrailingNumber(name, childStem);
        if (childStem != stem)
            continue;
        if (i < kNumberingWindow)
            ++recentMatches;
        int64_t value = 0;
        int digits = 0;
        if (ParseTrailingNumber(name, value, digits) && (!numbered || value > highest)) {
            numbered = true;
            highest = value;
            highestWidth = digits;
        }
    }
    if (!numbered || recentMatches < 2)
        return false;
    SplitAtTrailingNumber(children.front()->name, prefix, suffix);
    next = highest + 1;
    width = highestWidth;
    return true;
}

// Whether a path of the bin file's record names a task file whose store
// may be read: as the program writes it, absolute, without an empty, "."
// or ".." component, and of a task file (".xhc5", ".xhc"). The bin file is
// read back from disk; a path of another form leads elsewhere than the
// task file the task came from.
bool IsStoreRecordPath(const std::wstring& path)
{
    if (path.size() < 2 || path.front() != L'/' || path.back() == L'/')
        return false;
    size_t at = 1;
    while (at <= path.size()) {
        size_t next = path.find(L'/', at);
        if (next == std::wstring::npos)
            next = path.size();
        const std::wstring_view part(path.data() + at, next - at);
        if (part.empty() || part == L"." || part == L"..")
            return false;
        at = next + 1;
    }
    const std::wstring ext = GetPathExt(path);
    return EqualsNoCaseAscii(ext, L".xhc5") || EqualsNoCaseAscii(ext, L".xhc");
}

} // namespace

TaskRef CVornDoc::GetTaskRef(const CTask* task) const
{
    TaskRef ref;
    if (!task)
        return ref;
    ref.task_id = task->id;
    if (task == root.get())
        ref.file_id = task->id;
    else if (const CTask* file = GetFileNode(task))
        ref.file_id = file->id;
    return ref;
}

CTask* CVornDoc::GetInsertParent(CTask* task) const
{
    if (!task)
        return root.get();
    if (IsFolderNode(task))
        return task;
    return task->parent;
}

TaskPtr CVornDoc::NewTask(CTask* task, const std::wstring* name)
{
    CTask* parent = GetInsertParent(task);
    if (!parent)
        return {};
    // The rights and the size limit hold here too, not only in the tests
    // that enable the commands: a file that is read-only (and the bin, whose
    // tasks are all read-only) takes no new task, nor does a folder
    // restricted to others.
    if (parent != root.get() && (IsFileReadOnly(parent) || FolderRestriction(parent)))
        return {};
    if (parent->children.size() >= kChildLimit)
        return {};

    const std::wstring base = name ? *name : std::wstring(kDefaultTaskName);
    std::wstring prefix = base;
    std::wstring suffix;
    int64_t number = 0;
    int width = 1;
    std::wstring candidate = base;
    if (!name && IsFolderNode(parent) && !parent->children.empty() &&
        FindSiblingNumbering(parent, prefix, suffix, number, width))
        candidate = prefix + FormatPaddedNumber(number, width) + suffix;

    bool free = false;
    for (int attempt = 0; attempt < kNameCandidateLimit; ++attempt) {
        if (!parent->FindChildByName(candidate)) {
            free = true;
            break;
        }
        ++number;
        candidate = prefix + FormatPaddedNumber(number, width) + suffix;
    }
    if (!free)
        candidate = base;

    // After the parent itself means first; after an ordinary task, right
    // behind it; with no task, last under the root.
    TaskPtr created = CTask::Create(parent, task);
    created->name = candidate;
    created->dirty = true;
    // A new top-level node may stand behind the bin, which keeps its place;
    // a task below a file only needs its own identity: an import of many
    // rows must not walk every task of every open file for each.
    if (parent == root.get())
        PlaceRecycler();
    else
        created->EnsureIdentity();
    return created;
}

bool CVornDoc::Copy() { return CopyTasks(selection); }

bool CVornDoc::CopyTasks(const std::vector<CTask*>& tasks)
{
    scratch_pad.tasks.reset();
    if (tasks.empty())
        return false;
    // Where the stored files lie now: after a cut the tasks are in the bin,
    // and their file may close before the paste.
    scratch_pad.attachment_sources.clear();
    for (CTask* selected : tasks)
        CollectAttachmentSources(selected, scratch_pad.attachment_sources);
    scratch_pad.source_file_id = GetFileInfo(tasks.front()).id;
    scratch_pad.tasks = CTask::Create();
    // The selection holds the tasks in the order they were picked (a range
    // picked from its far end first); the pad and the clipboard take them in
    // the order the list shows them.
    std::vector<CTask*> ordered = tasks;
    SortTasksByTreeOrder(ordered);
    // An edit in a working copy goes with a task that is cut and pasted.
    working_copies.TasksCopied(ordered);
    std::wstring names;
    for (CTask* selected : ordered) {
        TaskPtr copy = CTask::Create(scratch_pad.tasks.get(), nullptr, selected->GetNodeKind());
        copy->CopyTree(*selected);
        if (!names.empty())
            names += L"\n";
        names += selected->name;
    }
    if (!names.empty())
        GetDocumentHost()->CopyTextToClipboard(names);
    return true;
}

bool CVornDoc::Paste()
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::Paste");
    if (!CanPaste())
        return false;
    CTask* target = selection.front();
    const std::vector<TaskPtr> copies = scratch_pad.tasks->children;
    // Every pasted task must fit, or none is pasted: a paste that stopped at
    // the folder's limit would leave half of it behind.
    CTask* parent = GetInsertParent(target);
    if (parent->children.size() + copies.size() > kChildLimit || FolderRestriction(parent))
        return false;

    const GUID targetFileId = GetFileInfo(target).id;
    const bool otherFile = scratch_pad.source_file_id != targetFileId;
    bool first = true;
    PasteIds ids;
    for (auto it = copies.rbegin(); it != copies.rend(); ++it) {
        // Every new task takes the same place, so the last copy made first
        // ends up behind the others: the pad's order.
        TaskPtr pasted = NewTask(target);
        if (!pasted)
            return !first;
        if (otherFile)
            attachment_sources = scratch_pad.attachment_sources;
        pasted->CopyTree(**it);
        working_copies.TaskPasted(pasted.get());
        RenewPastedIds(pasted.get(), ids);
        if (otherFile)
            CopyAttachmentsFromSource(pasted.get());
        if (first) {
            OpenParent(pasted.get());
            first = false;
        }
    }
    return true;
}

bool CVornDoc::MoveTask(CTask* target, int offset, CTask* task)
{
    if (!target || !task || target == task)
        return false;
    CTask* old = task->parent;
    CTask* receiver = offset != 0 ? target->parent : target;
    if (!receiver || !old)
        return false;
    // No cycles: neither the receiving folder nor the target may lie in the
    // moved subtree.
    if (receiver == task || receiver->IsDescendantOf(task) || target->IsDescendantOf(task))
        return false;
    const bool topLevel = IsFileNode(task);
    if (offset != 0) {
        // Top-level nodes are ordered among themselves only: an ordinary
        // task never becomes one, and a file node never goes into a folder.
        if ((receiver == root.get()) != topLevel)
            return false;
    } else if (topLevel || !IsFolderNode(target)) {
        return false;
    }
    if (!topLevel) {
        // Tasks in the bin are read-only, yet they may leave it; the bin
        // takes what is deleted although its tasks are read-only.
        if (!IsInRecycler(task) && IsTaskReadOnly(task))
            return false;
        if (!IsInRecycler(receiver) && IsFileReadOnly(receiver))
            return false;
        // An owner restriction of the task, of the folders it leaves and
        // enters, or of a task below it that would take new ids.
        if (MoveRestriction(target, offset, task))
            return false;
    }

    // A move onto the task's own place changes nothing: nothing is noted,
    // so no step is recorded and no task takes a new version.
    if (MoveLeavesInPlace(task, target, offset))
        return true;

    CTask* oldFile = GetFileNode(old);
    CTask* newFile = receiver == root.get() ? nullptr : GetFileNode(receiver);
    const bool acrossFiles = !topLevel && oldFile != newFile && !IsInRecycler(receiver);
    if (acrossFiles)
        BuildAttachmentSources(task);

    for (CTask* noted : {old, receiver, task})
        if (!HasPendingImage(pending_change, noted))
            NoteTaskChange(noted);
    // A move out of its folder gives the task and every task below it new
    // ids (RenewMovedIds). An undo must give each of them back the id its
    // file and other programs know it by, and a redo the one the move gave:
    // a task below keeps its present id in the step (the id at the commit
    // is added then), not an image, as nothing else of it changes. One
    // whose attachments a move into another file stores anew keeps an
    // image, which puts its records back too. A task the change already
    // noted keeps what it noted first.
    if (!topLevel && old != receiver && !task->children.empty()) {
        std::unordered_set<const CTask*> noted;
        for (const TaskSnapshot& image : pending_change.before_images)
            noted.insert(image.GetTask());
        for (const RenewedId& renewed : pending_change.renewed_ids)
            noted.insert(renewed.task.get());
        std::vector<CTask*> below;
        task->CollectTasks(below, false);
        for (CTask* t : below) {
            if (!noted.insert(t).second)
                continue;
            if (acrossFiles && !t->attachments.empty()) {
                NoteTaskChange(t);
                continue;
            }
            NoteReadVersion(t);
            pending_change.renewed_ids.push_back(RenewedId{TaskPtr(t), t->parent, t->id, GUID_NULL});
        }
    }

    CTask::RemoveChild(task, old);
    // The receiving folder's children are keyed in their present order, so
    // a folder whose keys a sort or a merge left behind keeps its order.
    int32_t key = 0;
    for (const TaskPtr& child : receiver->children) {
        child->order_key = key;
        key += 10;
    }
    task->order_key = offset != 0 ? target->order_key + offset : -1;
    CTask::InsertChild(task, nullptr, receiver);
    SortTaskListByOrder(receiver->children);
    key = 0;
    for (const TaskPtr& child : receiver->children)
        child->order_key = key++;

    if (topLevel) {
        task->dirty = false;
        OnTopTaskMoved(task);
        return true;
    }
    if (acrossFiles)
        CopyAttachmentsFromSource(task);
    if (old == receiver)
        return true;
    task->RecordDeletion(GetFileInfo(oldFile), DateValue::Now());
    RenewMovedIds(task, oldFile);
    return true;
}

void CVornDoc::RenewMovedIds(CTask* task, const CTask* from)
{
    std::vector<CTask*> tasks;
    task->CollectTasks(tasks, false);
    std::vector<GUID> before;
    before.reserve(tasks.size());
    for (const CTask* t : tasks)
        before.push_back(t->id);
    task->RenewIds();
    OpenFileRecord* left = from != nullptr ? OwnRecord(from) : nullptr;
    OpenFileRecord* reached = OwnRecord(GetFileNode(task));
    for (size_t i = 0; i < tasks.size(); ++i) {
        // A file whose disk holds the task under an older id still does:
        // it knows the task by its new id too (an undo may give it back
        // one it had, a redo one it had later).
        bool known = false;
        for (auto& [node, record] : file_infos) {
            const auto moved = record.disk_ids.find(before[i]);
            if (moved == record.disk_ids.end())
                continue;
            record.disk_ids[tasks[i]->id] = moved->second;
            known = known || &record == left;
        }
        // The file it left may hold it under the id it had there, unless
        // a move brought it there under that id after the file's last save.
        if (left != nullptr && !known && left->moved_in.count(before[i]) == 0)
            left->disk_ids[tasks[i]->id] = before[i];
        if (reached != nullptr)
            reached->moved_in.insert(tasks[i]->id);
    }
}

void CVornDoc::NoteIdsGivenBack(const std::vector<IdBeforeStep>& before)
{
    for (const IdBeforeStep& step : before) {
        const GUID now = step.task->id;
        if (now == step.id)
            continue;
        // A file whose disk holds the task under an id it had before still
        // does.
        bool known = false;
        for (auto& [node, record] : file_infos) {
            const auto moved = record.disk_ids.find(step.id);
            if (moved == record.disk_ids.end())
                continue;
            known = known || node == step.file;
            if (moved->second == now)
                continue;
            record.disk_ids[now] = moved->second;
            const auto kept = record.disk_attachments.find(step.id);
            if (kept != record.disk_attachments.end())
                record.disk_attachments[now] = kept->second;
            else
                record.disk_attachments.erase(now);
        }
        if (known || step.file == nullptr || !FileOnDiskMayHold(step.file, step.id))
            continue;
        // The file it stood in holds it under the id it had there, with
        // the attachments it had there.
        OpenFileRecord* left = OwnRecord(step.file);
        if (left == nullptr)
            continue;
        left->disk_ids[now] = step.id;
        left->disk_attachments[now] = step.attachments;
    }
}

bool CVornDoc::FileOnDiskMayHold(const CTask* node, const GUID& id) const
{
    const auto record = file_infos.find(node);
    return node != nullptr && record != file_infos.end() && record->second.HeldOnDisk(id) &&
           record->second.moved_in.count(id) == 0;
}

void CVornDoc::RenewPastedIds(CTask* pasted, PasteIds& ids)
{
    std::vector<CTask*> tasks;
    pasted->CollectTasks(tasks, false);
    std::vector<GUID> before;
    before.reserve(tasks.size());
    for (const CTask* t : tasks)
        before.push_back(t->id);
    pasted->RenewIds();
    if (!ids.gathered) {
        ids.gathered = true;
        bool noted = false;
        for (const auto& [node, record] : file_infos)
            noted = noted || !record.disk_ids.empty();
        // Nothing to look up when no move is unsaved.
        if (noted && root) {
            const CTask* bin = GetRecycler();
            for (const TaskPtr& file : root->children) {
                if (file.get() == bin)
                    continue;
                const auto record = file_infos.find(file.get());
                const OpenFileRecord* own = record != file_infos.end() ? &record->second : nullptr;
                std::vector<CTask*> all;
                file->CollectTasks(all, false);
                for (const CTask* task : all)
                    ids.standing[task->id].push_back(own);
            }
            // A task that stands in a file is no task cut, whatever id its
            // disk holds it under: a copy of it pasted is a task of its own.
            for (auto& [node, record] : file_infos)
                for (const auto& [now, onDisk] : record.disk_ids) {
                    if (ids.standing.count(now) != 0)
                        continue;
                    ids.held[now].emplace_back(&record, onDisk);
                    ids.held[onDisk].emplace_back(&record, onDisk);
                }
        }
    }
    if (ids.held.empty())
        return;
    for (size_t i = 0; i < tasks.size(); ++i) {
        // The task cut: the files whose disk holds it under the id it was
        // copied with, or under the one it had before moves gave it that.
        const auto found = ids.held.find(before[i]);
        if (found == ids.held.end())
            continue;
        // A copy of a task that still stands in the file it was copied
        // from, or in such a file, is a task of its own. A task of another
        // file under the same id (a file saved as another and opened again
        // holds its tasks under the ids of the new one) is another task:
        // the one cut is still that file's.
        const auto standing = ids.standing.find(before[i]);
        if (standing != ids.standing.end() &&
            std::any_of(standing->second.begin(), standing->second.end(), [this](const OpenFileRecord* record) {
                return record != nullptr && record->id == scratch_pad.source_file_id;
            }))
            continue;
        for (const auto& [record, onDisk] : found->second) {
            if (standing != ids.standing.end() &&
                std::find(standing->second.begin(), standing->second.end(), record) != standing->second.end())
                continue;
            record->disk_ids[tasks[i]->id] = onDisk;
        }
    }
}

std::vector<GUID> CVornDoc::EarlierAttachmentIds(const GUID& id) const
{
    std::vector<GUID> earlier;
    GUID now = id;
    // Each store anew gives a new id, so the chain ends; the bound keeps a
    // damaged one from looping.
    for (size_t step = 0; step < 64; ++step) {
        bool found = false;
        for (const auto& entry : file_infos) {
            const auto from = entry.second.stored_from.find(now);
            if (from == entry.second.stored_from.end())
                continue;
            now = from->second;
            earlier.push_back(now);
            found = true;
            break;
        }
        if (!found)
            break;
    }
    return earlier;
}

std::vector<GUID> CVornDoc::DiskAttachmentIdsOf(const CTask* node, const GUID& id) const
{
    const auto record = file_infos.find(node);
    if (node == nullptr || record == file_infos.end())
        return {};
    const auto kept = record->second.disk_attachments.find(id);
    return kept != record->second.disk_attachments.end() ? kept->second : std::vector<GUID>{};
}

std::vector<std::pair<const CTask*, GUID>> CVornDoc::SavedIdsOf(const CTask* task) const
{
    std::vector<std::pair<const CTask*, GUID>> held;
    if (task == nullptr)
        return held;
    for (const auto& [node, record] : file_infos) {
        const auto moved = record.disk_ids.find(task->id);
        if (node != nullptr && moved != record.disk_ids.end())
            held.emplace_back(node, moved->second);
    }
    return held;
}

void CVornDoc::OnTopTaskMoved(CTask* node)
{
    (void)node;
    ScopeTrace trace(DocumentLog(), "CVornDoc::OnTopTaskMoved");
    CTask* bin = GetRecycler();
    if (!bin || root->children.size() <= 1)
        return;
    CVornApp* app = GetVornApp();
    if (!app)
        return;
    app->GetProfile().SetText(keys::RecyclerTop, bin->GetNextSibling() ? L"true" : L"false");
}

bool CVornDoc::MoveToRecycler(CTask* task)
{
    CTask* bin = GetRecycler();
    if (!bin || !task || IsFileNode(task) || IsInRecycler(task) || !GetFileNode(task))
        return false;
    // A read-only task stays where it is, whatever enabled the command; so
    // does a folder that holds a restricted task, and a task whose folder
    // is restricted.
    if (IsTaskReadOnly(task) || RemovalRestriction(task))
        return false;
    OpenFileInfo& record = GetFileInfo(task);
    // The deletion is recorded with the ids the task has in its file; should
    // the move still be refused, the record is put back as it was.
    const std::map<GUID, DateValue> deletions = record.deletions;
    const std::wstring file = record.path;
    task->RecordDeletion(record, DateValue::Now());
    if (!MoveTask(bin, 0, task)) {
        record.deletions = deletions;
        return false;
    }
    // The bin on disk never held the ids the move just gave.
    RenewMovedIds(task, nullptr);
    // The stored files stay where they are, in the store of the file the
    // task came from: the bin notes that file for each attachment, so that
    // the task takes them along when it leaves the bin, also in a later run.
    auto binRecord = file_infos.find(bin);
    if (!file.empty() && binRecord != file_infos.end()) {
        std::vector<CTask*> tasks;
        task->CollectTasks(tasks, false);
        for (const CTask* t : tasks)
            for (const AttachmentInfo& attachment : t->attachments)
                binRecord->second.attachment_stores[attachment.id] = file;
    }
    return true;
}

bool CVornDoc::MoveSelectionToRecycler()
{
    if (!CanDeleteSelection())
        return false;
    // The selection may change under the moves; work on a copy.
    const std::vector<CTask*> tasks = selection;
    bool moved = false;
    for (CTask* task : tasks)
        moved = MoveToRecycler(task) || moved;
    return moved;
}

std::wstring CVornDoc::StoredSourcePath(CTask* task, const AttachmentInfo& attachment)
{
    if (!attachment_copy)
        return {};
    if (!IsInRecycler(task))
        return attachment_copy->StoredPath(task, attachment);
    // The bin's own store is never filled: a deleted task's stored files lie
    // in the store of the file it came from.
    CTask* bin = GetRecycler();
    auto record = bin ? file_infos.find(bin) : file_infos.end();
    if (record == file_infos.end())
        return {};
    auto file = record->second.attachment_stores.find(attachment.id);
    if (file == record->second.attachment_stores.end() || !IsStoreRecordPath(file->second))
        return {};
    return attachment_copy->StoredPathInFile(file->second, attachment);
}

void CVornDoc::BuildAttachmentSources(CTask* task)
{
    attachment_sources.clear();
    CollectAttachmentSources(task, attachment_sources);
}

void CVornDoc::CollectAttachmentSources(CTask* task, std::map<GUID, std::wstring>& sources)
{
    if (!task)
        return;
    std::vector<CTask*> pending{task};
    std::vector<CTask*> order;
    while (!pending.empty()) {
        CTask* node = pending.back();
        pending.pop_back();
        order.push_back(node);
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
            pending.push_back(it->get());
    }
    for (CTask* node : order) {
        for (const AttachmentInfo& attachment : node->attachments) {
            const std::wstring path = StoredSourcePath(node, attachment);
            if (!path.empty())
                sources.emplace(attachment.id, path);
        }
    }
}

void CVornDoc::CopyAttachmentsFromSource(CTask* task)
{
    // Even without sources the walk runs: a record that cannot be stored
    // again would name a file the receiving file's store does not hold, so
    // it goes like one whose stored file is missing.
    if (!task)
        return;
    std::map<GUID, AttachmentInfo> stored;
    // The attachments that could not come along, each with why.
    std::vector<std::wstring> dropped;
    std::vector<CTask*> pending{task};
    while (!pending.empty()) {
        CTask* node = pending.back();
        pending.pop_back();
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
            pending.push_back(it->get());
        if (node->attachments.empty())
            continue;

        const std::vector<AttachmentInfo> records = node->attachments;
        node->attachments.clear();
        // The records that come back are those the receiving file can hold:
        // a saved file outside the bin, fewer than kAttachmentLimit per task.
        // The selection plays no part, so a move of several tasks keeps the
        // attachments of each.
        const bool canHold = !IsInRecycler(node) && !GetFileInfo(node).path.empty();
        for (const AttachmentInfo& attachment : records) {
            if (!canHold) {
                dropped.push_back(attachment.name + L"（移動先のファイルが保存されていません）");
                continue;
            }
            if (node->attachments.size() >= kAttachmentLimit) {
                dropped.push_back(attachment.name + L"（添付ファイルの数が上限に達しています）");
                continue;
            }
            auto known = stored.find(attachment.id);
            if (known != stored.end()) {
                node->AddAttachment(known->second);
                working_copies.AttachmentStoredAnew(node, attachment, known->second);
                if (OpenFileRecord* own = OwnRecord(GetFileNode(node)))
                    own->stored_from[known->second.id] = attachment.id;
                continue;
            }
            // The receiving store already holds this very attachment (ids
            // are never reused for other content): a task back in the file
            // its stored files never left keeps its record.
            const std::wstring here = attachment_copy ? attachment_copy->StoredPath(node, attachment) : std::wstring();
            if (!here.empty() && FileExists(here)) {
                stored.emplace(attachment.id, attachment);
                node->AddAttachment(attachment);
                continue;
            }
            auto source = attachment_sources.find(attachment.id);
            if (source == attachment_sources.end() || !attachment_copy || !FileExists(source->second)) {
                dropped.push_back(attachment.name + L"（保存されていたファイルが見つかりません）");
                continue;
            }
            AttachmentInfo record;
            const int code = attachment_copy->Store(node, source->second, record);
            if (code == kAttachLinkRefused) {
                // A link in the store may lead to any file of the user's:
                // nothing is read through it.
                dropped.push_back(attachment.name +
                                  L"（保存されていたファイルまたはそのフォルダがシンボリックリンクのため、読み込みませんでし"
                                  L"た）");
                continue;
            }
            if (code != 0) {
                // Its own error box has told why.
                attachment_copy->ShowError(code, source->second);
                continue;
            }
            stored.emplace(attachment.id, record);
            node->AddAttachment(record);
            working_copies.AttachmentStoredAnew(node, attachment, record);
            if (OpenFileRecord* own = OwnRecord(GetFileNode(node)))
                own->stored_from[record.id] = attachment.id;
        }
        node->dirty = false;
    }
    attachment_sources.clear();
    if (dropped.empty())
        return;
    constexpr size_t kNamesShown = 10;
    std::wstring names;
    for (size_t i = 0; i < dropped.size() && i < kNamesShown; ++i)
        names += L"\n  " + dropped[i];
    if (dropped.size() > kNamesShown)
        names += WFormat(L"\n  ほか%d件", static_cast<int>(dropped.size() - kNamesShown));
    GetDocumentHost()->HideSplash();
    ShowSystemMessageBox(kProductName, L"次の添付ファイルはタスクに付けられませんでした。" + names,
                         MsgIcon::Warning, MsgButtons::Ok);
}
