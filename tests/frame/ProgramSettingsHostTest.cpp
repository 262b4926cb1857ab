/*
 * Checks how chart metrics follow measured font sizes, how a colour scheme travels between a
 * profile and the view, and how new holiday presets reach the user. The scheme behind
 * GetColorScheme() and the registered dialogs live outside the host, so the tests that change them
 * put them back before they end.
 */
#include "shell/frame/ProgramSettingsHost.h"

#include "shell/frame/FrameDialogs.h"

#include "view/ColorScheme.h"
#include "view/SharedChartObjects.h"

#include "foundation/settings/Profile.h"

#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

TEST(ProgramSettingsHost, ChartTextMetricsOnlyGrowTheDayWidths)
{
    const ChartTextMetrics start{14, 8, 40, 16};
    const struct {
        int eightWidth, eightHeight, kanjiWidth;
        int dayWidth, minWidth, header;
    } cases[] = {
        {7, 12, 12, 14, 8, 40},  // small font: the widths stay
        {9, 15, 17, 17, 9, 49},  // wider glyphs widen both
        {6, 20, 15, 15, 8, 64},
    };
    // Each width is the larger of the start's and the measured one, while the text height is taken
    // as measured, even when smaller. The header is three text heights plus 4: a height of 15
    // gives 49.
    for (const auto& c : cases) {
        const ChartTextMetrics m = GrowChartTextMetrics(start, c.eightWidth, c.eightHeight, c.kanjiWidth);
        EXPECT_EQ(m.default_day_width, c.dayWidth);
        EXPECT_EQ(m.min_day_width, c.minWidth);
        EXPECT_EQ(m.text_height, c.eightHeight);
        EXPECT_EQ(m.header_height, c.header);
    }
}

TEST(ProgramSettingsHost, TheMeasuredKanjiIsWiderThanTheDigit)
{
    // Starting from ones lets any real glyph size win, so the checks below see the font's own
    // measurements.
    const ChartTextMetrics m = MeasureChartTextMetrics(ChartTextMetrics{1, 1, 1, 1});
    EXPECT_GT(m.text_height, 8);
    EXPECT_EQ(m.header_height, 3 * m.text_height + 4);
    // The fixed-pitch CJK face: the kanji takes two digit cells.
    EXPECT_GE(m.default_day_width, 2 * m.min_day_width - 1);
    EXPECT_GT(m.min_day_width, 3);
}

TEST(ProgramSettingsHost, TheColourSchemeLoadsFromAndSavesToTheStore)
{
    ProgramSettingsHost host;
    CProfile store;
    store.SetString(L"ColorSet00", L"Bg", L"200,190,180,255");
    store.SetString(L"ColorSet02", L"Plan", L"1,2,3,255");
    host.LoadColorScheme(store);
    EXPECT_EQ(GetColorScheme().GetRawColor(kColorBg), MakeRgb(200, 190, 180));

    // This profile starts empty, so the values read back can only come from SaveColorScheme.
    CProfile saved;
    host.SaveColorScheme(saved);
    EXPECT_EQ(saved.GetString(L"ColorSet00", L"Bg", L""), L"200,190,180,255");
    EXPECT_EQ(saved.GetString(L"ColorSet02", L"Plan", L""), L"1,2,3,255");
    // The default scheme again for the other tests.
    CProfile empty;
    host.LoadColorScheme(empty);
}

namespace {

class PresetDialogs : public FrameDialogs {
public:
    bool ChooseHolidayPresets(const HolidayPresetOffer& offer, std::vector<CalendarPtr>& chosen) override
    {
        for (const CalendarPtr& p : offer.presets)
            offered.push_back(p->name);
        // The presets are handed back even when the answer is false, so only the return value
        // tells a cancel.
        chosen = offer.presets;
        return answer;
    }
    std::vector<std::wstring> offered;
    bool answer = false;
};

} // namespace

TEST(ProgramSettingsHost, NewHolidayPresetsAreOfferedThroughTheFramesDialogs)
{
    TempFolder program;
    TempFolder settings;
    FakeModelHost modelHost;
    modelHost.exe_folder = program.Wide();
    modelHost.settings_folder = settings.Wide();
    ScopedModelHost scopedModel(modelHost);
    testsupport::WriteFile(program.file("calendar_list.ini"),
                           "<list><calendar name='new' timestamp='2026/01/01'><dayval date='2026/05/06'/></calendar>"
                           "</list>");
    PresetDialogs dialogs;
    SetFrameDialogs(&dialogs);
    CVornApp app;
    ProgramSettingsHost host;
    host.UpdateCalendar(app);
    EXPECT_EQ(dialogs.offered, std::vector<std::wstring>{L"new"});
    // The default "-" shows that the key is missing: a cancel records no date, and the next update
    // offers the preset again.
    EXPECT_EQ(app.GetProfile().GetString(L"System", L"CalendarImportChecked", L"-"), L"-") << "cancelled";
    dialogs.answer = true;
    host.UpdateCalendar(app);
    EXPECT_EQ(app.GetProfile().GetString(L"System", L"CalendarImportChecked", L"-"), L"2026/01/01");
    // The dialogs object is a local, so its pointer is withdrawn before it goes out of scope.
    SetFrameDialogs(nullptr);
}
