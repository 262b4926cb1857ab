// The attachment thread with a document and a real FTPS server on loopback:
// an attachment travels up and down and arrives byte for byte; damaged
// copies, hostile names, cancelling and stopping.
#include "sync/AttachmentFileThread.h"

#include "document/AttachmentJobParams.h"
#include "foundation/crypto/Sha1.h"
#include "foundation/io/FileApi.h"
#include "sync/AttachmentServer.h"
#include "sync/FileTransfer.h"
#include "tests/document/AttachmentTestSupport.h"
#include "tests/sync/FtpServerSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <random>
#include <thread>

#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;
using testsupport::Exists;
using testsupport::FtpTestServer;
using testsupport::ReadFile;
using testsupport::TestCertificates;
using testsupport::WriteFile;

// The same n and seed give the same bytes on each run, because the standard fixes the output of
// mt19937. A failure can therefore be repeated.
std::string RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    // Each byte takes the low eight bits of a fresh 32-bit number, so zero bytes and line ends
    // occur too and would show a transfer that treats the file as text.
    for (char& c : s)
        c = static_cast<char>(gen());
    return s;
}

// Gives the loopback server's settings for one descriptor text.
class FixedServerSource : public AttachmentServerSource {
public:
    // Any other descriptor leaves `server` exactly as the caller passed it, but still counts as a
    // call.
    void GetServer(const std::wstring& descriptor, AttachmentServer& server) override
    {
        ++calls;
        if (descriptor == L"descriptor")
            server = settings;
    }
    AttachmentServer settings;
    // Atomic because the attachment thread, which holds a pointer to this source, can ask for the
    // server while the test body reads the count.
    std::atomic<int> calls{0};
};

// Waits until the condition holds, at most `limit`.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 30s)
{
    // The steady clock keeps the limit right when the computer's clock is set during a test.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        // The deadline is looked at only after the condition has failed, so the condition is tried
        // at least once, even with a limit of zero.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Relies on the order of the state constants: the end states must be numbered from kJobCompleted
// upwards, and queued and running below it. A new state put in the wrong place would make the
// waits end early or run into their limit.
bool IsFinished(JobState state) { return state >= kJobCompleted; }

// Joins the document's queue, the attachment thread, the transfer worker and a loopback server. A
// test queues a request through doc_, the thread takes it from queue_, asks source_ for the server
// and uses worker_ for the transfer; the test then waits on the job's state and looks at the files
// on both sides.
class AttachmentFileThreadTest : public AttachmentTest {
protected:
    void SetUp() override
    {
        AttachmentTest::SetUp();
        // The certificates must exist first: the server below starts with TLS, and the worker gets
        // their CA file in order to accept it.
        ASSERT_TRUE(TestCertificates::Get().ok());
        FtpTestServer::Options options;
        options.tls = FtpTestServer::Tls::Trusted;
        ASSERT_TRUE(server_.Start(options)) << server_.error();
        ::mkdir((server_.root() + "/att").c_str(), 0700);
        // Comes after Start, since the port is read from the running server. The folder is the one
        // just made in the server's root, where RemoteFile looks.
        UseServer(server_, L"att\\");
        TransferSettings settings;
        settings.ca_file = WidePath(TestCertificates::Get().CaFile());
        // The worker gets its settings, and is running, before the attachment thread that hands it
        // transfers is started.
        worker_.SetSettings(settings);
        ASSERT_TRUE(worker_.Start());
        thread_ = std::make_unique<CAttachmentFileThread>(&queue_, &worker_, &source_);
        ASSERT_TRUE(thread_->Start());
        GoOnline();
    }
    void TearDown() override
    {
        // The attachment thread goes first because it holds pointers to the queue, the worker and
        // the source. The worker stops next, and only then does the base class clear up what both
        // were using.
        thread_.reset();
        worker_.Stop();
        AttachmentTest::TearDown();
    }
    // Points source_ at the given server. A test may call it again to send later jobs elsewhere,
    // as the stalling tests do; `secure` follows the server's own TLS mode, so the two cannot
    // disagree.
    void UseServer(const FtpTestServer& server, const std::wstring& folder)
    {
        source_.settings.host = L"127.0.0.1";
        source_.settings.port = server.port();
        source_.settings.user = WidePath(server.user());
        source_.settings.password = WidePath(server.password());
        source_.settings.folder = folder;
        source_.settings.passive = true;
        source_.settings.secure = server.tls();
    }
    // The state of the newest job (waits until it has ended).
    JobState WaitForLastJob()
    {
        // Needs at least one job in the queue, as the index is the count less one. The job is then
        // followed by its id, which still names it if entries are added meanwhile.
        const int32_t id = Job(JobCount() - 1).job_id;
        JobState state = 0;
        // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
        // function that returns one. On a timeout the last state seen is returned, and the
        // caller's own check fails as well.
        EXPECT_TRUE(WaitUntil([&] {
            state = queue_.GetJobState(id);
            return IsFinished(state);
        })) << "job " << id << " still in state " << state;
        return state;
    }
    // Where an upload ends on the server's disk: att/, the record's attachment folder name, a
    // hyphen, the attachment's id and .bin. The attachment's own file name has no part in it.
    std::string RemoteFile(const AttachmentInfo& a)
    {
        return server_.file("att/" + NativePath(Record(file_).GetAttachmentFolder() + L"-" + GuidToWString(a.id)) +
                            ".bin");
    }
    // Files left in the one-time folder.
    size_t TempLeftovers() { return CountEntries(dir_.file("temp/once")); }

    // Members are destroyed in reverse order, so thread_, which points to the worker and the
    // source, must stay declared after them.
    FtpTestServer server_;
    FileTransfer worker_;
    FixedServerSource source_;
    std::unique_ptr<CAttachmentFileThread> thread_;
};

TEST_F(AttachmentFileThreadTest, AnAttachmentGoesUpAndComesBackOnAnotherComputer)
{
    const std::string bytes = RandomBytes(150000, 1);
    const AttachmentInfo attachment = Attach(task_, "report.pdf", bytes);
    // A copy, not a reference: the document is destroyed further down, and the second one needs
    // this record to find the same file on the server.
    const OpenFileInfo record = Record(file_);
    const std::string stored = StoredPath(task_, 0);
    ASSERT_TRUE(doc_->ReqTaskAttachmentUpload(0, task_, false));
    ASSERT_EQ(WaitForLastJob(), kJobCompleted);
    const CJobInfo up = Job(JobCount() - 1);
    EXPECT_EQ(up.secure, 1);
    // The enciphered form is 48 bytes longer than the content, 150048 bytes here, and the progress
    // counts that form.
    EXPECT_EQ(up.bytes_done, 48u + 150000u);
    EXPECT_TRUE(up.parameters.empty()) << "the keys leave the queue when the job ends";
    const std::string remote = ReadFile(RemoteFile(attachment));
    ASSERT_EQ(remote.size(), 48u + 150000u);
    // Looks for the first 32 plain bytes anywhere in the server's copy. Random content makes a
    // chance match practically impossible.
    EXPECT_EQ(remote.find(bytes.substr(0, 32)), std::string::npos) << "only the enciphered form travels";
    EXPECT_EQ(TempLeftovers(), 0u);

    // The other computer: a document of its own, the same file elsewhere,
    // no local copy of the attachment.
    ::unlink(stored.c_str());
    doc_.reset();
    doc_ = std::make_unique<CVornDoc>();
    // The new document must use the same queue, since that is the one the running thread serves.
    doc_->job_queue = &queue_;
    CTask* file = AddFile(L"plan", WidePath(dir_.file("other/plan.xhc5")));
    // Takes over the whole record, whose attachment folder name is part of the server file's name.
    // This also copies the first computer's path, so the next line has to set the new one again.
    Record(file) = record;
    Record(file).path = WidePath(dir_.file("other/plan.xhc5"));
    CTask* task = AddTask(file, L"task");
    task->AddAttachment(attachment);
    const std::string target = StoredPath(task, 0);
    // If both documents led to the same place, the file found later would not prove that the
    // download put it there.
    ASSERT_NE(target, stored);
    ASSERT_FALSE(Exists(target));

    ASSERT_TRUE(doc_->ReqTaskAttachmentDownload(0, task, false, false));
    ASSERT_EQ(WaitForLastJob(), kJobCompleted);
    const std::string arrived = ReadFile(target);
    EXPECT_EQ(arrived, bytes);
    EXPECT_EQ(Digest(arrived), DigestOf(attachment));
    // A single entry means that the download left no temporary file in the target folder.
    EXPECT_EQ(CountEntries(vt::FolderOfPath(target)), 1u) << "nothing beside the attachment";
    EXPECT_EQ(TempLeftovers(), 0u);
    // One call at least for the upload and one for the download: the server is asked for again and
    // not kept from the first job.
    EXPECT_GE(source_.calls.load(), 2);
}

TEST_F(AttachmentFileThreadTest, ADamagedServerCopyLeavesTheLocalFileUntouched)
{
    const std::string bytes = RandomBytes(5000, 2);
    const AttachmentInfo attachment = Attach(task_, "notes.txt", bytes);
    ASSERT_TRUE(doc_->ReqTaskAttachmentUpload(0, task_, false));
    ASSERT_EQ(WaitForLastJob(), kJobCompleted);

    const std::string good = ReadFile(RemoteFile(attachment));
    std::string remote = good;
    // Flips one bit and keeps the length, so only a check of the content can notice the damage.
    remote[100] ^= 0x40;
    WriteFile(RemoteFile(attachment), remote);
    const std::string stored = StoredPath(task_, 0);
    ::chmod(stored.c_str(), 0644);
    // This text differs from the attachment, so a download that touched the local file, even with
    // good bytes, would show.
    WriteFile(stored, "the copy on this computer");
    ASSERT_TRUE(doc_->ReqTaskAttachmentDownload(0, task_, true, true));
    EXPECT_EQ(WaitForLastJob(), kJobBroken);
    EXPECT_EQ(ReadFile(stored), "the copy on this computer");
    EXPECT_EQ(CountEntries(vt::FolderOfPath(stored)), 1u);
    EXPECT_EQ(TempLeftovers(), 0u);

    // A copy the server no longer has.
    ::unlink(RemoteFile(attachment).c_str());
    ASSERT_TRUE(doc_->ReqTaskAttachmentDownload(0, task_, true, true));
    // A file missing on the server has its own end state, apart from kJobBroken for damaged
    // content and kJobFailed for the rest.
    EXPECT_EQ(WaitForLastJob(), kJobNotFound);
    EXPECT_EQ(ReadFile(stored), "the copy on this computer");

    // The good copy replaces a read-only local file, which stays read-only.
    WriteFile(RemoteFile(attachment), good);
    ::chmod(stored.c_str(), 0444);
    ASSERT_TRUE(doc_->ReqTaskAttachmentDownload(0, task_, true, true));
    EXPECT_EQ(WaitForLastJob(), kJobCompleted);
    EXPECT_EQ(ReadFile(stored), bytes);
    struct stat st{};
    ASSERT_EQ(::stat(stored.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions alone.
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    EXPECT_EQ(CountEntries(vt::FolderOfPath(stored)), 1u);
}

TEST_F(AttachmentFileThreadTest, AnUploadOfAChangedOrMissingFileSendsNothing)
{
    const AttachmentInfo attachment = Attach(task_, "a.txt", "as attached");
    const std::string stored = StoredPath(task_, 0);
    ::chmod(stored.c_str(), 0644);
    WriteFile(stored, "changed on disk");
    ASSERT_TRUE(doc_->ReqTaskAttachmentUpload(0, task_, false));
    // The file is there and can be read, but its content is no longer what the attachment's record
    // describes, so the job ends Broken. The missing file below ends Failed instead.
    EXPECT_EQ(WaitForLastJob(), kJobBroken);
    EXPECT_FALSE(Exists(RemoteFile(attachment)));

    ::unlink(stored.c_str());
    ASSERT_TRUE(doc_->ReqTaskAttachmentUpload(0, task_, true));
    EXPECT_EQ(WaitForLastJob(), kJobFailed);
    EXPECT_FALSE(Exists(RemoteFile(attachment)));
}

TEST_F(AttachmentFileThreadTest, WithoutAServerBothDirectionsFail)
{
    // A descriptor that names no server (too short, or a sync service that
    // cannot be reached): the jobs end Failed and touch nothing.
    const AttachmentInfo attachment = Attach(task_, "a.txt", "kept");
    source_.settings = AttachmentServer();
    ASSERT_TRUE(doc_->ReqTaskAttachmentUpload(0, task_, true));
    EXPECT_EQ(WaitForLastJob(), kJobFailed);
    // server_ is still running with its folder in place, so the absent file means that nothing was
    // sent.
    EXPECT_FALSE(Exists(RemoteFile(attachment)));
    ASSERT_TRUE(doc_->ReqTaskAttachmentDownload(0, task_, true, true));
    EXPECT_EQ(WaitForLastJob(), kJobFailed);
    EXPECT_EQ(ReadFile(StoredPath(task_, 0)), "kept");
    EXPECT_EQ(TempLeftovers(), 0u);
}

TEST_F(AttachmentFileThreadTest, HostileNamesNeverLeadOutsideTheAttachmentFolder)
{
    const AttachmentInfo good = Attach(task_, "good.txt", "good content");
    ASSERT_TRUE(doc_->ReqTaskAttachmentUpload(0, task_, false));
    ASSERT_EQ(WaitForLastJob(), kJobCompleted);

    // A task file that names its attachment with a path: the document
    // queues nothing for it.
    AttachmentInfo hostile = good;
    // A fresh id keeps this entry apart from the good one, which stays at index 0; the request
    // below names index 1.
    hostile.id = NewRandomGuid();
    hostile.name = L"../../escaped.txt";
    task_->AddAttachment(hostile);
    const size_t jobs = JobCount();
    EXPECT_FALSE(doc_->ReqTaskAttachmentDownload(1, task_, true, true));
    EXPECT_EQ(JobCount(), jobs);

    // A job whose parameters point outside the folder all the same: the
    // thread refuses it and writes nothing.
    const std::string outside = dir_.file("escaped.txt");
    // The three paths leave the id's folder in different ways: the first climbs two levels, to the
    // folder that holds the attachment folder; the second is a full path elsewhere; the third
    // names the attachment folder itself.
    const std::wstring idText = GuidToWString(good.id);
    const std::wstring paths[] = {
        WidePath(AttachmentFolder()) + L"/" + idText + L"/../../escaped.txt",
        WidePath(outside),
        WidePath(AttachmentFolder()) + L"/" + idText + L"/..",
    };
    for (const std::wstring& path : paths) {
        // The job is built by hand because the document would not queue it. It uses the good
        // attachment, whose copy is on the server, so that the path is the only reason for it to
        // fail.
        CJobInfo job;
        job.Reset(L"hostile", kJobCategoryAttachment, kJobDownload, good.id);
        job.SetParams(BuildAttachmentJobParams(Record(file_), good, path));
        ASSERT_TRUE(queue_.AddOrder(job));
        EXPECT_EQ(WaitForLastJob(), kJobFailed) << NativePath(path);
    }
    EXPECT_FALSE(Exists(outside));
    EXPECT_EQ(ReadFile(StoredPath(task_, 0)), "good content");
}

// Another user of the shared folder puts a link in the attachment folder:
// in place of the stored file, of the id's folder or of the attachment
// folder itself, each leading into a private folder of this user's.
class LinkedStoreTest : public AttachmentFileThreadTest {
protected:
    // The numeric values end up in the private folders' names: private-0, private-1 and private-2.
    enum class Linked { File, IdFolder, Store };
    struct Case {
        Linked linked;
        const char* what;
    };
    static constexpr Case kCases[] = {
        {Linked::File, "the stored file"},
        {Linked::IdFolder, "the id's folder"},
        {Linked::Store, "the attachment folder"},
    };

    // Moves what the case names into the private folder and leaves a link
    // to it in its place; the private file then lies at the returned path.
    std::string LinkOut(const Case& c, const std::string& stored)
    {
        // Each case needs a folder of its own: Restore leaves the emptied one behind, and a second
        // mkdir of the same name would fail.
        const std::string privateFolder = dir_.file("private-" + std::to_string(static_cast<int>(c.linked)));
        EXPECT_EQ(::mkdir(privateFolder.c_str(), 0700), 0);
        const std::string idFolder = vt::FolderOfPath(stored);
        // Whichever is chosen must be a leading part of `stored`, since the rest of the path is
        // cut off by length below.
        const std::string moved = c.linked == Linked::File       ? stored
                                  : c.linked == Linked::IdFolder ? idFolder
                                                                 : AttachmentFolder();
        const std::string place = privateFolder + moved.substr(moved.rfind('/'));
        EXPECT_EQ(::rename(moved.c_str(), place.c_str()), 0) << c.what;
        EXPECT_EQ(::symlink(place.c_str(), moved.c_str()), 0) << c.what;
        // Adds what lay below the moved part. For the file itself that is nothing, giving
        // private-0/a.txt; for the id's folder it is /a.txt; for the store it is the id's folder
        // and the file.
        return place + stored.substr(moved.size());
    }
    // Takes the link away and puts the store back as it was.
    void Restore(const Case& c, const std::string& stored, const std::string& privateFile)
    {
        const std::string idFolder = vt::FolderOfPath(stored);
        const std::string moved = c.linked == Linked::File       ? stored
                                  : c.linked == Linked::IdFolder ? idFolder
                                                                 : AttachmentFolder();
        // unlink removes the link and not what it points to. It must come before the rename,
        // because a folder cannot be renamed onto a link.
        ASSERT_EQ(::unlink(moved.c_str()), 0) << c.what;
        // Undoes the last step of LinkOut: takes the part below the moved entry off the end of the
        // private path, which gives back the place the entry was moved to.
        const std::string place = privateFile.substr(0, privateFile.size() - (stored.size() - moved.size()));
        ASSERT_EQ(::rename(place.c_str(), moved.c_str()), 0) << c.what;
    }
};

TEST_F(LinkedStoreTest, AnUploadNeverReadsThroughALinkInTheStore)
{
    // The private file holds the very bytes the record names, so that
    // nothing but the link could stop it from travelling.
    const AttachmentInfo attachment = Attach(task_, "a.txt", "private bytes");
    const std::string stored = StoredPath(task_, 0);
    for (const Case& c : kCases) {
        const std::string privateFile = LinkOut(c, stored);
        ASSERT_EQ(ReadFile(privateFile), "private bytes") << c.what;
        ASSERT_EQ(ReadFile(stored), "private bytes") << c.what << ": the path leads to it";
        const size_t jobs = JobCount();
        // The document still queues the job; it is the thread that has to refuse the link when it
        // opens the file.
        ASSERT_TRUE(doc_->ReqTaskAttachmentUpload(0, task_, true)) << c.what;
        ASSERT_EQ(JobCount(), jobs + 1) << c.what;
        EXPECT_EQ(WaitForLastJob(), kJobFailed) << c.what;
        // ELOOP tells a refused link from a file that is simply missing, which would also end the
        // job as Failed.
        EXPECT_EQ(Job(JobCount() - 1).result_code, ELOOP) << c.what << ": the transfer log tells why";
        // This holds only because the test has uploaded nothing before; the one upload that
        // succeeds has to stay after the loop.
        EXPECT_FALSE(Exists(RemoteFile(attachment))) << c.what << ": nothing reached the server";
        EXPECT_EQ(TempLeftovers(), 0u) << c.what;
        Restore(c, stored, privateFile);
    }
    // With the store whole again the same attachment goes up.
    ASSERT_TRUE(doc_->ReqTaskAttachmentUpload(0, task_, true));
    EXPECT_EQ(WaitForLastJob(), kJobCompleted);
    EXPECT_TRUE(Exists(RemoteFile(attachment)));
}

TEST_F(LinkedStoreTest, ADownloadNeverWritesThroughALinkInTheStore)
{
    Attach(task_, "a.txt", "the attachment");
    // Puts a good copy on the server first, so that the link alone can make the downloads below
    // fail.
    ASSERT_TRUE(doc_->ReqTaskAttachmentUpload(0, task_, false));
    ASSERT_EQ(WaitForLastJob(), kJobCompleted);
    const std::string stored = StoredPath(task_, 0);
    for (const Case& c : kCases) {
        const std::string privateFile = LinkOut(c, stored);
        ::chmod(privateFile.c_str(), 0644);
        // Different bytes from the attachment's, so a write through the link would change what is
        // read back.
        WriteFile(privateFile, "private bytes");
        const std::string privateFolder = vt::FolderOfPath(privateFile);
        // Counted before the job, as a temporary file made through the link would appear in this
        // folder.
        const size_t before = CountEntries(privateFolder);
        ASSERT_TRUE(doc_->ReqTaskAttachmentDownload(0, task_, true, true)) << c.what;
        EXPECT_EQ(WaitForLastJob(), kJobFailed) << c.what;
        EXPECT_EQ(Job(JobCount() - 1).result_code, ELOOP) << c.what << ": the transfer log tells why";
        EXPECT_EQ(ReadFile(privateFile), "private bytes") << c.what;
        EXPECT_EQ(CountEntries(privateFolder), before) << c.what << ": nothing new beside the private file";
        EXPECT_EQ(TempLeftovers(), 0u) << c.what;
        Restore(c, stored, privateFile);
        // Restore brought back the file with the private text in it; the next case starts from the
        // attachment's content again.
        WriteFile(stored, "the attachment");
    }
    // A missing id folder is made, inside the store.
    ASSERT_EQ(::unlink(stored.c_str()), 0);
    // rmdir takes only an empty folder, so this also shows that the refused downloads left nothing
    // in it.
    ASSERT_EQ(::rmdir(vt::FolderOfPath(stored).c_str()), 0);
    ASSERT_TRUE(doc_->ReqTaskAttachmentDownload(0, task_, true, true));
    EXPECT_EQ(WaitForLastJob(), kJobCompleted);
    EXPECT_EQ(ReadFile(stored), "the attachment");
}

TEST_F(AttachmentFileThreadTest, JobsRunOneAfterAnotherAndSyncJobsAreLeftAlone)
{
    // The sync job is queued first and takes index 0. The attachment jobs therefore start at index
    // 1, and the thread must pass over the oldest entry to reach them.
    CJobInfo sync;
    sync.Reset(L"plan", kJobCategorySync, kJobUpload, GUID_NULL);
    ASSERT_TRUE(queue_.AddOrder(sync));
    std::vector<std::string> contents;
    for (int i = 0; i < 3; ++i) {
        contents.push_back(RandomBytes(1000 + i, 10 + i));
        Attach(task_, "f" + std::to_string(i), contents.back());
        ASSERT_TRUE(doc_->ReqTaskAttachmentUpload(i, task_, false));
    }
    // Waits for all the attachment jobs together; the sync job is left out, since it stays queued
    // and would use up the whole limit.
    ASSERT_TRUE(WaitUntil([&] {
        for (size_t i = 1; i < JobCount(); ++i)
            if (!IsFinished(Job(i).state))
                return false;
        return true;
    }));
    for (size_t i = 1; i < JobCount(); ++i)
        EXPECT_EQ(Job(i).state, kJobCompleted) << i;
    // Oldest first: each stamped later than the one before it.
    EXPECT_LT(Job(1).sequence, Job(2).sequence);
    EXPECT_LT(Job(2).sequence, Job(3).sequence);
    // Looked at after the others have ended, when the thread has been through the queue several
    // times with this job waiting in it.
    EXPECT_EQ(Job(0).state, kJobQueued) << "a sync job is not the thread's";
}

// A server that stalls the download of the attachment's file.
class StalledAttachmentTest : public AttachmentFileThreadTest {
protected:
    // Call it after Attach: the file to stall is named after the attachment's id and must be set
    // in the options before the server starts.
    void StartStallingServer(const AttachmentInfo& attachment)
    {
        FtpTestServer::Options options;
        options.stall_name = NativePath(Record(file_).GetAttachmentFolder() + L"-" + GuidToWString(attachment.id)) +
                             ".bin";
        ASSERT_TRUE(stalling_.Start(options)) << stalling_.error();
        // Random bytes will do, as the tests end the download before its content could matter. The
        // file lies in the server's root, hence the empty folder on the next line.
        WriteFile(stalling_.file(options.stall_name), RandomBytes(300000, 4));
        UseServer(stalling_, L"");
    }
    // Queues the download and waits until its bytes flow.
    int32_t StartStalledDownload()
    {
        EXPECT_TRUE(doc_->ReqTaskAttachmentDownload(0, task_, true, true));
        const int32_t id = Job(JobCount() - 1).job_id;
        EXPECT_TRUE(WaitUntil([&] {
            // The thread changes the entries while it works, so they are read under the queue's
            // lock. The loop has no early return, which would leave the queue locked.
            queue_.Lock();
            bool flowing = false;
            for (const CJobInfo& j : queue_.Entries())
                if (j.job_id == id)
                    flowing = j.state == kJobRunning && j.bytes_done > 0;
            queue_.Unlock();
            return flowing;
        }));
        return id;
    }
    // Destroyed before the members of the base class, which is in order because TearDown has
    // stopped the thread and the worker by then.
    FtpTestServer stalling_;
};

TEST_F(StalledAttachmentTest, CancellingEndsTheRunningJobAndFreesTheThread)
{
    Attach(task_, "big.bin", "content");
    StartStallingServer(task_->attachments[0]);
    const std::string stored = StoredPath(task_, 0);
    const int32_t id = StartStalledDownload();
    queue_.CancelAll();
    // The next job runs: the thread and the worker have let go of the first.
    UseServer(server_, L"att\\");
    ASSERT_TRUE(doc_->ReqTaskAttachmentUpload(0, task_, true));
    EXPECT_EQ(WaitForLastJob(), kJobCompleted);
    // Canceled, not Failed: the end state tells a job the user gave up from one cut off by
    // stopping the thread, as in the next test.
    EXPECT_EQ(queue_.GetJobState(id), kJobCanceled);
    EXPECT_EQ(ReadFile(stored), "content");
}

TEST_F(StalledAttachmentTest, StoppingTheProgramEndsTheJobPromptly)
{
    Attach(task_, "big.bin", "content");
    StartStallingServer(task_->attachments[0]);
    const int32_t id = StartStalledDownload();
    // Stop runs on a thread of its own so that the time it takes can be limited. The future must
    // be kept in a variable: a discarded one would wait for Stop on this very line.
    auto stopped = std::async(std::launch::async, [&] { thread_->Stop(); });
    ASSERT_EQ(stopped.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(queue_.GetJobState(id), kJobFailed) << "the end state reaches the queue";
    EXPECT_EQ(ReadFile(StoredPath(task_, 0)), "content");
    // The worker is stopped after the thread that uses it, in the same order as in TearDown, which
    // then calls Stop on it once more.
    auto workerStopped = std::async(std::launch::async, [&] { worker_.Stop(); });
    EXPECT_EQ(workerStopped.wait_for(5s), std::future_status::ready);
}

TEST_F(AttachmentFileThreadTest, AnIdleThreadStopsPromptly)
{
    // Between two looks at the empty queue it sleeps in short steps.
    std::this_thread::sleep_for(150ms);
    // The pause above lets the thread find the queue empty and go to sleep, so Stop has to end a
    // waiting thread and not one that is just starting.
    auto stopped = std::async(std::launch::async, [&] { thread_->Stop(); });
    ASSERT_EQ(stopped.wait_for(3s), std::future_status::ready);
}

} // namespace
