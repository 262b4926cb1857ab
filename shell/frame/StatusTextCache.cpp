#include "shell/frame/StatusTextCache.h"

#include "shell/frame/StatusText.h"

#include "document/VornDoc.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace frame {

void StatusTextCache::Follow(const CVornDoc& doc)
{
    const uint32_t now = doc.cache_generation;
    if (following_ && generation_ == now)
        return;
    const CVornDoc::KnownChange& known = doc.LastKnownChange();
    if (following_ && known.partial && known.from == generation_ && known.to == now) {
        // Only the named tasks changed (with the parents they left or
        // joined): a folder keeps its sums unless one of them is the folder,
        // lies under it (its sums) or above it (its tasks, the calendar in
        // force). The named tasks are held by the document; the kept
        // folders are only compared. A folder summed in part is not known to
        // lie outside them (nothing is kept above it): it starts again.
        if (!known.open_only)
            part_ = Part();
        if (!known.open_only && !kept_.empty()) {
            // The named tasks and every folder kept under one of them, by
            // the parents their sums were made under: a folder that has
            // left its parent since was named with it.
            std::unordered_set<const CTask*> gone;
            for (const TaskPtr& task : known.tasks)
                gone.insert(task.get());
            std::unordered_multimap<const CTask*, const CTask*> below;
            for (const auto& [folder, kept] : kept_)
                below.emplace(kept.parent, folder);
            std::vector<const CTask*> pending(gone.begin(), gone.end());
            while (!pending.empty()) {
                const CTask* parent = pending.back();
                pending.pop_back();
                const auto [first, last] = below.equal_range(parent);
                for (auto it = first; it != last; ++it)
                    if (gone.insert(it->second).second)
                        pending.push_back(it->second);
            }
            // The folders on the named tasks' ways up.
            for (const TaskPtr& task : known.tasks)
                for (const CTask* node = task->parent; node != nullptr; node = node->parent)
                    gone.insert(node);
            for (const CTask* folder : gone)
                kept_.erase(folder);
        }
    } else {
        kept_.clear();
        part_ = Part();
    }
    generation_ = now;
    following_ = true;
}

const FolderProgress* StatusTextCache::Find(const CTask& folder)
{
    const auto found = kept_.find(&folder);
    return found != kept_.end() ? &found->second.sums : nullptr;
}

void StatusTextCache::Keep(const CTask& folder, const FolderProgress& sums)
{
    kept_[&folder] = {folder.parent, sums};
    summed_ += folder.children.size();
    if (part_.folder == &folder)
        part_ = Part();
}

bool StatusTextCache::FillBelow(const CTask& folder, size_t until)
{
    if (Holds(folder))
        return true;
    for (const TaskPtr& child : folder.children)
        if (child->folder && !FillBelow(*child, until))
            return false;
    // Its child folders are kept: summing it goes over its own tasks only,
    // as many as the budget leaves, on from where an earlier call stopped.
    if (summed_ >= until)
        return false;
    if (part_.folder != &folder)
        part_ = {&folder, 0, FolderProgress()};
    const size_t added = folder.AddChildrenProgress(part_.sums, part_.next, until - summed_, this);
    part_.next += added;
    summed_ += added;
    if (part_.next < folder.children.size())
        return false;
    kept_[&folder] = {folder.parent, part_.sums};
    part_ = Part();
    return true;
}

bool StatusTextCache::Fill(const CVornDoc& doc, const std::vector<const CTask*>& folders, size_t budget)
{
    Follow(doc);
    const size_t share = std::max<size_t>(budget, 1);
    const size_t until = share > SIZE_MAX - summed_ ? SIZE_MAX : summed_ + share;
    for (const CTask* folder : folders)
        if (folder != nullptr && folder->folder && !FillBelow(*folder, until))
            return false;
    return true;
}

std::wstring StatusTextCache::TextOf(const CVornDoc& doc, const CTask& task)
{
    Follow(doc);
    if (!task.folder)
        return SelectedTaskStatusText(task);
    if (const FolderProgress* kept = Find(task))
        return FolderStatusText(*kept);
    return FolderStatusText(task.SumFolderProgress(this));
}

} // namespace frame
