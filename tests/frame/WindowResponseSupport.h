// WindowResponseTest: the fixture of the tests that watch the window's own
// events go on while a transfer waits for a loopback server. The task files
// live in a folder in memory (/dev/shm) where there is one, so that the
// disk's load does not count as the window's wait; the registry stand-in has
// its own folder and the proxy variables are cleared. TickWatch is the
// timer of the UI thread that follows the wait, and StartStalledDownload
// the server that holds a download back.
#pragma once

#include "shell/frame/FrameShellHost.h"
#include "shell/frame/MainFrame.h"
#include "sync/FileTransfer.h"
#include "sync/JobQueue.h"
#include "foundation/app/AppFolders.h"
#include "foundation/base/Clock.h"
#include "foundation/text/Unicode.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/sync/FtpServerSupport.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include <stdlib.h>
#include <unistd.h>

// A folder in memory where there is one, removed with everything in it.
class MemoryFolder {
public:
    MemoryFolder()
    {
        std::string pattern =
            ::access("/dev/shm", W_OK) == 0 ? "/dev/shm/vorn-window-XXXXXX" : "/tmp/vorn-window-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    ~MemoryFolder()
    {
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    MemoryFolder(const MemoryFolder&) = delete;
    MemoryFolder& operator=(const MemoryFolder&) = delete;
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

class WindowResponseTest : public VornDocTest {
protected:
    WindowResponseTest()
        : registry_("VORN_REGISTRY_DIR", registryDir_.path()), noProxy_("ftp_proxy", std::nullopt),
          noAll_("all_proxy", std::nullopt), noAllUpper_("ALL_PROXY", std::nullopt)
    {
    }

    // The window's displays and the worker go by the real clock, the
    // one-time files go to the memory folder's `oneTime`, and the program
    // is online with its Internet access on.
    void GoOnline(const std::string& oneTime)
    {
        SetCurrentClock(nullptr);
        folders::SetOneTimeFolder(WidePath(docs_.file(oneTime)) + L"/");
        host_.connected = true;
        app_.GetProfile().SetString(L"System", L"InternetAccess", L"true");
    }

    // Starts `host`'s transfer workers, which give a silent server up after
    // three seconds and trust `caFile` when one is given, and builds its
    // window; the document gets `jobs`, the queue the status bar's transfer
    // line reads. The start has ended then: the window may be closed.
    void StartWindow(FrameShellHost& host, CJobQueue& jobs, const std::wstring& caFile = {})
    {
        host.StartWorkers();
        TransferSettings settings = host.GetFileTransfer(0)->GetSettings();
        settings.stall_seconds = 3;
        if (!caFile.empty())
            settings.ca_file = caFile;
        host.GetFileTransfer(0)->SetSettings(settings);
        ASSERT_TRUE(host.ProcessCommandLine(L"", false));
        ASSERT_NE(host.Document(), nullptr);
        host.Document()->job_queue = &jobs;
        ASSERT_NE(host.Frame(), nullptr);
        ASSERT_TRUE(host.Frame()->IsReady());
        ASSERT_EQ(GetMainWindowTarget(), &host.Frame()->Router());
        app_.SetStartupComplete(true);
    }

    testsupport::TempDir registryDir_;
    testsupport::EnvOverride registry_;
    testsupport::EnvOverride noProxy_, noAll_, noAllUpper_;
    MemoryFolder docs_;
};

// A timer of the UI thread, as the window's own, ticking every 10 ms: the
// longest gap between its ticks while a transfer waits, and how the
// window's commands stood at the ticks early in the wait (well inside the
// server's stall).
class TickWatch {
public:
    // A tick before `judgedMs` at which `judged` holds counts as locked when
    // `locked` holds, as unlocked when not.
    TickWatch(qint64 judgedMs, std::function<bool()> judged, std::function<bool()> locked)
        : judgedMs_(judgedMs), judged_(std::move(judged)), locked_(std::move(locked))
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this]() { Tick(); });
    }
    TickWatch(const TickWatch&) = delete;
    TickWatch& operator=(const TickWatch&) = delete;

    // What else the window does at each tick, given the time since Start().
    std::function<void(qint64 now)> onTick;

    void Start()
    {
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    // The step that began the wait has returned to its caller: how long it
    // held it. The gaps from here on are the wait's.
    qint64 Returned()
    {
        last_ = clock_.elapsed();
        return last_;
    }
    qint64 Elapsed() const { return clock_.elapsed(); }
    void Stop() { timer_.stop(); }

    // The timer went on all through the wait, and the commands that change
    // the document were locked meanwhile (`during` names the wait).
    void ExpectKeptGoing(const char* during) const
    {
        EXPECT_GT(ticks, 20);
        // A wait for the server holds the thread for the three seconds of
        // the stall at least; a loaded machine of two cores delays a tick by
        // a third of that at the most.
        EXPECT_LT(longest, 1000) << "the UI thread was blocked for " << longest << " ms";
        EXPECT_GT(lockedTicks, 10) << "the commands that change the document stayed enabled during the " << during;
    }

    qint64 longest = 0; // the longest gap between two ticks
    int ticks = 0;
    int lockedTicks = 0;
    int unlockedTicks = 0;

private:
    void Tick()
    {
        const qint64 now = clock_.elapsed();
        longest = std::max(longest, now - last_);
        last_ = now;
        ++ticks;
        if (now < judgedMs_ && judged_())
            locked_() ? ++lockedTicks : ++unlockedTicks;
        if (onTick)
            onTick(now);
    }

    qint64 judgedMs_;
    std::function<bool()> judged_;
    std::function<bool()> locked_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    QTimer timer_;
};

// The size of the server copy a stalled download finds: far more than the
// 64 KiB the server sends of it.
constexpr std::size_t kStalledCopySize = 512 * 1024;

// Starts `ftp` with a copy named `remoteName` in its folder, of which it
// sends 64 KiB and then stops sending.
inline ::testing::AssertionResult StartStalledDownload(testsupport::FtpTestServer& ftp, const std::string& remoteName)
{
    testsupport::FtpTestServer::Options options;
    options.stall_name = remoteName;
    if (!ftp.Start(options))
        return ::testing::AssertionFailure() << ftp.error();
    std::ofstream copy(ftp.file(remoteName), std::ios::binary);
    copy << std::string(kStalledCopySize, 'x');
    copy.close();
    if (!copy)
        return ::testing::AssertionFailure() << "the server copy was not written";
    return ::testing::AssertionSuccess();
}
