#include "document/VornDoc.h"

#include "document/AttachmentFiles.h"
#include "document/PathIdentity.h"
#include "tests/document/TaskFileWriting.h"
#include "tests/document/AttachmentTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

GUID GuidOfBytes(uint8_t first)
{
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    return GuidFromBytes(bytes);
}

class VornDocAttachmentsTest : public AttachmentTest {
protected:
    // An attachment record (no stored file) with fixed ids and digest.
    AttachmentInfo& AddRecord(CTask* task, const std::wstring& name)
    {
        AttachmentInfo record;
        record.InitNew();
        record.name = name;
        record.size = 1234;
        task->AddAttachment(record);
        return task->attachments.back();
    }
    // Puts a file at the attachment's stored path.
    void PutStoredFile(CTask* task, int index)
    {
        const std::string path = StoredPath(task, index);
        ::mkdir(AttachmentFolder().c_str(), 0700);
        ::mkdir(path.substr(0, path.rfind('/')).c_str(), 0700);
        testsupport::WriteFile(path, "x");
    }
    // Ends the state of the attachment's newest job (as a transfer would).
    void SetJobState(size_t i, JobState state)
    {
        CJobInfo job = Job(i);
        job.state = state;
        ASSERT_TRUE(queue_.UpdateJob(job, kJobChangeState));
    }
};

TEST_F(VornDocAttachmentsTest, JobParametersAreTheSortedIniText)
{
    GoOnline(L"b64==;x\\y");
    OpenFileInfo& record = Record(file_);
    record.mid = GuidOfBytes(0x20);
    record.id = GuidOfBytes(0x30);
    for (int i = 0; i < 64; ++i) {
        record.key0.bytes[i] = static_cast<uint8_t>(i);
        record.key1.bytes[i] = static_cast<uint8_t>(64 + i);
    }
    AttachmentInfo& att = AddRecord(task_, L"a.txt");
    att.id = GuidOfBytes(0x00);
    for (int i = 0; i < 20; ++i)
        att.hash[i] = static_cast<uint8_t>(0xA0 + i);
    for (int i = 0; i < 16; ++i)
        att.key[i] = static_cast<uint8_t>(0x10 + i);

    ASSERT_TRUE(doc_->ReqTaskAttachmentUpload(0, task_, false));
    ASSERT_EQ(JobCount(), 1u);
    const std::wstring expected =
        L"[ftp]\n"
        L"params=b64\\e\\e\\sx\\\\y\n"
        L"[original]\n"
        L"guid=03020100-0504-0706-0809-0a0b0c0d0e0f\n"
        L"hash=a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3\n"
        L"key=13121110-1514-1716-1819-1a1b1c1d1e1f\n"
        L"path=" +
        WidePath(dir_.path()) +
        L"/plan(attachment)/03020100-0504-0706-0809-0a0b0c0d0e0f/a.txt\n"
        L"[owner]\n"
        L"fileid=23222120-33323130-3534-3736-3839-3a3b3c3d3e3f-fa334494\n"
        L"key0=AAECAwQFBgcICQoLDA0ODwEBESExQVFhcYGRobHB0eHwICEiIyQlJicoKSorLC0uLwMDEyMzQ1Njc4OTo7PD0+Pw\n"
        L"key1=QEFCQ0RFRkdISUpLTE1OTwUFFSU1RVVldYWVpbXF1eXwYGFiY2RlZmdoaWprbG1ubwcHFyc3R1dnd4eXp7fH1+fw\n";
    const CJobInfo job = Job(0);
    EXPECT_EQ(job.parameters, expected);

    EXPECT_EQ(job.category, kJobCategoryAttachment);
    EXPECT_EQ(job.direction, kJobUpload);
    EXPECT_EQ(job.object_id, att.id);
    EXPECT_EQ(job.name, L"a.txt");
    EXPECT_EQ(job.state, kJobQueued);
    EXPECT_EQ(job.bytes_total, 1234u);
    EXPECT_EQ(job.bytes_expected, 1234u);
    ASSERT_EQ(job.data.size(), 128u);
    EXPECT_EQ(std::memcmp(job.data.data(), record.key0.bytes, 64), 0);
    EXPECT_EQ(std::memcmp(job.data.data() + 64, record.key1.bytes, 64), 0);
    EXPECT_NE(job.job_id, 0);

    ASSERT_TRUE(doc_->ReqTaskAttachmentDownload(0, task_, false, false));
    const CJobInfo down = Job(1);
    EXPECT_EQ(down.direction, kJobDownload);
    EXPECT_EQ(down.bytes_total, 0u) << "a download knows only what it expects";
    EXPECT_EQ(down.bytes_expected, 1234u);
    EXPECT_EQ(down.parameters, expected);
}

TEST_F(VornDocAttachmentsTest, RequestsAreRefusedInTheirOrder)
{
    AddRecord(task_, L"a.txt");
    CTask* hostile = AddTask(file_, L"hostile");
    AddRecord(hostile, L"../../etc/passwd");
    struct Case {
        const char* what;
        std::function<void()> setup;
        std::function<bool()> request;
        bool result;
        size_t jobs;
    };
    const Case cases[] = {
        {"no task", [] {}, [&] { return doc_->ReqTaskAttachmentUpload(0, nullptr, true); }, false, 0},
        {"no attachment", [&] { GoOnline(); }, [&] { return doc_->ReqTaskAttachmentUpload(1, task_, true); }, false, 0},
        {"hostile name, even without server", [&] { GoOnline(L""); },
         [&] { return doc_->ReqTaskAttachmentDownload(0, hostile, true, true); }, false, 0},
        {"file not synchronised",
         [&] {
             GoOnline();
             Record(file_).inet = false;
         },
         [&] { return doc_->ReqTaskAttachmentUpload(0, task_, true); }, false, 0},
        {"offline",
         [&] {
             GoOnline(L"");
             host_.connected = false;
         },
         [&] { return doc_->ReqTaskAttachmentUpload(0, task_, true); }, false, 0},
        {"internet access off",
         [&] {
             GoOnline();
             app_.GetProfile().SetString(L"System", L"InternetAccess", L"false");
         },
         [&] { return doc_->ReqTaskAttachmentUpload(0, task_, true); }, false, 0},
        {"no server descriptor is done, even without a queue",
         [&] {
             GoOnline(L"");
             doc_->job_queue = nullptr;
         },
         [&] { return doc_->ReqTaskAttachmentUpload(0, task_, true); }, true, 0},
        {"no queue",
         [&] {
             GoOnline();
             doc_->job_queue = nullptr;
         },
         [&] { return doc_->ReqTaskAttachmentUpload(0, task_, true); }, false, 0},
        {"queued", [&] { GoOnline(); }, [&] { return doc_->ReqTaskAttachmentUpload(0, task_, false); }, true, 1},
    };
    for (const Case& c : cases) {
        app_.GetProfile().SetString(L"System", L"InternetAccess", L"true");
        doc_->job_queue = &queue_;
        c.setup();
        EXPECT_EQ(c.request(), c.result) << c.what;
        EXPECT_EQ(JobCount(), c.jobs) << c.what;
    }
    doc_->job_queue = &queue_;
    // Still queued: refused even when forced.
    EXPECT_FALSE(doc_->ReqTaskAttachmentUpload(0, task_, true));
    // Completed: refused unless forced.
    SetJobState(0, kJobCompleted);
    EXPECT_FALSE(doc_->ReqTaskAttachmentUpload(0, task_, false));
    EXPECT_TRUE(doc_->ReqTaskAttachmentUpload(0, task_, true));
    EXPECT_EQ(JobCount(), 2u);
    // The other direction has its own jobs.
    EXPECT_TRUE(doc_->ReqTaskAttachmentDownload(0, task_, false, false));
    EXPECT_EQ(JobCount(), 3u);
}

TEST_F(VornDocAttachmentsTest, DownloadOfAPresentFileNeedsOverwrite)
{
    GoOnline();
    AddRecord(task_, L"a.txt");
    PutStoredFile(task_, 0);
    EXPECT_FALSE(doc_->ReqTaskAttachmentDownload(0, task_, true, false));
    EXPECT_EQ(JobCount(), 0u);
    EXPECT_TRUE(doc_->ReqTaskAttachmentDownload(0, task_, true, true));
    EXPECT_EQ(JobCount(), 1u);
}

TEST_F(VornDocAttachmentsTest, AllIndexesQueueOnceEach)
{
    GoOnline();
    for (const wchar_t* name : {L"a", L"b", L"c"})
        AddRecord(task_, name);
    EXPECT_TRUE(doc_->ReqTaskAttachmentUpload(-1, task_, false));
    ASSERT_EQ(JobCount(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(Job(i).object_id, task_->attachments[i].id);
    EXPECT_FALSE(doc_->ReqTaskAttachmentUpload(-1, task_, false));
    EXPECT_EQ(JobCount(), 3u);
}

TEST_F(VornDocAttachmentsTest, SetTaskAttachmentFollowsTheAttachRules)
{
    doc_->SelectTask(task_);
    AttachmentInfo record;
    record.InitNew();
    record.name = L"a";
    for (int i = 0; i < 255; ++i)
        ASSERT_TRUE(doc_->SetTaskAttachment(record, task_)) << i;
    EXPECT_FALSE(doc_->SetTaskAttachment(record, task_)) << "255 at most";

    CTask* fresh = AddTask(file_, L"fresh");
    EXPECT_TRUE(doc_->SetTaskAttachment(record, fresh));
    EXPECT_FALSE(doc_->SetTaskAttachment(record, nullptr));
    EXPECT_FALSE(doc_->SetTaskAttachment(record, file_)) << "a file node";
    EXPECT_FALSE(doc_->SetTaskAttachment(record, AddTask(AddFile(L"unsaved"), L"t"))) << "no path";
    EXPECT_FALSE(doc_->SetTaskAttachment(record, AddTask(AddRecycler(), L"t"))) << "the bin";
    Record(file_).writable = false;
    EXPECT_FALSE(doc_->SetTaskAttachment(record, fresh)) << "read-only";
    Record(file_).writable = true;
    doc_->SelectTask(fresh);
    ASSERT_EQ(doc_->selection.size(), 2u);
    EXPECT_FALSE(doc_->SetTaskAttachment(record, fresh)) << "two selected";
}

TEST_F(VornDocAttachmentsTest, ChangedUploadsTakeAttachmentsSinceThePreviousSave)
{
    GoOnline();
    const DateValue moment = DateValue::FromDateTime(2024, 5, 1, 12, 0, 0);
    CTask* folder = AddTask(file_, L"folder", true);
    CTask* child = AddTask(folder, L"child");
    AttachmentInfo& older = AddRecord(task_, L"older");
    older.ct = moment - 1.0 / 86400; // a second before
    AttachmentInfo& same = AddRecord(task_, L"same");
    same.ct = moment + 0.4 / 86400; // within half a second
    AttachmentInfo& newer = AddRecord(child, L"newer");
    newer.ct = moment + 1.0;
    doc_->ReqChangedAttachmentUploads(moment, file_);
    ASSERT_EQ(JobCount(), 2u);
    EXPECT_EQ(Job(0).name, L"same");
    EXPECT_EQ(Job(1).name, L"newer");
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(Job(i).direction, kJobUpload);

    // Without a moment every attachment goes (those listed already are
    // refused, since the uploads are not forced).
    doc_->ReqChangedAttachmentUploads(DateValue::Null(), file_);
    EXPECT_EQ(JobCount(), 3u);
    EXPECT_EQ(Job(2).name, L"older");
}

TEST_F(VornDocAttachmentsTest, SaveUploadsTheAttachmentsAddedSinceThePreviousSave)
{
    GoOnline();
    Record(file_).mt = DateValue::FromDateTime(2024, 5, 10, 8, 0, 0);
    AttachmentInfo& before = AddRecord(task_, L"before");
    before.ct = DateValue::FromDateTime(2024, 5, 10, 7, 0, 0);
    AttachmentInfo& after = AddRecord(task_, L"after");
    after.ct = DateValue::FromDateTime(2024, 5, 10, 8, 30, 0);
    ASSERT_TRUE(doc_->SaveDocument(file_, L""));
    ASSERT_EQ(JobCount(), 1u);
    EXPECT_EQ(Job(0).name, L"after");
    EXPECT_EQ(Job(0).direction, kJobUpload);
}

// An attachment made after the file's last save with its task in it, then
// taken out of the file with the task and brought back by an undo after
// another save: the file did not hold it at that save, so the next save
// sends it up though it is older than that save, and lists it as pending
// until it is seen on the server.
// A folder moved into another file takes the attachment of a task below it
// along, stored anew there. Ctrl+Z gives the task back its own file's record
// of it (and its id), Ctrl+Y the one the move stored.
TEST_F(VornDocAttachmentsTest, AnUndoneMoveGivesATaskBelowTheFolderItsOwnAttachmentBack)
{
    CTask* plan = AddFile(L"plan", WidePath(dir_.file("plan.xhc5")));
    CTask* other = AddFile(L"other", WidePath(dir_.file("other.xhc5")));
    CTask* box = AddTask(plan, L"box", true);
    CTask* task = AddTask(box, L"task");
    ASSERT_TRUE(doc_->SaveDocument(other, L""));
    ASSERT_TRUE(doc_->SaveDocument(plan, L""));
    doc_->NoteTaskChange(task);
    Attach(task, "memo.txt", "the memo");
    ASSERT_TRUE(doc_->CommitTaskChange());
    const std::vector<AttachmentInfo> own = task->attachments;
    const GUID id = task->id;
    ASSERT_EQ(own.size(), 1u);

    ASSERT_TRUE(doc_->MoveTask(other, 0, box));
    ASSERT_TRUE(doc_->CommitTaskChange());
    const std::vector<AttachmentInfo> moved = task->attachments;
    const GUID movedId = task->id;
    ASSERT_EQ(moved.size(), 1u);
    ASSERT_NE(moved[0].id, own[0].id) << "stored anew in the other file";

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(doc_->Undo());
        ASSERT_EQ(task->attachments.size(), 1u) << "Ctrl+Z, round " << round;
        EXPECT_EQ(task->attachments[0].id, own[0].id) << "Ctrl+Z, round " << round;
        EXPECT_EQ(task->id, id) << "Ctrl+Z, round " << round;
        if (round == 1)
            break;
        ASSERT_TRUE(doc_->Redo());
        ASSERT_EQ(task->attachments.size(), 1u) << "Ctrl+Y";
        EXPECT_EQ(task->attachments[0].id, moved[0].id) << "Ctrl+Y";
        EXPECT_EQ(task->id, movedId) << "Ctrl+Y";
    }
}

TEST_F(VornDocAttachmentsTest, SaveUploadsAnAttachmentAnUndoBroughtBackAfterASaveWithoutIt)
{
    struct Case {
        const char* what;
        bool bin; // deleted into the bin; else moved into another file
    };
    const Case cases[] = {
        {"moved into another file", false},
        {"deleted into the bin", true},
    };
    AddRecycler();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tag = std::to_string(++n);
        CTask* plan = AddFile(L"plan" + WideFromUtf8(tag), WidePath(dir_.file("plan" + tag + ".xhc5")));
        CTask* other = AddFile(L"other" + WideFromUtf8(tag), WidePath(dir_.file("other" + tag + ".xhc5")));
        CTask* task = AddTask(plan, L"task");
        AddTask(plan, L"stays");
        Record(plan).inet = true;
        Record(plan).server = L"descriptor";
        host_.connected = true;
        ASSERT_TRUE(doc_->SaveDocument(other, L""));
        ASSERT_TRUE(doc_->SaveDocument(plan, L""));
        queue_.CancelAll();

        clock_.Advance(60000);
        doc_->NoteTaskChange(task);
        const GUID id = Attach(task, "memo" + tag + ".txt", "the memo").id;
        ASSERT_TRUE(doc_->CommitTaskChange());
        clock_.Advance(60000);
        if (c.bin) {
            doc_->ClearSelection();
            doc_->SelectTask(task);
            ASSERT_TRUE(doc_->MoveSelectionToRecycler());
        } else {
            doc_->NoteTaskChange(task);
            ASSERT_TRUE(doc_->MoveTask(other, 0, task));
        }
        ASSERT_TRUE(doc_->CommitTaskChange());
        clock_.Advance(60000);
        ASSERT_TRUE(doc_->SaveDocument(plan, L""));
        ASSERT_TRUE(doc_->SaveDocument(other, L""));
        EXPECT_FALSE(queue_.HasAttachmentJobUnderWay(kJobUpload, id)) << "the file no longer holds it";

        clock_.Advance(60000);
        doc_->Undo();
        CTask* back = FindNamedIn(plan, L"task");
        ASSERT_NE(back, nullptr) << "the task is back in the file";
        ASSERT_EQ(back->attachments.size(), 1u);
        ASSERT_EQ(back->attachments[0].id, id) << "the file's own stored attachment";
        clock_.Advance(60000);
        ASSERT_TRUE(doc_->SaveDocument(plan, L""));
        EXPECT_TRUE(queue_.HasAttachmentJobUnderWay(kJobUpload, id)) << "the save did not send it up";
        const auto& pending = doc_->pending_uploads.Entries();
        EXPECT_TRUE(std::any_of(pending.begin(), pending.end(), [&](const PendingUploads::Entry& entry) {
            return entry.id == id && IsSameFilePath(entry.file, Record(plan).path);
        })) << "a start after the end would not send it up";
        queue_.CancelAll();
    }
}

// Another copy of the file on disk brought a task with an attachment: the
// merge of the save asks for its download (neither forced nor overwriting).
TEST_F(VornDocAttachmentsTest, SaveDownloadsAttachmentsTheMergeBroughtIn)
{
    const std::wstring path = WidePath(dir_.file("shared.xhc5"));
    ASSERT_FALSE(IsNullGuid(testsupport::WriteTaskFile(path, {L"a"}).id));
    ASSERT_TRUE(doc_->OnOpenDocument(path));
    CTask* node = doc_->FindFileByPath(path);
    ASSERT_NE(node, nullptr);
    doc_->file_infos[node].inet = true;
    doc_->file_infos[node].server = L"descriptor";
    host_.connected = true;

    CTaskFile theirs;
    {
        VornApp::FileHandle handle = VornApp::CreateFileRetry(VornApp::kOpenExisting, VornApp::kFileAttributeNormal,
                                                              path, VornApp::kGenericRead | VornApp::kGenericWrite, false);
        ASSERT_TRUE(handle && theirs.Load(path.c_str(), handle));
        TaskPtr task = CTask::Create(theirs.root.get(), theirs.root->children.back().get());
        task->name = L"theirs";
        task->EnsureIdentity();
        task->mt = DateValue::Now();
        AttachmentInfo record;
        record.InitNew();
        record.name = L"brought.txt";
        record.size = 7;
        task->AddAttachment(record);
        ASSERT_TRUE(theirs.Save(handle, false, path.c_str()));
    }
    ASSERT_TRUE(doc_->SaveDocument(node, L""));
    // The download during the merge; then, as the record is newer than our
    // previous save, the upload of the changed attachments after it.
    ASSERT_EQ(JobCount(), 2u);
    EXPECT_EQ(Job(0).name, L"brought.txt");
    EXPECT_EQ(Job(0).direction, kJobDownload);
    EXPECT_EQ(Job(1).direction, kJobUpload);
}

// Save As into the same folder or another: the copy takes the attachment
// store along (its attachments are whole and open), the old file keeps its
// own; a store that cannot be made is told with the attachments it lacks
// and the folder that still holds them.
TEST_F(VornDocAttachmentsTest, SaveAsTakesTheAttachmentStoreAlong)
{
    struct Case {
        const char* what;
        const char* copy; // the new file, inside the case's folder
        bool blocked;     // a file stands where the new store's folder goes
    };
    const Case cases[] = {
        {"the same folder", "plan3.xhc5", false},
        {"another folder", "elsewhere/plan3.xhc5", false},
        {"a store that cannot be made", "plan3.xhc5", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host_.boxes.clear();
        const std::string folder = dir_.file("case" + std::to_string(++n));
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(::mkdir((folder + "/elsewhere").c_str(), 0700), 0);
        CTask* file = AddFile(L"plan", WidePath(folder + "/plan.xhc5"));
        CTask* first = AddTask(file, L"first");
        CTask* second = AddTask(AddTask(file, L"folder", true), L"second");
        const std::vector<std::pair<CTask*, std::string>> attached = {
            {first, "a.txt"}, {first, "b.pdf"}, {second, "c.xlsx"}, {second, "d.png"}};
        for (const auto& [task, name] : attached)
            Attach(task, name, "bytes of " + name);
        doc_->current_file = file;
        ASSERT_TRUE(doc_->SaveDocument(file, L""));
        const std::string oldStoreFolder = folder + "/plan(attachment)";
        const auto oldStore = StoreContents(oldStoreFolder);
        ASSERT_EQ(oldStore.size(), 4u);
        const std::string copy = folder + "/" + c.copy;
        const std::string newStoreFolder = copy.substr(0, copy.size() - 5) + "(attachment)";
        if (c.blocked)
            testsupport::WriteFile(newStoreFolder, "in the way");

        host_.chosen_path = WidePath(copy);
        ASSERT_TRUE(doc_->OnFileSaveAs());
        EXPECT_EQ(Record(file).path, WidePath(copy));
        EXPECT_EQ(StoreContents(oldStoreFolder), oldStore) << "the old file keeps its store";
        if (c.blocked) {
            ASSERT_EQ(host_.boxes.size(), 1u);
            const std::wstring& text = host_.boxes[0].text;
            for (const auto& [task, name] : attached)
                EXPECT_NE(text.find(WidePath(name)), std::wstring::npos) << name;
            EXPECT_NE(text.find(WidePath(oldStoreFolder)), std::wstring::npos) << Utf8FromWide(text);
            continue;
        }
        EXPECT_TRUE(host_.boxes.empty()) << Utf8FromWide(host_.boxes.front().text);
        EXPECT_EQ(StoreContents(newStoreFolder).size(), 4u);
        // The copy's attachments open, with their bytes, from its own store.
        std::map<CTask*, int> index;
        for (const auto& [task, name] : attached) {
            const int i = index[task]++;
            EXPECT_EQ(StoredPath(task, i).rfind(newStoreFolder + "/", 0), 0u) << name;
            host_.desktop_opens.clear();
            ASSERT_TRUE(VornApp::OpenAttachmentWorkingCopy(task, i, false)) << name;
            ASSERT_EQ(host_.desktop_opens.size(), 1u);
            EXPECT_EQ(testsupport::ReadFile(NativePath(host_.desktop_opens[0])), "bytes of " + name);
        }
        EXPECT_TRUE(host_.boxes.empty());
    }
}

// A working copy is open and watched, and edited; the file is saved under
// a new name before the edit is written back. The next watchdog pass
// stores the edit into the file under its new name, in its new store; the
// file at the old path, opened again, opens its own bytes and has nothing
// to write back. A Save As that fails leaves the edit where it waits, and
// the watchdog stores it into the file as it is.
TEST_F(VornDocAttachmentsTest, SaveAsTakesAnEditNotYetWrittenBackAlong)
{
    const std::string bytes = "alpha as attached";
    struct Case {
        const char* what;
        const char* copy; // inside the case's folder
        bool saved;
    };
    const Case cases[] = {
        {"saved under a new name", "renamed.xhc5", true},
        {"a Save As that fails", "missing/renamed.xhc5", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host_.boxes.clear();
        const std::string folder = dir_.file("case" + std::to_string(++n));
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        const std::wstring original = WidePath(folder + "/plan.xhc5");
        CTask* file = AddFile(L"plan", original);
        CTask* task = AddTask(file, L"alpha");
        Attach(task, "alpha.txt", bytes);
        const AttachmentInfo record = task->attachments[0];
        doc_->current_file = file;
        ASSERT_TRUE(doc_->SaveDocument(file, L""));
        ASSERT_TRUE(VornApp::OpenAttachmentWorkingCopy(task, 0, true));
        ASSERT_FALSE(host_.desktop_opens.empty());
        const std::string edit = std::string("alpha as edited: ") + c.what;
        testsupport::WriteFile(NativePath(host_.desktop_opens.back()), edit);
        doc_->ProcAttachmentWachdog(); // the watch starts counting

        const std::wstring copy = WidePath(folder + "/" + c.copy);
        host_.chosen_path = copy;
        ASSERT_EQ(doc_->OnFileSaveAs(), c.saved);
        ASSERT_EQ(Record(file).path, c.saved ? copy : original);
        EXPECT_EQ(host_.boxes.empty(), c.saved);

        clock_.Advance(3571);
        doc_->ProcAttachmentWachdog();
        ASSERT_EQ(task->attachments.size(), 1u);
        EXPECT_EQ(task->attachments[0].origin, record.origin);
        EXPECT_EQ(DigestOf(task->attachments[0]), Digest(edit)) << "the edit is stored";
        const std::string stored = StoredPath(task, 0);
        EXPECT_EQ(stored.rfind(NativePath(GetPathFolder(Record(file).path) + GetPathTitle(Record(file).path)) +
                                   "(attachment)/",
                               0),
                  0u)
            << stored;
        EXPECT_EQ(testsupport::ReadFile(stored), edit);
        EXPECT_FALSE(VornApp::UpdateAttachmentFiles(task, true, false));
        if (!c.saved)
            continue;

        // The file at the old path opened again: its own bytes, nothing to
        // write back.
        ASSERT_TRUE(doc_->OnOpenDocument(original));
        CTask* reopened = nullptr;
        for (const auto& [node, info] : doc_->file_infos)
            if (node != nullptr && info.path == original)
                reopened = const_cast<CTask*>(node)->FindChildById(task->id, -1);
        ASSERT_NE(reopened, nullptr);
        ASSERT_EQ(reopened->attachments.size(), 1u);
        EXPECT_EQ(reopened->attachments[0], record);
        EXPECT_FALSE(VornApp::UpdateAttachmentFiles(reopened, true, false)) << "nothing of the copy's";
        host_.desktop_opens.clear();
        ASSERT_TRUE(VornApp::OpenAttachmentWorkingCopy(reopened, 0, false));
        ASSERT_EQ(host_.desktop_opens.size(), 1u);
        EXPECT_EQ(testsupport::ReadFile(NativePath(host_.desktop_opens[0])), bytes);
    }
}

// A copy of a synchronised file is a new file: once it is synchronised,
// its next save uploads every attachment under the copy's identity, though
// the old file's jobs for the same attachments are listed.
TEST_F(VornDocAttachmentsTest, SaveAsCopyUploadsItsAttachmentsUnderItsNewIdentity)
{
    Attach(task_, "a.txt", "a");
    Attach(AddTask(file_, L"other"), "b.txt", "b");
    GoOnline();
    doc_->current_file = file_;
    ASSERT_TRUE(doc_->SaveDocument(file_, L""));
    ASSERT_EQ(JobCount(), 2u);
    // The "owner" line names the file's folder on the server.
    auto ownerOf = [](const CJobInfo& job) {
        const size_t at = job.parameters.find(L"fileid=");
        return at == std::wstring::npos ? std::wstring() : job.parameters.substr(at, job.parameters.find(L'\n', at) - at);
    };
    const std::wstring oldOwner = ownerOf(Job(0));
    ASSERT_FALSE(oldOwner.empty());
    for (size_t i = 0; i < 2; ++i)
        SetJobState(i, kJobCompleted);

    const std::wstring ownerBeforeCopy = L"fileid=" + Record(file_).GetAttachmentFolder();
    clock_.Advance(60000);
    host_.chosen_path = WidePath(dir_.file("plan3.xhc5"));
    ASSERT_TRUE(doc_->OnFileSaveAs());
    EXPECT_FALSE(Record(file_).inet) << "a copy starts unsynchronised";
    EXPECT_EQ(JobCount(), 2u);

    // Synchronised again (the file page's switch and its server, which the
    // copy does not carry over), the copy is saved.
    clock_.Advance(60000);
    EXPECT_TRUE(Record(file_).server.empty()) << "a copy carries no server account";
    GoOnline();
    ASSERT_TRUE(doc_->SaveDocument(file_, L""));
    ASSERT_EQ(JobCount(), 4u);
    const std::wstring newOwner = L"fileid=" + Record(file_).GetAttachmentFolder();
    ASSERT_NE(newOwner, oldOwner);
    ASSERT_NE(newOwner, ownerBeforeCopy);
    std::set<std::wstring> names;
    for (size_t i = 2; i < 4; ++i) {
        EXPECT_EQ(Job(i).direction, kJobUpload);
        EXPECT_EQ(ownerOf(Job(i)), newOwner) << Utf8FromWide(Job(i).parameters);
        EXPECT_NE(Job(i).parameters.find(L"/plan3(attachment)/"), std::wstring::npos);
        names.insert(Job(i).name);
    }
    EXPECT_EQ(names, (std::set<std::wstring>{L"a.txt", L"b.txt"}));

    // Once queued they are not due again.
    clock_.Advance(60000);
    ASSERT_TRUE(doc_->SaveDocument(file_, L""));
    EXPECT_EQ(JobCount(), 4u);
}

// A synchronised file is saved as another file while an upload of its
// attachment and the listing after its server copy's upload are pending.
// The copy is a file of its own that synchronises nothing (a new id, no
// server); the file at the old path is what it was, and the entries stay
// with it, by its path, to go up once it is open again. A copy saved over
// the file itself leaves them to no file: the next look at the attachment
// jobs drops them.
TEST_F(VornDocAttachmentsTest, SaveAsLeavesThePendingUploadsWithTheFileTheyBelongTo)
{
    struct Case {
        const char* name;
        const char* saveAs; // the copy's name, "" for the file's own
        bool kept;
    } const cases[] = {
        {"saved as another file", "copy", true},
        {"saved as a copy over itself", "", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tag = std::to_string(++n);
        const std::wstring path = WidePath(dir_.file("plan" + tag + ".xhc5"));
        CTask* plan = AddFile(L"plan" + WideFromUtf8(tag), path);
        const GUID id = Attach(AddTask(plan, L"task"), "memo" + tag + ".txt", "the memo").id;
        Record(plan).inet = true;
        Record(plan).server = L"descriptor";
        host_.connected = true;
        ASSERT_TRUE(doc_->SaveDocument(plan, L""));
        ASSERT_TRUE(queue_.HasAttachmentJobUnderWay(kJobUpload, id));
        doc_->pending_uploads.ListingDue(path, true);
        queue_.CancelAll();

        clock_.Advance(60000);
        host_.chosen_path = WidePath(dir_.file("plan" + tag + c.saveAs + ".xhc5"));
        doc_->current_file = plan;
        ASSERT_TRUE(doc_->OnFileSaveAs(plan));
        ASSERT_FALSE(Record(plan).inet);
        doc_->FollowAttachmentJobs();

        const auto& uploads = doc_->pending_uploads.Entries();
        EXPECT_EQ(std::count_if(uploads.begin(), uploads.end(),
                                [&](const PendingUploads::Entry& e) { return e.file == path && e.id == id; }),
                  c.kept ? 1 : 0)
            << "the upload of the file at the old path";
        const auto& listings = doc_->pending_uploads.Listings();
        EXPECT_EQ(std::count_if(listings.begin(), listings.end(),
                                [&](const PendingUploads::Listing& listing) { return listing.file == path; }),
                  c.kept ? 1 : 0)
            << "the listing of the file at the old path";
        EXPECT_EQ(std::count_if(uploads.begin(), uploads.end(),
                                [&](const PendingUploads::Entry& entry) { return entry.file == Record(plan).path; }),
                  0)
            << "the copy holds an upload it never queued";
    }
}

TEST_F(VornDocAttachmentsTest, OptimizeDeletesOnlyUnreferencedIdFolders)
{
    const AttachmentInfo& kept = Attach(task_, "kept.txt", "k");
    CTask* closed = AddTask(file_, L"closed", true);
    CTask* inner = AddTask(closed, L"inner");
    closed->open = false;
    const AttachmentInfo& keptInside = Attach(inner, "inner.txt", "i");
    const AttachmentInfo gone = Attach(task_, "gone.txt", "g");
    const std::string goneFolder = AttachmentFolder() + "/" + NativePath(GuidToWString(gone.id));
    task_->RemoveAttachmentById(gone.id);
    ::chmod((goneFolder + "/gone.txt").c_str(), 0444);
    ::mkdir((goneFolder + "/sub").c_str(), 0700);
    testsupport::WriteFile(goneFolder + "/sub/deep.txt", "d");

    // An id folder with nothing else in it, in upper case, and other names.
    const GUID loose = NewRandomGuid();
    const std::string looseFolder = AttachmentFolder() + "/" + NativePath(GuidToWString(loose));
    ::mkdir(looseFolder.c_str(), 0700);
    testsupport::WriteFile(looseFolder + "/x.bin", "x");
    std::string upper = NativePath(GuidToWString(NewRandomGuid()));
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ::mkdir((AttachmentFolder() + "/" + upper).c_str(), 0700);
    ::mkdir((AttachmentFolder() + "/notes").c_str(), 0700);
    // A link named by an unreferenced id that leads outside: never followed.
    ::mkdir(dir_.file("outside").c_str(), 0700);
    testsupport::WriteFile(dir_.file("outside/precious.txt"), "p");
    const std::string link = AttachmentFolder() + "/" + NativePath(GuidToWString(NewRandomGuid()));
    ASSERT_EQ(::symlink(dir_.file("outside").c_str(), link.c_str()), 0);
    // A link inside an unreferenced id folder is not deleted either.
    ASSERT_EQ(::symlink(dir_.file("outside/precious.txt").c_str(), (looseFolder + "/link").c_str()), 0);

    doc_->SelectTask(task_);
    doc_->NoteTaskChange(task_);
    task_->name = L"renamed";
    ASSERT_TRUE(doc_->CommitTaskChange());
    ASSERT_TRUE(doc_->OptimizeFile());
    EXPECT_EQ(doc_->undo_list.size(), 1u) << "the history stays";

    EXPECT_TRUE(testsupport::Exists(StoredPath(task_, 0))) << Utf8FromWide(kept.name);
    EXPECT_TRUE(testsupport::Exists(StoredPath(inner, 0))) << Utf8FromWide(keptInside.name);
    EXPECT_FALSE(testsupport::Exists(goneFolder + "/gone.txt"));
    EXPECT_TRUE(testsupport::Exists(goneFolder + "/sub/deep.txt")) << "sub-folders stay";
    EXPECT_FALSE(testsupport::Exists(looseFolder + "/x.bin"));
    EXPECT_TRUE(testsupport::Exists(looseFolder + "/link")) << "links are no regular files";
    EXPECT_TRUE(testsupport::Exists(AttachmentFolder() + "/" + upper));
    EXPECT_TRUE(testsupport::Exists(AttachmentFolder() + "/notes"));
    struct stat st {};
    EXPECT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_EQ(testsupport::ReadFile(dir_.file("outside/precious.txt")), "p");

    // Now the loose folder is empty but for its link: it stays; remove the
    // link and it goes.
    ::unlink((looseFolder + "/link").c_str());
    ASSERT_TRUE(doc_->OptimizeFile());
    EXPECT_FALSE(testsupport::Exists(looseFolder));
}

// The optimisation deletes no stored file that something can still bring
// back: each case leaves the attachment to one such holder alone, and the
// attachment opens once that holder brought it back. The histories stay.
TEST_F(VornDocAttachmentsTest, OptimizeKeepsWhatCanStillComeBack)
{
    const std::wstring path = WidePath(dir_.file("plan.xhc5"));
    const std::wstring otherPath = WidePath(dir_.file("other.xhc5"));
    // The task that holds (or held) the attachment, wherever it went.
    auto findTask = [&]() -> CTask* {
        for (const TaskPtr& node : doc_->root->children)
            for (const TaskPtr& child : node->children)
                if (child->name == L"task")
                    return child.get();
        return nullptr;
    };
    struct Case {
        const char* what;
        std::function<void()> hold;  // after the attachment was stored
        std::function<void()> bring; // after the optimisation
    };
    const Case cases[] = {
        {"the saved file, after an unsaved removal and a close without saving",
         [&] {
             ASSERT_TRUE(doc_->SaveDocument(file_, L""));
             task_->RemoveAttachmentById(task_->attachments[0].id);
         },
         [&] {
             ASSERT_TRUE(doc_->RemoveFileNode(file_));
             ASSERT_TRUE(doc_->OnOpenDocument(path));
         }},
        {"a task in the bin, restored",
         [&] {
             doc_->SelectTask(task_);
             ASSERT_TRUE(doc_->MoveSelectionToRecycler());
             ASSERT_TRUE(doc_->CommitTaskChange());
             ASSERT_TRUE(doc_->SaveDocument(file_, L""));
             doc_->ClearUndo();
         },
         [&] {
             ASSERT_TRUE(doc_->MoveTask(file_, 0, task_));
             ASSERT_TRUE(doc_->CommitTaskChange());
         }},
        {"an undo step",
         [&] {
             doc_->NoteTaskChange(task_);
             task_->RemoveAttachmentById(task_->attachments[0].id);
             ASSERT_TRUE(doc_->CommitTaskChange());
         },
         [&] { doc_->Undo(); }},
        {"a redo step, after the attaching was undone",
         [&] {
             const AttachmentInfo record = task_->attachments[0];
             task_->RemoveAttachmentById(record.id);
             doc_->NoteTaskChange(task_);
             task_->AddAttachment(record);
             ASSERT_TRUE(doc_->CommitTaskChange());
             doc_->Undo();
         },
         [&] { doc_->Redo(); }},
        {"the copied tasks, pasted into another file",
         [&] {
             doc_->SelectTask(task_);
             ASSERT_TRUE(doc_->Copy());
             doc_->ClearSelection();
             task_->RemoveAttachmentById(task_->attachments[0].id);
         },
         [&] {
             CTask* other = AddFile(L"other", otherPath);
             CTask* target = AddTask(other, L"target");
             ASSERT_TRUE(doc_->SaveDocument(other, L""));
             doc_->ClearSelection();
             doc_->SelectTask(target);
             ASSERT_TRUE(doc_->Paste());
             task_->name = L"was task";
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        SetUp();
        doc_->LoadRecycler();
        CTask* keep = AddTask(file_, L"keep");
        ASSERT_TRUE(doc_->SaveDocument(file_, L""));
        Attach(task_, "a.txt", "A");
        const std::string storedPath = StoredPath(task_, 0);
        test.hold();
        const size_t undo = doc_->undo_list.size();
        const size_t redo = doc_->redo_list.size();
        doc_->ClearSelection();
        doc_->SelectTask(keep);
        ASSERT_TRUE(doc_->OptimizeFile());
        EXPECT_EQ(doc_->undo_list.size(), undo);
        EXPECT_EQ(doc_->redo_list.size(), redo);
        EXPECT_TRUE(testsupport::Exists(storedPath));

        test.bring();
        CTask* back = findTask();
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->attachments.size(), 1u);
        EXPECT_EQ(back->attachments[0].name, L"a.txt");
        std::wstring copy;
        EXPECT_TRUE(VornApp::MakeAttachmentWorkingCopy(back, 0, copy));
        EXPECT_EQ(testsupport::ReadFile(NativePath(copy)), "A");
        EXPECT_TRUE(host_.boxes.empty()) << Utf8FromWide(host_.boxes.empty() ? L"" : host_.boxes[0].text);
        host_.boxes.clear();
        doc_.reset();
        std::filesystem::remove_all(dir_.file("plan(attachment)"));
        std::filesystem::remove_all(dir_.file("other(attachment)"));
        std::filesystem::remove(dir_.file("plan.xhc5"));
        std::filesystem::remove(dir_.file("other.xhc5"));
        std::filesystem::remove(NativePath(CVornDoc::RecyclerPath()));
    }
}

// A saved file that does not read may name any stored file: nothing goes.
TEST_F(VornDocAttachmentsTest, OptimizeDeletesNothingWhileTheSavedFileDoesNotRead)
{
    const AttachmentInfo gone = Attach(task_, "gone.txt", "g");
    const std::string stored = StoredPath(task_, 0);
    task_->RemoveAttachmentById(gone.id);
    doc_->SelectTask(task_);
    testsupport::WriteFile(dir_.file("plan.xhc5"), "this is no task file at all, only some text");
    host_.boxes.clear();
    EXPECT_FALSE(doc_->OptimizeFile()) << "an optimisation that deleted nothing is no success";
    EXPECT_TRUE(testsupport::Exists(stored));
    ASSERT_EQ(host_.boxes.size(), 1u) << "the user is told why nothing was deleted";
    EXPECT_NE(host_.boxes[0].text.find(L"削除しませんでした"), std::wstring::npos) << Utf8FromWide(host_.boxes[0].text);
    host_.boxes.clear();
    // Without a saved file nothing refers to it from the disk.
    std::filesystem::remove(dir_.file("plan.xhc5"));
    ASSERT_TRUE(doc_->OptimizeFile());
    EXPECT_FALSE(testsupport::Exists(stored));
}

// The attachment folder is a link (put there by anyone who may write into
// the task file's folder) to the attachment folder of another file, whose
// stored files none of this file's tasks name. The optimisation deletes
// nothing through it, and says so.
TEST_F(VornDocAttachmentsTest, OptimizeNeverDeletesThroughAnAttachmentFolderThatIsALink)
{
    const std::string elsewhere = dir_.file("other(attachment)");
    const std::string precious = elsewhere + "/" + NativePath(GuidToWString(NewRandomGuid()));
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(precious.c_str(), 0700), 0);
    testsupport::WriteFile(precious + "/precious.txt", "p");
    std::filesystem::remove_all(AttachmentFolder());
    ASSERT_EQ(::symlink(elsewhere.c_str(), AttachmentFolder().c_str()), 0);

    doc_->SelectTask(task_);
    host_.boxes.clear();
    EXPECT_FALSE(doc_->OptimizeFile()) << "an optimisation that deleted nothing is no success";
    EXPECT_EQ(testsupport::ReadFile(precious + "/precious.txt"), "p");
    ASSERT_EQ(host_.boxes.size(), 1u) << "the user is told why nothing was deleted";
    EXPECT_NE(host_.boxes[0].text.find(L"削除しませんでした"), std::wstring::npos) << Utf8FromWide(host_.boxes[0].text);
    EXPECT_NE(host_.boxes[0].text.find(WidePath(AttachmentFolder())), std::wstring::npos)
        << Utf8FromWide(host_.boxes[0].text);
    struct stat st {};
    EXPECT_EQ(::lstat(AttachmentFolder().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays as it is";
}

// A file of the old format and its conversion by Save As lie side by side
// and share one attachment folder. The conversion's task deleted, saved and
// the bin emptied, the optimisation deletes nothing the closed old file
// still names, names that file, and the old file opens its attachments.
TEST_F(VornDocAttachmentsTest, OptimizeAfterAConversionKeepsWhatTheOldFileNames)
{
    AddTask(file_, L"keep");
    Attach(task_, "a.txt", "first");
    Attach(task_, "b.txt", "second");
    const std::wstring old = WidePath(dir_.file("plan.xhc"));
    const std::wstring converted = WidePath(dir_.file("plan.xhc5"));
    OpenFileInfo record;
    record.RenewIds(true);
    record.calendar = std::make_shared<CCalendar>();
    TaskPtr written;
    for (const TaskPtr& node : doc_->root->children)
        if (node.get() == file_)
            written = node;
    ASSERT_TRUE(testsupport::WriteTaskTree(old, written, record));
    ASSERT_TRUE(doc_->RemoveFileNode(file_));
    const auto store = StoreContents(AttachmentFolder());
    ASSERT_EQ(store.size(), 2u);

    // Opened (read-only) and converted.
    doc_->LoadRecycler();
    ASSERT_TRUE(doc_->OnOpenDocument(old));
    CTask* file = doc_->current_file;
    ASSERT_NE(file, nullptr);
    host_.chosen_path = converted;
    ASSERT_TRUE(doc_->OnFileSaveAs(file));
    ASSERT_EQ(Record(file).path, converted);
    CTask* task = file->FindChildByName(L"task");
    ASSERT_NE(task, nullptr);
    doc_->ClearSelection();
    doc_->SelectTask(task);
    ASSERT_TRUE(doc_->MoveSelectionToRecycler());
    ASSERT_TRUE(doc_->CommitTaskChange());
    ASSERT_TRUE(doc_->SaveDocument(file, L""));
    ASSERT_TRUE(doc_->EmptyRecycler());

    host_.boxes.clear();
    doc_->SelectTask(file->FindChildByName(L"keep"));
    std::vector<std::wstring> sharing;
    ASSERT_TRUE(doc_->OptimizeFile(&sharing));
    EXPECT_EQ(StoreContents(AttachmentFolder()), store) << "the old file still names both";
    EXPECT_EQ(sharing, std::vector<std::wstring>{L"plan.xhc"});
    EXPECT_TRUE(host_.boxes.empty());

    ASSERT_TRUE(doc_->OnOpenDocument(old));
    CTask* reopened = doc_->current_file->FindChildByName(L"task");
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(reopened->attachments.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        std::wstring copy;
        ASSERT_TRUE(VornApp::MakeAttachmentWorkingCopy(reopened, i, copy)) << i;
        EXPECT_EQ(testsupport::ReadFile(NativePath(copy)), i == 0 ? "first" : "second");
    }
}

// Which files beside the task file name its attachment folder: those of its
// title that the program reads and the numbered backups. Each case puts one
// file beside the saved plan that names the deleted attachment: what it
// names stays, and one of them that does not read stops the optimisation
// with a box that names it; a file of another title or kind names nothing.
TEST_F(VornDocAttachmentsTest, OptimizeHearsEveryTaskFileOfItsAttachmentFolder)
{
    struct Case {
        const char* what;
        const char* name;   // beside plan.xhc5
        bool copy;          // a copy of the saved plan (else bytes that are no task file)
        bool kept;          // the stored file stays
        const char* shared; // the name the result lists (null: none)
        bool refused;       // nothing deleted, a box names the file
    };
    const Case cases[] = {
        {"the old format", "plan.xhc", true, true, "plan.xhc", false},
        {"the old format in capitals", "plan.XHC", true, true, "plan.XHC", false},
        {"a numbered backup", "plan.bk3", true, true, "plan.bk3", false},
        {"an old format that does not read", "plan.xhc", false, true, nullptr, true},
        {"a backup that does not read", "plan.bk1", false, true, nullptr, true},
        {"another title", "plan2.xhc5", true, false, nullptr, false},
        {"a temporary backup, of another title", "plan~0a1b.xhc5", true, false, nullptr, false},
        {"another kind of file", "plan.csv", false, false, nullptr, false},
        {"no number after .bk", "plan.bkx", false, false, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        CTask* keep = AddTask(file_, L"keep");
        Attach(task_, "a.txt", "A");
        doc_->current_file = file_;
        ASSERT_TRUE(doc_->SaveDocument(file_, L""));
        const std::string stored = StoredPath(task_, 0);
        const std::string beside = dir_.file(c.name);
        if (c.copy)
            testsupport::WriteFile(beside, testsupport::ReadFile(dir_.file("plan.xhc5")));
        else
            testsupport::WriteFile(beside, "no task file, only some text");
        task_->RemoveAttachmentById(task_->attachments[0].id);
        ASSERT_TRUE(doc_->SaveDocument(file_, L""));

        host_.boxes.clear();
        doc_->ClearSelection();
        doc_->SelectTask(keep);
        std::vector<std::wstring> sharing;
        EXPECT_EQ(doc_->OptimizeFile(&sharing), !c.refused);
        EXPECT_EQ(testsupport::Exists(stored), c.kept);
        EXPECT_EQ(sharing, c.shared ? std::vector<std::wstring>{WidePath(c.shared)} : std::vector<std::wstring>{});
        if (c.refused) {
            ASSERT_EQ(host_.boxes.size(), 1u);
            EXPECT_NE(host_.boxes[0].text.find(L"削除しませんでした"), std::wstring::npos);
            EXPECT_NE(host_.boxes[0].text.find(WidePath(beside)), std::wstring::npos) << Utf8FromWide(host_.boxes[0].text);
        } else {
            EXPECT_TRUE(host_.boxes.empty()) << Utf8FromWide(host_.boxes[0].text);
        }
        doc_.reset();
        std::filesystem::remove_all(AttachmentFolder());
        std::filesystem::remove(dir_.file("plan.xhc5"));
        std::filesystem::remove(beside);
    }
}

TEST_F(VornDocAttachmentsTest, OptimizeNeedsOneWritableTaskOutsideTheBin)
{
    const AttachmentInfo gone = Attach(task_, "gone.txt", "g");
    task_->RemoveAttachmentById(gone.id);
    const std::string stored =
        AttachmentFolder() + "/" + NativePath(GuidToWString(gone.id)) + "/gone.txt";
    EXPECT_FALSE(doc_->OptimizeFile()) << "nothing selected";
    doc_->SelectTask(task_);
    doc_->SelectTask(AddTask(file_, L"second"));
    EXPECT_FALSE(doc_->OptimizeFile()) << "two selected";
    doc_->ClearSelection();
    CTask* binTask = AddTask(AddRecycler(), L"deleted");
    doc_->SelectTask(binTask);
    EXPECT_FALSE(doc_->OptimizeFile()) << "the bin";
    doc_->ClearSelection();
    doc_->SelectTask(task_);
    Record(file_).writable = false;
    EXPECT_FALSE(doc_->OptimizeFile()) << "read-only";
    EXPECT_TRUE(testsupport::Exists(stored));
    Record(file_).writable = true;
    EXPECT_TRUE(doc_->OptimizeFile());
    EXPECT_FALSE(testsupport::Exists(stored));
}

} // namespace
