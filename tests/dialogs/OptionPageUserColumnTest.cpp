/*
 * Tests the two user column pages, from stored keys to the columns the view lays out. The pages
 * finish filling their rows in idle steps, so the tests run those to the end before editing or
 * saving. On the first page row 0 is the status column and row n is column n; on the second, row n
 * is column 10 + n. The date format and alignment are shared by the columns and saved by the first
 * page only. The last test drives both pages through the dialog and rebuilds the view layout from
 * the store.
 */
#include "dialogs/OptionPageUserColumn.h"

#include "dialogs/VornOption.h"
#include "model/DisplayTemplates.h"
#include "tests/dialogs/OptionsTestSupport.h"
#include "view/ViewColumnLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

using optionstest::OptionPageTest;

// Adds helpers that finish a page's idle work and list the user columns the view would show.
class OptionPageUserColumnTest : public OptionPageTest {
protected:
    static void RunIdle(COptionPage& page)
    {
        // Idle returns true for each step done and false when nothing is left, so the final call
        // is not counted. The second page also takes 11 steps, although its row 0 is hidden.
        int steps = 0;
        while (page.Idle())
            ++steps;
        EXPECT_EQ(steps, 11);
    }
    // The captions of the user columns the view shows, in order.
    std::vector<std::wstring> ViewCaptions() const
    {
        std::vector<std::wstring> captions;
        for (const ViewColumnSpec& column : BuildViewColumnLayout(host_.live, 100).columns)
            if (column.kind == ViewColumnKind::User)
                captions.push_back(std::to_wstring(column.number) + L":" + column.caption);
        return captions;
    }
};

TEST_F(OptionPageUserColumnTest, MissingColumnIsShownEmptyAndWrittenOff)
{
    COptionPageUserColumn page(host_);
    RunIdle(page);
    EXPECT_FALSE(page.Switch(5)->isChecked());
    EXPECT_TRUE(page.Caption(5)->text().isEmpty());
    EXPECT_TRUE(page.DefaultValue(5)->currentText().isEmpty());
    // The list of tokens is filled even though the row itself has no value chosen.
    EXPECT_EQ(page.DefaultValue(5)->count(), 17);
    EXPECT_TRUE(page.Switch(0)->isChecked());
    EXPECT_EQ(page.Caption(0)->text(), QStringLiteral("状態"));
    page.Close();
    EXPECT_EQ(Get(L"Column05", L"Enable"), L"false");
    EXPECT_EQ(Get(L"Column05", L"Name"), L"");
    EXPECT_EQ(Get(L"Column05", L"Default"), L"");
    EXPECT_EQ(Get(L"Column05", L"List"), L"");
    EXPECT_EQ(Get(L"Column", L"DateFmt"), DateFormatPresets[0]);
    EXPECT_EQ(Get(L"Column", L"Layout"), L"0");
    // Row 0 has no numbered section of its own; its switch is saved under View.
    EXPECT_EQ(Get(L"View", L"StatusEnable"), L"true");
}

// Choosing a token renames its row, so selecting the stored default while the list is filled must
// not count as a choice, or 担当 would be lost.
TEST_F(OptionPageUserColumnTest, StoredRowsSurviveTheIdleFilling)
{
    host_.live.SetString(L"Column03", L"Enable", L"true");
    host_.live.SetString(L"Column03", L"Name", L"担当");
    host_.live.SetString(L"Column03", L"Default", L"[進捗%]");
    host_.live.SetString(L"Column03", L"List", L"山田,佐藤");
    COptionPageUserColumn page(host_);
    RunIdle(page);
    EXPECT_TRUE(page.Switch(3)->isChecked());
    EXPECT_EQ(page.Caption(3)->text(), QStringLiteral("担当"));
    EXPECT_EQ(page.DefaultValue(3)->currentText(), QStringLiteral("[進捗%]"));
    // The copy is taken before Close, so the loop compares what Close writes with what was there.
    CProfile before;
    host_.live.CopyTo(before);
    page.Close();
    for (const wchar_t* key : {L"Enable", L"Name", L"Default", L"List"})
        EXPECT_EQ(Get(L"Column03", key), before.GetString(L"Column03", key, L"-"));
}

// A date format must match a preset exactly, including case: "[m]/[d]" falls back to preset 0,
// which is then saved. For the alignment, text that is no number becomes 0, while the number 7
// selects nothing and is written back unchanged.
TEST_F(OptionPageUserColumnTest, SharedListsFollowTheStoredValues)
{
    struct Case {
        const wchar_t* dateFormat;
        const wchar_t* layout;
        int dateIndex;
        int layoutIndex;
        const wchar_t* savedFormat;
        const wchar_t* savedLayout;
    } cases[] = {
        {L"[M]/[D]", L"2", 13, 2, L"[M]/[D]", L"2"},
        {L"[m]/[d]", L"abc", 0, 0, L"[JJ]年[MM]月[DD]日", L"0"},
        {L"[YYYY]/[MM]/[DD]", L"7", 5, -1, L"[YYYY]/[MM]/[DD]", L"7"},
    };
    for (const Case& c : cases) {
        host_.live.SetString(L"Column", L"DateFmt", c.dateFormat);
        host_.live.SetString(L"Column", L"Layout", c.layout);
        COptionPageUserColumn page(host_);
        RunIdle(page);
        EXPECT_EQ(page.DateFormat()->currentIndex(), c.dateIndex);
        EXPECT_EQ(page.Alignment()->currentIndex(), c.layoutIndex);
        page.Close();
        EXPECT_EQ(Get(L"Column", L"DateFmt"), c.savedFormat);
        EXPECT_EQ(Get(L"Column", L"Layout"), c.savedLayout);
    }
}

TEST_F(OptionPageUserColumnTest, ChoosingATokenNamesTheRow)
{
    // The brackets, the parentheses and the digit 8 all fall away from the caption.
    EXPECT_EQ(COptionPageUserColumn::CaptionOfToken(L"[(予定時間8)]"), L"予定時間");
    COptionPageUserColumn page(host_);
    RunIdle(page);
    page.DefaultValue(3)->setCurrentIndex(11); // [進捗%/予定%]
    EXPECT_EQ(page.DefaultValue(3)->currentText(), QStringLiteral("[進捗%/予定%]"));
    EXPECT_EQ(page.Caption(3)->text(), QStringLiteral("進捗%/予定%"));
}

TEST_F(OptionPageUserColumnTest, SecondPageWritesOnlyItsOwnColumns)
{
    host_.live.SetString(L"Column12", L"Name", L"場所");
    COptionPageUserColumn2 page(host_);
    EXPECT_EQ(page.GetPageIndex(), 1);
    // Row 2 is column 12, and its caption is there before any idle step has run.
    EXPECT_EQ(page.Caption(2)->text(), QStringLiteral("場所"));
    EXPECT_TRUE(page.Switch(0)->isHidden());
    EXPECT_TRUE(page.DateFormat()->isHidden());
    RunIdle(page);
    CProfile out;
    page.SaveToProfile(out);
    std::vector<std::wstring> sections;
    out.EnumSections(sections);
    // Sorting frees the test from the order in which sections are listed; with two-digit numbers,
    // text order equals numeric order.
    std::sort(sections.begin(), sections.end());
    std::vector<std::wstring> expected;
    for (int n = 11; n <= 20; ++n)
        expected.push_back(L"Column" + std::to_wstring(n));
    // An exact match also proves that the shared Column section and the View section are left out.
    EXPECT_EQ(sections, expected);
}

TEST_F(OptionPageUserColumnTest, EditedColumnsShowInTheViewsColumns)
{
    host_.live.SetString(L"Column02", L"Enable", L"true");
    host_.live.SetString(L"Column02", L"Name", L"旧名");
    host_.live.SetString(L"View", L"StatusEnable", L"true");
    CVornOption dialog(host_);
    dialog.SetRequestedPage(COptionPageUserColumn::kDialogId);
    dialog.Initialise();
    // Idle passes are run until none is left, so both pages are complete before they are edited.
    while (dialog.IdlePass()) {
    }
    auto* first = static_cast<COptionPageUserColumn*>(dialog.Page(7));
    auto* second = static_cast<COptionPageUserColumn*>(dialog.Page(8));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(dialog.CurrentPage(), first);
    first->Caption(2)->setText(QStringLiteral("担当"));           // renamed
    // Column 7 has no stored section and so starts off; one click turns it on. Column 2 is already
    // on and only needs its new name.
    first->Switch(7)->click();                                     // added
    first->Caption(7)->setText(QStringLiteral("場所"));
    second->Switch(1)->click();                                    // column 11
    second->Caption(1)->setText(QStringLiteral("費用"));
    first->Switch(0)->click();                                     // status column off
    dialog.accept();
    // The order comes from the column numbers, not from the order of the edits or the page they
    // were made on.
    EXPECT_EQ(ViewCaptions(), (std::vector<std::wstring>{L"2:担当", L"7:場所", L"11:費用"}));
    EXPECT_EQ(Get(L"View", L"StatusEnable"), L"false");
    const ViewColumnLayout layout = BuildViewColumnLayout(host_.live, 100);
    EXPECT_FALSE(layout.visible.test(1));

    // Turning column 2 off and 5 on moves the order.
    host_.live.SetString(L"Column02", L"Enable", L"false");
    host_.live.SetString(L"Column05", L"Enable", L"true");
    host_.live.SetString(L"Column05", L"Name", L"先");
    // The layout is built from the store on each call, so direct writes show without opening the
    // dialog again.
    EXPECT_EQ(ViewCaptions(), (std::vector<std::wstring>{L"5:先", L"7:場所", L"11:費用"}));
}

} // namespace
