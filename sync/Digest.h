// One task of the mobile digest: the values the companion application shows,
// copied from the task, and their JSON object.
#pragma once

#include "foundation/base/DateValue.h"
#include "foundation/base/Guid.h"
#include "model/Task.h"

#include <cstdint>
#include <string>

class CDigest {
public:
    // Every date null, deg_max 100, everything else zero or empty.
    CDigest();
    ~CDigest();

    // Copies the task's values. Plan range, reminder and today come from the
    // calendar in force for the task (CCalendar::ForTask: its own or its
    // nearest folder's, else its file's as the model host gives it); state
    // and group are left to the caller.
    void SetTask(CTask* task);
    // The JSON object of the record, one line; pairs with an empty value are
    // left out.
    std::wstring ToJson() const;

    DateValue ct = DateValue::Null();
    DateValue mt = DateValue::Null();
    DateSpan len;
    DateValue begin = DateValue::Null();
    DateValue end = DateValue::Null();
    DateValue plan_begin = DateValue::Null();
    DateValue plan_end = DateValue::Null();
    DateValue begin_act = DateValue::Null();
    DateValue end_act = DateValue::Null();
    DateValue stop = DateValue::Null();
    DateValue check = DateValue::Null();
    DateValue reminder = DateValue::Null();
    GUID id = GUID_NULL;
    std::wstring name;
    std::wstring comment;
    int32_t revision = 0;
    bool progress_on = false;
    double deg = 0.0;
    double deg_min = 0.0;
    double deg_max = 100.0;
    int32_t state = 0;
    int32_t group = 0;
};

// The value forms of the digest's JSON objects.
namespace digest {
// Empty unless the date is set; else its UTC timestamp with "-" between the
// parts of the date ("2024-05-10 9:00:00").
std::wstring TimestampText(const DateValue& date);
// Empty for 0; else the decimal text without trailing zeros.
std::wstring NumberText(double value);
// Empty unless both dates are set; else the whole days from the creation
// day's midnight to the date, rounded half a second away from zero and cut
// toward zero.
std::wstring DayOffsetText(const DateValue& created, const DateValue& date);
} // namespace digest
