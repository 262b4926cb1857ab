// CVornDoc: the selection, the read-only rules and the look-ups that find a
// task again from its ids.
#include "document/VornDoc.h"

#include "document/DocumentHost.h"
#include "foundation/app/UiServices.h"
#include "foundation/base/Clock.h"
#include "foundation/io/Paths.h"
#include "foundation/text/TextHelpers.h"
#include "model/UserNameList.h"

#include <algorithm>
#include <unordered_set>

namespace {

// Walks of the whole list of tasks stop after this many steps.
constexpr size_t kNextFileWalkLimit = 16777215;

// UpdateReadOnlyFileFlag shows this once per document: files of the old format open read-only, and
// Save As converts them.
const wchar_t kOldFormatText[] =
    L"Vorn Ver3 形式のファイル\n古い形式のファイルは読み取り専用で開かれます。\n\n"
    L"[名前を付けて保存]を使用すると、新しいファイル形式に変換することが出来ます。";

// Appends in pre-order, a task before its children and siblings in list order, without clearing
// `out`; GetTaskCache therefore gathers several files into one list by calling it once per file.
void CollectTree(CTask* node, std::vector<CTask*>& out)
{
    out.push_back(node);
    for (const TaskPtr& child : node->children)
        CollectTree(child.get(), out);
}

} // namespace

// The result is that of OpenParent, not whether the task got selected: false also comes back for a
// null task, one selected already, or one that may not join the selection. In the last two cases
// the current file may still have changed.
bool CVornDoc::SelectTask(CTask* task)
{
    if (!task)
        return false;
    CTask* file = GetFileNode(task);
    if (file != current_file) {
        DocumentHost* host = GetDocumentHost();
        current_file = file;
        OpenFileInfo& record = GetFileInfo(file);
        record.activated_tick = static_cast<uint32_t>(TickCountMs());
        if (!record.path.empty()) {
            // Called here for its one-time notice about .xhc files; the flag it sets is replaced
            // below by the fuller answer of IsTaskReadOnly.
            UpdateReadOnlyFileFlag(record);
            title_ = GetPathFileName(record.path);
            path_name_ = record.path;
            // Going to a file is a use of it; the start's own choice of the
            // current file among those it opened again is not.
            if (!startup_open_active)
                host->AddRecentFile(record.path);
        } else {
            path_name_.clear();
            title_ = file ? file->name : std::wstring();
        }
        current_file_read_only = IsTaskReadOnly(file);
        // Modified means that the change counter differs from its value at the last save. The
        // recycle bin never counts as modified.
        SetModifiedFlag(!IsInRecycler(file) && record.changes != record.saved_changes);
        if (host->HasMainWindow())
            host->RepaintMainWindow();
    }
    if (IsSelected(task))
        return false;
    // All selected tasks share one parent. ReverseEx relies on this when it takes the parent of
    // the first one for all of them.
    for (const CTask* selected : selection)
        if (selected->parent != task->parent)
            return false;
    selection.push_back(task);
    ++selection_version;
    const bool opened = OpenParent(task);
    if (opened)
        ResetTaskCache();
    return opened;
}

// The first selected task wins; with nothing selected, the file named by the title stands in,
// since ClearSelection empties the selection but leaves the title naming a file.
CTask* CVornDoc::FileCommandTask()
{
    if (!selection.empty())
        return selection.front();
    CTask* named = GetDocumentHost()->FileNamedByTitle();
    // Only an open task file's node: the host names nothing else, and the
    // recycle bin is no file to act on.
    return CheckFileInfo(named) && named != GetRecycler() ? named : nullptr;
}

// A file without a path is called by its node's present name, so a rename shows at once; otherwise
// the stored title is used, also after current_file has been cleared.
std::wstring CVornDoc::GetTitle() const
{
    if (current_file != nullptr) {
        const auto record = file_infos.find(current_file);
        if (record != file_infos.end() && record->second.path.empty())
            return current_file->name;
    }
    return title_;
}

// Gives candidates in order of preference: the later siblings, the earlier ones from nearest to
// farthest, then the parent. With siblings A B C D E, task C and C and D leaving, the result is E,
// B, A, parent.
std::vector<CTask*> CVornDoc::GetSelectionStandIns(const CTask* task, const std::vector<CTask*>& leaving) const
{
    std::vector<CTask*> standIns;
    if (task == nullptr || task->parent == nullptr)
        return standIns;
    const std::vector<TaskPtr>& siblings = task->parent->children;
    const auto at = std::find_if(siblings.begin(), siblings.end(),
                                 [task](const TaskPtr& sibling) { return sibling.get() == task; });
    // A set: a folder of many tasks with many of them leaving is looked
    // through once.
    const std::unordered_set<const CTask*> gone(leaving.begin(), leaving.end());
    const auto stays = [&gone](const CTask* sibling) { return gone.count(sibling) == 0; };
    if (at != siblings.end()) {
        for (auto next = at + 1; next != siblings.end(); ++next)
            if (stays(next->get()))
                standIns.push_back(next->get());
        // The iterator steps back before it is read, so the task itself is not offered and the
        // first sibling still is.
        for (auto previous = at; previous != siblings.begin();)
            if (stays((--previous)->get()))
                standIns.push_back(previous->get());
    }
    standIns.push_back(task->parent);
    return standIns;
}

// Leaves current_file and the title as they are, even when the last selected task goes.
bool CVornDoc::RemoveSelectedTask(CTask* task)
{
    auto it = std::find(selection.begin(), selection.end(), task);
    if (it == selection.end())
        return false;
    selection.erase(it);
    ++selection_version;
    return true;
}

void CVornDoc::ClearSelection()
{
    if (!selection.empty())
        ++selection_version;
    // The title goes on naming the file as it is called now.
    title_ = GetTitle();
    current_file = nullptr;
    selection.clear();
}

// Drops the pointers to tasks that a merge took out, from the selection and from modified_tasks,
// so that neither list goes on naming them.
void CVornDoc::ForgetTasksMergedAway(const FileEvent& event)
{
    std::unordered_set<const CTask*> removed;
    for (const MergedTask& merged : event.tasks)
        if (merged.removed && merged.task)
            removed.insert(merged.task.get());
    if (removed.empty())
        return;
    // Climbs the parent links, so a task below a removed folder counts as gone although only the
    // folder is listed as removed.
    const auto gone = [&removed](const CTask* task) {
        for (const CTask* at = task; at != nullptr; at = at->parent)
            if (removed.count(at) != 0)
                return true;
        return false;
    };
    if (std::erase_if(selection, gone) > 0)
        ++selection_version;
    std::erase_if(modified_tasks, gone);
}

bool CVornDoc::IsSelected(const CTask* task) const
{
    // A null task asks whether anything is selected at all.
    if (!task)
        return !selection.empty();
    return std::find(selection.begin(), selection.end(), task) != selection.end();
}

// ---- read-only rules ------------------------------------------------------------------------

bool CVornDoc::IsTaskReadOnly(const CTask* task)
{
    // Null counts as read-only, so callers may pass a look-up's result without testing it first.
    if (!task)
        return true;
    if (IsInRecycler(task))
        return true;
    if (!GetFileInfo(task).writable)
        return true;
    const UserNameList* user = GetCurrentUserNames();
    // Climbs from the task to its file node. kOwnerNone ends the climb and allows the edit
    // whatever the folders above say, while a restricting list that admits the user does not end
    // it: a folder higher up can still refuse.
    for (const CTask* node = task; node && node != root.get(); node = node->parent) {
        const UserNameList& owners = node->owners;
        if (owners.owner_mode == kOwnerNone)
            return false;
        // A restricting list without names restricts nobody; one with names refuses when there is
        // no current user.
        if (owners.owner_mode == kOwnerRestrictEdit && !owners.names.empty() &&
            !(user && PrivilegeOverlaps(owners, *user)))
            return true;
        // The file node is the last whose owners count; the root has no say.
        if (node->parent == root.get())
            break;
    }
    return false;
}

bool CVornDoc::IsFileReadOnly(const CTask* task) { return IsTaskReadOnly(GetFileNode(task)); }

bool CVornDoc::IsTaskRestricted(const CTask* task)
{
    // What is left of the read-only rule once the file and the bin allow
    // the edit: an owner list.
    return task && !IsInRecycler(task) && GetFileInfo(task).writable && IsTaskReadOnly(task);
}

bool CVornDoc::UpdateReadOnlyFileFlag(const OpenFileInfo& record)
{
    current_file_read_only = EqualsNoCaseAscii(GetPathExt(record.path), L".xhc");
    if (current_file_read_only && !old_format_told_) {
        // Set before the box opens, so that coming here again while it is up does not show it
        // twice.
        old_format_told_ = true;
        GetDocumentHost()->HideSplash();
        ShowSystemMessageBox(L"", kOldFormatText, MsgIcon::None, MsgButtons::Ok);
    }
    return current_file_read_only;
}

bool CVornDoc::IsFileNode(const CTask* task) const { return task && task->parent == root.get(); }

bool CVornDoc::IsInRecycler(const CTask* task) const
{
    const CTask* bin = FindTaskByType(L"recycler");
    return bin && task && (task == bin || task->IsDescendantOf(bin));
}

// Returns the nearest list, from the task up to its file node, that sets a mode or has names; null
// means that everything on the way inherits. The pointer leads into the node itself, so it lasts
// no longer than the node.
const UserNameList* CVornDoc::GetOwnerList(const CTask* task) const
{
    for (const CTask* node = task; node && node != root.get(); node = node->parent) {
        if (node->owners.owner_mode != kOwnerInherit || !node->owners.names.empty())
            return &node->owners;
        if (node->parent == root.get())
            break;
    }
    return nullptr;
}

bool CVornDoc::CanGenerateRecurring(CTask* folder)
{
    if (IsTaskReadOnly(folder) || selection.size() > 1)
        return false;
    const UserNameList* user = GetCurrentUserNames();
    if (!user)
        return false;
    // The nearest kOwnerNone allows it at once. A reservation list refuses a user it does not
    // overlap with; one that admits the user leaves the decision to the folders above.
    for (const CTask* node = folder; node && node != root.get(); node = node->parent) {
        const UserNameList& owners = node->owners;
        if (owners.owner_mode == kOwnerNone)
            return true;
        if (owners.owner_mode == kOwnerRestrictReservation && !PrivilegeOverlaps(owners, *user))
            return false;
        if (node->parent == root.get())
            break;
    }
    return true;
}

// Compares the pointer with the cached ones and never follows it, so a pointer to a task that may
// be gone can be asked about. Tasks in the recycle bin are not in the cache and give false.
bool CVornDoc::HasTask(const CTask* task)
{
    if (!task || task == reinterpret_cast<const CTask*>(-1))
        return false;
    const std::vector<CTask*>& cache = GetTaskCache();
    return std::find(cache.begin(), cache.end(), task) != cache.end();
}

const std::vector<CTask*>& CVornDoc::GetTaskCache()
{
    // Empty means not built yet. The list is not refreshed here when the tree changes, so whoever
    // adds or removes tasks has to call ResetTaskCache; the returned reference shows the same
    // list.
    if (task_cache.empty()) {
        const CTask* bin = FindTaskByType(L"recycler");
        for (const TaskPtr& child : root->children)
            if (child.get() != bin)
                CollectTree(child.get(), task_cache);
    }
    return task_cache;
}

// ---- finding tasks -------------------------------------------------------------------------

CTask* CVornDoc::FindTask(const TaskRef& ref) const { return FindTaskByGuid(ref.file_id, ref.task_id); }

CTask* CVornDoc::FindTaskByGuid(const GUID& fileNodeId, const GUID& taskId) const
{
    for (const TaskPtr& child : root->children) {
        if (child->id != fileNodeId)
            continue;
        // Equal ids name the file node itself, which a search among its children would not find.
        if (fileNodeId == taskId)
            return child.get();
        return child->FindChildById(taskId, -1);
    }
    return nullptr;
}

// Goes round the cached list from the start and wraps at its end. With F1, a, F2, b, starting at a
// gives F2 and starting at b gives F1. A start outside the list, such as a task in the recycle
// bin, gives null.
CTask* CVornDoc::GetNextFile(CTask* from)
{
    const std::vector<CTask*>& list = GetTaskCache();
    if (list.empty())
        return nullptr;
    CTask* start = from != nullptr ? from : selection.empty() ? list.front() : selection.front();
    auto found = std::find(list.begin(), list.end(), start);
    if (found == list.end())
        return nullptr;
    size_t index = static_cast<size_t>(found - list.begin());
    for (size_t step = 0; step < kNextFileWalkLimit; ++step) {
        index = (index + 1) % list.size();
        CTask* task = list[index];
        // Tested before the return to the start, so a file node that is the only file gets itself
        // back rather than null.
        if (IsFileNode(task) && !IsInRecycler(task))
            return task;
        if (task == start)
            return nullptr;
    }
    return nullptr;
}
