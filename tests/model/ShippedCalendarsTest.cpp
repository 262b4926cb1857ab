// The calendar files that ship beside the program, read as the program reads
// them: the default calendar ("calendar.ini", through CCalendar::LoadDefault
// with the program folder as the host's) and the holiday presets
// ("calendar_list.ini", through the preset dialog's reader and through
// LoadCalendarList). Japan's holidays of several years must be there with
// their names, and the ordinary days must stay working days.
#include "model/Calendar.h"
#include "model/CalendarPresets.h"

#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace {

std::wstring DistributionFolder()
{
    const char* source = std::getenv("VORN_TEST_SOURCE_DIR");
    return (std::filesystem::path(source ? source : ".") / "resources" / "distribution" / "").wstring();
}

struct KnownDay {
    int y, m, d;
    const wchar_t* name; // nullptr: a working day (a weekday without holiday)
};

// Holidays by fixed date, the Monday rules, the equinoxes, the moved holidays
// of 2020 and 2021, the enthronement year, substitute holidays and the
// citizens' holiday between two holidays; and some plain weekdays around them.
const KnownDay kKnownDays[] = {
    {2019, 4, 30, L"国民の休日"},
    {2019, 5, 1, L"天皇の即位の日"},
    {2019, 5, 2, L"国民の休日"},
    {2019, 10, 22, L"即位礼正殿の儀の行われる日"},
    {2020, 2, 24, L"振替休日"},
    {2020, 3, 20, L"春分の日"},
    {2020, 7, 23, L"海の日"},
    {2020, 7, 24, L"スポーツの日"},
    {2020, 8, 10, L"山の日"},
    {2020, 8, 11, nullptr},
    {2020, 10, 12, nullptr},
    {2021, 7, 22, L"海の日"},
    {2021, 7, 23, L"スポーツの日"},
    {2021, 8, 9, L"振替休日"},
    {2021, 7, 19, nullptr},
    {2023, 1, 2, L"振替休日"},
    {2023, 1, 9, L"成人の日"},
    {2024, 2, 12, L"振替休日"},
    {2024, 2, 23, L"天皇誕生日"},
    {2024, 9, 22, L"秋分の日"},
    {2024, 9, 23, L"振替休日"},
    {2025, 3, 20, L"春分の日"},
    {2025, 7, 21, L"海の日"},
    {2025, 9, 15, L"敬老の日"},
    {2025, 9, 23, L"秋分の日"},
    {2025, 10, 13, L"スポーツの日"},
    {2025, 11, 24, L"振替休日"},
    {2025, 12, 23, nullptr},
    {2026, 5, 6, L"振替休日"},
    {2026, 9, 21, L"敬老の日"},
    {2026, 9, 22, L"国民の休日"},
    {2026, 9, 23, L"秋分の日"},
    {2027, 3, 21, L"春分の日"},
    {2027, 3, 22, L"振替休日"},
    {2030, 1, 14, L"成人の日"},
    {2032, 9, 21, L"国民の休日"},
    {2035, 1, 1, L"元日"},
    {2035, 2, 12, L"振替休日"},
    {2035, 11, 23, L"勤労感謝の日"},
};

std::wstring Describe(const KnownDay& day)
{
    return std::to_wstring(day.y) + L"/" + std::to_wstring(day.m) + L"/" + std::to_wstring(day.d);
}

} // namespace

TEST(ShippedCalendars, ThePresetListOffersEveryYearWithItsHolidays)
{
    CalendarPresetList list = ReadCalendarPresets(DistributionFolder() + L"calendar_list.ini", DateValue::Null());
    ASSERT_FALSE(list.unreadable);
    EXPECT_TRUE(list.refused.empty());
    std::map<int, CalendarPtr> byYear;
    for (const CalendarPtr& preset : list.presets) {
        ASSERT_TRUE(preset);
        EXPECT_TRUE(IsDateSet(preset->timestamp)) << std::string(preset->name.begin(), preset->name.end());
        for (int year = 2000; year < 2100; ++year)
            if (preset->name == L"日本の祝日 " + std::to_wstring(year) + L"年")
                byYear[year] = preset;
    }
    for (int year = 2020; year <= 2035; ++year)
        EXPECT_TRUE(byYear.count(year)) << "no preset for " << year;

    for (const KnownDay& day : kKnownDays) {
        ASSERT_TRUE(byYear.count(day.y)) << day.y;
        CCalendar& preset = *byYear[day.y];
        DayInfo info = preset.GetDayInfo(DateValue::FromDate(day.y, day.m, day.d));
        if (day.name) {
            EXPECT_TRUE(info.holiday) << Describe(day);
            EXPECT_EQ(info.value, 0.0) << Describe(day);
            EXPECT_EQ(info.name, day.name) << Describe(day);
        } else {
            EXPECT_FALSE(info.holiday) << Describe(day);
            EXPECT_TRUE(info.name.empty()) << Describe(day);
        }
    }
    // A preset holds date rules of its own year only, so that choosing one
    // year changes no other.
    for (const auto& [year, preset] : byYear)
        for (const DayValue& rule : preset->GetRules()) {
            EXPECT_LT(rule.week, 0);
            EXPECT_EQ(rule.begin.GetYear(), year);
            EXPECT_EQ(rule.end.GetYear(), year);
        }
    // Sixteen holidays or so a year, never fewer than fifteen.
    EXPECT_GE(byYear[2022]->GetRules().size(), 15u);
}

TEST(ShippedCalendars, TheStartUpCheckFindsNothingNewOnAFreshInstallation)
{
    FakeModelHost host;
    host.exe_folder = DistributionFolder();
    TempFolder settings;
    host.settings_folder = settings.path().wstring() + L"/";
    ScopedModelHost guard(host);
    CCalendar calendar;
    ASSERT_TRUE(calendar.LoadDefault());
    ASSERT_TRUE(IsDateSet(calendar.timestamp));
    std::vector<CalendarPtr> all, newer;
    DateValue newest = LoadCalendarList(GetCalendarListPath(), DateValue::Null(), all);
    EXPECT_GE(all.size(), 16u);
    EXPECT_FALSE(newest > calendar.timestamp);
    LoadCalendarList(GetCalendarListPath(), calendar.timestamp, newer);
    EXPECT_TRUE(newer.empty());
}

TEST(ShippedCalendars, TheDefaultCalendarHasFreeWeekendsAndTheHolidays)
{
    FakeModelHost host;
    host.exe_folder = DistributionFolder();
    TempFolder settings;
    host.settings_folder = settings.path().wstring() + L"/";
    ScopedModelHost guard(host);
    CCalendar calendar;
    ASSERT_TRUE(calendar.LoadDefault());
    EXPECT_EQ(calendar.loaded_path, DistributionFolder() + L"calendar.ini");

    // A week of 2025 without holidays: Monday 2025/6/9 to Sunday 6/15.
    for (int d = 9; d <= 15; ++d) {
        DayInfo info = calendar.GetDayInfo(DateValue::FromDate(2025, 6, d));
        const bool weekend = d >= 14;
        EXPECT_EQ(info.holiday, weekend) << d;
        EXPECT_EQ(info.value, weekend ? 0.0 : 1.0) << d;
    }
    for (const KnownDay& day : kKnownDays) {
        DayInfo info = calendar.GetDayInfo(DateValue::FromDate(day.y, day.m, day.d));
        if (day.name) {
            EXPECT_TRUE(info.holiday) << Describe(day);
            EXPECT_EQ(info.name, day.name) << Describe(day);
        } else {
            EXPECT_FALSE(info.holiday) << Describe(day);
        }
    }
    // A working week holds five working days, a week with a holiday four.
    EXPECT_EQ(calendar.SumDayValues(DateValue::FromDate(2025, 6, 9), DateValue::FromDate(2025, 6, 15)), 5.0);
    EXPECT_EQ(calendar.SumDayValues(DateValue::FromDate(2025, 7, 21), DateValue::FromDate(2025, 7, 27)), 4.0);
}
