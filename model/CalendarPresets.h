// The holiday presets of the preset list file ("calendar_list.ini", the
// calendar XML in code page 932) as the preset dialog offers them: every
// calendar element that reads, and the names of those that do not.
#pragma once

#include "model/Calendar.h"

#include <string>
#include <vector>

struct CalendarPresetList {
    std::vector<CalendarPtr> presets;
    // The names of the calendar elements that could not be read ("" for one
    // without a name); they are not among the presets.
    std::vector<std::wstring> refused;
    // The file exists but is not a readable calendar list (nothing offered).
    bool unreadable = false;
};

// Reads the list. With `since` set only the calendars whose timestamp is
// newer are taken (as LoadCalendarList). A missing file gives an empty list
// and is not unreadable.
CalendarPresetList ReadCalendarPresets(const std::wstring& path, const DateValue& since);
