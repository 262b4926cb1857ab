#include "panes/ToDoListBuild.h"

#include "document/VornDoc.h"
#include "foundation/settings/Profile.h"
#include "foundation/text/TextHelpers.h"
#include "model/DisplayTemplates.h"
#include "model/Task.h"
#include "model/TaskFilterSet.h"

#include <algorithm>

namespace {

const wchar_t* const kGroupLabels[kToDoGroupCount] = {
    L"遅延", L"今日", L"予定", L"進行", L"明日", L"今週", L"来週", L"今月", L"来月以降", L"待機(遅延)", L"待機",
};

// The To-Do attribute in force: the first ancestor-or-self that does not
// inherit decides; a task whose every ancestor inherits is listed.
bool IsListedByAttribute(const CTask* task, const CTask* root)
{
    for (const CTask* node = task; node != nullptr && node != root; node = node->parent)
        if (!boost::logic::indeterminate(node->todo))
            return static_cast<bool>(node->todo);
    return true;
}

bool HasAnyDate(const CTask* task)
{
    return IsDateSet(task->begin) || IsDateSet(task->end) || IsDateSet(task->begin_act) || IsDateSet(task->end_act);
}

} // namespace

const wchar_t* ToDoGroupLabel(int group)
{
    return group >= 0 && group < kToDoGroupCount ? kGroupLabels[group] : L"";
}

// ---- settings ----------------------------------------------------------------------------

ToDoSettings ToDoSettings::Load(const CProfile& profile)
{
    ToDoSettings s;
    s.show_s = profile.Get(keys::ToDoS);
    s.show_a = profile.Get(keys::ToDoA);
    s.show_b = profile.Get(keys::ToDoB);
    s.show_c = profile.Get(keys::ToDoC);
    s.show_d = profile.Get(keys::ToDoD);
    s.show_checked = profile.Get(keys::ToDoChecked);
    s.lifetime = profile.Get(keys::ToDoLT);
    s.use_checks = profile.Get(keys::ToDoEnableCheck);
    s.group_view = profile.Get(keys::ToDoGroupView);
    s.group_mode = profile.Get(keys::ToDoGroupViewMode);
    s.name_format = profile.Get(keys::ToDoNameFmt);
    s.status_format = profile.Get(keys::ToDoStatusFmt);
    s.save_tab = profile.Get(keys::ToDoSaveTab);
    s.tab = profile.Get(keys::ToDoTab);
    // A week offset outside the week would move the week's end out of it.
    s.week_offset = std::clamp(profile.Get(keys::CalendarWeekOfst), 0, 6);
    s.date_format = profile.Get(keys::ColumnDateFmt);
    return s;
}

// Writes only the settings named here. Group mode, the formats, the tab, the week offset and the
// date format are loaded but not written back.
void ToDoSettings::Save(CProfile& profile) const
{
    profile.Set(keys::ToDoS, show_s);
    profile.Set(keys::ToDoA, show_a);
    profile.Set(keys::ToDoB, show_b);
    profile.Set(keys::ToDoC, show_c);
    profile.Set(keys::ToDoD, show_d);
    profile.Set(keys::ToDoChecked, show_checked);
    profile.Set(keys::ToDoLT, lifetime);
    profile.Set(keys::ToDoEnableCheck, use_checks);
    profile.Set(keys::ToDoGroupView, group_view);
    profile.SetModified(true);
}

bool ToDoSettings::ShowsPriority(TaskPriority priority) const
{
    switch (priority) {
    case 2: return show_s;
    case 1: return show_a;
    case 0: return show_b;
    case -1: return show_c;
    case -2: return show_d;
    default: return true;
    }
}

// ---- collecting and filtering ------------------------------------------------------------

ToDoFileDay ToDoFileDayOf(CVornDoc& doc, CTask* file)
{
    ToDoFileDay day;
    day.file = file;
    // The file node's own calendar wins, then the one in its file info, then CCalendar::ForTask.
    // The pointer is borrowed, so the record must not outlive the calendar's owner.
    day.calendar = file->calendar ? file->calendar.get() : doc.GetFileInfo(file).calendar.get();
    if (day.calendar == nullptr)
        day.calendar = &CCalendar::ForTask(*file);
    // A calendar may carry its own today; DateValue::Today() serves only when that is not valid.
    day.today = day.calendar->GetToday().IsValid() ? day.calendar->GetToday() : DateValue::Today();
    return day;
}

bool IsToDoListedByAttribute(const CTask* task, const CTask* root) { return IsListedByAttribute(task, root); }

// Writes out only on a true result; after false it still holds whatever the caller had in it.
bool MakeToDoItem(CTask* task, bool listed, const ToDoFileDay& day, const CTaskFilter* filter, ToDoItem& out)
{
    if (!listed)
        return false;
    CCalendar* calendar = day.calendar;
    TaskState state = calendar->GetTaskState(task);
    // Wait state 2 turns these three states into a waiting one, keeping whether the task is late.
    // Started tasks and kTaskStateLater stay as they are.
    if ((state == kTaskStateNoPlan || state == kTaskStateLate || state == kTaskStateDue) && task->GetWaitState() == 2)
        state = state == kTaskStateLate ? kTaskStateWaitingLate : kTaskStateWaiting;
    ToDoItem item;
    item.task = task;
    item.priority = task->priority;
    switch (state) {
    case kTaskStateStopped:
    case kTaskStateDone: return false;
    case kTaskStateNoPlan:
    case kTaskStateLater:
        if (!task->type.empty() || task->folder || HasAnyDate(task) || task->len.IsValid())
            return false;
        item.kind = kTaskStateDue;
        item.key = day.today.Value();
        item.planned = false;
        break;
    default: {
        // Waiting tasks may have a type but may not be folders; for the remaining states it is the
        // other way round.
        if (state == kTaskStateWaitingLate || state == kTaskStateWaiting) {
            if (task->folder)
                return false;
        } else if (!task->type.empty()) {
            return false;
        }
        DateValue begin, end;
        item.planned = calendar->GetPlanRange(task, &begin, &end, false);
        item.key = item.planned ? begin.Value() : day.today.Value();
        item.kind = state;
        break;
    }
    }
    if (filter != nullptr && !filter->Match({task, calendar}))
        return false;
    out = item;
    return true;
}

std::vector<ToDoItem> CollectToDoItems(CVornDoc& doc, int tab, const CTaskFilterSet* filters, CTask** collectedFile,
                                       std::vector<ToDoFileDay>* fileDays)
{
    CTask* const collected = doc.current_file;
    if (collectedFile != nullptr)
        *collectedFile = collected;
    if (fileDays != nullptr)
        fileDays->clear();
    std::vector<ToDoItem> items;
    TaskFilterPtr filter;
    // Tab 1 keeps the current file; tab 2 and up use filter tab - 2, so tab 3 takes filter 1;
    // other values take every file unfiltered. A filter tab without a filter set lists nothing.
    if (tab >= 2) {
        if (filters == nullptr)
            return items;
        filter = filters->Get(tab - 2);
    }
    const CTask* root = doc.root.get();
    const std::vector<CTask*>& tasks = doc.GetTaskCache();
    items.reserve(tasks.size());
    CTask* file = nullptr;
    ToDoFileDay day;
    const CTask* lastParent = nullptr;
    bool parentListed = true;
    for (CTask* task : tasks) {
        // The cache lists each file node before its tasks.
        if (task->parent == root || file == nullptr) {
            file = doc.GetFileNode(task);
            if (file == nullptr)
                continue;
            day = ToDoFileDayOf(doc, file);
            // Recorded before the tab test, so the caller also gets the days of the files that tab
            // 1 leaves out.
            if (fileDays != nullptr)
                fileDays->push_back(day);
        }
        if (tab == 1 && file != collected)
            continue;
        // Siblings follow each other in tree order: their parent's answer is
        // worked out once.
        bool listed;
        if (!boost::logic::indeterminate(task->todo)) {
            listed = static_cast<bool>(task->todo);
        } else {
            // lastParent starts as null with the answer true, the same that IsListedByAttribute
            // gives for null.
            if (task->parent != lastParent) {
                lastParent = task->parent;
                parentListed = IsListedByAttribute(lastParent, root);
            }
            listed = parentListed;
        }
        ToDoItem item;
        if (MakeToDoItem(task, listed, day, filter.get(), item))
            items.push_back(item);
    }
    return items;
}

bool IsBeforeInTree(const CTask* a, const CTask* b)
{
    if (a == b)
        return false;
    std::vector<const CTask*> upA, upB;
    for (const CTask* node = a; node != nullptr; node = node->parent)
        upA.push_back(node);
    for (const CTask* node = b; node != nullptr; node = node->parent)
        upB.push_back(node);
    // Both paths are walked from the top down to the first node where they part. If one path ends
    // there, its task holds the other and comes first.
    auto itA = upA.rbegin();
    auto itB = upB.rbegin();
    while (itA != upA.rend() && itB != upB.rend() && *itA == *itB) {
        ++itA;
        ++itB;
    }
    if (itA == upA.rend())
        return itB != upB.rend(); // a holds b
    if (itB == upB.rend())
        return false; // b holds a
    // The two nodes where the paths part are children of one parent, so its child order decides. A
    // null parent means separate trees, for which the answer is false both ways.
    const CTask* parent = (*itA)->parent;
    if (parent == nullptr)
        return false;
    for (const TaskPtr& child : parent->children) {
        if (child.get() == *itA)
            return true;
        if (child.get() == *itB)
            return false;
    }
    return false;
}

bool IsToDoCheckValid(CVornDoc& doc, const CTask* task, int lifetime, const DateValue& rebuildTime)
{
    if (task == nullptr || !task->check.IsValid())
        return false;
    switch (lifetime) {
    case kCheckUntilNextStart: return task->check >= doc.start_time;
    case kCheckOneHour: return task->check >= rebuildTime - 1.0 / 24.0;
    case kCheckOneDay: {
        // The calendar keeps [Calendar] "TimeOfst" negated; the setting's
        // hours (the hour at which the calendar's day begins) are added back,
        // so a mark lasts one day less the hours before the day's start.
        const CCalendar* calendar = doc.GetCalendar(const_cast<CTask*>(task), false);
        const int dayStartHours = calendar != nullptr ? -calendar->GetTimeOffset() : 0;
        // With a day start of 5 the calendar's offset is -5, so the mark holds for 24 - 5 = 19
        // hours.
        return task->check >= rebuildTime - 1.0 + dayStartHours / 24.0;
    }
    default: return true;
    }
}

void FilterToDoItems(std::vector<ToDoItem>& items, const ToDoSettings& settings, CVornDoc& doc,
                     const DateValue& rebuildTime)
{
    // Checked tasks are hidden only while the checks are in use.
    const bool hideChecked = !settings.show_checked && settings.use_checks;
    std::erase_if(items, [&](const ToDoItem& item) {
        if (!settings.ShowsPriority(item.priority))
            return true;
        return hideChecked && IsToDoCheckValid(doc, item.task, settings.lifetime, rebuildTime);
    });
}

// ---- ordering and grouping ---------------------------------------------------------------

ToDoGroupDates MakeToDoGroupDates(const DateValue& today, int weekOffset)
{
    ToDoGroupDates d;
    d.today = today.DatePart();
    d.tomorrow = d.today + 1.0;
    const int weekday = std::max(0, d.today.GetDayOfWeek() - 1);
    const int offset = std::clamp(weekOffset, 0, 6);
    // Days left to the last day of the week. With offset 0, weekday 4 gives (0 + 6 - 4) % 7 = 2
    // and weekday 6 gives 0; with offset 1, weekday 0 gives 7 % 7 = 0, so the week ends that day.
    d.week_end = d.today + static_cast<double>((offset + 6 - weekday) % 7);
    d.next_week_end = d.week_end + 7.0;
    const int year = d.today.GetYear();
    const int month = d.today.GetMonth();
    // The month's end is taken as the day before the next month's first, which needs no table of
    // month lengths; December has to step into the next year.
    const DateValue nextMonth = month >= 12 ? DateValue::FromDate(year + 1, 1, 1) : DateValue::FromDate(year, month + 1, 1);
    d.month_end = nextMonth - 1.0;
    return d;
}

int ToDoGroupOf(const ToDoItem& item, const ToDoGroupDates& dates, int groupMode)
{
    switch (item.kind) {
    case kTaskStateStarted: return 3;
    case kTaskStateStartedLate: return 0;
    // Group mode 1 counts a started task that is behind as late; other modes leave it with the
    // ones in progress.
    case kTaskStateStartedBehind: return groupMode == 1 ? 0 : 3;
    case kTaskStateLate: return 0;
    case kTaskStateWaiting: return 10;
    case kTaskStateWaitingLate: return 9;
    default: break;
    }
    int group;
    const DateValue key(item.key);
    // Each test relies on the ones before it. If the week ends two days from today, a key one day
    // ahead gives 4, two days 5 and five days 6. A day of next week stays in 6 even when it falls
    // in the next month.
    if (item.key == kNoKeyDate || key <= dates.today)
        group = 1;
    else if (key <= dates.tomorrow)
        group = 4;
    else if (key <= dates.week_end)
        group = 5;
    else if (key <= dates.next_week_end)
        group = 6;
    else if (key <= dates.month_end)
        group = 7;
    else
        group = 8;
    if (group == 1 && !item.planned)
        group = 2;
    return group;
}

std::vector<ToDoRow> ArrangeToDoRows(const std::vector<ToDoItem>& items, const ToDoGroupDates& dates, bool groupView,
                                     int groupMode)
{
    // Only the first kToDoRowLimit items of the order are listed: they are
    // selected first and only they are sorted. The collection position breaks
    // ties, which keeps the order stable.
    std::vector<uint32_t> order(items.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const auto before = [&items](uint32_t x, uint32_t y) {
        const ToDoItem& a = items[x];
        const ToDoItem& b = items[y];
        // Higher priority first, then the smaller kind number, then the earlier key.
        if (a.priority != b.priority)
            return a.priority > b.priority;
        if (a.kind != b.kind)
            return a.kind < b.kind;
        if (a.key != b.key)
            return a.key < b.key;
        return x < y;
    };
    const size_t count = std::min(order.size(), kToDoRowLimit);
    // Moves the first count entries of the order to the front, still unsorted; the sort below then
    // touches only those.
    if (count < order.size())
        std::nth_element(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count), order.end(), before);
    std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count), before);
    std::vector<ToDoRow> rows;
    rows.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const ToDoItem& item = items[order[i]];
        if (groupView)
            rows.push_back({ToDoGroupOf(item, dates, groupMode), item.kind, item.task});
        else
            rows.push_back({0, 0, item.task});
    }
    // Stable, so the order by priority, kind and key survives inside a group. The limit was
    // applied before grouping, so a group may lack tasks that ranked too low overall.
    if (groupView)
        std::stable_sort(rows.begin(), rows.end(), [](const ToDoRow& a, const ToDoRow& b) { return a.group < b.group; });
    return rows;
}

// ---- list entries and copy text ----------------------------------------------------------

ToDoListContent FillToDoList(const std::vector<ToDoRow>& rows, bool groupView, const std::wstring& nameFormat)
{
    ToDoListContent content;
    content.entries.reserve(rows.size() + (groupView ? kToDoGroupCount : 0));
    int ordinal = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ToDoRow& row = rows[i];
        // Needs the rows sorted by group, since a header starts wherever the group changes. Three
        // rows of group 0 and two of group 1 give a header, 3 tasks, a header and 2 tasks.
        if (groupView && (i == 0 || rows[i - 1].group != row.group)) {
            int count = 0;
            for (size_t j = i; j < rows.size() && rows[j].group == row.group; ++j)
                ++count;
            ToDoListEntry header;
            header.text = std::wstring(ToDoGroupLabel(row.group)).substr(0, 79);
            // In a header row_byte holds the count of its tasks, in a task entry the group number.
            header.row_byte = count;
            content.copy_text += header.text + L"(" + std::to_wstring(count) + L")" + std::wstring(10, L'\u2500') + L"\n";
            content.entries.push_back(std::move(header));
        }
        ToDoListEntry entry;
        entry.task = row.task;
        // Counts tasks only, so it is the index into rows, which differs from the index into
        // entries once headers are in between.
        entry.row_map = ordinal++;
        entry.row_byte = row.group;
        content.copy_text += ExpandTaskNameTemplate(nameFormat, row.task) + L"\n";
        content.entries.push_back(std::move(entry));
    }
    return content;
}

std::wstring ExpandTaskNameTemplate(const std::wstring& format, const CTask* task)
{
    if (task == nullptr)
        return std::wstring();
    if (format.empty())
        return task->name;
    std::wstring text = format;
    ReplaceAllW(task->name, text, L"[名称]");
    // Without a parent the token is replaced by nothing; the same happens to the file token when
    // the file node is missing or is the root.
    ReplaceAllW(task->parent != nullptr ? task->parent->name : std::wstring(), text, L"[フォルダ]");
    const CTask* file = task->GetFileNode();
    const bool hasFile = file != nullptr && file->GetNodeKind() != TaskNodeKind::Root;
    ReplaceAllW(hasFile ? file->name : std::wstring(), text, L"[ファイル]");
    return text;
}
