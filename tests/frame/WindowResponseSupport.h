// WindowResponseTest: the fixture of the tests that watch the window's own
// events go on while a transfer waits for a loopback server. The task files
// live in a folder in memory (/dev/shm) where there is one, so that the
// disk's load does not count as the window's wait; the registry stand-in has
// its own folder and the proxy variables are cleared.
#pragma once

#include "shell/frame/FrameShellHost.h"
#include "shell/frame/MainFrame.h"
#include "sync/FileTransfer.h"
#include "sync/JobQueue.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/TestSupport.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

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
