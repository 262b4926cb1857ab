/*
 * Checks the offer of holiday calendars that come with the program. A reference date is looked up,
 * presets with a later timestamp are passed to a callback, and those it chooses are merged into
 * the user's calendar. The newest date is then stored, so the same presets are not offered again.
 * The fixture supplies both folders through a fake host, and the callbacks stand in for the
 * dialog.
 */
#include "shell/HolidayPresetOffer.h"

#include "foundation/settings/Profile.h"

#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Presets beside the program, and the user's calendar in the settings folder.
class HolidayPresetOfferTest : public ::testing::Test {
protected:
    HolidayPresetOfferTest() : scoped_(host_)
    {
        host_.exe_folder = program_.Wide();
        host_.settings_folder = settings_.Wide();
        // The three presets differ in date to test the selection. 2025 and 2026 both have a rule
        // for 2025/11/03, so the order of merging shows, and 2025 has a weekly rule that must not
        // be taken over.
        testsupport::WriteFile(program_.file("calendar_list.ini"),
                               "<?xml version='1.0' encoding='shift_jis'?>\r\n<list>\r\n"
                               "<calendar name='old' timestamp='2019/01/01'><dayval date='2019/01/02'/></calendar>\r\n"
                               "<calendar name='2025' timestamp='2025/03/01'>"
                               "<dayval date='2025/05/06'/><dayval date='2025/11/03' name='culture'/>"
                               "<dayval week='3'/></calendar>\r\n"
                               "<calendar name='2026' timestamp='2026/02/01'>"
                               "<dayval date='2025/11/03' value='1' name='workday'/></calendar>\r\n"
                               "</list>\r\n");
    }
    void WriteUserCalendar(const std::string& text)
    {
        testsupport::WriteFile(settings_.file("calendar.ini"), "<?xml version='1.0' encoding='shift_jis'?>\r\n" + text);
    }
    CCalendar UserCalendar()
    {
        CCalendar calendar;
        // The function returns a value, so a fatal ASSERT cannot be used here; after a failed load
        // the test goes on with the calendar as it is.
        EXPECT_TRUE(calendar.LoadFile(settings_.wfile("calendar.ini")));
        return calendar;
    }

    // The host is declared before scoped_, which is built from it, and so also outlives it.
    FakeModelHost host_;
    ScopedModelHost scoped_;
    TempFolder program_;
    TempFolder settings_;
    CProfile store_;
};

std::vector<std::wstring> Names(const std::vector<CalendarPtr>& presets)
{
    std::vector<std::wstring> names;
    for (const CalendarPtr& p : presets)
        names.push_back(p->name);
    return names;
}

} // namespace

TEST_F(HolidayPresetOfferTest, TheReferenceComesFromTheSettingsThenTheCalendarThenAFixedDate)
{
    EXPECT_TRUE(HolidayPresetReference(store_) == DateValue::FromDate(2018, 1, 1));
    // The fixed date is a fallback and is not written to the settings; the default "-" shows that
    // the key is still missing.
    EXPECT_EQ(store_.GetString(L"System", L"CalendarImportChecked", L"-"), L"-");

    WriteUserCalendar("<calendar timestamp='2024/04/01'/>");
    EXPECT_TRUE(HolidayPresetReference(store_) == DateValue::FromDate(2024, 4, 1));
    EXPECT_EQ(store_.GetString(L"System", L"CalendarImportChecked", L""), L"2024/04/01") << "stored once found";

    // The stored date wins over the calendar file, which still says 2024/04/01.
    store_.SetString(L"System", L"CalendarImportChecked", L"2025/12/31");
    EXPECT_TRUE(HolidayPresetReference(store_) == DateValue::FromDate(2025, 12, 31));
}

TEST_F(HolidayPresetOfferTest, OnlyNewerPresetsAreOfferedAndTheChoiceIsMergedAndRemembered)
{
    WriteUserCalendar("<calendar timestamp='2020/01/01'><dayval date='2025/11/03' name='old'/>"
                      "<dayval week='0'/></calendar>");
    std::vector<std::wstring> offered;
    // The callback receives the offer and fills in the choice; returning true accepts it. Here
    // everything offered is chosen.
    OfferHolidayPresets(store_, [&](const HolidayPresetOffer& offer, std::vector<CalendarPtr>& chosen) {
        offered = Names(offer.presets);
        EXPECT_TRUE(offer.reference == DateValue::FromDate(2020, 1, 1));
        chosen = offer.presets;
        return true;
    });
    // The preset of 2019 is older than the reference of 2020 and is left out.
    EXPECT_EQ(offered, (std::vector<std::wstring>{L"2025", L"2026"}));
    EXPECT_EQ(store_.GetString(L"System", L"CalendarImportChecked", L""), L"2026/02/01");

    CCalendar calendar = UserCalendar();
    // The merged calendar takes the timestamp of the newest chosen preset, the same date that the
    // settings now hold.
    EXPECT_TRUE(calendar.timestamp == DateValue::FromDate(2026, 2, 1));
    DayInfo day;
    calendar.GetDayValue(DateValue::FromDate(2025, 5, 6), day);
    EXPECT_TRUE(day.holiday);
    // The later preset's rule for the same day is the one that stays.
    calendar.GetDayValue(DateValue::FromDate(2025, 11, 3), day);
    // The user's own rule for this day and the one from 2025 both give way to the 2026 preset,
    // whose value 1 makes it a working day.
    EXPECT_FALSE(day.holiday);
    EXPECT_EQ(day.name, L"workday");
    // Weekly rules of a preset are not merged; the calendar's own stay.
    calendar.GetDayValue(DateValue::FromDate(2025, 11, 5), day);
    EXPECT_FALSE(day.holiday) << "a Wednesday";
    calendar.GetDayValue(DateValue::FromDate(2025, 11, 9), day);
    // Weekday 0 is Sunday, from the user's file, and 3 is Wednesday, from the preset; 2025/11/09
    // and 2025/11/05 fall on those days.
    EXPECT_TRUE(day.holiday) << "a Sunday";

    // Nothing newer: no second offer.
    int asked = 0;
    // The comma expression counts the call and then returns true, so asked stays 0 only if the
    // callback is never run.
    OfferHolidayPresets(store_, [&](const HolidayPresetOffer&, std::vector<CalendarPtr>&) { return ++asked, true; });
    EXPECT_EQ(asked, 0);
}

// A false result from the callback means cancel. Neither the date nor a calendar file may be
// written, so the second round finds the same presets newer than the reference and asks again.
TEST_F(HolidayPresetOfferTest, CancelStoresNothingSoTheOfferComesAgain)
{
    int asked = 0;
    for (int i = 0; i < 2; ++i)
        OfferHolidayPresets(store_, [&](const HolidayPresetOffer&, std::vector<CalendarPtr>&) { return ++asked, false; });
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(store_.GetString(L"System", L"CalendarImportChecked", L"-"), L"-");
    EXPECT_FALSE(testsupport::Exists(settings_.file("calendar.ini")));
}
