// The To-Do list without widgets: the pane's settings of [ToDo], which tasks
// of the open files a tab lists, which of them the priority switches and the
// check marks hide, when a check mark is in force, their order and groups,
// and the rows, row map, row bytes and copy text that fill the list. The
// pane (CBarList) applies them to its list control. UI thread only.
#pragma once

#include "foundation/base/DateValue.h"
#include "model/Calendar.h"
#include "model/TaskPriority.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

class CProfile;
class CCalendar;
class CTask;
class CTaskFilter;
class CTaskFilterSet;
class CVornDoc;

// A collected task without a date to order it by.
inline constexpr double kNoKeyDate = std::numeric_limits<double>::max();
// Task rows a list shows at most.
inline constexpr size_t kToDoRowLimit = 1024;
// The group headers, by group index; indexes from 11 on have no label.
inline constexpr int kToDoGroupCount = 11;
const wchar_t* ToDoGroupLabel(int group);

// Check lifetimes ([ToDo] "LT").
inline constexpr int kCheckUntilNextStart = 1;
inline constexpr int kCheckOneHour = 2;
inline constexpr int kCheckOneDay = 3;
inline constexpr int kCheckForever = 4;

// The pane's settings, read from and written to section [ToDo] (and the week
// offset from [Calendar] "WeekOfst", the date template from [Column]
// "DateFmt").
struct ToDoSettings {
    bool show_s = true;
    bool show_a = true;
    bool show_b = true;
    bool show_c = true;
    bool show_d = true;
    bool show_checked = false;
    bool use_checks = false;
    int lifetime = kCheckUntilNextStart;
    bool group_view = true;
    int group_mode = 0;
    int week_offset = 0;
    std::wstring name_format;
    std::wstring status_format;
    std::wstring date_format;
    bool save_tab = false;
    int tab = 0;

    static ToDoSettings Load(const CProfile& profile);
    // Writes "S", "A", "B", "C", "D", "Checked", "LT", "EnableCheck" and
    // "GroupView" ("true"/"false", "%d"); the store's modified flag is set.
    void Save(CProfile& profile) const;
    // Whether tasks of the priority are listed (other priorities always are).
    bool ShowsPriority(TaskPriority priority) const;
};

// One collected task.
struct ToDoItem {
    CTask* task = nullptr;
    TaskState kind = 0;
    double key = kNoKeyDate; // plan begin or the calendar's today
    TaskPriority priority = 0;
    bool planned = false;
};

// One listed task after grouping.
struct ToDoRow {
    int group = 0;
    TaskState kind = 0;
    CTask* task = nullptr;
    friend bool operator==(const ToDoRow& a, const ToDoRow& b) { return a.group == b.group && a.task == b.task; }
};

// A file's calendar in force for its tasks' states and its today.
struct ToDoFileDay {
    CTask* file = nullptr;
    CCalendar* calendar = nullptr;
    DateValue today;
};
ToDoFileDay ToDoFileDayOf(CVornDoc& doc, CTask* file);

// The tasks a tab lists before the priority and check-mark switches, in the
// document's tree order. Tab 1 takes only the tasks of the document's
// current file (returned in `collectedFile`); a tab n >= 2 only those that
// filter n - 2 of `filters` accepts (none without filters). `fileDays`
// receives the calendar and today of each file met.
std::vector<ToDoItem> CollectToDoItems(CVornDoc& doc, int tab, const CTaskFilterSet* filters, CTask** collectedFile,
                                       std::vector<ToDoFileDay>* fileDays = nullptr);

// One task as CollectToDoItems takes it: `listed` is the To-Do attribute in
// force, `day` its file's; false when the task is not collected.
bool MakeToDoItem(CTask* task, bool listed, const ToDoFileDay& day, const CTaskFilter* filter, ToDoItem& out);
// The To-Do attribute in force for the task (the first ancestor-or-self
// below the root that does not inherit; listed when all inherit).
bool IsToDoListedByAttribute(const CTask* task, const CTask* root);
// Whether `a` comes before `b` in the tree's order (a node before its
// subtree, siblings in their order).
bool IsBeforeInTree(const CTask* a, const CTask* b);

// Whether the task's check mark is in force for the lifetime: a set mark
// not earlier than the document's start (next start), the rebuild time
// minus one hour (one hour), or the rebuild time minus one day with the
// calendar's day-start hours ([Calendar] "TimeOfst" of the calendar in force
// for the task) added back (one day); every set mark for any other lifetime.
// Times within half a second count as equal.
bool IsToDoCheckValid(CVornDoc& doc, const CTask* task, int lifetime, const DateValue& rebuildTime);

// Removes the items whose priority is switched off, and, while check marks
// are used and checked tasks are hidden, those whose check mark is in force.
void FilterToDoItems(std::vector<ToDoItem>& items, const ToDoSettings& settings, CVornDoc& doc,
                     const DateValue& rebuildTime);

// The bounds of the date groups: today, tomorrow, the last day of this week
// (the week beginning on the week offset, 0 Sunday), of next week and of
// this month.
struct ToDoGroupDates {
    DateValue today;
    DateValue tomorrow;
    DateValue week_end;
    DateValue next_week_end;
    DateValue month_end;
};
ToDoGroupDates MakeToDoGroupDates(const DateValue& today, int weekOffset);

// The group of an item with group view on (group mode 1 counts tasks behind
// their progress as late).
int ToDoGroupOf(const ToDoItem& item, const ToDoGroupDates& dates, int groupMode);

// The rows of the first kToDoRowLimit items in the order priority
// descending, kind, key date (ties keep the items' order); with group view
// the rows are then ordered by group (stable). Without group view every row
// has group 0 and kind 0. The items are not changed.
std::vector<ToDoRow> ArrangeToDoRows(const std::vector<ToDoItem>& items, const ToDoGroupDates& dates, bool groupView,
                                     int groupMode);

// One list entry: a header row (no task) or a task row.
struct ToDoListEntry {
    std::wstring text; // a header's label; empty for a task row
    CTask* task = nullptr;
    int row_map = -1;  // the task row's ordinal; -1 for a header
    int row_byte = 0;  // a header's task count, a task row's group
};
struct ToDoListContent {
    std::vector<ToDoListEntry> entries;
    std::wstring copy_text;
};
// The entries of the rows: with group view a header before each group's
// first row, and the copy text (headers as label + "(n)──────────", tasks by
// the name template, each line ended by "\n").
ToDoListContent FillToDoList(const std::vector<ToDoRow>& rows, bool groupView, const std::wstring& nameFormat);

// The task's name by the template: the name itself for an empty template,
// otherwise "[名称]", "[フォルダ]" (the parent's name) and "[ファイル]" (the
// file node's name; empty for the root) replaced.
std::wstring ExpandTaskNameTemplate(const std::wstring& format, const CTask* task);
