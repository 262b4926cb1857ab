// Working-day calendars: day values from weekday and date rules, the
// calendar's own "today" with its hour offset, the calendar XML element and
// the Shift-JIS calendar files.
#pragma once

#include "foundation/base/DateValue.h"


#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pugi {
class xml_node;
} // namespace pugi

class CTask;

// What a task's dates say about it against today (see CCalendar::GetTaskState).
using TaskState = int32_t;
enum : TaskState {
    kTaskStateNoPlan = 0,        // not started, no plan range
    kTaskStateStartedLate = 1,   // started, the plan ended before today
    kTaskStateStartedBehind = 2, // started, progress below what the plan expects
    kTaskStateStarted = 3,
    kTaskStateLate = 4,          // not started, the plan began before today
    kTaskStateDue = 5,           // not started, the plan begins within the To-Do window (TodoThreshold.h)
    kTaskStateLater = 6,         // not started, the plan begins after the window
    kTaskStateWaitingLate = 7,   // 4 while waiting for an unfinished predecessor
    kTaskStateWaiting = 8,       // 0 or 5 while waiting
    kTaskStateStopped = 9,
    kTaskStateDone = 10,
};

// The working-day walk gives up after this many days (a calendar in which no
// day has a positive value never reaches the length).
inline constexpr int kWorkingDayWalkLimit = 3660;

// One rule (XML element "dayval").
struct DayValue {
    std::wstring name;
    double value = 0.0;
    int32_t week = -1;                    // 0 Sunday .. 6 Saturday; -1 a date rule
    DateValue begin = DateValue::Null();  // date rules only
    DateValue end = DateValue::Null();
};

// The evaluated record of one date.
struct DayInfo {
    std::wstring name;
    double value = 0.0;
    bool holiday = false; // value < 1.0
};

class CCalendar {
public:
    CCalendar();
    // A copy takes everything but the name and the timestamp.
    CCalendar(const CCalendar& other);
    CCalendar& operator=(const CCalendar& other);
    virtual ~CCalendar();

    // Stores the offset and sets today to the date part of now + hours/24.
    void SetTimeOffset(int32_t hours);
    int32_t GetTimeOffset() const { return time_offset_; }
    // [Calendar] "TimeOfst" (default "0", unreadable as 0), negated, through
    // SetTimeOffset; empties the plan-range cache.
    void UpdateToday();
    const DateValue& GetToday() const { return today_; }

    // Evaluates the rules (and the inherited default calendar) for one date.
    void GetDayValue(const DateValue& date, DayInfo& info) const;
    // The cached record of a date; a date that isn't set gives the default day.
    DayInfo GetDayInfo(const DateValue& date);
    // Sum of the day values from begin to end, both included; 0 when either
    // isn't set or the range is longer than 1080 days.
    double SumDayValues(const DateValue& begin, const DateValue& end);

    // Appends the rule after removing the rules it replaces.
    void AddRule(const DayValue& rule);
    // With a list the rules become a copy of it; the day cache is emptied.
    void SetRules(const std::vector<DayValue>* rules);
    const std::vector<DayValue>& GetRules() const { return rules_; }
    // Same count and, pair by pair, the same week, begin and end.
    bool HasSameRules(const std::vector<DayValue>& rules) const;
    // Removes the date rules whose begin and end both equal the date.
    void RemoveDateRules(const DateValue& date);

    // The days a task covers for the filters: first from the stop date, the
    // plan begin and a started task's actual begin, last from the stop date
    // and the plan end, each the earlier or later of those set. True when
    // both ends are set; first and last are returned either way.
    bool GetTaskSpan(CTask* task, DateValue& first, DateValue& last);

    bool IsEnabled() const { return enabled_ != 0; }
    void SetEnabled(bool enabled);
    int32_t GetInherit() const { return inherit_; }
    void SetInherit(int32_t inherit);

    // Writes the "calendar" element under `parent` (a document node makes it
    // the root, without indentation). False when the XML layer failed.
    bool WriteXml(pugi::xml_node parent, int depth) const;
    // Reads a "calendar" element; the rules already held stay. False when the
    // node is not a "calendar" or an attribute that must be a number isn't.
    bool ReadXml(pugi::xml_node node);
    // One calendar file (code page 932 text).
    bool LoadFile(const std::wstring& path);
    // Writes the calendar file to the save path.
    bool SaveFile() const;
    // Empties the rules and loads the system-wide calendar file.
    bool LoadDefault();

    // The plan range of a task in this calendar's working days. Folder mode
    // spans a folder's direct children (uncached); otherwise the answer is
    // cached until UpdateToday. False, both outputs null, without a range or
    // for a null task or output.
    bool GetPlanRange(const CTask* task, DateValue* begin, DateValue* end, bool folderMode);
    // The actual range; false, both outputs null, when the task has not
    // started (or for a null task or output).
    bool GetActualRange(const CTask* task, DateValue* begin, DateValue* end, bool folderMode);
    // State code 0 to 6, 9 or 10 against this calendar's today.
    TaskState GetTaskState(const CTask* task);
    // GetTaskState with the waiting codes 7 and 8.
    TaskState GetTaskStateWithWait(CTask* task);
    // The calendar in force for the task (CTask::GetCalendarInForce); without
    // one a neutral calendar shared by all such tasks: no rules, today renewed
    // from the clock on every call.
    static CCalendar& ForTask(const CTask& task);
    // Drops the task's cached plan range from every calendar; every task runs
    // it when destroyed, so that a later task at the same address never
    // inherits the range.
    static void ForgetTask(const CTask* task);

    // Advances whenever the day values this calendar gives may have changed.
    uint64_t Revision() const { return revision_; }
    size_t CachedDayCount() const { return day_cache_.size(); }

    std::wstring name;
    DateValue timestamp = DateValue(0.0);
    std::wstring loaded_path;
    std::wstring save_path;
    // Plan ranges of tasks, filled and read by the plan-range computation;
    // emptied by UpdateToday.
    std::map<const CTask*, std::pair<DateValue, DateValue>> plan_ranges;

private:
    void Changed();
    void ClearDayCache();
    // Empties the day caches when the inherited calendar (or its revision)
    // is no longer the one they were filled from.
    void CheckDayCacheSource();
    // The value of the whole day `day` (a serial day number, its 00:00),
    // kept in whole_days_.
    double WholeDayValue(int64_t day);

    int32_t time_offset_ = 0;
    DateValue today_ = DateValue::Null();
    std::vector<DayValue> rules_;
    std::map<double, DayInfo> day_cache_;
    // The values of whole days by serial day number from whole_days_base_
    // (NaN where not yet known): the sums over plan ranges read them without
    // a search. Emptied with day_cache_.
    std::vector<double> whole_days_;
    int64_t whole_days_base_ = 0;
    uint8_t enabled_ = 1;
    int32_t inherit_ = 0;
    DayInfo default_day_;
    uint64_t revision_ = 0;
    // The inherited calendar and its revision the day cache was filled with.
    const CCalendar* cache_source_ = nullptr;
    uint64_t cache_source_revision_ = 0;
};

using CalendarPtr = std::shared_ptr<CCalendar>;

// Reads the preset list; returns the newest timestamp found (null when none).
DateValue LoadCalendarList(const std::wstring& path, const DateValue& since, std::vector<CalendarPtr>& calendars);

// "calendar.ini" beside the document's file, when that exists and is not the
// program's copy; else empty.
std::wstring GetDocumentCalendarPath();
// "calendar.ini" in the settings folder when it exists; else empty.
std::wstring GetUserCalendarPath();
// "calendar.ini" in the program's folder.
std::wstring GetProgramCalendarPath();
// "calendar_list.ini" in the program's folder.
std::wstring GetCalendarListPath();
