// A recurring-task rule of a folder: when the next task is due, how it is
// described, and its "res" element of the task file.
#pragma once

#include "foundation/base/DateValue.h"
#include "foundation/base/Guid.h"
#include "model/ReminderTime.h"
#include "model/TaskPriority.h"


#include <cstdint>
#include <string>

namespace pugi {
class xml_node;
} // namespace pugi

class CCalendar;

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
    // none. A yearly date rule falls on the next year that has its day (29
    // February: the next leap year); a day no year has (30 February) gives an
    // invalid date.
    DateValue GetNextDate(const DateValue& base, CCalendar* calendar) const;
    // The occurrence alone (no calendar), strictly after base, or null /
    // invalid as above.
    DateValue GetOccurrence(const DateValue& base) const;
};

// Appends a "res" element for the rule to the task element.
void WriteReservationElement(pugi::xml_node task, const ReservationRule& rule);
// Reads a "res" element (another name leaves the defaults and answers true).
// False when a number attribute is not a number.
bool ReadReservationElement(pugi::xml_node node, ReservationRule& rule);
