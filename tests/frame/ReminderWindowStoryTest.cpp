// The reminder window as the running program opens it when a task's
// reminder falls due: its "開始" button shows a triangle pointing right, as
// a start does, its base on the left and its tip on the right.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "dialogs/DlgReminderNotify.h"
#include "foundation/base/Clock.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

class ReminderWindowStoryTest : public frametest::PlanStoryTest {
protected:
    // 2024-05-10 09:29 UTC (the story's zone).
    ReminderWindowStoryTest() : clock_(1715333340000), scoped_clock_(clock_) {}
    void TearDown() override
    {
        if (CDlgReminderNotify* open = CDlgReminderNotify::OpenWindow())
            open->close();
        RunLoop(20);
        PlanStoryTest::TearDown();
    }

    // The heights of the green picture's columns in the button, left to
    // right (columns without green left out).
    static std::vector<int> GreenColumns(QWidget* button)
    {
        const QImage shown = button->grab().toImage();
        std::vector<int> heights;
        for (int x = 0; x < shown.width(); ++x) {
            int height = 0;
            for (int y = 0; y < shown.height(); ++y) {
                const QColor c = shown.pixelColor(x, y);
                if (c.green() > c.red() + 50 && c.green() > c.blue() + 50)
                    ++height;
            }
            if (height > 0)
                heights.push_back(height);
        }
        return heights;
    }

    ManualClock clock_;
    ScopedClock scoped_clock_;
};

} // namespace

TEST_F(ReminderWindowStoryTest, TheStartButtonPointsRight)
{
    TaskPtr plan = NewPlan();
    CTask* task = MakeTask(plan.get(), L"朝会");
    task->reminder = {true, 9, 30};
    StartOn(plan);
    ASSERT_EQ(CDlgReminderNotify::OpenWindow(), nullptr);

    // 09:30 comes: the idle pass opens the window.
    clock_.Advance(90 * 1000);
    for (int i = 0; i < 500 && CDlgReminderNotify::OpenWindow() == nullptr; ++i)
        RunLoop(20);
    CDlgReminderNotify* window = CDlgReminderNotify::OpenWindow();
    ASSERT_NE(window, nullptr) << "no reminder window opened";
    QWidget* begin = window->findChild<QWidget*>(QStringLiteral("begin"));
    ASSERT_NE(begin, nullptr);
    EXPECT_TRUE(begin->isEnabled());
    EXPECT_EQ(begin->toolTip(), QStringLiteral("通知元タスクの状態を「開始」に設定"));

    const std::vector<int> columns = GreenColumns(begin);
    ASSERT_GE(columns.size(), 8u) << "no picture on the button";
    // The base: the tallest column comes first; the columns then narrow to
    // the tip.
    EXPECT_GT(columns.front(), 3 * columns.back()) << "the triangle's base is not on the left";
    for (size_t i = 1; i < columns.size(); ++i)
        EXPECT_LE(columns[i], columns[i - 1]) << "column " << i;
}
