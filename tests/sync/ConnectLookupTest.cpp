// The connection query on a thread of its own (ConnectLookup) and the
// transfers that wait for it in turns: the server copy's (CTaskFtpFile) and
// the mobile digest's (CDigestFile) Begin forms return at once while the
// sync service has not answered, their turns go on until it does, and a
// transfer given up before the answer ends its job without waiting for it.
#include "sync/ConnectLookup.h"

#include "foundation/app/AppFolders.h"
#include "model/ModelHost.h"
#include "model/OpenFileInfo.h"
#include "sync/DigestFile.h"
#include "sync/JobQueue.h"
#include "sync/TaskFtpFile.h"

#include "tests/sync/ServerCopySupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include <sys/stat.h>

namespace {

using testsupport::DescriptorFields;
using testsupport::EnvOverride;
using testsupport::FtpTestServer;
using testsupport::HttpsTestServer;
using testsupport::ScopedServiceSettings;
using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

class ConnectLookupTest : public ::testing::Test {
protected:
    ConnectLookupTest()
        : host_scope_(profile_), proxy_("https_proxy", std::nullopt), proxyUpper_("HTTPS_PROXY", std::nullopt),
          allProxy_("all_proxy", std::nullopt), allProxyUpper_("ALL_PROXY", std::nullopt)
    {
        folders::SetOneTimeFolder(WidePath(once_.file("OneTime")) + L"/");
    }
    ~ConnectLookupTest() override { folders::Reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(worker_.started());
        ASSERT_TRUE(https_.Start(ScopedServiceSettings::kUser, ScopedServiceSettings::kPassword)) << https_.error();
        // A silent service is given up after ten seconds, long after the
        // tests have given their transfers up; the queries left then end
        // with the service's process.
        service_ = std::make_unique<ScopedServiceSettings>(https_);
        record_.RenewIds(true);
        record_.path = L"/home/u/plan.xhc5";
    }

    std::wstring ServiceDescriptor(const std::wstring& id, bool mobile = false)
    {
        DescriptorFields fields;
        fields.service = L"A";
        fields.connection_id = id;
        if (mobile)
            fields.mobile = L"1";
        return service_->Descriptor(fields);
    }
    void Queue(CJobInfo& job, JobDirection direction)
    {
        job.Reset(L"plan", kJobCategorySync, direction, record_.id);
        queue_.AddOrder(job);
    }
    JobState QueuedState(const CJobInfo& job) { return queue_.GetJobState(job.job_id); }

    testsupport::ProfileModelHost profile_;
    ScopedModelHost host_scope_;
    EnvOverride proxy_, proxyUpper_, allProxy_, allProxyUpper_;
    testsupport::TempDir once_;
    testsupport::TestWorker worker_;
    HttpsTestServer https_;
    std::unique_ptr<ScopedServiceSettings> service_;
    CJobQueue queue_;
    OpenFileInfo record_;
};

TEST_F(ConnectLookupTest, TheAnswerComesOnItsOwnThread)
{
    FtpTestServer ftp;
    ASSERT_TRUE(ftp.Start({})) << ftp.error();
    https_.SetReply("team", testsupport::ServiceReplyFor(ftp, "svc"));

    // A service that answers.
    ConnectLookup good(L"team", true);
    const auto start = Clock::now();
    while (!good.Ready() && MsSince(start) < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(good.Ready());
    ConnectInfo info;
    EXPECT_EQ(good.Take(info), kConnectInfoOk);
    std::wstring host;
    EXPECT_TRUE(info.Find(L"", L"host", host));
    EXPECT_EQ(host, L"127.0.0.1");

    // A service that never answers: the lookup starts and is dropped
    // without a wait (a wait would last the ten seconds until the service is
    // given up; the bounds below leave a loaded machine of two cores its
    // delays).
    const auto silent = Clock::now();
    {
        ConnectLookup hang(L"hang", true);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(hang.Ready());
    }
    EXPECT_LT(MsSince(silent), 3000) << "dropping the lookup waited for the service";
}

// The server copy's transfers and the digest's, begun against a service
// that does not answer: the Begin returns at once, the turns go on, and an
// End before the answer ends the job without waiting (a download
// Canceled, an upload Failed).
TEST_F(ConnectLookupTest, TransfersWaitingForTheServiceAreGivenUpWithoutAWait)
{
    struct Case {
        const char* name;
        bool digest;
        JobDirection direction;
        JobState ended;
    } cases[] = {
        {"copy download", false, kJobDownload, kJobCanceled},
        {"copy upload", false, kJobUpload, kJobFailed},
        {"digest download", true, kJobDownload, kJobCanceled},
        {"digest upload", true, kJobUpload, kJobFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record_.server = ServiceDescriptor(L"hang", true);
        CJobInfo job;
        Queue(job, c.direction);
        CTaskFtpFile copy;
        CDigestFile digest;
        copy.file_info = record_;
        copy.content.write("bytes", 5);
        ASSERT_TRUE(!c.digest || digest.Build(record_, nullptr, DateValue::FromDate(2024, 5, 10)));

        const auto start = Clock::now();
        const bool begun = !c.digest ? (c.direction == kJobDownload ? copy.BeginDownload(&job, worker_.get())
                                                                    : copy.BeginUpload(&job, worker_.get()))
                                     : (c.direction == kJobDownload ? digest.BeginDownload(&job, worker_.get())
                                                                    : digest.BeginUpload(&job, worker_.get()));
        EXPECT_TRUE(begun);
        EXPECT_LT(MsSince(start), 3000) << "the Begin waited for the service";
        // Half a second of turns: the transfer still waits.
        bool going = true;
        for (int i = 0; i < 50 && going; ++i) {
            const auto turn = Clock::now();
            going = c.digest ? digest.StepTransfer() : copy.StepTransfer();
            EXPECT_LT(MsSince(turn), 1000) << "a turn waited for the service";
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(going);
        const auto end = Clock::now();
        const bool done = c.digest ? digest.EndTransfer()
                                   : (c.direction == kJobDownload ? copy.EndDownload() : copy.EndUpload());
        EXPECT_FALSE(done);
        EXPECT_LT(MsSince(end), 3000) << "giving the transfer up waited for the service";
        EXPECT_EQ(QueuedState(job), c.ended);
    }
}

// A service that answers: the transfer's turns wait for its answer on the
// lookup's thread and then carry the transfer through, as the blocking
// forms would.
TEST_F(ConnectLookupTest, TheTransferGoesOnOnceTheServiceHasAnswered)
{
    testsupport::TestCertificates& certs = testsupport::TestCertificates::Get();
    ASSERT_TRUE(certs.ok());
    FtpTestServer ftp;
    FtpTestServer::Options options;
    options.tls = FtpTestServer::Tls::Trusted;
    ASSERT_TRUE(ftp.Start(options)) << ftp.error();
    ASSERT_EQ(::mkdir(ftp.file("svc").c_str(), 0700), 0);
    https_.SetReply("team", testsupport::ServiceReplyFor(ftp, "svc"));
    record_.server = ServiceDescriptor(L"team", true);

    for (const bool digestTransfer : {false, true}) {
        SCOPED_TRACE(digestTransfer ? "digest" : "copy");
        CJobInfo job;
        Queue(job, kJobUpload);
        CTaskFtpFile copy;
        CDigestFile digest;
        copy.file_info = record_;
        copy.content.write("bytes", 5);
        ASSERT_TRUE(!digestTransfer || digest.Build(record_, nullptr, DateValue::FromDate(2024, 5, 10)));
        ASSERT_TRUE(digestTransfer ? digest.BeginUpload(&job, worker_.get()) : copy.BeginUpload(&job, worker_.get()));
        const auto start = Clock::now();
        while ((digestTransfer ? digest.StepTransfer() : copy.StepTransfer()) && MsSince(start) < 20000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(digestTransfer ? digest.EndTransfer() : copy.EndUpload());
        EXPECT_EQ(QueuedState(job), kJobCompleted);
        const std::string base = NativePath(record_.GetAttachmentFolder());
        EXPECT_TRUE(testsupport::Exists(ftp.file("svc/" + base + (digestTransfer ? "-mobile.dat" : ".dat"))));
    }
}

} // namespace
