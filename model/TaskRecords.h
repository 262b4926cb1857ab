// The small records a task carries: its reminder time, the recurring-task
// rules of a folder and its attached files, with their text and XML forms.
#pragma once

#include "foundation/base/DateValue.h"
#include "foundation/base/Guid.h"

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <string_view>

class CCalendar;

// 2 urgent, 1 A, 0 B, -1 C, -2 D.
using TaskPriority = int32_t;

struct ReminderTime {
    bool on = false;
    int32_t hour = 0;   // -48..48, from the start of the plan begin day
    int32_t minute = 0; // 0..59
};

// "%d:%02d" of the clamped parts; empty when off.
std::wstring FormatReminderTime(const ReminderTime& reminder);
// Off for an empty or unreadable text. Lenient (the dialogs): full-width
// characters count as half-width, ":00" is added when there is no ":".
ReminderTime ParseReminderTime(std::wstring_view text, bool lenient);

// yyyymmdd (clamped to 19000101..21001231) as a date at 00:00; an impossible
// day gives an invalid date.
DateValue DateFromYmd(int32_t ymd);
// The date as yyyymmdd clamped to 19000101..21001231; 0 for a date that is
// not valid or is 0.0.
int32_t DateToYmd(const DateValue& date);

// Day 1 of the following month, and the last day of the date's month.
DateValue FirstOfNextMonth(const DateValue& date);
DateValue LastOfMonth(const DateValue& date);
// The next day after base with weekday w (1 Sunday .. 7 Saturday): n = 0 the
// next such day, n = 1..5 the n-th such day of a month. Null when there is
// none within 12 months or the arguments are out of range.
DateValue NextWeekday(const DateValue& base, int32_t n, int32_t w);

struct ReservationRule {
    GUID id = GUID_NULL;
    std::wstring name;
    DateValue next = DateValue::Null();
    std::wstring tn;
    TaskPriority tp = 0;
    std::wstring tc;
    ReminderTime tr;
    int32_t dm = 0;   // 0 date, 1 weekday, 2 month end, 3 interval
    int32_t ofst = 0; // days from the occurrence to the plan date
    int32_t hm = 0;   // holidays: 0 anyway, 1 previous, 2 next working day, 3 left out
    int32_t n = 0;
    int32_t w = 0;
    int32_t a = 0;    // interval unit: 0 days, 1 months, 2 years

    ReservationRule() = default;
    void Clear() { *this = ReservationRule(); }

    // The one-line description shown in the lists.
    std::wstring Describe() const;
    // The next occurrence strictly after base; with a calendar the plan date
    // of the task to create (offset and holidays applied). Null when there is
    // none; an impossible day of a yearly date rule gives an invalid date.
    DateValue GetNextDate(const DateValue& base, CCalendar* calendar) const;
    // The occurrence alone (no calendar), strictly after base, or null /
    // invalid as above.
    DateValue GetOccurrence(const DateValue& base) const;
};

struct AttachmentInfo {
    GUID id = GUID_NULL;
    GUID origin = GUID_NULL;
    std::wstring name;
    DateValue ct = DateValue::Null();
    DateValue fc = DateValue::Null();
    DateValue fm = DateValue::Null();
    uint32_t size = 0;
    uint8_t hash[20] = {};
    uint8_t key[16] = {};

    void Clear() { *this = AttachmentInfo(); }
    // Defaults, a new id (also the origin), ct now and a fresh random key.
    void InitNew();
};

bool operator==(const AttachmentInfo& a, const AttachmentInfo& b);

// Appends a "res" element for the rule to the task element.
void WriteReservationElement(pugi::xml_node task, const ReservationRule& rule);
// Reads a "res" element (another name leaves the defaults and answers true).
// False when a number attribute is not a number.
bool ReadReservationElement(pugi::xml_node node, ReservationRule& rule);
// Appends an "att" element for the attachment to the task element.
void WriteAttachmentElement(pugi::xml_node task, const AttachmentInfo& attachment);
// Reads an "att" element; false when `size` is not a number.
bool ReadAttachmentElement(pugi::xml_node node, AttachmentInfo& attachment);
// The same with the zone's standard bias (minutes) given, for readers of
// many records that take it once.
bool ReadAttachmentElement(pugi::xml_node node, AttachmentInfo& attachment, int standardBiasMinutes);
