// Undo and Redo in the running program, as the user meets them after
// deleting a task: the Redo of the deletion selects the task that takes the
// deleted one's place, the title still marks the changed file with "*", the
// status bar lets go of the deleted task's dates, and Save (Ctrl+S) saves
// the file the title names.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "document/VornDoc.h"
#include "shell/frame/MainFrame.h"
#include "shell/frame/StatusText.h"
#include "shell/frame/VornStatusBar.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

class UndoRedoStatusStoryTest : public frametest::PlanStoryTest {};

} // namespace

TEST_F(UndoRedoStatusStoryTest, ARedoOfADeletionKeepsTheChangedMarkAndLetsGoOfTheDeletedTasksStatus)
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
    CTask* next = Find(L"請求");
    ASSERT_NE(next, nullptr);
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
    EXPECT_EQ(Doc()->selection, std::vector<CTask*>{next}) << "the Redo selects the task that followed";
    RunLoop(50);
    EXPECT_TRUE(Frame()->windowTitle().contains(QStringLiteral(" *")))
        << "the changed file lost its mark: " << Frame()->windowTitle().toStdString();
    EXPECT_NE(Frame()->StatusBar()->PaneText().toStdWString(), taskStatus) << "the deleted task's dates stay";
    EXPECT_EQ(Frame()->StatusBar()->PaneText().toStdWString(), frame::SelectedTaskStatusText(*next));
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// The title names the changed file after the Redo: Save is enabled and
// Ctrl+S saves that file, after which its mark goes.
TEST_F(UndoRedoStatusStoryTest, CtrlSAfterTheRedoSavesTheFileTheTitleNames)
{
    TaskPtr plan = NewPlan();
    CTask* folder = MakeTask(plan.get(), L"仕事", true);
    MakeTask(folder, L"見積");
    MakeTask(folder, L"請求");
    StartOn(plan);
    CTask* task = Find(L"見積");
    ASSERT_NE(task, nullptr);
    CTask* next = Find(L"請求");
    ASSERT_NE(next, nullptr);

    ASSERT_NO_FATAL_FAILURE(DeleteUndoRedo(task));
    EXPECT_EQ(Doc()->selection, std::vector<CTask*>{next}) << "the Redo selects the task that followed";
    ASSERT_TRUE(Frame()->windowTitle().startsWith(QStringLiteral("plan.xhc5 *"))) << Frame()->windowTitle().toStdString();
    Frame()->RefreshCommands();
    EXPECT_TRUE(Frame()->Action(frame::kIdFileSave)->isEnabled()) << "Save is disabled while the title names a changed file";

    QTest::keyClick(List(), Qt::Key_S, Qt::ControlModifier);
    RunLoop(50);
    EXPECT_TRUE(Frame()->windowTitle().startsWith(QStringLiteral("plan.xhc5 - "))) << Frame()->windowTitle().toStdString();
    CTaskFile onDisk;
    ASSERT_TRUE(testsupport::ReadTaskFile(WidePath(plan_), onDisk));
    EXPECT_EQ(testsupport::TaskNames(onDisk.root.get()), (std::vector<std::wstring>{L"仕事", L"請求"}));
    EXPECT_EQ(Doc()->selection, std::vector<CTask*>{next}) << "the save keeps the selection";
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}
