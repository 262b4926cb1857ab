/*
 * Covers the to-do page: defaults, dependent controls, and how odd stored values are shown and
 * saved. Most settings are checked by filling the live store, constructing a page, closing it and
 * reading the keys back. The check mark switch differs, as it writes to the store at the click.
 * Radio buttons count from zero while their stored value counts from one; the two lists store
 * their index as it is.
 */
#include "dialogs/OptionPageToDo.h"

#include "tests/dialogs/OptionsTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>

namespace {

using optionstest::OptionPageTest;
using OptionPageToDoTest = OptionPageTest;

TEST_F(OptionPageToDoTest, DefaultsAreShownAndWritten)
{
    COptionPageToDo page(host_);
    // This box is the inverse of its key: checked here, it is saved below as SaveTab "false".
    EXPECT_TRUE(page.NoSaveTab()->isChecked());
    EXPECT_FALSE(page.EnableCheck()->isChecked());
    EXPECT_TRUE(page.GroupView()->isChecked());
    EXPECT_TRUE(page.GroupMode()->isEnabled());
    EXPECT_EQ(page.GroupMode()->currentIndex(), 2);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(page.Priority(i)->isChecked()) << i;
    EXPECT_TRUE(page.LifetimeButton(0)->isChecked());
    EXPECT_EQ(page.Threshold()->currentIndex(), 5);
    EXPECT_EQ(page.NameFormat()->currentText(), QStringLiteral("[名称]"));
    page.Close();
    const std::pair<const wchar_t*, const wchar_t*> expected[] = {
        {L"NameFmt", L"[名称]"},  {L"StatusFmt", L"[進捗%] ([進捗差])"},
        {L"LT", L"1"},            {L"EnableCheck", L"false"},
        {L"GroupView", L"true"},  {L"GroupView_Mode", L"2"}, {L"SaveTab", L"false"}, {L"S", L"true"},
        {L"A", L"true"},          {L"B", L"true"},   {L"C", L"true"},  {L"D", L"true"},
        {L"Checked", L"false"},   {L"Threshold", L"5"},
    };
    // The failure message gives the key's length, as a narrow stream does not print wide text.
    for (const auto& [key, value] : expected)
        EXPECT_EQ(Get(L"ToDo", key), value) << std::wstring(key).size();
}

TEST_F(OptionPageToDoTest, CheckMarkSwitchWritesAtOnceAndEnablesItsControls)
{
    COptionPageToDo page(host_);
    EXPECT_FALSE(page.Lifetime()->isEnabled());
    EXPECT_FALSE(page.Checked()->isEnabled());
    // Clearing the flag first proves that the click itself marks the store as modified, with no
    // Close involved.
    host_.live.SetModified(false);
    Click(page.EnableCheck());
    EXPECT_EQ(Get(L"ToDo", L"EnableCheck"), L"true");
    EXPECT_TRUE(host_.live.IsModified());
    EXPECT_TRUE(page.Lifetime()->isEnabled());
    EXPECT_TRUE(page.Checked()->isEnabled());
    // The mode list depends on the group view box alone, not on the check mark switch.
    EXPECT_TRUE(page.GroupMode()->isEnabled()); // group view is on by default
    Click(page.GroupView());
    EXPECT_FALSE(page.GroupMode()->isEnabled());
    Click(page.GroupView());
    EXPECT_TRUE(page.GroupMode()->isEnabled());
}

// Stored 2 checks button 1 and is saved as 2 again. Stored 0 or 5 matches no button, and with none
// checked the page saves 1.
TEST_F(OptionPageToDoTest, LifetimeOutsideOneToFourShowsNoneAndSavesOne)
{
    struct Case {
        const wchar_t* stored;
        int shown; // -1: none
        const wchar_t* saved;
    } cases[] = {{L"0", -1, L"1"}, {L"5", -1, L"1"}, {L"2", 1, L"2"}, {L"3", 2, L"3"}, {L"4", 3, L"4"}};
    for (const Case& c : cases) {
        host_.live.SetString(L"ToDo", L"LT", c.stored);
        COptionPageToDo page(host_);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(page.LifetimeButton(i)->isChecked(), i == c.shown) << QString::fromWCharArray(c.stored).toStdString();
        page.Close();
        EXPECT_EQ(Get(L"ToDo", L"LT"), c.saved);
    }
}

// The limits are 40 and 60 characters, not bytes: 45 copies of 名 are cut to 40 although each takes
// several bytes in UTF-8.
TEST_F(OptionPageToDoTest, TemplatesAreCutToTheirLengths)
{
    COptionPageToDo page(host_);
    page.NameFormat()->setEditText(QString(45, QChar(u'名')));
    page.StatusFormat()->setEditText(QString(70, QChar(u'x')));
    page.Close();
    EXPECT_EQ(Get(L"ToDo", L"NameFmt"), std::wstring(40, L'名'));
    EXPECT_EQ(Get(L"ToDo", L"StatusFmt"), std::wstring(60, L'x'));
}

// An index beyond the list leaves nothing selected, and Close then writes back the number that was
// read, so 9 and -4 survive. This differs from the lifetime, which falls back to 1.
TEST_F(OptionPageToDoTest, ListsSelectTheStoredIndexOrKeepTheValueRead)
{
    host_.live.SetString(L"ToDo", L"Threshold", L"5");
    host_.live.SetString(L"ToDo", L"GroupView_Mode", L"2");
    {
        COptionPageToDo page(host_);
        EXPECT_EQ(page.Threshold()->currentText(), QStringLiteral("14日"));
        EXPECT_EQ(page.GroupMode()->currentIndex(), 2);
    }
    host_.live.SetString(L"ToDo", L"Threshold", L"9");
    host_.live.SetString(L"ToDo", L"GroupView_Mode", L"-4");
    COptionPageToDo page(host_);
    EXPECT_EQ(page.Threshold()->currentIndex(), -1);
    EXPECT_EQ(page.GroupMode()->currentIndex(), -1);
    page.Close();
    EXPECT_EQ(Get(L"ToDo", L"Threshold"), L"9");
    EXPECT_EQ(Get(L"ToDo", L"GroupView_Mode"), L"-4");
}

} // namespace
