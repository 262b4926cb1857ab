// WindowResponseTest: the fixture of the tests that watch the window's own
// events go on while a transfer waits for a loopback server. The task files
// live in a folder in memory (/dev/shm) where there is one, so that the
// disk's load does not count as the window's wait; the registry stand-in has
// its own folder and the proxy variables are cleared.
#pragma once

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

    testsupport::TempDir registryDir_;
    testsupport::EnvOverride registry_;
    testsupport::EnvOverride noProxy_, noAll_, noAllUpper_;
    MemoryFolder docs_;
};
