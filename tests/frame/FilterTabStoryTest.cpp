// A filter tab of the running program that hides the selected task: the
// selection moves to the nearest folder the tab shows, the property pane
// shows that folder, and the list marks no row it does not select (the
// focus frame of a row that is not selected drew two black lines across
// the chart).
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "document/VornDoc.h"
#include "shell/frame/MainFrame.h"

#include <QTabBar>

#include <gtest/gtest.h>

namespace {

class FilterTabStoryTest : public frametest::PlanStoryTest {};

} // namespace

TEST_F(FilterTabStoryTest, HidingTheSelectedTaskMovesTheSelectionToItsShownFolder)
{
    TaskPtr plan = NewPlan();
    CTask* folder = MakeTask(plan.get(), L"使い方", true);
    MakeTask(folder, L"作成");
    MakeTask(folder, L"削除");
    StartOn(plan);
    CTask* done = Find(L"作成");
    CTask* shownFolder = Find(L"使い方");
    Click(done);
    ASSERT_TRUE(Trigger(frame::kIdComplete));
    ASSERT_FALSE(done->IsNotEnded()) << "the task is finished";
    ASSERT_EQ(Doc()->GetSelectedTask(), done);
    ASSERT_EQ(PaneName().toStdWString(), L"作成");

    // A click on "完了を隠す".
    QTabBar* tabs = View()->Tabs();
    ASSERT_EQ(tabs->tabText(1), QStringLiteral("完了を隠す"));
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    RunLoop(50);
    ASSERT_EQ(View()->CurrentTab(), 1);
    ASSERT_LT(List()->FindItem(done), 0) << "the tab hides the finished task";

    EXPECT_EQ(Doc()->selection, std::vector<CTask*>{shownFolder});
    EXPECT_EQ(PaneName().toStdWString(), L"使い方") << "the pane shows what the list selects";
    const int focused = List()->FocusedItem();
    ASSERT_GE(focused, 0);
    EXPECT_EQ(List()->ItemTask(focused), shownFolder);
    EXPECT_TRUE(List()->IsItemSelected(focused)) << "the focus frame marks a row that is not selected";

    // Back on "すべて" the finished task shows again; the selection stays.
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
    RunLoop(50);
    EXPECT_GE(List()->FindItem(done), 0);
    EXPECT_EQ(Doc()->selection, std::vector<CTask*>{shownFolder});
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}
