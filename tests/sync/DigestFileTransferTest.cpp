// The digest file's transfers against a real FTPS server on loopback, with the
// sync service's connection data in the connection cache: the digest goes up
// beside the server copy and comes back to the same JSON; refusals, missing
// files, a refusing server and a cancelled download end their jobs.
#include "sync/DigestFile.h"

#include "foundation/app/AppFolders.h"
#include "sync/ConnectInfoCache.h"
#include "sync/FieldCipher.h"
#include "sync/FileTransfer.h"
#include "sync/JobQueue.h"
#include "tests/sync/DigestTestSupport.h"
#include "tests/sync/FtpServerSupport.h"
#include "tests/sync/HttpsServerSupport.h"

#include <gtest/gtest.h>

#include <atomic>

#include <sys/stat.h>

namespace {

using digesttest::ReadJsonLines;
using digesttest::ReadPlain;
using digesttest::ValueOf;
using testsupport::EnvOverride;
using testsupport::Exists;
using testsupport::FtpTestServer;
using testsupport::HttpsTestServer;
using testsupport::ReadFile;
using testsupport::TestCertificates;
using testsupport::WriteFile;

// A worker that counts the requests it is given.
class CountingTransfer : public FileTransfer {
public:
    // Stopping here, in the derived destructor, ends polling while OnPoll and the counter still
    // exist; left to the base destructor, a late poll would no longer reach this override.
    ~CountingTransfer() override { Stop(); }
    // Counts a call only while request_id is still 0, so later polls of a request that has got its
    // id add nothing and one transfer counts once.
    bool OnPoll(TransferRequest& request) override
    {
        if (request.request_id == 0)
            ++submitted;
        return true;
    }
    // Atomic because the tests read it while the worker is still running; Stop comes only in
    // TearDown.
    std::atomic<int> submitted{0};
};

// A job that the user has cancelled.
class CancelledJob : public CJobInfo {
public:
    bool IsCanceled() const override { return true; }
};

// Takes the length from the buffer, so zero bytes inside a digest image survive the comparison
// with a file's content.
std::string Bytes(const vt::buffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.data()), buffer.size());
}

// Joins the task-tree fixture to a live server, a running worker and a job queue. The descriptor
// names connection "conn-1", the cache answers that id with the loopback server's data, and the
// tests then read the outcome from three places: the queue's entry, the server's folder on disk
// and the worker's count.
class DigestFileTransferTest : public digesttest::DigestTreeTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because it creates file_, whose record is filled in below.
        DigestTreeTest::SetUp();
        // A fatal failure here keeps the test body from running, but TearDown still runs.
        ASSERT_TRUE(TestCertificates::Get().ok());
        FtpTestServer::Options options;
        options.tls = FtpTestServer::Tls::Trusted;
        ASSERT_TRUE(server_.Start(options)) << server_.error();
        // The folder has to exist before an upload, since the connection data below sends digests
        // into it.
        ASSERT_EQ(::mkdir(server_.file("plans").c_str(), 0700), 0);
        // Local digest files go under the test's own temporary folder; the base fixture's
        // destructor resets this setting.
        folders::SetOneTimeFolder(WidePath(temp_.file("once")) + L"/");
        TransferSettings settings;
        // The worker gets the authority file of the same test certificates the server uses, and
        // gets it before Start so that the first connection already has it.
        settings.ca_file = WidePath(TestCertificates::Get().CaFile());
        worker_.SetSettings(settings);
        ASSERT_TRUE(worker_.Start());
        // The cache outlives a single test, so an entry left under "conn-1" could still carry the
        // port of an earlier server.
        GetConnectInfoCache().Clear();
        // Must follow the server's start, because the stored answer contains its port.
        StoreService(L"conn-1", server_.password());

        OpenFileInfo& record = Record(file_);
        // The record needs ids: a digest whose file id is GUID_NULL is refused, as the "no file
        // id" case below shows.
        record.RenewIds(true);
        record.name = L"計画表";
        record.server = key_.ServiceDescriptor(L"conn-1");
    }
    void TearDown() override
    {
        // Stopped before members are destroyed: queue_ is declared after worker_ and so would go
        // first, with the worker still running.
        worker_.Stop();
        GetConnectInfoCache().Clear();
        DigestTreeTest::TearDown();
    }

    // The service's answer for the id: the loopback server, folder "plans\".
    void StoreService(const std::wstring& id, const std::string& password)
    {
        ConnectInfo info;
        info.Set(L"", L"host", L"127.0.0.1");
        info.Set(L"", L"port", std::to_wstring(server_.port()));
        info.Set(L"", L"user", WidePath(server_.user()));
        info.Set(L"", L"pw", WidePath(password));
        // Written with a backslash as the service gives it; the digest's remote path comes out
        // with a slash, as "plans/" and then the file name.
        info.Set(L"", L"dir", L"plans\\");
        info.Set(L"", L"pasv", L"true");
        StoreConnectCache(info, id, kConnectInfoOk);
    }
    // A queued sync job of the file.
    CJobInfo NewJob(JobDirection direction)
    {
        CJobInfo job;
        // The job carries the fixture record's id even where a test builds its digest from an
        // altered copy of the record.
        job.Reset(L"計画(mobile)", kJobCategorySync, direction, Record(file_).id);
        queue_.AddOrder(job);
        return job;
    }
    // The queue's entry of the job.
    CJobInfo Entry(int32_t jobId)
    {
        // Stays a default-constructed job when no entry has the id.
        CJobInfo found;
        // The entry is copied under the lock, and nothing between Lock and Unlock returns early,
        // so callers can check the copy without holding the queue.
        queue_.Lock();
        for (const CJobInfo& entry : queue_.Entries())
            if (entry.job_id == jobId)
                found = entry;
        queue_.Unlock();
        return found;
    }
    std::string BaseName() { return NativePath(Record(file_).GetAttachmentFolder()); }
    // Looks at the server's folder on disk rather than through FTP, so a check does not depend on
    // the transfer code under test. The server copy has the same base name with ".dat" in place of
    // "-mobile.dat".
    std::string RemoteDigest() { return server_.file("plans/" + BaseName() + "-mobile.dat"); }

    digesttest::ScopedDescriptorKey key_;
    testsupport::TempDir temp_;
    FtpTestServer server_;
    CountingTransfer worker_;
    CJobQueue queue_;
};

TEST_F(DigestFileTransferTest, TheDigestGoesUpBesideTheServerCopyAndComesBackToTheSameJson)
{
    // The quote, the tab and the control character 1 all need escaping in JSON, so the name shows
    // whether escaping survives the whole round trip.
    AddPlanned(file_, L"見積 \"A\"\t\x01", Today(), Today(1), 2);
    AddPlanned(file_, L"late", Today(-3), Today(-1));
    AddTask(file_, L"bare");
    // The calendars' caches must be emptied after tasks are added and before Build reads their
    // plans.
    Refresh();
    const std::string serverCopy = server_.file("plans/" + BaseName() + ".dat");
    // A recognisable content under the neighbouring name reveals an upload that hits the wrong
    // file.
    WriteFile(serverCopy, "the server copy");

    CDigestFile up;
    ASSERT_TRUE(up.Build(Record(file_), file_, GroupToday()));
    CJobInfo upJob = NewJob(kJobUpload);
    ASSERT_TRUE(up.Upload(&upJob, worker_));
    EXPECT_EQ(up.label, L"計画(モバイル)");
    EXPECT_EQ(up.remote_path, L"plans/" + Record(file_).GetAttachmentFolder() + L"-mobile.dat");
    const CJobInfo upEntry = Entry(upJob.job_id);
    EXPECT_EQ(upEntry.state, kJobCompleted);
    EXPECT_EQ(upEntry.secure, 1);
    EXPECT_EQ(upEntry.progress_mode, 1);
    EXPECT_EQ(upEntry.bytes_done, up.image.size());
    EXPECT_EQ(upEntry.bytes_total, up.image.size());
    EXPECT_EQ(ReadFile(RemoteDigest()), Bytes(up.image));
    EXPECT_EQ(ReadFile(serverCopy), "the server copy");
    EXPECT_FALSE(Exists(NativePath(up.local_path))) << "the upload's local file goes";

    CDigestFile down;
    // A download needs Build as well, because a digest that was never built is refused in both
    // directions.
    down.Build(Record(file_), file_, GroupToday());
    CJobInfo downJob = NewJob(kJobDownload);
    ASSERT_TRUE(down.Download(&downJob, worker_));
    const CJobInfo downEntry = Entry(downJob.job_id);
    EXPECT_EQ(downEntry.state, kJobCompleted);
    EXPECT_EQ(downEntry.secure, 1);
    EXPECT_EQ(downEntry.bytes_done, up.image.size());
    // Both directions use one local path. The upload's file was seen to be gone above, so what is
    // read next can only have come from the server.
    EXPECT_EQ(down.local_path, up.local_path) << "the one-time folder's name of the file";
    const std::string arrived = ReadFile(NativePath(down.local_path));
    EXPECT_EQ(arrived, Bytes(up.image)) << "the download stays in the one-time folder";

    const std::string plain = digesttest::OpenDigestFile(arrived, Record(file_).GetKeyText());
    // Opening the arrived bytes with the file's key text must give exactly the plain bytes made
    // from the uploading digest's text.
    EXPECT_EQ(plain, CDigestFile::MakePlainBytes(up.MakeDigestText()));
    const auto read = ReadPlain(plain);
    ASSERT_TRUE(read.ok) << read.error;
    const auto written = ReadJsonLines(up.MakeDigestText());
    ASSERT_TRUE(written.ok) << written.error;
    EXPECT_EQ(read.lines, written.lines);
    // One line for the file itself, then one for each of the three tasks: due, late and without
    // dates.
    ASSERT_EQ(read.lines.size(), 4u);
    EXPECT_EQ(ValueOf(read.lines[0], L"fid"), Record(file_).GetAttachmentFolder());
    EXPECT_EQ(ValueOf(read.lines[0], L"fname"), L"計画表");
    EXPECT_EQ(ValueOf(read.lines[1], L"na"), L"見積 \"A\"\t\x01");
    EXPECT_EQ(ValueOf(read.lines[2], L"na"), L"late");
    EXPECT_EQ(ValueOf(read.lines[3], L"na"), L"bare");
    // One upload and one download, each handed to the worker once.
    EXPECT_EQ(worker_.submitted.load(), 2);
}

// Whenever the digest has no place on the sync service, its job ends as
// Failed without a number, and nothing reaches the worker.
TEST_F(DigestFileTransferTest, ADigestWithoutItsServiceEndsFailedWithoutATransfer)
{
    AddPlanned(file_, L"due", Today(), Today(1));
    Refresh();
    const std::wstring port = std::to_wstring(server_.port());
    const std::wstring user = WidePath(server_.user());
    const std::wstring password = WidePath(server_.password());
    // An own server that would take the file, with the digest switch on.
    const std::wstring ownServer = key_.Descriptor({{DescriptorField::Host, L"127.0.0.1"},
                                                    {DescriptorField::User, user.c_str()},
                                                    {DescriptorField::Password, password.c_str()},
                                                    {DescriptorField::Port, port.c_str()},
                                                    {DescriptorField::Folder, L"plans"},
                                                    {DescriptorField::Passive, L"1"},
                                                    {DescriptorField::Ftps, L"1"},
                                                    {DescriptorField::Mobile, L"1"}});
    // nullId blanks the file id in the record's copy; build false leaves the digest as
    // constructed, so the transfer is tried on empty fields.
    struct Case {
        const char* what;
        std::wstring descriptor;
        bool nullId;
        bool build;
    } cases[] = {
        {"own server", ownServer, false, true},
        {"sync service without a connection id", key_.Descriptor({{DescriptorField::Service, L"A"}}), false, true},
        {"no file id", key_.ServiceDescriptor(L"conn-1"), true, true},
        {"never built", key_.ServiceDescriptor(L"conn-1"), false, false},
    };
    for (const Case& c : cases) {
        for (JobDirection direction : {kJobUpload, kJobDownload}) {
            // Works on a copy, so a case's descriptor or blank id does not reach the next case or
            // the job's file id.
            OpenFileInfo record = Record(file_);
            record.server = c.descriptor;
            if (c.nullId)
                record.id = GUID_NULL;
            CDigestFile digest;
            // The result is left unchecked because the rule under test is only that the following
            // transfer refuses.
            if (c.build)
                digest.Build(record, file_, GroupToday());
            CJobInfo job = NewJob(direction);
            const bool done = direction == kJobUpload ? digest.Upload(&job, worker_) : digest.Download(&job, worker_);
            EXPECT_FALSE(done) << c.what << " " << direction;
            const CJobInfo entry = Entry(job.job_id);
            EXPECT_EQ(entry.state, kJobFailed) << c.what << " " << direction;
            // Code 0 sets these refusals apart from a failed query or transfer, which leaves its
            // own code in the entry.
            EXPECT_EQ(entry.result_code, 0) << c.what << " " << direction;
            // An empty host shows that no connection data was taken up, not even from the usable
            // own server.
            EXPECT_TRUE(digest.host.empty()) << c.what << " " << direction;
            // Without a job the refusal is the same.
            EXPECT_FALSE(direction == kJobUpload ? digest.Upload(nullptr, worker_)
                                                 : digest.Download(nullptr, worker_))
                << c.what;
        }
    }
    // Covers sixteen calls: four cases, two directions, each with a job and without one.
    EXPECT_EQ(worker_.submitted.load(), 0);
    EXPECT_FALSE(Exists(RemoteDigest()));
    EXPECT_FALSE(Exists(server_.file("plans/" + BaseName() + "-mobile.dat")));
}

// A refused query ends the job with the query's code, an answer without a
// host as an unreadable answer; neither reaches the worker.
TEST_F(DigestFileTransferTest, AFailedConnectionQueryEndsTheJobWithItsCode)
{
    // A refusal is stored in the cache like an answer, so this id ends with the paused code
    // without a real query.
    StoreConnectCache(ConnectInfo(), L"paused", kConnectInfoPaused);
    ConnectInfo hostless;
    // Stored as a successful answer but holding only a user; the missing host alone must turn it
    // into kConnectInfoBadReply.
    hostless.Set(L"", L"user", L"someone");
    StoreConnectCache(hostless, L"hostless", kConnectInfoOk);
    struct Case {
        const wchar_t* id;
        ConnectInfoResult code;
    } cases[] = {{L"paused", kConnectInfoPaused}, {L"hostless", kConnectInfoBadReply}};
    for (const Case& c : cases) {
        Record(file_).server = key_.ServiceDescriptor(c.id);
        for (JobDirection direction : {kJobUpload, kJobDownload}) {
            CDigestFile digest;
            // Build succeeds for both ids, so the failure below belongs to the transfer's lookup
            // of the connection.
            ASSERT_TRUE(digest.Build(Record(file_), file_, GroupToday()));
            CJobInfo job = NewJob(direction);
            EXPECT_FALSE(direction == kJobUpload ? digest.Upload(&job, worker_) : digest.Download(&job, worker_));
            const CJobInfo entry = Entry(job.job_id);
            EXPECT_EQ(entry.state, kJobFailed) << Utf8FromWide(c.id) << " " << direction;
            EXPECT_EQ(entry.result_code, c.code) << Utf8FromWide(c.id) << " " << direction;
            EXPECT_TRUE(digest.host.empty());
        }
    }
    EXPECT_EQ(worker_.submitted.load(), 0);
}

// Nothing was uploaded, so the remote open fails. That ends as kJobNotFound rather than
// kJobFailed, and the count of 1 shows that the request did reach the worker.
TEST_F(DigestFileTransferTest, ADigestTheServerDoesNotHaveEndsNotFound)
{
    CDigestFile digest;
    ASSERT_TRUE(digest.Build(Record(file_), file_, GroupToday()));
    CJobInfo job = NewJob(kJobDownload);
    EXPECT_FALSE(digest.Download(&job, worker_));
    const CJobInfo entry = Entry(job.job_id);
    EXPECT_EQ(entry.state, kJobNotFound);
    EXPECT_EQ(entry.result_code, kTransferRemoteOpenFailed);
    EXPECT_EQ(worker_.submitted.load(), 1);
}

TEST_F(DigestFileTransferTest, AnUploadTheServerRefusesEndsFailedWithItsStatus)
{
    // Replaces the good answer that SetUp stored under the same id, so the server is reached but
    // refuses the login.
    StoreService(L"conn-1", "wrong password");
    CDigestFile digest;
    ASSERT_TRUE(digest.Build(Record(file_), file_, GroupToday()));
    CJobInfo job = NewJob(kJobUpload);
    EXPECT_FALSE(digest.Upload(&job, worker_));
    const CJobInfo entry = Entry(job.job_id);
    EXPECT_EQ(entry.state, kJobFailed);
    // A refused login is reported under the same code as a failed connection.
    EXPECT_EQ(entry.result_code, kTransferConnectFailed);
    EXPECT_FALSE(Exists(RemoteDigest()));
    EXPECT_FALSE(Exists(NativePath(digest.local_path))) << "the local file goes whatever the outcome";
}

TEST_F(DigestFileTransferTest, ACancelledDownloadEndsCanceled)
{
    // The file is there to fetch, so the job cannot end as not found instead of cancelled.
    WriteFile(RemoteDigest(), "a digest");
    CDigestFile digest;
    ASSERT_TRUE(digest.Build(Record(file_), file_, GroupToday()));
    // Built by hand because NewJob returns a plain CJobInfo, which would lose the IsCanceled
    // override.
    CancelledJob job;
    job.Reset(L"計画(mobile)", kJobCategorySync, kJobDownload, Record(file_).id);
    queue_.AddOrder(job);
    EXPECT_FALSE(digest.Download(&job, worker_));
    EXPECT_EQ(Entry(job.job_id).state, kJobCanceled);
}

TEST_F(DigestFileTransferTest, AnUnwritableLocalFileEndsFailedWithoutATransfer)
{
    CDigestFile digest;
    ASSERT_TRUE(digest.Build(Record(file_), file_, GroupToday()));
    // A folder where the local file would go.
    ASSERT_TRUE(EnsurePrivateFolder(WidePath(temp_.file("once"))));
    // A directory cannot be opened for writing as a file, so this blocks the local copy. The local
    // name is the base name with ".dat", without the remote "-mobile".
    ASSERT_EQ(::mkdir(temp_.file("once/" + BaseName() + ".dat").c_str(), 0700), 0);
    CJobInfo job = NewJob(kJobUpload);
    EXPECT_FALSE(digest.Upload(&job, worker_));
    const CJobInfo entry = Entry(job.job_id);
    EXPECT_EQ(entry.state, kJobFailed);
    // The failure comes before any transfer, so the job has no transfer status to show and the
    // code stays 0.
    EXPECT_EQ(entry.result_code, 0);
    EXPECT_EQ(worker_.submitted.load(), 0);
}

} // namespace
