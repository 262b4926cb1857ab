// The open files' events: the listeners' list, each event told once at its
// point, and what the Merged event says of the tasks a merge changed.
#include "document/VornDoc.h"

#include "document/FileEvent.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/document/FileEventSupport.h"
#include "tests/document/SharedFileMachines.h"
#include "tests/document/TaskFileWriting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::WriteTaskFile;

// A disk with no room left: every write fails.
class FullDisk : public vt::FileCalls {
public:
    // Reports failure as POSIX write does: -1 with the reason in errno. Without errno set here,
    // code that reads it after the failed write could find a leftover value and take the failure
    // for something other than a full disk.
    ssize_t Write(int, const void*, size_t) override
    {
        errno = ENOSPC;
        return -1;
    }
};

// A listener that writes its name into a shared log, and may remove another
// listener while it is told.
class NamedListener : public FileEventListener {
public:
    // The log is kept by reference, so listeners given the same vector write one common sequence
    // and its order is the order of the calls. The vector has to outlive the listener.
    NamedListener(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void OnFileEvent(const FileEvent&) override
    {
        // The name is logged before the removal, so the log shows the call itself whatever the
        // removal does to the document's list.
        log_.push_back(name_);
        if (doc != nullptr && removes != nullptr)
            doc->RemoveFileEventListener(removes);
    }
    // Both pointers must be set for a removal to happen; left null, as they start out, the
    // listener just logs.
    CVornDoc* doc = nullptr;
    FileEventListener* removes = nullptr;

private:
    std::string name_;
    std::vector<std::string>& log_;
};

// Two documents in one process play two programs with the same file open: doc_, from the base
// fixture, is ours and other_ is the other one. They share one model host and one clock, so the
// editing and saving helpers point the host at their document and move the clock on through Step
// before they touch a task.
class VornDocFileEventsTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        // A sleep that returns at once, so waits between file attempts cost the tests no real
        // time. TearDown puts the real one back.
        VornApp::SetSleepForTests([](uint32_t) {});
        path_ = dir_.wfile("plan.xhc5");
        WriteTaskFile(path_, {L"a", L"b", L"c"});
    }
    // The other document goes first, while doc_ still exists to take the model host back. The file
    // calls are reset here too, because a FullDisk lives on a test's stack and must not stay
    // installed after the test that made it.
    void TearDown() override
    {
        CloseOther();
        VornApp::SetSleepForTests(nullptr);
        vt::SetFileCallsForTests(nullptr);
        VornDocTest::TearDown();
    }
    // A fresh document with its recycle bin and the plan ("a", "b", "c")
    // written afresh and open.
    void OpenPlan()
    {
        // The other document is closed before doc_ is replaced, since CloseOther hands the model
        // host to the doc_ it finds. The plan is then rewritten, so edits saved by an earlier case
        // do not reach this one.
        CloseOther();
        WriteTaskFile(path_, {L"a", L"b", L"c"});
        doc_ = std::make_unique<CVornDoc>();
        // A failed ASSERT in a helper returns from the helper alone. Callers that go on to use
        // file_ therefore wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(doc_->OnOpenDocument(path_));
        file_ = doc_->current_file;
        ASSERT_NE(file_, nullptr);
    }
    // The plan open here and in another program.
    void OpenInTwoPrograms()
    {
        ASSERT_NO_FATAL_FAILURE(OpenPlan());
        other_ = std::make_unique<CVornDoc>();
        ASSERT_TRUE(other_->OnOpenDocument(path_));
        other_file_ = other_->current_file;
        ASSERT_NE(other_file_, nullptr);
        // Leaves our document as the host, whatever making and opening the second one did to it.
        SetModelHost(doc_.get());
    }
    // Does nothing when no second document is open, so it can run before each case and again in
    // TearDown.
    void CloseOther()
    {
        if (!other_)
            return;
        // The host is the closing document while it is destroyed and ours afterwards; left as it
        // was, it would point at a document that is gone. other_file_ belonged to that document's
        // tree and is cleared with it.
        SetModelHost(other_.get());
        other_.reset();
        other_file_ = nullptr;
        if (doc_)
            SetModelHost(doc_.get());
    }
    // The program's next step, ten seconds after the last one.
    void Step(CVornDoc& doc)
    {
        SetModelHost(&doc);
        // The gap gives successive steps distinct moments. A merge that weighs two edits of one
        // task then has a clear later one: a rename there at one step and a rename here after it
        // are at least 10,000 ms apart.
        clock_.Advance(10000);
    }
    void RenameIn(CVornDoc& doc, CTask* file, const wchar_t* task, const wchar_t* name)
    {
        Step(doc);
        CTask* found = FindNamedIn(file, task);
        ASSERT_NE(found, nullptr) << Utf8FromWide(task);
        // The change is noted while the task still has its old name and committed once the new one
        // is in place. Setting the name first would leave the note with nothing to compare.
        doc.NoteTaskChange(found);
        found->name = name;
        ASSERT_TRUE(doc.CommitTaskChange());
    }
    // A task (a folder holding `child` when one is named) added at the end
    // of the file.
    void AddIn(CVornDoc& doc, CTask* file, const wchar_t* name, const wchar_t* child = nullptr)
    {
        Step(doc);
        // Noted on the file node, because adding a task changes its parent's list of children.
        // That is why the merge cases expect "plan replaced" beside "n added".
        doc.NoteTaskChange(file);
        // The second argument is the sibling to follow: the last child, or null in an empty file,
        // where back() would be undefined.
        TaskPtr task = CTask::Create(file, file->children.empty() ? nullptr : file->children.back().get());
        task->name = name;
        // A task made by hand needs an id of its own before the commit, as a merge matches tasks
        // by id and not by name. The inner task gets one as well.
        task->EnsureIdentity();
        if (child != nullptr) {
            task->folder = true;
            TaskPtr inner = CTask::Create(task.get());
            inner->name = child;
            inner->EnsureIdentity();
        }
        ASSERT_TRUE(doc.CommitTaskChange());
    }
    void DeleteIn(CVornDoc& doc, CTask* file, const wchar_t* name)
    {
        Step(doc);
        CTask* found = FindNamedIn(file, name);
        ASSERT_NE(found, nullptr) << Utf8FromWide(name);
        // Deletes by moving the task to the recycle bin, so the document making the change needs a
        // bin. No NoteTaskChange is made here; the commit closes what the move began.
        ASSERT_TRUE(doc.MoveToRecycler(found));
        ASSERT_TRUE(doc.CommitTaskChange());
    }
    void MoveIntoIn(CVornDoc& doc, CTask* file, const wchar_t* name, const wchar_t* folder)
    {
        Step(doc);
        CTask* task = FindNamedIn(file, name);
        CTask* target = FindNamedIn(file, folder);
        ASSERT_TRUE(task != nullptr && target != nullptr);
        // Moves the task to position 0 of the folder, ahead of the folder's present children.
        ASSERT_TRUE(doc.MoveTask(target, 0, task));
        ASSERT_TRUE(doc.CommitTaskChange());
    }
    void SaveIn(CVornDoc& doc, CTask* file)
    {
        // The clock moves before the save too, so a save's moment is later than the edit it
        // writes.
        Step(doc);
        ASSERT_TRUE(doc.SaveDocument(file, L""));
    }

    testsupport::TempDir dir_;
    std::wstring path_;
    CTask* file_ = nullptr;
    std::unique_ptr<CVornDoc> other_;
    CTask* other_file_ = nullptr;
};

} // namespace

// Adding a listener twice neither doubles its calls nor changes its place, and removing one that
// is already gone does no harm. Clear is the trigger because it tells an event even with no file
// open.
TEST_F(VornDocFileEventsTest, ListenersHearInTheOrderTheyWereAddedOnceEach)
{
    std::vector<std::string> log;
    NamedListener first("first", log);
    NamedListener second("second", log);
    doc_->AddFileEventListener(&first);
    doc_->AddFileEventListener(&second);
    doc_->AddFileEventListener(&first);
    doc_->Clear();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));

    log.clear();
    doc_->RemoveFileEventListener(&first);
    doc_->RemoveFileEventListener(&first);
    doc_->Clear();
    EXPECT_EQ(log, std::vector<std::string>{"second"});
    // The listeners are locals and die before the fixture's document, which holds plain pointers
    // to them. Each must be off the list by the end of the test.
    doc_->RemoveFileEventListener(&second);
}

// The first listener removes the second during the first Clear, when the second is next in line.
// It must be skipped in that same round, not just from the next event on, so the log holds "first"
// twice and no "second".
TEST_F(VornDocFileEventsTest, AListenerRemovedWhileAnEventIsToldHearsNothingMore)
{
    std::vector<std::string> log;
    NamedListener first("first", log);
    NamedListener second("second", log);
    first.doc = doc_.get();
    first.removes = &second;
    doc_->AddFileEventListener(&first);
    doc_->AddFileEventListener(&second);
    doc_->Clear();
    // In this round the first listener asks again to remove the second, which is no longer on the
    // list.
    doc_->Clear();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "first"}));
    doc_->RemoveFileEventListener(&first);
}

// Each event is told once, from the place where it happens, and nothing is
// told where nothing happened to a file.
TEST_F(VornDocFileEventsTest, EachEventIsToldOnceAtItsPoint)
{
    FullDisk fullDisk;
    // What the setup does is kept apart from the act, so that told lists the act's events alone
    // and not the setup's "Opened plan".
    struct Case {
        const char* what;
        std::function<void()> before; // what happens before the recorder listens
        std::function<void()> act;
        std::vector<std::string> told;
    };
    // The lambdas capture the fixture and read doc_ and file_ when they run. The table can
    // therefore be built once, although each case gets a document of its own.
    const Case cases[] = {
        {"a file opened", [this] { doc_->LoadRecycler(); },
         [this] { ASSERT_TRUE(doc_->OnOpenDocument(path_)); }, {"Opened plan"}},
        {"a file that does not open", [this] { doc_->LoadRecycler(); },
         [this] { ASSERT_FALSE(doc_->OnOpenDocument(dir_.wfile("none.xhc5"))); }, {}},
        {"the recycle bin loaded", [] {}, [this] { doc_->LoadRecycler(); }, {"Opened ごみ箱"}},
        {"a kept file reopened at the start",
         [this] {
             doc_->LoadRecycler();
             ASSERT_TRUE(vt::MakeFolder(NativePath(CVornDoc::KeptFilesFolder()), 0700));
             WriteTaskFile(CVornDoc::KeptFilesFolder() + L"00 メモ.xhc5", {L"k"});
         },
         [this] {
             ASSERT_EQ(doc_->ReopenKeptFiles(), 1);
             // Taken away again once reopened, so the kept files' folder does not carry it into
             // the cases that follow.
             ASSERT_TRUE(vt::RemoveFile(NativePath(CVornDoc::KeptFilesFolder() + L"00 メモ.xhc5")));
         },
         {"Opened メモ"}},
        {"a save",
         [this] {
             OpenPlan();
             RenameIn(*doc_, file_, L"a", L"a2");
         },
         [this] { SaveIn(*doc_, file_); }, {"Saved plan"}},
        {"Save As",
         [this] {
             OpenPlan();
             host_.chosen_path = dir_.wfile("copy.xhc5");
         },
         [this] { ASSERT_TRUE(doc_->OnFileSaveAs(file_)); }, {"Saved plan anew"}},
        {"the first save of a new file",
         [this] {
             OpenPlan();
             // The new file has no path yet. Save As with a null node then works on the current
             // file, and the event names it by its untitled name, not by the chosen "new".
             ASSERT_TRUE(doc_->OnNewDocument());
             host_.chosen_path = dir_.wfile("new.xhc5");
         },
         [this] { ASSERT_TRUE(doc_->OnFileSaveAs(nullptr)); }, {"Saved 無題ファイル"}},
        {"いいえ for the file's changes",
         [this] {
             OpenPlan();
             RenameIn(*doc_, file_, L"a", L"a2");
             host_.answers = {MsgAnswer::No};
         },
         [this] { ASSERT_TRUE(doc_->SaveModified(file_)); }, {"Declined plan"}},
        {"キャンセル for the file's changes",
         [this] {
             OpenPlan();
             RenameIn(*doc_, file_, L"a", L"a2");
             host_.answers = {MsgAnswer::Cancel};
         },
         [this] { ASSERT_FALSE(doc_->SaveModified(file_)); }, {}},
        {"a close", [this] { OpenPlan(); }, [this] { ASSERT_TRUE(doc_->RemoveFileNode(file_)); }, {"Closing plan"}},
        {"every file cleared", [this] { OpenPlan(); }, [this] { doc_->Clear(); }, {"Cleared"}},
        {"a save that merges another program's save",
         [this] {
             // The other program saves first, so our save finds a file on disk that is newer than
             // the one we opened. It takes in the other's "b" before writing our "a", hence Merged
             // ahead of Saved.
             OpenInTwoPrograms();
             RenameIn(*other_, other_file_, L"b", L"b（B）");
             SaveIn(*other_, other_file_);
             RenameIn(*doc_, file_, L"a", L"a（A）");
         },
         [this] { SaveIn(*doc_, file_); }, {"Merged plan disk", "Saved plan"}},
        {"a save after another program's save that changed nothing",
         [this] {
             // The other program rewrites the file without an edit. The disk has changed but no
             // task has, so no Merged event is told.
             OpenInTwoPrograms();
             SaveIn(*other_, other_file_);
             RenameIn(*doc_, file_, L"a", L"a（A）");
         },
         [this] { SaveIn(*doc_, file_); }, {"Saved plan"}},
        {"a merge whose write then fails",
         [this] {
             OpenInTwoPrograms();
             RenameIn(*other_, other_file_, L"b", L"b（B）");
             SaveIn(*other_, other_file_);
             RenameIn(*doc_, file_, L"a", L"a（A）");
             // The act calls SaveDocument itself, because SaveIn asserts success; the step SaveIn
             // would take is made here instead.
             Step(*doc_);
         },
         [this, &fullDisk] {
             // The full disk is in place for this one save. By then the merge has changed the
             // tasks in memory, so Merged is told although the write fails, and no Saved follows.
             vt::SetFileCallsForTests(&fullDisk);
             EXPECT_FALSE(doc_->SaveDocument(file_, L""));
             vt::SetFileCallsForTests(nullptr);
             EXPECT_NE(FindNamedIn(file_, L"b（B）"), nullptr) << "merged in memory";
         },
         {"Merged plan disk"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Runs before doc_ is replaced: it sets the model host to the current doc_, which must
        // still be alive.
        CloseOther();
        doc_ = std::make_unique<CVornDoc>();
        // An answer one case left unused would otherwise reply to the next case's question.
        host_.answers.clear();
        ASSERT_NO_FATAL_FAILURE(c.before());
        SetModelHost(doc_.get());
        // Made after the setup, which may have put a new document in doc_. A recorder attached
        // earlier would be listening to the replaced one and would have heard the setup's events
        // as well.
        FileEventRecorder recorder(*doc_);
        ASSERT_NO_FATAL_FAILURE(c.act());
        EXPECT_EQ(recorder.lines, c.told);
    }
}

// The Merged event names each task of ours that a merge changed: replaced
// by another program's version, added from its copy, or removed because it
// deleted it (a folder's tasks go with it, unnamed). Its tasks are the ones
// in the tree, or for a removed one the task that left it.
TEST_F(VornDocFileEventsTest, TheMergedEventNamesTheTasksReplacedAddedAndRemoved)
{
    // merged holds one "name flag" entry for each task in the event, in byte order, where capitals
    // come before small letters: "F removed" stands before "plan replaced".
    struct Case {
        const char* what;
        std::function<void()> there; // the other program's change
        std::function<void()> here;  // this program's own change after it
        std::vector<std::string> merged;
    };
    // A change to a list of children replaces its parent, so adding or deleting at the top also
    // gives "plan replaced". Moving c into F gives four entries: both parents are replaced, the c
    // at the top is removed, and another c is added inside F. When a task was renamed on both
    // sides the later name is ours, nothing of ours changes and no event is due.
    const Case cases[] = {
        {"renamed there", [this] { RenameIn(*other_, other_file_, L"a", L"a2"); }, [] {}, {"a2 replaced"}},
        {"renamed there, then here later", [this] { RenameIn(*other_, other_file_, L"a", L"a（B）"); },
         [this] { RenameIn(*doc_, file_, L"a", L"a（A）"); }, {}},
        {"added there", [this] { AddIn(*other_, other_file_, L"n"); }, [] {}, {"n added", "plan replaced"}},
        {"a folder added there", [this] { AddIn(*other_, other_file_, L"G", L"y"); }, [] {},
         {"G added", "plan replaced", "y added"}},
        {"deleted there", [this] { DeleteIn(*other_, other_file_, L"b"); }, [] {}, {"b removed", "plan replaced"}},
        {"a folder deleted there", [this] { DeleteIn(*other_, other_file_, L"F"); }, [] {},
         {"F removed", "plan replaced"}},
        {"moved into a folder there", [this] { MoveIntoIn(*other_, other_file_, L"c", L"F"); }, [] {},
         {"F replaced", "c added", "c removed", "plan replaced"}},
        {"nothing changed there", [] {}, [] {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both programs hold the plan with a folder F{x} that the other one
        // made, this one merged and both saved.
        ASSERT_NO_FATAL_FAILURE(OpenInTwoPrograms());
        ASSERT_NO_FATAL_FAILURE(AddIn(*other_, other_file_, L"F", L"x"));
        ASSERT_NO_FATAL_FAILURE(SaveIn(*other_, other_file_));
        ASSERT_NO_FATAL_FAILURE(SaveIn(*doc_, file_));
        ASSERT_NE(FindNamedIn(file_, L"x"), nullptr);
        // The other program saves once more after ours, so both have met the latest file before
        // the case's own change and the recorded merge holds that change alone.
        ASSERT_NO_FATAL_FAILURE(SaveIn(*other_, other_file_));

        ASSERT_NO_FATAL_FAILURE(c.there());
        ASSERT_NO_FATAL_FAILURE(SaveIn(*other_, other_file_));
        ASSERT_NO_FATAL_FAILURE(c.here());
        // Our tasks' ids before the merge, by name.
        std::map<std::wstring, GUID> before;
        std::vector<CTask*> ours;
        // Names serve as keys because no two tasks of the plan share one at this point. The file
        // node can be named in the event as well, so its id is put in beside the tasks'.
        file_->CollectTasks(ours, false);
        for (const CTask* task : ours)
            before[task->name] = task->id;
        before[file_->name] = file_->id;

        FileEventRecorder recorder(*doc_);
        ASSERT_NO_FATAL_FAILURE(SaveIn(*doc_, file_));
        std::vector<std::string> merged;
        int events = 0;
        // The save tells a Saved event too; only the Merged one is looked at here.
        for (const FileEvent& event : recorder.events) {
            if (event.kind != FileEventKind::Merged)
                continue;
            ++events;
            EXPECT_EQ(event.node, file_);
            EXPECT_TRUE(event.from_disk);
            EXPECT_FALSE(event.from_server);
            for (const MergedTask& task : event.tasks) {
                ASSERT_TRUE(task.task);
                const std::string name = Utf8FromWide(task.task->name);
                EXPECT_EQ(task.id, task.task->id) << name;
                if (task.removed) {
                    // A removed task must be out of the file's tree yet still readable through the
                    // event, with the id it had before the merge.
                    EXPECT_FALSE(task.task.get() == file_ || task.task->IsDescendantOf(file_)) << name;
                    EXPECT_TRUE(before.count(task.task->name) && before[task.task->name] == task.id) << name;
                } else {
                    // A replaced or added task has to be the very node the document finds by that
                    // id, not a copy of it.
                    EXPECT_EQ(doc_->FindTaskByGuid(file_->id, task.id), task.task.get()) << name;
                }
                if (task.added) {
                    // An added task must not carry the id our task of that name had. For c moved
                    // into F this tells the two entries apart: the removed c has the old id, the
                    // added c another one.
                    EXPECT_FALSE(before.count(task.task->name) && before[task.task->name] == task.id) << name;
                }
                merged.push_back(name + (task.replaced ? " replaced" : "") + (task.added ? " added" : "") +
                                 (task.removed ? " removed" : ""));
            }
        }
        // However many tasks a merge changes, they come in one event; a merge that changes none
        // tells nothing.
        EXPECT_EQ(events, c.merged.empty() ? 0 : 1);
        // The order of tasks within the event is left open, so the entries are sorted before they
        // are compared.
        std::sort(merged.begin(), merged.end());
        EXPECT_EQ(merged, c.merged);
    }
}

// ---- the server copy -------------------------------------------------------------------

namespace {

// Two machines, a_ and b_, share one file through a local FTP test server. Use must name the
// machine before its document is touched; the Save and Rename helpers do this themselves and also
// move the clock.
class FileEventsOnServerTest : public ::testing::Test, protected testsupport::SharedFileMachines {
protected:
    void SetUp() override
    {
        PrepareMachines();
        testsupport::FtpTestServer::Options options;
        options.tls = testsupport::FtpTestServer::Tls::Trusted;
        StartServer(options);
    }
    // A makes the synchronised file and uploads it; B opens a copy of it.
    void ShareFile()
    {
        Use(a_);
        WriteTaskFile(a_.path, {L"shared"});
        ASSERT_TRUE(a_.doc->OnOpenDocument(a_.path));
        a_.file = a_.doc->current_file;
        // The server fields are set on the open file's record before the first save, so that this
        // save already uploads the file.
        OpenFileInfo& record = a_.doc->file_infos[a_.file];
        record.inet = true;
        record.server = settings_.Descriptor(testsupport::OwnServerFields(ftp_));
        ASSERT_TRUE(Save(a_));
        std::string bytes;
        // Read after A's save, so B's copy is byte for byte the file that went to the server, with
        // the same ids and server record. The limit is 1 << 26, or 67,108,864 bytes.
        ASSERT_TRUE(vt::ReadWholeFile(NativePath(a_.path), bytes, 1 << 26));
        testsupport::WriteFile(NativePath(b_.path), bytes);
        Use(b_);
        ASSERT_TRUE(b_.doc->OnOpenDocument(b_.path));
        b_.file = b_.doc->current_file;
        ASSERT_NE(b_.file, nullptr);
    }
    bool Save(testsupport::Machine& m)
    {
        Use(m);
        clock_.Advance(3000);
        return m.doc->SaveDocument(m.file, L"");
    }
    void Rename(testsupport::Machine& m, const std::wstring& from, const std::wstring& to)
    {
        Use(m);
        clock_.Advance(1000);
        CTask* task = Find(m, from);
        ASSERT_NE(task, nullptr);
        m.doc->NoteTaskChange(task);
        task->name = to;
        ASSERT_TRUE(m.doc->CommitTaskChange());
    }
};

} // namespace

// A save that merges the server copy tells it, naming the task whose
// version came from the other computer.
TEST_F(FileEventsOnServerTest, ASaveThatMergesTheServerCopyTellsIt)
{
    ASSERT_NO_FATAL_FAILURE(ShareFile());
    ASSERT_NO_FATAL_FAILURE(Rename(b_, L"shared", L"shared by b"));
    ASSERT_TRUE(Save(b_));
    // The node is looked up before the merge. Comparing it with the event's task afterwards shows
    // that the merge changed A's own node in place.
    CTask* shared = Find(a_, L"shared");
    ASSERT_NE(shared, nullptr);

    FileEventRecorder recorder(*a_.doc);
    ASSERT_TRUE(Save(a_));
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"Merged plan server", "Saved plan"}));
    // A fatal check, as the lines below index into the list.
    ASSERT_EQ(recorder.events.size(), 2u);
    ASSERT_EQ(recorder.events[0].tasks.size(), 1u);
    const MergedTask& merged = recorder.events[0].tasks[0];
    EXPECT_EQ(merged.task.get(), shared);
    EXPECT_EQ(merged.id, shared->id);
    EXPECT_TRUE(merged.replaced);
    EXPECT_FALSE(merged.added);
    EXPECT_FALSE(merged.removed);
    EXPECT_EQ(shared->name, L"shared by b");
}

// The start's delayed sync only downloads and merges the server copy: its
// merge is told as any save's.
TEST_F(FileEventsOnServerTest, TheDelayedSyncsMergeIsTold)
{
    ASSERT_NO_FATAL_FAILURE(ShareFile());
    // B closes; A adds a task and uploads it.
    Use(b_);
    // The document's plain pointer to the transfer is cleared first, then the transfer goes, and
    // the document it refers to is replaced last. Another order would leave one of them pointing
    // at something destroyed.
    b_.doc->save_transfer = nullptr;
    b_.transfer.reset();
    b_.doc = std::make_unique<CVornDoc>();
    b_.doc->job_queue = &queue_;
    b_.transfer = std::make_unique<ServerCopyTransfer>(*b_.doc, &worker_.get());
    b_.doc->save_transfer = b_.transfer.get();
    Add(a_, L"while b was away");
    ASSERT_TRUE(Save(a_));

    app_.GetProfile().SetString(L"File", L"AutoSync", L"true");
    host_.main_window = true;
    Use(b_);
    ASSERT_TRUE(b_.doc->OnOpenDocument(b_.path));
    b_.file = b_.doc->current_file;
    // The open has just queued the sync. Nothing is merged until OnIdle runs, so the recorder can
    // still be attached in time.
    ASSERT_EQ(b_.doc->delayed_sync_queue.size(), 1u);
    FileEventRecorder recorder(*b_.doc);
    // The clock passes the delay first; the idle call then finds the queued sync due.
    clock_.Advance(3000);
    b_.doc->OnIdle();

    ASSERT_FALSE(recorder.lines.empty());
    EXPECT_EQ(recorder.lines.front(), "Merged plan server");
    // Other events may follow the merge, so the test asks that it come first and exactly once and
    // leaves the rest of the list open.
    EXPECT_EQ(std::count(recorder.lines.begin(), recorder.lines.end(), "Merged plan server"), 1);
    CTask* added = Find(b_, L"while b was away");
    ASSERT_NE(added, nullptr);
    const std::vector<MergedTask>& tasks = recorder.events.front().tasks;
    // The event may name further tasks, such as the parent whose children changed, so the added
    // one is searched for.
    EXPECT_TRUE(std::any_of(tasks.begin(), tasks.end(), [added](const MergedTask& task) {
        return task.task.get() == added && task.added && !task.replaced && !task.removed;
    }));
}
