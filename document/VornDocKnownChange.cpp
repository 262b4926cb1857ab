// CVornDoc: changes whose extent is known. The caches that do not hang on
// the rest of the tree are kept after such a change, and the rows of a list
// are made again only where the changed tasks stand.
#include "document/VornDoc.h"

#include "model/Calendar.h"

#include <algorithm>
#include <unordered_set>

namespace {

// A known change that names more tasks than this, or whose tasks hold more
// than this many nodes, is taken by the full reset.
constexpr size_t kPartialNodeLimit = 20000;
constexpr size_t kPatchTaskLimit = 64;

// Refreshes today; false when the day moved.
bool SameDayAfterRefresh(CCalendar* calendar)
{
    if (!calendar)
        return true;
    const DateValue before = calendar->GetToday();
    calendar->UpdateToday();
    return calendar->GetToday() == before;
}

bool IsAttached(const CTask* task, const CTask* root)
{
    for (const CTask* node = task; node; node = node->parent)
        if (node == root)
            return true;
    return false;
}

// The first row of `task` among the rows of one level, [from, end): the
// blocks of the tasks before it are skipped. `end` when it has none.
size_t FindAtLevel(const std::vector<TaskRow>& rows, const CTask* task, size_t from, size_t end)
{
    size_t i = from;
    while (i < end && rows[i].task != task)
        i += 1 + static_cast<size_t>(std::max(rows[i].count, 0));
    return std::min(i, end);
}

// The flags of the direct children of the folder row `at`: the last one's
// set, the others' cleared (as GetViewRows marks them).
void MarkLastChild(std::vector<TaskRow>& rows, size_t at)
{
    const CTask* folder = rows[at].task;
    const size_t blockEnd = std::min(rows.size(), at + 1 + static_cast<size_t>(std::max(rows[at].count, 0)));
    size_t last = 0;
    for (size_t j = at + 1; j < blockEnd; j += 1 + static_cast<size_t>(std::max(rows[j].count, 0))) {
        rows[j].flag = false;
        if (rows[j].task->parent == folder)
            last = j;
    }
    if (last != 0 && folder->folder)
        rows[last].flag = true;
}

// Sets the flag of the last direct child of every folder within its block.
void MarkLastChildren(std::vector<TaskRow>& rows)
{
    for (size_t i = 0; i + 1 < rows.size(); ++i)
        if (rows[i].task->folder && rows[i].count > 0)
            MarkLastChild(rows, i);
}

} // namespace

bool CVornDoc::ResetTaskCachePartly(const std::vector<CTask*>& tasks, bool treeKept, bool openOnly)
{
    if (task_calendars_ != 0)
        return false;
    // Today as the full reset refreshes it; a new day changes every task.
    bool sameDay = SameDayAfterRefresh(CurrentFileInfo().calendar.get());
    sameDay = SameDayAfterRefresh(root->calendar.get()) && sameDay;
    for (const TaskPtr& child : root->children)
        sameDay = SameDayAfterRefresh(child->calendar.get()) && sameDay;
    for (auto& [node, record] : file_infos)
        sameDay = SameDayAfterRefresh(record.calendar.get()) && sameDay;
    if (!sameDay)
        return false;
    root->wait_state = -1;
    // Opening and closing changes none of the cached figures or lists.
    if (openOnly)
        return true;
    const CTask* top = root.get();
    std::vector<CTask*> reached;
    for (CTask* task : tasks) {
        if (!task || !IsAttached(task, top))
            continue; // a task that left the tree is known through the parent it left
        // A wait relationship makes a task's state hang on its siblings.
        for (const CTask* node = task; node; node = node->parent)
            if (node->relationship != 0)
                return false;
        reached.push_back(task);
    }
    size_t walked = 0;
    std::vector<CTask*> stack;
    for (CTask* task : reached) {
        for (CTask* node = task->parent; node; node = node->parent)
            node->wait_state = -1;
        stack.push_back(task);
        while (!stack.empty()) {
            CTask* node = stack.back();
            stack.pop_back();
            if (++walked > kPartialNodeLimit || (node->calendar && node->parent != top))
                return false;
            node->wait_state = -1;
            for (const TaskPtr& child : node->children)
                stack.push_back(child.get());
        }
    }
    if (!treeKept)
        task_cache.clear();
    reminder_cache.clear();
    parameter_cache.Clear();
    return true;
}

void CVornDoc::ResetTaskCacheFor(const std::vector<CTask*>& tasks, bool treeKept, bool openOnly)
{
    const uint32_t from = cache_generation;
    const bool partly = ResetTaskCachePartly(tasks, treeKept, openOnly);
    if (partly)
        ++cache_generation;
    else
        ResetTaskCache();
    known_change_.from = from;
    known_change_.to = cache_generation;
    known_change_.partial = partly;
    known_change_.open_only = openOnly && partly;
    known_change_.tasks.clear();
    for (CTask* task : tasks)
        if (task)
            known_change_.tasks.emplace_back(task);
}

bool CVornDoc::PatchViewRows(TaskRowList& rows, uint32_t rowsGeneration)
{
    const KnownChange& known = known_change_;
    if (rows.filter || known.to != cache_generation || known.from != rowsGeneration ||
        known.tasks.size() > kPatchTaskLimit || rows.rows.empty())
        return false;
    const CTask* top = root.get();
    std::unordered_set<const CTask*> named;
    for (const TaskPtr& task : known.tasks)
        named.insert(task.get());
    // The topmost named tasks in the tree: a named task under another is in
    // that one's block.
    std::vector<CTask*> blocks;
    for (const TaskPtr& handle : known.tasks) {
        CTask* task = handle.get();
        if (task == top)
            return false;
        bool attached = false;
        bool covered = false;
        for (const CTask* node = task->parent; node; node = node->parent) {
            if (node == top) {
                attached = true;
                break;
            }
            covered = covered || named.count(node) != 0;
        }
        if (attached && !covered)
            blocks.push_back(task);
    }
    std::vector<TaskRow>& list = rows.rows;
    std::vector<CTask*> chain;
    std::vector<size_t> at;
    for (CTask* task : blocks) {
        // The rows of the task's way down from its top-level node.
        chain.clear();
        for (CTask* node = task; node != top; node = node->parent)
            chain.push_back(node);
        std::reverse(chain.begin(), chain.end());
        at.clear();
        size_t from = 0;
        size_t end = list.size();
        for (CTask* node : chain) {
            const size_t i = FindAtLevel(list, node, from, end);
            if (i >= end)
                break;
            at.push_back(i);
            from = i + 1;
            end = std::min(list.size(), i + 1 + static_cast<size_t>(std::max(list[i].count, 0)));
        }
        if (at.empty())
            return false; // a top-level node without its row: not these rows
        // A task without a row (new, or hidden before) under a shown parent:
        // the parent's block; under a parent without a row or closed, no
        // row of it shows.
        if (at.size() + 1 == chain.size()) {
            const CTask* parent = chain[at.size() - 1];
            if (parent->folder && rows.collapse_closed && !parent->open)
                continue;
        } else if (at.size() != chain.size()) {
            continue;
        }
        const size_t b = at.back();
        at.pop_back();
        CTask* blockTask = list[b].task;
        TaskRowList part;
        part.hide_finished = rows.hide_finished;
        part.collapse_closed = rows.collapse_closed;
        part.calendar = rows.calendar;
        part.top_level = blockTask->parent == top;
        blockTask->CollectRows(part);
        MarkLastChildren(part.rows);
        const size_t oldSize = std::min(list.size() - b, 1 + static_cast<size_t>(std::max(list[b].count, 0)));
        const auto first = list.begin() + static_cast<std::ptrdiff_t>(b);
        if (part.rows.size() >= oldSize) {
            std::copy(part.rows.begin(), part.rows.begin() + static_cast<std::ptrdiff_t>(oldSize), first);
            list.insert(first + static_cast<std::ptrdiff_t>(oldSize),
                        part.rows.begin() + static_cast<std::ptrdiff_t>(oldSize), part.rows.end());
        } else {
            std::copy(part.rows.begin(), part.rows.end(), first);
            list.erase(first + static_cast<std::ptrdiff_t>(part.rows.size()),
                       first + static_cast<std::ptrdiff_t>(oldSize));
        }
        const int32_t delta = static_cast<int32_t>(part.rows.size()) - static_cast<int32_t>(oldSize);
        for (size_t a : at)
            list[a].count += delta;
        if (!at.empty())
            MarkLastChild(list, at.back());
    }
    return true;
}
