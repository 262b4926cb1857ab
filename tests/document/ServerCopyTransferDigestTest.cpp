// The mobile digest in the document's save: a file kept through the sync
// service, whose connection query runs for real against a loopback HTTPS
// service that answers with the loopback FTPS server, saved with the
// program's transfer steps (ServerCopyTransfer) on the worker. The document
// gives the digest its file node (the open file with the record's id) and
// the groups' today (its current file's).
#include "document/ServerCopyTransfer.h"

#include "document/VornDoc.h"
#include "foundation/app/AppFolders.h"
#include "sync/ConnectInfoCache.h"
#include "sync/DigestFile.h"
#include "sync/FieldCipher.h"
#include "sync/FileTransfer.h"
#include "sync/JobQueue.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/sync/DigestTestSupport.h"
#include "tests/sync/FtpServerSupport.h"
#include "tests/sync/HttpsServerSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using digesttest::ReadPlain;
using digesttest::ValueOf;
using testsupport::EnvOverride;
using testsupport::Exists;
using testsupport::FtpTestServer;
using testsupport::HttpsTestServer;
using testsupport::ReadFile;
using testsupport::TestCertificates;

// A document with one open file (the current one) whose tasks tests give
// dates, at the document fixture's clock (2024-05-10 09:00, a Friday). The
// To-Do threshold is "all" so that every task with a plan and not started
// is due.
class DigestDocTest : public VornDocTest {
protected:
    DigestDocTest() : threshold_(8) {}

    void SetUp() override
    {
        VornDocTest::SetUp();
        file_ = AddFile(L"計画", L"/tmp/計画.xhc5");
        doc_->current_file = file_;
    }

    static DateValue Today(int days = 0) { return DateValue::FromDate(2024, 5, 10) + static_cast<double>(days); }
    CTask* AddPlanned(CTask* parent, const std::wstring& name, const DateValue& begin, const DateValue& end)
    {
        CTask* task = AddTask(parent, name);
        task->begin = begin;
        task->end = end;
        task->ct = Today(-3) + 0.5;
        return task;
    }
    // The calendars' caches emptied, as after any change of tasks.
    void Refresh() { doc_->ResetTaskCache(); }

    digesttest::ScopedTodoThreshold threshold_;
    CTask* file_ = nullptr;
};

// CDigestFile::Build takes the file node from its caller: the document finds
// it among the open files by the record's id.
TEST_F(DigestDocTest, BuildFindsTheFileByItsIdAmongTheOpenFiles)
{
    digesttest::ScopedDescriptorKey key;
    CTask* other = AddFile(L"他", L"/tmp/他.xhc5");
    Record(other).RenewIds(true);
    Record(file_).RenewIds(true);
    AddPlanned(other, L"in the other file", Today(), Today(1));
    AddPlanned(file_, L"in this file", Today(), Today(1));
    Refresh();
    Record(other).server = key.ServiceDescriptor(L"conn-1");
    Record(file_).server = key.ServiceDescriptor(L"conn-1");
    const DateValue today = doc_->GetCalendar(nullptr, true)->GetToday();

    CDigestFile digest;
    ASSERT_TRUE(digest.Build(Record(other), doc_->FindFileByGuid(Record(other).id), today));
    ASSERT_EQ(digest.records.size(), 1u);
    EXPECT_EQ(digest.records[0]->name, L"in the other file");
    EXPECT_EQ(doc_->FindFileByGuid(Record(other).id), other);
    EXPECT_EQ(doc_->FindFileByGuid(Record(file_).id), file_);

    // A record no open file carries gets the header alone.
    OpenFileInfo closed = Record(file_);
    closed.RenewIds(true);
    // (the renewal leaves the account out of the copy; this one has it)
    closed.server = Record(file_).server;
    EXPECT_EQ(doc_->FindFileByGuid(closed.id), nullptr);
    ASSERT_TRUE(digest.Build(closed, doc_->FindFileByGuid(closed.id), today));
    EXPECT_TRUE(digest.records.empty());
    const std::string bytes(reinterpret_cast<const char*>(digest.image.data()), digest.image.size());
    auto read = ReadPlain(digesttest::OpenDigestFile(bytes, closed.GetKeyText()));
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.lines.size(), 1u);
    EXPECT_EQ(ValueOf(read.lines[0], L"fid"), closed.GetAttachmentFolder());
}

class DigestSaveTest : public DigestDocTest {
protected:
    DigestSaveTest()
        : httpsProxy_("https_proxy", std::nullopt), httpsProxyUpper_("HTTPS_PROXY", std::nullopt),
          allProxy_("all_proxy", std::nullopt), allProxyUpper_("ALL_PROXY", std::nullopt)
    {
    }

    void SetUp() override
    {
        DigestDocTest::SetUp();
        ASSERT_TRUE(TestCertificates::Get().ok());
        FtpTestServer::Options options;
        options.tls = FtpTestServer::Tls::Trusted;
        ASSERT_TRUE(server_.Start(options)) << server_.error();
        ASSERT_EQ(::mkdir(server_.file("plans").c_str(), 0700), 0);
        folders::SetOneTimeFolder(WidePath(temp_.file("once")) + L"/");
        TransferSettings transferSettings;
        transferSettings.ca_file = WidePath(TestCertificates::Get().CaFile());
        worker_.SetSettings(transferSettings);
        ASSERT_TRUE(worker_.Start());

        ASSERT_TRUE(service_.Start("vorn-client", "client-pw")) << service_.error();
        service_.SetReply("conn-1", R"({"s":1,"v":1,"port":)" + std::to_string(server_.port()) +
                                        R"(,"pasv":1,"host":"127.0.0.1","user":")" + server_.user() +
                                        R"(","pw":")" + server_.password() + R"(","dir":"plans\\"})");
        vt::buffer connectKey;
        for (int i = 0; i < 32; ++i)
            connectKey.write_byte(static_cast<uint8_t>(0x5A ^ i));
        auto settings = std::make_shared<ServiceSettings>();
        settings->connect_key = connectKey;
        settings->connect = EncipherFieldLine(
            {L"svc", WidePath(service_.BaseUrl("connect")), L"", L"vorn-client:client-pw"}, connectKey);
        settings->ca_file = WidePath(TestCertificates::Get().CaFile());
        settings->connect_timeout_ms = 5000;
        settings->timeout_ms = 5000;
        key_.Install(settings);
        // Only the service's answer tells where the files go.
        GetConnectInfoCache().Clear();

        path_ = WidePath(temp_.file("計画.xhc5"));
        OpenFileInfo& record = Record(file_);
        record.RenewIds(true);
        record.name = L"計画表";
        record.server = key_.ServiceDescriptor(L"conn-1");
        record.path = path_;
        record.inet = true;
        host_.connected = true;
        app_.GetProfile().SetString(L"System", L"InternetAccess", L"true");
        doc_->job_queue = &queue_;
        transfer_ = std::make_unique<ServerCopyTransfer>(*doc_, &worker_);
        doc_->save_transfer = transfer_.get();
    }
    void TearDown() override
    {
        if (doc_)
            doc_->save_transfer = nullptr;
        transfer_.reset();
        worker_.Stop();
        GetConnectInfoCache().Clear();
        DigestDocTest::TearDown();
    }

    // The entries the save added to the queue, oldest first.
    std::vector<CJobInfo> JobsFrom(size_t first)
    {
        std::vector<CJobInfo> jobs;
        queue_.Lock();
        for (size_t i = first; i < queue_.Entries().size(); ++i)
            jobs.push_back(queue_.Entries()[i]);
        queue_.Unlock();
        return jobs;
    }
    size_t JobCount()
    {
        queue_.Lock();
        const size_t n = queue_.Entries().size();
        queue_.Unlock();
        return n;
    }
    std::string BaseName() { return NativePath(Record(file_).GetAttachmentFolder()); }
    std::string RemoteDigest() { return server_.file("plans/" + BaseName() + "-mobile.dat"); }
    // The digest on the server, read back with the file's key.
    digesttest::ReadBack ServerDigest()
    {
        if (!Exists(RemoteDigest()))
            return {};
        return ReadPlain(digesttest::OpenDigestFile(ReadFile(RemoteDigest()), Record(file_).GetKeyText()));
    }

    digesttest::ScopedDescriptorKey key_;
    testsupport::TempDir temp_;
    FtpTestServer server_;
    FileTransfer worker_;
    CJobQueue queue_;
    EnvOverride httpsProxy_, httpsProxyUpper_, allProxy_, allProxyUpper_;
    HttpsTestServer service_;
    std::wstring path_;
    std::unique_ptr<ServerCopyTransfer> transfer_;
};

TEST_F(DigestSaveTest, TheDigestGoesUpBesideTheServerCopyOnASave)
{
    CTask* task = AddPlanned(file_, L"見積", Today(), Today(1));
    Refresh();
    ASSERT_TRUE(doc_->Save(path_, Record(file_), file_));
    EXPECT_TRUE(host_.boxes.empty()) << "the uploads succeeded";

    const std::vector<CJobInfo> first = JobsFrom(0);
    ASSERT_EQ(first.size(), 4u);
    struct Expected {
        const wchar_t* name;
        JobDirection direction;
        JobState state;
    } expected[] = {
        {L"計画", kJobDownload, kJobNotFound},
        {L"計画(mobile)", kJobDownload, kJobNotFound},
        {L"計画", kJobUpload, kJobCompleted},
        {L"計画(mobile)", kJobUpload, kJobCompleted},
    };
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].name, expected[i].name) << i;
        EXPECT_EQ(first[i].category, kJobCategorySync) << i;
        EXPECT_EQ(first[i].direction, expected[i].direction) << i;
        EXPECT_EQ(first[i].state, expected[i].state) << i;
        EXPECT_EQ(first[i].secure, 1) << i;
    }
    const std::string serverCopy = server_.file("plans/" + BaseName() + ".dat");
    EXPECT_TRUE(Exists(serverCopy));
    auto read = ServerDigest();
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.lines.size(), 2u);
    EXPECT_EQ(ValueOf(read.lines[0], L"fid"), Record(file_).GetAttachmentFolder());
    EXPECT_EQ(ValueOf(read.lines[0], L"fname"), Record(file_).name);
    EXPECT_EQ(ValueOf(read.lines[1], L"na"), L"見積");
    EXPECT_EQ(first[3].bytes_done, ReadFile(RemoteDigest()).size());

    // The next save finds the digest, and leaves a new one with the change.
    Rename(task, L"見積 改");
    const size_t before = JobCount();
    ASSERT_TRUE(doc_->Save(path_, Record(file_), file_));
    const std::vector<CJobInfo> second = JobsFrom(before);
    ASSERT_EQ(second.size(), 4u);
    EXPECT_EQ(second[0].state, kJobCompleted);
    EXPECT_EQ(second[1].state, kJobCompleted) << "the digest download finds the last one";
    EXPECT_EQ(second[2].state, kJobCompleted);
    EXPECT_EQ(second[3].state, kJobCompleted);
    read = ServerDigest();
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.lines.size(), 2u);
    EXPECT_EQ(ValueOf(read.lines[1], L"na"), L"見積 改");
    EXPECT_EQ(ReadFile(serverCopy).empty(), false);
}

// A file on its own server, even with the digest switch on, gets no digest
// jobs and no digest file.
TEST_F(DigestSaveTest, AFileOnItsOwnServerGetsNoDigest)
{
    const std::wstring port = std::to_wstring(server_.port());
    const std::wstring user = WidePath(server_.user());
    const std::wstring password = WidePath(server_.password());
    Record(file_).server = key_.Descriptor({{DescriptorField::Host, L"127.0.0.1"},
                                            {DescriptorField::User, user.c_str()},
                                            {DescriptorField::Password, password.c_str()},
                                            {DescriptorField::Port, port.c_str()},
                                            {DescriptorField::Folder, L"plans"},
                                            {DescriptorField::Passive, L"1"},
                                            {DescriptorField::Ftps, L"1"},
                                            {DescriptorField::Mobile, L"1"}});
    AddPlanned(file_, L"見積", Today(), Today(1));
    Refresh();
    ASSERT_TRUE(doc_->Save(path_, Record(file_), file_));
    const std::vector<CJobInfo> jobs = JobsFrom(0);
    ASSERT_EQ(jobs.size(), 2u);
    for (const CJobInfo& job : jobs)
        EXPECT_EQ(job.name, L"計画");
    EXPECT_EQ(jobs[1].state, kJobCompleted);
    EXPECT_TRUE(Exists(server_.file("plans/" + BaseName() + ".dat")));
    EXPECT_FALSE(Exists(RemoteDigest()));
}

// The groups count from today of the document's current file, not of the
// file being saved: with the current file's day 24 hours ahead, a task due
// tomorrow in the saved file's days is due today for the groups.
TEST_F(DigestSaveTest, TheGroupsCountFromTheCurrentFilesToday)
{
    CTask* current = AddFile(L"他", L"/tmp/他.xhc5");
    doc_->current_file = current;
    AddPlanned(file_, L"明日", Today(1), Today(2));
    Refresh();
    Record(current).calendar->SetTimeOffset(24);
    ASSERT_TRUE(doc_->Save(path_, Record(file_), file_));
    auto read = ServerDigest();
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.lines.size(), 2u);
    EXPECT_EQ(ValueOf(read.lines[1], L"na"), L"明日");
    EXPECT_EQ(ValueOf(read.lines[1], L"st"), L"5");
    EXPECT_EQ(ValueOf(read.lines[1], L"gp"), L"2") << "due by the current file's today";
}

} // namespace
