/*
 * Translates a recurring-task rule into control values and back. The rule's w and n are shared by
 * the kinds, so a switch on the kind decides which controls they fill and which controls write
 * them. The offsets added when reading are subtracted when storing, so the two switches have to
 * change together. The day check, the note and the stored day all work on the form, letting the
 * dialog warn before the rule is touched.
 */
#include "dialogs/ReservationForm.h"

#include "foundation/base/Guid.h"
#include "model/ReminderTime.h"
#include "model/ReservationRule.h"
#include "model/RuleDates.h"

#include <algorithm>

namespace {

// A list index for a value, or -1 when the list has no such item.
int IndexIn(int32_t value, int count) { return value >= 0 && value < count ? value : -1; }

} // namespace

ReservationForm ReservationFormFromRule(const ReservationRule& rule, const DateValue& today)
{
    ReservationForm form;
    form.name = rule.name;
    form.task_name = rule.tn;
    // The list runs opposite to the value: 2 becomes index 0 and -2 becomes index 4, while 3 would
    // give -1, no selection.
    form.priority_index = IndexIn(2 - rule.tp, 5);
    form.comment = rule.tc;
    form.reminder = FormatReminderTime(rule.tr);
    form.kind = std::clamp<int32_t>(rule.dm, 0, 3);
    form.offset_index = IndexIn(rule.ofst + 1, 3);
    form.holiday_index = IndexIn(rule.hm, 4);
    form.start = today;
    switch (rule.dm) {
    case 0:
        form.day = rule.n;
        // Shifted by one: -1 becomes index 0 (every day), 0 becomes 1 (every month) and 12 becomes
        // 13 (December).
        form.month_index = IndexIn(rule.w + 1, 14);
        break;
    case 1:
        form.week_index = IndexIn(rule.n, 6);
        form.weekday_index = IndexIn(rule.w - 1, 7);
        break;
    case 2: form.month_end_index = IndexIn(rule.n, 7); break;
    case 3:
        form.interval = rule.n;
        // For this kind w holds the start date packed into one number instead of a month or
        // weekday.
        form.start = DateFromYmd(rule.w);
        form.unit_index = IndexIn(rule.a, 3);
        break;
    default: break;
    }
    // Clamped after the switch, since the rule's own numbers may lie outside what the controls
    // accept.
    form.day = std::clamp(form.day, 1, kReservationDayMax);
    form.interval = std::clamp(form.interval, 1, kReservationIntervalMax);
    return form;
}

ReservationEnabling ReservationEnablingOf(const ReservationForm& form)
{
    ReservationEnabling e;
    e.month = form.kind == 0;
    // Depends on the month list alone, whatever the kind; the day edit is enabled only when the
    // date kind is chosen too.
    e.day_shown = form.month_index != 0;
    e.day = e.month && e.day_shown;
    e.weekday = form.kind == 1;
    e.month_end = form.kind == 2;
    e.interval = form.kind == 3;
    return e;
}

bool ReservationDayRefused(const ReservationForm& form)
{
    return ReservationEnablingOf(form).day && (form.day < 1 || form.day > kReservationDayCheckMax);
}

int ReservationMonthLength(int32_t w)
{
    if (w == 2)
        return 28;
    if (w == 4 || w == 6 || w == 9 || w == 11)
        return 30;
    // Also the answer for 0 and -1, which name no single month.
    return 31;
}

int32_t ReservationStoredDay(int32_t w, int day)
{
    // 29 February was asked for by name: the rule waits for leap years. A
    // day February never has means its end, which every year has.
    if (w == 2 && day == 29)
        return 29;
    return std::clamp(day, 1, ReservationMonthLength(w));
}

std::wstring ReservationDayNote(const ReservationForm& form)
{
    if (!ReservationEnablingOf(form).day || form.month_index < 1 || form.day < 1 || form.day > kReservationDayCheckMax)
        return {};
    // The month list's "毎月" and "2月".
    constexpr int kEveryMonth = 1;
    constexpr int kFebruary = 3;
    const int32_t w = form.month_index - 1;
    const int stored = ReservationStoredDay(w, form.day);
    // Tested before the comparison below, because 29 February is stored as typed and would
    // otherwise get no note.
    if (form.month_index == kFebruary && form.day == 29)
        return L"2月29日のタスクは、うるう年にだけ作成されます。\n平年の2月には作成されません。";
    if (stored == form.day)
        return {};
    const std::wstring typed = std::to_wstring(form.day) + L"日";
    const std::wstring kept = std::to_wstring(stored) + L"日";
    // Every month keeps the 31st, which months of 30 days do not have.
    if (form.month_index == kEveryMonth)
        return L"毎月" + typed + L"は、毎月" + kept + L"として保存されます。\n" + kept + L"のない月には作成されません。";
    // Day 31 with April selected has w = 4 and stored = 30, so the note says 4月31日 is saved as
    // 4月30日.
    const std::wstring month = std::to_wstring(w) + L"月";
    return month + typed + L"は、" + month + kept + L"として保存されます。\nタスクは毎年" + month + kept + L"に作成されます。";
}

void StoreReservationForm(const ReservationForm& form, ReservationRule& rule)
{
    if (IsNullGuid(rule.id))
        rule.id = NewRandomGuid();
    rule.name = form.name;
    rule.tn = form.task_name;
    rule.tc = form.comment;
    // A list without a selection leaves the rule's value alone, so a value the list cannot show
    // survives OK. The other index tests below do the same.
    if (form.priority_index >= 0)
        rule.tp = 2 - form.priority_index;
    rule.tr = ParseReminderTime(form.reminder, true);
    rule.next = DateValue::Null();
    if (form.offset_index >= 0)
        rule.ofst = form.offset_index - 1;
    rule.dm = form.kind;
    if (form.holiday_index >= 0)
        rule.hm = form.holiday_index;
    switch (form.kind) {
    case 0:
        if (form.month_index >= 0)
            rule.w = form.month_index - 1;
        // Uses rule.w after the update above, so the day is limited by the new month, or by the
        // kept one when the list has no selection.
        rule.n = ReservationStoredDay(rule.w, form.day);
        break;
    case 1:
        if (form.week_index >= 0)
            rule.n = form.week_index;
        if (form.weekday_index >= 0)
            rule.w = form.weekday_index + 1;
        break;
    case 2:
        if (form.month_end_index >= 0)
            rule.n = form.month_end_index;
        break;
    case 3: {
        if (form.unit_index >= 0)
            rule.a = form.unit_index;
        rule.w = DateToYmd(form.start);
        // The limit follows rule.a, which therefore has to be set first: 60 months become 48 and
        // 12 years become 10. Days get no upper limit here.
        int32_t n = std::max(form.interval, 1);
        if (rule.a == 1)
            n = std::min(n, kReservationMonthsMax);
        else if (rule.a == 2)
            n = std::min(n, kReservationYearsMax);
        rule.n = n;
        break;
    }
    default: break;
    }
}
