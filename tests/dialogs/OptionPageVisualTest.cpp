/*
 * Tests the colour page, its preview and its effect on the chart. Edits go straight into a colour
 * scheme shared by the whole process, not into the store, and the preview is painted from them.
 * The store receives the colours when the dialog is accepted, and rejecting the dialog restores
 * the scheme. As the scheme and the last group shown outlive a page, the fixture resets both
 * before each test.
 */
#include "dialogs/OptionPageVisual.h"

#include "dialogs/VornOption.h"
#include "panes/ColorBtn.h"
#include "tests/dialogs/OptionsTestSupport.h"
#include "view/ChartCellRender.h"
#include "view/ColorScheme.h"
#include "view/SharedChartObjects.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace {

using optionstest::OptionPageTest;

// Gives each test the default scheme and the first colour group, and offers lookups by group label
// and by scheme entry.
class OptionPageVisualTest : public OptionPageTest {
protected:
    OptionPageVisualTest()
    {
        host_.real_colors = true;
        // The last group is remembered statically, so a group chosen in an earlier test would
        // otherwise be the one opened here.
        COptionPageVisual::SetLastColorGroup(0);
        ReloadChartColors(host_.live); // the scheme from an empty store
    }
    ~OptionPageVisualTest() override
    {
        // An empty profile is used because the live store may by now hold colours saved by the
        // test.
        CProfile empty;
        ReloadChartColors(empty);
    }
    // Returns -1 for an unknown label; callers that check this stop before selecting a group that
    // does not exist.
    static int GroupIndex(const COptionPageVisual& page, const wchar_t* label)
    {
        const auto& groups = page.Groups();
        for (size_t i = 0; i < groups.size(); ++i)
            if (groups[i].label == label)
                return static_cast<int>(i);
        return -1;
    }
    // The scheme is one flat table: each page takes kColorSlotCount entries, and the slot is the
    // offset within it.
    static uint32_t Entry(int page, int slot) { return GetColorScheme().GetEntry(page * kColorSlotCount + slot); }
};

TEST_F(OptionPageVisualTest, FirstOpeningShowsTheBackgroundGroup)
{
    COptionPageVisual page(host_);
    EXPECT_EQ(page.GroupList()->count(), 12);
    EXPECT_EQ(page.GroupList()->currentText(), QStringLiteral("背景"));
    // Labels count rows from one, but the preview flags count from zero. The first row is
    // therefore "odd" here and has no CCF_ODD_ROW.
    EXPECT_EQ(page.Label(0)->text(), QStringLiteral("奇数行:"));
    EXPECT_TRUE(page.Slider(0)->isHidden());
    EXPECT_EQ(page.Label(1)->text(), QStringLiteral("偶数行:"));
    EXPECT_FALSE(page.Slider(1)->isHidden());
    for (int r = 2; r < COptionPageVisual::kColorRows; ++r) {
        EXPECT_TRUE(page.Label(r)->isHidden()) << r;
        EXPECT_TRUE(page.Button(r)->isHidden()) << r;
    }
    EXPECT_TRUE(page.IsPreviewShown());
}

// Choosing a group decides how many rows show, whether they have sliders, and whether the preview
// appears. Groups with a preview also preset its switches: 選択 turns on the selection only, セル(過去)
// the plan and actual bars.
TEST_F(OptionPageVisualTest, GroupsSetTheRowsThePreviewAndItsSwitches)
{
    struct Case {
        const wchar_t* group;
        int rows;
        bool sliders;
        bool preview;
        bool selection, plan, actual;
    } cases[] = {
        {L"タスク名", 5, false, false, false, false, false},
        {L"リンク", 2, false, false, false, false, false},
        {L"選択", 4, true, true, true, false, false},
        {L"セル(過去)", 3, true, true, false, true, true},
        {L"進捗線", 2, false, true, false, true, true},
    };
    COptionPageVisual page(host_);
    for (const Case& c : cases) {
        const int index = GroupIndex(page, c.group);
        ASSERT_GE(index, 0);
        page.GroupList()->setCurrentIndex(index);
        const std::string name = QString::fromWCharArray(c.group).toStdString();
        EXPECT_EQ(COptionPageVisual::LastColorGroup(), index) << name;
        for (int r = 0; r < COptionPageVisual::kColorRows; ++r) {
            // Unlike isVisible, isHidden does not depend on the parent window being on screen.
            EXPECT_EQ(page.Button(r)->isHidden(), r >= c.rows) << name << " row " << r;
            if (r < c.rows) {
                EXPECT_EQ(page.Slider(r)->isHidden(), !c.sliders) << name << " row " << r;
            }
        }
        EXPECT_EQ(page.IsPreviewShown(), c.preview) << name;
        EXPECT_EQ(page.SelectionSwitch()->isHidden(), !c.preview) << name;
        EXPECT_EQ(page.SelectionSwitch()->isChecked(), c.selection) << name;
        EXPECT_EQ(page.PlanSwitch()->isChecked(), c.plan) << name;
        EXPECT_EQ(page.ActualSwitch()->isChecked(), c.actual) << name;
    }
}

TEST_F(OptionPageVisualTest, PickedColoursGoIntoTheSchemeWithTheirAlpha)
{
    COptionPageVisual page(host_);
    page.Button(0)->SetColor(MakeRgb(200, 10, 20));
    page.Button(1)->SetColor(MakeRgb(1, 2, 3));
    page.Slider(1)->setValue(0);
    // Row 0 has no slider in this group, so its colour is stored fully opaque. Row 1 takes its
    // alpha from the slider; at 0 only the colour bits remain.
    EXPECT_EQ(Entry(0, kColorBg), 0xFF000000u | MakeRgb(200, 10, 20));
    EXPECT_EQ(Entry(0, kColorBgOdd), MakeRgb(1, 2, 3));
    // The preview paints the even rows' free days with the background.
    const QImage preview = page.PreviewImage();
    ASSERT_FALSE(preview.isNull());
    const int cells = preview.width() / COptionPageVisual::kCellWidth;
    // Picks a point in the first row, which has no plan bar, three cells right of the middle and
    // so past the today and cursor cells.
    const QPoint freeDay((cells / 2 + 3) * COptionPageVisual::kCellWidth + 8, 4);
    // The pixel is in red, green, blue order: 200, 10, 20 is C8, 0A, 14.
    EXPECT_EQ(preview.pixelColor(freeDay).rgb() & 0xFFFFFF, 0xC80A14u);
}

// Edits two groups and resets the second: its plan colour returns to the default, while the edit
// in the first group stays.
TEST_F(OptionPageVisualTest, ResetRestoresOnlyTheGroupShown)
{
    COptionPageVisual page(host_);
    const uint32_t plan2 = Entry(2, kColorPlan);
    const uint32_t bg = Entry(0, kColorBg);
    page.Button(0)->SetColor(MakeRgb(9, 9, 9)); // an edit in "背景"
    page.OnColorPicked();
    page.GroupList()->setCurrentIndex(GroupIndex(page, L"セル(休日,未来)"));
    page.Button(0)->SetColor(MakeRgb(250, 0, 0));
    page.Button(2)->SetColor(MakeRgb(0, 250, 0));
    page.OnColorPicked();
    EXPECT_NE(Entry(2, kColorPlan), plan2);
    // Cleared so that the check below shows that the reset itself marks the store as modified.
    host_.live.SetModified(false);
    page.DefaultsButton()->click();
    EXPECT_EQ(Entry(2, kColorPlan), plan2);
    EXPECT_EQ(Entry(0, kColorBg) & 0xFFFFFF, MakeRgb(9, 9, 9));
    EXPECT_NE(Entry(0, kColorBg), bg);
    EXPECT_TRUE(host_.live.IsModified());
    // The button must follow the reset too, or the next pick would put the old edit back into the
    // scheme. It holds no alpha, hence the mask.
    EXPECT_EQ(page.Button(0)->Color(), plan2 & 0xFFFFFF);
}

// Close leaves the live store without a single section, since the colours live in the scheme. An
// export writes them out in four sections.
TEST_F(OptionPageVisualTest, ClosingWritesNothingAndExportWritesTheScheme)
{
    COptionPageVisual page(host_);
    page.Close();
    std::vector<std::wstring> sections;
    host_.live.EnumSections(sections);
    EXPECT_TRUE(sections.empty());
    CProfile out;
    page.SaveToProfile(out);
    out.EnumSections(sections);
    EXPECT_EQ(sections.size(), 4u);
}

// Checks the flag grid cell by cell; the builder is static, so no page or host is needed. With 20
// cells h is 10, which puts today at cell 9 and the cursor at cell 11. The three switches are
// passed in the order selection, plan, actual.
TEST(OptionPageVisualPreview, FlagsFollowTheSwitches)
{
    const int rows = 7, cells = 20, h = cells / 2;
    const auto all = COptionPageVisual::BuildPreviewFlags(rows, cells, true, true, true);
    ASSERT_EQ(all.size(), 7u);
    ASSERT_EQ(all[0].size(), 20u);
    EXPECT_EQ(all[1][0] & CCF_ODD_ROW, CCF_ODD_ROW);
    EXPECT_EQ(all[0][0] & CCF_ODD_ROW, 0u);
    EXPECT_TRUE(all[1][1] & CCF_FRAME_LEFT);
    EXPECT_TRUE(all[1][cells - 2] & CCF_FRAME_RIGHT);
    EXPECT_EQ(all[1][5] & (CCF_SELECTED | CCF_FRAME | CCF_FOCUSED), CCF_SELECTED | CCF_FRAME | CCF_FOCUSED);
    // Row 3 is selected as well, but the frame and focus at cell 5 belong to row 1.
    EXPECT_EQ(all[3][5] & (CCF_SELECTED | CCF_FRAME), CCF_SELECTED);
    EXPECT_TRUE(all[0][h - 1] & CCF_TODAY);
    EXPECT_TRUE(all[0][h + 1] & CCF_CURSOR);
    // Past ends just before today: cell 8 has the flag and cell 9 does not.
    EXPECT_TRUE(all[0][h - 2] & CCF_PAST);
    EXPECT_FALSE(all[0][h - 1] & CCF_PAST);
    EXPECT_TRUE(all[0][12] & CCF_WEEK);
    EXPECT_TRUE(all[0][17] & CCF_WEEK);
    EXPECT_TRUE(all[0][7] & CCF_MONTH);
    EXPECT_TRUE(all[0][6] & CCF_HOLIDAY_BAR);
    EXPECT_TRUE(all[0][11] & CCF_HOLIDAY_BAR);
    EXPECT_FALSE(all[0][8] & CCF_PLAN); // no plan bar in the first row
    EXPECT_TRUE(all[1][6] & CCF_PLAN);  // m = 6: cells 6 .. 19
    EXPECT_TRUE(all[1][11] & CCF_ACTUAL);
    EXPECT_EQ(all[4][11] & (CCF_PLAN | CCF_ACTUAL), CCF_ACTUAL);
    // Row 2 has its progress point at cell 6, before today, so cell 8 is behind. Row 3 has it at
    // cell 12, after today, so cell 10 is ahead.
    EXPECT_TRUE(all[2][h - 4] & CCF_PROG_POINT);
    EXPECT_TRUE(all[2][h - 2] & CCF_PROG_BEHIND);
    EXPECT_TRUE(all[3][h + 2] & CCF_PROG_POINT);
    EXPECT_TRUE(all[3][h] & CCF_PROG_AHEAD);
    EXPECT_TRUE(all[2][h - 1] & CCF_PROG_ON_TIME);
    // The last row has no bars.
    for (ChartCellFlags f : all[rows - 1])
        EXPECT_EQ(f & (CCF_PLAN | CCF_PROG_BEHIND | CCF_PROG_AHEAD), 0u);

    const auto none = COptionPageVisual::BuildPreviewFlags(rows, cells, false, false, false);
    for (const auto& row : none)
        for (ChartCellFlags f : row) {
            EXPECT_EQ(f & (CCF_SELECTED | CCF_PLAN | CCF_ACTUAL | CCF_PROG_POINT), 0u);
        }
    // Tiny previews stay inside their cells.
    EXPECT_EQ(COptionPageVisual::BuildPreviewFlags(2, 3, true, true, true).size(), 2u);
    EXPECT_TRUE(COptionPageVisual::BuildPreviewFlags(0, 0, true, true, true).empty());
}

TEST_F(OptionPageVisualTest, ColourChangeReachesTheChartOnOk)
{
    CVornOption dialog(host_);
    dialog.SetRequestedPage(COptionPageVisual::kDialogId);
    dialog.Initialise();
    while (dialog.IdlePass()) {
    }
    auto* page = static_cast<COptionPageVisual*>(dialog.Page(4));
    ASSERT_NE(page, nullptr);
    page->GroupList()->setCurrentIndex(GroupIndex(*page, L"セル(未来)"));
    page->Button(0)->SetColor(MakeRgb(12, 34, 56));
    page->Slider(0)->setValue(255);
    page->OnColorPicked();
    dialog.accept();
    // Stored as red, green, blue and alpha. Closing the page alone writes no colours, so they get
    // here through accepting the dialog.
    EXPECT_EQ(host_.live.GetString(L"ColorSet00", L"Plan", L""), L"12,34,56,255");
    // The views reload the chart's colours from the store on the notice.
    ReloadChartColors(host_.live);
    EXPECT_EQ(GetSharedChartRender().TableColor(0, kColorPlan) & 0xFFFFFF, MakeRgb(12, 34, 56));
}

// The pick changes the shared scheme at once, so cancelling has to restore the old entry; merely
// not saving would leave the new colour in use.
TEST_F(OptionPageVisualTest, CancelPutsTheColoursBack)
{
    const uint32_t before = Entry(0, kColorLink);
    CVornOption dialog(host_);
    dialog.SetRequestedPage(COptionPageVisual::kDialogId);
    dialog.Initialise();
    while (dialog.IdlePass()) {
    }
    auto* page = static_cast<COptionPageVisual*>(dialog.Page(4));
    page->GroupList()->setCurrentIndex(GroupIndex(*page, L"リンク"));
    page->Button(0)->SetColor(MakeRgb(1, 1, 200));
    page->OnColorPicked();
    EXPECT_NE(Entry(0, kColorLink), before);
    dialog.reject();
    EXPECT_EQ(Entry(0, kColorLink), before);
}

} // namespace
