#include "AttachmentTestSupport.h"
#include "DocumentTestSupport.h"
#include "TaskFileWriting.h"

#include "document/AttachmentFiles.h"

#include "document/SaveTransfer.h"
#include "model/ReservationRule.h"
#include "model/TaskFile.h"
#include "sync/JobQueue.h"

#include <map>

namespace {

using testsupport::TaskNames;

ReservationRule Daily(const std::wstring& tn)
{
    ReservationRule rule;
    rule.id = NewRandomGuid();
    rule.tn = tn;
    rule.w = -1;
    return rule;
}

// Writes a task file whose folder "daily" carries a daily rule; `inet`
// marks it as kept in step with a server copy.
void WriteRoutineFile(const std::wstring& path, bool inet)
{
    TaskPtr root = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    root->type = L"file";
    root->name = GetPathTitle(path);
    root->folder = true;
    root->EnsureIdentity();
    TaskPtr folder = CTask::Create(root.get());
    folder->name = L"daily";
    folder->folder = true;
    folder->EnsureIdentity();
    folder->SetReservationRule(-1, Daily(L"made"));
    OpenFileInfo record;
    record.RenewIds(true);
    record.inet = inet;
    if (inet)
        record.server = L"server description";
    CTaskFile file;
    file.SetContent(root, record);
    VornApp::FileHandle handle = VornApp::CreateFileRetry(VornApp::kCreateAlways, VornApp::kFileAttributeNormal, path,
                                                          VornApp::kGenericRead | VornApp::kGenericWrite, false);
    ASSERT_TRUE(handle);
    ASSERT_TRUE(file.Save(handle, false, path.c_str()));
}

// Records what each save asked of the server side.
class RecordingTransfer : public SaveTransfer {
public:
    struct Save {
        std::wstring path;
        SaveSwitches switches;
        int32_t download_job_id; // 0 without a prepared job
    };
    explicit RecordingTransfer(CVornDoc*& doc) : doc_(doc) {}
    void PrepareJobs(const std::wstring& path, const OpenFileInfo&, SaveSwitches& switches) override
    {
        saves.push_back({path, switches, doc_->sync_download_job ? doc_->sync_download_job->job_id : 0});
    }
    void MergeServerCopy(CTaskFile&, TaskMergeDocument&, SaveSwitches&, int) override { ++merges; }
    void Upload(const std::wstring& path, OpenFileInfo&, const SaveSwitches&) override { uploads.push_back(path); }

    std::vector<Save> saves;
    int merges = 0;
    std::vector<std::wstring> uploads;

private:
    CVornDoc*& doc_;
};

class VornDocIdleTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        ResetProgramReadyForTests();
        VornApp::SetSleepForTests([](uint32_t) {});
        host_.users = &users_;
        host_.main_window = true;
        doc_->reservation_enabled = true;
        doc_->job_queue = &jobs_;
        raw_doc_ = doc_.get();
        doc_->save_transfer = &transfer_;
    }
    void TearDown() override
    {
        VornApp::SetSleepForTests(nullptr);
        ResetProgramReadyForTests();
        VornDocTest::TearDown();
    }
    // A file with a folder that carries a daily rule.
    CTask* AddRoutineFile(const std::wstring& name)
    {
        CTask* file = AddFile(name);
        Record(file).calendar->UpdateToday();
        CTask* folder = AddTask(file, L"daily", true);
        folder->SetReservationRule(-1, Daily(name));
        return file;
    }
    // Runs the idle hook after moving the clock on.
    void IdleAfter(int64_t ms)
    {
        clock_.Advance(ms);
        doc_->OnIdle();
    }
    size_t Made(CTask* file) { return file->children.at(0)->children.size(); }
    bool HasBox(const std::wstring& text)
    {
        for (const auto& box : host_.boxes)
            if (box.text == text)
                return true;
        return false;
    }

    UserNameList users_ = MakeUsers({L"me"});
    CJobQueue jobs_;
    CVornDoc* raw_doc_ = nullptr;
    RecordingTransfer transfer_{raw_doc_};
    testsupport::TempDir dir_;
};

// ---- the day check ---------------------------------------------------------------------------

// The start made the recurring tasks of its day: the first check after it
// finds no new day, however long the user stays idle. A change of date is
// noticed by the next check; the generation waits for 20 s of idleness and
// then happens once, for writable files only.
TEST_F(VornDocIdleTest, NewDayWaitsForTwentySecondsOfIdleness)
{
    CTask* plan = AddRoutineFile(L"plan");
    CTask* locked = AddRoutineFile(L"locked");
    Record(locked).writable = false;
    CTask* bin = AddRecycler();
    CTask* binFolder = AddTask(bin, L"deleted routine", true);
    binFolder->SetReservationRule(-1, Daily(L"bin"));

    // Nothing happens before the program is ready.
    host_.idle_ms = 60000;
    IdleAfter(5000);
    IdleAfter(5000);
    EXPECT_EQ(Made(plan), 0u);

    SetProgramReady();
    host_.idle_ms = 60000;
    for (int i = 0; i < 5; ++i)
        IdleAfter(1001); // the start's own day
    EXPECT_EQ(Made(plan), 0u);

    clock_.Set(clock_.NowUnixMs() + 86400000);
    host_.idle_ms = 0;
    IdleAfter(1001); // notices the day
    host_.idle_ms = 20000;
    IdleAfter(1001); // not idle long enough
    EXPECT_EQ(Made(plan), 0u);
    host_.idle_ms = 20001;
    IdleAfter(1000); // within the second since the last check
    EXPECT_EQ(Made(plan), 0u);
    host_.notices.clear();
    IdleAfter(1);
    EXPECT_EQ(Made(plan), 1u);
    EXPECT_EQ(Made(locked), 0u);
    EXPECT_TRUE(binFolder->children.empty());
    ASSERT_EQ(host_.notices.size(), 1u);
    EXPECT_EQ(host_.notices[0].sender, nullptr);
    EXPECT_EQ(host_.notices[0].kind, DocChangeKind::Tasks);

    // The same day gives nothing more.
    for (int i = 0; i < 5; ++i)
        IdleAfter(60000);
    EXPECT_EQ(Made(plan), 1u);

    // The next day is noticed by the next check and acted on by the one after.
    clock_.Set(clock_.NowUnixMs() + 86400000);
    IdleAfter(1001);
    EXPECT_EQ(Made(plan), 1u);
    IdleAfter(1001);
    EXPECT_EQ(Made(plan), 2u);
}

// The day the start's generation ran is the day the check counts from, even
// when the first check comes after midnight.
TEST_F(VornDocIdleTest, DayOfTheStartsGenerationIsTheDaySeen)
{
    CTask* plan = AddRoutineFile(L"plan");
    ASSERT_TRUE(doc_->ReservationFile(plan, false)); // the start's pass
    ASSERT_EQ(Made(plan), 1u);
    SetProgramReady();
    host_.idle_ms = 30000;
    clock_.Set(clock_.NowUnixMs() + 86400000); // midnight passed before the first check
    Record(plan).calendar->UpdateToday();
    IdleAfter(1001);
    IdleAfter(1001);
    EXPECT_EQ(Made(plan), 2u);
}

// The check survives the wrap of the 32-bit tick.
TEST_F(VornDocIdleTest, DayCheckRunsAcrossATickWrap)
{
    CTask* plan = AddRoutineFile(L"plan");
    SetProgramReady();
    host_.idle_ms = 30000;
    clock_.SetTick(0xFFFFFFFFull - 500);
    IdleAfter(0); // the first check: the start's day
    clock_.Set(clock_.NowUnixMs() + 86400000);
    IdleAfter(1001); // a new day, across the wrap
    IdleAfter(1001);
    EXPECT_EQ(Made(plan), 1u);
}

// ---- delayed sync and save --------------------------------------------------------------------

// A file opened with automatic sync is merged with its server copy at the
// next idle pass without any upload; its recurring tasks then wait for the
// delayed save of the pass after, which uploads.
TEST_F(VornDocIdleTest, DelayedSyncDownloadsThenDelayedSaveUploads)
{
    CProfile& profile = app_.GetProfile();
    profile.SetString(L"File", L"AutoSync", L"true");
    profile.SetString(L"System", L"InternetAccess", L"true");
    host_.connected = true;
    const std::wstring path = dir_.wfile("routine.xhc5");
    WriteRoutineFile(path, true);
    doc_->startup_open_active = true;
    ASSERT_TRUE(doc_->OnOpenDocument(path));
    doc_->startup_open_active = false;
    CTask* file = doc_->FindFileByPath(path);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(doc_->delayed_sync_queue, (std::vector<CTask*>{file}));
    EXPECT_EQ(Made(file), 0u); // waits for the sync
    EXPECT_FALSE(IsProgramReady());

    host_.pending_events = 2;
    doc_->OnIdle();
    EXPECT_TRUE(doc_->delayed_sync_queue.empty());
    // One download job, queued before the save.
    jobs_.Lock();
    ASSERT_EQ(jobs_.Entries().size(), 1u);
    const CJobInfo job = jobs_.Entries().front();
    jobs_.Unlock();
    EXPECT_EQ(job.name, L"routine");
    EXPECT_EQ(job.category, kJobCategorySync);
    EXPECT_EQ(job.direction, kJobDownload);
    EXPECT_EQ(job.object_id, Record(file).id);
    // The save downloaded and merged, and uploaded nothing.
    ASSERT_EQ(transfer_.saves.size(), 1u);
    EXPECT_TRUE(transfer_.saves[0].switches.sync);
    EXPECT_FALSE(transfer_.saves[0].switches.upload);
    EXPECT_NE(job.job_id, 0);
    EXPECT_EQ(transfer_.saves[0].download_job_id, job.job_id);
    EXPECT_EQ(transfer_.merges, 1);
    EXPECT_TRUE(transfer_.uploads.empty());
    EXPECT_FALSE(doc_->sync_download_only);
    EXPECT_EQ(doc_->sync_download_job, nullptr);
    EXPECT_FALSE(doc_->delayed_sync_active);
    // The window's events are not run from inside the sync.
    EXPECT_EQ(host_.pumped_events, 0);
    // Then the generation, waiting for its save.
    EXPECT_EQ(Made(file), 1u);
    EXPECT_TRUE(Modified(file));
    EXPECT_EQ(doc_->delayed_save_queue, (std::vector<CTask*>{file}));
    EXPECT_TRUE(IsProgramReady());
    ASSERT_FALSE(host_.notices.empty());
    EXPECT_EQ(host_.notices.back().kind, DocChangeKind::Tasks);
    EXPECT_TRUE(doc_->undo_list.empty());

    doc_->OnIdle();
    EXPECT_TRUE(doc_->delayed_save_queue.empty());
    EXPECT_FALSE(Modified(file));
    ASSERT_EQ(transfer_.saves.size(), 2u);
    EXPECT_TRUE(transfer_.saves[1].switches.upload);
    EXPECT_EQ(transfer_.uploads, (std::vector<std::wstring>{path}));
    CTaskFile written;
    ASSERT_TRUE(testsupport::ReadTaskFile(path, written));
    EXPECT_EQ(TaskNames(written.GetRoot().get()), (std::vector<std::wstring>{L"daily", L"made"}));
    EXPECT_TRUE(host_.boxes.empty());
}

// Files that were closed while they waited, or that lost their server copy,
// are dropped; the program still becomes ready.
TEST_F(VornDocIdleTest, DelayedSyncDropsClosedFilesAndFilesWithoutServerCopy)
{
    CTask* closed = AddFile(L"closed", dir_.wfile("closed.xhc5"));
    Record(closed).inet = true;
    CTask* local = AddFile(L"local", dir_.wfile("local.xhc5"));
    doc_->delayed_sync_queue = {closed, local};
    CTask::RemoveChild(closed, doc_->root.get()); // closed: freed with its last handle
    doc_->file_infos.erase(closed);

    doc_->OnIdle();
    jobs_.Lock();
    EXPECT_TRUE(jobs_.Entries().empty());
    jobs_.Unlock();
    EXPECT_TRUE(transfer_.saves.empty());
    EXPECT_TRUE(IsProgramReady());
    EXPECT_TRUE(doc_->delayed_sync_queue.empty());
}

// A click on the splash window stops the remaining syncs and cancels their
// jobs.
TEST_F(VornDocIdleTest, CancelledSplashStopsTheDelayedSync)
{
    std::vector<CTask*> files;
    for (const char* name : {"one", "two"}) {
        CTask* file = AddFile(WidePath(name), dir_.wfile(std::string(name) + ".xhc5"));
        Record(file).inet = true;
        files.push_back(file);
    }
    doc_->delayed_sync_queue = files;
    host_.splash_cancelled = true;

    doc_->OnIdle();
    EXPECT_EQ(transfer_.saves.size(), 1u);
    jobs_.Lock();
    ASSERT_EQ(jobs_.Entries().size(), 2u);
    for (const CJobInfo& job : jobs_.Entries())
        EXPECT_EQ(job.state, kJobCanceled);
    jobs_.Unlock();
    EXPECT_TRUE(HasBox(L"起動画面の表示がキャンセルされました。\n実行中の自動インターネット同期を中止します。"));
    EXPECT_FALSE(HasBox(L"自動インターネット同期が正しく完了しませんでした。"));
    EXPECT_TRUE(IsProgramReady());
}

// The sync takes one file a pass, the window's events coming in between; a
// file closed while it waits is dropped with its job, and the pass after
// the last file ends the sync.
TEST_F(VornDocIdleTest, DelayedSyncTakesOneFileAPassAndDropsAFileClosedMeanwhile)
{
    std::vector<CTask*> files;
    for (const char* name : {"one", "two"}) {
        CTask* file = AddFile(WidePath(name), dir_.wfile(std::string(name) + ".xhc5"));
        Record(file).inet = true;
        files.push_back(file);
    }
    doc_->delayed_sync_queue = files;

    doc_->OnIdle();
    EXPECT_EQ(transfer_.saves.size(), 1u);
    EXPECT_TRUE(doc_->delayed_sync_active);
    EXPECT_FALSE(IsProgramReady());
    ASSERT_TRUE(doc_->RemoveFileNode(files[1]));

    doc_->OnIdle();
    EXPECT_EQ(transfer_.saves.size(), 1u);
    EXPECT_FALSE(doc_->delayed_sync_active);
    EXPECT_TRUE(IsProgramReady());
    EXPECT_EQ(host_.pumped_events, 0);
    jobs_.Lock();
    ASSERT_EQ(jobs_.Entries().size(), 2u);
    EXPECT_EQ(jobs_.Entries().back().state, kJobCanceled);
    jobs_.Unlock();
}

TEST_F(VornDocIdleTest, FailedDelayedSaveAndSyncSayWhatFailed)
{
    CTask* save = AddFile(L"save", settings_.wfile("missing/save.xhc5"));
    CTask* sync = AddFile(L"sync", settings_.wfile("missing/sync.xhc5"));
    Record(sync).inet = true;
    doc_->delayed_save_queue = {save};
    doc_->delayed_sync_queue = {sync};
    doc_->OnIdle();
    EXPECT_TRUE(HasBox(L"ファイルの遅延保存に失敗しました。"));
    EXPECT_TRUE(HasBox(L"自動インターネット同期が正しく完了しませんでした。"));
    EXPECT_TRUE(doc_->delayed_save_queue.empty());
    // Not retried.
    host_.boxes.clear();
    doc_->OnIdle();
    EXPECT_TRUE(host_.boxes.empty());
}

// ---- the attachment watchdog -------------------------------------------------------------------

class FakeProcess : public WatchedProcess {
public:
    bool GetExitCode(uint32_t& out) override
    {
        ++queries;
        if (!readable)
            return false;
        out = code;
        return true;
    }
    uintptr_t Handle() const override { return 0x42; }

    uint32_t code = kStillActive;
    bool readable = true;
    int queries = 0;
};

class VornDocWatchdogTest : public VornDocIdleTest {
protected:
    void SetUp() override
    {
        VornDocIdleTest::SetUp();
        file_ = AddFile(L"plan");
        doc_->update_attachment_files = [this](CTask* task, bool checkOnly, bool quiet) {
            EXPECT_TRUE(quiet);
            int& state = changed_[task];
            if (checkOnly)
                return state > 0;
            writes_.push_back(task);
            if (state <= 0 || fail_writes_ > 0) {
                fail_writes_ -= fail_writes_ > 0;
                return false;
            }
            state = 0;
            task->comment += L"+";
            return true;
        };
    }
    std::shared_ptr<FakeProcess> Watch(CTask* task, const GUID& origin = NewRandomGuid())
    {
        auto process = std::make_shared<FakeProcess>();
        AttachmentWatchEntry entry;
        entry.task = {task->id, file_->id};
        entry.process = process;
        entry.working_path = L"/tmp/work/report.docx";
        entry.attachment.origin = origin;
        doc_->AddAttachmentWachdog(entry);
        return process;
    }
    // Ticks the watchdog alone.
    void WatchAfter(int64_t ms)
    {
        clock_.SetTick(clock_.TickMs() + static_cast<uint64_t>(ms));
        doc_->ProcAttachmentWachdog();
    }

    CTask* file_ = nullptr;
    std::map<CTask*, int> changed_;
    std::vector<CTask*> writes_;
    int fail_writes_ = 0;
};

// A pass runs 3.57 s after the previous one, also when the 32-bit tick wraps
// in between; a request brings the next pass to 100 ms from now, also when
// the tick wrapped just before it or wraps just after it.
TEST_F(VornDocWatchdogTest, PassesKeepTheirPeriodAcrossATickWrap)
{
    struct Case {
        const char* what;
        uint64_t start;
        uint64_t request;
    };
    const Case cases[] = {
        {"plain", 100000, 200000},
        {"wrap", 0xFFFFFFFFull - 1000, 0x1FFFFFFFFull - 50},
        {"just after a wrap", 0x100000000ull + 1000, 0x200000000ull + 1000},
    };
    for (const Case& c : cases) {
        doc_->attachment_watch_list.clear();
        doc_->ProcAttachmentWachdog();
        clock_.SetTick(c.start);
        CTask* task = AddTask(file_, L"report");
        auto process = Watch(task);
        WatchAfter(0); // starts the period
        WatchAfter(3570);
        EXPECT_EQ(process->queries, 1) << c.what; // the query of the push only
        WatchAfter(1);
        EXPECT_EQ(process->queries, 2) << c.what;
        WatchAfter(3570);
        EXPECT_EQ(process->queries, 2) << c.what;
        WatchAfter(1);
        EXPECT_EQ(process->queries, 3) << c.what;

        clock_.SetTick(c.request);
        doc_->ReqAttachmentWachdog();
        WatchAfter(99);
        EXPECT_EQ(process->queries, 3) << c.what;
        WatchAfter(1);
        EXPECT_EQ(process->queries, 4) << c.what;
    }
}

// Changed working copies are written back on every pass, whether their
// program runs or has ended; one commit covers the pass.
TEST_F(VornDocWatchdogTest, OnePassWritesBackEveryChangedCopyInOneCommit)
{
    CTask* running = AddTask(file_, L"running");
    CTask* ended = AddTask(file_, L"ended");
    CTask* untouched = AddTask(file_, L"untouched");
    auto runningProcess = Watch(running);
    auto endedProcess = Watch(ended);
    auto untouchedProcess = Watch(untouched);
    endedProcess->code = 0;
    changed_[running] = 1;
    changed_[ended] = 1;
    WatchAfter(0);
    host_.notices.clear();

    WatchAfter(3571);
    EXPECT_EQ(running->comment, L"+");
    EXPECT_EQ(ended->comment, L"+");
    EXPECT_EQ(untouched->comment, L"");
    EXPECT_EQ(doc_->undo_list.size(), 1u);
    EXPECT_EQ(doc_->undo_list.front().before_images.size(), 2u);
    ASSERT_EQ(host_.notices.size(), 1u);
    EXPECT_EQ(host_.notices[0].kind, DocChangeKind::Tasks);
    ASSERT_EQ(doc_->attachment_watch_list.size(), 2u); // the ended one is done
    EXPECT_EQ(doc_->attachment_watch_list[0].process, runningProcess);
    EXPECT_EQ(doc_->attachment_watch_list[1].process, untouchedProcess);

    // The running program saves again: taken back on the next pass.
    changed_[running] = 1;
    WatchAfter(3571);
    EXPECT_EQ(running->comment, L"++");
    EXPECT_EQ(doc_->undo_list.size(), 2u);
    // Nothing changed: no commit.
    WatchAfter(3571);
    EXPECT_EQ(doc_->undo_list.size(), 2u);
    untouchedProcess->code = 1;
    runningProcess->readable = false; // an unreadable state counts as ended
    WatchAfter(3571);
    EXPECT_TRUE(doc_->attachment_watch_list.empty());
    WatchAfter(3571);
    EXPECT_EQ(doc_->watch_tick, 0u);
}

// A task whose file became read-only after its copy was opened takes
// nothing back.
TEST_F(VornDocWatchdogTest, ReadOnlyTaskIsNotWrittenBack)
{
    CTask* task = AddTask(file_, L"report");
    auto process = Watch(task);
    changed_[task] = 1;
    WatchAfter(0);
    Record(file_).writable = false;
    WatchAfter(3571);
    EXPECT_EQ(task->comment, L"");
    EXPECT_TRUE(writes_.empty());
    EXPECT_TRUE(doc_->undo_list.empty());
    process->code = 0;
    WatchAfter(3571);
    EXPECT_TRUE(doc_->attachment_watch_list.empty());
}

// A task noted before the pass (the user is editing it) is not noted twice.
TEST_F(VornDocWatchdogTest, TaskAlreadyNotedIsNotNotedAgain)
{
    CTask* task = AddTask(file_, L"edited");
    Watch(task);
    changed_[task] = 1;
    WatchAfter(0);
    doc_->NoteTaskChange(task);
    WatchAfter(3571);
    ASSERT_EQ(doc_->undo_list.size(), 1u);
    EXPECT_EQ(doc_->undo_list.front().before_images.size(), 1u);
}

// An entry whose copy could not be written back stays after its program
// ended, and goes once the copy is back.
TEST_F(VornDocWatchdogTest, EntryStaysWhileAWriteBackIsPending)
{
    CTask* task = AddTask(file_, L"report");
    auto process = Watch(task);
    process->code = 0;
    changed_[task] = 1;
    fail_writes_ = 1;
    WatchAfter(0);
    WatchAfter(3571);
    EXPECT_EQ(task->comment, L"");
    EXPECT_EQ(doc_->attachment_watch_list.size(), 1u);
    WatchAfter(3571);
    EXPECT_EQ(task->comment, L"+");
    EXPECT_TRUE(doc_->attachment_watch_list.empty());
}

TEST_F(VornDocWatchdogTest, EndedProgramOfADeletedTaskIsDroppedWithoutWriting)
{
    CTask* task = AddTask(file_, L"report");
    auto process = Watch(task);
    process->code = 0;
    changed_[task] = 1;
    task->id = NewRandomGuid(); // no longer found
    WatchAfter(0);
    WatchAfter(3571);
    EXPECT_TRUE(writes_.empty());
    EXPECT_TRUE(doc_->attachment_watch_list.empty());
    EXPECT_TRUE(doc_->undo_list.empty());
}

TEST_F(VornDocWatchdogTest, LaterEntryForTheSameAttachmentReplacesTheEarlier)
{
    CTask* task = AddTask(file_, L"report");
    const GUID origin = NewRandomGuid();
    auto first = Watch(task, origin);
    auto other = Watch(task);
    auto second = Watch(task, origin);
    ASSERT_EQ(doc_->attachment_watch_list.size(), 2u);
    EXPECT_EQ(doc_->attachment_watch_list[0].process, other);
    EXPECT_EQ(doc_->attachment_watch_list[1].process, second);
    EXPECT_EQ(first.use_count(), 1); // the list let go of it

    AttachmentWatchEntry noProcess;
    noProcess.attachment.origin = NewRandomGuid();
    doc_->AddAttachmentWachdog(noProcess);
    EXPECT_EQ(doc_->attachment_watch_list.size(), 2u);
}

// A request with nothing watched changes nothing.
TEST_F(VornDocWatchdogTest, RequestWithoutEntriesDoesNothing)
{
    clock_.SetTick(50000);
    doc_->ReqAttachmentWachdog();
    EXPECT_EQ(doc_->watch_tick, 0u);
}

// Without a writer of its own the watchdog writes back through the
// attachment store: an edited working copy becomes the attachment.
class VornDocWatchdogStoreTest : public AttachmentTest {};

TEST_F(VornDocWatchdogStoreTest, EditedWorkingCopyIsStoredBack)
{
    const AttachmentInfo before = [&] {
        AttachmentInfo record;
        EXPECT_EQ(StoreAttachmentFile(task_, Source("doc.txt", "content"), record, nullptr, nullptr, nullptr),
                  kAttachOk);
        task_->AddAttachment(record);
        return record;
    }();
    std::wstring copy;
    ASSERT_TRUE(VornApp::MakeAttachmentWorkingCopy(task_, 0, copy));
    auto process = std::make_shared<FakeProcess>();
    AttachmentWatchEntry entry;
    entry.task = {task_->id, file_->id};
    entry.process = process;
    entry.working_path = copy;
    entry.attachment = before;
    doc_->AddAttachmentWachdog(entry);
    doc_->ProcAttachmentWachdog();

    testsupport::WriteFile(NativePath(copy), "edited content");
    clock_.Advance(3571);
    doc_->ProcAttachmentWachdog();
    ASSERT_EQ(task_->attachments.size(), 1u);
    EXPECT_EQ(task_->attachments[0].origin, before.origin);
    EXPECT_EQ(DigestOf(task_->attachments[0]), Digest("edited content"));
    EXPECT_EQ(doc_->undo_list.size(), 1u);
    EXPECT_EQ(doc_->attachment_watch_list.size(), 1u); // its program still runs

    process->code = 0;
    clock_.Advance(3571);
    doc_->ProcAttachmentWachdog();
    EXPECT_TRUE(doc_->attachment_watch_list.empty());
    EXPECT_EQ(doc_->undo_list.size(), 1u);
}

// A copy of the plan (saved under another name) holds the same attachment
// in the same task. Both files' working copies are open and watched: the
// second entry does not end the first's watch, and an edit of the first
// file's working copy is stored into the first file alone.
TEST_F(VornDocWatchdogStoreTest, EachFileWatchesItsOwnCopyOfASharedAttachment)
{
    Attach(task_, "alpha.txt", "the attachment bytes");
    const AttachmentInfo record = task_->attachments[0];
    CTask* copyFile = AddFile(L"plan", WidePath(dir_.file("other/plan.xhc5")));
    CTask* twin = AddTask(copyFile, L"task");
    twin->id = task_->id;
    twin->AddAttachment(record);
    const std::string stored = StoredPath(twin, 0);
    std::filesystem::create_directories(std::filesystem::path(stored).parent_path());
    testsupport::WriteFile(stored, "the attachment bytes");

    std::vector<std::shared_ptr<FakeProcess>> programs;
    std::wstring paths[2];
    CTask* files[2] = {file_, copyFile};
    CTask* tasks[2] = {task_, twin};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(VornApp::MakeAttachmentWorkingCopy(tasks[i], 0, paths[i]));
        programs.push_back(std::make_shared<FakeProcess>());
        AttachmentWatchEntry entry;
        entry.task = {tasks[i]->id, files[i]->id};
        entry.process = programs.back();
        entry.working_path = paths[i];
        entry.attachment = record;
        doc_->AddAttachmentWachdog(entry);
    }
    ASSERT_EQ(doc_->attachment_watch_list.size(), 2u) << "one entry for each file";
    doc_->ProcAttachmentWachdog();

    testsupport::WriteFile(NativePath(paths[0]), "edited through the first file");
    clock_.Advance(3571);
    doc_->ProcAttachmentWachdog();
    ASSERT_EQ(task_->attachments.size(), 1u);
    EXPECT_EQ(DigestOf(task_->attachments[0]), Digest("edited through the first file"));
    ASSERT_EQ(twin->attachments.size(), 1u);
    EXPECT_EQ(twin->attachments[0], record) << "the copy keeps its own attachment";
    EXPECT_EQ(testsupport::ReadFile(NativePath(paths[1])), "the attachment bytes");
    EXPECT_EQ(doc_->attachment_watch_list.size(), 2u);
}

} // namespace
