// libcurl loaded by the first transfer: not mapped before it, the transfers
// on the real loopback FTP server going through the loaded library, and a
// library that cannot be loaded ending the transfer as a failure with the
// reason in the trace log.
#include "sync/CurlLibrary.h"

#include "foundation/base/LogFile.h"
#include "sync/FileTransfer.h"
#include "tests/sync/FtpServerSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using namespace std::chrono_literals;
using testsupport::Exists;
using testsupport::FtpTestServer;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

bool LibraryMapped()
{
    void* handle = ::dlopen(curl_lib::kLibraryName, RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    ::dlclose(handle);
    return true;
}

class CurlLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server_.Start(FtpTestServer::Options{})) << server_.error();
        log_.open_narrow(logDir_.path() + "/", "app");
        app::SetAppLog(&log_);
        worker_.Start();
    }
    void TearDown() override
    {
        worker_.Stop();
        app::SetAppLog(nullptr);
        curl_lib::UseLibraryForTesting(nullptr);
    }

    TransferRequest Make(int32_t kind, const std::string& local, const std::wstring& remote) const
    {
        TransferRequest r;
        r.Set(L"job", kind, WidePath(local), remote, L"127.0.0.1", server_.port(), true, WidePath(server_.user()),
              WidePath(server_.password()));
        r.targets = std::make_shared<TransferTargets>();
        return r;
    }

    // Submits and polls until the request is no longer pending (at most 20 s).
    int32_t Run(TransferRequest& r)
    {
        int32_t status = worker_.Submit(r);
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (status == kTransferPending && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(2ms);
            status = worker_.Submit(r);
        }
        return status;
    }

    std::string LogText()
    {
        log_.flush();
        return ReadFile(logDir_.file("app_0.log"));
    }

    FtpTestServer server_;
    TempDir local_;
    TempDir logDir_;
    app::logfile log_;
    FileTransfer worker_;
};

// Run in a process of its own (the other tests may have loaded it already):
// the test program, like the program itself, starts without libcurl.
TEST(CurlLibraryStart, TheLibraryIsMappedByTheFirstHandleOnly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (LibraryMapped())
                std::_Exit(2);
            CURL* curl = curl_lib::EasyInit();
            if (!curl)
                std::_Exit(3);
            if (!LibraryMapped())
                std::_Exit(4);
            curl_lib::EasyCleanup(curl);
            curl_lib::Cleanup();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(CurlLibraryTest, TransfersGoThroughTheLoadedLibrary)
{
    const std::string content = "through the loaded library";
    WriteFile(local_.file("up.txt"), content);
    TransferRequest up = Make(kTransferKindUpload, local_.file("up.txt"), L"/up.txt");
    ASSERT_EQ(Run(up), kTransferDone);
    EXPECT_EQ(ReadFile(server_.file("up.txt")), content);
    TransferRequest down = Make(kTransferKindDownload, local_.file("down.txt"), L"/up.txt");
    ASSERT_EQ(Run(down), kTransferDone);
    EXPECT_EQ(ReadFile(local_.file("down.txt")), content);
    EXPECT_TRUE(curl_lib::Load());
    EXPECT_TRUE(LibraryMapped());
    EXPECT_EQ(curl_lib::LoadFailure(), "");
}

TEST_F(CurlLibraryTest, ALibraryThatCannotBeLoadedFailsTheTransferWithTheReason)
{
    WriteFile(server_.file("there.txt"), "remote");
    WriteFile(local_.file("up.txt"), "local");
    curl_lib::UseLibraryForTesting("libvorn-no-such-curl.so.4");

    TransferRequest down = Make(kTransferKindDownload, local_.file("down.txt"), L"/there.txt");
    EXPECT_EQ(Run(down), kTransferFailed);
    EXPECT_FALSE(Exists(local_.file("down.txt")));
    TransferRequest up = Make(kTransferKindUpload, local_.file("up.txt"), L"/up.txt");
    EXPECT_EQ(Run(up), kTransferInitFailed);
    EXPECT_FALSE(Exists(server_.file("up.txt")));

    EXPECT_FALSE(curl_lib::Load());
    EXPECT_NE(curl_lib::LoadFailure().find("libvorn-no-such-curl.so.4 could not be loaded"), std::string::npos)
        << curl_lib::LoadFailure();
    EXPECT_EQ(curl_lib::EasyInit(), nullptr);
    EXPECT_EQ(curl_lib::SlistAppend(nullptr, "NOOP"), nullptr);
    const std::string log = LogText();
    EXPECT_NE(log.find("InternetOpen NG (libvorn-no-such-curl.so.4 could not be loaded"), std::string::npos) << log;

    // The real library again: the next transfer loads it and succeeds.
    curl_lib::UseLibraryForTesting(nullptr);
    TransferRequest again = Make(kTransferKindDownload, local_.file("down.txt"), L"/there.txt");
    EXPECT_EQ(Run(again), kTransferDone);
    EXPECT_EQ(ReadFile(local_.file("down.txt")), "remote");
    EXPECT_EQ(curl_lib::LoadFailure(), "");
}

} // namespace
