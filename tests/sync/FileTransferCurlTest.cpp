// The transfers of the worker against a real FTP and FTPS server on loopback.
#include "sync/FileTransfer.h"

#include "foundation/text/Unicode.h"
#include "sync/CurlResults.h"
#include "tests/sync/FtpServerSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <random>
#include <thread>

namespace {

using namespace std::chrono_literals;
using testsupport::Exists;
using testsupport::FtpTestServer;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::TestCertificates;
using testsupport::WriteFile;

// Differs from the statuses the tests expect, so a transfer that hangs shows up as a failed
// comparison instead of blocking the run.
constexpr int32_t kStillPending = -12345;

// The generator is seeded with a fixed number, so a run can be repeated with the same bytes, while
// different seeds keep the contents of two files apart.
std::string RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(gen());
    return s;
}

// Bundles a started worker with a temporary folder for the local files. A test builds a request
// with Make, changes single fields if it needs to, and hands it to Run, which waits for the final
// status.
class TransferFixture {
public:
    // Starts the worker with the test CA trusted.
    explicit TransferFixture(uint32_t stallSeconds = 20)
    {
        TransferSettings settings;
        settings.ca_file = WidePath(TestCertificates::Get().CaFile());
        settings.stall_seconds = stallSeconds;
        // The settings are in place before the worker starts, so the first transfer already knows
        // the test CA and the stall limit.
        worker.SetSettings(settings);
        worker.Start();
    }

    TransferRequest Make(const FtpTestServer& server, int32_t kind, const std::string& local,
                         const std::wstring& remote) const
    {
        TransferRequest r;
        r.Set(L"job", kind, WidePath(local), remote, L"127.0.0.1", server.port(), true, WidePath(server.user()),
              WidePath(server.password()));
        // The flag follows the server's mode, so the same test body can run over plain FTP and
        // FTPS.
        r.ftps = server.tls() ? 1 : 0;
        // The worker writes its byte counts into this shared object and the test reads them
        // through the request. A new one per request keeps counts from mixing.
        r.targets = std::make_shared<TransferTargets>();
        return r;
    }

    // Submits and polls until the request is no longer pending (at most
    // `limit`); kStillPending when it still is.
    int32_t Run(TransferRequest& r, std::chrono::milliseconds limit = 20s)
    {
        // Submit both queues a request and asks for its state: handing in the same object again
        // does not start a second transfer, but returns the current status.
        int32_t status = worker.Submit(r);
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (status == kTransferPending) {
            // The deadline is looked at only while the request is pending, so a final status that
            // arrives during the last sleep is still returned.
            if (std::chrono::steady_clock::now() > deadline)
                return kStillPending;
            std::this_thread::sleep_for(2ms);
            status = worker.Submit(r);
        }
        return status;
    }

    // Waits (at most 10 s) until the worker reports bytes of this request.
    bool WaitForBytes(const TransferRequest& r)
    {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            TransferProgress p;
            // The id is compared because the worker's progress may belong to another request.
            // Requiring more than 0 bytes proves that data is already flowing, so the caller can
            // interrupt a transfer in its middle.
            if (worker.GetProgress(p) && p.request_id == r.request_id && p.done > 0)
                return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    FileTransfer worker;
    TempDir local;
};

// ---- both plain FTP and FTPS ------------------------------------------------------------

class FileTransferServerTest : public ::testing::TestWithParam<FtpTestServer::Tls> {
protected:
    void SetUp() override
    {
        FtpTestServer::Options options;
        options.tls = GetParam();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no transfer runs
        // against a server that did not start.
        ASSERT_TRUE(server_.Start(options)) << server_.error();
    }

    // Declared before the fixture because members are destroyed in reverse order: the worker goes
    // away first, while its server still exists.
    FtpTestServer server_;
    TransferFixture t_;
};

TEST_P(FileTransferServerTest, UploadsAndDownloadsEveryByteBothWays)
{
    // 300 * 1024 + 17 is 307217 bytes, deliberately not a multiple of 1024, so an incomplete last
    // block that gets lost or padded would be noticed.
    const std::string content = RandomBytes(300 * 1024 + 17, 1);
    WriteFile(t_.local.file("up.bin"), content);
    TransferRequest up = t_.Make(server_, kTransferKindUpload, t_.local.file("up.bin"), L"/up.bin");
    ASSERT_EQ(t_.Run(up), kTransferDone);
    EXPECT_EQ(up.system_error, 0u);
    EXPECT_EQ(ReadFile(server_.file("up.bin")), content);
    EXPECT_EQ(up.targets->total.load(), content.size());
    EXPECT_EQ(up.targets->done.load(), content.size());

    const std::string other = RandomBytes(200 * 1024 + 3, 2);
    WriteFile(server_.file("down.bin"), other);
    // The remote name has no leading slash here, unlike in the upload above; both forms must lead
    // to the login folder.
    TransferRequest down = t_.Make(server_, kTransferKindDownload, t_.local.file("down.bin"), L"down.bin");
    ASSERT_EQ(t_.Run(down), kTransferDone);
    EXPECT_EQ(ReadFile(t_.local.file("down.bin")), other);
    EXPECT_EQ(down.targets->total.load(), other.size());
    EXPECT_EQ(down.targets->done.load(), other.size());
}

TEST_P(FileTransferServerTest, AnEmptyRemoteFileReplacesAStaleLocalOne)
{
    WriteFile(server_.file("empty.bin"), "");
    WriteFile(t_.local.file("stale.bin"), "left from an earlier transfer");
    TransferRequest down = t_.Make(server_, kTransferKindDownload, t_.local.file("stale.bin"), L"/empty.bin");
    ASSERT_EQ(t_.Run(down), kTransferDone);
    // No data arrives for an empty file, so the local file has to be emptied even without a single
    // write. Existence is checked on its own, so that empty contents cannot stand for a file that
    // is gone.
    ASSERT_TRUE(Exists(t_.local.file("stale.bin")));
    EXPECT_EQ(ReadFile(t_.local.file("stale.bin")), "");

    WriteFile(t_.local.file("empty-up.bin"), "");
    TransferRequest up = t_.Make(server_, kTransferKindUpload, t_.local.file("empty-up.bin"), L"/empty-up.bin");
    ASSERT_EQ(t_.Run(up), kTransferDone);
    ASSERT_TRUE(Exists(server_.file("empty-up.bin")));
    EXPECT_EQ(ReadFile(server_.file("empty-up.bin")), "");
}

TEST_P(FileTransferServerTest, AMissingRemoteFileLeavesTheLocalFileAlone)
{
    WriteFile(t_.local.file("keep.bin"), "mine");
    TransferRequest down = t_.Make(server_, kTransferKindDownload, t_.local.file("keep.bin"), L"/missing.bin");
    // The remote file has to be opened before the local one is touched; otherwise the existing
    // contents would already be cut off when the failure is noticed.
    EXPECT_EQ(t_.Run(down), kTransferRemoteOpenFailed);
    EXPECT_EQ(ReadFile(t_.local.file("keep.bin")), "mine");

    TransferRequest inFolder =
        t_.Make(server_, kTransferKindDownload, t_.local.file("new.bin"), L"/no-such-folder/file.bin");
    EXPECT_EQ(t_.Run(inFolder), kTransferRemoteOpenFailed);
    // With no local file beforehand, the failure must not leave an empty new one behind either.
    EXPECT_FALSE(Exists(t_.local.file("new.bin")));
}

// Downloads report a refused login as the general failure, uploads as a failed connection with the
// login error as cause. The upload whose local file does not exist gives the same result, which
// shows that the login comes before the local file is opened.
TEST_P(FileTransferServerTest, AWrongPasswordFailsBeforeAnythingElse)
{
    WriteFile(server_.file("a.bin"), "abc");
    WriteFile(t_.local.file("up.bin"), "abc");
    struct Case {
        const char* name;
        int32_t kind;
        const char* local;
        const wchar_t* remote;
        int32_t status;
        uint32_t cause;
    };
    const Case cases[] = {
        {"download", kTransferKindDownload, "down.bin", L"/a.bin", kTransferFailed, 0},
        {"upload", kTransferKindUpload, "up.bin", L"/b.bin", kTransferConnectFailed, kInternetErrorLoginFailure},
        {"upload of a missing file", kTransferKindUpload, "missing.bin", L"/c.bin", kTransferConnectFailed,
         kInternetErrorLoginFailure},
    };
    for (const Case& c : cases) {
        TransferRequest r = t_.Make(server_, c.kind, t_.local.file(c.local), c.remote);
        r.password = L"wrong";
        EXPECT_EQ(t_.Run(r), c.status) << c.name;
        // Only uploads have their cause compared; the 0 in the download row is not checked.
        if (c.kind == kTransferKindUpload) {
            EXPECT_EQ(r.system_error, c.cause) << c.name;
        }
    }
    EXPECT_FALSE(Exists(t_.local.file("down.bin")));
    EXPECT_FALSE(Exists(server_.file("b.bin")));
    EXPECT_FALSE(Exists(server_.file("c.bin")));
}

TEST_P(FileTransferServerTest, AMissingLocalFileCreatesNoRemoteFile)
{
    TransferRequest up = t_.Make(server_, kTransferKindUpload, t_.local.file("missing.bin"), L"/target.bin");
    // With a valid login the local file is the next thing to fail. Its errno value, ENOENT, is
    // passed on in system_error, and the remote file must not have been created by then.
    EXPECT_EQ(t_.Run(up), kTransferLocalOpenFailed);
    EXPECT_EQ(up.system_error, static_cast<uint32_t>(ENOENT));
    EXPECT_FALSE(Exists(server_.file("target.bin")));
}

TEST_P(FileTransferServerTest, RemoteNamesArriveExactlyAsGiven)
{
    // The server reads names in code page 932 and stores them in UTF-8.
    const std::wstring name = L"報告 #1 ％ａ&b+c.txt";
    // The name mixes Japanese text with a space, '#', '&', '+' and a full-width percent sign.
    // Several of these change their meaning in a URL, where '#' for example starts a fragment, so
    // a name put in without escaping would arrive cut or altered.
    const std::string content = "named";
    WriteFile(t_.local.file("up.bin"), content);
    // The folder is made by hand because an upload over plain FTP does not create it.
    ASSERT_EQ(::mkdir(server_.file("folder x").c_str(), 0700), 0);
    TransferRequest up =
        t_.Make(server_, kTransferKindUpload, t_.local.file("up.bin"), L"/folder x/" + name);
    ASSERT_EQ(t_.Run(up), kTransferDone);
    EXPECT_EQ(ReadFile(server_.file("folder x/" + Utf8FromWide(name))), content);

    TransferRequest down =
        t_.Make(server_, kTransferKindDownload, t_.local.file("back.bin"), L"/folder x/" + name);
    ASSERT_EQ(t_.Run(down), kTransferDone);
    EXPECT_EQ(ReadFile(t_.local.file("back.bin")), content);
}

TEST_P(FileTransferServerTest, NamesThatWouldEndTheCommandAreRefused)
{
    WriteFile(server_.file("victim.bin"), "keep");
    WriteFile(t_.local.file("up.bin"), "x");
    // FTP commands end at a line break, so the first name would send a DELE of its own if it were
    // passed on. The explicit length 4 keeps the embedded null character, at which the literal
    // would otherwise end. The last two names contain no file name at all.
    const std::wstring names[] = {L"/a\r\nDELE victim.bin", L"/a\nb", std::wstring(L"/a\0b", 4), L"/", L""};
    for (const std::wstring& name : names) {
        TransferRequest up = t_.Make(server_, kTransferKindUpload, t_.local.file("up.bin"), name);
        // The same refusal has a different status in each direction: uploads report that the
        // remote file could not be created, downloads the general failure.
        EXPECT_EQ(t_.Run(up), kTransferRemoteCreateFailed) << Utf8FromWide(name);
        TransferRequest down = t_.Make(server_, kTransferKindDownload, t_.local.file("down.bin"), name);
        EXPECT_EQ(t_.Run(down), kTransferFailed) << Utf8FromWide(name);
    }
    EXPECT_EQ(ReadFile(server_.file("victim.bin")), "keep");
    EXPECT_FALSE(Exists(t_.local.file("down.bin")));
}

TEST_P(FileTransferServerTest, ARemoteFileOfTwoGigabytesIsNotDownloaded)
{
    // A sparse file: the server reports its size, no data is read.
    WriteFile(server_.file("huge.bin"), "");
    // 0x80000000 is 2147483648, one more than the largest signed 32-bit number, so this is the
    // smallest size beyond that range.
    ASSERT_EQ(::truncate(server_.file("huge.bin").c_str(), static_cast<off_t>(0x80000000ll)), 0);
    TransferRequest down = t_.Make(server_, kTransferKindDownload, t_.local.file("huge.bin"), L"/huge.bin");
    EXPECT_EQ(t_.Run(down), kTransferRemoteTooLarge);
    // The size is judged before the local file is created, so nothing is left behind.
    EXPECT_FALSE(Exists(t_.local.file("huge.bin")));
}

TEST_P(FileTransferServerTest, ALocalFileOfTwoGigabytesIsNotUploaded)
{
    // A sparse file: its size is read, no data is sent.
    WriteFile(t_.local.file("huge.bin"), "");
    ASSERT_EQ(::truncate(t_.local.file("huge.bin").c_str(), static_cast<off_t>(0x80000000ll)), 0);
    TransferRequest up = t_.Make(server_, kTransferKindUpload, t_.local.file("huge.bin"), L"/huge.bin");
    EXPECT_EQ(t_.Run(up), kTransferLocalTooLarge);
    // Here only the presence of a cause is required, not a particular code.
    EXPECT_NE(up.system_error, 0u);
    EXPECT_FALSE(Exists(server_.file("huge.bin")));
}

// An upload that a killed program or a stall ended leaves its temporary copy
// "<name>.<8 hex>.part" on the server. The next upload of that file that
// succeeds removes the parts of that very file nobody has written to for an
// hour; a part still being written, any other name and the parts in other
// folders stay.
TEST_P(FileTransferServerTest, ASuccessfulUploadRemovesTheFilesStaleParts)
{
    ASSERT_EQ(::mkdir(server_.file("sync").c_str(), 0700), 0);
    // Two hours lie clearly beyond the one-hour limit, so a small difference between clocks does
    // not change the outcome.
    const auto hoursAgo = std::filesystem::file_time_type::clock::now() - 2h;
    // `old` sets the file's age and `goes` says whether the upload must remove it. Apart from the
    // fresh part, the files that stay are old as well, so only their name or folder protects them:
    // capital hex digits, seven or nine digits instead of eight, a letter outside hex, another
    // ending, or another base name.
    struct Case {
        const char* name;
        bool old;
        bool goes;
    } cases[] = {
        {"sync/0a1b.dat.1a2b3c4d.part", true, true},
        {"sync/0a1b.dat.00ff99ee.part", true, true},
        {"sync/0a1b.dat.5e6f7a8b.part", false, false}, // another computer's upload, still running
        {"sync/0a1b.dat.1A2B3C4D.part", true, false},
        {"sync/0a1b.dat.1a2b3c4.part", true, false},
        {"sync/0a1b.dat.1a2b3c4d0.part", true, false},
        {"sync/0a1b.dat.1a2b3c4g.part", true, false},
        {"sync/0a1b.dat.1a2b3c4d.part.keep", true, false},
        {"sync/0a1b.dat.1a2b3c4d.tmp", true, false},
        {"sync/0a1b.dat.part", true, false},
        {"sync/x0a1b.dat.1a2b3c4d.part", true, false},
        {"sync/0a1b.da.1a2b3c4d.part", true, false},
        {"sync/other.dat.1a2b3c4d.part", true, false},
        {"0a1b.dat.1a2b3c4d.part", true, false}, // another folder
    };
    for (const Case& c : cases) {
        WriteFile(server_.file(c.name), "part of an upload");
        // The time is set after the file is written, because writing would make it recent again.
        if (c.old)
            std::filesystem::last_write_time(server_.file(c.name), hoursAgo);
    }
    const std::string content = RandomBytes(70000, 7);
    WriteFile(t_.local.file("up.dat"), content);
    TransferRequest up = t_.Make(server_, kTransferKindUpload, t_.local.file("up.dat"), L"/sync/0a1b.dat");
    ASSERT_EQ(t_.Run(up), kTransferDone);
    EXPECT_EQ(ReadFile(server_.file("sync/0a1b.dat")), content);
    for (const Case& c : cases)
        EXPECT_EQ(Exists(server_.file(c.name)), !c.goes) << c.name;

    // A failed upload removes nobody's part.
    std::filesystem::last_write_time(server_.file("sync/0a1b.dat.5e6f7a8b.part"), hoursAgo);
    TransferRequest missing = t_.Make(server_, kTransferKindUpload, t_.local.file("missing.dat"), L"/sync/0a1b.dat");
    EXPECT_EQ(t_.Run(missing), kTransferLocalOpenFailed);
    EXPECT_TRUE(Exists(server_.file("sync/0a1b.dat.5e6f7a8b.part")));
}

// Runs the tests of this suite once per mode, with "Ftp" or "Ftps" at the end of their names.
INSTANTIATE_TEST_SUITE_P(PlainAndTls, FileTransferServerTest,
                         ::testing::Values(FtpTestServer::Tls::None, FtpTestServer::Tls::Trusted),
                         [](const auto& info) { return info.param == FtpTestServer::Tls::None ? "Ftp" : "Ftps"; });

// ---- one server kind --------------------------------------------------------------------

TEST(FileTransferServer, AColonInTheUserNameStaysPartOfTheName)
{
    FtpTestServer server;
    FtpTestServer::Options options;
    // Name and password are often joined with a colon. Split at the first one, this account would
    // log in as "team" with the password "vorn:pa:ss" and be refused.
    options.accounts = {{"team:vorn", "pa:ss"}};
    ASSERT_TRUE(server.Start(options)) << server.error();
    TransferFixture t;
    WriteFile(t.local.file("up.bin"), "colon");
    TransferRequest up = t.Make(server, kTransferKindUpload, t.local.file("up.bin"), L"/up.bin");
    ASSERT_EQ(t.Run(up), kTransferDone);
    EXPECT_EQ(ReadFile(server.file("up.bin")), "colon");
}

TEST(FileTransferServer, PlainFtpMovesFilesInActiveModeToo)
{
    FtpTestServer server;
    ASSERT_TRUE(server.Start(FtpTestServer::Options{})) << server.error();
    TransferFixture t;
    const std::string content = RandomBytes(70000, 4);
    WriteFile(t.local.file("up.bin"), content);
    TransferRequest up = t.Make(server, kTransferKindUpload, t.local.file("up.bin"), L"/active.bin");
    // In active mode the server opens the data connection back to the client, so both directions
    // are tried with the roles reversed.
    up.passive = false;
    ASSERT_EQ(t.Run(up), kTransferDone);
    TransferRequest down = t.Make(server, kTransferKindDownload, t.local.file("back.bin"), L"/active.bin");
    down.passive = false;
    ASSERT_EQ(t.Run(down), kTransferDone);
    EXPECT_EQ(ReadFile(t.local.file("back.bin")), content);
}

TEST(FileTransferServer, ADownloadGoesOnWhenTheServerKnowsNoSizes)
{
    FtpTestServer server;
    FtpTestServer::Options options;
    options.tls = FtpTestServer::Tls::Trusted;
    options.no_size = true;
    ASSERT_TRUE(server.Start(options)) << server.error();
    TransferFixture t;
    const std::string content = RandomBytes(150000, 5);
    WriteFile(server.file("nosize.bin"), content);
    TransferRequest down = t.Make(server, kTransferKindDownload, t.local.file("nosize.bin"), L"/nosize.bin");
    ASSERT_EQ(t.Run(down), kTransferDone);
    EXPECT_EQ(ReadFile(t.local.file("nosize.bin")), content);
    // The server gives no size in advance, yet the total must equal the 150000 bytes received once
    // the download is done.
    EXPECT_EQ(down.targets->total.load(), content.size());
    EXPECT_EQ(down.targets->done.load(), content.size());
}

// The FTPS entry points of the worker, called directly on a started worker.
class TlsEntryPoints : public FileTransfer {
public:
    using FileTransfer::DownloadTls;
    using FileTransfer::UploadTls;
};

TEST(FileTransferServer, TheTlsEntryPointsServeOnlyRequestsWithTheFtpsFlag)
{
    FtpTestServer server;
    FtpTestServer::Options options;
    options.tls = FtpTestServer::Tls::Trusted;
    ASSERT_TRUE(server.Start(options)) << server.error();
    TempDir local;
    TlsEntryPoints worker;
    TransferSettings settings;
    settings.ca_file = WidePath(TestCertificates::Get().CaFile());
    worker.SetSettings(settings);
    worker.Start();

    WriteFile(local.file("up.bin"), "over tls");
    TransferRequest up;
    up.Set(L"job", kTransferKindUpload, WidePath(local.file("up.bin")), L"/up.bin", L"127.0.0.1", server.port(),
           true, WidePath(server.user()), WidePath(server.password()));
    // Copied while the FTPS flag is still unset, so both requests start without it and it has to
    // be set on each below.
    TransferRequest down = up;
    down.kind = kTransferKindDownload;
    down.local_path = WidePath(local.file("down.bin"));

    // Without the flag nothing is moved.
    EXPECT_FALSE(worker.UploadTls(up));
    EXPECT_FALSE(worker.DownloadTls(down));
    EXPECT_FALSE(Exists(server.file("up.bin")));
    EXPECT_FALSE(Exists(local.file("down.bin")));

    up.ftps = 1;
    down.ftps = 1;
    // The upload has to come first, since the download fetches the file it creates.
    EXPECT_TRUE(worker.UploadTls(up));
    EXPECT_EQ(up.status, kTransferDone);
    EXPECT_EQ(ReadFile(server.file("up.bin")), "over tls");
    EXPECT_TRUE(worker.DownloadTls(down));
    EXPECT_EQ(ReadFile(local.file("down.bin")), "over tls");

    // A missing remote file: false, with the download's status.
    down.remote_path = L"/missing.bin";
    EXPECT_FALSE(worker.DownloadTls(down));
    EXPECT_EQ(down.status, kTransferRemoteOpenFailed);
    worker.Stop();
}

TEST(FileTransferServer, ADownloadCutShortIsAFailure)
{
    // The server knows the file's size but its data channel ends after
    // 64 KiB as if the file were complete.
    for (FtpTestServer::Tls tls : {FtpTestServer::Tls::None, FtpTestServer::Tls::Trusted}) {
        FtpTestServer server;
        FtpTestServer::Options options;
        options.tls = tls;
        // Applies to this one name: the server announces 204800 bytes but sends 65536 and then
        // closes the data channel in an orderly way.
        options.cut_name = "cut.bin";
        ASSERT_TRUE(server.Start(options)) << server.error();
        TransferFixture t;
        const std::string content = RandomBytes(200 * 1024, 6);
        WriteFile(server.file("cut.bin"), content);
        TransferRequest down = t.Make(server, kTransferKindDownload, t.local.file("cut.bin"), L"/cut.bin");
        // Since the connection ends without an error, only comparing the received bytes with the
        // announced size reveals the loss. The counters keep both numbers, so the gap remains
        // visible after the failure.
        EXPECT_EQ(t.Run(down), kTransferFailed) << (server.tls() ? "ftps" : "ftp");
        EXPECT_EQ(down.targets->total.load(), content.size());
        EXPECT_EQ(down.targets->done.load(), 64u * 1024u);
    }
}

TEST(FileTransferServer, FtpsMakesMissingFoldersPlainFtpDoesNot)
{
    for (FtpTestServer::Tls tls : {FtpTestServer::Tls::None, FtpTestServer::Tls::Trusted}) {
        FtpTestServer server;
        FtpTestServer::Options options;
        options.tls = tls;
        ASSERT_TRUE(server.Start(options)) << server.error();
        TransferFixture t;
        WriteFile(t.local.file("up.bin"), "deep");
        TransferRequest up = t.Make(server, kTransferKindUpload, t.local.file("up.bin"), L"/new/deeper/up.bin");
        // Over FTPS both levels, "new" and "new/deeper", are created on the way. Plain FTP fails
        // with the extended error and must not leave even the first folder.
        if (tls == FtpTestServer::Tls::Trusted) {
            ASSERT_EQ(t.Run(up), kTransferDone);
            EXPECT_EQ(ReadFile(server.file("new/deeper/up.bin")), "deep");
        } else {
            EXPECT_EQ(t.Run(up), kTransferRemoteCreateFailed);
            EXPECT_EQ(up.system_error, kInternetErrorExtended);
            EXPECT_FALSE(Exists(server.file("new")));
        }
    }
}

TEST(FileTransferServer, CertificatesThatDoNotCheckOutAreRefused)
{
    struct Case {
        const char* name;
        FtpTestServer::Tls tls;
        const wchar_t* host;
        uint32_t cause;
    };
    // Each row breaks a single condition. The first uses the matching address with an unknown
    // authority; the second connects by the name "localhost", which the certificate was not issued
    // for.
    const Case cases[] = {
        {"signed by an authority nobody trusts", FtpTestServer::Tls::Untrusted, L"127.0.0.1",
         kInternetErrorInvalidCa},
        {"issued for another host", FtpTestServer::Tls::WrongHost, L"localhost", kInternetErrorCertCommonName},
    };
    for (const Case& c : cases) {
        FtpTestServer server;
        FtpTestServer::Options options;
        options.tls = c.tls;
        ASSERT_TRUE(server.Start(options)) << server.error();
        TransferFixture t;
        WriteFile(server.file("secret.bin"), "secret");
        TransferRequest down = t.Make(server, kTransferKindDownload, t.local.file("down.bin"), L"/secret.bin");
        // Replaces the address set by Make, because the certificate is checked against the host
        // named in the request.
        down.host = c.host;
        EXPECT_EQ(t.Run(down), kTransferFailed) << c.name;
        EXPECT_FALSE(Exists(t.local.file("down.bin"))) << c.name;

        WriteFile(t.local.file("up.bin"), "data");
        TransferRequest up = t.Make(server, kTransferKindUpload, t.local.file("up.bin"), L"/up.bin");
        up.host = c.host;
        EXPECT_EQ(t.Run(up), kTransferConnectFailed) << c.name;
        // Only the upload is checked for the precise reason; the download above reports the
        // general failure for both certificates.
        EXPECT_EQ(up.system_error, c.cause) << c.name;
        EXPECT_FALSE(Exists(server.file("up.bin"))) << c.name;
    }
}

TEST(FileTransferServer, WithoutTheTestAuthorityEvenTheGoodCertificateIsRefused)
{
    FtpTestServer server;
    FtpTestServer::Options options;
    options.tls = FtpTestServer::Tls::Trusted;
    ASSERT_TRUE(server.Start(options)) << server.error();
    TransferFixture t;
    // Replaces the fixture's settings on a worker that is already running, before its first
    // request. The new ones name no CA file, so the certificate accepted in the other tests has no
    // known issuer.
    t.worker.SetSettings(TransferSettings{}); // the system's store only
    WriteFile(server.file("a.bin"), "a");
    TransferRequest down = t.Make(server, kTransferKindDownload, t.local.file("a.bin"), L"/a.bin");
    EXPECT_EQ(t.Run(down), kTransferFailed);
}

// ---- a server that stalls in the middle of a download --------------------------------------

class StallingServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FtpTestServer::Options options;
        options.tls = FtpTestServer::Tls::Trusted;
        options.stall_name = "stall.bin";
        ASSERT_TRUE(server_.Start(options)) << server_.error();
        // The file is large enough for the tests to tell a transfer stopped partway from a
        // complete one; the small second file serves the follow-up request.
        WriteFile(server_.file("stall.bin"), RandomBytes(512 * 1024, 3));
        WriteFile(server_.file("fine.bin"), "fine");
    }

    // After the stalled one, the worker still serves requests.
    void ExpectWorkerUsable(TransferFixture& t)
    {
        TransferRequest next = t.Make(server_, kTransferKindDownload, t.local.file("fine.bin"), L"/fine.bin");
        // The limit is shorter than the 60 s stall guard used by some callers, so a worker still
        // stuck in the old transfer gives kStillPending here instead of getting free by itself.
        EXPECT_EQ(t.Run(next, 10s), kTransferDone);
        EXPECT_EQ(ReadFile(t.local.file("fine.bin")), "fine");
    }

    FtpTestServer server_;
};

TEST_F(StallingServerTest, TheStallGuardEndsTheTransfer)
{
    // A guard of 2 s ends the transfer long before Run gives up after 20 s.
    TransferFixture t(2);
    TransferRequest down = t.Make(server_, kTransferKindDownload, t.local.file("stall.bin"), L"/stall.bin");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(t.Run(down, 20s), kTransferFailed);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Less than 2 s would mean that something other than the guard ended the transfer. The byte
    // counts below confirm that it stopped partway, after data had begun to arrive.
    EXPECT_GE(elapsed, 2s);
    EXPECT_LT(elapsed, 10s);
    EXPECT_GT(down.targets->done.load(), 0u);
    EXPECT_LT(down.targets->done.load(), 512u * 1024);
    ExpectWorkerUsable(t);
}

TEST_F(StallingServerTest, CancellingARunningTransferFreesTheWorker)
{
    // With a guard of 60 s the stall cannot end the transfer during the test, so only the
    // cancellation can free the worker.
    TransferFixture t(60);
    TransferRequest down = t.Make(server_, kTransferKindDownload, t.local.file("stall.bin"), L"/stall.bin");
    ASSERT_EQ(t.worker.Submit(down), kTransferPending);
    // Waiting for bytes makes sure the request is already being transferred; otherwise the test
    // might only cancel one that is still queued.
    ASSERT_TRUE(t.WaitForBytes(down));
    EXPECT_TRUE(t.worker.Cancel(down.request_id));
    // A cancelled request is forgotten: submitting it again neither reports it as pending nor
    // starts it anew.
    EXPECT_EQ(t.worker.Submit(down), kTransferUnknown);
    ExpectWorkerUsable(t);
}

TEST_F(StallingServerTest, ATimedOutRequestFreesTheWorker)
{
    TransferFixture t(60);
    TransferRequest down = t.Make(server_, kTransferKindDownload, t.local.file("stall.bin"), L"/stall.bin");
    // This timeout belongs to the request and is the limit under test. The stall guard stands at
    // 60 s, and Run would return kStillPending after 20 s, so neither can produce the expected
    // status.
    down.timeout = 1500;
    EXPECT_EQ(t.Run(down), kTransferTimedOut);
    ExpectWorkerUsable(t);
}

TEST_F(StallingServerTest, StoppingTheWorkerDoesNotWaitForTheServer)
{
    // Held by pointer so that the worker can be destroyed in the middle of the test, before the
    // counters are read.
    auto t = std::make_unique<TransferFixture>(60);
    TransferRequest down = t->Make(server_, kTransferKindDownload, t->local.file("stall.bin"), L"/stall.bin");
    ASSERT_EQ(t->worker.Submit(down), kTransferPending);
    ASSERT_TRUE(t->WaitForBytes(down));
    const auto start = std::chrono::steady_clock::now();
    t->worker.Stop();
    // 5 s is far below the 60 s guard, so Stop must break off the running transfer instead of
    // waiting for it to end.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    // A request that was running when the worker stopped must not stay pending, or a caller
    // polling it would wait forever.
    EXPECT_NE(t->worker.Submit(down), kTransferPending);
    // The targets outlive the worker that wrote them.
    std::shared_ptr<TransferTargets> targets = down.targets;
    // Destroys the worker and its folder. The counters stay readable because `down` and `targets`
    // share ownership of them.
    t.reset();
    EXPECT_GT(targets->done.load(), 0u);
}

} // namespace
