/*
 * Runs the shell host without main(): its worker threads, the frame it builds from a command line,
 * the texts and files a second start hands over, and the splash. ProcessCommandLine comes first in
 * the tests that need a frame or document, since it makes both. What OnWakeUp receives takes two
 * ways: files open inside the call, while a "#" text is parked until Idle().OnIdle() turns it into
 * a find request. DestroyWindows ends those tests and takes the windows out of the idle pass.
 */
#include "shell/frame/FrameShellHost.h"

#include "shell/frame/MainFrame.h"
#include "shell/frame/SplashWnd.h"
#include "document/ProgramState.h"

#include "tests/document/TaskFileWriting.h"
#include "tests/frame/FrameTestSupport.h"

#include "sync/FileTransfer.h"

#include <QDockWidget>

#include <gtest/gtest.h>

#include <dirent.h>

namespace {

// Counts the entries of /proc/self/task, where Linux lists one directory per thread of the
// process. Names that begin with a dot are skipped, so "." and ".." do not count. The result is 0
// when the folder can't be opened.
size_t ThreadCount()
{
    size_t count = 0;
    if (DIR* dir = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(dir))
            count += entry->d_name[0] != '.' ? 1 : 0;
        ::closedir(dir);
    }
    return count;
}

} // namespace

TEST(FrameShellHost, ExitStopsTheWorkersInOrderAndLeavesNoThread)
{
    // Taken before the host exists, so threads that the test program already runs cancel out: only
    // the difference of two matters.
    const size_t before = ThreadCount();
    FrameShellHost host;
    host.StartWorkers();
    ASSERT_EQ(host.WorkerCount(), 2u);
    EXPECT_NE(host.GetFileTransfer(0), nullptr);
    EXPECT_NE(host.GetFileTransfer(1), nullptr);
    EXPECT_EQ(host.GetFileTransfer(2), nullptr);
    EXPECT_EQ(ThreadCount(), before + 2);
    host.StopWorkers();
    EXPECT_EQ(host.WorkerCount(), 0u);
    EXPECT_EQ(ThreadCount(), before);
    // A second stop (the exit after the end of the session) does nothing.
    host.StopWorkers();
    EXPECT_EQ(ThreadCount(), before);
}

class FrameShellHostTest : public VornDocTest {
protected:
    // registryDir_ must stay declared before registry_: members are built in that order, and
    // registry_ needs the folder's path.
    FrameShellHostTest() : registry_("VORN_REGISTRY_DIR", registryDir_.path()) {}
    testsupport::TempDir registryDir_;
    testsupport::EnvOverride registry_;
};

TEST_F(FrameShellHostTest, CommandLineMakesTheFrameAndItTakesPartInTheIdlePass)
{
    doc_.reset(); // the host makes the one document
    FrameShellHost host;
    ASSERT_TRUE(host.ProcessCommandLine(L"", false));
    ASSERT_NE(host.Frame(), nullptr);
    EXPECT_TRUE(host.Frame()->IsReady());
    // The start-up New step made the recycle bin and no file node.
    ASSERT_NE(GetVornDoc(), nullptr);
    ASSERT_EQ(GetVornDoc()->root->children.size(), 1u);
    EXPECT_NE(GetVornDoc()->GetRecycler(), nullptr);
    // The frame, the task lists of its two views and their hover helps.
    EXPECT_EQ(host.Idle().IdleWindowCount(), 5u);
    EXPECT_TRUE(host.DocHost().HasMainWindow());
    // The frame's idle pass refreshes the command state.
    host.Frame()->Pane(frame::FramePane::ToDo)->hide();
    host.Idle().OnIdle();
    EXPECT_FALSE(host.Frame()->Action(frame::kIdPaneToDo)->isChecked());
    host.DestroyWindows();
    EXPECT_EQ(host.Idle().IdleWindowCount(), 0u);
    EXPECT_FALSE(host.DocHost().HasMainWindow());
    EXPECT_EQ(GetMainWindowTarget(), nullptr);
}

TEST_F(FrameShellHostTest, ASecondStartsFindTextWaitsForTheIdlePass)
{
    doc_.reset();
    FrameShellHost host;
    ASSERT_TRUE(host.ProcessCommandLine(L"", false));
    host.OnWakeUp({L"/Tasktray", L"#"});
    EXPECT_TRUE(host.Idle().GetPendingFindText().empty()) << "a lone '#' searches nothing";
    host.OnWakeUp({L"#会議"});
    EXPECT_EQ(host.Idle().GetPendingFindText(), L"#会議");
    // The pass empties the pending text and hands it on without its mark: "#会議" is searched as
    // "会議".
    host.Idle().OnIdle();
    EXPECT_TRUE(host.Idle().GetPendingFindText().empty());
    EXPECT_EQ(host.Idle().GetFindRequest().text, L"会議");
    host.DestroyWindows();
}

TEST_F(FrameShellHostTest, ASecondStartsFilesOpenAtOnce)
{
    doc_.reset();
    const std::wstring path = settings_.wfile("handed.xhc5");
    testsupport::WriteTaskFile(path, {L"届いた"});
    FrameShellHost host;
    ASSERT_TRUE(host.ProcessCommandLine(L"", false));
    CVornDoc* doc = host.Frame()->Document();
    // Paths begin with "/": an absolute path is a file, not a switch.
    host.OnWakeUp({L"/Tasktray", path, L"#届いた"});
    EXPECT_NE(doc->FindFileByPath(path), nullptr);
    EXPECT_TRUE(doc->save_prompts_on) << "switched back on after the open";
    EXPECT_EQ(host.Idle().GetPendingFindText(), L"#届いた");
    host.DestroyWindows();
}

TEST_F(FrameShellHostTest, SplashStandsUntilTheProgramIsReady)
{
    doc_.reset();
    // The ready state outlives a single host, so it is reset here, and again at the end for the
    // tests that follow.
    ResetProgramReadyForTests();
    FrameShellHost host;
    ASSERT_TRUE(host.ProcessCommandLine(L"", false));
    ASSERT_NE(CSplashWnd::Instance(), nullptr);
    host.Idle().OnIdle();
    EXPECT_TRUE(CSplashWnd::IsRunFlagSet());
    SetProgramReady();
    host.Idle().OnIdle();
    EXPECT_FALSE(CSplashWnd::IsRunFlagSet());
    // Clearing the run flag is one step and removing the splash another: the instance is required
    // to be gone only after Pump.
    CSplashWnd::Pump();
    EXPECT_EQ(CSplashWnd::Instance(), nullptr);
    // The document's message boxes close a splash that still stands.
    CSplashWnd::SetRunFlag(true);
    CSplashWnd::Show(nullptr);
    ASSERT_NE(CSplashWnd::Instance(), nullptr);
    host.DocHost().HideSplash();
    EXPECT_EQ(CSplashWnd::Instance(), nullptr);
    host.DestroyWindows();
    ResetProgramReadyForTests();
}
