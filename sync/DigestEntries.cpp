/*
 * Walks the task tree of one file, picks the To-Do tasks worth showing and gives each a state, a
 * sort date and a display group. CollectDigestEntries takes the state from the calendar, lets
 * waiting override some states, filters by state and kind of node, then sorts and groups what it
 * added. MakeDigestGroupBounds computes the day limits once per call, and DigestGroupOf compares
 * each entry with them. The sort date set during the choice is what later decides the group of a
 * due task.
 */
#include "sync/DigestEntries.h"

#include "foundation/text/Numbers.h"
#include "model/Calendar.h"
#include "model/ModelHost.h"
#include "model/Task.h"

#include <algorithm>

namespace {

// The To-Do setting in force: the first of the node and its ancestors whose
// own setting is not "inherit"; every node inheriting counts as a To-Do.
bool IsTodoMember(const CTask* node)
{
    // The nearest explicit setting wins: a node that inherits, under a folder set to false, is
    // left out even if the file node above is set to true.
    for (const CTask* n = node; n; n = n->parent) {
        if (boost::logic::indeterminate(n->todo))
            continue;
        return static_cast<bool>(n->todo);
    }
    return true;
}

int32_t SettingNumber(const settings::NumberKey& key)
{
    return ParseInt32(ModelProfileString(key));
}

// A plan range has at least one end set; the entry sorts by its begin.
void SetSortDate(DigestEntry& entry, CCalendar& calendar, const DateValue& today)
{
    DateValue planBegin, planEnd;
    entry.has_plan = calendar.GetPlanRange(entry.task, &planBegin, &planEnd, false);
    entry.sort_date = entry.has_plan ? planBegin : today;
}

bool HasNoDates(const CTask* task)
{
    return !IsDateSet(task->begin) && !IsDateSet(task->end) && !task->len.IsValid() && !IsDateSet(task->begin_act) &&
           !IsDateSet(task->end_act);
}

} // namespace

DigestGroupBounds MakeDigestGroupBounds(const DateValue& today, int32_t weekOffset)
{
    DigestGroupBounds bounds;
    bounds.today = today.DatePart();
    // Days from today to the last day of its week; the offset is taken
    // modulo 7 so that any stored number gives a week of seven days.
    const int64_t weekday = bounds.today.GetDayOfWeek() - 1;
    // With offset 1 (Monday) on a Wednesday the weekday is 3, so (1 - 3 - 1 + 7) % 7 = 4 and the
    // week ends on Sunday. With offset 0 on a Saturday the result is 0: today is itself the last
    // day.
    int64_t toEnd = (static_cast<int64_t>(weekOffset) - weekday - 1 + 7) % 7;
    // The remainder keeps the sign of the dividend, so a strongly negative offset needs this: -10
    // on a Sunday gives -4, which becomes 3.
    if (toEnd < 0)
        toEnd += 7;
    bounds.tomorrow = bounds.today + 1.0;
    bounds.end_of_week = bounds.today + static_cast<double>(toEnd);
    bounds.end_of_next_week = bounds.end_of_week + 7.0;
    CivilDateTime civil;
    if (bounds.today.GetCivil(civil)) {
        // The last day of the month is the first of the next month less one day, which needs no
        // table of month lengths. December rolls over into January of the next year.
        const int year = civil.month == 12 ? civil.year + 1 : civil.year;
        const int month = civil.month == 12 ? 1 : civil.month + 1;
        bounds.end_of_month = DateValue::FromDate(year, month, 1) - 1.0;
    } else {
        // With this value group 8 is never chosen, because the test for next week comes first.
        bounds.end_of_month = bounds.end_of_next_week;
    }
    return bounds;
}

int32_t DigestGroupOf(const DigestEntry& entry, const DigestGroupBounds& bounds, int32_t mode)
{
    int32_t group = 0;
    switch (entry.state) {
    case kTaskStateStartedLate: group = 1; break;
    case kTaskStateStartedBehind: group = mode == 1 ? 1 : 4; break;
    case kTaskStateStarted: group = 4; break;
    case kTaskStateLate: group = 1; break;
    case kTaskStateWaitingLate: group = 10; break;
    case kTaskStateWaiting: group = 11; break;
    default: {
        // The first bound that fits wins, so the order matters: when today ends the week, tomorrow
        // lies past end_of_week but still gets group 5.
        const DateValue& date = entry.sort_date;
        if (date <= bounds.today)
            group = 2;
        else if (date <= bounds.tomorrow)
            group = 5;
        else if (date <= bounds.end_of_week)
            group = 6;
        else if (date <= bounds.end_of_next_week)
            group = 7;
        else if (date <= bounds.end_of_month)
            group = 8;
        else
            group = 9;
        break;
    }
    }
    if (group == 2 && !entry.has_plan)
        group = 3;
    return group;
}

void CollectDigestEntries(CTask* fileNode, const DateValue& groupToday, std::vector<DigestEntry>& entries)
{
    if (!fileNode)
        return;
    CCalendar& calendar = CCalendar::ForTask(*fileNode);
    const DateValue today = calendar.GetToday();
    std::vector<CTask*> nodes;
    fileNode->CollectTasks(nodes, false);
    // Entries already in the vector keep their place and group; only those from this index on are
    // sorted and grouped. An index stays valid while push_back reallocates.
    const size_t first = entries.size();
    for (CTask* node : nodes) {
        if (!IsTodoMember(node))
            continue;
        TaskState state = calendar.GetTaskState(node);
        // Waiting replaces only these three states; a started task keeps its own. Late becomes
        // waiting late, the other two plain waiting.
        if ((state == kTaskStateNoPlan || state == kTaskStateLate || state == kTaskStateDue) &&
            node->GetWaitState() == 2)
            state = state == kTaskStateLate ? kTaskStateWaitingLate : kTaskStateWaiting;
        if (state == kTaskStateStopped || state == kTaskStateDone)
            continue;
        DigestEntry entry;
        entry.task = node;
        switch (state) {
        case kTaskStateWaitingLate:
        case kTaskStateWaiting:
            // This continue belongs to the for loop, not the switch, so the node is skipped
            // altogether.
            if (node->folder)
                continue;
            SetSortDate(entry, calendar, today);
            entry.state = state;
            break;
        case kTaskStateNoPlan:
        case kTaskStateLater:
            // Only a plain task without any date counts as due today.
            if (!node->type.empty() || node->folder || !HasNoDates(node))
                continue;
            // As a due task it reaches the date comparison in DigestGroupOf, where the missing
            // plan turns group 2 into 3.
            entry.state = kTaskStateDue;
            entry.sort_date = today;
            entry.has_plan = false;
            break;
        default:
            if (!node->type.empty())
                continue;
            SetSortDate(entry, calendar, today);
            entry.state = state;
            break;
        }
        entry.priority = node->priority;
        entries.push_back(entry);
    }

    // The group is no sort key, so groups need not be contiguous: a high priority task of group 9
    // comes before a lower priority one of group 1.
    std::stable_sort(entries.begin() + static_cast<std::ptrdiff_t>(first), entries.end(),
                     [](const DigestEntry& a, const DigestEntry& b) {
                         if (a.priority != b.priority)
                             return a.priority > b.priority;
                         if (a.state != b.state)
                             return a.state < b.state;
                         return a.sort_date < b.sort_date;
                     });

    const DigestGroupBounds bounds =
        MakeDigestGroupBounds(groupToday, SettingNumber(keys::CalendarWeekOfst));
    const int32_t mode = SettingNumber(keys::ToDoGroupViewMode);
    for (size_t i = first; i < entries.size(); ++i)
        entries[i].group = DigestGroupOf(entries[i], bounds, mode);
}
