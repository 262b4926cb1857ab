// Choosing the tasks of a file's mobile digest: the unfinished To-Do tasks
// that are due, running, late or waiting, with their digest state, sorted by
// urgency, and their group.
#pragma once

#include "foundation/base/DateValue.h"

#include <cstdint>
#include <vector>

class CTask;

// One chosen task.
struct DigestEntry {
    CTask* task = nullptr;
    int32_t state = 0;                          // the digest state (1-5, 7, 8)
    DateValue sort_date = DateValue::Null();    // the plan begin, or today without a plan
    int32_t priority = 0;                       // TaskPriority
    bool has_plan = false;                      // sort_date is the plan begin
    int32_t group = 0;                          // see GroupDigestEntries
};

// The day bounds the groups compare against; all at 00:00.
struct DigestGroupBounds {
    DateValue today = DateValue::Null();
    DateValue tomorrow = DateValue::Null();
    DateValue end_of_week = DateValue::Null();
    DateValue end_of_next_week = DateValue::Null();
    DateValue end_of_month = DateValue::Null();
};

// Appends the chosen tasks of the file node and all its descendants (closed
// folders included) in tree order, sorts them stably (priority highest first,
// then digest state lowest first, then sort date earliest first) and gives
// each its group. States and sort dates come from the calendar in force for
// the file node (CCalendar::ForTask); the groups from `groupToday`, which the
// caller gives (the program gives today of the document's current file).
// Reads [Calendar] "WeekOfst" and [ToDo] "GroupView_Mode"; changes no task.
void CollectDigestEntries(CTask* fileNode, const DateValue& groupToday, std::vector<DigestEntry>& entries);

// The bounds for a today: the week ends on the day before the weekday
// `weekOffset` (0 Sunday .. 6 Saturday; other numbers count modulo 7).
DigestGroupBounds MakeDigestGroupBounds(const DateValue& today, int32_t weekOffset);
// The group of one entry: 1 started late or late (and, with mode 1, behind
// plan), 4 started (and behind plan unless mode 1), 10 waiting and late, 11
// waiting; a due task by its sort date: 2 by today (3 when it has no plan),
// 5 tomorrow, 6 this week, 7 next week, 8 this month, 9 later.
int32_t DigestGroupOf(const DigestEntry& entry, const DigestGroupBounds& bounds, int32_t mode);
