/*
 * Exercises the options page for the search history size, week start, time offset, tray, start-up
 * and internet settings. The tests fill the host's live store or set its flags, build the page,
 * operate the widgets and read the store back after Close. Clearing the history is the exception,
 * as it changes the live store without waiting for Close. Message boxes are collected in
 * ui_.boxes, so a test can tell a refusal from a silent change.
 */
#include "dialogs/OptionPageAmbient.h"

#include "tests/dialogs/OptionsTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using optionstest::OptionPageTest;
using OptionPageAmbientTest = OptionPageTest;

// After Close the defaults shown stand in the store as text, also for settings that the test never
// touched.
TEST_F(OptionPageAmbientTest, DefaultsRoundTrip)
{
    COptionPageAmbient page(host_);
    // An empty store shows the settings table's defaults.
    EXPECT_EQ(page.HistorySize()->text(), QStringLiteral("32"));
    EXPECT_EQ(page.WeekStart()->currentText(), QStringLiteral("月曜日"));
    EXPECT_EQ(page.TimeOffset()->currentText(), QStringLiteral("06:00 (+6h)"));
    EXPECT_FALSE(page.CheckConnection()->isEnabled());
    page.Close();
    const std::tuple<const wchar_t*, const wchar_t*, const wchar_t*> expected[] = {
        {L"Finder", L"MaxCount", L"32"},         {L"Frame", L"Tasktray", L"false"},
        {L"System", L"Startup", L"false"},       {L"Calendar", L"TimeOfst", L"6"},
        {L"Calendar", L"WeekOfst", L"1"},        {L"System", L"InternetAccess", L"false"},
        {L"System", L"CheckConnectedState", L"true"},
    };
    for (const auto& [section, key, value] : expected)
        EXPECT_EQ(Get(section, key), value) << QString::fromWCharArray(key).toStdString();
}

// The size is held between 0 and 32: 40 is cut to 32 and -5 raised to 0, while text that is no
// number counts as 0.
TEST_F(OptionPageAmbientTest, HistorySizeIsLimited)
{
    struct Case {
        const char* typed;
        const wchar_t* stored;
    } cases[] = {{"0", L"0"}, {"1", L"1"}, {"31", L"31"}, {"32", L"32"}, {"40", L"32"}, {"abc", L"0"}, {"-5", L"0"}};
    for (const Case& c : cases) {
        COptionPageAmbient page(host_);
        page.HistorySize()->setText(QString::fromUtf8(c.typed));
        page.Close();
        EXPECT_EQ(Get(L"Finder", L"MaxCount"), c.stored) << c.typed;
    }
}

// An item shows the clock time at which the day starts, with negative offsets counted back from
// 24: -1 gives 23:00 and -3 gives 21:00. Offsets of 12 and -12 both give 12:00, so the suffix in
// brackets is what tells them apart.
TEST_F(OptionPageAmbientTest, TimeOffsetItemsAndStoredOffsets)
{
    EXPECT_EQ(COptionPageAmbient::TimeOffsetItem(-12), L"12:00 (-12h)");
    EXPECT_EQ(COptionPageAmbient::TimeOffsetItem(-1), L"23:00 (-1h)");
    EXPECT_EQ(COptionPageAmbient::TimeOffsetItem(12), L"12:00 (+12h)");
    struct Case {
        const wchar_t* stored;
        const char* shown; // empty: no selection
        const wchar_t* saved;
    } cases[] = {
        {L"6", "06:00 (+6h)", L"6"},
        {L"-3", "21:00 (-3h)", L"-3"},
        {L"0", "00:00 (補正無し)", L"0"},
        {L"13", "", L"13"},
        {L"-20", "", L"-20"},
    };
    // The 25 items cover -12 to +12 hours. An offset such as 13 has no item, so nothing is
    // selected and the stored value is saved again unchanged; the week start 9 is treated in the
    // same way.
    for (const Case& c : cases) {
        host_.live.SetString(L"Calendar", L"TimeOfst", c.stored);
        host_.live.SetString(L"Calendar", L"WeekOfst", L"9");
        COptionPageAmbient page(host_);
        EXPECT_EQ(page.TimeOffset()->currentIndex() < 0 ? QString() : page.TimeOffset()->currentText(),
                  QString::fromUtf8(c.shown));
        EXPECT_EQ(page.TimeOffset()->count(), 25);
        EXPECT_EQ(page.WeekStart()->currentIndex(), -1);
        page.Close();
        EXPECT_EQ(Get(L"Calendar", L"TimeOfst"), c.saved);
        EXPECT_EQ(Get(L"Calendar", L"WeekOfst"), L"9");
    }
}

// Registering for start-up ticks the tray box and locks it. Taking the registration back unlocks
// the box but leaves it ticked, so the earlier tray state is not restored.
TEST_F(OptionPageAmbientTest, StartupLocksTheTrayModeOn)
{
    COptionPageAmbient page(host_);
    EXPECT_TRUE(page.Tray()->isEnabled());
    Click(page.Startup());
    EXPECT_TRUE(page.Startup()->isChecked());
    EXPECT_TRUE(page.Tray()->isChecked());
    EXPECT_FALSE(page.Tray()->isEnabled());
    Click(page.Startup());
    EXPECT_TRUE(page.Tray()->isEnabled());
    EXPECT_TRUE(page.Tray()->isChecked());
    EXPECT_TRUE(ui_.boxes.empty());
}

// When the host cannot offer its start-up program, the click is undone: the box ends up unticked,
// the tray box stays free and one message names the setting.
TEST_F(OptionPageAmbientTest, StartupWithoutItsMeansIsRefused)
{
    host_.startup_program = false;
    COptionPageAmbient page(host_);
    Click(page.Startup());
    EXPECT_FALSE(page.Startup()->isChecked());
    EXPECT_TRUE(page.Tray()->isEnabled());
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_NE(ui_.boxes[0].text.find(L"[スタートアップへ登録]"), std::wstring::npos);
}

TEST_F(OptionPageAmbientTest, PortableModeLocksBothAndWritesTheirStatesBack)
{
    host_.portable = true;
    host_.live.SetString(L"System", L"Startup", L"true");
    // The tray mode is stored as false but saved as true, so a portable page with Startup on does
    // not hand back the stored tray text.
    host_.live.SetString(L"Frame", L"Tasktray", L"false");
    COptionPageAmbient page(host_);
    EXPECT_FALSE(page.Startup()->isEnabled());
    EXPECT_FALSE(page.Tray()->isEnabled());
    EXPECT_TRUE(page.SystemGroup()->title().endsWith(QStringLiteral(" 【ポータブル版は常駐できません】")));
    page.Close();
    EXPECT_EQ(Get(L"System", L"Startup"), L"true");
    EXPECT_EQ(Get(L"Frame", L"Tasktray"), L"true");
}

TEST_F(OptionPageAmbientTest, InternetAccessEnablesTheConnectionCheck)
{
    COptionPageAmbient page(host_);
    EXPECT_FALSE(page.CheckConnection()->isEnabled());
    Click(page.InternetAccess());
    EXPECT_TRUE(page.CheckConnection()->isEnabled());
    EXPECT_TRUE(page.CheckConnection()->isChecked()); // the table's default
    // This click takes the default tick away, which makes the saved false distinguishable from an
    // untouched default.
    Click(page.CheckConnection());
    page.Close();
    EXPECT_EQ(Get(L"System", L"InternetAccess"), L"true");
    EXPECT_EQ(Get(L"System", L"CheckConnectedState"), L"false");
}

TEST_F(OptionPageAmbientTest, ClearingTheHistoryActsOnTheLiveStoreAtOnce)
{
    host_.live.SetString(L"Finder", L"00", L"会議");
    // Slot 31 lies beyond the stored count of 2, so its removal shows that the clearing is not
    // bounded by Count.
    host_.live.SetString(L"Finder", L"31", L"報告");
    host_.live.SetString(L"Finder", L"Count", L"2");
    // The flag is reset after the setup, so that the writes above cannot account for the modified
    // state checked at the end.
    host_.live.SetModified(false);
    COptionPageAmbient page(host_);
    page.ClearHistory()->click();
    EXPECT_EQ(Get(L"Finder", L"00"), L"<none>");
    EXPECT_EQ(Get(L"Finder", L"31"), L"<none>");
    EXPECT_EQ(Get(L"Finder", L"Count"), L"0");
    EXPECT_TRUE(host_.live.IsModified());
}

} // namespace
