/*
 * Exercises the options page for the Chart settings: defaults, edited values and a depth the list
 * does not offer. Some boxes are worded as the negation of their key, so a tick on the page is
 * stored as false.
 */
#include "dialogs/OptionPageChart.h"

#include "tests/dialogs/OptionsTestSupport.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

using optionstest::OptionPageTest;
using OptionPageChartTest = OptionPageTest;

TEST_F(OptionPageChartTest, EmptyStoreShowsTheDefaults)
{
    COptionPageChart page(host_);
    EXPECT_FALSE(page.NoSaveTab()->isChecked());
    EXPECT_TRUE(page.OneClickOpen()->isChecked());
    EXPECT_TRUE(page.ActiveCount()->isChecked());
    EXPECT_FALSE(page.AutoCloseTop()->isChecked());
    EXPECT_FALSE(page.AutoCloseAll()->isChecked());
    EXPECT_TRUE(page.NoCollapseTop()->isChecked());
    EXPECT_TRUE(page.ProgressLine()->isChecked());
    EXPECT_EQ(page.Depth()->currentIndex(), 3);
    page.Close();
    EXPECT_EQ(Get(L"Chart", L"SaveTab"), L"true");
    EXPECT_EQ(Get(L"Chart", L"CollapseTop"), L"false");
    EXPECT_EQ(Get(L"Chart", L"ProgressLine"), L"true");
    EXPECT_EQ(Get(L"Chart", L"Collapse"), L"3");
}

// NoSaveTab and NoCollapseTop are the inverted boxes: ticking the first stores SaveTab as false,
// and unticking the second stores CollapseTop as true. ProgressLine and the AutoClose boxes are
// stored as shown.
TEST_F(OptionPageChartTest, EditedValuesAreWrittenWithTheInvertedFlags)
{
    COptionPageChart page(host_);
    Click(page.NoSaveTab());
    Click(page.NoCollapseTop());
    Click(page.ProgressLine());
    Click(page.AutoCloseAll());
    page.Depth()->setCurrentIndex(15);
    page.Close();
    const std::pair<const wchar_t*, const wchar_t*> expected[] = {
        {L"SaveTab", L"false"},      {L"OneClickOpen", L"true"}, {L"ShowActiveTaskCount", L"true"},
        {L"AutoCloseTop", L"false"}, {L"AutoCloseAll", L"true"}, {L"CollapseTop", L"true"},
        {L"ProgressLine", L"false"}, {L"Collapse", L"15"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(Get(L"Chart", key), value);
}

TEST_F(OptionPageChartTest, DepthOutsideTheListIsKeptAsRead)
{
    // 15 is still an index of the list and 16 is not. With no item selected, Close has to write
    // back the number read, or opening the page would lose it.
    host_.live.SetString(L"Chart", L"Collapse", L"16");
    COptionPageChart page(host_);
    EXPECT_EQ(page.Depth()->currentIndex(), -1);
    page.Close();
    EXPECT_EQ(Get(L"Chart", L"Collapse"), L"16");
}

} // namespace
