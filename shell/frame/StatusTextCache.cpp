#include "shell/frame/StatusTextCache.h"

#include "shell/frame/StatusText.h"

#include "document/VornDoc.h"

#include <algorithm>
#include <unordered_set>

namespace frame {

namespace {

// Folders whose texts are kept at most; the oldest goes first.
constexpr size_t kKeptLimit = 32;

} // namespace

void StatusTextCache::Follow(const CVornDoc& doc)
{
    const uint32_t now = doc.cache_generation;
    if (following_ && generation_ == now)
        return;
    const CVornDoc::KnownChange& known = doc.LastKnownChange();
    if (following_ && known.partial && known.from == generation_ && known.to == now) {
        // Only the named tasks changed (with the parents they left or
        // joined): a folder keeps its text unless one of them is the folder,
        // lies under it (its sums) or above it (the calendar in force).
        if (!known.open_only && !kept_.empty()) {
            std::unordered_set<const CTask*> named;
            for (const TaskPtr& task : known.tasks)
                named.insert(task.get());
            std::unordered_set<const CTask*> reached;
            for (const TaskPtr& task : known.tasks)
                for (const CTask* node = task.get(); node != nullptr; node = node->parent)
                    if (!reached.insert(node).second)
                        break;
            std::erase_if(kept_, [&](const Kept& kept) {
                if (reached.count(kept.folder.get()) != 0)
                    return true;
                for (const CTask* node = kept.folder->parent; node != nullptr; node = node->parent)
                    if (named.count(node) != 0)
                        return true;
                return false;
            });
        }
    } else {
        kept_.clear();
    }
    generation_ = now;
    following_ = true;
}

std::wstring StatusTextCache::TextOf(const CVornDoc& doc, const CTask& task)
{
    Follow(doc);
    if (!task.folder)
        return SelectedTaskStatusText(task);
    const auto found =
        std::find_if(kept_.begin(), kept_.end(), [&task](const Kept& kept) { return kept.folder.get() == &task; });
    if (found != kept_.end())
        return found->text;
    if (kept_.size() >= kKeptLimit)
        kept_.erase(kept_.begin());
    kept_.push_back({TaskPtr(const_cast<CTask*>(&task)), SelectedTaskStatusText(task)});
    return kept_.back().text;
}

} // namespace frame
