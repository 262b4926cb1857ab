// The reminder of a task: on or off and a time relative to the day its plan
// begins, with its text form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
