// A synchronised save waits for its transfers without holding the window
// still: with a server that stops taking the upload, a timer of the UI thread
// keeps firing all through the save.
#include "shell/frame/FrameShellHost.h"

#include "document/VornDoc.h"
#include "foundation/app/AppFolders.h"
#include "foundation/text/Unicode.h"
#include "shell/frame/MainFrame.h"
#include "sync/FileTransfer.h"

#include "tests/document/TaskFileWriting.h"
#include "tests/frame/FrameTestSupport.h"
#include "tests/sync/ServerCopySupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <chrono>

#include <unistd.h>

namespace {

// A folder in memory (/dev/shm) where there is one, so that the save's own
// flushes to disk, which the disk's load decides, do not count as the
// window's wait; removed with everything in it.
class MemoryFolder {
public:
    MemoryFolder()
    {
        std::string pattern = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm/vorn-save-XXXXXX" : "/tmp/vorn-save-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    ~MemoryFolder()
    {
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

class SaveWindowResponseTest : public VornDocTest {
protected:
    SaveWindowResponseTest()
        : registry_("VORN_REGISTRY_DIR", registryDir_.path()), noProxy_("ftp_proxy", std::nullopt),
          noAll_("all_proxy", std::nullopt), noAllUpper_("ALL_PROXY", std::nullopt)
    {
    }

    testsupport::TempDir registryDir_;
    testsupport::EnvOverride registry_;
    testsupport::EnvOverride noProxy_, noAll_, noAllUpper_;
    MemoryFolder docs_;
};

TEST_F(SaveWindowResponseTest, AStalledUploadNeverBlocksTheWindow)
{
    folders::SetOneTimeFolder(WidePath(docs_.file("OneTime")) + L"/");
    host_.connected = true;
    app_.GetProfile().SetString(L"System", L"InternetAccess", L"true");
    testsupport::ScopedServiceSettings service;

    doc_.reset(); // the host makes the one document
    FrameShellHost host;
    host.StartWorkers();
    // The worker gives a silent server up after three seconds.
    TransferSettings settings = host.GetFileTransfer(0)->GetSettings();
    settings.stall_seconds = 3;
    host.GetFileTransfer(0)->SetSettings(settings);
    ASSERT_TRUE(host.ProcessCommandLine(L"", false));
    CVornDoc* doc = host.Document();
    ASSERT_NE(doc, nullptr);
    const std::wstring path = WidePath(docs_.file("plan.xhc5"));
    testsupport::WriteTaskFile(path, {L"a", L"b"});
    ASSERT_TRUE(doc->OnOpenDocument(path));
    CTask* file = doc->FindFileByPath(path);
    ASSERT_NE(file, nullptr);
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
    // A timer of the UI thread, as the window's own: the longest gap
    // between its ticks while the save runs.
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&]() {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
        ++ticks;
    });
    // What the open left for the window is done before the save starts.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    clock.start();
    timer.start();
    const bool saved = doc->SaveDocument(file, L"");
    const qint64 took = clock.elapsed();
    // The tick after the save measures the save's last stretch as well.
    QCoreApplication::processEvents();
    timer.stop();

    EXPECT_TRUE(saved) << "the file itself is written; the upload failed";
    EXPECT_GE(took, 2000) << "the save waited for the stalled server";
    EXPECT_GT(ftp.pid(), 0);
    EXPECT_GT(ticks, 20);
    EXPECT_LT(longest, 100) << "the UI thread was blocked for " << longest << " ms";
    // The server goes first: the worker's transfer ends at once.
    ftp.Stop();
    const auto stopping = std::chrono::steady_clock::now();
    host.StopWorkers();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(10));
    host.DestroyWindows();
}

} // namespace
