// The widget-free rules of the date pages: the date a check box gives, the
// plan range a switched-on plan date snaps to, the length a switched-on
// length check gives, the reminder of the reminder check, the reading of a
// typed length, what a typed box keeps when its task is shown again, and the
// conversion between task dates and calendar dates.
#pragma once

#include "foundation/base/DateValue.h"
#include "model/ReminderTime.h"
#include "model/Task.h"

#include <QDate>

#include <optional>
#include <string>

class CProfile;
class CVornDoc;

namespace datepage {

// The longest plan length a page accepts, in days.
inline constexpr double kMaxLengthDays = 3650.0;

// The date of a check box: off gives null; on keeps a valid date and turns
// anything else into today.
DateValue CheckedDate(const DateValue& current, bool on);

// The plan begin (or end) a switched plan check gives: CheckedDate of the
// task's date; when that is set and the task has a valid length, the begin
// (or end) of the task's plan range in the calendar of the task's file.
DateValue PlanDateForCheck(CVornDoc& doc, CTask& task, bool on, bool end);

// The plan length a switched length check gives: off null; on the task's
// valid length or 1 day, and with a plan end set the working days of the
// present plan range (the calendar's day values summed).
DateSpan LengthForCheck(CVornDoc& doc, CTask& task, bool on);

// The reminder a switched reminder check gives: on at [Calendar] "TimeOfst"
// hours (below 1: 0) and 0 minutes; off at 0:00.
ReminderTime ReminderForCheck(const CProfile& profile, bool on);

// A typed length: half-width conversion, then the leading decimal number
// (none: 0). Nothing when it lies outside 0 to 3650 days.
std::optional<double> ParseLengthText(const std::wstring& text);

// Whether a length box that shows the same task again keeps its text as the
// user has it: the text stands for the task's length, or it holds typing
// (`typed`) not yet applied while the length is still the one last shown.
bool KeepsLengthText(const std::wstring& text, bool typed, const DateSpan& length, const DateSpan& shown);

// A typed reminder text, read leniently (full-width digits, no minutes).
ReminderTime ParseReminderText(const std::wstring& text);

// Whether a reminder box that shows the same task again keeps its text as
// the user has it: the reminder is on and the text stands for it, or the
// text holds typing (`typed`) not yet applied while the reminder is still the
// one last shown.
bool KeepsReminderText(const std::wstring& text, bool typed, const ReminderTime& reminder, const ReminderTime& shown);

// The task and the value a typed box of a date page (the length, the
// reminder) was last filled with; no task when it showed none or when its
// text is to be written out anew.
template <class Value>
struct BoxShown {
    const CTask* task = nullptr;
    Value value{};
};

// A typed box filled again for a task (a save's notice among the causes):
// `keep` when it is left as the user has it, caret and all, so that the next
// key goes on from there; `pending` when the text kept is typing not yet
// applied to the task (applied as before, on Enter or on leaving the box).
struct BoxRefill {
    bool keep = false;
    bool pending = false;
};

// The length box of `task` with the text and typing it holds; `shown` is
// what the box was last filled with and becomes the task's length. Kept
// only for the task it showed (KeepsLengthText).
BoxRefill RefillLengthBox(const std::wstring& text, bool typed, const CTask& task, BoxShown<DateSpan>& shown);
// The reminder box likewise (KeepsReminderText).
BoxRefill RefillReminderBox(const std::wstring& text, bool typed, const CTask& task, BoxShown<ReminderTime>& shown);

// The length box's text of a length: the days written out, empty when the
// length is not valid.
std::wstring LengthText(const DateSpan& length);

// The warning beep of a refused value, through the UI services.
void Beep();

// Same reminder: on flag, hours and minutes.
bool SameReminder(const ReminderTime& a, const ReminderTime& b);

// The calendar date of a task date; an invalid QDate for a date that is not
// set or out of range.
QDate ToQDate(const DateValue& date);
// The task date (00:00) of a calendar date; null for an invalid QDate.
DateValue FromQDate(const QDate& date);

} // namespace datepage
