#include "document/TaskOrder.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace {

// Both moments valid and a later than b by half a second or more.
bool IsLaterMoment(const DateValue& a, const DateValue& b) { return b < a && !(a == b); }

// A task's place in its tree: its root, and the index of each task of the
// way down from the root among its parent's children.
struct TreePlace {
    const CTask* root = nullptr;
    std::vector<size_t> path;
};

TreePlace PlaceOf(const CTask* task)
{
    TreePlace place;
    const CTask* node = task;
    for (; node->parent != nullptr; node = node->parent) {
        const std::vector<TaskPtr>& siblings = node->parent->children;
        size_t index = 0;
        while (index < siblings.size() && siblings[index].get() != node)
            ++index;
        place.path.push_back(index);
    }
    place.root = node;
    std::reverse(place.path.begin(), place.path.end());
    return place;
}

} // namespace

void SortTaskListByOrder(std::vector<TaskPtr>& tasks)
{
    std::stable_sort(tasks.begin(), tasks.end(),
                     [](const TaskPtr& a, const TaskPtr& b) { return a->order_key < b->order_key; });
}

void SortTasksByModified(std::vector<TaskPtr>& tasks)
{
    // "Later" is no strict weak order once unset moments and the half-second
    // equality come in, which a library sort may not be given. An insertion
    // sort only needs the pairwise answer and keeps the order of every pair
    // it cannot tell apart.
    for (size_t i = 1; i < tasks.size(); ++i) {
        TaskPtr moving = tasks[i];
        size_t j = i;
        while (j > 0 && IsLaterMoment(moving->mt, tasks[j - 1]->mt)) {
            tasks[j] = std::move(tasks[j - 1]);
            --j;
        }
        tasks[j] = std::move(moving);
    }
}

void SortTasksByTreeOrder(std::vector<CTask*>& tasks)
{
    struct Entry {
        size_t tree; // the rank of the task's tree in the list
        std::vector<size_t> path;
        CTask* task;
    };
    std::vector<const CTask*> roots;
    std::vector<Entry> entries;
    entries.reserve(tasks.size());
    for (CTask* task : tasks) {
        TreePlace place = PlaceOf(task);
        const size_t tree =
            static_cast<size_t>(std::find(roots.begin(), roots.end(), place.root) - roots.begin());
        if (tree == roots.size())
            roots.push_back(place.root);
        entries.push_back({tree, std::move(place.path), task});
    }
    // A parent's path is a prefix of its children's, so it sorts before them.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.tree != b.tree ? a.tree < b.tree : a.path < b.path;
    });
    for (size_t i = 0; i < entries.size(); ++i)
        tasks[i] = entries[i].task;
}

bool MoveLeavesInPlace(const CTask* task, const CTask* target, int position)
{
    const CTask* receiver = position != 0 ? target->parent : target;
    if (receiver == nullptr || receiver != task->parent)
        return false;
    const std::vector<TaskPtr>& siblings = receiver->children;
    const auto own =
        std::find_if(siblings.begin(), siblings.end(), [task](const TaskPtr& child) { return child.get() == task; });
    if (own == siblings.end())
        return false;
    if (position == 0)
        return own == siblings.begin();
    if (position < 0)
        return own + 1 != siblings.end() && (own + 1)->get() == target;
    return own != siblings.begin() && (own - 1)->get() == target;
}
