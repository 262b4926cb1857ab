// The list of pending attachment uploads: kept in the settings folder, read
// back by the next program, its owner's alone, gone once nothing is
// pending; and an upload a kill cut off goes up after the next start.
#include "document/PendingUploads.h"

#include "document/HeldServerCopies.h"
#include "document/VornDoc.h"
#include "foundation/app/AppFolders.h"
#include "foundation/base/Guid.h"
#include "foundation/text/Unicode.h"
#include "sync/AttachmentFileThread.h"
#include "sync/AttachmentServer.h"
#include "sync/JobQueue.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/document/KeptFileCasesSupport.h"
#include "tests/document/TaskFileWriting.h"
#include "tests/sync/ServerCopySupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace testsupport;

std::string ListPath(const TempDir& settings)
{
    return settings.file(Utf8FromWide(PendingUploads::kFileName));
}

TEST(PendingUploads, TheListIsReadBackByTheNextProgramAndGoesWhenEmpty)
{
    TempDir settings;
    folders::SetSettingsFolder(settings.Wide());
    const GUID first = NewRandomGuid();
    const GUID second = NewRandomGuid();
    {
        PendingUploads list;
        EXPECT_TRUE(list.Empty());
        list.Queued(L"/home/u/plan.xhc5", first, 7);
        list.Queued(L"/home/u/他の計画.xhc5", second, 8);
        ASSERT_TRUE(list.Persist());
    }
    struct stat st {};
    ASSERT_EQ(::stat(ListPath(settings).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the list names the user's files";
    {
        // The next program knows both, with no job of its own yet.
        PendingUploads list;
        ASSERT_EQ(list.Entries().size(), 2u);
        for (const PendingUploads::Entry& entry : list.Entries()) {
            EXPECT_EQ(entry.job, 0);
            EXPECT_FALSE(entry.tried);
            EXPECT_EQ(entry.file, entry.id == first ? L"/home/u/plan.xhc5" : L"/home/u/他の計画.xhc5");
        }
        list.Forget(L"/home/u/plan.xhc5", first);
        ASSERT_TRUE(list.Persist());
    }
    {
        PendingUploads list;
        ASSERT_EQ(list.Entries().size(), 1u);
        EXPECT_EQ(list.Entries()[0].id, second);
        list.Forget(L"/home/u/他の計画.xhc5", second);
        ASSERT_TRUE(list.Persist());
    }
    EXPECT_FALSE(Exists(ListPath(settings))) << "nothing pending, no list";
    folders::Reset();
}

// Older versions read the list: its bytes stay as they are, an upload a
// section in the order queued, the path escaped as INI text.
TEST(PendingUploads, TheListIsWrittenInItsKnownBytes)
{
    TempDir settings;
    folders::SetSettingsFolder(settings.Wide());
    {
        PendingUploads list;
        list.Queued(L"/home/u/plan.xhc5", GuidFromText(L"0a1b2c3d-4e5f-4061-8273-94a5b6c7d8e9"), 7);
        list.Queued(L"/home/u/他の計画;2=b.xhc5", GuidFromText(L"bbbbbbbb-cccc-4ddd-8eee-ffffffffffff"), 8);
        ASSERT_TRUE(list.Persist());
    }
    EXPECT_EQ(ReadFile(ListPath(settings)), "[000001]\n"
                                            "file=/home/u/plan.xhc5\n"
                                            "id=0a1b2c3d-4e5f-4061-8273-94a5b6c7d8e9\n"
                                            "[000002]\n"
                                            "file=/home/u/他の計画\\s2\\eb.xhc5\n"
                                            "id=bbbbbbbb-cccc-4ddd-8eee-ffffffffffff\n");
    folders::Reset();
}

TEST(PendingUploads, LinesThatAreNoEntryAreLeftOut)
{
    TempDir settings;
    folders::SetSettingsFolder(settings.Wide());
    const std::string good = Utf8FromWide(GuidToWString(NewRandomGuid()));
    WriteFile(ListPath(settings), "[" + good + "]\nfile=/home/u/plan.xhc5\n[not-an-id]\nfile=/home/u/a.xhc5\n[" +
                                      Utf8FromWide(GuidToWString(NewRandomGuid())) + "]\nfile=relative.xhc5\n[" +
                                      Utf8FromWide(GuidToWString(NewRandomGuid())) + "]\n");
    PendingUploads list;
    ASSERT_EQ(list.Entries().size(), 1u);
    EXPECT_EQ(Utf8FromWide(GuidToWString(list.Entries()[0].id)), good);
    folders::Reset();
}

// A file and its copy saved under another name hold the same attachment:
// each file's upload is its own, kept and forgotten apart, also by the
// next program.
TEST(PendingUploads, TwoFilesThatShareAnAttachmentEachKeepTheirUpload)
{
    TempDir settings;
    folders::SetSettingsFolder(settings.Wide());
    const GUID shared = NewRandomGuid();
    const std::wstring plan = L"/home/u/plan.xhc5";
    const std::wstring copy = L"/home/u/plan-copy.xhc5";
    {
        PendingUploads list;
        list.Queued(plan, shared, 7);
        list.Queued(copy, shared, 8);
        ASSERT_EQ(list.Entries().size(), 2u) << "the copy's upload replaced the plan's";
        list.Queued(copy, shared, 9);
        ASSERT_EQ(list.Entries().size(), 2u) << "a second job of the copy's upload is no second entry";
        ASSERT_TRUE(list.Persist());
    }
    {
        PendingUploads list;
        ASSERT_EQ(list.Entries().size(), 2u);
        std::vector<std::wstring> files;
        for (const PendingUploads::Entry& entry : list.Entries()) {
            EXPECT_EQ(entry.id, shared);
            files.push_back(entry.file);
        }
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::wstring>{copy, plan}));
        // The plan's upload ended well: the copy's is still due.
        list.Forget(plan, shared);
        ASSERT_TRUE(list.Persist());
    }
    {
        PendingUploads list;
        ASSERT_EQ(list.Entries().size(), 1u);
        EXPECT_EQ(list.Entries()[0].file, copy);
        EXPECT_EQ(list.Entries()[0].id, shared);
    }
    folders::Reset();
}

// A listing due after an upload is read back beside the uploads, not
// started yet, and goes once it was taken in; a list holding only it stays
// on disk. A version that knows no listings reads none of it as an upload.
TEST(PendingUploads, AListingDueIsReadBackUntilItWasTakenIn)
{
    TempDir settings;
    folders::SetSettingsFolder(settings.Wide());
    const GUID id = NewRandomGuid();
    {
        PendingUploads list;
        list.Queued(L"/home/u/plan.xhc5", id, 7);
        list.ListingDue(L"/home/u/他の計画.xhc5", true);
        list.ListingDue(L"/home/u/他の計画.xhc5", false);
        ASSERT_EQ(list.Listings().size(), 1u) << "a second due listing of the file is no second one";
        EXPECT_TRUE(list.Listings()[0].started);
        ASSERT_TRUE(list.Persist());
    }
    {
        PendingUploads list;
        ASSERT_EQ(list.Entries().size(), 1u) << "the listing read as an upload";
        ASSERT_EQ(list.Listings().size(), 1u);
        EXPECT_EQ(list.Listings()[0].file, L"/home/u/他の計画.xhc5");
        EXPECT_FALSE(list.Listings()[0].started) << "started by the program before";
        list.Forget(L"/home/u/plan.xhc5", id);
        ASSERT_TRUE(list.Persist());
    }
    ASSERT_TRUE(Exists(ListPath(settings))) << "the due listing went with the last upload";
    {
        PendingUploads list;
        EXPECT_FALSE(list.Empty());
        list.Listed(L"/home/u/他の計画.xhc5");
        EXPECT_TRUE(list.Empty());
        ASSERT_TRUE(list.Persist());
    }
    EXPECT_FALSE(Exists(ListPath(settings))) << "nothing pending, no list";
    folders::Reset();
}

// An earlier version named each entry by its attachment's id alone: such a
// list still reads, and the next write keeps its entries.
TEST(PendingUploads, AListAnEarlierVersionWroteIsRead)
{
    TempDir settings;
    folders::SetSettingsFolder(settings.Wide());
    const GUID first = NewRandomGuid();
    const GUID second = NewRandomGuid();
    WriteFile(ListPath(settings), "[" + Utf8FromWide(GuidToWString(first)) + "]\nfile=/home/u/plan.xhc5\n[" +
                                      Utf8FromWide(GuidToWString(second)) + "]\nfile=/home/u/他の計画.xhc5\n");
    {
        PendingUploads list;
        ASSERT_EQ(list.Entries().size(), 2u);
        for (const PendingUploads::Entry& entry : list.Entries())
            EXPECT_EQ(entry.file, entry.id == first ? L"/home/u/plan.xhc5" : L"/home/u/他の計画.xhc5");
        list.Queued(L"/home/u/plan.xhc5", first, 3);
        EXPECT_EQ(list.Entries().size(), 2u) << "the upload read is the one queued again";
        list.Queued(L"/home/u/new.xhc5", first, 4);
        ASSERT_TRUE(list.Persist());
    }
    PendingUploads list;
    ASSERT_EQ(list.Entries().size(), 3u);
    int firsts = 0;
    for (const PendingUploads::Entry& entry : list.Entries())
        firsts += entry.id == first ? 1 : 0;
    EXPECT_EQ(firsts, 2);
    folders::Reset();
}

// A synchronised task file written at the path with the record's ids and
// server; the record as written (its save moment).
OpenFileInfo WriteSyncedPlanFile(const std::wstring& path, OpenFileInfo record)
{
    OpenFileInfo written;
    EXPECT_TRUE(WriteTaskFileWithRecord(path, record, {L"資料"}, &written));
    return written;
}

// What a program that ends with them leaves for a synchronised plan written
// at the path: its server copy kept, an upload of the attachment and the
// listing after it pending.
void LeavePending(HeldServerCopies& held, PendingUploads& pending, const std::wstring& path,
                  const OpenFileInfo& record, const GUID& attachment)
{
    OpenFileInfo kept = WriteSyncedPlanFile(path, record);
    kept.held_server_copy = Sha1Digest{};
    kept.held_server_orders = std::make_shared<const FolderOrders>();
    held.Keep(path, kept);
    pending.Queued(path, attachment, 7);
    pending.ListingDue(path, true);
}

// The entries of the file in the list as the next program reads it: its
// uploads' attachments and whether its listing is due.
std::pair<std::vector<GUID>, bool> PendingOfFile(const std::wstring& file)
{
    PendingUploads list;
    std::pair<std::vector<GUID>, bool> pending;
    for (const PendingUploads::Entry& entry : list.Entries())
        if (entry.file == file)
            pending.first.push_back(entry.id);
    for (const PendingUploads::Listing& listing : list.Listings())
        pending.second = pending.second || listing.file == file;
    return pending;
}

// A program ends with an upload and the listing after its server copy's
// upload pending for a synchronised plan and for another file, the copies
// kept. The next program never opens the plan (or, in the second round,
// opens it): its look at the attachment jobs judges the file at the plan's
// path, and the next write of the list leaves the plan's entries out when
// that file has another id than the server copy kept for the path, or is
// no longer synchronised. A backup put back (still the file) and a missing
// file prove nothing; the other file's entries stay.
class PendingUploadsJudgeTest : public VornDocTest {
protected:
    CJobQueue queue_;
};

TEST_F(PendingUploadsJudgeTest, EntriesTheFileAtTheirPathDisprovesGoAtTheNextWrite)
{
    const int64_t start = clock_.NowUnixMs();
    for (const bool opened : {false, true}) {
        for (const KeptFileCase& c : kKeptFileCases) {
            SCOPED_TRACE(std::string(c.name) + (opened ? ", opened" : ", never opened"));
            clock_.Set(start);
            TempDir docs;
            const std::wstring plan = docs.wfile("plan.xhc5");
            const std::wstring other = docs.wfile("other.xhc5");
            OpenFileInfo planRecord;
            planRecord.RenewIds(true);
            planRecord.inet = true;
            planRecord.server = L"descriptor";
            OpenFileInfo otherRecord = planRecord;
            otherRecord.RenewIds(true);
            otherRecord.inet = true;
            otherRecord.server = L"descriptor";
            const GUID planAttachment = NewRandomGuid();
            const GUID otherAttachment = NewRandomGuid();
            {
                HeldServerCopies held;
                PendingUploads pending;
                for (const auto& [path, record, attachment] : {std::tuple{plan, &planRecord, planAttachment},
                                                                   std::tuple{other, &otherRecord, otherAttachment}})
                    LeavePending(held, pending, path, *record, attachment);
                ASSERT_TRUE(held.Persist());
                ASSERT_TRUE(pending.Persist());
            }
            // What lies at the plan's path now.
            if (c.missing) {
                ASSERT_EQ(::unlink(NativePath(plan).c_str()), 0);
            } else {
                OpenFileInfo now = planRecord;
                if (c.otherId)
                    now.RenewIds(true);
                now.inet = c.inet;
                now.server = L"descriptor";
                clock_.Set(start + static_cast<int64_t>(c.savedLater * 86400000));
                WriteSyncedPlanFile(plan, now);
            }

            doc_ = std::make_unique<CVornDoc>();
            doc_->job_queue = &queue_;
            if (opened && !c.missing) {
                ASSERT_TRUE(doc_->OnOpenDocument(plan));
            }
            doc_->FollowAttachmentJobs();
            doc_.reset();

            const auto [planUploads, planListing] = PendingOfFile(plan);
            EXPECT_EQ(planUploads, c.pendingStale ? std::vector<GUID>{} : std::vector<GUID>{planAttachment})
                << "the plan's upload";
            EXPECT_EQ(planListing, !c.pendingStale) << "the plan's listing";
            const auto [otherUploads, otherListing] = PendingOfFile(other);
            EXPECT_EQ(otherUploads, std::vector<GUID>{otherAttachment}) << "another file's upload stays";
            EXPECT_TRUE(otherListing) << "another file's listing stays";
            doc_ = std::make_unique<CVornDoc>();
            for (const wchar_t* list : {PendingUploads::kFileName, HeldServerCopies::kFileName})
                ::unlink(settings_.file(Utf8FromWide(list)).c_str());
        }
    }
}

// A large plan that is not open is judged when it is opened, not on the
// way: reading it there would hold the window up each time another program
// saves it. Its entries stay until then.
TEST_F(PendingUploadsJudgeTest, ALargeFileIsJudgedWhenItIsOpened)
{
    TempDir docs;
    const std::wstring plan = docs.wfile("plan.xhc5");
    OpenFileInfo record;
    record.RenewIds(true);
    record.inet = true;
    record.server = L"descriptor";
    const GUID attachment = NewRandomGuid();
    {
        HeldServerCopies held;
        PendingUploads pending;
        LeavePending(held, pending, plan, record, attachment);
        ASSERT_TRUE(held.Persist());
        ASSERT_TRUE(pending.Persist());
    }
    // The plan, no longer synchronised, with many tasks.
    OpenFileInfo now = record;
    now.inet = false;
    ASSERT_TRUE(WriteTaskFileWithRecord(plan, now, std::vector<std::wstring>(30000, L"資料の整理と確認"), nullptr));
    struct stat st {};
    ASSERT_EQ(::stat(NativePath(plan).c_str(), &st), 0);
    ASSERT_GT(st.st_size, 2 << 20);

    doc_ = std::make_unique<CVornDoc>();
    doc_->job_queue = &queue_;
    doc_->FollowAttachmentJobs();
    doc_.reset();
    EXPECT_EQ(PendingOfFile(plan), (std::pair{std::vector<GUID>{attachment}, true})) << "not read on the way";

    doc_ = std::make_unique<CVornDoc>();
    doc_->job_queue = &queue_;
    ASSERT_TRUE(doc_->OnOpenDocument(plan));
    doc_->FollowAttachmentJobs();
    doc_.reset();
    EXPECT_EQ(PendingOfFile(plan), (std::pair{std::vector<GUID>{}, false})) << "judged once opened";
    doc_ = std::make_unique<CVornDoc>();
}

// A program attaches a file to a synchronised plan and saves it, which
// queues the attachment's upload, and is killed before any upload ran. The
// next program opens the plan: its first look at the attachment jobs
// queues the upload again, and the attachment reaches the server; the
// list is empty then.
class PendingUploadsKillTest : public VornDocTest {
protected:
    PendingUploadsKillTest() : noProxy_("ftp_proxy", std::nullopt), noAll_("all_proxy", std::nullopt) {}

    EnvOverride noProxy_, noAll_;
    ScopedServiceSettings service_;
    FtpTestServer ftp_;
    TempDir docs_;
};

TEST_F(PendingUploadsKillTest, AnUploadAKillCutOffGoesUpAfterTheNextStart)
{
    ASSERT_TRUE(ftp_.Start({})) << ftp_.error();
    const std::wstring path = docs_.wfile("plan.xhc5");
    ASSERT_FALSE(IsNullGuid(WriteTaskFile(path, {L"資料"}).id));
    ASSERT_TRUE(doc_->OnOpenDocument(path));
    CTask* file = doc_->FindFileByPath(path);
    ASSERT_NE(file, nullptr);
    doc_->file_infos[file].inet = true;
    doc_->file_infos[file].server = service_.Descriptor(OwnServerFields(ftp_));
    ASSERT_TRUE(doc_->SaveDocument(file, L""));
    doc_.reset();

    // The program that is killed.
    WriteFile(docs_.file("report.txt"), "the report\n");
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    std::vector<std::string> args = {VORN_SAVE_WORKER, "attach", NativePath(path), Utf8FromWide(settings_.Wide()),
                                     docs_.file("report.txt"), std::to_string(pipeFds[1])};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    ::close(pipeFds[1]);
    char byte = 0;
    const bool saved = ::read(pipeFds[0], &byte, 1) == 1;
    ::close(pipeFds[0]);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(saved) << "the second program did not save (exit " << WEXITSTATUS(status) << ")";
    ASSERT_TRUE(Exists(ListPath(settings_))) << "no list of pending uploads outlasted the kill";

    // The next start, on the clock the second program saved by.
    clock_.Set(std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count());
    ::mkdir(docs_.file("OneTime").c_str(), 0700);
    folders::SetOneTimeFolder(docs_.wfile("OneTime") + L"/");
    host_.connected = true;
    app_.GetProfile().SetString(L"System", L"InternetAccess", L"true");
    TestWorker worker;
    ASSERT_TRUE(worker.started());
    CJobQueue queue;
    DescriptorServerSource servers;
    CAttachmentFileThread thread(&queue, &worker.get(), &servers);
    ASSERT_TRUE(thread.Start());
    doc_ = std::make_unique<CVornDoc>();
    doc_->job_queue = &queue;
    ASSERT_TRUE(doc_->OnOpenDocument(path)) << (host_.boxes.empty() ? "" : Utf8FromWide(host_.boxes.back().text));
    file = doc_->FindFileByPath(path);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->children.size(), 1u);
    ASSERT_EQ(file->children.front()->attachments.size(), 1u);
    const AttachmentInfo attachment = file->children.front()->attachments.front();
    const std::string remote =
        ftp_.file(Utf8FromWide(doc_->GetFileInfo(file).GetAttachmentFolder() + L"-" + GuidToWString(attachment.id)) +
                  ".bin");
    ASSERT_FALSE(Exists(remote));

    doc_->FollowAttachmentJobs();
    EXPECT_TRUE(queue.HasAttachmentJobUnderWay(kJobUpload, attachment.id)) << "the upload was not queued again";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (queue.HasAttachmentJobUnderWay(kJobUpload, attachment.id) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(Exists(remote)) << "the attachment did not reach the server";
    doc_->NoteEndedUploads();
    EXPECT_FALSE(Exists(ListPath(settings_))) << "the upload is done: nothing is pending";
    thread.Stop();
    doc_.reset();
}

} // namespace
