/*
 * Exercises the options page for reopening, saving, backup, synchronisation and encoding of files.
 * The tests set the live store, build the page, work its boxes and lists, and compare the store
 * after Close. Each of the two save timers keeps its switch and its number in one key, where 0
 * means off, so the number shown beside an unticked box is a suggestion and is not stored.
 * Portable mode, set on the host before the page is built, changes which boxes are locked.
 */
#include "dialogs/OptionPageFile.h"

#include "tests/dialogs/OptionsTestSupport.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

using optionstest::OptionPageTest;
using OptionPageFileTest = OptionPageTest;

TEST_F(OptionPageFileTest, EmptyStoreShowsTheTableDefaultsAndWritesThemBack)
{
    COptionPageFile page(host_);
    // Reopening the files is on, as the start-up reads a missing key.
    EXPECT_TRUE(page.Restore()->isChecked());
    EXPECT_FALSE(page.SaveAtExit()->isChecked());
    EXPECT_TRUE(page.Verify()->isChecked());
    EXPECT_FALSE(page.Verify()->isEnabled());
    EXPECT_TRUE(page.AutoSync()->isChecked());
    EXPECT_FALSE(page.NoLocationCheck()->isChecked());
    EXPECT_FALSE(page.NoRecurring()->isChecked()); // recurring tasks are on
    EXPECT_EQ(page.Backup()->currentIndex(), 0);
    // Index 1 is UTF-16LE and index 0 is shift_jis, as the saved names here and in the tests below
    // show.
    EXPECT_EQ(page.Encoding()->currentIndex(), 1);
    EXPECT_FALSE(page.SaveAfterChange()->isChecked());
    EXPECT_EQ(page.IdleSeconds()->currentText(), QStringLiteral("30"));
    EXPECT_FALSE(page.IdleSeconds()->isEnabled());
    EXPECT_FALSE(page.SaveAtIntervals()->isChecked());
    EXPECT_EQ(page.IntervalMinutes()->currentText(), QStringLiteral("3"));
    EXPECT_FALSE(page.IntervalMinutes()->isEnabled());
    page.Close();
    EXPECT_EQ(Get(L"Restore", L"Enable"), L"true");
    EXPECT_EQ(Get(L"File", L"AutoSave"), L"false");
    // The edits show 30 and 3, but both boxes are unticked, so 0 is stored for each timer.
    EXPECT_EQ(Get(L"File", L"AutoSave(Timer)"), L"0");
    EXPECT_EQ(Get(L"File", L"AutoSave(ForceTimer)"), L"0");
    EXPECT_EQ(Get(L"File", L"Verify"), L"true");
    EXPECT_EQ(Get(L"File", L"AutoSync"), L"true");
    EXPECT_EQ(Get(L"File", L"UsbModeCheckPath"), L"true");
    EXPECT_EQ(Get(L"File", L"Reservation"), L"true");
    EXPECT_EQ(Get(L"File", L"Backup"), L"0");
    EXPECT_EQ(Get(L"File", L"AutoUpdateAttachmentFile"), L"false");
    EXPECT_EQ(Get(L"Document", L"Encoding"), L"UTF-16LE");
}

TEST_F(OptionPageFileTest, StoredValuesRoundTrip)
{
    host_.live.SetString(L"Restore", L"Enable", L"true");
    host_.live.SetString(L"File", L"AutoSave", L"true");
    host_.live.SetString(L"File", L"AutoSave(Timer)", L"120");
    host_.live.SetString(L"File", L"AutoSave(ForceTimer)", L"10");
    host_.live.SetString(L"File", L"AutoSync", L"false");
    host_.live.SetString(L"File", L"Reservation", L"true");
    host_.live.SetString(L"File", L"Backup", L"7");
    host_.live.SetString(L"File", L"AutoUpdateAttachmentFile", L"true");
    host_.live.SetString(L"Document", L"Encoding", L"shift_jis");
    COptionPageFile page(host_);
    EXPECT_TRUE(page.SaveAfterChange()->isChecked());
    EXPECT_EQ(page.IdleSeconds()->currentText(), QStringLiteral("120"));
    EXPECT_EQ(page.IntervalMinutes()->currentText(), QStringLiteral("10"));
    EXPECT_FALSE(page.NoRecurring()->isChecked());
    EXPECT_EQ(page.Backup()->currentIndex(), 7);
    EXPECT_EQ(page.Encoding()->currentIndex(), 0);
    // The copy is taken after the page was built and before Close, so the comparison covers what
    // Close writes. The two reads use different fallback texts, which makes a key that is missing
    // on both sides fail instead of passing as equal.
    CProfile before;
    host_.live.CopyTo(before);
    page.Close();
    for (const auto& [section, key] : std::vector<std::pair<std::wstring, std::wstring>>{
             {L"Restore", L"Enable"}, {L"File", L"AutoSave"}, {L"File", L"AutoSave(Timer)"},
             {L"File", L"AutoSave(ForceTimer)"}, {L"File", L"AutoSync"}, {L"File", L"Reservation"},
             {L"File", L"Backup"}, {L"File", L"AutoUpdateAttachmentFile"}, {L"Document", L"Encoding"}})
        EXPECT_EQ(host_.live.GetString(section, key, L""), before.GetString(section, key, L"-"))
            << std::string(key.begin(), key.end());
}

// The idle timer is held to 10 to 3600 seconds and the interval to 1 to 60 minutes. A 0 or a text
// that is no number gives the idle timer its suggestion of 30, whereas a 0 for the interval is
// raised to 1.
TEST_F(OptionPageFileTest, TypedTimersAreLimited)
{
    struct Case {
        const char* typed;
        bool intervals; // else the idle timer
        const wchar_t* stored;
    } cases[] = {
        {"5", false, L"10"},  {"4000", false, L"3600"}, {"0", false, L"30"}, {"abc", false, L"30"},
        {"45", false, L"45"}, {"0", true, L"1"},        {"90", true, L"60"}, {"7", true, L"7"},
    };
    for (const Case& c : cases) {
        COptionPageFile page(host_);
        QCheckBox* box = c.intervals ? page.SaveAtIntervals() : page.SaveAfterChange();
        QComboBox* edit = c.intervals ? page.IntervalMinutes() : page.IdleSeconds();
        // The box is ticked before the text is set, because turning a timer on fills in its
        // suggestion and would replace a number typed earlier.
        if (!box->isChecked())
            Click(box);
        EXPECT_TRUE(edit->isEnabled());
        edit->setEditText(QString::fromUtf8(c.typed));
        page.Close();
        EXPECT_EQ(Get(L"File", c.intervals ? L"AutoSave(ForceTimer)" : L"AutoSave(Timer)"), c.stored) << c.typed;
        // Without this the timer saved by one case would be read by the page of the next, whose
        // box would then start ticked.
        host_.live.Clear();
    }
}

TEST_F(OptionPageFileTest, TurningATimerOnFillsInItsSuggestion)
{
    host_.live.SetString(L"File", L"AutoSave(Timer)", L"0");
    COptionPageFile page(host_);
    // The 77 is entered while the timer is off, and the click below replaces it with 30.
    page.IdleSeconds()->setEditText(QStringLiteral("77"));
    Click(page.SaveAfterChange());
    EXPECT_EQ(page.IdleSeconds()->currentText(), QStringLiteral("30"));
    Click(page.SaveAtIntervals());
    EXPECT_EQ(page.IntervalMinutes()->currentText(), QStringLiteral("3"));
    // Turning the idle timer off again makes Close store 0, although 30 was filled in. The
    // interval timer stays on and stores its 3.
    Click(page.SaveAfterChange());
    EXPECT_FALSE(page.IdleSeconds()->isEnabled());
    page.Close();
    EXPECT_EQ(Get(L"File", L"AutoSave(Timer)"), L"0");
    EXPECT_EQ(Get(L"File", L"AutoSave(ForceTimer)"), L"3");
}

// A stored 7 is not 0, so the timer counts as on, but it lies below the lower limit. The page
// shows 10 at once and Close stores 10, so opening and closing the page is enough to change the
// setting.
TEST_F(OptionPageFileTest, StoredTimerBelowTheLimitIsShownAndSavedLimited)
{
    host_.live.SetString(L"File", L"AutoSave(Timer)", L"7");
    COptionPageFile page(host_);
    EXPECT_TRUE(page.SaveAfterChange()->isChecked());
    EXPECT_EQ(page.IdleSeconds()->currentText(), QStringLiteral("10"));
    page.Close();
    EXPECT_EQ(Get(L"File", L"AutoSave(Timer)"), L"10");
}

TEST_F(OptionPageFileTest, PortableModeLocksRestoreAndUnlocksTheLocationCheck)
{
    host_.live.SetString(L"File", L"UsbModeCheckPath", L"false");
    {
        // The first page lives in its own block, so it is gone before the host is switched to
        // portable mode. Its locked location check must still save the stored false and not the
        // default true.
        COptionPageFile page(host_);
        EXPECT_FALSE(page.NoLocationCheck()->isEnabled());
        EXPECT_TRUE(page.Restore()->isEnabled());
        page.Close();
        EXPECT_EQ(Get(L"File", L"UsbModeCheckPath"), L"false");
    }
    host_.portable = true;
    host_.live.SetString(L"Restore", L"Enable", L"true");
    COptionPageFile page(host_);
    EXPECT_TRUE(page.NoLocationCheck()->isEnabled());
    EXPECT_FALSE(page.Restore()->isEnabled());
    EXPECT_TRUE(page.Restore()->text().endsWith(QStringLiteral(" (ポータブル版は常に有効)")));
    page.Close();
    EXPECT_EQ(Get(L"Restore", L"Enable"), L"true");
}

// The comparison is case-sensitive: utf-16le in small letters falls to index 0, and Close then
// stores shift_jis in its place.
TEST_F(OptionPageFileTest, EncodingIsUtf16OnlyForTheExactName)
{
    host_.live.SetString(L"Document", L"Encoding", L"utf-16le");
    COptionPageFile page(host_);
    EXPECT_EQ(page.Encoding()->currentIndex(), 0);
    page.Close();
    EXPECT_EQ(Get(L"Document", L"Encoding"), L"shift_jis");
}

TEST_F(OptionPageFileTest, BackupOutsideTheListIsKeptAsRead)
{
    // 15 has no item in the list, so nothing is selected and the number read is what Close writes
    // back.
    host_.live.SetString(L"File", L"Backup", L"15");
    COptionPageFile page(host_);
    EXPECT_EQ(page.Backup()->currentIndex(), -1);
    page.Close();
    EXPECT_EQ(Get(L"File", L"Backup"), L"15");
}

} // namespace
