// An upload replaces the server's copy only once every byte has arrived: a
// server killed or a connection cut half-way leaves the old copy whole, and a
// finished upload leaves nothing but the new copy.
#include "sync/FileTransfer.h"

#include "foundation/text/Unicode.h"
#include "tests/sync/FtpServerSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

namespace {

using namespace std::chrono_literals;
using testsupport::FtpTestServer;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::TestCertificates;
using testsupport::WriteFile;

std::string RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(gen());
    return s;
}

// The regular files of the served folder and below, by name relative to it.
// A file the server removes while the folder is read is left out.
std::vector<std::string> ServedFiles(const std::string& root)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ec)) {
        std::error_code gone;
        if (!entry.is_regular_file(gone))
            continue;
        const std::filesystem::path name = std::filesystem::relative(entry.path(), root, gone);
        if (!gone)
            names.push_back(name.string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Waits (at most 10 s) until some served file holds exactly `size` bytes.
bool WaitForServedFileOfSize(const std::string& root, uintmax_t size)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ec))
            if (entry.is_regular_file(ec) && entry.file_size(ec) == size)
                return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

struct UploadCase {
    const char* name;
    FtpTestServer::Tls tls;
    const char* remote; // the remote path of the copy
    bool kill;          // the server is killed; otherwise the stall guard cuts the connection
};

class UploadReplaceTest : public ::testing::TestWithParam<UploadCase> {
protected:
    UploadReplaceTest()
    {
        TransferSettings settings;
        settings.ca_file = WidePath(TestCertificates::Get().CaFile());
        settings.stall_seconds = 2;
        worker_.SetSettings(settings);
        worker_.Start();
    }
    ~UploadReplaceTest() override { worker_.Stop(); }

    TransferRequest Make(const std::string& local, const std::string& remote) const
    {
        TransferRequest r;
        r.Set(L"copy", kTransferKindUpload, WidePath(local), WideFromUtf8(remote), L"127.0.0.1", server_.port(),
              true, WidePath(server_.user()), WidePath(server_.password()));
        r.ftps = server_.tls() ? 1 : 0;
        r.targets = std::make_shared<TransferTargets>();
        return r;
    }

    int32_t Run(TransferRequest& r)
    {
        int32_t status = worker_.Submit(r);
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (status == kTransferPending && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(2ms);
            status = worker_.Submit(r);
        }
        return status;
    }

    FileTransfer worker_;
    FtpTestServer server_;
    TempDir local_;
};

TEST_P(UploadReplaceTest, AnUploadCutHalfWayLeavesTheOldCopyWhole)
{
    const UploadCase& c = GetParam();
    FtpTestServer::Options options;
    options.tls = c.tls;
    options.stall_upload_prefix = std::filesystem::path(c.remote).filename().string();
    ASSERT_TRUE(server_.Start(options)) << server_.error();
    const std::string served = server_.root() + c.remote;
    std::filesystem::create_directories(std::filesystem::path(served).parent_path());
    const std::string old = RandomBytes(100000, 1);
    WriteFile(served, old);
    const std::string local = local_.file("new.dat");
    WriteFile(local, RandomBytes(1 << 20, 2));

    TransferRequest up = Make(local, c.remote);
    ASSERT_EQ(worker_.Submit(up), kTransferPending);
    // The server has stored the first 64 KiB somewhere and reads no more.
    ASSERT_TRUE(WaitForServedFileOfSize(server_.root(), 64 * 1024));
    if (c.kill)
        server_.Stop();
    EXPECT_NE(Run(up), kTransferDone);
    EXPECT_EQ(ReadFile(served), old) << "the old copy is whole";
}

TEST_P(UploadReplaceTest, AFinishedUploadLeavesOnlyTheNewCopy)
{
    const UploadCase& c = GetParam();
    FtpTestServer::Options options;
    options.tls = c.tls;
    ASSERT_TRUE(server_.Start(options)) << server_.error();
    const std::string served = server_.root() + c.remote;
    std::filesystem::create_directories(std::filesystem::path(served).parent_path());
    WriteFile(served, RandomBytes(100000, 1));
    const std::string local = local_.file("new.dat");
    const std::string fresh = RandomBytes(300000, 3);
    WriteFile(local, fresh);

    TransferRequest up = Make(local, c.remote);
    EXPECT_EQ(Run(up), kTransferDone);
    EXPECT_EQ(ReadFile(served), fresh);
    EXPECT_EQ(ServedFiles(server_.root()), std::vector<std::string>{std::string(c.remote).substr(1)})
        << "no temporary copy stays behind";
}

// A cancelled upload deletes its part on the server. The cancel may come
// while libcurl still sends (a file larger than the sockets' buffers: it
// drops the connection, and with it what it knew of the login) or once every
// byte sits in the buffers and it waits for the server's answer (a small
// file).
TEST(UploadReplace, AFailedUploadRemovesItsPartWhenTheServerIsStillThere)
{
    for (const size_t size : {size_t{1} << 20, size_t{32} << 20}) {
        SCOPED_TRACE(size);
        FtpTestServer server;
        FtpTestServer::Options options;
        options.stall_upload_prefix = "plan.dat";
        ASSERT_TRUE(server.Start(options)) << server.error();
        const std::string old = RandomBytes(100000, 1);
        WriteFile(server.file("plan.dat"), old);
        TempDir local;
        WriteFile(local.file("new.dat"), RandomBytes(size, 2));
        FileTransfer worker;
        TransferSettings settings;
        settings.stall_seconds = 3;
        worker.SetSettings(settings);
        ASSERT_TRUE(worker.Start());
        TransferRequest up;
        up.Set(L"copy", kTransferKindUpload, WidePath(local.file("new.dat")), L"/plan.dat", L"127.0.0.1",
               server.port(), true, WidePath(server.user()), WidePath(server.password()));
        ASSERT_EQ(worker.Submit(up), kTransferPending);
        ASSERT_TRUE(WaitForServedFileOfSize(server.root(), 64 * 1024));
        // The requester gives up; the worker drops the connection and clears
        // up.
        ASSERT_TRUE(worker.Cancel(up.request_id));
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        while (ServedFiles(server.root()).size() > 1 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        EXPECT_EQ(ServedFiles(server.root()), std::vector<std::string>{"plan.dat"});
        EXPECT_EQ(ReadFile(server.file("plan.dat")), old);
        worker.Stop();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UploadReplaceTest,
    ::testing::Values(UploadCase{"PlainKilled", FtpTestServer::Tls::None, "/plan.dat", true},
                      UploadCase{"TlsKilled", FtpTestServer::Tls::Trusted, "/plan.dat", true},
                      UploadCase{"PlainCut", FtpTestServer::Tls::None, "/plan.dat", false},
                      UploadCase{"TlsInFolderKilled", FtpTestServer::Tls::Trusted, "/team/files/plan.dat", true},
                      UploadCase{"PlainInFolderCut", FtpTestServer::Tls::None, "/team/plan.dat", false}),
    [](const ::testing::TestParamInfo<UploadCase>& info) { return std::string(info.param.name); });

} // namespace
