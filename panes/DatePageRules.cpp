/*
 * Works out the values a date page shows or applies when a check box is switched or a text is
 * typed. The functions return their result and assign nothing to the task themselves; that is left
 * to the caller. Plan dates and lengths come from the calendar of the task's file. The refill
 * functions also update the caller's record of what a box last showed, which the next refill
 * compares with.
 */
#include "panes/DatePageRules.h"

#include "document/VornDoc.h"
#include "foundation/app/AppFormat.h"
#include "foundation/app/UiServices.h"
#include "foundation/settings/Profile.h"
#include "foundation/text/HalfWidth.h"
#include "foundation/text/Numbers.h"
#include "model/Calendar.h"
#include "model/OpenFileInfo.h"

namespace datepage {

namespace {

// The calendar the plan range is computed with: the one of the task's file,
// else the calendar in force for the task.
CCalendar& PlanCalendar(CVornDoc& doc, CTask& task)
{
    OpenFileInfo& record = doc.GetFileInfo(&task);
    return record.calendar ? *record.calendar : CCalendar::ForTask(task);
}

} // namespace

DateValue CheckedDate(const DateValue& current, bool on)
{
    DateValue date = current;
    EnableDate(date, on);
    return date;
}

// Without a plan range the checked date stands as it is.
DateValue PlanDateForCheck(CVornDoc& doc, CTask& task, bool on, bool end)
{
    DateValue date = CheckedDate(end ? task.end : task.begin, on);
    if (IsDateSet(date) && task.len.IsValid()) {
        DateValue begin;
        DateValue last;
        if (PlanCalendar(doc, task).GetPlanRange(&task, &begin, &last, false))
            date = end ? last : begin;
    }
    return date;
}

DateSpan LengthForCheck(CVornDoc& doc, CTask& task, bool on)
{
    DateSpan length = task.len;
    if (!on) {
        // Only the status changes; the number of days stays in the result.
        length.status = DateValue::null;
        return length;
    }
    if (!length.IsValid()) {
        length.days = 1.0;
        length.status = DateValue::valid;
    }
    // The range is computed from the task as it stands, not from the 1 day set above. Five days
    // with a day value of 1 each give 5.0.
    if (IsDateSet(task.end)) {
        CCalendar& calendar = PlanCalendar(doc, task);
        DateValue begin;
        DateValue last;
        calendar.GetPlanRange(&task, &begin, &last, false);
        length.days = calendar.SumDayValues(begin, last);
    }
    return length;
}

ReminderTime ReminderForCheck(const CProfile& profile, bool on)
{
    ReminderTime reminder;
    if (on) {
        reminder.on = true;
        const int32_t offset = ParseInt32(profile.GetText(keys::CalendarTimeOfst));
        // 9 gives 9:00; 0 or a negative number gives 0:00.
        reminder.hour = offset >= 1 ? offset : 0;
    }
    return reminder;
}

std::optional<double> ParseLengthText(const std::wstring& text)
{
    const double days = ParseReal(ToHalfWidth(text));
    // Written as a negation so that a NaN, for which both comparisons are false, is refused too.
    // Both limits count as valid.
    if (!(days >= 0.0 && days <= kMaxLengthDays))
        return std::nullopt;
    return days;
}

// With a length of 5 last shown, a typed "7" is kept while the task still has 5. Once the length
// becomes 6 elsewhere, neither test holds and the box is written anew.
bool KeepsLengthText(const std::wstring& text, bool typed, const DateSpan& length, const DateSpan& shown)
{
    if (!length.IsValid())
        return false;
    const std::optional<double> days = ParseLengthText(text);
    if (days && *days == length.days)
        return true;
    return typed && shown.IsValid() && shown.days == length.days;
}

ReminderTime ParseReminderText(const std::wstring& text) { return ParseReminderTime(text, true); }

bool KeepsReminderText(const std::wstring& text, bool typed, const ReminderTime& reminder, const ReminderTime& shown)
{
    if (!reminder.on)
        return false;
    if (SameReminder(ParseReminderText(text), reminder))
        return true;
    return typed && SameReminder(shown, reminder);
}

BoxRefill RefillLengthBox(const std::wstring& text, bool typed, const CTask& task, BoxShown<DateSpan>& shown)
{
    BoxRefill refill;
    // The remembered task is only compared by address, not read through.
    refill.keep = &task == shown.task && KeepsLengthText(text, typed, task.len, shown.value);
    // An unreadable length is an empty optional, which differs from every number, so such typing
    // counts as pending.
    refill.pending = refill.keep && typed && ParseLengthText(text) != task.len.days;
    // Has to come last, since the tests above need the value shown before.
    shown = {&task, task.len};
    return refill;
}

BoxRefill RefillReminderBox(const std::wstring& text, bool typed, const CTask& task, BoxShown<ReminderTime>& shown)
{
    BoxRefill refill;
    refill.keep = &task == shown.task && KeepsReminderText(text, typed, task.reminder, shown.value);
    refill.pending = refill.keep && typed && !SameReminder(ParseReminderText(text), task.reminder);
    shown = {&task, task.reminder};
    return refill;
}

std::wstring LengthText(const DateSpan& length)
{
    return length.IsValid() ? VornApp::FormatDecimal(length.days) : std::wstring();
}

void Beep()
{
    // Stays silent when no UI services are installed.
    if (UiServices* ui = GetUiServices())
        ui->Beep();
}

bool SameReminder(const ReminderTime& a, const ReminderTime& b)
{
    return a.on == b.on && a.hour == b.hour && a.minute == b.minute;
}

// The time of day is dropped, so converting back with FromQDate gives 00:00.
QDate ToQDate(const DateValue& date)
{
    CivilDateTime civil;
    if (!IsDateSet(date) || !date.GetCivil(civil))
        return QDate();
    return QDate(civil.year, civil.month, civil.day);
}

DateValue FromQDate(const QDate& date)
{
    if (!date.isValid())
        return DateValue::Null();
    return DateValue::FromDate(date.year(), date.month(), date.day());
}

} // namespace datepage
