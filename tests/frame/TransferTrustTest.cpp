// The program's transfer workers trust the certificate authority named in the
// settings ([Network] "CaFile"): a user's own FTPS server with a private
// authority is reached from the first transfer after start-up, and a changed
// setting reaches the workers that are already running.
#include "shell/frame/FrameShellHost.h"

#include "document/DocChange.h"
#include "foundation/app/AppMessages.h"
#include "foundation/text/Unicode.h"
#include "shell/frame/MainFrame.h"
#include "sync/FileTransfer.h"

#include "tests/frame/FrameTestSupport.h"
#include "tests/sync/ServerCopySupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

class TransferTrustTest : public VornDocTest {
protected:
    TransferTrustTest()
        : registry_("VORN_REGISTRY_DIR", registryDir_.path()), noProxy_("ftp_proxy", std::nullopt),
          noAll_("all_proxy", std::nullopt), noAllUpper_("ALL_PROXY", std::nullopt)
    {
    }

    // One upload of a small local file through a worker to the server's root;
    // the request's final status.
    int32_t Upload(FileTransfer& worker, const testsupport::FtpTestServer& server, const std::string& name)
    {
        const std::string local = work_.file(name);
        testsupport::WriteFile(local, "payload of " + name);
        TransferRequest request;
        request.Set(L"trust", kTransferKindUpload, WideFromUtf8(local), WideFromUtf8(name), L"127.0.0.1",
                    server.port(), true, WideFromUtf8(server.user()), WideFromUtf8(server.password()));
        request.ftps = 1;
        request.timeout = 20000;
        int32_t status = kTransferPending;
        while ((status = worker.Submit(request)) == kTransferPending)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return status;
    }

    testsupport::TempDir registryDir_;
    testsupport::EnvOverride registry_;
    testsupport::EnvOverride noProxy_, noAll_, noAllUpper_;
    testsupport::TempDir work_;
};

TEST_F(TransferTrustTest, WorkersStartedByTheProgramTrustTheConfiguredAuthority)
{
    ASSERT_TRUE(testsupport::TestCertificates::Get().ok());
    testsupport::FtpTestServer ftp;
    testsupport::FtpTestServer::Options options;
    options.tls = testsupport::FtpTestServer::Tls::Trusted;
    ASSERT_TRUE(ftp.Start(options)) << ftp.error();
    const std::wstring caFile = WidePath(testsupport::TestCertificates::Get().CaFile());
    app_.GetProfile().SetString(L"Network", L"CaFile", caFile);

    FrameShellHost host;
    host.StartWorkers();
    ASSERT_EQ(host.WorkerCount(), 2u);
    for (size_t i = 0; i < host.WorkerCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(host.GetFileTransfer(i)->GetSettings().ca_file, caFile);
        EXPECT_EQ(Upload(*host.GetFileTransfer(i), ftp, "start" + std::to_string(i) + ".dat"), kTransferDone)
            << "the server's certificate comes from the private authority of the settings";
    }
    host.StopWorkers();
}

TEST_F(TransferTrustTest, WithoutTheSettingThePrivateAuthorityIsNotTrusted)
{
    // The check the setting exists for: the system's store does not know the
    // test authority, so the same upload fails.
    ASSERT_TRUE(testsupport::TestCertificates::Get().ok());
    testsupport::FtpTestServer ftp;
    testsupport::FtpTestServer::Options options;
    options.tls = testsupport::FtpTestServer::Tls::Trusted;
    ASSERT_TRUE(ftp.Start(options)) << ftp.error();
    FrameShellHost host;
    host.StartWorkers();
    ASSERT_EQ(host.WorkerCount(), 2u);
    EXPECT_TRUE(host.GetFileTransfer(0)->GetSettings().ca_file.empty());
    EXPECT_NE(Upload(*host.GetFileTransfer(0), ftp, "untrusted.dat"), kTransferDone);
    host.StopWorkers();
}

TEST_F(TransferTrustTest, AChangedSettingReachesTheRunningWorkers)
{
    ASSERT_TRUE(testsupport::TestCertificates::Get().ok());
    testsupport::FtpTestServer ftp;
    testsupport::FtpTestServer::Options options;
    options.tls = testsupport::FtpTestServer::Tls::Trusted;
    ASSERT_TRUE(ftp.Start(options)) << ftp.error();
    doc_.reset(); // the host makes the one document
    FrameShellHost host;
    host.StartWorkers();
    ASSERT_TRUE(host.ProcessCommandLine(L"", false));
    ASSERT_NE(host.Frame(), nullptr);
    EXPECT_TRUE(host.GetFileTransfer(1)->GetSettings().ca_file.empty());

    const std::wstring caFile = WidePath(testsupport::TestCertificates::Get().CaFile());
    app_.GetProfile().SetString(L"Network", L"CaFile", caFile);
    // What the options dialog and the other settings pages send.
    AnnounceSettingsChanged();
    for (size_t i = 0; i < host.WorkerCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(host.GetFileTransfer(i)->GetSettings().ca_file, caFile);
    }
    EXPECT_EQ(Upload(*host.GetFileTransfer(1), ftp, "changed.dat"), kTransferDone);
    host.StopWorkers();
    host.DestroyWindows();
}

} // namespace
