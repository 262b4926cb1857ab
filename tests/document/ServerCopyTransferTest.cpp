#include "document/ServerCopyTransfer.h"

#include "document/VornDoc.h"
#include "document/AttachmentStore.h"
#include "document/TaskFileComplete.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "sync/AttachmentFileThread.h"
#include "sync/AttachmentServer.h"
#include "sync/InternetErrorText.h"
#include "sync/JobQueue.h"
#include "sync/SyncLayer.h"
#include "sync/TransferRequest.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/document/TaskFileWriting.h"
#include "tests/document/SharedFileMachines.h"
#include "tests/sync/ServerCopySupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

using namespace testsupport;

// ---- the failure box ---------------------------------------------------------

TEST(ServerCopyTransfer, FailureTextByStatusAndCode)
{
    const std::wstring head = L"インターネット同期に失敗しました (状況コード ";
    struct Case {
        int32_t status;
        int32_t code;
        std::wstring text;
    } cases[] = {
        {-988, 0, head + L"-988-0)\nVornコネクトを使用するためにはソフトウェアの更新が必要です。"},
        {4, 0, head + L"4-0)\n408 Request Timeout"},
        {5, 0, head + L"5-0)\n404 Not Found"},
        {-993, 0, head + L"-993-0)\nVornコネクトで不明なエラーが検出されました。"},
        {-990, 0, head + L"-990-0)\nVornコネクトのアクセスコードが正しくないか有効期限が切れています。"},
        {-989, 0, head + L"-989-0)\nVornコネクトのシステムが休止しています\n時間を置いて再度お試しください。"},
        {-987, 0, head + L"-987-0)\nVornコネクトへの接続が制限されています\n詳細はお問い合わせください。"},
        {-986, 0,
         head + L"-986-0)\nVornコネクトのシステムとの時間差が既定値を超えています。\nこの機能を使用するためには時計を"
                L"正確に合わせる必要があります。"},
        {0, 0, head + L"0-0)\n"},
        {-997, 12007, head + L"-997-12007)\n\nサーバー名またはアドレスは解決されませんでした。\nインターネット接続に"
                               L"問題があるか、ホストアドレスの設定が正しくありません。"},
        {-997, 12029, head + L"-997-12029)\nポート番号やセキュリティソフトの設定に問題がある可能性があります。"},
        {-996, 12003, head + L"-996-12003)\n" + FormatInternetErrorText(12003) +
                          L"\n書込権限が無いか、サブフォルダの設定が正しくない可能性があります。\n詳細情報を取得するには"
                          L"FTPサーバのログを確認する必要があります。"},
        {0, 12002, head + L"0-12002)\n" + FormatInternetErrorText(12002)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServerCopyTransfer::FailureText(c.status, c.code), c.text) << c.status << "-" << c.code;
    EXPECT_EQ(ServerCopyTransfer::FailureCaption(L"plan"), L"Vorn.5 Internet Sync - plan");
}

// ---- saves of synchronised files -----------------------------------------------

class ServerCopyTransferTest : public ::testing::Test, protected SharedFileMachines {
protected:
    void SetUp() override
    {
        PrepareMachines();
        FtpTestServer::Options options;
        options.tls = FtpTestServer::Tls::Trusted;
        StartServer(options);
    }

    // A on its own makes the synchronised file and saves it (the first
    // upload); B gets a copy of the file and opens it.
    void ShareFile(const std::wstring& descriptor)
    {
        Use(a_);
        ASSERT_FALSE(IsNullGuid(WriteTaskFile(a_.path, {L"shared"}).id));
        ASSERT_TRUE(a_.doc->OnOpenDocument(a_.path));
        a_.file = a_.doc->current_file;
        OpenFileInfo& record = a_.doc->file_infos[a_.file];
        record.inet = true;
        record.server = descriptor;
        ASSERT_TRUE(Save(a_));
        ASSERT_TRUE(CopyFile(a_.path, b_.path));
        Open(b_);
    }
    void Open(Machine& m)
    {
        Use(m);
        ASSERT_TRUE(m.doc->OnOpenDocument(m.path));
        m.file = m.doc->current_file;
        ASSERT_NE(m.file, nullptr);
        ASSERT_TRUE(m.doc->file_infos[m.file].inet);
    }
    static bool CopyFile(const std::wstring& from, const std::wstring& to)
    {
        std::string bytes;
        return vt::ReadWholeFile(Utf8FromWide(from), bytes, 1 << 26) && (WriteFile(Utf8FromWide(to), bytes), true);
    }
    bool Save(Machine& m, int64_t advanceMs = 3000)
    {
        Use(m);
        clock_.Advance(advanceMs);
        return m.doc->SaveDocument(m.file, L"");
    }
    // The machine's program ends and starts again on its file: a new
    // document opens it.
    void Restart(Machine& m)
    {
        Use(m);
        m.doc->save_transfer = nullptr;
        m.transfer.reset();
        m.doc = std::make_unique<CVornDoc>();
        m.doc->job_queue = &queue_;
        m.transfer = std::make_unique<ServerCopyTransfer>(*m.doc, &worker_.get());
        m.doc->save_transfer = m.transfer.get();
        Open(m);
    }
    // The idle passes after a save: the listing of the copy's folder that
    // followed its upload ends and tells the document its names.
    void FollowListings(Machine& m)
    {
        Use(m);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (m.transfer->StepListings() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The file is shared; B stores an attachment in it while offline and
    // saves (nothing goes up), then adds a task and saves online: the
    // server copy goes up naming the attachment, and the listing of its
    // folder that would find it lacking is left running (a test's restart
    // of B cuts it off). The attachment's record, and its file's path on
    // the server, come back.
    void StoreOfflineThenUpload(AttachmentInfo& record, std::string& remote)
    {
        ShareFile(settings_.Descriptor(OwnServerFields(ftp_)));
        // B's document is the program's (the attachment store's paths are its).
        Use(b_);
        host_.connected = false;
        clock_.Advance(1000);
        CTask* shared = Find(b_, L"shared");
        ASSERT_NE(shared, nullptr);
        WriteFile(b_.documents.file("report.txt"), "the report\n");
        b_.doc->NoteTaskChange(shared);
        ASSERT_EQ(StoreAttachmentFile(shared, b_.documents.wfile("report.txt"), record, nullptr, nullptr, nullptr),
                  kAttachOk);
        shared->AddAttachment(record);
        ASSERT_TRUE(b_.doc->CommitTaskChange());
        ASSERT_TRUE(Save(b_));
        host_.connected = true;
        Add(b_, L"b1");
        ASSERT_TRUE(Save(b_));
        ASSERT_FALSE(queue_.HasAttachmentJobUnderWay(kJobUpload, record.id)) << "the save itself queued it";
        remote = ftp_.file(
            Utf8FromWide(b_.doc->file_infos[b_.file].GetAttachmentFolder() + L"-" + GuidToWString(record.id)) + ".bin");
    }
    void Rename(Machine& m, const std::wstring& from, const std::wstring& to)
    {
        Use(m);
        clock_.Advance(1000);
        CTask* task = Find(m, from);
        ASSERT_NE(task, nullptr) << Utf8FromWide(from);
        m.doc->NoteTaskChange(task);
        task->name = to;
        task->mt = DateValue::Now();
        task->SetDirty();
        ASSERT_TRUE(m.doc->CommitTaskChange());
    }
    // The file's tasks as id text to name; fails the test on a doubled id.
    static std::map<std::wstring, std::wstring> Tasks(const Machine& m)
    {
        std::map<std::wstring, std::wstring> tasks;
        for (const TaskPtr& child : m.file->children) {
            const std::wstring id = GuidToWString(child->id);
            EXPECT_TRUE(tasks.emplace(id, child->name).second) << "id twice: " << Utf8FromWide(id);
        }
        return tasks;
    }
    std::string RemoteCopy(const std::string& folder = "")
    {
        const std::string name = Utf8FromWide(a_.doc->file_infos[a_.file].GetAttachmentFolder()) + ".dat";
        const std::string path = ftp_.file(folder.empty() ? name : folder + "/" + name);
        return Exists(path) ? ReadFile(path) : std::string();
    }
    struct JobRow {
        std::wstring name;
        JobDirection direction;
        JobState state;
    };
    std::vector<JobRow> Jobs()
    {
        std::vector<JobRow> rows;
        queue_.Lock();
        for (const CJobInfo& job : queue_.Entries())
            rows.push_back({job.name, job.direction, job.state});
        queue_.Unlock();
        return rows;
    }
};

// Two computers edit the same synchronised file in turns; each save merges
// what the other uploaded. In the end both hold the same tasks, none lost,
// no id twice.
TEST_F(ServerCopyTransferTest, TwoDocumentsEditInTurnsAndConverge)
{
    ShareFile(settings_.Descriptor(OwnServerFields(ftp_)));
    ASSERT_FALSE(RemoteCopy().empty());

    Add(a_, L"a1");
    ASSERT_TRUE(Save(a_));
    Add(b_, L"b1");
    Rename(b_, L"shared", L"shared by b");
    ASSERT_TRUE(Save(b_));
    EXPECT_NE(Find(b_, L"a1"), nullptr) << "B's save merges A's task";
    Add(a_, L"a2");
    ASSERT_TRUE(Save(a_));
    EXPECT_NE(Find(a_, L"b1"), nullptr) << "A's save merges B's task";
    EXPECT_NE(Find(a_, L"shared by b"), nullptr) << "and B's rename";
    Add(b_, L"b2");
    ASSERT_TRUE(Save(b_));
    ASSERT_TRUE(Save(a_));

    const std::set<std::wstring> expected = {L"shared by b", L"a1", L"b1", L"a2", L"b2"};
    EXPECT_EQ(Names(a_), expected);
    EXPECT_EQ(Names(b_), expected);
    EXPECT_EQ(Tasks(a_), Tasks(b_));
    EXPECT_TRUE(host_.boxes.empty());
    // Six saves, each a download and an upload; only the very first
    // download found nothing on the server.
    const std::vector<JobRow> rows = Jobs();
    ASSERT_EQ(rows.size(), 12u);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].direction, i % 2 ? kJobUpload : kJobDownload) << i;
        EXPECT_EQ(rows[i].state, i == 0 ? kJobNotFound : kJobCompleted) << i;
    }
}

// Save moments have whole seconds: a copy uploaded within the second of our
// own last save is still merged, so its changes are neither skipped nor
// overwritten by our upload.
TEST_F(ServerCopyTransferTest, SavesWithinOneSecondStillMerge)
{
    ShareFile(settings_.Descriptor(OwnServerFields(ftp_)));
    // Whole seconds from here: the clock stood at a whole second.
    Add(b_, L"b1", 2000);
    ASSERT_TRUE(Save(b_, 100));
    Add(a_, L"a1", 100);
    ASSERT_TRUE(Save(a_, 100));
    Add(b_, L"b2", 100);
    ASSERT_TRUE(Save(b_, 100));
    EXPECT_NE(Find(b_, L"a1"), nullptr);
    ASSERT_TRUE(Save(a_, 2000));
    const std::set<std::wstring> expected = {L"shared", L"a1", L"b1", L"b2"};
    EXPECT_EQ(Names(a_), expected);
    EXPECT_EQ(Names(b_), expected);
}

// The sync service names the FTPS server; the copy travels through it. A
// descriptor that asks for a mobile digest gets the digest jobs in their
// places.
TEST_F(ServerCopyTransferTest, ServiceConnectionCarriesTheCopy)
{
    HttpsTestServer https;
    ASSERT_TRUE(https.Start(ScopedServiceSettings::kUser, ScopedServiceSettings::kPassword)) << https.error();
    ScopedServiceSettings service(https);
    ASSERT_EQ(::mkdir(ftp_.file("svc").c_str(), 0700), 0);
    https.SetReply("team", ServiceReplyFor(ftp_, "svc"));
    DescriptorFields fields;
    fields.service = L"A";
    fields.connection_id = L"team";
    fields.mobile = L"1";
    ShareFile(service.Descriptor(fields));
    ASSERT_FALSE(RemoteCopy("svc").empty());

    Add(b_, L"from b");
    ASSERT_TRUE(Save(b_));
    Add(a_, L"from a");
    ASSERT_TRUE(Save(a_));
    EXPECT_NE(Find(a_, L"from b"), nullptr);
    EXPECT_TRUE(host_.boxes.empty());

    // Each save: file download, digest download, file upload, digest upload.
    const std::vector<JobRow> rows = Jobs();
    ASSERT_EQ(rows.size(), 12u);
    for (size_t i = 0; i < rows.size(); ++i) {
        const size_t place = i % 4;
        EXPECT_EQ(rows[i].name, place % 2 ? L"plan(mobile)" : L"plan") << i;
        EXPECT_EQ(rows[i].direction, place < 2 ? kJobDownload : kJobUpload) << i;
        if (place % 2 == 0)
            EXPECT_EQ(rows[i].state, i == 0 ? kJobNotFound : kJobCompleted) << i;
        else
            EXPECT_NE(rows[i].state, kJobQueued) << i;
    }
}

// The start-up's delayed sync merges the server copy and uploads nothing.
TEST_F(ServerCopyTransferTest, DelayedSyncDownloadsAndMergesWithoutUpload)
{
    ShareFile(settings_.Descriptor(OwnServerFields(ftp_)));
    // B closes; A works on.
    Use(b_);
    b_.doc->save_transfer = nullptr;
    b_.transfer.reset();
    b_.doc = std::make_unique<CVornDoc>();
    b_.doc->job_queue = &queue_;
    b_.transfer = std::make_unique<ServerCopyTransfer>(*b_.doc, &worker_.get());
    b_.doc->save_transfer = b_.transfer.get();
    Add(a_, L"while b was away");
    ASSERT_TRUE(Save(a_));
    const std::string before = RemoteCopy();
    const size_t jobsBefore = Jobs().size();

    app_.GetProfile().SetString(L"File", L"AutoSync", L"true");
    host_.main_window = true;
    Use(b_);
    ASSERT_TRUE(b_.doc->OnOpenDocument(b_.path));
    b_.file = b_.doc->current_file;
    ASSERT_EQ(b_.doc->delayed_sync_queue.size(), 1u);
    clock_.Advance(3000);
    b_.doc->OnIdle();

    EXPECT_NE(Find(b_, L"while b was away"), nullptr);
    EXPECT_EQ(RemoteCopy(), before);
    const std::vector<JobRow> rows = Jobs();
    ASSERT_EQ(rows.size(), jobsBefore + 1);
    EXPECT_EQ(rows.back().direction, kJobDownload);
    EXPECT_EQ(rows.back().state, kJobCompleted);
    EXPECT_TRUE(host_.boxes.empty());
    // The merged task reached B's own file.
    CTaskFile onDisk;
    ASSERT_TRUE(ReadTaskFile(b_.path, onDisk));
    const std::vector<std::wstring> names = NamesBelow(onDisk.root.get());
    EXPECT_NE(std::find(names.begin(), names.end(), L"while b was away"), names.end());
}

// A renames the shared task and saves; B's save takes the rename, B
// restricts the task's editing to B and saves; A adds a task and saves, the
// merge bringing B's restriction through the server. A's undo and redo take
// back and bring again A's addition alone (A is told once, after the save,
// that its step over the task went): the restriction stays in A's plan, in
// the copy A uploads next, and so in B's plan after B's next save.
TEST_F(ServerCopyTransferTest, UndoAfterTheMergeKeepsWhatTheOtherComputerUploaded)
{
    ShareFile(settings_.Descriptor(OwnServerFields(ftp_)));
    UserNameList userA = MakeUsers({L"A"});
    UserNameList userB = MakeUsers({L"B"});
    host_.users = &userA;
    Rename(a_, L"shared", L"by a");
    ASSERT_TRUE(Save(a_));
    host_.users = &userB;
    ASSERT_TRUE(Save(b_));
    CTask* theirs = Find(b_, L"by a");
    ASSERT_NE(theirs, nullptr);
    clock_.Advance(1000);
    b_.doc->NoteTaskChange(theirs);
    theirs->owners.owner_mode = kOwnerRestrictEdit;
    theirs->owners.names = {InternString(L"B")};
    ASSERT_TRUE(b_.doc->CommitTaskChange());
    ASSERT_TRUE(Save(b_));

    host_.users = &userA;
    Add(a_, L"a1");
    host_.boxes.clear();
    ASSERT_TRUE(Save(a_));
    CTask* task = Find(a_, L"by a");
    ASSERT_NE(task, nullptr);
    ASSERT_TRUE(a_.doc->IsTaskRestricted(task));
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_NE(host_.boxes[0].text.find(L"元に戻す・やり直しができなくなりました"), std::wstring::npos)
        << Utf8FromWide(host_.boxes[0].text);
    host_.boxes.clear();

    for (const bool redo : {false, false, false, true, true, true}) {
        if (redo)
            a_.doc->Redo();
        else
            a_.doc->Undo();
        EXPECT_EQ(Find(a_, L"by a"), task);
        EXPECT_EQ(Find(a_, L"shared"), nullptr);
        EXPECT_TRUE(a_.doc->IsTaskRestricted(task));
    }
    EXPECT_NE(Find(a_, L"a1"), nullptr);
    EXPECT_TRUE(host_.boxes.empty());
    ASSERT_TRUE(Save(a_));
    host_.users = &userB;
    ASSERT_TRUE(Save(b_));
    EXPECT_EQ(Find(b_, L"by a"), theirs);
    EXPECT_EQ(theirs->owners.owner_mode, kOwnerRestrictEdit);
    EXPECT_EQ(Tasks(a_), Tasks(b_));
    EXPECT_TRUE(host_.boxes.empty()) << Utf8FromWide(host_.boxes.empty() ? L"" : host_.boxes[0].text);
}

// A server copy of a newer format that the user declines to read is not
// overwritten: the save writes the local file and uploads nothing.
TEST_F(ServerCopyTransferTest, DeclinedNewerServerCopyIsNotOverwritten)
{
    ShareFile(settings_.Descriptor(OwnServerFields(ftp_)));
    // A's file as a later program version would upload it.
    std::string plain = ReadFile(Utf8FromWide(a_.path));
    ASSERT_TRUE(ClaimNewerFormat(plain));
    vt::buffer newer;
    newer.write(plain.data(), static_cast<uint32_t>(plain.size()));
    const OpenFileInfo& record = a_.doc->file_infos[a_.file];
    vt::buffer rc5;
    rc5.write(record.key0.bytes, 64);
    vt::buffer blowfish(rc5);
    blowfish.write(record.key1.bytes, 64);
    ASSERT_TRUE(WrapLayerPlain(newer) && WrapLayerZlib(newer) && WrapLayerRc5(rc5, newer) &&
                WrapLayerBlowfish(blowfish, newer));
    const std::string remote =
        ftp_.file(Utf8FromWide(record.GetAttachmentFolder()) + ".dat");
    WriteFile(remote, newer.to_string());

    host_.answer = MsgAnswer::No;
    Add(b_, L"local only");
    ASSERT_TRUE(Save(b_));
    EXPECT_EQ(ReadFile(remote), newer.to_string());
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].caption, kTaskFileNewerCaption);
    const std::vector<JobRow> rows = Jobs();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[rows.size() - 2].direction, kJobDownload);
    EXPECT_EQ(rows[rows.size() - 2].state, kJobCrcFailed);
    EXPECT_EQ(rows.back().direction, kJobUpload);
    EXPECT_EQ(rows.back().state, kJobCanceled);
    CTaskFile onDisk;
    ASSERT_TRUE(ReadTaskFile(b_.path, onDisk));
    const std::vector<std::wstring> names = NamesBelow(onDisk.root.get());
    EXPECT_NE(std::find(names.begin(), names.end(), L"local only"), names.end());
}

// B's save stored an attachment and queued its upload, which never ran
// (the program ended first), while the server copy went up naming it. B's
// next save finds the server without it and sends it up; A, which has no
// stored copy of it, sends nothing. Once the attachment is on the server, a
// save sends nothing more.
TEST_F(ServerCopyTransferTest, TheNextSaveUploadsTheAttachmentsTheServerLacks)
{
    ShareFile(settings_.Descriptor(OwnServerFields(ftp_)));
    // B's document is the program's (the attachment store's paths are its).
    Use(b_);
    clock_.Advance(1000);
    CTask* shared = Find(b_, L"shared");
    ASSERT_NE(shared, nullptr);
    WriteFile(b_.documents.file("report.txt"), "the report\n");
    b_.doc->NoteTaskChange(shared);
    AttachmentInfo record;
    ASSERT_EQ(StoreAttachmentFile(shared, b_.documents.wfile("report.txt"), record, nullptr, nullptr, nullptr),
              kAttachOk);
    shared->AddAttachment(record);
    ASSERT_TRUE(b_.doc->CommitTaskChange());
    ASSERT_TRUE(Save(b_));
    ASSERT_TRUE(queue_.HasAttachmentJobUnderWay(kJobUpload, record.id)) << "the save queues the upload";
    // The program's end stops the attachment thread before it ran.
    queue_.CancelAll();
    const std::string remote = ftp_.file(
        Utf8FromWide(b_.doc->file_infos[b_.file].GetAttachmentFolder() + L"-" + GuidToWString(record.id)) + ".bin");
    ASSERT_FALSE(Exists(remote));

    ASSERT_TRUE(Save(a_));
    FollowListings(a_);
    EXPECT_EQ(Find(a_, L"shared")->attachments.size(), 1u) << "A's copy names the attachment";
    EXPECT_FALSE(queue_.HasAttachmentJobUnderWay(kJobUpload, record.id)) << "A has no copy to send";

    Add(b_, L"b1");
    ASSERT_TRUE(Save(b_));
    FollowListings(b_);
    EXPECT_TRUE(queue_.HasAttachmentJobUnderWay(kJobUpload, record.id))
        << "the save did not send up the attachment the server lacks";
    DescriptorServerSource servers;
    CAttachmentFileThread thread(&queue_, &worker_.get(), &servers);
    ASSERT_TRUE(thread.Start());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (queue_.HasAttachmentJobUnderWay(kJobUpload, record.id) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    thread.Stop();
    EXPECT_TRUE(Exists(remote)) << "the attachment did not reach the server";

    Add(b_, L"b2");
    ASSERT_TRUE(Save(b_));
    FollowListings(b_);
    EXPECT_FALSE(queue_.HasAttachmentJobUnderWay(kJobUpload, record.id)) << "sent again though on the server";
}

// An attachment saved while offline goes up only once the listing after a
// later upload names it lacking. An end that cuts that listing off leaves
// it to the next start: once the file is open, its copy's folder is listed
// and the attachment sent up; a start after a listing taken in lists
// nothing.
TEST_F(ServerCopyTransferTest, AStartListsTheCopysFolderWhenTheEndCutOffItsListing)
{
    AttachmentInfo record;
    std::string remote;
    ASSERT_NO_FATAL_FAILURE(StoreOfflineThenUpload(record, remote));

    // The end gives the listing up before it ended; the start's sync of the
    // file merges the server copy in first.
    app_.GetProfile().SetString(L"File", L"AutoSync", L"true");
    host_.main_window = true;
    Restart(b_);
    clock_.Advance(3000);
    b_.doc->OnIdle();
    ASSERT_TRUE(b_.doc->delayed_sync_queue.empty());
    host_.main_window = false;
    app_.GetProfile().SetString(L"File", L"AutoSync", L"false");
    b_.doc->FollowAttachmentJobs();
    FollowListings(b_);
    ASSERT_TRUE(queue_.HasAttachmentJobUnderWay(kJobUpload, record.id))
        << "the start did not send up the attachment the server lacks";
    DescriptorServerSource servers;
    CAttachmentFileThread thread(&queue_, &worker_.get(), &servers);
    ASSERT_TRUE(thread.Start());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (queue_.HasAttachmentJobUnderWay(kJobUpload, record.id) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    thread.Stop();
    EXPECT_TRUE(Exists(remote)) << "the attachment did not reach the server";
    b_.doc->NoteEndedUploads();

    Restart(b_);
    b_.doc->FollowAttachmentJobs();
    EXPECT_FALSE(b_.transfer->StepListings()) << "listed again though the last listing was taken in";
    EXPECT_FALSE(queue_.HasAttachmentJobUnderWay(kJobUpload, record.id));
}

// As above, but A deletes the task that holds the attachment and uploads
// before B starts again, with the start's sync of the file on: B's listing
// waits until that sync has merged A's deletion in, and sends nothing up.
TEST_F(ServerCopyTransferTest, AListingAStartResumesWaitsForTheStartsSync)
{
    AttachmentInfo record;
    std::string remote;
    ASSERT_NO_FATAL_FAILURE(StoreOfflineThenUpload(record, remote));

    // A takes B's copy in, deletes the task and uploads.
    Use(a_);
    ASSERT_TRUE(Save(a_));
    CTask* theirs = Find(a_, L"shared");
    ASSERT_NE(theirs, nullptr);
    clock_.Advance(1000);
    ASSERT_TRUE(a_.doc->MoveToRecycler(theirs));
    ASSERT_TRUE(a_.doc->CommitTaskChange());
    ASSERT_TRUE(Save(a_));

    // B starts again: the file waits for the start's sync.
    app_.GetProfile().SetString(L"File", L"AutoSync", L"true");
    host_.main_window = true;
    Restart(b_);
    ASSERT_EQ(b_.doc->delayed_sync_queue.size(), 1u);
    b_.doc->FollowAttachmentJobs();
    EXPECT_FALSE(b_.transfer->StepListings()) << "listed before the start's sync merged the server copy";
    clock_.Advance(3000);
    b_.doc->OnIdle();
    ASSERT_TRUE(b_.doc->delayed_sync_queue.empty());
    EXPECT_EQ(Find(b_, L"shared"), nullptr) << "the sync merged A's deletion in";
    b_.doc->FollowAttachmentJobs();
    FollowListings(b_);
    EXPECT_FALSE(queue_.HasAttachmentJobUnderWay(kJobUpload, record.id))
        << "the attachment of the task A deleted went up again";
    EXPECT_FALSE(Exists(remote));
    host_.main_window = false;
    app_.GetProfile().SetString(L"File", L"AutoSync", L"false");
}

// A server that never answers the listing of the copy's folder: the save
// ends with its upload and leaves the listing on the worker; the idle
// passes follow it until it ends.
TEST_F(ServerCopyTransferTest, ASaveDoesNotWaitForTheListingAfterItsUpload)
{
    ShareFile(settings_.Descriptor(OwnServerFields(ftp_)));
    FtpTestServer::Options options;
    options.stall_list = true;
    FtpTestServer stalled;
    ASSERT_TRUE(stalled.Start(options)) << stalled.error();
    b_.doc->file_infos[b_.file].server = settings_.Descriptor(OwnServerFields(stalled));
    Add(b_, L"b1");
    ASSERT_TRUE(Save(b_));
    EXPECT_TRUE(host_.boxes.empty()) << "the upload went through";
    EXPECT_TRUE(Exists(stalled.file(Utf8FromWide(b_.doc->file_infos[b_.file].GetAttachmentFolder()) + ".dat")));
    EXPECT_TRUE(b_.transfer->StepListings()) << "the save waited for the listing";
    // The server goes: the listing fails and ends.
    stalled.Stop();
    FollowListings(b_);
    EXPECT_FALSE(b_.transfer->StepListings()) << "the listing never ended";
}

// Jobs that a save made but never used (it stopped before its transfers)
// end as cancelled with the next save instead of staying queued.
TEST_F(ServerCopyTransferTest, UnusedJobsEndWithTheNextSave)
{
    OpenFileInfo record;
    record.RenewIds(true);
    SaveSwitches first{.merge = true, .sync = true, .upload = true};
    a_.transfer->PrepareJobs(a_.path, record, first);
    std::vector<JobRow> rows = Jobs();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].state, kJobQueued);
    EXPECT_EQ(rows[1].state, kJobQueued);

    SaveSwitches offline{.merge = true};
    a_.transfer->PrepareJobs(a_.path, record, offline);
    rows = Jobs();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].state, kJobCanceled);
    EXPECT_EQ(rows[1].state, kJobCanceled);
    EXPECT_FALSE(offline.mobile);
}

// A plain FTP server without the folder the descriptor names answers 550 to
// the change into it: the box says in words that the folder does not exist,
// and keeps the codes for support. A folder that exists takes the copy.
class ServerCopyFolderTest : public ServerCopyTransferTest {
protected:
    void SetUp() override
    {
        PrepareMachines();
        StartServer(FtpTestServer::Options());
    }
};

TEST_F(ServerCopyFolderTest, AMissingServerFolderIsNamedInTheFailureBox)
{
    Use(a_);
    WriteTaskFile(a_.path, {L"shared"});
    ASSERT_TRUE(a_.doc->OnOpenDocument(a_.path));
    a_.file = a_.doc->current_file;
    a_.doc->file_infos[a_.file].inet = true;
    a_.doc->file_infos[a_.file].server = settings_.Descriptor(OwnServerFields(ftp_, L"no-such-folder"));

    ASSERT_TRUE(Save(a_));
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(a_.transfer->last_status, kTransferRemoteCreateFailed);
    EXPECT_EQ(a_.transfer->last_detail_code, 12003);
    EXPECT_TRUE(a_.transfer->last_folder_refused);
    EXPECT_EQ(host_.boxes[0].text, L"インターネット同期に失敗しました (状況コード -996-12003)\n"
                                   L"同期先のフォルダがサーバー上にありません。\n"
                                   L"FTPサーバ設定の「ホストフォルダ」を確かめるか、サーバー上にそのフォルダを作成"
                                   L"してください。");
    EXPECT_EQ(host_.boxes[0].text.find(L"FTPサーバのログ"), std::wstring::npos);

    // Made on the server, the folder takes the next save's copy.
    ASSERT_EQ(mkdir((ftp_.root() + "/no-such-folder").c_str(), 0700), 0);
    host_.boxes.clear();
    Add(a_, L"more");
    ASSERT_TRUE(Save(a_));
    EXPECT_TRUE(host_.boxes.empty());
    EXPECT_EQ(a_.transfer->last_status, kTransferDone);
    EXPECT_FALSE(a_.transfer->last_folder_refused);
}

// A failed upload is shown in the failure box, except while the frame saves
// on idle; the save itself succeeds.
TEST_F(ServerCopyTransferTest, FailedUploadShowsTheBoxUnlessAutoSaving)
{
    DescriptorFields fields = OwnServerFields(ftp_);
    fields.password = L"wrong";
    Use(a_);
    WriteTaskFile(a_.path, {L"shared"});
    ASSERT_TRUE(a_.doc->OnOpenDocument(a_.path));
    a_.file = a_.doc->current_file;
    a_.doc->file_infos[a_.file].inet = true;
    a_.doc->file_infos[a_.file].server = settings_.Descriptor(fields);

    ASSERT_TRUE(Save(a_));
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].caption, L"Vorn.5 Internet Sync - plan");
    EXPECT_EQ(host_.boxes[0].text.rfind(L"インターネット同期に失敗しました (状況コード ", 0), 0u);
    EXPECT_EQ(host_.boxes[0].icon, MsgIcon::Error);
    EXPECT_EQ(host_.boxes[0].text, ServerCopyTransfer::FailureText(a_.transfer->last_status,
                                                                    a_.transfer->last_detail_code));
    EXPECT_NE(a_.transfer->last_status, kTransferDone);
    EXPECT_GE(host_.splash_hides, 1);

    host_.auto_saving = true;
    Add(a_, L"more");
    ASSERT_TRUE(Save(a_));
    EXPECT_EQ(host_.boxes.size(), 1u);
    const std::vector<JobRow> rows = Jobs();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().direction, kJobUpload);
    EXPECT_EQ(rows.back().state, kJobFailed);
}

// Offline, the delayed sync's prepared download job ends as cancelled and no
// job is made.
TEST_F(ServerCopyTransferTest, OfflineSaveCancelsThePreparedJob)
{
    Use(a_);
    WriteTaskFile(a_.path, {L"shared"});
    ASSERT_TRUE(a_.doc->OnOpenDocument(a_.path));
    a_.file = a_.doc->current_file;
    a_.doc->file_infos[a_.file].inet = true;
    a_.doc->file_infos[a_.file].server = settings_.Descriptor(OwnServerFields(ftp_));
    auto prepared = std::make_shared<CJobInfoEx>();
    prepared->Reset(L"plan", kJobCategorySync, kJobDownload, a_.doc->file_infos[a_.file].id);
    queue_.AddOrder(*prepared);
    a_.doc->sync_download_job = prepared;
    host_.connected = false;

    ASSERT_TRUE(Save(a_));
    a_.doc->sync_download_job.reset();
    const std::vector<JobRow> rows = Jobs();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].state, kJobCanceled);
    EXPECT_TRUE(RemoteCopy().empty());
}


// ---- an order the user made ------------------------------------------------------

// The list's order commands as the view runs them on the document.
enum class OrderCommand { MoveUp, MoveDown, Drag, SortByName, SortReverse, Reverse };

// The top-level tasks of every order story, in the order they are written.
const std::vector<std::wstring> kOrderTasks = {L"タスク乙", L"タスク甲", L"タスク丁", L"タスク丙"};

class SyncedOrderTest : public ServerCopyTransferTest {
protected:
    // A makes a synchronised file of kOrderTasks at `path` and saves it:
    // the first upload.
    void Synchronise(Machine& m, const std::wstring& path)
    {
        Use(m);
        ASSERT_FALSE(IsNullGuid(WriteTaskFile(path, kOrderTasks).id));
        m.path = path;
        ASSERT_TRUE(m.doc->OnOpenDocument(path));
        m.file = m.doc->current_file;
        OpenFileInfo& record = m.doc->file_infos[m.file];
        record.inet = true;
        record.server = settings_.Descriptor(OwnServerFields(ftp_));
        ASSERT_TRUE(Save(m));
    }
    // Restart, and the start's delayed sync of the file runs (a download
    // and merge of the server copy, no upload).
    void RestartWithStartupSync(Machine& m)
    {
        app_.GetProfile().SetString(L"File", L"AutoSync", L"true");
        host_.main_window = true;
        Restart(m);
        ASSERT_EQ(m.doc->delayed_sync_queue.size(), 1u);
        clock_.Advance(3000);
        m.doc->OnIdle();
        ASSERT_TRUE(m.doc->delayed_sync_queue.empty());
        host_.main_window = false;
        app_.GetProfile().SetString(L"File", L"AutoSync", L"false");
    }
    // The user's command on the file's top-level tasks; it changes their
    // order and is committed.
    void Reorder(Machine& m, OrderCommand command)
    {
        Use(m);
        clock_.Advance(1000);
        CVornDoc& doc = *m.doc;
        auto task = [&](const wchar_t* name) {
            CTask* found = Find(m, name);
            EXPECT_NE(found, nullptr) << Utf8FromWide(name);
            return found;
        };
        bool changed = false;
        switch (command) {
        case OrderCommand::MoveUp: changed = doc.MoveTask(task(L"タスク乙"), -1, task(L"タスク甲")); break;
        case OrderCommand::MoveDown: changed = doc.MoveTask(task(L"タスク甲"), 1, task(L"タスク乙")); break;
        case OrderCommand::Drag: changed = doc.MoveTask(task(L"タスク乙"), -1, task(L"タスク丙")); break;
        case OrderCommand::SortByName:
        case OrderCommand::SortReverse:
            doc.ClearSelection();
            doc.SelectTask(m.file);
            doc.NoteTaskChange(m.file);
            changed = doc.SortTask(CVornDoc::SortScope::All(), command == OrderCommand::SortByName
                                                                   ? CVornDoc::kSortByName
                                                                   : CVornDoc::kSortReverse);
            break;
        case OrderCommand::Reverse:
            doc.ClearSelection();
            for (const TaskPtr& child : m.file->children)
                doc.SelectTask(child.get());
            doc.NoteTaskChange(m.file);
            changed = doc.ReverseEx();
            break;
        }
        ASSERT_TRUE(changed);
        ASSERT_TRUE(doc.CommitTaskChange());
    }
    static std::vector<std::wstring> Order(const CTask* file)
    {
        std::vector<std::wstring> names;
        for (const TaskPtr& child : file->children)
            names.push_back(child->name);
        return names;
    }
    // The order of the tasks in the machine's file on disk.
    static std::vector<std::wstring> DiskOrder(const Machine& m)
    {
        CTaskFile onDisk;
        EXPECT_TRUE(ReadTaskFile(m.path, onDisk)) << Utf8FromWide(m.path);
        return onDisk.root ? Order(onDisk.root.get()) : std::vector<std::wstring>{};
    }
    static std::string Text(const std::vector<std::wstring>& names)
    {
        std::string text;
        for (const std::wstring& name : names)
            text += (text.empty() ? "" : ",") + Utf8FromWide(name);
        return text;
    }
};

// Each order command on a synchronised file that nobody else saved: the
// save keeps the order in the list, writes it to the file and uploads it,
// and the next start reads it. The same when the command follows a start
// (the server copy then is the last run's upload), with or without the
// start's own sync of the file, and when the order first reached the file
// alone (as at the end of the session) and the server copy follows, also
// after a restart.
TEST_F(SyncedOrderTest, AnOrderMadeHereIsSavedAndUploadedAsMade)
{
    enum class Before { Nothing, Restart, StartupSync, DiskOnly, RestartDiskOnly };
    struct Case {
        const char* name;
        OrderCommand command;
        std::vector<std::wstring> expected;
    } const cases[] = {
        {"move up", OrderCommand::MoveUp, {L"タスク甲", L"タスク乙", L"タスク丁", L"タスク丙"}},
        {"move down", OrderCommand::MoveDown, {L"タスク甲", L"タスク乙", L"タスク丁", L"タスク丙"}},
        {"drag to the top", OrderCommand::Drag, {L"タスク丙", L"タスク乙", L"タスク甲", L"タスク丁"}},
        {"sort by name", OrderCommand::SortByName, {L"タスク丁", L"タスク丙", L"タスク乙", L"タスク甲"}},
        {"sort reversed", OrderCommand::SortReverse, {L"タスク丙", L"タスク丁", L"タスク甲", L"タスク乙"}},
        {"reverse the selected", OrderCommand::Reverse, {L"タスク丙", L"タスク丁", L"タスク甲", L"タスク乙"}},
    };
    const struct {
        const char* name;
        Before before;
    } starts[] = {{"in the run of the first upload", Before::Nothing},
                  {"after a restart", Before::Restart},
                  {"after a restart that synced the file", Before::StartupSync},
                  {"written to the file alone first", Before::DiskOnly},
                  {"after a restart, written to the file alone first", Before::RestartDiskOnly}};
    app_.GetProfile().SetString(L"File", L"AutoSync", L"false");
    int n = 0;
    for (const auto& start : starts) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + start.name);
            ASSERT_NO_FATAL_FAILURE(Synchronise(a_, a_.documents.wfile("plan" + std::to_string(++n) + ".xhc5")));
            ASSERT_EQ(Order(a_.file), kOrderTasks);
            if (start.before == Before::Restart || start.before == Before::RestartDiskOnly) {
                ASSERT_NO_FATAL_FAILURE(Restart(a_));
            } else if (start.before == Before::StartupSync) {
                ASSERT_NO_FATAL_FAILURE(RestartWithStartupSync(a_));
            }
            ASSERT_NO_FATAL_FAILURE(Reorder(a_, c.command));
            ASSERT_EQ(Text(Order(a_.file)), Text(c.expected));
            if (start.before == Before::DiskOnly || start.before == Before::RestartDiskOnly) {
                a_.doc->local_save_only = true;
                ASSERT_TRUE(Save(a_));
                a_.doc->local_save_only = false;
            }

            ASSERT_TRUE(Save(a_));
            EXPECT_EQ(Text(Order(a_.file)), Text(c.expected)) << "the list after the save";
            EXPECT_EQ(Text(DiskOrder(a_)), Text(c.expected)) << "the file";
            EXPECT_EQ(Text(ServerCopyOrder(a_)), Text(c.expected)) << "the server copy";
            ASSERT_NO_FATAL_FAILURE(Restart(a_));
            EXPECT_EQ(Text(Order(a_.file)), Text(c.expected)) << "the next start";
            // A save after the start changes nothing.
            ASSERT_TRUE(Save(a_));
            EXPECT_EQ(Text(ServerCopyOrder(a_)), Text(c.expected)) << "the server copy after the next save";
        }
    }
    EXPECT_TRUE(host_.boxes.empty()) << (host_.boxes.empty() ? "" : Utf8FromWide(host_.boxes[0].text));
}

// Two computers share the file: A changes the order and saves first, B
// renames a task and saves after. A's order and B's name both stay, on both
// machines, in both files and on the server.
TEST_F(SyncedOrderTest, AnOrderSavedBeforeAnotherMachinesEditKeepsBoth)
{
    ASSERT_NO_FATAL_FAILURE(Synchronise(a_, a_.path));
    ASSERT_TRUE(CopyFile(a_.path, b_.path));
    Open(b_);
    ASSERT_NO_FATAL_FAILURE(Reorder(a_, OrderCommand::MoveUp));
    ASSERT_NO_FATAL_FAILURE(Rename(b_, L"タスク丁", L"タスク丁改"));

    ASSERT_TRUE(Save(a_));
    ASSERT_TRUE(Save(b_));
    ASSERT_TRUE(Save(a_));
    const std::string expected = "タスク甲,タスク乙,タスク丁改,タスク丙";
    EXPECT_EQ(Text(Order(a_.file)), expected);
    EXPECT_EQ(Text(DiskOrder(a_)), expected);
    EXPECT_EQ(Text(Order(b_.file)), expected);
    EXPECT_EQ(Text(DiskOrder(b_)), expected);
    EXPECT_EQ(Text(ServerCopyOrder(a_)), expected);
    EXPECT_TRUE(host_.boxes.empty()) << (host_.boxes.empty() ? "" : Utf8FromWide(host_.boxes[0].text));
}

// B saved in between. A's move, unsaved or saved to A's file alone, stays
// when B did not change the order of the same tasks (B's rename stays too),
// also when A's program started again on the file before the move;
// B's order comes in where A did not change it; where both changed it,
// each its own way, B's order stays and the word after A's save names the
// order. Whatever order the merge leaves, A's list shows what A's file and
// the server copy hold, and the windows hear of it.
TEST_F(SyncedOrderTest, ASaveInBetweenKeepsAMoveUnlessTheOtherSideChangedThatOrder)
{
    enum class Change { Nothing, Rename, Move };
    struct Case {
        const char* name;
        Change a;              // A's change before B's save
        bool aSavedLocally;    // A's move reached A's file alone first
        Change b;              // B's change, saved and uploaded
        std::string expected;
        bool told;             // the word after A's save names the order
        bool aRestarted = false; // A's program starts again before A's change
    } const cases[] = {
        {"A moved, B renamed a task", Change::Move, false, Change::Rename, "タスク甲,タスク乙,タスク丁改,タスク丙", false},
        {"A moved and saved locally, B renamed a task", Change::Move, true, Change::Rename,
         "タスク甲,タスク乙,タスク丁改,タスク丙", false},
        {"A renamed, B moved a task", Change::Rename, false, Change::Move, "タスク丙,タスク乙,タスク甲,タスク丁改",
         false},
        {"both moved, each its own way", Change::Move, false, Change::Move, "タスク丙,タスク乙,タスク甲,タスク丁", true},
        {"A started again and moved, B renamed a task", Change::Move, false, Change::Rename,
         "タスク甲,タスク乙,タスク丁改,タスク丙", false, true},
        {"A started again, moved and saved locally, B renamed a task", Change::Move, true, Change::Rename,
         "タスク甲,タスク乙,タスク丁改,タスク丙", false, true},
        {"A started again and renamed, B moved a task", Change::Rename, false, Change::Move,
         "タスク丙,タスク乙,タスク甲,タスク丁改", false, true},
        {"A started again, both moved, each its own way", Change::Move, false, Change::Move,
         "タスク丙,タスク乙,タスク甲,タスク丁", true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        a_.path = a_.documents.wfile("plan" + std::to_string(n) + ".xhc5");
        b_.path = b_.documents.wfile("plan" + std::to_string(n) + ".xhc5");
        ASSERT_NO_FATAL_FAILURE(Synchronise(a_, a_.path));
        ASSERT_TRUE(CopyFile(a_.path, b_.path));
        Open(b_);
        if (c.aRestarted) {
            ASSERT_NO_FATAL_FAILURE(Restart(a_));
        }
        if (c.b == Change::Rename)
            ASSERT_NO_FATAL_FAILURE(Rename(b_, L"タスク丁", L"タスク丁改"));
        else
            ASSERT_NO_FATAL_FAILURE(Reorder(b_, OrderCommand::Drag));
        if (c.a == Change::Rename)
            ASSERT_NO_FATAL_FAILURE(Rename(a_, L"タスク丁", L"タスク丁改"));
        else
            ASSERT_NO_FATAL_FAILURE(Reorder(a_, OrderCommand::MoveUp));
        if (c.aSavedLocally) {
            a_.doc->local_save_only = true;
            ASSERT_TRUE(Save(a_));
            a_.doc->local_save_only = false;
        }
        ASSERT_TRUE(Save(b_));

        host_.main_window = true;
        host_.notices.clear();
        host_.boxes.clear();
        ASSERT_TRUE(Save(a_));
        host_.main_window = false;
        EXPECT_EQ(Text(Order(a_.file)), c.expected) << "the list";
        EXPECT_EQ(Text(DiskOrder(a_)), c.expected) << "A's file";
        EXPECT_EQ(Text(ServerCopyOrder(a_)), c.expected) << "the server copy";
        const bool heard = std::any_of(host_.notices.begin(), host_.notices.end(),
                                       [](const auto& notice) { return notice.kind == DocChangeKind::Tasks; });
        EXPECT_TRUE(heard) << "the windows hear of the merged tasks";
        const std::wstring title = GetPathTitle(a_.path);
        const bool told = std::any_of(host_.boxes.begin(), host_.boxes.end(), [&](const auto& box) {
            return box.text.find(title + L" の並び順：ほかの場所の変更を残しました") != std::wstring::npos;
        });
        EXPECT_EQ(told, c.told) << (host_.boxes.empty() ? "no box" : Utf8FromWide(host_.boxes[0].text));
        ASSERT_TRUE(Save(b_));
        EXPECT_EQ(Text(Order(b_.file)), c.expected) << "B";
    }
}

// A's order reached A's file at the end of a session whose upload was cut
// off, or another program on A's folder wrote its order into the file
// without an upload; A's program starts again on the file and saves. The
// server copy is still the one A last uploaded: the order in the file
// stays, in the list, the file and the server copy. An order another
// computer uploaded after A's last upload is still taken.
TEST_F(SyncedOrderTest, AnOrderOnlyTheFileHoldsOutlastsARestart)
{
    enum class Step {
        AMovesAndWritesTheFileOnly, // A's move, written at the end with the upload cut off
        FolderProgramSorts,         // another program on A's folder sorts by name and writes the file
        ARestarts,
        OtherComputerDrags,         // another computer moves a task and uploads its copy
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::string expected;
        bool told = false; // the word after A's save names the order
    } const cases[] = {
        {"A's move, upload cut off, restart", {Step::AMovesAndWritesTheFileOnly, Step::ARestarts},
         "タスク甲,タスク乙,タスク丁,タスク丙"},
        {"A's move cut off, restart, two restarts",
         {Step::AMovesAndWritesTheFileOnly, Step::ARestarts, Step::ARestarts}, "タスク甲,タスク乙,タスク丁,タスク丙"},
        {"the folder's program sorts, restart", {Step::FolderProgramSorts, Step::ARestarts},
         "タスク丁,タスク丙,タスク乙,タスク甲"},
        {"A's move cut off, the folder's program sorts, restart",
         {Step::AMovesAndWritesTheFileOnly, Step::FolderProgramSorts, Step::ARestarts},
         "タスク丁,タスク丙,タスク乙,タスク甲"},
        {"A's move cut off, restart, the folder's program sorts",
         {Step::AMovesAndWritesTheFileOnly, Step::ARestarts, Step::FolderProgramSorts},
         "タスク丁,タスク丙,タスク乙,タスク甲"},
        {"restart, another computer's move", {Step::ARestarts, Step::OtherComputerDrags},
         "タスク丙,タスク乙,タスク甲,タスク丁"},
        {"another computer's move, restart", {Step::OtherComputerDrags, Step::ARestarts},
         "タスク丙,タスク乙,タスク甲,タスク丁"},
        {"the folder's program sorts, restart, another computer's move",
         {Step::FolderProgramSorts, Step::ARestarts, Step::OtherComputerDrags}, "タスク丙,タスク乙,タスク甲,タスク丁",
         true},
        {"A's move cut off, restart, another computer's move",
         {Step::AMovesAndWritesTheFileOnly, Step::ARestarts, Step::OtherComputerDrags},
         "タスク丙,タスク乙,タスク甲,タスク丁", true},
    };
    app_.GetProfile().SetString(L"File", L"AutoSync", L"false");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "restart" + std::to_string(++n) + ".xhc5";
        ASSERT_NO_FATAL_FAILURE(Synchronise(a_, a_.documents.wfile(name)));
        // Another computer with a copy of the file, and a program of
        // another user on A's folder, which writes A's file without an
        // upload.
        Machine& other = b_;
        other.path = other.documents.wfile(name);
        ASSERT_TRUE(CopyFile(a_.path, other.path));
        ASSERT_NO_FATAL_FAILURE(Open(other));
        std::unique_ptr<CVornDoc> folderDoc;
        for (const Step step : c.steps) {
            switch (step) {
            case Step::AMovesAndWritesTheFileOnly:
                ASSERT_NO_FATAL_FAILURE(Reorder(a_, OrderCommand::MoveUp));
                a_.doc->local_save_only = true;
                ASSERT_TRUE(Save(a_));
                a_.doc->local_save_only = false;
                break;
            case Step::FolderProgramSorts: {
                Machine folder;
                folder.path = a_.path;
                folder.doc = std::make_unique<CVornDoc>();
                ASSERT_NO_FATAL_FAILURE(Open(folder));
                ASSERT_NO_FATAL_FAILURE(Reorder(folder, OrderCommand::SortByName));
                folder.doc->local_save_only = true;
                ASSERT_TRUE(Save(folder));
                folder.doc.reset();
                break;
            }
            case Step::ARestarts:
                ASSERT_NO_FATAL_FAILURE(Restart(a_));
                break;
            case Step::OtherComputerDrags:
                ASSERT_NO_FATAL_FAILURE(Reorder(other, OrderCommand::Drag));
                ASSERT_TRUE(Save(other));
                break;
            }
        }

        host_.main_window = true;
        host_.boxes.clear();
        ASSERT_TRUE(Save(a_));
        host_.main_window = false;
        EXPECT_EQ(Text(Order(a_.file)), c.expected) << "the list";
        EXPECT_EQ(Text(DiskOrder(a_)), c.expected) << "A's file";
        EXPECT_EQ(Text(ServerCopyOrder(a_)), c.expected) << "the server copy";
        const std::wstring title = GetPathTitle(a_.path);
        const bool told = std::any_of(host_.boxes.begin(), host_.boxes.end(), [&](const auto& box) {
            return box.text.find(title + L" の並び順：ほかの場所の変更を残しました") != std::wstring::npos;
        });
        EXPECT_EQ(told, c.told) << (host_.boxes.empty() ? "no box" : Utf8FromWide(host_.boxes[0].text));
        // The other computer's next save takes the same order.
        ASSERT_TRUE(Save(other));
        EXPECT_EQ(Text(Order(other.file)), c.expected) << "the other computer";
        host_.boxes.clear();
    }
}

// A's rename is uploaded; then A's file is replaced by another computer's
// copy that was saved later but never took A's upload (copied over by hand
// or by a folder tool). After a restart, A's save merges the server copy
// first: the rename stays in A's list, A's file and the server copy.
TEST_F(SyncedOrderTest, AFileReplacedByACopyThatNeverTookTheUploadKeepsTheServersChanges)
{
    app_.GetProfile().SetString(L"File", L"AutoSync", L"false");
    ASSERT_NO_FATAL_FAILURE(Synchronise(a_, a_.documents.wfile("replaced.xhc5")));
    Machine& other = b_;
    other.path = other.documents.wfile("replaced.xhc5");
    ASSERT_TRUE(CopyFile(a_.path, other.path));
    ASSERT_NO_FATAL_FAILURE(Open(other));

    ASSERT_NO_FATAL_FAILURE(Rename(a_, L"タスク甲", L"タスク甲改"));
    ASSERT_TRUE(Save(a_));
    ASSERT_NO_FATAL_FAILURE(Rename(other, L"タスク丙", L"タスク丙改"));
    other.doc->local_save_only = true;
    ASSERT_TRUE(Save(other));
    other.doc->local_save_only = false;
    ASSERT_TRUE(CopyFile(other.path, a_.path));

    ASSERT_NO_FATAL_FAILURE(Restart(a_));
    ASSERT_TRUE(Save(a_));
    for (const wchar_t* name : {L"タスク甲改", L"タスク丙改"}) {
        SCOPED_TRACE(Utf8FromWide(name));
        EXPECT_NE(Find(a_, name), nullptr) << "A's list";
        const std::vector<std::wstring> disk = DiskOrder(a_);
        EXPECT_NE(std::find(disk.begin(), disk.end(), name), disk.end()) << "A's file";
        const std::vector<std::wstring> server = ServerCopyOrder(a_);
        EXPECT_NE(std::find(server.begin(), server.end(), name), server.end()) << "the server copy";
    }
}

} // namespace
