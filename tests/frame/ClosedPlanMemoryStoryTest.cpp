// A plan closed through the running program's window (Ctrl+W) gives its
// memory back to the system between the next events; the start-up, which
// builds the plan, gives nothing back (its freed memory stays for reuse).
// Nothing the window keeps of the plan's rows (the status bar's figures of
// the folders clicked) holds its tree past the close.
#include "shell/ShellApp.h"
#include "shell/frame/FrameShellHost.h"
#include "shell/frame/FrameViewHost.h"
#include "shell/frame/MainFrame.h"
#include "shell/frame/StatusText.h"
#include "shell/frame/VornStatusBar.h"

#include "document/VornDoc.h"
#include "foundation/base/HeapSettings.h"
#include "foundation/io/FileApi.h"
#include "foundation/text/Unicode.h"
#include "model/Calendar.h"
#include "model/Task.h"
#include "model/TaskFile.h"
#include "view/VornListCtrl.h"
#include "view/VornView.h"

// The instance worker is not needed here.
#define VORN_INSTANCE_WORKER ""
#include "tests/document/TaskFileWriting.h"
#include "tests/frame/PlanStorySupport.h"
#include "tests/shell/ShellTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

int g_trims = 0;

// A plan of a folder with a few hundred tasks.
void WriteFolderPlan(const std::string& path)
{
    TaskPtr file = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    file->folder = true;
    file->open = true;
    TaskPtr folder = CTask::Create(file.get(), nullptr);
    folder->name = L"仕事";
    folder->folder = true;
    for (int i = 0; i < 300; ++i) {
        TaskPtr task = CTask::Create(folder.get(), folder->children.empty() ? nullptr : folder->children.back().get());
        task->name = L"タスク " + std::to_wstring(i);
    }
    OpenFileInfo info;
    info.calendar = std::make_shared<CCalendar>();
    ASSERT_TRUE(testsupport::WriteTaskTree(WidePath(path), file, info));
}

class ClosedPlanMemoryStoryTest : public frametest::PlanStoryTest {
protected:
    ClosedPlanMemoryStoryTest()
    {
        // A file an earlier story closed without an idle pass after it
        // leaves its release noted: it goes back before the counting starts.
        heap::ReturnReleasedMemory();
        g_trims = 0;
        previous_ = heap::SetTrimForTests([] { ++g_trims; });
    }
    ~ClosedPlanMemoryStoryTest() override { heap::SetTrimForTests(previous_); }

    size_t OpenFiles() const
    {
        return static_cast<size_t>(std::count_if(Doc()->root->children.begin(), Doc()->root->children.end(),
                                                 [](const TaskPtr& file) { return file->type != L"recycler"; }));
    }

    heap::TrimFunction previous_ = nullptr;
};

} // namespace

TEST_F(ClosedPlanMemoryStoryTest, CtrlWClosesThePlanAndItsMemoryGoesBack)
{
    Install();
    const std::string plan = env_.tmp / "docs/plan.xhc5";
    WriteFolderPlan(plan);
    Launch(plan);
    ASSERT_EQ(OpenFiles(), 1u);
    RunLoop(100);
    EXPECT_EQ(g_trims, 0) << "the start-up keeps its freed memory for reuse";

    CVornListCtrl* list = Frame()->Views()->ActiveView()->List();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_W, Qt::ControlModifier);
    RunLoop(100);
    EXPECT_EQ(OpenFiles(), 0u) << "Ctrl+W closes the plan";
    EXPECT_EQ(g_trims, 1) << "the closed plan's memory goes back once";
    RunLoop(100);
    EXPECT_EQ(g_trims, 1);
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// The user clicks the file's row (the status bar shows the figures of every
// task) and a folder's, then closes the plan: the file node is let go by
// everything but the test's own handle, so its tree is freed with it.
TEST_F(ClosedPlanMemoryStoryTest, TheClosedPlansTreeIsFreedAfterItsRowsWereClicked)
{
    TaskPtr plan = NewPlan();
    for (const wchar_t* name : {L"仕事", L"私用"}) {
        CTask* folder = MakeTask(plan.get(), name, true);
        for (int i = 0; i < 20; ++i)
            MakeTask(folder, std::wstring(name) + L" " + std::to_wstring(i));
    }
    StartOn(plan);
    plan.reset();
    TaskPtr file(PlanFile());
    ASSERT_TRUE(file);
    for (CTask* row : {file.get(), Find(L"仕事"), file.get()}) {
        Click(row);
        ASSERT_EQ(Frame()->StatusBar()->PaneText().toStdWString(), frame::SelectedTaskStatusText(*row));
    }
    const int32_t handles = file->ref_count;
    ASSERT_GT(handles, 1) << "the open plan holds its file node";

    QTest::keyClick(List(), Qt::Key_W, Qt::ControlModifier);
    RunLoop(100);
    ASSERT_EQ(OpenFiles(), 0u) << "Ctrl+W closes the plan";
    EXPECT_EQ(file->ref_count, 1) << "the closed plan's file node is still held, and its tree with it";
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}
