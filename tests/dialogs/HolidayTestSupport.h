// Test helpers of the holiday dialogs: rules, and a preset list file written
// in code page 932.
#pragma once

#include "foundation/text/Cp932.h"
#include "model/Calendar.h"

#include <fstream>
#include <string>

inline DateValue HolidayDay(int y, int m, int d) { return DateValue::FromDate(y, m, d); }

inline DayValue WeeklyRule(int week, const wchar_t* name, double value = 0.0)
{
    DayValue r;
    r.week = week;
    r.name = name;
    r.value = value;
    return r;
}

inline DayValue SingleDayRule(int y, int m, int d, const wchar_t* name, double value = 0.0)
{
    DayValue r;
    r.begin = r.end = HolidayDay(y, m, d);
    r.name = name;
    r.value = value;
    return r;
}

// A preset list with "日本 2024" (two holidays, one of them with an empty
// name), a damaged preset "壊れた" and "会社" (newest), in file order.
inline void WritePresetList(const std::string& path)
{
    const std::wstring text =
        L"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<list>\n"
        L"<calendar name=\"日本 2024\" timestamp=\"2024/01/01\">"
        L"<dayval name=\"元日\" value=\"0\" week=\"-1\" date=\"2024/01/01\"/>"
        L"<dayval name=\"\" value=\"0\" week=\"-1\" date=\"2024/05/06\"/></calendar>\n"
        L"<calendar name=\"壊れた\" timestamp=\"2024/02/01\">"
        L"<dayval name=\"x\" value=\"abc\" week=\"-1\" date=\"2024/01/02\"/></calendar>\n"
        L"<calendar name=\"会社\" timestamp=\"2024/03/01\">"
        L"<dayval name=\"創立記念日\" value=\"0\" week=\"-1\" date=\"2024/04/01\"/></calendar>\n"
        L"</list>\n";
    std::ofstream out(path, std::ios::binary);
    out << Cp932FromWide(text);
}
