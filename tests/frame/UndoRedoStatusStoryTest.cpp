// Undo and Redo in the running program, as the user meets them after
// deleting a task: when a Redo leaves nothing selected, the title still marks
// the changed file with "*", and the status bar lets go of the deleted
// task's dates.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "document/VornDoc.h"
#include "shell/frame/MainFrame.h"
#include "shell/frame/StatusText.h"
#include "shell/frame/VornStatusBar.h"

#include <gtest/gtest.h>

namespace {

class UndoRedoStatusStoryTest : public frametest::PlanStoryTest {};

} // namespace

TEST_F(UndoRedoStatusStoryTest, ARedoThatLeavesNothingSelectedKeepsTheChangedMarkAndClearsTheStatus)
{
    TaskPtr plan = NewPlan();
    CTask* folder = MakeTask(plan.get(), L"仕事", true);
    CTask* estimate = MakeTask(folder, L"見積");
    estimate->begin = DateValue::FromDate(2024, 5, 13);
    estimate->end = DateValue::FromDate(2024, 5, 17);
    MakeTask(folder, L"請求");
    StartOn(plan);
    CTask* task = Find(L"見積");
    ASSERT_NE(task, nullptr);
    const std::wstring taskStatus = frame::SelectedTaskStatusText(*task);
    ASSERT_NE(taskStatus, frame::kIdlePrompt);
    ASSERT_FALSE(Frame()->windowTitle().contains(QStringLiteral(" *")));

    Click(task);
    EXPECT_EQ(Frame()->StatusBar()->PaneText().toStdWString(), taskStatus);
    QTest::keyClick(List(), Qt::Key_Delete);
    RunLoop(50);
    ASSERT_TRUE(Doc()->IsInRecycler(task)) << "the task went to the recycle bin";
    EXPECT_TRUE(Frame()->windowTitle().contains(QStringLiteral(" *"))) << Frame()->windowTitle().toStdString();

    ASSERT_TRUE(Trigger(frame::kIdUndo));
    ASSERT_FALSE(Doc()->IsInRecycler(task));
    ASSERT_EQ(Doc()->GetSelectedTask(), task) << "the undone deletion selects the task again";
    EXPECT_EQ(Frame()->StatusBar()->PaneText().toStdWString(), taskStatus);

    ASSERT_TRUE(Trigger(frame::kIdRedo));
    ASSERT_TRUE(Doc()->IsInRecycler(task));
    ASSERT_EQ(Doc()->GetSelectedTask(), nullptr) << "the story needs a Redo that leaves nothing selected";
    RunLoop(50);
    EXPECT_TRUE(Frame()->windowTitle().contains(QStringLiteral(" *")))
        << "the changed file lost its mark: " << Frame()->windowTitle().toStdString();
    EXPECT_NE(Frame()->StatusBar()->PaneText().toStdWString(), taskStatus) << "the deleted task's dates stay";
    EXPECT_EQ(Frame()->StatusBar()->PaneText().toStdWString(), frame::kIdlePrompt);
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}
