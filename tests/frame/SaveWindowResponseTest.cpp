// A synchronised save waits for its transfers without holding the window
// still: with a server that stops taking the upload, the Save command
// returns to the window's events at once, a timer of the UI thread keeps
// firing all through the save, the status bar shows the upload, and the
// commands that would change the document wait until the save has ended.
#include "shell/frame/FrameShellHost.h"

#include "document/VornDoc.h"
#include "foundation/app/AppMessages.h"
#include "foundation/text/Unicode.h"
#include "shell/frame/FrameCommands.h"
#include "shell/frame/MainFrame.h"
#include "shell/frame/VornStatusBar.h"
#include "sync/FileTransfer.h"
#include "sync/JobQueue.h"
#include "view/ViewCommands.h"

#include "tests/document/TaskFileWriting.h"
#include "tests/frame/FrameTestSupport.h"
#include "tests/frame/WindowResponseSupport.h"
#include "tests/sync/ServerCopySupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>

#include <unistd.h>

using namespace frame;

namespace {

using SaveWindowResponseTest = WindowResponseTest;

TEST_F(SaveWindowResponseTest, TheSaveCommandWaitsForAStalledUploadWithoutHoldingTheWindow)
{
    GoOnline("OneTime");
    testsupport::ScopedServiceSettings service;

    doc_.reset(); // the host makes the one document
    FrameShellHost host;
    CJobQueue jobs;
    ASSERT_NO_FATAL_FAILURE(StartWindow(host, jobs));
    CVornDoc* doc = host.Document();
    MainFrame* frame = host.Frame();
    const std::wstring path = WidePath(docs_.file("plan.xhc5"));
    testsupport::WriteTaskFile(path, {L"a", L"b"});
    ASSERT_TRUE(doc->OnOpenDocument(path));
    CTask* file = doc->FindFileByPath(path);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(doc->current_file, file);
    OpenFileInfo& record = doc->file_infos[file];

    // The server takes the first bytes of the server copy and then reads no
    // more.
    testsupport::FtpTestServer ftp;
    testsupport::FtpTestServer::Options options;
    options.stall_upload_prefix = Utf8FromWide(record.GetAttachmentFolder());
    options.stall_upload_after = 16;
    ASSERT_TRUE(ftp.Start(options)) << ftp.error();
    record.inet = true;
    record.server = service.Descriptor(testsupport::OwnServerFields(ftp));
    // A change to save.
    const int32_t changes = ++record.changes;

    frame->RefreshCommands();
    QAction* save = frame->Action(kIdFileSave);
    QAction* saveAs = frame->Action(kIdFileSaveAs);
    QAction* newTask = frame->Action(viewcmd::kNewTask);
    QAction* exitCommand = frame->Action(kIdAppExit);
    ASSERT_NE(save, nullptr);
    ASSERT_NE(saveAs, nullptr);
    ASSERT_NE(newTask, nullptr);
    ASSERT_TRUE(save->isEnabled());
    ASSERT_TRUE(saveAs->isEnabled());
    const bool newTaskBefore = newTask->isEnabled();

    // The window's timer while the save runs, and what the window offers
    // meanwhile.
    TickWatch watch(
        1500, // well inside the three seconds of the stall
        [] { return true; },
        [&] {
            return !save->isEnabled() && !saveAs->isEnabled() && !newTask->isEnabled() && exitCommand->isEnabled() &&
                   !frame->centralWidget()->isEnabled();
        });
    bool progressShown = false;
    bool closeTried = false;
    bool closedDuringSave = true;
    watch.onTick = [&](qint64 now) {
        // The user closes the window half-way: the close waits for the
        // save.
        if (now > 500 && !closeTried) {
            closeTried = true;
            closedDuringSave = frame->close();
        }
        if (frame->StatusBar()->PaneText().contains(QStringLiteral("送信中")))
            progressShown = true;
    };
    // What the open left for the window is done before the save starts.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    watch.Start();
    save->trigger();
    const qint64 returned = watch.Returned();
    // The window's own events carry the save on until it ends.
    const bool ended = QTest::qWaitFor([&]() { return save->isEnabled(); }, 20000);
    const qint64 took = watch.Elapsed();
    QCoreApplication::processEvents();
    watch.Stop();

    // Held until the save ended, the command would return after the three
        // seconds of the stall at the earliest.
        EXPECT_LT(returned, 1500) << "the command held the window until the save ended";
    EXPECT_TRUE(ended);
    EXPECT_GE(took, 2000) << "the save waited for the stalled server";
    EXPECT_GT(ftp.pid(), 0);
    watch.ExpectKeptGoing("save");
    EXPECT_EQ(watch.unlockedTicks, 0);
    EXPECT_TRUE(progressShown) << "the status bar never showed the upload";
    EXPECT_TRUE(closeTried);
    EXPECT_FALSE(closedDuringSave) << "the window closed in the middle of the save";
    // The file itself is written (the upload failed): saved, and the
    // commands back as they were.
    EXPECT_EQ(doc->file_infos[file].saved_changes, changes);
    EXPECT_TRUE(saveAs->isEnabled());
    EXPECT_EQ(newTask->isEnabled(), newTaskBefore);
    EXPECT_TRUE(frame->centralWidget()->isEnabled());
    // The close asked during the save goes on once it has ended.
    // (An accepted close hands the program's main window target back.)
    EXPECT_TRUE(QTest::qWaitFor([&]() { return GetMainWindowTarget() != &frame->Router(); }, 5000));
    // The server goes first: the worker's transfer ends at once.
    ftp.Stop();
    const auto stopping = std::chrono::steady_clock::now();
    host.StopWorkers();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(10));
    host.DestroyWindows();
}

} // namespace
