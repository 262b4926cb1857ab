// The real start-up with the main frame, then the close and the exit: the
// workers and their threads are gone afterwards.
#include "shell/ShellApp.h"
#include "shell/frame/FrameShellHost.h"
#include "shell/frame/MainFrame.h"

#include "document/VornDoc.h"

// The instance worker is not needed here.
#define VORN_INSTANCE_WORKER ""
#include "tests/shell/ShellTestSupport.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <dirent.h>

namespace {

size_t Threads()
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

TEST(FrameStartExit, StartShowsTheFrameAndTheExitLeavesNoWorkerThread)
{
    shelltest::ShellEnv env;
    env.Install();
    env.WriteCurrentSettings();
    {
        ShellApp app;
        FrameShellHost host;
        SetShellHost(&host);
        ScopedUiServices ui(host.Ui());
        ScopedDocumentHost doc(host.DocHost());
        const size_t before = Threads();
        ASSERT_TRUE(app.InitInstance({shelltest::W(env.ExePath())}));
        ASSERT_NE(host.Frame(), nullptr);
        EXPECT_TRUE(host.Frame()->isVisible());
        EXPECT_EQ(host.WorkerCount(), 2u);
        EXPECT_TRUE(host.HasAttachmentThread());
        EXPECT_GE(Threads(), before + 3);
        // Nothing is modified: the close asks nothing and goes through.
        EXPECT_TRUE(host.Frame()->close());
        app.ExitInstance();
        EXPECT_EQ(host.WorkerCount(), 0u);
        EXPECT_FALSE(host.HasAttachmentThread());
        EXPECT_TRUE(app.IsExitDone());
        host.DestroyWindows();
        SetShellHost(nullptr);
        EXPECT_LE(Threads(), before);
    }
}
