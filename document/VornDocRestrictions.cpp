// CVornDoc: the owner restrictions of the structural changes (new, paste,
// sort, moves, deletion), which the operations obey and the commands name
// when they refuse.
#include "document/VornDoc.h"

#include "model/UserNameList.h"

#include <utility>
#include <vector>

// Looks only below the task, never at its own state, so both callers test the task with
// IsTaskRestricted first. The walk uses an explicit stack and stops at the first restricted node.
bool CVornDoc::HoldsRestrictedTask(const CTask* task)
{
    if (task == nullptr || task->children.empty() || IsInRecycler(task) || !GetFileInfo(task).writable)
        return false;
    const UserNameList* user = GetCurrentUserNames();
    // Down the subtree with the state each node passes on: the nearest
    // owner setting on the way up decides, as in IsTaskReadOnly.
    std::vector<std::pair<const CTask*, bool>> pending;
    const bool restricted = IsTaskRestricted(task);
    for (const TaskPtr& child : task->children)
        pending.emplace_back(child.get(), restricted);
    while (!pending.empty()) {
        auto [node, inherited] = pending.back();
        pending.pop_back();
        bool state = inherited;
        const UserNameList& owners = node->owners;
        // kOwnerNone lifts an inherited restriction, while kOwnerRestrictEdit with an empty name
        // list leaves it as it came. Under a restricted folder, a child set to kOwnerNone passes
        // false on to its own children. With no current user, a named restriction always holds.
        if (owners.owner_mode == kOwnerNone)
            state = false;
        else if (owners.owner_mode == kOwnerRestrictEdit && !owners.names.empty())
            state = !(user && PrivilegeOverlaps(owners, *user));
        if (state)
            return true;
        for (const TaskPtr& child : node->children)
            pending.emplace_back(child.get(), state);
    }
    return false;
}

RestrictedRefusal CVornDoc::FolderRestriction(const CTask* folder)
{
    // The root never refuses, so top-level changes depend on the other checks.
    if (folder != nullptr && folder != root.get() && IsTaskRestricted(folder))
        return {RestrictedPart::Folder, folder};
    return {};
}

RestrictedRefusal CVornDoc::MoveRestriction(const CTask* target, int offset, const CTask* task, bool subtree)
{
    if (target == nullptr || task == nullptr || IsFileNode(task) || task->parent == nullptr)
        return {};
    // A nonzero offset places the task beside the target, so the target's parent receives it; zero
    // puts it inside the target.
    const CTask* receiver = offset != 0 ? target->parent : target;
    if (receiver == nullptr)
        return {};
    if (IsTaskRestricted(task))
        return {RestrictedPart::Task, task};
    if (RestrictedRefusal folder = FolderRestriction(task->parent))
        return folder;
    if (RestrictedRefusal folder = FolderRestriction(receiver))
        return folder;
    // A reorder within the same folder skips the subtree walk, since what the contents inherit
    // stays the same.
    if (subtree && receiver != task->parent && HoldsRestrictedTask(task))
        return {RestrictedPart::Contents, task};
    return {};
}

RestrictedRefusal CVornDoc::RemovalRestriction(const CTask* task)
{
    if (task == nullptr || IsFileNode(task) || task->parent == nullptr)
        return {};
    if (IsTaskRestricted(task))
        return {RestrictedPart::Task, task};
    if (RestrictedRefusal folder = FolderRestriction(task->parent))
        return folder;
    // Deletion takes the whole subtree along, so its contents are checked unconditionally.
    if (HoldsRestrictedTask(task))
        return {RestrictedPart::Contents, task};
    return {};
}
