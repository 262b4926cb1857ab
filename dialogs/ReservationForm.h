// The recurring-task rule dialog without its widgets: the values of its
// controls, filled from a rule when the dialog opens, which controls are
// enabled, and the rule the controls give on OK.
#pragma once

#include "foundation/base/DateValue.h"

#include <cstdint>
#include <string>

struct ReservationRule;

// The controls' values. A list index of -1 stands for a list without a
// selection (a rule value outside the list's items): storing then keeps the
// rule's value.
struct ReservationForm {
    std::wstring name;
    int kind = 0;            // 0 date, 1 weekday, 2 month end, 3 interval
    int month_index = 1;     // 0 "毎日", 1 "毎月", 2..13 "1月".."12月"
    int day = 1;             // 1..31 (the edit takes 1..32)
    int week_index = 0;      // 0 "毎週", 1..5 "第1".."第5"
    int weekday_index = 0;   // 0 "日曜日" .. 6 "土曜日"
    int month_end_index = 0; // 0 "月末当日" .. 6 "月末6日前"
    DateValue start;         // the interval's start date (the picker)
    int interval = 1;
    int unit_index = 0;      // 0 days, 1 months, 2 years
    int offset_index = 1;    // 0 the day before, 1 the day, 2 the day after
    int holiday_index = 0;   // the rule's holiday handling
    std::wstring reminder;   // "%d:%02d" or empty
    std::wstring task_name;
    int priority_index = 2;  // 0 urgent .. 4 D
    std::wstring comment;
};

// What is enabled (and whether the day number is shown at all).
struct ReservationEnabling {
    bool month = false;     // the month list
    bool day = false;       // the day edit and its label
    bool day_shown = false; // the day edit, its up-down and label visible
    bool weekday = false;   // the week and weekday lists
    bool month_end = false;
    bool interval = false;  // the start date, interval, unit and labels
};

inline constexpr int kReservationDayMax = 31;
// The highest day OK takes in the day field (the up-down steps within 1..31).
inline constexpr int kReservationDayCheckMax = 32;
inline constexpr int kReservationIntervalMax = 366; // the up-down's range
inline constexpr int kReservationMonthsMax = 48;
inline constexpr int kReservationYearsMax = 10;

// The form of a rule; the controls of the other kinds keep their defaults
// and the start date is `today` unless the rule is of the interval kind. The
// day is clamped to 1..31 and the interval to 1..366.
ReservationForm ReservationFormFromRule(const ReservationRule& rule, const DateValue& today);
ReservationEnabling ReservationEnablingOf(const ReservationForm& form);
// Whether OK refuses the form for its day: only a date rule whose day is in
// use (the month list not at "毎日") has its day checked, against 1 to
// kReservationDayCheckMax. The fields of the kinds not chosen are neither
// checked nor stored, whatever they hold.
bool ReservationDayRefused(const ReservationForm& form);
// The days a date rule may name in the month `w` (0 or -1: every month);
// February has 28 (29 February is stored only as typed, see
// ReservationStoredDay).
int ReservationMonthLength(int32_t w);
// The day OK stores for the typed day of a date rule in the month `w`: 1 at
// least and at most the month's length, except that 29 February is kept as
// typed (a task in leap years only); 30 and 31 February become 28 (a task
// every year).
int32_t ReservationStoredDay(int32_t w, int day);
// The note the dialog shows under the day while the form names a day that
// OK does not store as typed, or one February lacks in some years: for 29
// February, that the task is made in leap years only; for a day beyond a
// month's length (30 or more in February, 31 or 32 in a month of 30 days,
// 32 in one of 31), the day it is stored as and that the task is made on it
// every year; for 32 of every month, that it is stored as 31 and months
// without a 31st get no task. Empty for any other form, and for a day OK
// refuses. Each note is two lines.
std::wstring ReservationDayNote(const ReservationForm& form);
// OK: the rule takes the form's values. A null id gets a new GUID; the
// next date becomes null; only the chosen kind's parameters change. A day is
// stored as ReservationStoredDay gives it; an interval below 1 becomes 1 (a rule
// never repeats every 0 units), at most 48 months or 10 years.
void StoreReservationForm(const ReservationForm& form, ReservationRule& rule);
