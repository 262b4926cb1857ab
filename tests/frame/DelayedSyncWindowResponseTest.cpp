// The sync that follows the open of a synchronised file waits for the
// server without holding the window still: with a server that stops sending
// the server copy, the window's events go on all through the download, and
// the sync ends once the worker gives the server up.
#include "shell/frame/FrameShellHost.h"

#include "document/DocumentHost.h"
#include "document/VornDoc.h"
#include "foundation/text/Unicode.h"
#include "model/TaskFile.h"
#include "shell/frame/FrameCommands.h"
#include "shell/frame/MainFrame.h"
#include "sync/FileTransfer.h"
#include "sync/JobQueue.h"

#include "tests/document/TaskFileWriting.h"
#include "tests/frame/FrameTestSupport.h"
#include "tests/frame/WindowResponseSupport.h"
#include "tests/sync/ServerCopySupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <unistd.h>

using namespace frame;

namespace {

using DelayedSyncWindowResponseTest = WindowResponseTest;

TEST_F(DelayedSyncWindowResponseTest, TheSyncAfterAnOpenWaitsForAStalledDownloadWithoutHoldingTheWindow)
{
    GoOnline("OneTime");
    app_.GetProfile().SetString(L"File", L"AutoSync", L"true");
    testsupport::ScopedServiceSettings service;

    doc_.reset(); // the host makes the one document
    FrameShellHost host;
    // The document talks to the window through the program's own host.
    ScopedDocumentHost documentHost(host.DocHost());
    CJobQueue jobs;
    ASSERT_NO_FATAL_FAILURE(StartWindow(host, jobs));
    CVornDoc* doc = host.Document();
    MainFrame* frame = host.Frame();
    // The program's idle passes, as its main loop runs them.
    host.StartIdleDriver();
    // The start's own idle work is over.
    ASSERT_TRUE(QTest::qWaitFor([&]() { return !doc->delayed_sync_active; }, 5000));

    // A synchronised file whose server copy the server sends 64 KiB of and
    // then stops sending.
    const std::wstring path = WidePath(docs_.file("plan.xhc5"));
    OpenFileInfo record;
    record.RenewIds(true);
    record.path = path;
    const std::string remoteName = Utf8FromWide(record.GetAttachmentFolder()) + ".dat";
    testsupport::FtpTestServer ftp;
    ASSERT_TRUE(StartStalledDownload(ftp, remoteName));
    record.inet = true;
    record.server = service.Descriptor(testsupport::OwnServerFields(ftp));
    ASSERT_TRUE(testsupport::WriteTaskFileWithRecord(path, record, {L"a", L"b"}));

    // The window's timer while the sync runs.
    QAction* save = frame->Action(kIdFileSave);
    ASSERT_NE(save, nullptr);
    TickWatch watch(1500, [&] { return doc->IsSaveRunning(); }, [&] { return !save->isEnabled(); });
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    ASSERT_TRUE(doc->OnOpenDocument(path));
    CTask* file = doc->FindFileByPath(path);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(doc->GetFileInfo(file).inet);
    ASSERT_FALSE(doc->delayed_sync_queue.empty()) << "the open asks for no sync";
    watch.Start();
    // The window's own idle work starts the sync, and its events carry it
    // on until it ends: a real event loop, which blocks when it has nothing
    // to do (the idle passes come just before).
    auto over = [&]() { return doc->delayed_sync_queue.empty() && !doc->delayed_sync_active && !doc->IsSaveRunning(); };
    QEventLoop loop;
    QTimer ending;
    ending.setInterval(20);
    QObject::connect(&ending, &QTimer::timeout, [&]() {
        if (over() || watch.Elapsed() > 20000)
            loop.quit();
    });
    ending.start();
    loop.exec();
    ending.stop();
    const bool ended = over();
    const qint64 took = watch.Elapsed();
    QCoreApplication::processEvents();
    watch.Stop();

    EXPECT_TRUE(ended) << "queued " << doc->delayed_sync_queue.size() << ", syncing " << doc->delayed_sync_active
                       << ", saving " << doc->IsSaveRunning();
    EXPECT_GE(took, 2000) << "the sync waited for the stalled server";
    // Events run from inside the sync (a nested loop) would keep the timer
    // going too; the commands show that the window, not the sync, runs
    // them.
    watch.ExpectKeptGoing("sync");
    // The sync has ended: the download given up, nothing uploaded, the
    // file still open and the commands back.
    jobs.Lock();
    std::vector<CJobInfo> rows(jobs.Entries().begin(), jobs.Entries().end());
    jobs.Unlock();
    ASSERT_FALSE(rows.empty());
    for (const CJobInfo& job : rows)
        EXPECT_EQ(job.direction, kJobDownload);
    EXPECT_EQ(rows.front().state, kJobFailed);
    EXPECT_TRUE(doc->CheckFileInfo(file));
    EXPECT_TRUE(save->isEnabled() || !doc->GetFileInfo(file).writable);
    EXPECT_TRUE(frame->centralWidget()->isEnabled());
    EXPECT_TRUE(IsProgramReady());

    ftp.Stop();
    host.StopWorkers();
    host.DestroyWindows();
}

} // namespace
