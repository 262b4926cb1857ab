// CVornDoc: sorting the children of a folder by a key, reversing the selected
// siblings, and the availability tests of both.
#include "document/VornDoc.h"

#include "document/DocumentLog.h"
#include "foundation/text/Unicode.h"
#include "model/Calendar.h"
#include "model/TaskFilter.h"

#include <algorithm>
#include <cstdio>

namespace {

// Keys 1 to this one sort by the user value of that number; key 0 sorts by the text of column 1.
constexpr int kLastUserValueKey = 20;

// One child taking part in a sort. Its date starts on 9999-01-01, so a child
// without dates sorts after every dated one.
struct SortRecord {
    DateValue date;
    CTask* task = nullptr;
    std::wstring text;
};

// The earlier of two dates where the candidate is set.
void KeepEarlier(DateValue& date, const DateValue& candidate)
{
    // An unset candidate is passed over, so it cannot displace a real date or the 9999 default.
    if (IsDateSet(candidate) && candidate < date)
        date = candidate;
}

bool HasAnyDate(const CTask& task)
{
    return IsDateSet(task.begin) || IsDateSet(task.end) || IsDateSet(task.begin_act) || IsDateSet(task.end_act) ||
           IsDateSet(task.stop);
}

std::wstring PriorityText(TaskPriority priority)
{
    wchar_t text[16];
    std::swprintf(text, 16, L"%d", static_cast<int>(priority));
    return text;
}

// Needs at least as many children as entries in `order`; SortTask meets this by putting every
// child into `order` exactly once.
bool SameOrder(const std::vector<TaskPtr>& children, const std::vector<CTask*>& order)
{
    for (size_t i = 0; i < order.size(); ++i)
        if (children[i].get() != order[i])
            return false;
    return true;
}

} // namespace

// Null stands for the selected task, or for its parent when that task is no folder. Rights are
// asked of the file node only, and fewer than two children leave nothing to sort.
bool CVornDoc::CanSortFolder(CTask* task)
{
    if (selection.size() > 1)
        return false;
    if (!task) {
        task = GetSelectedTask();
        if (task && !task->folder)
            task = task->parent;
    }
    if (!task || task == root.get())
        return false;
    const CTask* file = GetFileNode(task);
    if (!file || IsInRecycler(file) || IsTaskReadOnly(file))
        return false;
    return task->folder && task->children.size() > 1;
}

bool CVornDoc::CanSortTask(CTask* task) { return CanSortFolder(task); }

bool CVornDoc::CanSortByDate(CTask* task)
{
    if (!CanSortFolder(task))
        return false;
    // CanSortFolder made this same choice on its own copy of the pointer, so it is repeated here;
    // its success means that a selected task exists.
    if (!task) {
        task = GetSelectedTask();
        if (!task->folder)
            task = task->parent;
    }
    return std::any_of(task->children.begin(), task->children.end(),
                       [](const TaskPtr& child) { return HasAnyDate(*child); });
}

// Tests the file of the first selected task only, which is enough because selected tasks are
// siblings.
bool CVornDoc::CanReverse()
{
    if (selection.size() < 2)
        return false;
    const CTask* file = GetFileNode(selection.front());
    return file && !IsInRecycler(file) && file->folder && !IsTaskReadOnly(file);
}

// Returns true only when the order of the children changed. Children left out by the scope go
// behind the sorted ones and keep their order among themselves.
bool CVornDoc::SortTask(const SortScope& scope, int key)
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::SortTask");
    CTask* folder = GetSelectedTask();
    if (!folder)
        return false;
    bool available = false;
    if (key >= 0 && key <= kLastUserValueKey)
        available = CanSortTask();
    else if (key == kSortByName || key == kSortByPriority || key == kSortReverse)
        available = CanSortFolder();
    else if (key == kSortByDate)
        available = CanSortByDate();
    // The rights inside the file are the operation's: the tests above ask
    // only the file node's.
    if (!available || FolderRestriction(folder))
        return false;

    std::vector<TaskPtr>& children = folder->children;
    // Turns round the whole list, taking no notice of the scope.
    if (key == kSortReverse) {
        std::reverse(children.begin(), children.end());
        return true;
    }

    CCalendar* calendar = GetCalendar(folder, false);
    const DateValue lastDay = DateValue::FromDate(9999, 1, 1);
    std::vector<SortRecord> records;
    std::vector<CTask*> setAside;
    records.reserve(children.size());
    for (const TaskPtr& handle : children) {
        CTask* child = handle.get();
        bool takesPart = true;
        // unfinished_only comes first: when it is set, the filter is not asked.
        if (scope.unfinished_only)
            takesPart = !child->IsFinished();
        else if (scope.filter)
            takesPart = scope.filter->Match(TaskMatchContext{child, GetCalendar(child, false)});
        if (!takesPart) {
            setAside.push_back(child);
            continue;
        }
        SortRecord record{lastDay, child, {}};
        // The date is the earliest of planned begin, actual begin and stop. A plan from 5 May, an
        // actual begin on 3 May and a stop on 10 May give 3 May. Without a calendar only the stop
        // date counts.
        if (key == kSortByDate) {
            DateValue begin, end;
            if (calendar && calendar->GetPlanRange(child, &begin, &end, true))
                KeepEarlier(record.date, begin);
            if (calendar && calendar->GetActualRange(child, &begin, &end, true))
                KeepEarlier(record.date, begin);
            KeepEarlier(record.date, child->stop);
        } else if (key == 0) {
            GetColumnText(record.text, 1, child);
        } else if (key <= kLastUserValueKey) {
            record.text = child->GetUserValue(key);
        } else if (key == kSortByName) {
            record.text = child->name;
        } else {
            record.text = PriorityText(child->priority);
        }
        records.push_back(std::move(record));
    }

    if (key == kSortByDate) {
        // Stable, so children with equal keys keep their present order. That also lets SameOrder
        // below recognise a list sorted by this key before.
        std::stable_sort(records.begin(), records.end(),
                         [](const SortRecord& a, const SortRecord& b) { return a.date < b.date; });
    } else {
        std::stable_sort(records.begin(), records.end(), [](const SortRecord& a, const SortRecord& b) {
            return Utf16Compare(a.text, b.text) < 0;
        });
    }

    std::vector<CTask*> order;
    order.reserve(children.size());
    for (const SortRecord& record : records)
        order.push_back(record.task);
    order.insert(order.end(), setAside.begin(), setAside.end());
    // Already in this order: the second sort by a key reverses it, the
    // set-aside children staying last.
    if (SameOrder(children, order))
        std::reverse(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(records.size()));
    // Still the same after the reversal, as when fewer than two children take part: nothing is
    // changed and the caller gets false.
    if (SameOrder(children, order))
        return false;

    // The children are all still held by `children`; rebuild the list in the
    // new order from those handles.
    std::vector<TaskPtr> sorted;
    sorted.reserve(order.size());
    for (CTask* task : order)
        sorted.emplace_back(task);
    // The old handles are released with `sorted` on return, when the new ones in `children`
    // already hold the tasks.
    children.swap(sorted);
    return true;
}

// Reverses the selected siblings among the places they occupy, while the unselected ones stay put.
// With A B C D E and A, C and D selected, places 0, 2 and 3 are turned round, giving D B C A E.
bool CVornDoc::ReverseEx()
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::ReverseEx");
    if (!CanReverse())
        return false;
    CTask* parent = selection.front()->parent;
    if (!parent || FolderRestriction(parent))
        return false;
    std::vector<size_t> positions;
    for (size_t i = 0; i < parent->children.size(); ++i)
        if (IsSelected(parent->children[i].get()))
            positions.push_back(i);
    // `hi` is one past the upper place; comparing lo + 1 with it ends the loop at a middle element
    // and also copes with an empty list without going below zero.
    for (size_t lo = 0, hi = positions.size(); lo + 1 < hi; ++lo, --hi)
        parent->children[positions[lo]].swap(parent->children[positions[hi - 1]]);
    return true;
}
