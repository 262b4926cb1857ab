#include "document/WorkingCopyRegister.h"

#include "document/AttachmentFiles.h"
#include "foundation/io/FileApi.h"
#include "tests/document/AttachmentTestSupport.h"
#include "tests/document/SaveWorkerSupport.h"
#include "tests/document/TaskFileWriting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class WorkingCopyRegisterTest : public AttachmentTest {
protected:
    void SetUp() override
    {
        AttachmentTest::SetUp();
        Record(file_).id = NewRandomGuid();
        doc_->current_file = file_;
        doc_->SelectTask(task_);
    }
    void Select(CTask* task)
    {
        doc_->ClearSelection();
        doc_->SelectTask(task);
    }
    // The task cut as Ctrl+X does it: copied, then moved to the bin.
    void Cut(CTask* task)
    {
        Select(task);
        ASSERT_TRUE(doc_->Copy());
        ASSERT_TRUE(doc_->MoveSelectionToRecycler());
        doc_->CommitTaskChange();
    }
    // What was cut or copied, pasted into the folder as Ctrl+V does it.
    void PasteInto(CTask* into)
    {
        Select(into);
        doc_->NoteTaskChange(into);
        ASSERT_TRUE(doc_->Paste());
        doc_->CommitTaskChange();
    }
    // A saved task file in its own folder below the test's, with a task.
    CTask* AddSavedFile(const std::string& folder, CTask*& task, const std::wstring& name = L"task")
    {
        std::filesystem::create_directories(dir_.file(folder));
        CTask* file = AddFile(L"plan", WidePath(dir_.file(folder + "/plan.xhc5")));
        Record(file).id = NewRandomGuid();
        task = AddTask(file, name);
        return file;
    }
    // A plan (its task `name` with the attachment `attachment` holding
    // `bytes`, and the folders 個人 and 仕事) and another file (the folder
    // 受付) in `folder`, both saved and opened again as a start opens them.
    struct TwoFiles {
        CTask* plan = nullptr;
        CTask* other = nullptr;
        CTask* task = nullptr; // the plan's task
        std::wstring plan_path;
        std::wstring other_path;
    };
    void OpenPlanAndOther(const std::string& folder, const std::wstring& name, const std::string& attachment,
                          const std::string& bytes, TwoFiles& files)
    {
        Restart();
        CTask* task = nullptr;
        CTask* plan = AddSavedFile(folder, task, name);
        AddTask(plan, L"個人", true);
        AddTask(plan, L"仕事", true);
        Attach(task, attachment, bytes);
        CTask* otherTask = nullptr;
        CTask* other = AddSavedFile(folder + "/other", otherTask, L"受付");
        otherTask->folder = true;
        files.plan_path = Record(plan).path;
        files.other_path = Record(other).path;
        ASSERT_TRUE(doc_->SaveDocument(plan, L""));
        ASSERT_TRUE(doc_->SaveDocument(other, L""));
        const GUID id = task->id;
        Restart();
        files.task = OpenedTask(files.plan_path, id);
        ASSERT_NE(files.task, nullptr);
        ASSERT_TRUE(doc_->OnOpenDocument(files.other_path));
        files.plan = doc_->FindFileByPath(files.plan_path);
        files.other = doc_->FindFileByPath(files.other_path);
        ASSERT_NE(files.other, nullptr);
    }
    // A fresh start with a saved file in `folder` (its task alpha, alpha.txt
    // attached holding `bytes`): the file, its task in `task`.
    CTask* StartWithAlpha(const std::string& folder, const std::string& bytes, CTask*& task)
    {
        Restart();
        CTask* file = AddSavedFile(folder, task, L"alpha");
        Attach(task, "alpha.txt", bytes);
        return file;
    }
    // The working copy handed out for the task's first attachment, edited.
    std::string HandOutAndEdit(CTask* task, const std::string& edit)
    {
        std::wstring path;
        EXPECT_TRUE(VornApp::MakeAttachmentWorkingCopy(task, 0, path));
        testsupport::WriteFile(NativePath(path), edit);
        return NativePath(path);
    }
    // The file saved and opened again as the next start opens it: `file`
    // and `task` then name the opened ones, and the file is the current one.
    void SaveAndOpenAgain(CTask*& file, CTask*& task)
    {
        const std::wstring path = Record(file).path;
        ASSERT_TRUE(doc_->SaveDocument(file, L""));
        const GUID id = task->id;
        Restart();
        task = OpenedTask(path, id);
        ASSERT_NE(task, nullptr);
        file = doc_->FindFileByPath(path);
        doc_->current_file = file;
    }
    // The working copy handed out for the task's first attachment, edited
    // to `edit` when `edited`, else left as handed out: its path in `copy`.
    void HandOut(CTask* task, bool edited, const std::string& edit, std::string& copy)
    {
        if (edited) {
            copy = HandOutAndEdit(task, edit);
            return;
        }
        std::wstring handed;
        ASSERT_TRUE(VornApp::MakeAttachmentWorkingCopy(task, 0, handed));
        copy = NativePath(handed);
    }
    // The file closed as its window closes: the copies' question answered
    // with `copies` (none asked when empty), its changes declined.
    void CloseDeclined(CTask* file, std::deque<MsgAnswer> copies = {})
    {
        host_.answers = std::move(copies);
        host_.answer = MsgAnswer::No;
        ASSERT_TRUE(doc_->AskChangedWorkingCopies(file));
        ASSERT_EQ(doc_->AskSaveModified(file, {}), CVornDoc::ModifiedAnswer::kAnswered);
        doc_->Init();
        ASSERT_TRUE(doc_->RemoveFileNode(file));
        host_.answer = MsgAnswer::Ok;
    }
    // How a run ends before the plan is opened again: the plan closed with
    // its changes declined (`copies` answering the copies' question), a
    // kill, or the program's end with はい to the copies and いいえ to the
    // files; a start loads the bin first, as the program's does.
    enum class Ending { Reopened, Killed, Ended };
    void EndRun(Ending ending, CTask* plan, std::deque<MsgAnswer> copies = {})
    {
        switch (ending) {
        case Ending::Reopened:
            ASSERT_NO_FATAL_FAILURE(CloseDeclined(plan, std::move(copies)));
            return;
        case Ending::Killed:
            break;
        case Ending::Ended:
            host_.answers = {MsgAnswer::Yes};
            host_.answer = MsgAnswer::No;
            ASSERT_TRUE(doc_->CanCloseFrame());
            doc_->PreCloseFrame();
            EndProgram();
            host_.answer = MsgAnswer::Ok;
            break;
        }
        Restart();
        doc_->LoadRecycler();
    }
    // Whether the task offers an edit to write back, and what a double click
    // hands out for its first attachment.
    bool Offers(CTask* task) { return VornApp::UpdateAttachmentFiles(task, true, false); }
    std::string HandedOut(CTask* task)
    {
        std::wstring path;
        if (!VornApp::MakeAttachmentWorkingCopy(task, 0, path))
            return "<none>";
        return testsupport::ReadFile(NativePath(path));
    }
    // Writes the task's edits back as 編集ファイル更新 does; the bytes its
    // first attachment's stored file holds then.
    std::string WriteBack(CTask* task)
    {
        Select(task);
        doc_->NoteTaskChange(task);
        EXPECT_TRUE(VornApp::UpdateAttachmentFiles(task, false, false));
        doc_->CommitTaskChange();
        return testsupport::ReadFile(StoredPath(task, 0));
    }
    // A new document on the same folders, as the next start after a run
    // that ended without a word (a crash, the end of the session).
    void Restart()
    {
        doc_.reset();
        doc_ = std::make_unique<CVornDoc>();
        doc_->job_queue = &queue_;
    }
    // The task's first attachment taken off, as the attachment list's
    // delete does.
    void TakeOffFirstAttachment(CTask* task)
    {
        Select(task);
        doc_->NoteTaskChange(task);
        ASSERT_TRUE(task->RemoveAttachmentById(task->attachments[0].id));
        task->SetDirty();
        ASSERT_TRUE(doc_->CommitTaskChange());
    }
    // A start with no working copies left by the cases before.
    void StartAfresh()
    {
        Restart();
        std::filesystem::remove_all(NativePath(folders::WorkingCopyFolder()));
    }
    // The program's end after its window closed: the register's index is
    // written and its folders cleared, as ShellApp::ExitInstance does.
    void EndProgram()
    {
        doc_->working_copies.Persist();
        const std::wstring working = folders::WorkingCopyFolder();
        const std::wstring once = folders::OneTimeFolder();
        if (working != once)
            WorkingCopyRegister::ClearFolder(working, false);
        WorkingCopyRegister::ClearFolder(once, true);
    }
    // The cut's edit and the user's own copy of one attachment, waiting
    // for one task: the plan's task `name` (its copy edited) cut and pasted
    // into the other file, the plan closed with its changes declined and
    // opened again, the attachment opened there and edited, and the other
    // file closed with はい to its copy.
    void CutEditBesideOwnCopy(const std::string& folder, const std::wstring& name, TwoFiles& files,
                              std::string& edit, std::string& own, CTask*& inPlan)
    {
        ASSERT_NO_FATAL_FAILURE(OpenPlanAndOther(folder, name, "iota.txt", "iota as attached", files));
        doc_->LoadRecycler(); // as a start loads it, before any file
        edit = "iota edited, then cut " + folder;
        HandOutAndEdit(files.task, edit);
        ASSERT_NO_FATAL_FAILURE(Cut(files.task));
        ASSERT_NO_FATAL_FAILURE(PasteInto(files.other->FindChildByName(L"受付")));
        ASSERT_NO_FATAL_FAILURE(CloseDeclined(files.plan));
        ASSERT_TRUE(doc_->OnOpenDocument(files.plan_path));
        inPlan = FindNamedIn(doc_->FindFileByPath(files.plan_path), name);
        ASSERT_NE(inPlan, nullptr);
        own = "iota opened again in the plan " + folder;
        HandOutAndEdit(inPlan, own);
        ASSERT_NO_FATAL_FAILURE(CloseDeclined(files.other, {MsgAnswer::Yes}));
    }
    // Another program changes the comment of the task named `name` in the
    // plan and saves; then this program saves the plan, whose merge keeps
    // that change. Returns the plan's task of the name after it.
    CTask* TheirChangeMergedIntoPlan(const TwoFiles& files, const std::wstring& name)
    {
        clock_.Advance(2000);
        CTaskFile theirs;
        EXPECT_TRUE(testsupport::ReadTaskFile(files.plan_path, theirs));
        CTask* task = FindNamedIn(theirs.root.get(), name);
        if (task == nullptr)
            return nullptr;
        task->comment = L"changed by another program";
        task->Touch();
        EXPECT_TRUE(testsupport::WriteTaskTree(files.plan_path, theirs.root, theirs.file_info));
        clock_.Advance(2000);
        EXPECT_TRUE(doc_->SaveDocument(files.plan, L""));
        return FindNamedIn(files.plan, name);
    }
    // The task of the record whose copy holds `bytes` (null: none), and
    // whether the register names it as an edit no task can take.
    const CTask* HolderOf(const std::string& bytes, bool& named)
    {
        const CTask* holder = nullptr;
        for (const auto& record : doc_->working_copies.Copies())
            if (testsupport::ReadFile(NativePath(doc_->working_copies.PathOf(*record))) == bytes)
                holder = doc_->working_copies.TaskOf(*record);
        named = false;
        for (const auto& lost : doc_->working_copies.TakeUnreachable())
            named = named || testsupport::ReadFile(NativePath(folders::WorkingCopyFolder() + L"/" +
                                                              WidePath(lost.folder) + L"/" + lost.name)) == bytes;
        return holder;
    }
    // The plan's task `nu` (nu.txt attached) with its copy edited to `edit`
    // (and written back when `written`), cut, else deleted, into the bin,
    // and the bin emptied while the plan stays open with that change
    // unsaved: the emptying asks nothing about the edit, which the plan on
    // disk still holds the task of.
    void EmptyTheBinBeforeThePlansSave(const std::string& folder, const std::string& edit, bool written, bool cut,
                                       TwoFiles& files)
    {
        ASSERT_NO_FATAL_FAILURE(OpenPlanAndOther(folder, L"nu", "nu.txt", "nu as attached", files));
        doc_->LoadRecycler();
        HandOutAndEdit(files.task, edit);
        if (written) {
            ASSERT_EQ(WriteBack(files.task), edit);
        }
        if (cut) {
            ASSERT_NO_FATAL_FAILURE(Cut(files.task));
        } else {
            Select(files.task);
            ASSERT_TRUE(doc_->MoveSelectionToRecycler());
            doc_->CommitTaskChange();
        }
        EXPECT_TRUE(doc_->working_copies.EditsBelow(doc_->GetRecycler()).empty())
            << "the bin's emptying asks about an edit the plan on disk still holds the task of";
        ASSERT_TRUE(doc_->EmptyRecycler());
    }
    // Another program's save of the plan at `path` without the task `id`
    // (the plan as it was kept aside beside it when `keepAside`).
    static void TakeTaskOutOnDisk(const std::wstring& path, const GUID& id, bool keepAside)
    {
        if (keepAside)
            std::filesystem::copy_file(NativePath(path), NativePath(path) + ".as-it-was",
                                       std::filesystem::copy_options::overwrite_existing);
        CTaskFile theirs;
        ASSERT_TRUE(testsupport::ReadTaskFile(path, theirs));
        CTask* alpha = theirs.root->FindChildById(id, -1);
        ASSERT_NE(alpha, nullptr);
        ASSERT_TRUE(CTask::RemoveChild(alpha, alpha->parent));
        ASSERT_TRUE(testsupport::WriteTaskTree(path, theirs.root, theirs.file_info));
    }
    // A plan in `folder` (its task alpha, alpha.txt attached) closed with
    // the copy's edit `edit` kept, the program ended, another program's
    // save of the plan without the task, and a start that names the edit
    // once, answered with `answer`: the plan's path, the task's id and the
    // copy's path.
    void KeptEditNamedAtTheStart(const std::string& folder, const std::string& edit, bool keepAside,
                                 MsgAnswer answer, std::wstring& path, GUID& id, std::string& copy)
    {
        StartAfresh();
        CTask* task = nullptr;
        CTask* file = AddSavedFile(folder, task, L"alpha");
        Attach(task, "alpha.txt", "alpha as attached");
        path = Record(file).path;
        ASSERT_TRUE(doc_->SaveDocument(file, L""));
        id = task->id;
        copy = HandOutAndEdit(task, edit);
        doc_->Init();
        ASSERT_TRUE(doc_->RemoveFileNode(file));
        EndProgram();
        ASSERT_NO_FATAL_FAILURE(TakeTaskOutOnDisk(path, id, keepAside));
        Restart();
        host_.boxes.clear();
        host_.answers = {answer};
        host_.keep_paths.clear(); // (はい: the chooser cancelled)
        doc_->TellUnreachableWorkingCopies();
        ASSERT_EQ(host_.boxes.size(), 1u);
        ASSERT_EQ(testsupport::ReadFile(copy), edit);
    }
    // The file saved, synchronised or not; `diskAlone`: as the end of a
    // session saves it first, on the disk alone before the server copy.
    void SaveSynchronised(CTask* file, bool diskAlone)
    {
        Record(file).inet = diskAlone;
        host_.connected = diskAlone;
        doc_->local_save_only = diskAlone;
        ASSERT_TRUE(doc_->SaveDocument(file, L""));
        doc_->local_save_only = false;
    }
    // A merge's event for one task of the file, which it replaced with the
    // version it holds now (from the server copy, or from the disk copy).
    void TaskReplacedByMerge(CTask* file, CTask* task, bool fromServer)
    {
        FileEvent merged(FileEventKind::Merged, file);
        merged.from_disk = !fromServer;
        merged.from_server = fromServer;
        MergedTask replaced;
        replaced.id = task->id;
        replaced.task = TaskPtr(task);
        replaced.replaced = true;
        merged.tasks.push_back(replaced);
        doc_->working_copies.OnFileEvent(merged);
    }
    // Another program's newer version of the task's first attachment.
    static void TheirNewerVersion(CTask* task)
    {
        AttachmentInfo theirs = task->attachments[0];
        theirs.size += 1;
        theirs.hash[0] ^= 0xff;
        task->attachments[0] = theirs;
    }
    CTask* OpenedTask(const std::wstring& path, const GUID& id)
    {
        if (!doc_->OnOpenDocument(path))
            return nullptr;
        CTask* node = doc_->FindFileByPath(path);
        return node ? node->FindChildById(id, -1) : nullptr;
    }
};

// An edit not yet written back follows its task: a move into another
// folder or another file, a deletion undone by a drag out of the bin, a cut
// and a paste (into another file or its own). A copy and a paste leaves the
// edit with the task copied. Each time the edit is written back into the
// store of the file that holds the task, and no other task offers it.
TEST_F(WorkingCopyRegisterTest, AnEditFollowsItsTaskThroughMovesAndPastes)
{
    const std::string bytes = "alpha as attached";
    struct Case {
        const char* what;
        // Moves the task (in `file`, beside `folder`) to its new place, in
        // `other` when it goes there; the task that holds the edit then, and
        // a task that must not offer it (or null).
        std::function<void(CTask* task, CTask* folder, CTask* other, CTask*& holder, CTask*& without)> move;
    };
    const auto cutAndPaste = [this](CTask* task, CTask* into, CTask*& pasted) {
        Select(task);
        ASSERT_TRUE(doc_->Copy());
        ASSERT_TRUE(doc_->MoveSelectionToRecycler());
        doc_->CommitTaskChange();
        Select(into);
        doc_->NoteTaskChange(into);
        ASSERT_TRUE(doc_->Paste());
        doc_->CommitTaskChange();
        pasted = into->FindChildByName(L"alpha");
        ASSERT_NE(pasted, nullptr);
    };
    const Case cases[] = {
        {"moved into another folder of its file",
         [&](CTask* task, CTask* folder, CTask*, CTask*& holder, CTask*& without) {
             ASSERT_TRUE(doc_->MoveTask(folder, 0, task));
             doc_->CommitTaskChange();
             holder = task;
             without = nullptr;
         }},
        {"moved into another file",
         [&](CTask* task, CTask*, CTask* other, CTask*& holder, CTask*& without) {
             ASSERT_TRUE(doc_->MoveTask(other, 0, task));
             doc_->CommitTaskChange();
             holder = task;
             without = nullptr;
         }},
        {"deleted and dragged back out of the bin",
         [&](CTask* task, CTask* folder, CTask*, CTask*& holder, CTask*& without) {
             Select(task);
             ASSERT_TRUE(doc_->MoveSelectionToRecycler());
             doc_->CommitTaskChange();
             ASSERT_TRUE(doc_->IsInRecycler(task));
             ASSERT_TRUE(doc_->MoveTask(folder, 0, task));
             doc_->CommitTaskChange();
             holder = task;
             without = nullptr;
         }},
        {"cut and pasted into another file",
         [&](CTask* task, CTask*, CTask* other, CTask*& holder, CTask*& without) {
             cutAndPaste(task, other, holder);
             without = task;
         }},
        {"cut and pasted into its own file",
         [&](CTask* task, CTask* folder, CTask*, CTask*& holder, CTask*& without) {
             cutAndPaste(task, folder, holder);
             without = task;
         }},
        {"copied and pasted into another file",
         [&](CTask* task, CTask*, CTask* other, CTask*& holder, CTask*& without) {
             Select(task);
             ASSERT_TRUE(doc_->Copy());
             Select(other);
             doc_->NoteTaskChange(other);
             ASSERT_TRUE(doc_->Paste());
             doc_->CommitTaskChange();
             holder = task;
             without = other->FindChildByName(L"alpha");
             ASSERT_NE(without, nullptr);
         }},
    };
    AddRecycler();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        CTask* task = nullptr;
        CTask* file = AddSavedFile("case" + std::to_string(n), task, L"alpha");
        CTask* folder = AddTask(file, L"folder", true);
        CTask* otherTask = nullptr;
        CTask* other = AddSavedFile("other" + std::to_string(n), otherTask, L"受付");
        other->folder = true;
        Attach(task, "alpha.txt", bytes);
        const std::string edit = std::string("alpha as edited, then ") + c.what;
        HandOutAndEdit(task, edit);

        CTask* holder = nullptr;
        CTask* without = nullptr;
        c.move(task, folder, other, holder, without);
        if (HasFatalFailure())
            return;
        ASSERT_NE(holder, nullptr);
        EXPECT_TRUE(Offers(holder));
        EXPECT_EQ(HandedOut(holder), edit);
        if (without != nullptr) {
            EXPECT_FALSE(Offers(without));
            std::wstring none;
            EXPECT_FALSE(VornApp::GetAttachmentTempPath(none, without, 0));
        }
        EXPECT_EQ(WriteBack(holder), edit);
        EXPECT_FALSE(Offers(holder)) << "written back";
        if (without != nullptr && !doc_->IsInRecycler(without)) {
            EXPECT_EQ(testsupport::ReadFile(StoredPath(without, 0)), bytes);
        }
    }
    EXPECT_TRUE(host_.boxes.empty()) << Utf8FromWide(host_.boxes.front().text);
}

// A move into another file stores the task's attachment there anew (a new
// id); its undo gives the task back the attachment as it was, its redo the
// one stored anew. A working copy first handed out between the undo and the
// redo follows its task there all the same: its edit is offered on the
// task the redo put into the other file, handed out by a double-click and
// written back, with no other copy made.
TEST_F(WorkingCopyRegisterTest, AnEditHandedOutAfterAnUndoneMoveFollowsItsRedo)
{
    const std::string bytes = "alpha as attached";
    struct Case {
        const char* what;
        // Moves the task (in `file`, beside `folder`) into `other`, and
        // back when `back`; the moves undone, the copy handed out and
        // edited, then `redone` of them redone.
        bool back;
        int redone;
        bool ends_in_other;
    };
    const Case cases[] = {
        {"moved into another file", false, 1, true},
        {"moved into another file and back, both redone", true, 2, false},
        {"moved into another file and back, the first redone", true, 1, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        CTask* task = nullptr;
        CTask* file = AddSavedFile("redo" + std::to_string(n), task, L"alpha");
        CTask* folder = AddTask(file, L"folder", true);
        CTask* otherTask = nullptr;
        CTask* other = AddSavedFile("redo-other" + std::to_string(n), otherTask, L"受付");
        other->folder = true;
        Attach(task, "alpha.txt", bytes);

        ASSERT_TRUE(doc_->MoveTask(other, 0, task));
        doc_->CommitTaskChange();
        if (c.back) {
            ASSERT_TRUE(doc_->MoveTask(folder, 0, task));
            doc_->CommitTaskChange();
        }
        for (int i = c.back ? 2 : 1; i > 0; --i)
            ASSERT_TRUE(doc_->Undo());
        ASSERT_EQ(task->parent, file);
        const std::string edit = std::string("alpha edited after the undo, then ") + c.what;
        HandOutAndEdit(task, edit);
        ASSERT_TRUE(Offers(task));
        const size_t records = doc_->working_copies.Copies().size();

        for (int i = 0; i < c.redone; ++i)
            ASSERT_TRUE(doc_->Redo());
        ASSERT_EQ(doc_->GetFileNode(task), c.ends_in_other ? other : file);
        EXPECT_TRUE(Offers(task));
        EXPECT_EQ(HandedOut(task), edit);
        EXPECT_EQ(doc_->working_copies.Copies().size(), records) << "no copy made anew";
        EXPECT_EQ(WriteBack(task), edit);
        EXPECT_FALSE(Offers(task)) << "written back";
    }
    EXPECT_TRUE(host_.boxes.empty()) << Utf8FromWide(host_.boxes.front().text);
}

// A task copied, then deleted into ごみ箱, and its copy pasted into another
// file: the pasted task takes the place of the one deleted, and with it the
// edit of its working copy, whether the copy was handed out before the
// task was copied or after (also after a move that gave the task new ids).
// An attachment the task took after it was copied is none of the pasted
// task's: its edit stays with the bin's task.
TEST_F(WorkingCopyRegisterTest, AnEditOfACopiedTaskGoesWithItsPasteAfterTheTaskWasDeleted)
{
    const std::string bytes = "alpha as attached";
    enum When { BeforeTheCopy, AfterTheCopy, AfterTheCopyAndAMove, OfAnAttachmentAddedAfterTheCopy };
    struct Case {
        const char* what;
        When when;
    };
    const Case cases[] = {
        {"handed out before the copy", BeforeTheCopy},
        {"handed out after the copy", AfterTheCopy},
        {"handed out after the copy and a move into another folder", AfterTheCopyAndAMove},
        {"handed out for an attachment added after the copy", OfAnAttachmentAddedAfterTheCopy},
    };
    AddRecycler();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        CTask* task = nullptr;
        CTask* file = AddSavedFile("copied" + std::to_string(n), task, L"alpha");
        CTask* folder = AddTask(file, L"folder", true);
        CTask* otherTask = nullptr;
        CTask* other = AddSavedFile("into" + std::to_string(n), otherTask, L"受付");
        other->folder = true;
        Attach(task, "alpha.txt", bytes);
        const std::string edit = std::string("alpha as edited, ") + c.what;
        if (c.when == BeforeTheCopy)
            HandOutAndEdit(task, edit);
        Select(task);
        ASSERT_TRUE(doc_->Copy());
        if (c.when == AfterTheCopyAndAMove) {
            ASSERT_TRUE(doc_->MoveTask(folder, 0, task));
            doc_->CommitTaskChange();
        }
        GUID attachment = task->attachments.front().id;
        if (c.when == OfAnAttachmentAddedAfterTheCopy) {
            task->attachments.clear();
            attachment = Attach(task, "beta.txt", "beta as attached").id;
        }
        if (c.when != BeforeTheCopy)
            HandOutAndEdit(task, edit);
        Select(task);
        ASSERT_TRUE(doc_->MoveSelectionToRecycler());
        doc_->CommitTaskChange();
        ASSERT_TRUE(doc_->IsInRecycler(task));
        ASSERT_NO_FATAL_FAILURE(PasteInto(other));
        CTask* pasted = other->FindChildByName(L"alpha");
        ASSERT_NE(pasted, nullptr);

        AttachmentInfo handed;
        handed.id = attachment;
        const WorkingCopyRegister::Copy* copy = doc_->working_copies.Find(task, handed);
        if (c.when == OfAnAttachmentAddedAfterTheCopy) {
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(doc_->working_copies.TaskOf(*copy), task);
            EXPECT_FALSE(Offers(pasted));
            EXPECT_EQ(HandedOut(pasted), bytes);
            continue;
        }
        EXPECT_EQ(copy, nullptr) << "the bin's task keeps the edit";
        EXPECT_TRUE(Offers(pasted));
        EXPECT_EQ(HandedOut(pasted), edit);
        EXPECT_EQ(WriteBack(pasted), edit);
    }
    EXPECT_TRUE(host_.boxes.empty()) << Utf8FromWide(host_.boxes.front().text);
}

// Copies of a file: a copy made by hand holds the same ids (file, tasks,
// attachments) at another path; a copy saved under another name holds new
// file ids. An edit that a run left for the next start (a crash, the end
// of the session) waits for its own file: opened again at its path, the
// file offers it and hands it out; a copy, also one saved over the edited
// file's path and one reached through a link and "..", offers nothing and
// hands out its own bytes.
TEST_F(WorkingCopyRegisterTest, AnEditLeftForTheNextStartWaitsForItsOwnFile)
{
    const std::string bytes = "alpha as attached";
    const std::string edit = "alpha edited in the run before";
    CTask* task = nullptr;
    CTask* file = AddSavedFile("A", task, L"alpha");
    Attach(task, "alpha.txt", bytes);
    doc_->current_file = file;
    ASSERT_TRUE(doc_->SaveDocument(file, L""));
    const GUID id = task->id;
    HandOutAndEdit(task, edit);
    // A copy by hand, in B/sub and beside it in B; A/lnk leads to B/sub.
    ASSERT_EQ(::mkdir(dir_.file("B").c_str(), 0700), 0);
    for (const char* copy : {"B", "B/sub"}) {
        std::filesystem::create_directories(dir_.file(copy));
        std::filesystem::copy(dir_.file("A/plan.xhc5"), dir_.file(std::string(copy) + "/plan.xhc5"));
        std::filesystem::copy(dir_.file("A/plan(attachment)"), dir_.file(std::string(copy) + "/plan(attachment)"),
                              std::filesystem::copy_options::recursive);
    }
    ASSERT_EQ(::symlink(dir_.file("B/sub").c_str(), dir_.file("A/lnk").c_str()), 0);

    struct Case {
        const char* what;
        std::string open; // the path the file is opened by
        bool offered;
    };
    const Case cases[] = {
        {"a copy by hand elsewhere", dir_.file("B/plan.xhc5"), false},
        {"a copy by hand reached through a link and ..", dir_.file("A/lnk/../plan.xhc5"), false},
        {"the file itself, spelt otherwise", dir_.file("A/./lnk/../../A/plan.xhc5"), true},
        {"the file itself", dir_.file("A/plan.xhc5"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        CTask* opened = OpenedTask(WidePath(c.open), id);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(Offers(opened), c.offered);
        EXPECT_EQ(HandedOut(opened), c.offered ? edit : bytes);
    }

    // Another file saved under the edited file's name (new file ids, the same
    // task ids): it offers nothing, and the edit still waits for nobody but
    // the file it was made for.
    Restart();
    CTask* copy = OpenedTask(WidePath(dir_.file("B/plan.xhc5")), id);
    ASSERT_NE(copy, nullptr);
    doc_->current_file = doc_->GetFileNode(copy);
    doc_->save_as_active = true;
    ASSERT_TRUE(doc_->SaveDocument(doc_->current_file, WidePath(dir_.file("A/plan.xhc5"))));
    doc_->save_as_active = false;
    EXPECT_FALSE(Offers(copy));
    EXPECT_EQ(HandedOut(copy), bytes);
    size_t waiting = 0;
    for (const auto& record : doc_->working_copies.Copies())
        waiting += testsupport::ReadFile(NativePath(doc_->working_copies.PathOf(*record))) == edit ? 1 : 0;
    EXPECT_EQ(waiting, 1u) << "the edit is kept, handed to nobody";
}

// A file closes: the working copies of its tasks that hold nothing new go,
// folder and all; one that holds an edit stays, and its file offers it
// again once it is open again.
TEST_F(WorkingCopyRegisterTest, AClosingFileTakesOnlyItsUnchangedCopies)
{
    Attach(task_, "kept.txt", "kept as attached");
    Attach(task_, "plain.txt", "plain as attached");
    ASSERT_TRUE(doc_->SaveDocument(file_, L""));
    const std::string edited = HandOutAndEdit(task_, "kept, edited");
    std::wstring plain;
    ASSERT_TRUE(VornApp::MakeAttachmentWorkingCopy(task_, 1, plain));
    const GUID id = task_->id;

    doc_->Init();
    ASSERT_TRUE(doc_->RemoveFileNode(file_));
    EXPECT_FALSE(testsupport::Exists(NativePath(GetPathFolder(plain)))) << "nothing new: gone";
    EXPECT_EQ(testsupport::ReadFile(edited), "kept, edited");
    ASSERT_EQ(doc_->working_copies.Copies().size(), 1u);

    CTask* reopened = OpenedTask(WidePath(dir_.file("plan.xhc5")), id);
    ASSERT_NE(reopened, nullptr);
    EXPECT_TRUE(Offers(reopened));
    std::wstring path;
    ASSERT_TRUE(VornApp::GetAttachmentTempPath(path, reopened, 0));
    EXPECT_EQ(NativePath(path), edited);
}

// At the program's end the one-time folder goes, but for the working copies
// that hold edits nobody stored or declined, and the index that names them:
// a copy that holds what was handed out, the copies dragged out, folders of
// earlier versions' drags and stray files go. A copy's folder that the
// index does not name (its index could not be written) and a folder of an
// earlier version's layout (left by its crash) stay: nobody can tell what
// they hold. Without edits the folder goes whole.
TEST_F(WorkingCopyRegisterTest, TheProgramsEndKeepsOnlyTheEdits)
{
    Attach(task_, "edited.txt", "as attached");
    Attach(task_, "plain.txt", "plain");
    const std::string edited = HandOutAndEdit(task_, "edited, never stored");
    std::wstring plain;
    ASSERT_TRUE(VornApp::MakeAttachmentWorkingCopy(task_, 1, plain));
    const std::string once = NativePath(folders::OneTimeFolder());
    std::filesystem::create_directories(once + "01234567-89ab-cdef-0123-456789abcdef");
    testsupport::WriteFile(once + "01234567-89ab-cdef-0123-456789abcdef/dragged.txt", "dragged");
    std::filesystem::create_directories(once + "abcdefgh/");
    testsupport::WriteFile(once + "abcdefgh/old.txt", "an earlier version's");
    testsupport::WriteFile(once + "transfer.dat", "scratch");
    const std::string unnamed = "wc-abcdefghijklmnop";
    std::filesystem::create_directories(once + unnamed);
    testsupport::WriteFile(once + unnamed + "/beta.txt", "an edit the index lost");
    // An earlier version's layout (a task file's key, then the attachment's),
    // left by its crash.
    const std::string earlier = "abcdefghijklmnop";
    std::filesystem::create_directories(once + earlier + "/qrstuvwx");
    testsupport::WriteFile(once + earlier + "/qrstuvwx/gamma.txt", "an edit from before the update");

    EXPECT_FALSE(WorkingCopyRegister::ClearFolder(folders::OneTimeFolder(), true));
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(once))
        left.insert(entry.path().filename().string());
    const std::string folder = std::filesystem::path(edited).parent_path().filename().string();
    EXPECT_EQ(left, (std::set<std::string>{folder, unnamed, earlier, WorkingCopyRegister::kIndexName}));
    EXPECT_EQ(testsupport::ReadFile(once + unnamed + "/beta.txt"), "an edit the index lost");
    EXPECT_EQ(testsupport::ReadFile(once + earlier + "/qrstuvwx/gamma.txt"), "an edit from before the update");
    std::filesystem::remove_all(once + unnamed);
    std::filesystem::remove_all(once + earlier);
    EXPECT_EQ(testsupport::ReadFile(edited), "edited, never stored");

    // The next start knows the edit, and only it.
    Restart();
    ASSERT_EQ(doc_->working_copies.Copies().size(), 1u);
    EXPECT_EQ(doc_->working_copies.Copies()[0]->folder, folder);

    // Once it is declined (or stored), the end takes the folder whole.
    doc_->working_copies.Discard(*doc_->working_copies.Copies()[0]);
    EXPECT_TRUE(WorkingCopyRegister::ClearFolder(folders::OneTimeFolder(), true));
    EXPECT_FALSE(testsupport::Exists(once));
}

// The index is a file of this user's private folder, but what it names is
// taken only as the register writes it: a record's folder is a name of
// its own form, and a working copy's name one plain component. Nothing else
// is ever handed out, kept or deleted through it.
TEST_F(WorkingCopyRegisterTest, AnIndexNamesNothingOutsideItsFolders)
{
    const std::string once = NativePath(folders::OneTimeFolder());
    ASSERT_TRUE(EnsurePrivateFolder(folders::OneTimeFolder()));
    testsupport::WriteFile(dir_.file("outside.txt"), "outside");
    std::string index;
    for (const char* section : {"..", "../..", "wc-../../../../..", "wc-abcdefghijklmnop/..", "wc-ABCDEFGHIJKLMNOP"})
        index += std::string("[") + section + "]\nname=outside.txt\nsize=7\nsha1=" + std::string(40, '0') + "\n";
    index += "[wc-abcdefghijklmnop]\nname=../outside.txt\nsize=7\nsha1=" + std::string(40, '0') + "\n";
    index += "[wc-abcdefghijklmnoq]\nname=a.txt\nsize=x\nsha1=" + std::string(40, '0') + "\n";
    testsupport::WriteFile(once + WorkingCopyRegister::kIndexName, index);
    EXPECT_TRUE(doc_->working_copies.Copies().empty());
    EXPECT_TRUE(WorkingCopyRegister::ClearFolder(folders::OneTimeFolder(), true));
    EXPECT_EQ(testsupport::ReadFile(dir_.file("outside.txt")), "outside");
    EXPECT_FALSE(testsupport::Exists(once));
}

// An edit written back (編集ファイル更新) is in the file only once the file
// is saved. Until then the working copy keeps it as an edit not stored:
// the run ends without a word (a crash) before the save, or the write-back
// is undone and the file saved without it. Either way the file offers the
// edit again and hands it out, and closing the file never takes it
// unasked.
TEST_F(WorkingCopyRegisterTest, AWriteBackTheFileDoesNotHoldStaysAnEdit)
{
    const std::string bytes = "alpha as attached";
    struct Case {
        const char* what;
        bool crash; // else: undo the write-back and save the file
    };
    const Case cases[] = {
        {"the run ends before the file is saved", true},
        {"the write-back is undone and the file saved", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        CTask* task = nullptr;
        CTask* file = StartWithAlpha("case" + std::to_string(n), bytes, task);
        doc_->current_file = file;
        ASSERT_TRUE(doc_->SaveDocument(file, L""));
        const GUID id = task->id;
        const std::wstring path = Record(file).path;
        const std::string edit = std::string("alpha as edited, then ") + c.what;
        HandOutAndEdit(task, edit);
        EXPECT_EQ(WriteBack(task), edit);
        if (c.crash) {
            Restart();
        } else {
            doc_->Undo();
            ASSERT_EQ(task->attachments.size(), 1u);
            ASSERT_EQ(testsupport::ReadFile(StoredPath(task, 0)), bytes) << "the undo restores the attachment";
            ASSERT_TRUE(doc_->SaveDocument(file, L""));
            doc_->Init();
            ASSERT_TRUE(doc_->RemoveFileNode(file));
        }
        CTask* opened = OpenedTask(path, id);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(testsupport::ReadFile(StoredPath(opened, 0)), bytes) << "the file holds what it held";
        EXPECT_TRUE(Offers(opened));
        EXPECT_EQ(HandedOut(opened), edit);
    }
}

// A write-back that an undo or a redo gives back to the task (the undo of
// a detach, the redo of the write-back itself) is the copy's write-back
// again: the copy holds no edit, and once the file is saved none is
// offered, now or at the next start. An edit made in the copy after the
// write-back stays one.
TEST_F(WorkingCopyRegisterTest, AWriteBackTheHistoryGivesBackIsNoEditOnceSaved)
{
    const std::string bytes = "alpha as attached";
    struct Case {
        const char* what;
        bool detach;      // else: undo the write-back, then redo it
        bool save_before; // save the file between the write-back and the history steps
        bool edit_again;  // the user edits the copy once more at the end
    };
    const Case cases[] = {
        {"a detach undone", true, false, false},
        {"a detach undone after a save", true, true, false},
        {"a write-back undone and redone", false, false, false},
        {"a saved write-back undone and redone", false, true, false},
        {"a detach undone, then the copy edited again", true, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        CTask* task = nullptr;
        CTask* file = StartWithAlpha("history" + std::to_string(n), bytes, task);
        doc_->current_file = file;
        ASSERT_TRUE(doc_->SaveDocument(file, L""));
        const GUID id = task->id;
        const std::wstring path = Record(file).path;
        const std::string edit = std::string("alpha as edited: ") + c.what;
        const std::string copy = HandOutAndEdit(task, edit);
        EXPECT_EQ(WriteBack(task), edit);
        if (c.save_before) {
            ASSERT_TRUE(doc_->SaveDocument(file, L""));
        }
        if (c.detach) {
            ASSERT_NO_FATAL_FAILURE(TakeOffFirstAttachment(task));
            // Detached before a save, the edit lives in the copy only; once
            // saved, the file on disk holds it.
            ASSERT_EQ(doc_->working_copies.Changed(file).size(), c.save_before ? 0u : 1u);
            doc_->Undo();
        } else {
            doc_->Undo();
            ASSERT_EQ(testsupport::ReadFile(StoredPath(task, 0)), bytes);
            ASSERT_TRUE(Offers(task)) << "undone, the write-back is an edit of the copy again";
            doc_->Redo();
        }
        ASSERT_EQ(task->attachments.size(), 1u);
        ASSERT_EQ(testsupport::ReadFile(StoredPath(task, 0)), edit) << "the task holds the copy's bytes again";
        std::string last = edit;
        if (c.edit_again) {
            last = edit + ", and again";
            testsupport::WriteFile(copy, last);
        }
        EXPECT_EQ(Offers(task), c.edit_again);
        ASSERT_TRUE(doc_->SaveDocument(file, L""));
        EXPECT_EQ(doc_->working_copies.Changed(file).size(), c.edit_again ? 1u : 0u);
        Restart();
        CTask* opened = OpenedTask(path, id);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(testsupport::ReadFile(StoredPath(opened, 0)), edit) << "the file holds the write-back";
        EXPECT_EQ(Offers(opened), c.edit_again);
        EXPECT_EQ(HandedOut(opened), last);
    }
}

// A saved write-back undone makes the copy an edit again, in this run.
// Should the undo never reach the file (the run ends without a word, or
// the file's changes are declined at the end), the file on disk still
// holds the write-back: opened again, its task holds the copy's very
// bytes, and no edit is offered. An edit made in the copy after the undo
// stays one.
TEST_F(WorkingCopyRegisterTest, ASavedWriteBackWhoseUndoTheFileNeverGotIsNoEdit)
{
    const std::string bytes = "alpha as attached";
    enum Ending { Kill, FilesDeclined };
    struct Case {
        const char* what;
        Ending ending;
        bool edit_again; // the user edits the copy once more after the undo
    };
    const Case cases[] = {
        {"killed", Kill, false},
        {"終了: はい to the copies, the file いいえ", FilesDeclined, false},
        {"the copy edited again, killed", Kill, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        CTask* task = nullptr;
        CTask* file = StartWithAlpha("undone" + std::to_string(n), bytes, task);
        doc_->current_file = file;
        ASSERT_TRUE(doc_->SaveDocument(file, L""));
        const GUID id = task->id;
        const std::wstring path = Record(file).path;
        const std::string edit = std::string("alpha as edited, then ") + c.what;
        const std::string copy = HandOutAndEdit(task, edit);
        EXPECT_EQ(WriteBack(task), edit);
        ASSERT_TRUE(doc_->SaveDocument(file, L""));
        doc_->Undo();
        ASSERT_EQ(testsupport::ReadFile(StoredPath(task, 0)), bytes);
        ASSERT_TRUE(Offers(task)) << "undone, the write-back is an edit of the copy again";
        std::string last = edit;
        if (c.edit_again) {
            last = edit + ", and again";
            testsupport::WriteFile(copy, last);
        }
        if (c.ending == FilesDeclined) {
            host_.answers = {MsgAnswer::Yes};
            host_.answer = MsgAnswer::No;
            ASSERT_TRUE(doc_->CanCloseFrame());
            doc_->PreCloseFrame();
            EndProgram();
            host_.answer = MsgAnswer::Ok;
        }
        Restart();
        CTask* opened = OpenedTask(path, id);
        ASSERT_NE(opened, nullptr);
        ASSERT_EQ(opened->attachments.size(), 1u);
        EXPECT_EQ(testsupport::ReadFile(StoredPath(opened, 0)), edit) << "the file holds the write-back";
        EXPECT_EQ(Offers(opened), c.edit_again);
        EXPECT_EQ(doc_->working_copies.Changed(nullptr).size(), c.edit_again ? 1u : 0u);
        EXPECT_EQ(HandedOut(opened), last);
        EXPECT_FALSE(doc_->working_copies.HasUnreachable());
    }
}

// A saved write-back undone and written back again (編集ファイル更新 with
// the very bytes the file on disk holds) is no edit: the end declining the
// file's changes leaves no copy to keep, and another program's newer
// version merged in makes the copy behind, not an edit to offer.
TEST_F(WorkingCopyRegisterTest, AWriteBackOfTheBytesTheFileHoldsIsNoEdit)
{
    const std::string bytes = "alpha as attached";
    const std::string theirs = "alpha as B stored it";
    enum Ending { FilesDeclined, TheirVersionMerged, PastedElsewhere };
    const struct {
        const char* what;
        Ending ending;
    } cases[] = {
        {"終了: the file いいえ", FilesDeclined},
        {"another program's newer version merged in", TheirVersionMerged},
        {"cut and pasted into another file first, the plan saved, that file declined", PastedElsewhere},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        CTask* task = nullptr;
        CTask* file = StartWithAlpha("again" + std::to_string(n), bytes, task);
        const std::wstring path = Record(file).path;
        ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain(file, task));
        const GUID id = task->id;
        const std::string edit = std::string("alpha as edited, then ") + c.what;
        const std::string copy = HandOutAndEdit(task, edit);
        ASSERT_EQ(WriteBack(task), edit);
        clock_.Advance(2000);
        ASSERT_TRUE(doc_->SaveDocument(file, L""));
        doc_->Undo();
        ASSERT_TRUE(Offers(task)) << "undone, the write-back is an edit of the copy again";
        if (c.ending == PastedElsewhere) {
            // Written back into the paste, which no file on disk holds: a
            // write-back the files have yet to save, kept as an edit when
            // that file's changes are declined.
            CTask* otherTask = nullptr;
            CTask* other = AddSavedFile("again" + std::to_string(n) + "/other", otherTask, L"受付");
            otherTask->folder = true;
            ASSERT_TRUE(doc_->SaveDocument(other, L""));
            ASSERT_NO_FATAL_FAILURE(Cut(task));
            ASSERT_NO_FATAL_FAILURE(PasteInto(otherTask));
            CTask* pasted = otherTask->FindChildByName(L"alpha");
            ASSERT_NE(pasted, nullptr);
            ASSERT_EQ(WriteBack(pasted), edit);
            ASSERT_TRUE(doc_->SaveDocument(file, L""));
            ASSERT_NO_FATAL_FAILURE(CloseDeclined(other));
            EXPECT_EQ(testsupport::ReadFile(copy), edit) << "the edit is kept";
            EXPECT_FALSE(doc_->working_copies.Changed(nullptr).empty()) << "and still an edit";
            continue;
        }
        ASSERT_EQ(WriteBack(task), edit) << "written back again";
        EXPECT_FALSE(Offers(task));

        if (c.ending == FilesDeclined) {
            host_.answer = MsgAnswer::No;
            ASSERT_TRUE(doc_->CanCloseFrame());
            doc_->PreCloseFrame();
            EndProgram();
            host_.answer = MsgAnswer::Ok;
            EXPECT_FALSE(testsupport::Exists(copy)) << "the file on disk holds the copy's bytes: nothing to keep";
            Restart();
            CTask* opened = OpenedTask(path, id);
            ASSERT_NE(opened, nullptr);
            EXPECT_EQ(testsupport::ReadFile(StoredPath(opened, 0)), edit) << "the file holds the write-back";
            EXPECT_FALSE(Offers(opened));
            EXPECT_EQ(HandedOut(opened), edit);
            continue;
        }
        // B, another program: opens the file, stores its version, saves;
        // this program's save merges it in.
        const pid_t other = testsupport::StartSaveWorker(
            {"attachment", NativePath(path), dir_.file("B" + std::to_string(n)), "alpha", theirs});
        ASSERT_GT(other, 0);
        ASSERT_EQ(testsupport::WaitForExit(other), 0) << "B stored its version";
        clock_.Advance(2000);
        ASSERT_TRUE(doc_->SaveDocument(file, L""));
        ASSERT_EQ(testsupport::ReadFile(StoredPath(task, 0)), theirs) << "the merge took B's version";
        EXPECT_FALSE(Offers(task)) << "the copy is behind B's version, no edit";
        EXPECT_TRUE(doc_->working_copies.Changed(file).empty());
        EXPECT_EQ(HandedOut(task), theirs);
    }
}

// Two saved write-backs undone, the second written back again with the
// very bytes the file holds, then undone once more: the task holds the
// bytes from before both, and the copy holds the second write-back's
// bytes, an edit over them; saved and ended, the copy is kept.
TEST_F(WorkingCopyRegisterTest, ASecondSavedWriteBackWrittenAgainThenUndoneStaysAnEdit)
{
    CTask* task = nullptr;
    CTask* file = StartWithAlpha("twice", "v0", task);
    const std::wstring path = Record(file).path;
    ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain(file, task));
    const GUID id = task->id;
    const std::string first = "first edit";
    const std::string second = "the second, longer edit";
    const std::string copy = HandOutAndEdit(task, first);
    ASSERT_EQ(WriteBack(task), first);
    clock_.Advance(2000);
    ASSERT_TRUE(doc_->SaveDocument(file, L""));
    testsupport::WriteFile(copy, second);
    clock_.Advance(2000);
    ASSERT_EQ(WriteBack(task), second);
    clock_.Advance(2000);
    ASSERT_TRUE(doc_->SaveDocument(file, L""));
    doc_->Undo();
    doc_->Undo();
    ASSERT_EQ(testsupport::ReadFile(StoredPath(task, 0)), "v0") << "both write-backs undone";
    ASSERT_TRUE(Offers(task));
    host_.answer = MsgAnswer::Yes; // the copy counts as made against the first write-back: はい
    ASSERT_EQ(WriteBack(task), second) << "written back again: the bytes the file on disk holds";
    host_.answer = MsgAnswer::Ok;
    EXPECT_FALSE(Offers(task));
    doc_->Undo();
    ASSERT_EQ(testsupport::ReadFile(StoredPath(task, 0)), "v0");
    EXPECT_EQ(testsupport::ReadFile(copy), second);
    EXPECT_TRUE(Offers(task)) << "undone, the write-back is an edit of the copy again";
    clock_.Advance(2000);
    ASSERT_TRUE(doc_->SaveDocument(file, L""));
    EXPECT_TRUE(Offers(task)) << "the file saved without it: still an edit";
    EndRun(Ending::Ended, file);
    EXPECT_TRUE(testsupport::Exists(copy)) << "the user's bytes are kept";
    CTask* opened = OpenedTask(path, id);
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(Offers(opened));
}

// Save As takes an edit not yet stored along to the new file: the file it
// was saved from, still on disk as it was, opened first at the next start
// (after a run that ended without a word), neither offers nor hands it
// out; the new file does.
TEST_F(WorkingCopyRegisterTest, AnEditSavedAsAnotherFileWaitsForThatFileOnly)
{
    const std::string bytes = "alpha as attached";
    const std::string edit = "alpha edited, then saved as another file";
    CTask* task = nullptr;
    CTask* file = AddSavedFile("A", task, L"alpha");
    Attach(task, "alpha.txt", bytes);
    doc_->current_file = file;
    ASSERT_TRUE(doc_->SaveDocument(file, L""));
    const GUID id = task->id;
    HandOutAndEdit(task, edit);
    std::filesystem::create_directories(dir_.file("B"));
    doc_->save_as_active = true;
    ASSERT_TRUE(doc_->SaveDocument(file, WidePath(dir_.file("B/copy.xhc5"))));
    doc_->save_as_active = false;
    EXPECT_TRUE(Offers(task)) << "the edit went along";

    Restart();
    CTask* original = OpenedTask(WidePath(dir_.file("A/plan.xhc5")), id);
    ASSERT_NE(original, nullptr);
    EXPECT_FALSE(Offers(original));
    EXPECT_EQ(HandedOut(original), bytes);
    CTask* copy = OpenedTask(WidePath(dir_.file("B/copy.xhc5")), id);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(Offers(copy));
    EXPECT_EQ(HandedOut(copy), edit);
}

// An edit not stored, its task moved in many ways, then the run ends in
// each way: the program's end with each answer (はい to the edit and to
// the files, はい and いいえ, いいえ to the edit), a kill, the end of the
// session. The next run offers the edit on one task only: the one the
// files on disk hold at the newest place the task had there. The saved
// file holds it where it was saved, however often it moved since (a drag
// gives it new ids each time); a task cut into ごみ箱 and pasted into a
// saved file is that file's; where the edit was stored, or declined,
// nobody offers it.
TEST_F(WorkingCopyRegisterTest, AnEditIsOfferedOnTheTaskItsFilesHoldAfterAnyMovesAndEnding)
{
    const std::string bytes = "alpha as attached";
    enum Holder { InPlan, InOther };
    struct Move {
        const char* what;
        // Moves the task (in the plan, beside the folders 個人 and 仕事; the
        // other file holds the folder 受付).
        std::function<void(CTask* task, CTask* plan, CTask* other)> move;
        Holder end;  // the file that holds the task when the run ends
        Holder disk; // the file whose saved version holds it (no save meanwhile elsewhere)
    };
    enum Ending { ExitYesYes, ExitYesNo, ExitNo, Kill, SessionEnd };
    struct End {
        const char* what;
        Ending ending;
    };
    const auto drags = [this](int count) {
        return [this, count](CTask* task, CTask* plan, CTask*) {
            for (int i = 0; i < count; ++i) {
                ASSERT_TRUE(doc_->MoveTask(plan->FindChildByName(i % 2 ? L"仕事" : L"個人"), 0, task));
                doc_->CommitTaskChange();
            }
        };
    };
    const auto cutAndPaste = [this](CTask* task, CTask* into) {
        Select(task);
        ASSERT_TRUE(doc_->Copy());
        ASSERT_TRUE(doc_->MoveSelectionToRecycler());
        doc_->CommitTaskChange();
        Select(into);
        doc_->NoteTaskChange(into);
        ASSERT_TRUE(doc_->Paste());
        doc_->CommitTaskChange();
    };
    // A drag (into the plan's 個人, or `across` into the other file's 受付)
    // undone and redone, then one more drag: on in the same file (the plan's
    // 仕事, or the other file itself), or `over` into the other file; both
    // files saved then when `saved`.
    const auto redoneThen = [this](bool across, bool over, bool saved) {
        return [this, across, over, saved](CTask* task, CTask* plan, CTask* other) {
            CTask* first = across ? other->FindChildByName(L"受付") : plan->FindChildByName(L"個人");
            ASSERT_TRUE(doc_->MoveTask(first, 0, task));
            doc_->CommitTaskChange();
            ASSERT_TRUE(doc_->Undo());
            ASSERT_EQ(doc_->GetFileNode(task), plan);
            ASSERT_TRUE(doc_->Redo());
            ASSERT_EQ(task->parent, first);
            CTask* next = across == over ? plan->FindChildByName(L"仕事") : other;
            ASSERT_TRUE(doc_->MoveTask(next, 0, task));
            doc_->CommitTaskChange();
            ASSERT_EQ(task->parent, next);
            if (saved) {
                ASSERT_TRUE(doc_->SaveDocument(plan, L""));
                ASSERT_TRUE(doc_->SaveDocument(other, L""));
            }
        };
    };
    const Move moves[] = {
        {"1 drag", drags(1), InPlan, InPlan},
        {"3 drags", drags(3), InPlan, InPlan},
        {"4 drags", drags(4), InPlan, InPlan},
        {"5 drags", drags(5), InPlan, InPlan},
        {"12 drags", drags(12), InPlan, InPlan},
        {"3 drags, 2 undone, 1 redone",
         [&, this](CTask* task, CTask* plan, CTask* other) {
             drags(3)(task, plan, other);
             doc_->Undo();
             doc_->Undo();
             doc_->Redo();
             ASSERT_EQ(task->parent, plan->FindChildByName(L"仕事"));
         },
         InPlan, InPlan},
        {"dragged into another file",
         [this](CTask* task, CTask*, CTask* other) {
             ASSERT_TRUE(doc_->MoveTask(other->FindChildByName(L"受付"), 0, task));
             doc_->CommitTaskChange();
         },
         InOther, InPlan},
        {"cut and pasted into another file",
         [&](CTask* task, CTask*, CTask* other) { cutAndPaste(task, other->FindChildByName(L"受付")); }, InOther,
         InPlan},
        {"cut and pasted into another file, that file saved, then dragged there",
         [&, this](CTask* task, CTask*, CTask* other) {
             cutAndPaste(task, other);
             ASSERT_TRUE(doc_->SaveDocument(other, L""));
             CTask* pasted = other->FindChildByName(task->name);
             ASSERT_NE(pasted, nullptr);
             ASSERT_TRUE(doc_->MoveTask(other->FindChildByName(L"受付"), 0, pasted));
             doc_->CommitTaskChange();
         },
         InOther, InOther},
        {"deleted into ごみ箱 and dragged back out",
         [this](CTask* task, CTask* plan, CTask*) {
             Select(task);
             ASSERT_TRUE(doc_->MoveSelectionToRecycler());
             doc_->CommitTaskChange();
             ASSERT_TRUE(doc_->IsInRecycler(task));
             ASSERT_TRUE(doc_->MoveTask(plan->FindChildByName(L"個人"), 0, task));
             doc_->CommitTaskChange();
         },
         InPlan, InPlan},
        {"dragged, undone, redone, dragged on in the plan, both files saved",
         redoneThen(false, false, true), InPlan, InPlan},
        {"dragged, undone, redone, dragged into another file, both files saved",
         redoneThen(false, true, true), InOther, InOther},
        {"dragged, undone, redone, dragged into another file",
         redoneThen(false, true, false), InOther, InPlan},
        {"dragged into another file, undone, redone, dragged on there, both files saved",
         redoneThen(true, false, true), InOther, InOther},
        {"dragged into another file, undone, redone, dragged on there",
         redoneThen(true, false, false), InOther, InPlan},
        {"dragged into another file, undone, redone, dragged back into the plan, both files saved",
         redoneThen(true, true, true), InPlan, InPlan},
    };
    const End ends[] = {
        {"終了: はい, the files はい", ExitYesYes}, {"終了: はい, the files いいえ", ExitYesNo},
        {"終了: いいえ, the files はい", ExitNo},   {"killed", Kill},
        {"the session ended", SessionEnd},
    };
    int n = 0;
    for (const Move& m : moves) {
        for (const End& e : ends) {
            SCOPED_TRACE(std::string(m.what) + ", " + e.what);
            ++n;
            const std::wstring name = L"alpha" + std::to_wstring(n);
            TwoFiles files;
            ASSERT_NO_FATAL_FAILURE(OpenPlanAndOther("case" + std::to_string(n), name, "alpha.txt", bytes, files));
            CTask* task = files.task;
            CTask* plan = files.plan;
            CTask* other = files.other;
            const std::wstring& planPath = files.plan_path;
            const std::wstring& otherPath = files.other_path;
            const std::string edit = std::string("alpha edited, then ") + m.what + ", " + e.what;
            HandOutAndEdit(task, edit);

            m.move(task, plan, other);
            if (HasFatalFailure())
                return;
            host_.boxes.clear();
            host_.answers.clear();
            switch (e.ending) {
            case ExitYesYes:
            case ExitYesNo:
            case ExitNo:
                host_.answers = {e.ending == ExitNo ? MsgAnswer::No : MsgAnswer::Yes};
                host_.answer = e.ending == ExitYesNo ? MsgAnswer::No : MsgAnswer::Yes;
                ASSERT_TRUE(doc_->CanCloseFrame());
                doc_->PreCloseFrame();
                EndProgram();
                break;
            case Kill: break;
            case SessionEnd:
                doc_->unattended = true;
                ASSERT_TRUE(doc_->CanCloseFrame());
                doc_->PreCloseFrame();
                EndProgram();
                break;
            }
            host_.answer = MsgAnswer::Ok;

            // The next run: the bin, the plan, the other file.
            Restart();
            ASSERT_TRUE(doc_->OnOpenDocument(planPath));
            ASSERT_TRUE(doc_->OnOpenDocument(otherPath));
            const bool offered = e.ending == ExitYesNo || e.ending == Kill || e.ending == SessionEnd;
            const bool stored = e.ending == ExitYesYes;
            const Holder holder = e.ending == ExitYesNo || e.ending == Kill ? m.disk : m.end;
            struct Where {
                const char* what;
                CTask* node;
                bool holds;
            };
            const Where places[] = {
                {"the plan", doc_->FindFileByPath(planPath), holder == InPlan},
                {"the other file", doc_->FindFileByPath(otherPath), holder == InOther},
                {"ごみ箱", doc_->GetRecycler(), false},
            };
            int found = 0;
            for (const Where& w : places) {
                SCOPED_TRACE(w.what);
                ASSERT_NE(w.node, nullptr);
                CTask* alpha = FindNamedIn(w.node, name);
                if (alpha == nullptr) {
                    EXPECT_FALSE(w.holds && (offered || stored)) << "no task there";
                    continue;
                }
                ++found;
                EXPECT_EQ(Offers(alpha), w.holds && offered);
                if (w.node != doc_->GetRecycler()) {
                    EXPECT_EQ(HandedOut(alpha), w.holds && (offered || stored) ? edit : bytes);
                }
            }
            EXPECT_GE(found, 1);
            EXPECT_FALSE(doc_->working_copies.HasUnreachable()) << "no edit lost its task";
        }
    }
}

// A copy first handed out after moves in its file that the file has not
// saved (a move gives the task new ids): the run then ends without those
// moves on disk (a kill, いいえ for the files), and the next start offers
// the edit on the task where the saved file holds it; a save of the moves
// first takes the edit along to the task's new place.
TEST_F(WorkingCopyRegisterTest, AnEditHandedOutAfterUnsavedMovesWaitsWhereTheSavedFileHoldsItsTask)
{
    const std::string bytes = "beta as attached";
    enum Holder { InPlan, InOther };
    struct Case {
        const char* what;
        // Moves the task (in the plan, beside the folders 個人 and 仕事; the
        // other file holds the folder 受付), none of it saved; `task` is the
        // task moved then.
        std::function<void(CTask*& task, CTask* plan, CTask* other)> move;
        Holder end; // the file that holds the task once its moves are saved
    };
    const auto drags = [this](int count) {
        return [this, count](CTask* task, CTask* plan, CTask*) {
            for (int i = 0; i < count; ++i) {
                ASSERT_TRUE(doc_->MoveTask(plan->FindChildByName(i % 2 ? L"仕事" : L"個人"), 0, task));
                doc_->CommitTaskChange();
            }
        };
    };
    // The task handed out afterwards is the one pasted.
    const auto cutAndPaste = [this](CTask*& task, CTask* into) {
        Select(task);
        ASSERT_TRUE(doc_->Copy());
        ASSERT_TRUE(doc_->MoveSelectionToRecycler());
        doc_->CommitTaskChange();
        Select(into);
        doc_->NoteTaskChange(into);
        ASSERT_TRUE(doc_->Paste());
        doc_->CommitTaskChange();
        task = into->FindChildByName(task->name);
        ASSERT_NE(task, nullptr);
    };
    const Case cases[] = {
        {"1 drag", drags(1), InPlan},
        {"3 drags", drags(3), InPlan},
        {"3 drags, 2 undone, 1 redone",
         [&, this](CTask* task, CTask* plan, CTask* other) {
             drags(3)(task, plan, other);
             doc_->Undo();
             doc_->Undo();
             doc_->Redo();
             ASSERT_EQ(task->parent, plan->FindChildByName(L"仕事"));
         },
         InPlan},
        {"dragged into another file",
         [this](CTask* task, CTask*, CTask* other) {
             ASSERT_TRUE(doc_->MoveTask(other->FindChildByName(L"受付"), 0, task));
             doc_->CommitTaskChange();
         },
         InOther},
        {"dragged into another file and back",
         [this](CTask* task, CTask* plan, CTask* other) {
             ASSERT_TRUE(doc_->MoveTask(other->FindChildByName(L"受付"), 0, task));
             doc_->CommitTaskChange();
             ASSERT_TRUE(doc_->MoveTask(plan->FindChildByName(L"仕事"), 0, task));
             doc_->CommitTaskChange();
         },
         InPlan},
        {"cut and pasted into its own file",
         [&](CTask*& task, CTask* plan, CTask*) { cutAndPaste(task, plan->FindChildByName(L"仕事")); }, InPlan},
        {"cut and pasted into another file",
         [&](CTask*& task, CTask*, CTask* other) { cutAndPaste(task, other->FindChildByName(L"受付")); }, InOther},
        {"deleted into ごみ箱 and dragged back out",
         [this](CTask* task, CTask* plan, CTask*) {
             Select(task);
             ASSERT_TRUE(doc_->MoveSelectionToRecycler());
             doc_->CommitTaskChange();
             ASSERT_TRUE(doc_->MoveTask(plan->FindChildByName(L"個人"), 0, task));
             doc_->CommitTaskChange();
         },
         InPlan},
    };
    enum Ending { Kill, FilesDeclined, MovesSaved };
    struct End {
        const char* what;
        Ending ending;
    };
    const End ends[] = {
        {"killed", Kill},
        {"終了: はい, the files いいえ", FilesDeclined},
        {"the files saved, then killed", MovesSaved},
    };
    int n = 0;
    for (const Case& c : cases) {
        for (const End& e : ends) {
            SCOPED_TRACE(std::string(c.what) + ", " + e.what);
            ++n;
            const std::wstring name = L"beta" + std::to_wstring(n);
            TwoFiles files;
            ASSERT_NO_FATAL_FAILURE(OpenPlanAndOther("moved" + std::to_string(n), name, "beta.txt", bytes, files));
            CTask* task = files.task;
            CTask* plan = files.plan;
            CTask* other = files.other;
            const std::wstring& planPath = files.plan_path;
            const std::wstring& otherPath = files.other_path;

            c.move(task, plan, other);
            if (HasFatalFailure())
                return;
            const std::string edit = std::string("beta edited after ") + c.what + ", " + e.what;
            HandOutAndEdit(task, edit);
            host_.boxes.clear();
            host_.answers.clear();
            switch (e.ending) {
            case Kill: break;
            case FilesDeclined:
                host_.answers = {MsgAnswer::Yes};
                host_.answer = MsgAnswer::No;
                ASSERT_TRUE(doc_->CanCloseFrame());
                doc_->PreCloseFrame();
                EndProgram();
                break;
            case MovesSaved:
                ASSERT_TRUE(doc_->SaveDocument(plan, L""));
                ASSERT_TRUE(doc_->SaveDocument(other, L""));
                break;
            }
            host_.answer = MsgAnswer::Ok;

            Restart();
            ASSERT_TRUE(doc_->OnOpenDocument(planPath));
            ASSERT_TRUE(doc_->OnOpenDocument(otherPath));
            const Holder holder = e.ending == MovesSaved ? c.end : InPlan;
            struct Where {
                const char* what;
                CTask* node;
                bool holds;
            };
            const Where places[] = {
                {"the plan", doc_->FindFileByPath(planPath), holder == InPlan},
                {"the other file", doc_->FindFileByPath(otherPath), holder == InOther},
            };
            for (const Where& w : places) {
                SCOPED_TRACE(w.what);
                ASSERT_NE(w.node, nullptr);
                CTask* beta = FindNamedIn(w.node, name);
                ASSERT_EQ(beta != nullptr, w.holds);
                if (beta == nullptr)
                    continue;
                EXPECT_TRUE(Offers(beta));
                EXPECT_EQ(HandedOut(beta), edit);
            }
            EXPECT_FALSE(doc_->working_copies.HasUnreachable()) << "no edit lost its task";
        }
    }
}

// A plan saved as another file and opened again holds its tasks under the
// same ids as the new file. A task cut from one of the two and pasted
// (into the other one, or into a third file), its copy first handed out
// then: the run ends with nothing saved, and the next start offers the
// edit on the task in the file whose disk holds the one cut, never on its
// twin in the other.
TEST_F(WorkingCopyRegisterTest, AnEditOfATaskCutFromOneOfTwoFilesWithTheSameTasksWaitsForThatFile)
{
    const std::string bytes = "epsilon as attached";
    enum File { SavedAs, Reopened, Other };
    struct Case {
        const char* what;
        File from; // the file the task is cut from
        File into; // the file it is pasted into
    };
    const Case cases[] = {
        {"cut from the new file, pasted into the file opened again", SavedAs, Reopened},
        {"cut from the new file, pasted into a third file", SavedAs, Other},
        {"cut from the file opened again, pasted into the new file", Reopened, SavedAs},
        {"cut from the file opened again, pasted into a third file", Reopened, Other},
    };
    enum Ending { Kill, FilesDeclined };
    const std::pair<const char*, Ending> ends[] = {{"killed", Kill}, {"終了: はい, the files いいえ", FilesDeclined}};
    int n = 0;
    for (const Case& c : cases) {
        for (const auto& [endWhat, ending] : ends) {
            SCOPED_TRACE(std::string(c.what) + ", " + endWhat);
            ++n;
            const std::wstring name = L"epsilon" + std::to_wstring(n);
            TwoFiles files;
            ASSERT_NO_FATAL_FAILURE(OpenPlanAndOther("twins" + std::to_string(n), name, "epsilon.txt", bytes, files));
            const std::wstring savedAsPath = WidePath(dir_.file("twins" + std::to_string(n) + "/saved-as.xhc5"));
            doc_->save_as_active = true;
            ASSERT_TRUE(doc_->SaveDocument(files.plan, savedAsPath));
            doc_->save_as_active = false;
            ASSERT_TRUE(doc_->OnOpenDocument(files.plan_path));
            const std::map<File, CTask*> nodes = {{SavedAs, doc_->FindFileByPath(savedAsPath)},
                                                   {Reopened, doc_->FindFileByPath(files.plan_path)},
                                                   {Other, files.other}};
            ASSERT_NE(nodes.at(SavedAs), nullptr);
            ASSERT_NE(nodes.at(Reopened), nullptr);
            ASSERT_NE(nodes.at(SavedAs), nodes.at(Reopened));

            CTask* cut = FindNamedIn(nodes.at(c.from), name);
            ASSERT_NE(cut, nullptr);
            Select(cut);
            ASSERT_TRUE(doc_->Copy());
            ASSERT_TRUE(doc_->MoveSelectionToRecycler());
            doc_->CommitTaskChange();
            CTask* into = c.into == Other ? files.other->FindChildByName(L"受付")
                                          : nodes.at(c.into)->FindChildByName(L"仕事");
            ASSERT_NE(into, nullptr);
            Select(into);
            doc_->NoteTaskChange(into);
            ASSERT_TRUE(doc_->Paste());
            doc_->CommitTaskChange();
            CTask* pasted = into->FindChildByName(name);
            ASSERT_NE(pasted, nullptr);
            const std::string edit = std::string("epsilon edited after ") + c.what + ", " + endWhat;
            HandOutAndEdit(pasted, edit);
            host_.boxes.clear();
            host_.answers.clear();
            if (ending == FilesDeclined) {
                host_.answers = {MsgAnswer::Yes};
                host_.answer = MsgAnswer::No;
                ASSERT_TRUE(doc_->CanCloseFrame());
                doc_->PreCloseFrame();
                EndProgram();
            }
            host_.answer = MsgAnswer::Ok;

            Restart();
            const std::pair<File, std::wstring> paths[] = {
                {SavedAs, savedAsPath}, {Reopened, files.plan_path}, {Other, files.other_path}};
            for (const auto& [file, path] : paths) {
                ASSERT_TRUE(doc_->OnOpenDocument(path));
                CTask* node = doc_->FindFileByPath(path);
                ASSERT_NE(node, nullptr);
                CTask* task = FindNamedIn(node, name);
                ASSERT_EQ(task != nullptr, file != Other) << "the files on disk are as before the cut";
                if (task == nullptr)
                    continue;
                SCOPED_TRACE(file == c.from ? "the file cut from" : "the twin");
                EXPECT_EQ(Offers(task), file == c.from);
                EXPECT_EQ(HandedOut(task), file == c.from ? edit : bytes);
            }
            EXPECT_FALSE(doc_->working_copies.HasUnreachable()) << "no edit lost its task";
        }
    }
}

// The same two files: a task cut from the new file, then its twin in the
// file opened again copied (Ctrl+C) and pasted into a third file. The
// paste is a task of its own: its edit, left by a kill before anything
// was saved, is offered on neither twin.
TEST_F(WorkingCopyRegisterTest, AnEditOfACopyOfATwinIsNeverOfferedOnTheTaskCutFromTheOtherFile)
{
    const std::string bytes = "zeta as attached";
    TwoFiles files;
    ASSERT_NO_FATAL_FAILURE(OpenPlanAndOther("twin-copied", L"zeta", "zeta.txt", bytes, files));
    const std::wstring savedAsPath = WidePath(dir_.file("twin-copied/saved-as.xhc5"));
    doc_->save_as_active = true;
    ASSERT_TRUE(doc_->SaveDocument(files.plan, savedAsPath));
    doc_->save_as_active = false;
    ASSERT_TRUE(doc_->OnOpenDocument(files.plan_path));
    CTask* cut = FindNamedIn(doc_->FindFileByPath(savedAsPath), L"zeta");
    CTask* twin = FindNamedIn(doc_->FindFileByPath(files.plan_path), L"zeta");
    ASSERT_NE(cut, nullptr);
    ASSERT_NE(twin, nullptr);
    Select(cut);
    ASSERT_TRUE(doc_->Copy());
    ASSERT_TRUE(doc_->MoveSelectionToRecycler());
    doc_->CommitTaskChange();
    Select(twin);
    ASSERT_TRUE(doc_->Copy());
    CTask* into = files.other->FindChildByName(L"受付");
    Select(into);
    doc_->NoteTaskChange(into);
    ASSERT_TRUE(doc_->Paste());
    doc_->CommitTaskChange();
    CTask* pasted = into->FindChildByName(L"zeta");
    ASSERT_NE(pasted, nullptr);
    HandOutAndEdit(pasted, "zeta edited in the pasted copy");

    Restart(); // killed before anything was saved
    for (const std::wstring& path : {savedAsPath, files.plan_path}) {
        ASSERT_TRUE(doc_->OnOpenDocument(path));
        CTask* task = FindNamedIn(doc_->FindFileByPath(path), L"zeta");
        ASSERT_NE(task, nullptr);
        EXPECT_FALSE(Offers(task));
        EXPECT_EQ(HandedOut(task), bytes);
    }
}

// A copy pasted while the task it was copied from stands moved elsewhere
// (Ctrl+C, a drag, Ctrl+V into another file) is a task of its own: its
// edit, left by a kill before anything was saved, is never offered on the
// task it was copied from.
TEST_F(WorkingCopyRegisterTest, AnEditOfAPastedCopyIsNeverOfferedOnTheTaskItWasCopiedFrom)
{
    const std::string bytes = "gamma as attached";
    TwoFiles files;
    ASSERT_NO_FATAL_FAILURE(OpenPlanAndOther("copied", L"gamma", "gamma.txt", bytes, files));
    const GUID id = files.task->id;
    Select(files.task);
    ASSERT_TRUE(doc_->Copy());
    ASSERT_TRUE(doc_->MoveTask(files.plan->FindChildByName(L"仕事"), 0, files.task));
    doc_->CommitTaskChange();
    CTask* into = files.other->FindChildByName(L"受付");
    Select(into);
    doc_->NoteTaskChange(into);
    ASSERT_TRUE(doc_->Paste());
    doc_->CommitTaskChange();
    CTask* pasted = into->FindChildByName(L"gamma");
    ASSERT_NE(pasted, nullptr);
    HandOutAndEdit(pasted, "gamma edited in the pasted copy");

    Restart(); // killed before anything was saved
    CTask* original = OpenedTask(files.plan_path, id);
    ASSERT_NE(original, nullptr);
    EXPECT_FALSE(Offers(original));
    EXPECT_EQ(HandedOut(original), bytes);
}

// An edit of a task deleted into ごみ箱: the plan's changes declined (a
// close, the program's end), the plan on disk holds the task again, and
// once open it offers and hands out the edit on it, as before the deletion
// (whether the bin is saved meanwhile or not); the bin's task takes it no
// more. A plan saved without the task leaves the edit with the bin's task.
TEST_F(WorkingCopyRegisterTest, AnEditOfADeletedTaskGoesBackToTheFileThatStillHoldsIt)
{
    const std::string bytes = "delta as attached";
    enum Ending { Close, Exit };
    struct Case {
        const char* what;
        Ending ending;
        bool save; // はい to the plan's changes
    };
    const Case cases[] = {
        {"closed, the plan's changes declined, opened again", Close, false},
        {"終了, the files' changes declined, started again", Exit, false},
        {"closed, the plan saved, opened again", Close, true},
        {"終了, the files saved, started again", Exit, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        const std::wstring name = L"delta" + std::to_wstring(n);
        TwoFiles files;
        ASSERT_NO_FATAL_FAILURE(OpenPlanAndOther("deleted" + std::to_string(n), name, "delta.txt", bytes, files));
        const std::string edit = std::string("delta edited, then ") + c.what;
        HandOutAndEdit(files.task, edit);
        Select(files.task);
        ASSERT_TRUE(doc_->MoveSelectionToRecycler());
        doc_->CommitTaskChange();
        ASSERT_TRUE(doc_->IsInRecycler(files.task));

        host_.boxes.clear();
        // The end asks of the working copies first (はい: an edit in the
        // bin is not written back); the plan's close asks of its own
        // copies, which hold none of the bin's. Then the files' changes.
        host_.answers.clear();
        if (c.ending == Exit)
            host_.answers = {MsgAnswer::Yes};
        host_.answer = c.save ? MsgAnswer::Yes : MsgAnswer::No;
        if (c.ending == Close) {
            ASSERT_TRUE(doc_->AskChangedWorkingCopies(files.plan));
            ASSERT_EQ(doc_->AskSaveModified(files.plan, {}), CVornDoc::ModifiedAnswer::kAnswered);
            doc_->Init();
            ASSERT_TRUE(doc_->RemoveFileNode(files.plan));
        } else {
            ASSERT_TRUE(doc_->CanCloseFrame());
            doc_->PreCloseFrame();
            EndProgram();
            Restart();
            ASSERT_TRUE(doc_->OnOpenDocument(files.other_path));
        }
        host_.answer = MsgAnswer::Ok;
        ASSERT_TRUE(doc_->OnOpenDocument(files.plan_path));

        CTask* plan = doc_->FindFileByPath(files.plan_path);
        ASSERT_NE(plan, nullptr);
        CTask* inPlan = FindNamedIn(plan, name);
        CTask* inBin = FindNamedIn(doc_->GetRecycler(), name);
        ASSERT_EQ(inPlan == nullptr, c.save) << "the plan on disk holds the task when its deletion was declined";
        int edits = 0;
        const CTask* holder = nullptr;
        std::string folder;
        for (const auto& record : doc_->working_copies.Copies())
            if (testsupport::ReadFile(NativePath(doc_->working_copies.PathOf(*record))) == edit) {
                ++edits;
                holder = doc_->working_copies.TaskOf(*record);
                folder = record->folder;
            }
        EXPECT_EQ(edits, 1);
        EXPECT_NE(holder, nullptr);
        EXPECT_EQ(holder, c.save ? inBin : inPlan);
        if (inPlan != nullptr) {
            EXPECT_TRUE(Offers(inPlan));
            EXPECT_EQ(HandedOut(inPlan), edit);
        }
        // (The rows before were killed with their edits in the bin unsaved.)
        for (const WorkingCopyRegister::Unreachable& lost : doc_->working_copies.TakeUnreachable())
            EXPECT_NE(lost.folder, folder) << "the edit lost its task";
    }
}

// An edit of a task deleted into ごみ箱, its plan then saved as another
// file: the deletion is stored in the new file, and the plan on disk,
// opened again, holds the task as it was before (with the attachment, or
// without it where the attachment was never saved there). The bin's task
// keeps the edit, and emptying the bin names it; the task of the plan
// opened again neither offers nor hands it out.
TEST_F(WorkingCopyRegisterTest, AnEditOfATaskDeletedBeforeASaveAsStaysWithTheBinsTask)
{
    const std::string bytes = "sigma as attached";
    struct Case {
        const char* what;
        bool attachment_saved; // the plan on disk holds the attachment
    };
    const Case cases[] = {
        {"the attachment saved in the plan", true},
        {"the attachment never saved in the plan", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        // (The Save As put the row before's bin on disk: each row starts
        // with a bin of its own.)
        std::filesystem::remove(NativePath(CVornDoc::RecyclerPath()));
        Restart();
        const std::string folder = "savedas" + std::to_string(n);
        const std::wstring name = L"sigma" + std::to_wstring(n);
        CTask* task = nullptr;
        CTask* plan = AddSavedFile(folder, task, name);
        const std::wstring planPath = Record(plan).path;
        if (c.attachment_saved)
            Attach(task, "sigma.txt", bytes);
        ASSERT_TRUE(doc_->SaveDocument(plan, L""));
        const GUID id = task->id;
        Restart();
        task = OpenedTask(planPath, id);
        ASSERT_NE(task, nullptr);
        plan = doc_->FindFileByPath(planPath);
        doc_->current_file = plan;
        if (!c.attachment_saved)
            Attach(task, "sigma.txt", bytes);
        const std::string edit = std::string("sigma edited, then deleted; ") + c.what;
        HandOutAndEdit(task, edit);
        Select(task);
        ASSERT_TRUE(doc_->MoveSelectionToRecycler());
        doc_->CommitTaskChange();
        ASSERT_TRUE(doc_->IsInRecycler(task));
        doc_->save_as_active = true;
        ASSERT_TRUE(doc_->SaveDocument(plan, WidePath(dir_.file(folder + "/copy.xhc5"))));
        doc_->save_as_active = false;

        CTask* original = OpenedTask(planPath, id);
        ASSERT_NE(original, nullptr);
        ASSERT_EQ(original->attachments.size(), c.attachment_saved ? 1u : 0u);
        const CTask* holder = nullptr;
        std::string copyFolder;
        for (const auto& record : doc_->working_copies.Copies())
            if (testsupport::ReadFile(NativePath(doc_->working_copies.PathOf(*record))) == edit) {
                holder = doc_->working_copies.TaskOf(*record);
                copyFolder = record->folder;
            }
        EXPECT_EQ(holder, task) << "the bin's task keeps the edit";
        if (c.attachment_saved) {
            EXPECT_FALSE(Offers(original));
            EXPECT_EQ(HandedOut(original), bytes);
        }
        // (The row before ended unsaved, its edit in the bin.)
        for (const WorkingCopyRegister::Unreachable& lost : doc_->working_copies.TakeUnreachable())
            EXPECT_NE(lost.folder, copyFolder) << "the edit lost its task";
        // What the bin's emptying names first.
        EXPECT_EQ(doc_->working_copies.EditsBelow(doc_->GetRecycler()).size(), 1u);
    }
}

// An edit of a task cut and pasted into another file, which then closes
// with its changes declined (the pasted task never reached its disk): the
// task pasted again from the same cut takes the edit; while the first
// pasted task stands in an open file, a second paste does not.
TEST_F(WorkingCopyRegisterTest, AnEditOfACutTaskGoesToItsNextPasteWhenTheFirstIsDeclined)
{
    const std::string bytes = "epsilon as attached";
    struct Case {
        const char* what;
        bool close; // the other file closes, its changes declined, before the second paste
    };
    const Case cases[] = {
        {"the first paste's file closed, its changes declined", true},
        {"the first paste's file still open", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        const std::wstring name = L"epsilon" + std::to_wstring(n);
        TwoFiles files;
        ASSERT_NO_FATAL_FAILURE(OpenPlanAndOther("pasted" + std::to_string(n), name, "epsilon.txt", bytes, files));
        const std::string edit = std::string("epsilon edited, then ") + c.what;
        HandOutAndEdit(files.task, edit);
        ASSERT_NO_FATAL_FAILURE(Cut(files.task));
        CTask* into = files.other->FindChildByName(L"受付");
        ASSERT_NO_FATAL_FAILURE(PasteInto(into));
        CTask* first = into->FindChildByName(name);
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(Offers(first));
        if (c.close) {
            // はい writes the edit back into the pasted task, whose file's
            // changes are then declined: the edit is the copy's again.
            host_.answers = {MsgAnswer::Yes};
            host_.answer = MsgAnswer::No;
            ASSERT_TRUE(doc_->AskChangedWorkingCopies(files.other));
            ASSERT_EQ(doc_->AskSaveModified(files.other, {}), CVornDoc::ModifiedAnswer::kAnswered);
            host_.answer = MsgAnswer::Ok;
            doc_->Init();
            ASSERT_TRUE(doc_->RemoveFileNode(files.other));
            first = nullptr;
        }
        CTask* folder = files.plan->FindChildByName(L"仕事");
        ASSERT_NO_FATAL_FAILURE(PasteInto(folder));
        CTask* second = folder->FindChildByName(name);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(Offers(second), c.close);
        if (first != nullptr) {
            EXPECT_TRUE(Offers(first)) << "the first paste keeps it";
            EXPECT_EQ(HandedOut(first), edit);
        }
        EXPECT_EQ(HandedOut(second), c.close ? edit : bytes);
    }
}

// A saved write-back undone, its task then cut and pasted (into another
// file or another folder of its own), and the program ended with はい to the
// copies and いいえ to the files' changes: the file on disk still holds the
// task and the write-back, and the bin on disk the task as the undo left
// it. Opened again, the file's task takes the copy back from the bin's and
// holds the copy's very bytes: no edit is offered, none to store again.
TEST_F(WorkingCopyRegisterTest, AWriteBackUndoneThenCutAndDeclinedIsNoEditOfTheFilesTask)
{
    const std::string bytes = "eta as attached";
    enum Into { OtherFile, OwnFolder };
    struct Case {
        const char* what;
        Into into;
    };
    const Case cases[] = {
        {"pasted into the other file", OtherFile},
        {"pasted into a folder of its own file", OwnFolder},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        const std::wstring name = L"eta" + std::to_wstring(n);
        TwoFiles files;
        ASSERT_NO_FATAL_FAILURE(OpenPlanAndOther("undonecut" + std::to_string(n), name, "eta.txt", bytes, files));
        const GUID id = files.task->id;
        const std::string edit = std::string("eta edited, written back, undone, ") + c.what;
        HandOutAndEdit(files.task, edit);
        ASSERT_EQ(WriteBack(files.task), edit);
        ASSERT_TRUE(doc_->SaveDocument(files.plan, L""));
        doc_->Undo();
        ASSERT_TRUE(Offers(files.task)) << "undone, the write-back is an edit of the copy again";
        ASSERT_NO_FATAL_FAILURE(Cut(files.task));
        CTask* into = c.into == OtherFile ? files.other->FindChildByName(L"受付") : files.plan->FindChildByName(L"個人");
        ASSERT_NE(into, nullptr);
        ASSERT_NO_FATAL_FAILURE(PasteInto(into));
        ASSERT_NE(into->FindChildByName(name), nullptr);

        host_.answers = {MsgAnswer::Yes};
        host_.answer = MsgAnswer::No;
        ASSERT_TRUE(doc_->CanCloseFrame());
        doc_->PreCloseFrame();
        EndProgram();
        host_.answer = MsgAnswer::Ok;
        Restart();
        CTask* opened = OpenedTask(files.plan_path, id);
        ASSERT_TRUE(doc_->OnOpenDocument(files.other_path));
        ASSERT_NE(opened, nullptr);
        ASSERT_EQ(opened->attachments.size(), 1u);
        EXPECT_EQ(testsupport::ReadFile(StoredPath(opened, 0)), edit) << "the file holds the write-back";
        EXPECT_TRUE(doc_->working_copies.TakeUnreachable().empty());
        EXPECT_FALSE(Offers(opened)) << "the file's task offers the bytes it holds";
        EXPECT_EQ(HandedOut(opened), edit);
    }
}

// A write-back the plan never saved, its task then cut and pasted into the
// other file, the program ended with both files' changes declined: the bin
// on disk holds the cut task with the write-back, the plan the task as it
// was saved. The next start offers the copy's bytes as an edit of the
// plan's task (the bin's task holding them stores nothing for the plan),
// also after a run that opened only the other file and was killed.
// A copy that holds what the plan stored, the plan since given a newer
// version by another program, holds no edit: its task hands that out.
TEST_F(WorkingCopyRegisterTest, AnUnsavedWriteBackOfATaskCutIntoTheBinAtTheEndIsAnEditOfTheFilesTask)
{
    const std::string bytes = "theta as attached";
    enum Kind { WrittenBack, WrittenBackAgain, StoredThenNewer, OtherFileFirst };
    struct Case {
        const char* what;
        Kind kind;
    };
    const Case cases[] = {
        {"written back, never saved", WrittenBack},
        {"a saved write-back, edited again and written back, never saved", WrittenBackAgain},
        {"a saved write-back, the plan then saved by another program", StoredThenNewer},
        {"written back, never saved; a run that opened only the other file, killed", OtherFileFirst},
    };
    const std::string theirs = "theta as another program stored it";
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        const std::wstring name = L"theta" + std::to_wstring(n);
        TwoFiles files;
        ASSERT_NO_FATAL_FAILURE(OpenPlanAndOther("cutunsaved" + std::to_string(n), name, "theta.txt", bytes, files));
        const GUID id = files.task->id;
        const std::string edit = "theta edited " + std::to_string(n);
        const std::string copy = HandOutAndEdit(files.task, edit);
        ASSERT_EQ(WriteBack(files.task), edit);
        std::string expected = edit;
        if (c.kind == WrittenBackAgain || c.kind == StoredThenNewer) {
            ASSERT_TRUE(doc_->SaveDocument(files.plan, L""));
        }
        if (c.kind == WrittenBackAgain) {
            expected = "theta edited again " + std::to_string(n);
            testsupport::WriteFile(copy, expected);
            ASSERT_EQ(WriteBack(files.task), expected);
        }
        ASSERT_NO_FATAL_FAILURE(Cut(files.task));
        ASSERT_NO_FATAL_FAILURE(PasteInto(files.other->FindChildByName(L"受付")));

        // The end: every copy is written back (no question), いいえ to both files.
        host_.answers.clear();
        host_.answer = MsgAnswer::No;
        ASSERT_TRUE(doc_->CanCloseFrame());
        doc_->PreCloseFrame();
        EndProgram();
        host_.answer = MsgAnswer::Ok;
        if (c.kind == StoredThenNewer) {
            const pid_t other = testsupport::StartSaveWorker({"attachment", NativePath(files.plan_path),
                                                              dir_.file("cutunsavedB" + std::to_string(n)),
                                                              Utf8FromWide(name), theirs});
            ASSERT_GT(other, 0);
            ASSERT_EQ(testsupport::WaitForExit(other), 0) << "the other program stored its version";
            expected = theirs;
        }

        if (c.kind == OtherFileFirst) {
            // The bin's task (holding the write-back) takes the copy at that
            // start; the plan is opened only after the kill.
            Restart();
            ASSERT_TRUE(doc_->OnOpenDocument(files.other_path));
            (void)doc_->working_copies.Changed(nullptr);
        }
        Restart();
        // The other program saved the plan at the machine's time, ahead of
        // the test's clock: its open asks whether to go ahead (はい).
        if (c.kind == StoredThenNewer)
            host_.answers = {MsgAnswer::Yes};
        CTask* opened = OpenedTask(files.plan_path, id);
        host_.answers.clear();
        ASSERT_TRUE(doc_->OnOpenDocument(files.other_path));
        ASSERT_NE(opened, nullptr);
        ASSERT_EQ(opened->attachments.size(), 1u);
        const std::string stored = c.kind == WrittenBackAgain ? edit : c.kind == StoredThenNewer ? theirs : bytes;
        EXPECT_EQ(testsupport::ReadFile(StoredPath(opened, 0)), stored) << "what the plan holds on disk";
        EXPECT_TRUE(doc_->working_copies.TakeUnreachable().empty());
        EXPECT_EQ(Offers(opened), c.kind != StoredThenNewer);
        EXPECT_EQ(HandedOut(opened), expected);
        Restart();
    }
}

// A write-back the plan never saved, its task then cut into the bin and
// pasted nowhere (the bin, saved at once, holds the task with it): the plan
// on disk holds the task as it was saved. Its changes declined at its close
// (opened again in the same run) or at the end, or the program killed, the
// plan's task offers the copy's bytes as an edit against what it holds (no
// newer version of another user's), also when the bin was emptied while the
// plan was closed: that asks nothing, and leaves the edit for the plan (as
// it does an edit never written back).
TEST_F(WorkingCopyRegisterTest, AnUnsavedWriteBackOfATaskCutIntoTheBinIsAnEditOfTheFilesTaskAtItsNextOpen)
{
    const std::string bytes = "kappa as attached";
    enum Ending { ClosedDeclined, EndDeclined, Killed };
    struct Case {
        const char* what;
        Ending ending;
        bool emptied; // the bin emptied before the plan opens again
        bool written = true; // the edit written back before the cut
    };
    const Case cases[] = {
        {"the plan closed, its changes declined, opened again", ClosedDeclined, false},
        {"the plan closed, its changes declined, the bin emptied, the plan opened again", ClosedDeclined, true},
        {"終了, the plan's changes declined, the next start", EndDeclined, false},
        {"終了, the plan's changes declined, the bin emptied at the next start", EndDeclined, true},
        {"killed, the next start", Killed, false},
        {"killed, the bin emptied at the next start", Killed, true},
        {"never written back; the plan closed, its changes declined, the bin emptied, the plan opened again",
         ClosedDeclined, true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        const std::wstring name = L"kappa" + std::to_wstring(n);
        TwoFiles files;
        ASSERT_NO_FATAL_FAILURE(OpenPlanAndOther("cutnopaste" + std::to_string(n), name, "kappa.txt", bytes, files));
        doc_->LoadRecycler();
        const GUID id = files.task->id;
        const std::string edit = "kappa edited " + std::to_string(n);
        HandOutAndEdit(files.task, edit);
        if (c.written) {
            ASSERT_EQ(WriteBack(files.task), edit);
        }
        ASSERT_NO_FATAL_FAILURE(Cut(files.task));
        ASSERT_TRUE(doc_->SaveRecycler()); // the bin on disk holds the task cut

        if (c.ending == ClosedDeclined) {
            ASSERT_NO_FATAL_FAILURE(CloseDeclined(files.plan));
        } else {
            if (c.ending == EndDeclined) {
                // No copy holds an edit then: the end asks nothing of them.
                host_.boxes.clear();
                host_.answers.clear();
                host_.answer = MsgAnswer::No;
                ASSERT_TRUE(doc_->CanCloseFrame());
                doc_->PreCloseFrame();
                EndProgram();
                host_.answer = MsgAnswer::Ok;
            }
            Restart();
            doc_->LoadRecycler(); // as a start loads it, before any file
        }
        if (c.emptied) {
            host_.boxes.clear();
            EXPECT_TRUE(doc_->working_copies.EditsBelow(doc_->GetRecycler()).empty())
                << "the bin's emptying asks about an edit its plan holds the task for";
            ASSERT_TRUE(doc_->EmptyRecycler());
        }
        CTask* opened = OpenedTask(files.plan_path, id);
        ASSERT_NE(opened, nullptr);
        ASSERT_EQ(opened->attachments.size(), 1u);
        EXPECT_EQ(testsupport::ReadFile(StoredPath(opened, 0)), bytes) << "the plan holds what it saved";
        EXPECT_TRUE(doc_->working_copies.TakeUnreachable().empty());
        const WorkingCopyRegister::Copy* copy = doc_->working_copies.Find(opened, opened->attachments[0]);
        ASSERT_NE(copy, nullptr) << "the plan's task has no copy";
        EXPECT_FALSE(doc_->working_copies.IsBehind(*copy)) << "the user's own edit taken for an older one";
        EXPECT_TRUE(Offers(opened)) << "the plan's task offers nothing";
        EXPECT_EQ(HandedOut(opened), edit) << "the stored bytes handed out over the edit";
        Restart();
    }
}

// An edited copy whose attachment the user took off the task, the task
// then cut into the bin, neither saved: the bin's task holds no such
// attachment, and the plan on disk holds the task with it. The plan closed
// with its changes declined and opened again, the program killed, or ended
// declining the plan: the plan's task offers the edit, and nothing is
// named as an edit no task can take.
TEST_F(WorkingCopyRegisterTest, AnEditOfAnAttachmentTakenOffACutTaskComesBackWithThePlansTask)
{
    for (Ending ending : {Ending::Reopened, Ending::Killed, Ending::Ended}) {
        const int n = static_cast<int>(ending);
        SCOPED_TRACE(n);
        TwoFiles files;
        ASSERT_NO_FATAL_FAILURE(
            OpenPlanAndOther("takenoff" + std::to_string(n), L"mu", "mu.txt", "mu as attached", files));
        doc_->LoadRecycler();
        const GUID id = files.task->id;
        const std::string edit = "mu edited " + std::to_string(n);
        HandOutAndEdit(files.task, edit);
        ASSERT_NO_FATAL_FAILURE(TakeOffFirstAttachment(files.task));
        ASSERT_NO_FATAL_FAILURE(Cut(files.task));
        ASSERT_TRUE(doc_->SaveRecycler());

        ASSERT_NO_FATAL_FAILURE(EndRun(ending, files.plan));
        CTask* opened = OpenedTask(files.plan_path, id);
        ASSERT_NE(opened, nullptr);
        ASSERT_EQ(opened->attachments.size(), 1u);
        EXPECT_TRUE(doc_->working_copies.TakeUnreachable().empty()) << "the edit is named as one no task can take";
        EXPECT_TRUE(Offers(opened)) << "the plan's task offers no edit";
        EXPECT_EQ(HandedOut(opened), edit);
        ASSERT_TRUE(doc_->EmptyRecycler());
        EndProgram();
    }
}

// The same, the plan deleted or renamed while the program was down: the
// bin's task does not wait for a plan that is gone; the start names the
// edit.
TEST_F(WorkingCopyRegisterTest, AnEditOfAnAttachmentTakenOffACutTaskIsNamedWhenThePlanIsGone)
{
    for (bool renamed : {false, true}) {
        SCOPED_TRACE(renamed);
        TwoFiles files;
        ASSERT_NO_FATAL_FAILURE(
            OpenPlanAndOther("takenoffgone" + std::to_string(renamed), L"mu", "mu.txt", "mu as attached", files));
        doc_->LoadRecycler();
        const std::string edit = "mu edited, its plan gone " + std::to_string(renamed);
        HandOutAndEdit(files.task, edit);
        ASSERT_NO_FATAL_FAILURE(TakeOffFirstAttachment(files.task));
        ASSERT_NO_FATAL_FAILURE(Cut(files.task));
        ASSERT_TRUE(doc_->SaveRecycler());
        Restart(); // killed
        const std::string plan = NativePath(files.plan_path);
        if (renamed)
            std::filesystem::rename(plan, plan + "2.xhc5");
        else
            std::filesystem::remove(plan);
        doc_->LoadRecycler();
        ASSERT_TRUE(doc_->OnOpenDocument(files.other_path));
        bool named = false;
        EXPECT_EQ(HolderOf(edit, named), nullptr);
        EXPECT_TRUE(named) << "the start names no edit";
        ASSERT_TRUE(doc_->EmptyRecycler());
        EndProgram();
    }
}

// The same cut's edit, waiting in the bin for its plan on disk, when
// another file is saved over the plan with 名前を付けて保存: the plan on disk
// that held the task is gone, and the bin's emptying names the edit (it
// waited for the plan before).
TEST_F(WorkingCopyRegisterTest, ACutsEditWaitingForAPlanSavedOverIsNamedWhenTheBinEmpties)
{
    for (bool written : {false, true}) {
        SCOPED_TRACE(written);
        TwoFiles files;
        ASSERT_NO_FATAL_FAILURE(OpenPlanAndOther("savedover" + std::to_string(written), L"lambda", "lambda.txt",
                                                 "lambda as attached", files));
        doc_->LoadRecycler();
        const std::string edit = "lambda edited " + std::to_string(written);
        HandOutAndEdit(files.task, edit);
        if (written) {
            ASSERT_EQ(WriteBack(files.task), edit);
        }
        ASSERT_NO_FATAL_FAILURE(Cut(files.task));
        ASSERT_TRUE(doc_->SaveRecycler());
        ASSERT_NO_FATAL_FAILURE(CloseDeclined(files.plan));
        ASSERT_TRUE(doc_->working_copies.EditsBelow(doc_->GetRecycler()).empty()) << "it waits for the plan";

        host_.boxes.clear();
        host_.chosen_path = files.plan_path;
        doc_->current_file = files.other;
        ASSERT_TRUE(doc_->OnFileSaveAs(files.other));
        host_.chosen_path.clear();
        const auto edits = doc_->working_copies.EditsBelow(doc_->GetRecycler());
        ASSERT_EQ(edits.size(), 1u) << "the bin's emptying asks nothing about the edit";
        EXPECT_EQ(testsupport::ReadFile(NativePath(folders::WorkingCopyFolder() + L"/" + WidePath(edits[0].folder) +
                                                   L"/" + edits[0].name)),
                  edit);
        ASSERT_TRUE(doc_->EmptyRecycler());
        EndProgram();
    }
}

// The bin emptied while the plan the task was cut or deleted from is still
// open with that change unsaved: the plan on disk holds the task, so the
// emptying asks nothing about its edit (a 削除 there would throw away an
// edit that the plan's declined close brings back). The copy waits for the
// plan: offered on its task at the next open after a declined close or a
// kill, named when the plan is saved without the task; the cut pasted
// after the emptying takes it, as a cut's paste does.
TEST_F(WorkingCopyRegisterTest, TheBinEmptiedBeforeThePlansCutIsSavedLeavesTheEditToThePlan)
{
    enum class Then { DeclinedAndOpened, KilledAndOpened, Saved, Pasted, PastedBack, TheirChangeMerged };
    const struct {
        const char* name;
        bool written; // written back (編集ファイル更新) before the cut
        bool cut;     // cut, else deleted into the bin
        Then then;
    } cases[] = {
        {"cut, declined", false, true, Then::DeclinedAndOpened},
        {"written back, cut, declined", true, true, Then::DeclinedAndOpened},
        {"deleted, killed", false, false, Then::KilledAndOpened},
        {"written back, deleted, killed", true, false, Then::KilledAndOpened},
        {"cut, saved", false, true, Then::Saved},
        {"written back, deleted, saved", true, false, Then::Saved},
        {"cut, pasted into the other file", false, true, Then::Pasted},
        {"written back, cut, pasted into the other file", true, true, Then::Pasted},
        {"cut, pasted back into the plan", false, true, Then::PastedBack},
        {"written back, cut, pasted back into the plan", true, true, Then::PastedBack},
        {"cut, another program's change of the task merged back in", false, true, Then::TheirChangeMerged},
        {"written back, deleted, another program's change of the task merged back in", true, false,
         Then::TheirChangeMerged},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TwoFiles files;
        const std::string edit = std::string("nu edited, ") + c.name;
        ASSERT_NO_FATAL_FAILURE(
            EmptyTheBinBeforeThePlansSave("emptiedbeforesave" + std::to_string(n++), edit, c.written, c.cut, files));

        bool named = false;
        if (c.then == Then::Pasted || c.then == Then::PastedBack) {
            // The cut still on the pad: its paste is the task the user moved
            // (also where it stands in the plan under the id the plan on disk
            // holds it with).
            CTask* into = c.then == Then::Pasted ? files.other : files.plan;
            ASSERT_NO_FATAL_FAILURE(
                PasteInto(into->FindChildByName(c.then == Then::Pasted ? L"受付" : L"仕事")));
            CTask* pasted = FindNamedIn(into, L"nu");
            ASSERT_NE(pasted, nullptr);
            EXPECT_EQ(HolderOf(edit, named), pasted);
            // (Written back before the cut, the paste holds the edit itself.)
            EXPECT_EQ(Offers(pasted), !c.written) << "the paste of the cut and its edit";
            EXPECT_EQ(HandedOut(pasted), edit);
            EndProgram();
            continue;
        }
        if (c.then == Then::TheirChangeMerged) {
            // Another program changes the task and saves; this program's
            // save of the plan keeps that change over the cut or deletion:
            // the task is back, and offers the edit.
            CTask* back = TheirChangeMergedIntoPlan(files, L"nu");
            ASSERT_NE(back, nullptr) << "the merge kept the other program's change";
            ASSERT_EQ(back->comment, L"changed by another program");
            EXPECT_EQ(HolderOf(edit, named), back);
            EXPECT_FALSE(named);
            EXPECT_TRUE(Offers(back));
            EXPECT_EQ(HandedOut(back), edit);
            EndProgram();
            continue;
        }
        if (c.then == Then::Saved) {
            ASSERT_TRUE(doc_->SaveDocument(files.plan, L""));
            EXPECT_EQ(HolderOf(edit, named), nullptr);
            EXPECT_TRUE(named) << "the save of the plan without the task names no edit";
            EndProgram();
            continue;
        }
        if (c.then == Then::DeclinedAndOpened) {
            ASSERT_NO_FATAL_FAILURE(CloseDeclined(files.plan));
        } else {
            Restart();
            doc_->LoadRecycler();
        }
        ASSERT_TRUE(doc_->OnOpenDocument(files.plan_path));
        CTask* task = FindNamedIn(doc_->FindFileByPath(files.plan_path), L"nu");
        ASSERT_NE(task, nullptr);
        EXPECT_EQ(HolderOf(edit, named), task);
        EXPECT_FALSE(named);
        EXPECT_TRUE(Offers(task)) << "the plan's task offers no edit";
        EXPECT_EQ(HandedOut(task), edit);
        EndProgram();
    }
}

// A task's attachment edited, the task cut and pasted into the other file,
// the paste undone (the task back in the bin), the bin emptied (the plan on
// disk still holds the task: the edit waits for the plan), then the paste
// redone: the paste offers the edit again, and the plan's save without the
// task names nothing. Written back before the cut, the paste holds it.
TEST_F(WorkingCopyRegisterTest, AnEditOfAPasteUndoneBeforeTheBinIsEmptiedComesBackWithItsRedo)
{
    for (const bool written : {false, true}) {
        SCOPED_TRACE(written ? "written back before the cut" : "not written back");
        StartAfresh();
        TwoFiles files;
        const std::string edit = std::string("xi edited, its paste undone and redone") + (written ? ", written" : "");
        ASSERT_NO_FATAL_FAILURE(OpenPlanAndOther(written ? "redonewritten" : "redone", L"xi", "xi.txt",
                                                 "xi as attached", files));
        doc_->LoadRecycler();
        HandOutAndEdit(files.task, edit);
        if (written) {
            ASSERT_EQ(WriteBack(files.task), edit);
        }
        ASSERT_NO_FATAL_FAILURE(Cut(files.task));
        ASSERT_NO_FATAL_FAILURE(PasteInto(files.other->FindChildByName(L"受付")));
        ASSERT_NE(FindNamedIn(files.other, L"xi"), nullptr);
        doc_->Undo();
        ASSERT_EQ(FindNamedIn(files.other, L"xi"), nullptr) << "the paste undone";
        ASSERT_TRUE(doc_->EmptyRecycler());
        doc_->Redo();
        CTask* again = FindNamedIn(files.other, L"xi");
        ASSERT_NE(again, nullptr) << "the redo pasted it again";
        EXPECT_EQ(Offers(again), !written);
        EXPECT_EQ(HandedOut(again), edit);
        bool named = false;
        ASSERT_TRUE(doc_->SaveDocument(files.plan, L""));
        EXPECT_EQ(HolderOf(edit, named), again);
        EXPECT_FALSE(named) << "the paste holds the edit";
        EndProgram();
    }
}

// The same write-back, the task cut into the bin then dragged out into the
// other file (the plan not opened) after the plan's changes were declined
// at its close or at the end, after a kill, or after the task was pasted
// into the other file and both files' changes declined at the end: the
// task holds the copy's bytes, stored anew in the other file. Nothing is
// offered and nothing asked, at that file's close nor at the end while the
// task lies in the bin, and no newer version is told of.
TEST_F(WorkingCopyRegisterTest, ATaskDraggedOutOfTheBinWithAnUnsavedWriteBackHoldsNoEdit)
{
    const std::string bytes = "lambda as attached";
    enum Ending { ClosedDeclined, EndDeclined, Killed, PastedEndDeclined };
    struct Case {
        const char* what;
        Ending ending;
        bool binSaved; // the bin saved after the cut, else at the end only
    };
    const Case cases[] = {
        {"the plan closed, its changes declined", ClosedDeclined, true},
        {"終了, the plan's changes declined, the next start", EndDeclined, true},
        {"終了 (the bin saved then), the plan's changes declined, the next start", EndDeclined, false},
        {"killed, the next start", Killed, true},
        {"pasted into the other file, 終了 with both files' changes declined, the next start", PastedEndDeclined,
         true},
        {"pasted into the other file, 終了 (the bin saved then) with both files' changes declined, the next start",
         PastedEndDeclined, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        const std::wstring name = L"lambda" + std::to_wstring(n);
        TwoFiles files;
        ASSERT_NO_FATAL_FAILURE(OpenPlanAndOther("dragout" + std::to_string(n), name, "lambda.txt", bytes, files));
        doc_->LoadRecycler();
        const std::string edit = "lambda edited " + std::to_string(n);
        HandOutAndEdit(files.task, edit);
        ASSERT_EQ(WriteBack(files.task), edit);
        ASSERT_NO_FATAL_FAILURE(Cut(files.task));
        if (c.binSaved) {
            ASSERT_TRUE(doc_->SaveRecycler()); // the bin on disk holds the task cut
        }
        if (c.ending == PastedEndDeclined) {
            ASSERT_NO_FATAL_FAILURE(PasteInto(files.other->FindChildByName(L"受付")));
        }

        const auto end = [&] {
            host_.boxes.clear();
            host_.answers.clear();
            host_.answer = MsgAnswer::No;
            ASSERT_TRUE(doc_->CanCloseFrame());
            doc_->PreCloseFrame();
            EndProgram();
            host_.answer = MsgAnswer::Ok;
            // The files' own questions aside.
            for (const auto& box : host_.boxes)
                EXPECT_EQ(box.text.find(L"開いて編集"), std::wstring::npos)
                    << "the end asks about a copy of bytes its task holds";
        };
        if (c.ending == ClosedDeclined) {
            ASSERT_NO_FATAL_FAILURE(CloseDeclined(files.plan));
        } else {
            if (c.ending != Killed) {
                ASSERT_NO_FATAL_FAILURE(end());
            }
            Restart();
            doc_->LoadRecycler();
            ASSERT_TRUE(doc_->OnOpenDocument(files.other_path));
        }
        // The end of this run would ask about no copy.
        EXPECT_TRUE(doc_->working_copies.Changed(nullptr).empty()) << "the bin's task offers the bytes it holds";
        CTask* other = doc_->FindFileByPath(files.other_path);
        ASSERT_NE(other, nullptr);
        CTask* into = other->FindChildByName(L"受付");
        CTask* inBin = FindNamedIn(doc_->GetRecycler(), name);
        ASSERT_NE(inBin, nullptr);
        doc_->current_file = other;
        ASSERT_TRUE(doc_->MoveTask(into, 0, inBin));
        doc_->CommitTaskChange();
        ASSERT_FALSE(doc_->IsInRecycler(inBin));
        ASSERT_EQ(inBin->attachments.size(), 1u);
        EXPECT_EQ(testsupport::ReadFile(StoredPath(inBin, 0)), edit) << "the task holds the write-back";
        const WorkingCopyRegister::Copy* copy = doc_->working_copies.Find(inBin, inBin->attachments[0]);
        if (copy != nullptr) {
            EXPECT_FALSE(doc_->working_copies.IsBehind(*copy)) << "the user's own bytes taken for another's version";
        }
        EXPECT_FALSE(Offers(inBin)) << "the task offers the bytes it holds";
        EXPECT_EQ(HandedOut(inBin), edit);
        host_.boxes.clear();
        host_.answers = {MsgAnswer::Cancel};
        host_.answer = MsgAnswer::Cancel;
        EXPECT_TRUE(doc_->AskChangedWorkingCopies(other));
        host_.answer = MsgAnswer::Ok;
        host_.answers.clear();
        EXPECT_TRUE(host_.boxes.empty()) << "the close asks about bytes the task holds";
        Restart();
    }
}

// An edit of a task cut (its file saved without it) and pasted into another
// file, written back there (はい) and that file's changes then declined, at
// its close or at the program's end: the pasted task never reached a disk,
// and the task the cut left in the bin, which the bin on disk holds, takes
// the edit back. The next start offers it there, and names nothing.
TEST_F(WorkingCopyRegisterTest, AnEditOfACutTaskWhosePasteIsDeclinedStaysWithTheBinsTask)
{
    const std::string bytes = "zeta as attached";
    enum Ending { Close, Exit };
    struct Case {
        const char* what;
        Ending ending;
    };
    const Case cases[] = {
        {"the paste's file closed, its changes declined, then 終了", Close},
        {"終了, the paste's file's changes declined", Exit},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        const std::wstring name = L"zeta" + std::to_wstring(n);
        TwoFiles files;
        ASSERT_NO_FATAL_FAILURE(OpenPlanAndOther("declined" + std::to_string(n), name, "zeta.txt", bytes, files));
        const std::string edit = std::string("zeta edited, then ") + c.what;
        HandOutAndEdit(files.task, edit);
        ASSERT_NO_FATAL_FAILURE(Cut(files.task));
        CTask* into = files.other->FindChildByName(L"受付");
        ASSERT_NO_FATAL_FAILURE(PasteInto(into));
        ASSERT_NE(into->FindChildByName(name), nullptr);
        ASSERT_TRUE(doc_->SaveDocument(files.plan, L""));

        // はい to the copies (written back into the pasted task), いいえ to
        // the other file's changes; at the end after the close, はい to the
        // copies again (an edit in the bin is not written back).
        host_.answer = MsgAnswer::No;
        if (c.ending == Close) {
            host_.answers = {MsgAnswer::Yes};
            ASSERT_TRUE(doc_->AskChangedWorkingCopies(files.other));
            ASSERT_EQ(doc_->AskSaveModified(files.other, {}), CVornDoc::ModifiedAnswer::kAnswered);
            doc_->Init();
            ASSERT_TRUE(doc_->RemoveFileNode(files.other));
        }
        host_.answers = {MsgAnswer::Yes};
        ASSERT_TRUE(doc_->CanCloseFrame());
        doc_->PreCloseFrame();
        EndProgram();
        host_.answer = MsgAnswer::Ok;
        Restart();
        ASSERT_TRUE(doc_->OnOpenDocument(files.plan_path));
        ASSERT_TRUE(doc_->OnOpenDocument(files.other_path));

        CTask* inBin = FindNamedIn(doc_->GetRecycler(), name);
        ASSERT_NE(inBin, nullptr);
        EXPECT_EQ(FindNamedIn(doc_->FindFileByPath(files.other_path), name), nullptr);
        EXPECT_TRUE(doc_->working_copies.TakeUnreachable().empty()) << "the edit lost its task";
        ASSERT_EQ(inBin->attachments.size(), 1u);
        const WorkingCopyRegister::Copy* copy = doc_->working_copies.Find(inBin, inBin->attachments[0]);
        ASSERT_NE(copy, nullptr) << "the bin's task offers no edit";
        EXPECT_TRUE(doc_->working_copies.Differs(*copy));
        EXPECT_EQ(testsupport::ReadFile(NativePath(doc_->working_copies.PathOf(*copy))), edit);
    }
}

// An edit of a task cut and pasted into another file, written back there
// (編集ファイル更新, or はい at that file's close), while the task the cut
// left in the bin is restored into a third file (its attachment stored there
// anew): the paste's file closed with its changes declined, the restored
// task takes the edit back at once. It offers it and hands out the edited
// copy, and no second copy of the attachment is made.
TEST_F(WorkingCopyRegisterTest, AnEditOfACutTaskGoesToItsOriginalRestoredIntoAThirdFileWhenThePasteIsDeclined)
{
    const std::string bytes = "eta as attached";
    struct Case {
        const char* what;
        bool writtenBefore; // 編集ファイル更新 on the paste before the restore
    };
    const Case cases[] = {
        {"written back into the paste before the restore", true},
        {"written back at the paste's close (はい)", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        const std::wstring name = L"eta" + std::to_wstring(n);
        const std::string folder = "restored" + std::to_string(n);
        TwoFiles files;
        ASSERT_NO_FATAL_FAILURE(OpenPlanAndOther(folder, name, "eta.txt", bytes, files));
        doc_->LoadRecycler();
        CTask* thirdTask = nullptr;
        CTask* third = AddSavedFile(folder + "/third", thirdTask, L"受取");
        thirdTask->folder = true;
        ASSERT_TRUE(doc_->SaveDocument(third, L""));
        const std::string edit = std::string("eta edited, then ") + c.what;
        HandOutAndEdit(files.task, edit);
        ASSERT_NO_FATAL_FAILURE(Cut(files.task));
        CTask* into = files.other->FindChildByName(L"受付");
        ASSERT_NO_FATAL_FAILURE(PasteInto(into));
        CTask* pasted = into->FindChildByName(name);
        ASSERT_NE(pasted, nullptr);
        if (c.writtenBefore) {
            ASSERT_EQ(WriteBack(pasted), edit);
        }
        CTask* original = FindNamedIn(doc_->GetRecycler(), name);
        ASSERT_NE(original, nullptr);
        ASSERT_TRUE(doc_->MoveTask(thirdTask, 0, original));
        doc_->CommitTaskChange();
        CTask* restored = FindNamedIn(third, name);
        ASSERT_NE(restored, nullptr);
        ASSERT_EQ(restored->attachments.size(), 1u);
        EXPECT_EQ(testsupport::ReadFile(StoredPath(restored, 0)), bytes);

        std::deque<MsgAnswer> copies;
        if (!c.writtenBefore)
            copies.push_back(MsgAnswer::Yes);
        ASSERT_NO_FATAL_FAILURE(CloseDeclined(files.other, copies));

        int edits = 0;
        for (const auto& record : doc_->working_copies.Copies())
            if (testsupport::ReadFile(NativePath(doc_->working_copies.PathOf(*record))) == edit) {
                ++edits;
                EXPECT_EQ(doc_->working_copies.TaskOf(*record), restored);
            }
        EXPECT_EQ(edits, 1);
        const WorkingCopyRegister::Copy* copy = doc_->working_copies.Find(restored, restored->attachments[0]);
        EXPECT_NE(copy, nullptr) << "the restored task offers no edit";
        EXPECT_TRUE(copy != nullptr && doc_->working_copies.Differs(*copy));
        EXPECT_TRUE(Offers(restored));
        EXPECT_EQ(HandedOut(restored), edit);
        const auto& records = doc_->working_copies.Copies();
        EXPECT_EQ(std::count_if(records.begin(), records.end(),
                                [&](const auto& record) { return doc_->working_copies.TaskOf(*record) == restored; }),
                  1)
            << "a second copy of the attachment was made";
        EXPECT_TRUE(doc_->working_copies.TakeUnreachable().empty()) << "the edit lost its task";
    }
}

// A task cut from the plan and pasted into another file (or dragged there,
// also out of the bin it was deleted into), the plan then closed with its
// changes declined and opened again: the plan on disk holds the task as it
// was. Closing the other file, its edit written back there and that file's
// changes declined, leaves the edit with the plan's task (the one the user
// works on), not with the task the cut left in the bin nor with none.
TEST_F(WorkingCopyRegisterTest, AnEditOfATaskMovedIntoAFileWhoseChangesGoComesBackToTheOpenFileThatHoldsIt)
{
    enum class Move { CutPaste, Drag, DragFromBin };
    for (Move move : {Move::CutPaste, Move::Drag, Move::DragFromBin}) {
        const int n = static_cast<int>(move);
        SCOPED_TRACE(n);
        const std::string bytes = "eta as attached";
        const std::wstring name = L"eta";
        TwoFiles files;
        ASSERT_NO_FATAL_FAILURE(OpenPlanAndOther("reopened" + std::to_string(n), name, "eta.txt", bytes, files));
        const std::string edit = "eta edited, moved, its plan opened again " + std::to_string(n);
        HandOutAndEdit(files.task, edit);
        CTask* into = files.other->FindChildByName(L"受付");
        if (move == Move::CutPaste) {
            ASSERT_NO_FATAL_FAILURE(Cut(files.task));
            ASSERT_NO_FATAL_FAILURE(PasteInto(into));
        } else {
            if (move == Move::DragFromBin) {
                Select(files.task);
                ASSERT_TRUE(doc_->MoveSelectionToRecycler());
                doc_->CommitTaskChange();
            }
            ASSERT_TRUE(doc_->MoveTask(into, 0, files.task));
            doc_->CommitTaskChange();
        }
        ASSERT_NE(into->FindChildByName(name), nullptr);

        // いいえ to the plan's changes (its copies hold no edit now).
        ASSERT_NO_FATAL_FAILURE(CloseDeclined(files.plan));
        ASSERT_TRUE(doc_->OnOpenDocument(files.plan_path));
        CTask* plan = doc_->FindFileByPath(files.plan_path);
        ASSERT_NE(plan, nullptr);
        CTask* inPlan = FindNamedIn(plan, name);
        ASSERT_NE(inPlan, nullptr);

        // はい to the copies (written back into the pasted task), いいえ to
        // the other file's changes.
        ASSERT_NO_FATAL_FAILURE(CloseDeclined(files.other, {MsgAnswer::Yes}));

        const CTask* holder = nullptr;
        int edits = 0;
        for (const auto& record : doc_->working_copies.Copies())
            if (testsupport::ReadFile(NativePath(doc_->working_copies.PathOf(*record))) == edit) {
                ++edits;
                holder = doc_->working_copies.TaskOf(*record);
            }
        EXPECT_EQ(edits, 1);
        EXPECT_EQ(holder, inPlan) << "the edit is not the plan's task's";
        EXPECT_TRUE(Offers(inPlan));
        EXPECT_EQ(HandedOut(inPlan), edit);
        EXPECT_TRUE(doc_->working_copies.TakeUnreachable().empty()) << "the edit lost its task";
    }
}

// The same close gives the edit to no task the user did not leave it on:
// - the task went on from the other file (saved there) into a third one
//   whose close follows: the other file, the newest on disk to hold it, is
//   the place it waits for, not the plan opened again;
// - the plan was saved as another file after the cut: the old plan opened
//   again has no claim to it (the bin's task keeps it);
// - the user opened the attachment of the plan's task again meanwhile:
//   that task keeps the copy the user has open, the bin's the other;
// - the user took the attachment off the plan's task opened again: that
//   task holds nothing the edit could be written back into.
TEST_F(WorkingCopyRegisterTest, AnEditOfACutTaskWhosePasteGoesStaysOffTasksItWasNotLeftOn)
{
    enum class Story { ThirdFile, SavedAs, OpenedAgain, Detached };
    for (Story story : {Story::ThirdFile, Story::SavedAs, Story::OpenedAgain, Story::Detached}) {
        const int n = static_cast<int>(story);
        SCOPED_TRACE(n);
        const std::string bytes = "theta as attached";
        const std::wstring name = L"theta";
        const std::string folder = "left" + std::to_string(n);
        TwoFiles files;
        ASSERT_NO_FATAL_FAILURE(OpenPlanAndOther(folder, name, "theta.txt", bytes, files));
        const std::string edit = "theta edited, then cut " + folder;
        HandOutAndEdit(files.task, edit);
        ASSERT_NO_FATAL_FAILURE(Cut(files.task));
        ASSERT_NO_FATAL_FAILURE(PasteInto(files.other->FindChildByName(L"受付")));
        CTask* closing = files.other;
        GUID otherId{};
        if (story == Story::ThirdFile) {
            ASSERT_TRUE(doc_->SaveDocument(files.other, L""));
            CTask* inOther = FindNamedIn(files.other, name);
            ASSERT_NE(inOther, nullptr);
            otherId = inOther->id;
            CTask* into = nullptr;
            closing = AddSavedFile(folder + "/third", into, L"受付R");
            into->folder = true;
            ASSERT_TRUE(doc_->SaveDocument(closing, L""));
            ASSERT_NO_FATAL_FAILURE(Cut(inOther));
            ASSERT_NO_FATAL_FAILURE(PasteInto(into));
        }
        if (story == Story::SavedAs) {
            doc_->save_as_active = true;
            ASSERT_TRUE(doc_->SaveDocument(files.plan, WidePath(dir_.file(folder + "/saved-as.xhc5"))));
            doc_->save_as_active = false;
        } else {
            ASSERT_NO_FATAL_FAILURE(CloseDeclined(files.plan));
        }
        ASSERT_TRUE(doc_->OnOpenDocument(files.plan_path));
        CTask* inPlan = FindNamedIn(doc_->FindFileByPath(files.plan_path), name);
        ASSERT_NE(inPlan, nullptr);
        const std::string own = "theta opened again in the plan " + folder;
        if (story == Story::OpenedAgain)
            HandOutAndEdit(inPlan, own);
        if (story == Story::Detached) {
            Select(inPlan);
            doc_->NoteTaskChange(inPlan);
            ASSERT_TRUE(inPlan->RemoveAttachmentById(inPlan->attachments[0].id));
            inPlan->SetDirty();
            ASSERT_TRUE(doc_->CommitTaskChange());
        }
        ASSERT_NO_FATAL_FAILURE(CloseDeclined(closing, {MsgAnswer::Yes}));

        int edits = 0;
        int onPlan = 0;
        for (const auto& record : doc_->working_copies.Copies()) {
            edits += testsupport::ReadFile(NativePath(doc_->working_copies.PathOf(*record))) == edit;
            onPlan += doc_->working_copies.TaskOf(*record) == inPlan;
        }
        EXPECT_EQ(edits, 1) << "the edit is gone";
        EXPECT_EQ(HandedOut(inPlan), story == Story::OpenedAgain ? own
                                     : story == Story::Detached  ? "<none>"
                                                                 : bytes);
        EXPECT_EQ(onPlan, story == Story::OpenedAgain ? 1 : 0);
        if (story == Story::ThirdFile) {
            ASSERT_NO_FATAL_FAILURE(CloseDeclined(files.other));
            ASSERT_TRUE(doc_->OnOpenDocument(files.other_path));
            CTask* again = doc_->FindFileByPath(files.other_path)->FindChildById(otherId, -1);
            ASSERT_NE(again, nullptr);
            EXPECT_EQ(HandedOut(again), edit) << "the file it waits for does not offer it";
        }
    }
}

// The cut's edit left with the bin's task while the user opened the
// attachment of the plan's task again: when the plan's task is found anew
// (the plan opened again, a start after a kill or after the end), it
// keeps the copy the user opened, whatever order the records are read in;
// the cut's edit stays with the bin's task or is named, never lost.
TEST_F(WorkingCopyRegisterTest, ACopyOpenedAgainKeepsItsTaskWhenTheCutsEditWaitsThereToo)
{
    for (Ending ending : {Ending::Reopened, Ending::Killed, Ending::Ended}) {
        const int n = static_cast<int>(ending);
        SCOPED_TRACE(n);
        const std::wstring name = L"iota";
        TwoFiles files;
        std::string edit;
        std::string own;
        CTask* inPlan = nullptr;
        ASSERT_NO_FATAL_FAILURE(CutEditBesideOwnCopy("again" + std::to_string(n), name, files, edit, own, inPlan));
        ASSERT_EQ(HandedOut(inPlan), own);

        // (Closed: はい to the copy, kept.)
        ASSERT_NO_FATAL_FAILURE(EndRun(ending, doc_->FindFileByPath(files.plan_path), {MsgAnswer::Yes}));
        ASSERT_TRUE(doc_->OnOpenDocument(files.plan_path));
        CTask* again = FindNamedIn(doc_->FindFileByPath(files.plan_path), name);
        ASSERT_NE(again, nullptr);

        int onTask = 0;
        int edits = 0;
        for (const auto& record : doc_->working_copies.Copies()) {
            onTask += doc_->working_copies.TaskOf(*record) == again;
            edits += testsupport::ReadFile(NativePath(doc_->working_copies.PathOf(*record))) == edit;
        }
        bool named = false;
        const CTask* holder = HolderOf(edit, named);
        EXPECT_EQ(onTask, 1) << "two records of one attachment on one task";
        EXPECT_EQ(HandedOut(again), own) << "the copy the user opened is not handed out";
        EXPECT_EQ(edits, 1) << "the cut's edit is gone";
        EXPECT_TRUE(named || (holder != nullptr && doc_->IsInRecycler(holder)))
            << "the cut's edit is neither the bin's task's nor named";
    }
}

// The same story, the copy the user opened again on the plan's task then
// written back and the plan saved: the plan holds the user's own version.
// Opened again after a close, a kill or the end, the plan's task hands out
// that version and offers nothing: the cut's older edit never comes back
// to it (to be written over the user's version), it stays the bin's task's.
TEST_F(WorkingCopyRegisterTest, TheCutsEditNeverComesBackOverTheUsersOwnSavedVersion)
{
    for (Ending ending : {Ending::Reopened, Ending::Killed, Ending::Ended}) {
        const int n = static_cast<int>(ending);
        SCOPED_TRACE(n);
        const std::wstring name = L"iota";
        TwoFiles files;
        std::string edit;
        std::string own;
        CTask* inPlan = nullptr;
        ASSERT_NO_FATAL_FAILURE(CutEditBesideOwnCopy("ownsaved" + std::to_string(n), name, files, edit, own, inPlan));
        CTask* plan = doc_->FindFileByPath(files.plan_path);
        doc_->current_file = plan;
        ASSERT_EQ(WriteBack(inPlan), own);
        ASSERT_TRUE(doc_->SaveDocument(plan, L""));

        // (Ended: the bin's edit kept.)
        ASSERT_NO_FATAL_FAILURE(EndRun(ending, plan));
        ASSERT_TRUE(doc_->OnOpenDocument(files.plan_path));
        CTask* again = FindNamedIn(doc_->FindFileByPath(files.plan_path), name);
        ASSERT_NE(again, nullptr);
        ASSERT_EQ(again->attachments.size(), 1u);
        EXPECT_EQ(testsupport::ReadFile(StoredPath(again, 0)), own) << "the plan holds the user's own version";
        bool named = false;
        const CTask* holder = HolderOf(edit, named);
        EXPECT_NE(holder, again) << "the cut's edit offered over the user's own version";
        EXPECT_FALSE(Offers(again));
        EXPECT_EQ(HandedOut(again), own);
        EXPECT_TRUE(named || (holder != nullptr && doc_->IsInRecycler(holder)))
            << "the cut's edit is neither the bin's task's nor named";
    }
}

// A task moved into another file, its edit written back there and that
// file's changes then declined at its close, is in no open file; the file
// it came from, saved without it, was the last on disk to hold it. The
// edit is named then, in this run and, left for later, at the next start;
// the working copy keeps it meanwhile.
TEST_F(WorkingCopyRegisterTest, AnEditIsNamedOnceTheLastFileThatHeldItsTaskIsSavedWithoutIt)
{
    const std::string bytes = "zeta as attached";
    const std::string edit = "zeta edited, then moved away";
    TwoFiles files;
    ASSERT_NO_FATAL_FAILURE(OpenPlanAndOther("moved", L"zeta", "zeta.txt", bytes, files));
    const std::string copy = HandOutAndEdit(files.task, edit);
    CTask* into = files.other->FindChildByName(L"受付");
    ASSERT_NE(into, nullptr);
    ASSERT_TRUE(doc_->MoveTask(into, 0, files.task));
    doc_->CommitTaskChange();
    ASSERT_TRUE(Offers(files.task));
    // はい to the copies, いいえ to the file: the edit is the copy's again, and
    // the task goes with the file's changes.
    host_.answers = {MsgAnswer::Yes};
    host_.answer = MsgAnswer::No;
    ASSERT_TRUE(doc_->AskChangedWorkingCopies(files.other));
    ASSERT_EQ(doc_->AskSaveModified(files.other, {}), CVornDoc::ModifiedAnswer::kAnswered);
    host_.answer = MsgAnswer::Ok;
    doc_->Init();
    ASSERT_TRUE(doc_->RemoveFileNode(files.other));
    EXPECT_FALSE(doc_->working_copies.HasUnreachable()) << "the plan on disk holds the task still";

    ASSERT_TRUE(doc_->SaveDocument(files.plan, L""));
    EXPECT_TRUE(doc_->working_copies.HasUnreachable());
    host_.boxes.clear();
    host_.answers = {MsgAnswer::Cancel};
    doc_->TellUnreachableWorkingCopies();
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_NE(host_.boxes[0].text.find(L"zeta.txt"), std::wstring::npos) << Utf8FromWide(host_.boxes[0].text);
    EXPECT_EQ(testsupport::ReadFile(copy), edit);

    // The next start, the plan alone open.
    EndProgram();
    Restart();
    ASSERT_TRUE(doc_->OnOpenDocument(files.plan_path));
    EXPECT_TRUE(doc_->working_copies.HasUnreachable());
    EXPECT_EQ(testsupport::ReadFile(copy), edit);
}

// A task cut (its working copy edited) and pasted into another file, the
// bin then emptied and the paste undone: the save of the file it was cut
// from finds the edit without a task. A task that takes it back (the
// paste redone, the task cut pasted once more, into either file) holds
// the edit: the question about edits without a task never names it (いいえ
// would discard it), whether it named it before the task came back
// (キャンセル) or not, in this run or at the next start, and the task
// offers the edit then, also when a file (another, or the plan itself)
// closed before it came back. Should a step undone take that task out again,
// the next save names the edit once more, and so does the next start.
TEST_F(WorkingCopyRegisterTest, AnEditATaskTakesBackAfterASaveFoundItWithoutOneIsThatTasks)
{
    const std::string bytes = "eta as attached";
    enum Back { Redone, PastedIntoPlan, PastedIntoOther };
    // A file closed after the save, before the task comes back.
    enum Closed { NoneClosed, ThirdClosed, PlanClosed };
    struct Case {
        const char* what;
        Back back;
        bool asked;             // the question came (キャンセル) before the task came back
        bool undone = false;    // the step that brought it back is undone
        Closed closed = NoneClosed;
        bool otherSaved = true; // the other file saved before the plan
    };
    const Case cases[] = {
        {"the paste redone", Redone, false},
        {"the paste redone, named before", Redone, true},
        {"pasted again into the plan", PastedIntoPlan, false},
        {"pasted again into the plan, named before", PastedIntoPlan, true},
        {"pasted again into the other file", PastedIntoOther, false},
        {"pasted again into the other file, named before", PastedIntoOther, true},
        {"the paste redone, then undone again", Redone, true, true},
        {"pasted again into the plan, that paste undone", PastedIntoPlan, false, true},
        {"a third file closed, pasted again into the other file", PastedIntoOther, false, false, ThirdClosed},
        {"a third file closed, pasted again into the plan, named before", PastedIntoPlan, true, false, ThirdClosed},
        {"a third file closed, pasted again into the plan, that paste undone", PastedIntoPlan, false, true,
         ThirdClosed},
        {"the plan closed, pasted again into the other file", PastedIntoOther, false, false, PlanClosed},
        {"the plan closed, pasted again into the other file, named before", PastedIntoOther, true, false,
         PlanClosed},
        {"the plan saved alone, a third file closed, pasted again into the other file", PastedIntoOther, false,
         false, ThirdClosed, false},
        {"the plan saved alone, a third file closed, pasted again into the plan, named before", PastedIntoPlan,
         true, false, ThirdClosed, false},
        {"the plan saved alone and closed, pasted again into the other file", PastedIntoOther, false, false,
         PlanClosed, false},
    };
    const auto paste = [this](CTask* into) {
        Select(into);
        doc_->NoteTaskChange(into);
        ASSERT_TRUE(doc_->Paste());
        doc_->CommitTaskChange();
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        const std::wstring name = L"eta" + std::to_wstring(n);
        TwoFiles files;
        ASSERT_NO_FATAL_FAILURE(OpenPlanAndOther("taken" + std::to_string(n), name, "eta.txt", bytes, files));
        CTask* thirdTask = nullptr;
        CTask* third = AddSavedFile("taken" + std::to_string(n) + "/third", thirdTask, L"雑務");
        ASSERT_TRUE(doc_->SaveDocument(third, L""));
        const std::string edit = std::string("eta edited, then ") + c.what;
        const std::string copy = HandOutAndEdit(files.task, edit);
        Select(files.task);
        ASSERT_TRUE(doc_->Copy());
        ASSERT_TRUE(doc_->MoveSelectionToRecycler());
        doc_->CommitTaskChange();
        CTask* reception = files.other->FindChildByName(L"受付");
        ASSERT_NO_FATAL_FAILURE(paste(reception));
        ASSERT_NE(reception->FindChildByName(name), nullptr);
        EXPECT_TRUE(doc_->working_copies.EditsBelow(doc_->GetRecycler()).empty()) << "the pasted task holds it";
        ASSERT_TRUE(doc_->EmptyRecycler());
        ASSERT_TRUE(doc_->Undo());
        ASSERT_EQ(reception->FindChildByName(name), nullptr) << "the paste undone";
        if (c.otherSaved) {
            ASSERT_TRUE(doc_->SaveDocument(files.other, L""));
        }
        ASSERT_TRUE(doc_->SaveDocument(files.plan, L""));
        ASSERT_TRUE(doc_->working_copies.HasUnreachable()) << "no task holds the edit now";
        host_.boxes.clear();
        if (c.asked) {
            host_.answers = {MsgAnswer::Cancel};
            doc_->TellUnreachableWorkingCopies();
            ASSERT_EQ(host_.boxes.size(), 1u);
        }
        if (c.closed != NoneClosed) {
            CTask* closing = c.closed == ThirdClosed ? third : files.plan;
            host_.answer = MsgAnswer::Yes;
            ASSERT_TRUE(doc_->AskChangedWorkingCopies(closing));
            ASSERT_EQ(doc_->AskSaveModified(closing, {}), CVornDoc::ModifiedAnswer::kAnswered);
            host_.answer = MsgAnswer::Ok;
            ASSERT_TRUE(doc_->RemoveFileNode(closing));
            if (c.closed == PlanClosed)
                files.plan = nullptr;
        }
        CTask* into = c.back == PastedIntoPlan ? files.plan->FindChildByName(L"仕事") : reception;
        ASSERT_NE(into, nullptr);
        if (c.back == Redone) {
            ASSERT_TRUE(doc_->Redo());
        } else {
            ASSERT_NO_FATAL_FAILURE(paste(into));
        }
        CTask* holder = into->FindChildByName(name);
        ASSERT_NE(holder, nullptr);
        host_.boxes.clear();
        host_.answers = {MsgAnswer::No};
        doc_->TellUnreachableWorkingCopies();
        EXPECT_TRUE(host_.boxes.empty()) << "a task holds the edit";
        EXPECT_EQ(testsupport::Exists(copy) ? testsupport::ReadFile(copy) : "<none>", edit);
        EXPECT_TRUE(Offers(holder));
        EXPECT_EQ(HandedOut(holder), edit);
        if (c.undone) {
            ASSERT_TRUE(doc_->Undo());
            ASSERT_EQ(into->FindChildByName(name), nullptr);
            if (files.plan != nullptr) {
                ASSERT_TRUE(doc_->SaveDocument(files.plan, L""));
            }
            ASSERT_TRUE(doc_->SaveDocument(files.other, L""));
            host_.boxes.clear();
            host_.answers = {MsgAnswer::Cancel};
            doc_->TellUnreachableWorkingCopies();
            ASSERT_EQ(host_.boxes.size(), 1u) << "no task holds the edit again";
            EXPECT_NE(host_.boxes[0].text.find(L"eta.txt"), std::wstring::npos) << Utf8FromWide(host_.boxes[0].text);
            EndProgram();
            Restart();
            EXPECT_TRUE(doc_->working_copies.HasUnreachable()) << "named at the next start";
            EXPECT_EQ(testsupport::Exists(copy) ? testsupport::ReadFile(copy) : "<none>", edit);
            Restart();
            std::filesystem::remove_all(NativePath(folders::WorkingCopyFolder()));
            continue;
        }

        // Both files saved, the program ends with the edit left for later.
        const GUID id = holder->id;
        const std::wstring holderPath = Record(doc_->GetFileNode(holder)).path;
        if (files.plan != nullptr) {
            ASSERT_TRUE(doc_->SaveDocument(files.plan, L""));
        }
        ASSERT_TRUE(doc_->SaveDocument(files.other, L""));
        EndProgram();
        Restart();
        host_.boxes.clear();
        host_.answers = {MsgAnswer::No};
        doc_->TellUnreachableWorkingCopies();
        EXPECT_TRUE(host_.boxes.empty()) << "the next start names no edit";
        ASSERT_TRUE(doc_->OnOpenDocument(files.plan_path));
        ASSERT_TRUE(doc_->OnOpenDocument(files.other_path));
        EXPECT_FALSE(doc_->working_copies.HasUnreachable());
        CTask* file = doc_->FindFileByPath(holderPath);
        ASSERT_NE(file, nullptr);
        CTask* again = file->FindChildById(id, -1);
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(Offers(again));
        EXPECT_EQ(HandedOut(again), edit);
        EXPECT_EQ(testsupport::Exists(copy) ? testsupport::ReadFile(copy) : "<none>", edit);
        // Each case on its own.
        StartAfresh();
    }
}

// The same with the edit written back before the cut (the file not saved):
// once the paste is undone, no open file holds the write-back, and the save
// of the file the task was cut from names the copy as the edit it is, as
// it does one never written back. Pasted again, the task holds the
// write-back once more, and nothing names it.
TEST_F(WorkingCopyRegisterTest, AWriteBackAnUndoneTookOutOfEveryFileIsNamedAtTheSave)
{
    for (bool pastedAgain : {false, true}) {
        SCOPED_TRACE(pastedAgain ? "pasted again" : "left");
        StartAfresh();
        TwoFiles files;
        const std::string folder = pastedAgain ? "writtenaway1" : "writtenaway0";
        ASSERT_NO_FATAL_FAILURE(OpenPlanAndOther(folder, L"theta", "theta.txt", "theta as attached", files));
        const std::string edit = "theta edited and written back, " + folder;
        const std::string copy = HandOutAndEdit(files.task, edit);
        ASSERT_EQ(WriteBack(files.task), edit);
        ASSERT_NO_FATAL_FAILURE(Cut(files.task));
        ASSERT_TRUE(doc_->EmptyRecycler());
        CTask* reception = files.other->FindChildByName(L"受付");
        ASSERT_NO_FATAL_FAILURE(PasteInto(reception));
        ASSERT_NE(reception->FindChildByName(L"theta"), nullptr);
        ASSERT_TRUE(doc_->Undo());
        ASSERT_EQ(reception->FindChildByName(L"theta"), nullptr) << "the paste undone";
        ASSERT_TRUE(doc_->SaveDocument(files.plan, L""));
        EXPECT_TRUE(doc_->working_copies.HasUnreachable()) << "no task holds the write-back now";
        if (pastedAgain) {
            ASSERT_NO_FATAL_FAILURE(PasteInto(reception));
            CTask* holder = reception->FindChildByName(L"theta");
            ASSERT_NE(holder, nullptr);
            host_.boxes.clear();
            host_.answers = {MsgAnswer::No};
            doc_->TellUnreachableWorkingCopies();
            EXPECT_TRUE(host_.boxes.empty()) << "the pasted task holds the write-back";
            EXPECT_EQ(testsupport::ReadFile(StoredPath(holder, 0)), edit);
            EXPECT_EQ(HandedOut(holder), edit);
            continue;
        }
        const std::string target = dir_.file(folder + "/kept.txt");
        host_.boxes.clear();
        host_.answers = {MsgAnswer::Yes};
        host_.keep_paths = {WidePath(target)};
        doc_->TellUnreachableWorkingCopies();
        ASSERT_EQ(host_.boxes.size(), 1u);
        EXPECT_NE(host_.boxes[0].text.find(L"theta.txt"), std::wstring::npos) << Utf8FromWide(host_.boxes[0].text);
        EXPECT_EQ(testsupport::Exists(target) ? testsupport::ReadFile(target) : "<none>", edit);
    }
}

// A task cut and pasted into another file, which is saved (the plan it
// was cut from is not), then its attachment handed out and edited there
// and the paste deleted; the program ends with both files' changes
// declined, the bin written. Both files on disk hold the task: the plan
// the cut's original, the other file the paste the user edited. The next
// start's bin offers the edit until the other file opens, whose task takes
// it, in either order of the opens: never the plan's older original. Should
// the other file no longer give it back (gone from the disk, or saved by
// another program without the paste), the plan's task takes it, whichever
// file opens first, and nothing is named; so it does once the start has
// opened its files without the other one (another file now at its path,
// or its folder moved away and left empty).
TEST_F(WorkingCopyRegisterTest, ABinsEditGoesBackToTheNewestFileThatHoldsItsTask)
{
    enum Fate {
        Kept,
        Deleted,
        TakenOut,
        Replaced,
        MovedAway,
        OpenedLater,
        OpenedAfterAWriteBack,
        OpenedAfterAMove,
        OpenedAfterASave,
        OpenedAfterASaveAs,
        OpenedAfterAnEnd,
        OpenedAfterAKill,
        OtherAloneAfterAnEnd,
        EditedAgainAfterAWriteBack,
        EditedAgainAfterAWriteBackAndAnEnd
    };
    struct Case {
        const char* what;
        Fate fate;
        bool planFirst;
    };
    const Case cases[] = {
        {"the plan opened first", Kept, true},
        {"the other file opened first", Kept, false},
        {"the other file gone from the disk", Deleted, true},
        {"the paste taken out by another program, the plan opened first", TakenOut, true},
        {"the paste taken out by another program, the other file opened first", TakenOut, false},
        {"another file saved at the other file's path", Replaced, true},
        {"the other file's folder moved away, left empty", MovedAway, true},
        {"the other file left closed by the start, opened later", OpenedLater, true},
        {"the same, the edit written back into the plan's task first", OpenedAfterAWriteBack, true},
        {"the same, the plan's task dragged into a folder of its own first", OpenedAfterAMove, true},
        {"the same, the plan saved first", OpenedAfterASave, true},
        {"the same, the plan saved as another file first", OpenedAfterASaveAs, true},
        {"the same, the program ended and started again first", OpenedAfterAnEnd, true},
        {"the same, the program killed and started again first", OpenedAfterAKill, true},
        {"the same, the next start opening the other file before the plan", OpenedAfterAnEnd, false},
        {"the same after a kill, the next start opening the other file before the plan", OpenedAfterAKill, false},
        {"the same, the next start opening the other file alone", OtherAloneAfterAnEnd, false},
        {"the same, the edit written back into the plan's task, saved, and edited anew there",
         EditedAgainAfterAWriteBack, true},
        {"the same, the program ended and started again after that", EditedAgainAfterAWriteBackAndAnEnd, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartAfresh();
        const std::string folder = "newestheld" + std::to_string(n++);
        const std::string edit = "kappa edited on the paste, " + folder;
        TwoFiles files;
        ASSERT_NO_FATAL_FAILURE(OpenPlanAndOther(folder, L"kappa", "kappa.txt", "kappa as attached", files));
        doc_->LoadRecycler();
        const GUID original = files.task->id;
        ASSERT_NO_FATAL_FAILURE(Cut(files.task));
        CTask* reception = files.other->FindChildByName(L"受付");
        ASSERT_NO_FATAL_FAILURE(PasteInto(reception));
        CTask* pasted = reception->FindChildByName(L"kappa");
        ASSERT_NE(pasted, nullptr);
        const GUID pastedId = pasted->id;
        ASSERT_TRUE(doc_->SaveDocument(files.other, L""));
        HandOutAndEdit(pasted, edit);
        Select(pasted);
        ASSERT_TRUE(doc_->MoveSelectionToRecycler());
        doc_->CommitTaskChange();
        ASSERT_TRUE(doc_->SaveRecycler());
        EndProgram();
        const std::string otherFolder = dir_.file(folder + "/other");
        if (c.fate == Deleted)
            std::filesystem::remove(NativePath(files.other_path));
        if (c.fate == TakenOut) {
            ASSERT_NO_FATAL_FAILURE(TakeTaskOutOnDisk(files.other_path, pastedId, false));
        }
        if (c.fate == Replaced)
            std::filesystem::copy_file(NativePath(files.plan_path), NativePath(files.other_path),
                                       std::filesystem::copy_options::overwrite_existing);
        if (c.fate == MovedAway) {
            std::filesystem::rename(otherFolder, dir_.file(folder + "/moved"));
            std::filesystem::create_directories(otherFolder);
        }
        Restart();
        doc_->LoadRecycler();
        CTask* inPlan = nullptr;
        CTask* paste = nullptr;
        for (bool plan : {c.planFirst, !c.planFirst}) {
            if (plan) {
                inPlan = OpenedTask(files.plan_path, original);
                ASSERT_NE(inPlan, nullptr);
            } else if (c.fate == Kept || c.fate == TakenOut) {
                paste = OpenedTask(files.other_path, pastedId);
            }
        }
        // The start's pass once its files are open.
        host_.boxes.clear();
        host_.answers = {MsgAnswer::Cancel};
        doc_->TellUnreachableWorkingCopies();
        EXPECT_TRUE(host_.boxes.empty()) << "a task holds the edit";
        if (c.fate == OpenedLater || c.fate == OpenedAfterAWriteBack || c.fate == OpenedAfterAMove ||
            c.fate == OpenedAfterASave || c.fate == OpenedAfterASaveAs || c.fate == OpenedAfterAnEnd ||
            c.fate == OpenedAfterAKill || c.fate == OtherAloneAfterAnEnd || c.fate == EditedAgainAfterAWriteBack ||
            c.fate == EditedAgainAfterAWriteBackAndAnEnd) {
            ASSERT_TRUE(Offers(inPlan)) << "the older task holds the edit while the other file is closed";
            const std::string again = "kappa edited anew in the plan, " + folder;
            const bool editedAgain =
                c.fate == EditedAgainAfterAWriteBack || c.fate == EditedAgainAfterAWriteBackAndAnEnd;
            if (editedAgain) {
                // The user keeps the edit in the plan's task, saves it, and
                // edits the attachment there once more.
                EXPECT_EQ(WriteBack(inPlan), edit);
                ASSERT_TRUE(doc_->SaveDocument(doc_->FindFileByPath(files.plan_path), L""));
                HandOutAndEdit(inPlan, again);
                ASSERT_TRUE(Offers(inPlan));
                if (c.fate == EditedAgainAfterAWriteBackAndAnEnd) {
                    EndProgram();
                    Restart();
                    doc_->LoadRecycler();
                    inPlan = OpenedTask(files.plan_path, original);
                    ASSERT_NE(inPlan, nullptr);
                }
                paste = OpenedTask(files.other_path, pastedId);
                ASSERT_NE(paste, nullptr);
                EXPECT_FALSE(Offers(paste)) << "the new edit was made on the plan's task";
                EXPECT_TRUE(Offers(inPlan));
                EXPECT_EQ(HandedOut(inPlan), again);
                EndProgram();
                continue;
            }
            if (c.fate == OpenedAfterAnEnd || c.fate == OpenedAfterAKill || c.fate == OtherAloneAfterAnEnd) {
                if (c.fate != OpenedAfterAKill)
                    EndProgram();
                Restart();
                doc_->LoadRecycler();
            }
            if (!c.planFirst) {
                // The next start opens the other file first (and the plan
                // after it, or later in the run): its task takes the edit.
                paste = OpenedTask(files.other_path, pastedId);
                ASSERT_NE(paste, nullptr);
                const bool planLater = c.fate == OtherAloneAfterAnEnd;
                if (!planLater)
                    inPlan = OpenedTask(files.plan_path, original);
                host_.boxes.clear();
                doc_->TellUnreachableWorkingCopies();
                EXPECT_TRUE(host_.boxes.empty()) << "a task holds the edit";
                EXPECT_TRUE(Offers(paste)) << "the newest file's task holds the edit";
                EXPECT_EQ(HandedOut(paste), edit);
                if (planLater)
                    inPlan = OpenedTask(files.plan_path, original);
                ASSERT_NE(inPlan, nullptr);
                EXPECT_FALSE(Offers(inPlan)) << "the older task holds the edit no more";
                EndProgram();
                continue;
            }
            if (c.fate == OpenedAfterAnEnd || c.fate == OpenedAfterAKill) {
                // The next start opens the plan alone again.
                inPlan = OpenedTask(files.plan_path, original);
                ASSERT_NE(inPlan, nullptr);
                host_.boxes.clear();
                doc_->TellUnreachableWorkingCopies();
                EXPECT_TRUE(host_.boxes.empty()) << "a task holds the edit";
                ASSERT_TRUE(Offers(inPlan)) << "the older task holds the edit while the other file is closed";
            }
            if (c.fate == OpenedAfterAWriteBack)
                EXPECT_EQ(WriteBack(inPlan), edit);
            if (c.fate == OpenedAfterAMove) {
                CTask* own = AddTask(doc_->FindFileByPath(files.plan_path), L"手元", true);
                ASSERT_TRUE(doc_->MoveTask(own, 0, inPlan));
                doc_->CommitTaskChange();
                ASSERT_TRUE(Offers(inPlan)) << "the edit follows the dragged task";
            }
            if (c.fate == OpenedAfterASave || c.fate == OpenedAfterASaveAs) {
                const std::wstring target = c.fate == OpenedAfterASaveAs ? WidePath(dir_.file(folder + "/plan-copy.xhc5"))
                                                                         : std::wstring();
                ASSERT_TRUE(doc_->SaveDocument(doc_->FindFileByPath(files.plan_path), target));
                ASSERT_TRUE(Offers(inPlan));
            }
            paste = OpenedTask(files.other_path, pastedId);
            ASSERT_NE(paste, nullptr);
            if (c.fate != OpenedAfterAWriteBack && c.fate != OpenedAfterAMove) {
                EXPECT_FALSE(Offers(inPlan)) << "the newest file's task took the edit back";
                EXPECT_TRUE(Offers(paste));
                EXPECT_EQ(HandedOut(paste), edit);
            } else if (c.fate == OpenedAfterAWriteBack) {
                EXPECT_FALSE(Offers(paste)) << "the write-back stays with the task it went into";
                EXPECT_FALSE(Offers(inPlan));
            } else {
                EXPECT_FALSE(Offers(paste)) << "the edit stays with the task the user dragged";
                EXPECT_TRUE(Offers(inPlan));
                EXPECT_EQ(HandedOut(inPlan), edit);
            }
            EndProgram();
            continue;
        }
        if (c.fate == Kept) {
            ASSERT_NE(paste, nullptr);
            EXPECT_FALSE(Offers(inPlan)) << "the cut's original took the edit of its paste";
            EXPECT_TRUE(Offers(paste));
            EXPECT_EQ(HandedOut(paste), edit);
        } else {
            EXPECT_EQ(paste, nullptr);
            EXPECT_TRUE(Offers(inPlan)) << "no task offers the edit";
            EXPECT_EQ(HandedOut(inPlan), edit);
        }
        EndProgram();
    }
}

// A task dragged into another file, which is saved (the file it left is
// not), then its attachment handed out and edited there, and the task
// dragged once more within that file. After a kill both files on disk hold
// the task: the one it left under its old id, the saved one where it was
// saved. The edit was made on the saved file's task, and is offered there
// alone, also when the file it left is opened first.
TEST_F(WorkingCopyRegisterTest, AnEditHandedOutInAFileSavedAfterAMoveWaitsThere)
{
    const std::string edit = "eta edited in the file it was saved into";
    TwoFiles files;
    ASSERT_NO_FATAL_FAILURE(OpenPlanAndOther("savedinto", L"eta", "eta.txt", "eta as attached", files));
    CTask* task = files.task;
    ASSERT_TRUE(doc_->MoveTask(files.other->FindChildByName(L"受付"), 0, task));
    doc_->CommitTaskChange();
    ASSERT_TRUE(doc_->SaveDocument(files.other, L""));
    HandOutAndEdit(task, edit);
    CTask* top = AddTask(files.other, L"上", true);
    ASSERT_TRUE(doc_->MoveTask(top, 0, task));
    doc_->CommitTaskChange();
    ASSERT_TRUE(Offers(task));

    // Killed; the next run opens the plan, then the other file.
    Restart();
    ASSERT_TRUE(doc_->OnOpenDocument(files.plan_path));
    ASSERT_TRUE(doc_->OnOpenDocument(files.other_path));
    CTask* left = doc_->FindFileByPath(files.plan_path)->FindChildByName(L"eta");
    ASSERT_NE(left, nullptr) << "the plan on disk holds the task it was never saved without";
    CTask* received = doc_->FindFileByPath(files.other_path)->FindChildByName(L"受付");
    ASSERT_NE(received, nullptr);
    CTask* saved = received->FindChildByName(L"eta");
    ASSERT_NE(saved, nullptr);
    EXPECT_FALSE(Offers(left));
    EXPECT_TRUE(Offers(saved));
    EXPECT_EQ(HandedOut(saved), edit);
    EXPECT_FALSE(doc_->working_copies.HasUnreachable());
}

// A move saved, then undone: the task has its id from before the move
// again, while the file on disk holds it where the move put it, under the
// id the move gave. A copy handed out and edited then waits for that
// place: after each ending the task the file holds offers the edit (the
// task moved itself, a task below a folder moved, a task moved into
// another file with both files saved).
TEST_F(WorkingCopyRegisterTest, AnEditHandedOutAfterASavedMoveIsUndoneWaitsWhereTheFileHoldsItsTask)
{
    enum class Moved { Task, FolderAbove, IntoOtherFile };
    const std::pair<Moved, const char*> moves[] = {
        {Moved::Task, "the task moved into a folder"},
        {Moved::FolderAbove, "the folder above the task moved"},
        {Moved::IntoOtherFile, "the task moved into another file"},
    };
    const std::pair<Ending, const char*> endings[] = {
        {Ending::Reopened, "closed declined"},
        {Ending::Killed, "killed"},
        {Ending::Ended, "ended"},
    };
    int n = 0;
    for (const auto& [moved, what] : moves) {
        for (const auto& [ending, how] : endings) {
            SCOPED_TRACE(std::string(what) + ", " + how);
            ++n;
            StartAfresh();
            TwoFiles files;
            ASSERT_NO_FATAL_FAILURE(
                OpenPlanAndOther("undonesaved" + std::to_string(n), L"alpha", "alpha.txt", "alpha as attached", files));
            CTask* task = files.task;
            CTask* personal = files.plan->FindChildByName(L"個人");
            CTask* work = files.plan->FindChildByName(L"仕事");
            if (moved == Moved::FolderAbove) {
                ASSERT_TRUE(doc_->MoveTask(personal, 0, task));
                doc_->CommitTaskChange();
                ASSERT_TRUE(doc_->SaveDocument(files.plan, L""));
            }
            switch (moved) {
            case Moved::Task:
                ASSERT_TRUE(doc_->MoveTask(personal, 0, task));
                break;
            case Moved::FolderAbove:
                ASSERT_TRUE(doc_->MoveTask(work, 0, personal));
                break;
            case Moved::IntoOtherFile:
                ASSERT_TRUE(doc_->MoveTask(files.other->FindChildByName(L"受付"), 0, task));
                break;
            }
            doc_->CommitTaskChange();
            const GUID saved = task->id;
            ASSERT_TRUE(doc_->SaveDocument(files.plan, L""));
            if (moved == Moved::IntoOtherFile) {
                ASSERT_TRUE(doc_->SaveDocument(files.other, L""));
            }
            ASSERT_TRUE(doc_->Undo());
            ASSERT_NE(task->id, saved);
            const std::string edit = std::string("alpha edited after the undo, ") + what + ", " + how;
            HandOutAndEdit(task, edit);
            ASSERT_TRUE(Offers(task));

            // Closed declined: the other file, whose undone move the user
            // declines too, before the plan.
            if (moved == Moved::IntoOtherFile && ending == Ending::Reopened) {
                ASSERT_NO_FATAL_FAILURE(CloseDeclined(files.other));
            }
            ASSERT_NO_FATAL_FAILURE(EndRun(ending, files.plan, {MsgAnswer::Yes}));
            const std::wstring held = moved == Moved::IntoOtherFile ? files.other_path : files.plan_path;
            if (doc_->FindFileByPath(held) == nullptr) {
                ASSERT_TRUE(doc_->OnOpenDocument(held));
            }
            CTask* onDisk = doc_->FindFileByPath(held)->FindChildById(saved, -1);
            ASSERT_NE(onDisk, nullptr) << "the file on disk holds the task where the move put it";
            EXPECT_TRUE(Offers(onDisk));
            EXPECT_EQ(HandedOut(onDisk), edit);
            EXPECT_FALSE(doc_->working_copies.HasUnreachable());
        }
    }
}

// The program may die at any step of handing a copy out (a first one, and
// one handed out again after the attachment changed): what the working
// copies' folder holds at that moment never reads as an edit at the next
// start, nobody is asked about it, and the program's end then leaves
// nothing of it.
TEST_F(WorkingCopyRegisterTest, ACrashAtAnyStepOfAHandOutLeavesNoEdit)
{
    // Before each call that changes the working copies' folder, the folder
    // as a crash there would leave it.
    class Snapshots : public vt::FileCalls {
    public:
        Snapshots(std::string folder, std::string into) : folder_(std::move(folder)), into_(std::move(into)) {}
        int Open(const char* path, int flags, mode_t mode) override
        {
            if (flags & (O_CREAT | O_WRONLY | O_RDWR))
                Take(path);
            return vt::FileCalls::Open(path, flags, mode);
        }
        int Rename(const char* from, const char* to, bool noReplace) override
        {
            Take(to);
            return vt::FileCalls::Rename(from, to, noReplace);
        }
        int Unlink(const char* path) override
        {
            Take(path);
            return vt::FileCalls::Unlink(path);
        }
        int MakeFolder(const char* path, mode_t mode) override
        {
            Take(path);
            return vt::FileCalls::MakeFolder(path, mode);
        }
        int SetTimes(int fd, const struct timespec times[2]) override
        {
            Take(folder_);
            return vt::FileCalls::SetTimes(fd, times);
        }
        std::vector<std::string> taken;

    private:
        void Take(const std::string& path)
        {
            if (path.rfind(folder_, 0) != 0 || !std::filesystem::exists(folder_))
                return;
            const std::string copy = into_ + "/" + std::to_string(taken.size());
            std::filesystem::copy(folder_, copy, std::filesystem::copy_options::recursive);
            taken.push_back(copy);
        }
        std::string folder_;
        std::string into_;
    };
    struct Case {
        const char* what;
        bool again; // handed out before, the attachment stored anew since
    };
    const Case cases[] = {{"handed out first", false}, {"handed out again after a write-back", true}};
    const std::string working = NativePath(folders::WorkingCopyFolder());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTask* task = nullptr;
        CTask* file = StartWithAlpha("case" + std::to_string(++n), "alpha as attached", task);
        doc_->current_file = file;
        if (c.again) {
            HandOutAndEdit(task, "alpha written back");
            WriteBack(task);
            ASSERT_TRUE(doc_->SaveDocument(file, L""));
        }
        std::filesystem::create_directories(dir_.file("snapshots" + std::to_string(n)));
        Snapshots calls(working.substr(0, working.size() - 1), dir_.file("snapshots" + std::to_string(n)));
        vt::SetFileCallsForTests(&calls);
        std::wstring path;
        const int last = static_cast<int>(task->attachments.size()) - 1;
        const bool made = VornApp::MakeAttachmentWorkingCopy(task, last, path);
        vt::SetFileCallsForTests(nullptr);
        ASSERT_TRUE(made);
        ASSERT_FALSE(calls.taken.empty());
        for (const std::string& snapshot : calls.taken) {
            SCOPED_TRACE(snapshot);
            Restart();
            folders::SetWorkingCopyFolder(WidePath(snapshot));
            EXPECT_FALSE(doc_->working_copies.HasUnreachable());
            for (const auto& record : doc_->working_copies.Copies()) {
                EXPECT_FALSE(doc_->working_copies.Differs(*record)) << record->folder;
            }
            WorkingCopyRegister::ClearFolder(WidePath(snapshot), false);
            std::vector<std::string> left;
            for (const auto& entry : std::filesystem::directory_iterator(snapshot))
                left.push_back(entry.path().filename().string());
            EXPECT_EQ(left, std::vector<std::string>{}) << "nothing kept";
        }
        folders::SetWorkingCopyFolder(WidePath(working));
    }
}

// An edit whose task is gone for good is named once, with a way to keep
// it: the next start names a folder no record names (its index was lost)
// and an edit whose task a saved file no longer holds (deleted, the file
// saved, the bin lost), the bin's emptying names
// the edits of its tasks, Save As onto a file names the edits waiting for
// it. はい keeps each as the file the user chooses (a chooser cancelled
// keeps the edit where it is, named again at the next start), いいえ
// discards it, キャンセル leaves it (and the bin, and the file replaced).
TEST_F(WorkingCopyRegisterTest, AnEditThatLostItsTaskIsNamedWithAWayToKeepIt)
{
    enum Way { Unnamed, Deleted, Bin, WrittenBin, Replaced };
    struct Case {
        const char* what;
        Way way;
        MsgAnswer answer;
        bool chosen;    // はい: the chooser is given a path (else cancelled)
        bool kept;      // the chosen file holds the edit
        bool left;      // the working copy is still there
        bool named_next; // the next start names it again
    };
    const Case cases[] = {
        {"a folder no record names: はい", Unnamed, MsgAnswer::Yes, true, true, false, false},
        {"a folder no record names: はい, chooser cancelled", Unnamed, MsgAnswer::Yes, false, false, true, true},
        {"a folder no record names: いいえ", Unnamed, MsgAnswer::No, false, false, false, false},
        {"a folder no record names: キャンセル", Unnamed, MsgAnswer::Cancel, false, false, true, true},
        {"deleted, saved, killed: はい", Deleted, MsgAnswer::Yes, true, true, false, false},
        {"deleted, saved, killed: はい, chooser cancelled", Deleted, MsgAnswer::Yes, false, false, true, true},
        {"deleted, saved, killed: いいえ", Deleted, MsgAnswer::No, false, false, false, false},
        {"deleted, saved, killed: キャンセル", Deleted, MsgAnswer::Cancel, false, false, true, true},
        {"the bin emptied: はい", Bin, MsgAnswer::Yes, true, true, false, false},
        {"the bin emptied: はい, chooser cancelled", Bin, MsgAnswer::Yes, false, false, true, true},
        {"the bin emptied: いいえ", Bin, MsgAnswer::No, false, false, false, false},
        {"the bin emptied: キャンセル", Bin, MsgAnswer::Cancel, false, false, true, false},
        // Written back (編集ファイル更新) into the task deleted, its file
        // saved without it: the write-back, which no file on disk holds,
        // goes with the task.
        {"written back, the bin emptied: はい", WrittenBin, MsgAnswer::Yes, true, true, false, false},
        {"written back, the bin emptied: はい, chooser cancelled", WrittenBin, MsgAnswer::Yes, false, false, true,
         true},
        {"written back, the bin emptied: いいえ", WrittenBin, MsgAnswer::No, false, false, false, false},
        {"written back, the bin emptied: キャンセル", WrittenBin, MsgAnswer::Cancel, false, false, true, false},
        {"its file replaced by Save As: はい", Replaced, MsgAnswer::Yes, true, true, false, false},
        {"its file replaced by Save As: はい, chooser cancelled", Replaced, MsgAnswer::Yes, false, false, true, true},
        {"its file replaced by Save As: いいえ", Replaced, MsgAnswer::No, false, false, false, false},
        {"its file replaced by Save As: キャンセル", Replaced, MsgAnswer::Cancel, false, false, true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        Restart();
        const std::string edit = std::string("edited, then ") + c.what;
        const std::string target = dir_.file("kept" + std::to_string(n) + ".txt");
        std::string copy; // the working copy's path
        CTask* bin = nullptr;
        CTask* other = nullptr;
        std::wstring replacedPath;
        switch (c.way) {
        case Unnamed: {
            const std::string folder = NativePath(folders::WorkingCopyFolder()) + "wc-abcdefghijklmn" +
                                       static_cast<char>('a' + n % 26) + static_cast<char>('a' + n / 26);
            std::filesystem::create_directories(folder);
            copy = folder + "/beta.txt";
            testsupport::WriteFile(copy, edit);
            Restart();
            break;
        }
        case Deleted:
        case Bin:
        case WrittenBin: {
            CTask* task = nullptr;
            CTask* file = AddSavedFile("case" + std::to_string(n), task, L"alpha");
            Attach(task, "alpha.txt", "alpha as attached");
            const std::wstring path = Record(file).path;
            const GUID id = task->id;
            ASSERT_TRUE(doc_->SaveDocument(file, L""));
            Restart();
            CTask* opened = OpenedTask(path, id);
            ASSERT_NE(opened, nullptr);
            copy = HandOutAndEdit(opened, edit);
            if (c.way == WrittenBin) {
                ASSERT_EQ(WriteBack(opened), edit);
            }
            Select(opened);
            ASSERT_TRUE(doc_->MoveSelectionToRecycler());
            doc_->CommitTaskChange();
            bin = doc_->GetRecycler();
            // The file saved without the task: no file on disk holds it but
            // the bin.
            ASSERT_TRUE(doc_->SaveDocument(doc_->FindFileByPath(path), L""));
            if (c.way == Deleted) {
                // The file's save put the bin on disk first; the bin is
                // lost all the same (its file gone) when the program is
                // killed.
                std::filesystem::remove(NativePath(CVornDoc::RecyclerPath()));
                Restart();
                ASSERT_TRUE(doc_->OnOpenDocument(path));
            }
            break;
        }
        case Replaced: {
            CTask* task = nullptr;
            CTask* file = AddSavedFile("case" + std::to_string(n), task, L"alpha");
            Attach(task, "alpha.txt", "alpha as attached");
            replacedPath = Record(file).path;
            ASSERT_TRUE(doc_->SaveDocument(file, L""));
            copy = HandOutAndEdit(task, edit);
            CTask* otherTask = nullptr;
            other = AddSavedFile("case" + std::to_string(n) + "/other", otherTask, L"beta");
            ASSERT_TRUE(doc_->SaveDocument(other, L""));
            doc_->Init();
            ASSERT_TRUE(doc_->RemoveFileNode(file)); // closed with its edit kept
            ASSERT_TRUE(testsupport::Exists(copy));
            break;
        }
        }
        host_.boxes.clear();
        host_.answers = {c.answer};
        host_.keep_paths.clear();
        host_.keep_suggested.clear();
        if (c.chosen)
            host_.keep_paths.push_back(WidePath(target));
        switch (c.way) {
        case Unnamed:
        case Deleted: doc_->TellUnreachableWorkingCopies(); break;
        case Bin:
        case WrittenBin: {
            const auto edits = doc_->working_copies.EditsBelow(bin);
            ASSERT_EQ(edits.size(), 1u);
            if (doc_->AskUnreachableWorkingCopies(edits, L"ごみ箱を空にします。", L"ごみ箱を空にしません。") !=
                MsgAnswer::Cancel) {
                ASSERT_TRUE(doc_->EmptyRecycler());
            }
            break;
        }
        case Replaced:
            host_.chosen_path = replacedPath;
            doc_->current_file = other;
            EXPECT_EQ(doc_->OnFileSaveAs(other), c.answer != MsgAnswer::Cancel);
            host_.chosen_path.clear();
            break;
        }
        ASSERT_EQ(host_.boxes.size(), 1u);
        EXPECT_NE(host_.boxes[0].text.find(c.way == Unnamed ? L"beta.txt" : L"alpha.txt"), std::wstring::npos)
            << Utf8FromWide(host_.boxes[0].text);
        EXPECT_EQ(host_.boxes[0].buttons, MsgButtons::YesNoCancel);
        EXPECT_EQ(host_.keep_suggested.size(), c.answer == MsgAnswer::Yes ? 1u : 0u);
        EXPECT_EQ(testsupport::Exists(target) ? testsupport::ReadFile(target) : "<none>", c.kept ? edit : "<none>");
        EXPECT_EQ(testsupport::Exists(copy), c.left);
        if (c.left) {
            EXPECT_EQ(testsupport::ReadFile(copy), edit);
        }
        // Named once: not again in this run.
        host_.boxes.clear();
        doc_->TellUnreachableWorkingCopies();
        EXPECT_TRUE(host_.boxes.empty());
        // The next start (after the program's end).
        EndProgram();
        Restart();
        EXPECT_EQ(doc_->working_copies.HasUnreachable(), c.named_next);
        EXPECT_EQ(testsupport::Exists(copy), c.left) << "the end keeps what is not settled";
        // Each case on its own.
        StartAfresh();
    }
}

// Several edits no task can take are kept at once in a folder the user
// chooses, each under its own name there; a file of that name already
// there is never replaced (the edit takes a numbered name).
TEST_F(WorkingCopyRegisterTest, SeveralLostEditsAreKeptInAFolderUnderTheirOwnNames)
{
    const std::string working = NativePath(folders::WorkingCopyFolder());
    for (const char* folder : {"wc-abcdefghijklmnop", "wc-abcdefghijklmnoq"}) {
        std::filesystem::create_directories(working + folder);
        testsupport::WriteFile(working + folder + "/beta.txt", std::string("edit in ") + folder);
        testsupport::WriteFile(working + folder + "/" + NativePath(kWorkingCopyNotice), "");
    }
    const std::string kept = dir_.file("kept");
    std::filesystem::create_directories(kept);
    testsupport::WriteFile(kept + "/beta.txt", "the user's own file");
    Restart();
    host_.answers = {MsgAnswer::Yes};
    host_.keep_folder = WidePath(kept) + L"/";
    doc_->TellUnreachableWorkingCopies();
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.keep_suggested.size(), 1u) << "one folder chooser";
    EXPECT_EQ(testsupport::ReadFile(kept + "/beta.txt"), "the user's own file");
    EXPECT_EQ(testsupport::ReadFile(kept + "/beta (2).txt"), "edit in wc-abcdefghijklmnop");
    EXPECT_EQ(testsupport::ReadFile(kept + "/beta (3).txt"), "edit in wc-abcdefghijklmnoq");
    EXPECT_FALSE(testsupport::Exists(working + "wc-abcdefghijklmnop"));
    EXPECT_FALSE(testsupport::Exists(working + "wc-abcdefghijklmnoq"));
}

// An edit kept for a later start lies in the working copies' folder, apart
// from the runtime one-time folder: the program's end takes the one-time
// folder whole and keeps the edit; a logout or reboot that empties the
// runtime folder leaves it, and the next start offers it.
TEST_F(WorkingCopyRegisterTest, AnEditKeptForALaterStartOutlastsTheRuntimeFolder)
{
    const std::string lasting = dir_.file("state/Vorn5/WorkingCopies");
    folders::SetWorkingCopyFolder(WidePath(lasting));
    const std::string bytes = "alpha as attached";
    const std::string edit = "alpha edited before the session ended";
    CTask* task = nullptr;
    CTask* file = AddSavedFile("A", task, L"alpha");
    Attach(task, "alpha.txt", bytes);
    doc_->current_file = file;
    ASSERT_TRUE(doc_->SaveDocument(file, L""));
    const GUID id = task->id;
    const std::string copy = HandOutAndEdit(task, edit);
    EXPECT_EQ(copy.rfind(lasting + "/wc-", 0), 0u) << copy;
    struct stat st {};
    ASSERT_EQ(::stat(lasting.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "private";
    const std::string once = NativePath(folders::OneTimeFolder());
    std::filesystem::create_directories(once + "dragged");
    testsupport::WriteFile(once + "dragged/out.txt", "a copy dragged out");

    // The session ends: nobody is asked, the file is saved, the program ends.
    doc_->unattended = true;
    ASSERT_TRUE(doc_->CanCloseFrame());
    doc_->PreCloseFrame();
    EndProgram();
    EXPECT_FALSE(testsupport::Exists(once)) << "the one-time folder goes whole";
    EXPECT_EQ(testsupport::ReadFile(copy), edit);
    // The logout empties the runtime folder.
    std::filesystem::remove_all(dir_.file("temp"));

    Restart();
    CTask* opened = OpenedTask(WidePath(dir_.file("A/plan.xhc5")), id);
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(Offers(opened));
    EXPECT_EQ(HandedOut(opened), edit);
}

// Two programs on one file. This one (A) edited alpha.txt, stored the edit
// and saved it, so that its working copy holds the stored bytes, or holds
// an edit on top not stored yet. The other program (B) stores its own
// version of alpha.txt and saves; A's save merges B's version in. A's copy
// is then behind: the watchdog (on) writes nothing back, the close's
// question (watchdog off) names nothing that A did not change, and an edit
// not stored is named there with what it would replace. B's version stays,
// in A's task and in the file.
TEST_F(WorkingCopyRegisterTest, AnotherUsersNewerVersionIsNeverWrittenOverByAnOlderCopy)
{
    struct Case {
        const char* what;
        bool edited; // A's copy holds an edit not stored when B's version comes
        bool watched;
    };
    const Case cases[] = {
        {"A's copy as stored, watchdog on", false, true},
        {"A's copy as stored, watchdog off", false, false},
        {"A's copy edited, watchdog on", true, true},
        {"A's copy edited, watchdog off", true, false},
    };
    const std::string theirs = "alpha as B stored it";
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTask* task = nullptr;
        CTask* file = StartWithAlpha("case" + std::to_string(++n), "alpha as attached", task);
        const std::wstring path = Record(file).path;
        const GUID id = task->id;
        ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain(file, task));
        host_.desktop_opens.clear();
        ASSERT_TRUE(VornApp::OpenAttachmentWorkingCopy(task, 0, c.watched));
        ASSERT_FALSE(host_.desktop_opens.empty());
        const std::string copy = NativePath(host_.desktop_opens.back());
        const std::string mine = "alpha as A stored it";
        testsupport::WriteFile(copy, mine);
        ASSERT_EQ(WriteBack(task), mine);
        clock_.Advance(2000);
        ASSERT_TRUE(doc_->SaveDocument(file, L""));
        if (c.watched)
            doc_->ProcAttachmentWachdog(); // the watch starts counting
        const std::string edit = "alpha as A edited it again";
        if (c.edited)
            testsupport::WriteFile(copy, edit);

        // B, another program with a working copies' folder of its own:
        // opens the file, stores its version of alpha.txt, saves.
        const pid_t other = testsupport::StartSaveWorker(
            {"attachment", NativePath(path), dir_.file("B" + std::to_string(n)), "alpha", theirs});
        ASSERT_GT(other, 0);
        ASSERT_EQ(testsupport::WaitForExit(other), 0) << "B stored its version";

        // A saves: the merge brings B's version.
        clock_.Advance(2000);
        ASSERT_TRUE(doc_->SaveDocument(file, L""));
        ASSERT_EQ(testsupport::ReadFile(StoredPath(task, 0)), theirs) << "the merge took B's version";
        host_.boxes.clear();
        if (c.watched) {
            clock_.Advance(3571);
            doc_->ProcAttachmentWachdog();
            clock_.Advance(3571);
            doc_->ProcAttachmentWachdog();
            EXPECT_TRUE(host_.boxes.empty()) << "the watchdog asks nobody";
        } else {
            host_.answer = MsgAnswer::Cancel;
            EXPECT_EQ(doc_->AskChangedWorkingCopies(file), !c.edited);
            host_.answer = MsgAnswer::Ok;
            ASSERT_EQ(host_.boxes.size(), c.edited ? 1u : 0u) << "only an edit A made is named";
            if (c.edited) {
                EXPECT_NE(host_.boxes[0].text.find(L"alpha / alpha.txt (plan) ※"), std::wstring::npos)
                    << Utf8FromWide(host_.boxes[0].text);
                EXPECT_NE(host_.boxes[0].text.find(L"他のユーザーが保存した新しい版"), std::wstring::npos);
            }
        }
        EXPECT_EQ(testsupport::ReadFile(StoredPath(task, 0)), theirs) << "B's version stays";
        clock_.Advance(2000);
        ASSERT_TRUE(doc_->SaveDocument(file, L""));
        Restart();
        task = OpenedTask(path, id);
        ASSERT_NE(task, nullptr);
        EXPECT_EQ(testsupport::ReadFile(StoredPath(task, 0)), theirs) << "B's version stays in the file";
        EXPECT_EQ(Offers(task), c.edited) << "only an edit A made waits";
        EXPECT_EQ(HandedOut(task), c.edited ? edit : theirs);
    }
}

// Another program (B) deletes the task whose attachment this one (A) handed
// out, or the folder that holds it, or drags it into another folder (which
// gives it new ids), and saves; A's save merges that in. A copy never
// edited goes with the deleted task; an edit is named once with a way to
// keep it, and again at the next start until the user settles it. A task
// B moved keeps its edit, with no question.
TEST_F(WorkingCopyRegisterTest, AnotherProgramsDeletionNamesTheEditItLeavesBehind)
{
    enum Change { DeleteTask, DeleteFolder, MoveTask };
    struct Case {
        const char* what;
        Change change;
        bool edited;
        bool written = false; // the edit was written back, the file not saved
    };
    const Case cases[] = {
        {"moved into another folder, edited", MoveTask, true},
        {"moved into another folder, no edit", MoveTask, false},
        {"the task deleted, no edit", DeleteTask, false},
        {"the task deleted, edited", DeleteTask, true},
        {"the task deleted, its edit written back unsaved", DeleteTask, true, true},
        {"its folder deleted, no edit", DeleteFolder, false},
        {"its folder deleted, edited", DeleteFolder, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartAfresh();
        CTask* first = nullptr;
        CTask* file = AddSavedFile("merged" + std::to_string(++n), first, L"first");
        CTask* box = AddTask(file, L"box", true);
        AddTask(file, L"other", true);
        CTask* task = AddTask(box, L"alpha");
        Attach(task, "alpha.txt", "alpha as attached");
        const std::wstring path = Record(file).path;
        ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain(file, task));
        const std::string edit = std::string("alpha edited, then ") + c.what;
        std::string copy;
        ASSERT_NO_FATAL_FAILURE(HandOut(task, c.edited, edit, copy));
        if (c.written) {
            ASSERT_EQ(WriteBack(task), edit);
        }

        std::vector<std::string> args = {c.change == MoveTask ? "move" : "delete", NativePath(path),
                                         dir_.file("B" + std::to_string(n)),
                                         c.change == DeleteFolder ? "box" : "alpha"};
        if (c.change == MoveTask)
            args.push_back("other");
        const pid_t other = testsupport::StartSaveWorker(args);
        ASSERT_GT(other, 0);
        ASSERT_EQ(testsupport::WaitForExit(other), 0) << "B saved its change";
        clock_.Advance(2000);
        ASSERT_TRUE(doc_->SaveDocument(file, L""));
        CTask* moved = file->FindChildByName(L"other")->FindChildByName(L"alpha");
        ASSERT_EQ(moved != nullptr, c.change == MoveTask) << "the merge took B's change";

        host_.boxes.clear();
        host_.answers = {MsgAnswer::Cancel};
        doc_->TellUnreachableWorkingCopies();
        if (c.change == MoveTask) {
            EXPECT_TRUE(host_.boxes.empty()) << "a moved task keeps its copy";
            EXPECT_EQ(Offers(moved), c.edited);
            EXPECT_EQ(HandedOut(moved), c.edited ? edit : "alpha as attached");
            continue;
        }
        ASSERT_EQ(host_.boxes.size(), c.edited ? 1u : 0u) << "an edit is named, a copy never edited is not";
        // The copy stays while the program runs: its editor may still
        // have it open.
        EXPECT_TRUE(testsupport::Exists(copy));
        if (!c.edited) {
            // Saved in its editor after the task went: named at the next start.
            testsupport::WriteFile(copy, "saved after the deletion\n");
            Restart();
            EXPECT_TRUE(doc_->working_copies.HasUnreachable()) << "an edit saved later is named";
            continue;
        }
        EXPECT_NE(host_.boxes[0].text.find(L"alpha.txt"), std::wstring::npos) << Utf8FromWide(host_.boxes[0].text);
        EXPECT_EQ(host_.boxes[0].buttons, MsgButtons::YesNoCancel);
        EXPECT_EQ(testsupport::ReadFile(copy), edit);
        host_.boxes.clear();
        doc_->TellUnreachableWorkingCopies();
        EXPECT_TRUE(host_.boxes.empty()) << "named once in a run";
        // The next start (after a crash) names it again, before any file opens.
        Restart();
        EXPECT_TRUE(doc_->working_copies.HasUnreachable());
        // Kept as a file the user chooses.
        const std::string target = dir_.file("kept" + std::to_string(n) + ".txt");
        host_.answers = {MsgAnswer::Yes};
        host_.keep_paths = {WidePath(target)};
        doc_->TellUnreachableWorkingCopies();
        EXPECT_EQ(testsupport::Exists(target) ? testsupport::ReadFile(target) : "<none>", edit);
        EXPECT_FALSE(testsupport::Exists(copy));
    }
}

// An edit kept for its plan's next open (the plan closed with it) whose
// plan another user then deletes, or moves away: the next start names it
// once, with the way to keep it as a file, and again at each start until
// the user settles it. A plan whose folder cannot be reached (a share not
// mounted) is waited for, quietly: once there again, its open offers the
// edit. A plan still there is waited for as before. So is a plan that reads
// and no longer holds the task with the attachment (another program's save
// took the task away, or the attachment off it): named at the start too,
// the plan not opened; left for later, it still waits for the plan, whose
// open offers it should the plan hold the task again.
TEST_F(WorkingCopyRegisterTest, AnEditWaitingForAPlanThatIsGoneIsNamedAtTheStart)
{
    enum Fate {
        Deleted,
        MovedAway,
        Unreachable,
        Unmounted,
        Untouched,
        TaskTakenAway,
        AttachmentTakenOff,
        TaskTakenAwayThenBack,
        SavedOver,
        SavedOverThenBack,
        SavedOverAndOpened
    };
    struct Case {
        const char* what;
        Fate fate;
        bool named;
    };
    const Case cases[] = {
        {"the plan deleted", Deleted, true},
        {"the plan moved away", MovedAway, true},
        {"the plan's folder unreachable", Unreachable, false},
        {"the plan's share unmounted, its mount point left empty", Unmounted, false},
        {"the plan untouched", Untouched, false},
        {"the task taken out of the plan by another program", TaskTakenAway, true},
        {"the attachment taken off the task by another program", AttachmentTakenOff, true},
        {"the task taken away, named, the plan then put back as it was", TaskTakenAwayThenBack, true},
        {"another file saved over the plan", SavedOver, true},
        {"another file saved over the plan, named, the plan then put back as it was", SavedOverThenBack, true},
        {"another file saved over the plan, which the start opens", SavedOverAndOpened, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartAfresh();
        const std::string folder = "waiting" + std::to_string(++n);
        CTask* task = nullptr;
        CTask* file = AddSavedFile(folder + "/share", task, L"alpha");
        Attach(task, "alpha.txt", "alpha as attached");
        const std::wstring path = Record(file).path;
        ASSERT_TRUE(doc_->SaveDocument(file, L""));
        const GUID id = task->id;
        const std::string edit = std::string("alpha edited, then ") + c.what;
        const std::string copy = HandOutAndEdit(task, edit);
        doc_->Init();
        ASSERT_TRUE(doc_->RemoveFileNode(file)); // closed with its edit kept
        ASSERT_EQ(testsupport::ReadFile(copy), edit);
        EndProgram();

        const std::string share = dir_.file(folder + "/share");
        switch (c.fate) {
        case Deleted: std::filesystem::remove(NativePath(path)); break;
        case MovedAway: std::filesystem::rename(NativePath(path), dir_.file(folder + "/moved.xhc5")); break;
        case Unreachable: std::filesystem::rename(share, dir_.file(folder + "/unmounted")); break;
        case Unmounted:
            std::filesystem::rename(share, dir_.file(folder + "/unmounted"));
            std::filesystem::create_directory(share);
            break;
        case Untouched: break;
        case TaskTakenAway:
        case AttachmentTakenOff:
        case TaskTakenAwayThenBack:
        case SavedOver:
        case SavedOverThenBack:
        case SavedOverAndOpened: {
            std::filesystem::copy_file(NativePath(path), NativePath(path) + ".as-it-was");
            CTaskFile theirs;
            ASSERT_TRUE(testsupport::ReadTaskFile(path, theirs));
            CTask* alpha = theirs.root->FindChildById(id, -1);
            ASSERT_NE(alpha, nullptr);
            if (c.fate == SavedOver || c.fate == SavedOverThenBack || c.fate == SavedOverAndOpened)
                theirs.file_info.id = NewRandomGuid(); // a copy of the plan saved as another, then over it
            else if (c.fate != AttachmentTakenOff)
                ASSERT_TRUE(CTask::RemoveChild(alpha, alpha->parent));
            else
                alpha->attachments.clear();
            ASSERT_TRUE(testsupport::WriteTaskTree(path, theirs.root, theirs.file_info));
            break;
        }
        }
        Restart();
        if (c.fate == SavedOverAndOpened) {
            ASSERT_NE(OpenedTask(path, id), nullptr);
            EXPECT_FALSE(Offers(doc_->FindFileByPath(path)->FindChildById(id, -1))) << "another file's task";
        }
        host_.boxes.clear();
        host_.answers = {MsgAnswer::Cancel};
        doc_->TellUnreachableWorkingCopies();
        ASSERT_EQ(host_.boxes.size(), c.named ? 1u : 0u);
        EXPECT_EQ(testsupport::ReadFile(copy), edit) << "nothing deleted unasked";
        if (c.named) {
            EXPECT_NE(host_.boxes[0].text.find(L"alpha.txt"), std::wstring::npos) << Utf8FromWide(host_.boxes[0].text);
            EXPECT_NE(host_.boxes[0].text.find(L"/share/plan.xhc5)"), std::wstring::npos)
                << "with the plan it was made for";
            EXPECT_EQ(host_.boxes[0].buttons, MsgButtons::YesNoCancel);
            host_.boxes.clear();
            doc_->TellUnreachableWorkingCopies();
            EXPECT_TRUE(host_.boxes.empty()) << "named once in a run";
            if (c.fate == TaskTakenAwayThenBack || c.fate == SavedOverThenBack) {
                // Left for later; the plan holds the task again by its open.
                std::filesystem::rename(NativePath(path) + ".as-it-was", NativePath(path));
                CTask* back = OpenedTask(path, id);
                ASSERT_NE(back, nullptr);
                EXPECT_TRUE(Offers(back)) << "the named edit waited for its plan all the same";
                EXPECT_EQ(HandedOut(back), edit);
                EXPECT_FALSE(doc_->working_copies.HasUnreachable());
                continue;
            }
            // The next start names it again; はい keeps it as a file.
            EndProgram();
            Restart();
            const std::string target = dir_.file(folder + "/kept.txt");
            host_.answers = {MsgAnswer::Yes};
            host_.keep_paths = {WidePath(target)};
            doc_->TellUnreachableWorkingCopies();
            ASSERT_EQ(host_.boxes.size(), 1u);
            EXPECT_EQ(testsupport::Exists(target) ? testsupport::ReadFile(target) : "<none>", edit);
            EXPECT_FALSE(testsupport::Exists(copy));
            continue;
        }
        if (c.fate == Unmounted)
            std::filesystem::remove(share);
        if (c.fate == Unreachable || c.fate == Unmounted)
            std::filesystem::rename(dir_.file(folder + "/unmounted"), share);
        EndProgram();
        Restart();
        CTask* opened = OpenedTask(path, id);
        ASSERT_NE(opened, nullptr);
        EXPECT_TRUE(Offers(opened)) << "the edit waited for its plan";
        EXPECT_EQ(HandedOut(opened), edit);
    }
}

// A file attached to the plan's task and the task dragged into the other
// file, both unsaved, its copy then handed out there and edited; the plan
// saved as another file (or not), and the run ends (a kill, or はい to the
// copies and いいえ to the files). The next start opens the other file,
// which holds no such task, and not the plan the record waits for. A plan
// on disk that holds the task without the attachment takes the edit
// nowhere: the start names it, although the other file is open. A plan
// that holds the task with the attachment (saved so) waits, and its open
// offers the edit.
TEST_F(WorkingCopyRegisterTest, AnEditWhoseTaskOnlyAnUnsavedDragHeldIsNamedAtTheStart)
{
    struct Case {
        const char* what;
        bool attachment_saved; // the plan saved with the attachment before the drag
        bool saved_as;         // the plan then saved as another file
        bool killed;           // else ended: はい to the copies, いいえ to the files
        bool named;
    };
    const Case cases[] = {
        {"attached unsaved, the plan saved as another file, killed", false, true, true, true},
        {"attached unsaved, the plan saved as another file, ended", false, true, false, true},
        {"attached unsaved, killed", false, false, true, true},
        {"attached unsaved, ended", false, false, false, true},
        {"attached and saved, the plan saved as another file, killed", true, true, true, false},
        {"attached and saved, ended", true, false, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartAfresh();
        const std::string folder = "dragged" + std::to_string(++n);
        CTask* task = nullptr;
        CTask* plan = AddSavedFile(folder, task, L"alpha");
        CTask* otherTask = nullptr;
        CTask* other = AddSavedFile(folder + "/other", otherTask, L"受付");
        otherTask->folder = true;
        const std::wstring planPath = Record(plan).path;
        const std::wstring otherPath = Record(other).path;
        if (c.attachment_saved)
            Attach(task, "alpha.txt", "alpha as attached");
        ASSERT_TRUE(doc_->SaveDocument(plan, L""));
        ASSERT_TRUE(doc_->SaveDocument(other, L""));
        const GUID id = task->id;
        Restart();
        task = OpenedTask(planPath, id);
        ASSERT_NE(task, nullptr);
        ASSERT_TRUE(doc_->OnOpenDocument(otherPath));
        plan = doc_->FindFileByPath(planPath);
        other = doc_->FindFileByPath(otherPath);
        ASSERT_NE(other, nullptr);
        if (!c.attachment_saved) {
            Select(task);
            doc_->NoteTaskChange(task);
            Attach(task, "alpha.txt", "alpha as attached");
            task->SetDirty();
            ASSERT_TRUE(doc_->CommitTaskChange());
        }
        ASSERT_TRUE(doc_->MoveTask(other->FindChildByName(L"受付"), 0, task));
        doc_->CommitTaskChange();
        ASSERT_EQ(doc_->GetFileNode(task), other);
        const std::string edit = std::string("alpha edited, ") + c.what;
        const std::string copy = HandOutAndEdit(task, edit);
        if (c.saved_as) {
            ASSERT_TRUE(doc_->SaveDocument(plan, WidePath(dir_.file(folder + "/saved-as.xhc5"))));
        }
        if (!c.killed) {
            host_.answers = {MsgAnswer::Yes};
            host_.answer = MsgAnswer::No;
            ASSERT_TRUE(doc_->CanCloseFrame());
            doc_->PreCloseFrame();
            EndProgram();
            host_.answer = MsgAnswer::Ok;
        }

        // The next start opens the other file alone.
        Restart();
        doc_->LoadRecycler();
        ASSERT_TRUE(doc_->OnOpenDocument(otherPath));
        ASSERT_EQ(FindNamedIn(doc_->FindFileByPath(otherPath), L"alpha"), nullptr);
        host_.boxes.clear();
        host_.answers = {MsgAnswer::Cancel};
        doc_->TellUnreachableWorkingCopies();
        ASSERT_EQ(host_.boxes.size(), c.named ? 1u : 0u);
        EXPECT_EQ(testsupport::ReadFile(copy), edit) << "nothing deleted unasked";
        if (c.named) {
            EXPECT_NE(host_.boxes[0].text.find(L"alpha.txt"), std::wstring::npos) << Utf8FromWide(host_.boxes[0].text);
            EXPECT_EQ(host_.boxes[0].buttons, MsgButtons::YesNoCancel);
            // The next start names it again; はい keeps it as a file.
            EndProgram();
            Restart();
            ASSERT_TRUE(doc_->OnOpenDocument(otherPath));
            const std::string target = dir_.file(folder + "/kept.txt");
            host_.boxes.clear();
            host_.answers = {MsgAnswer::Yes};
            host_.keep_paths = {WidePath(target)};
            doc_->TellUnreachableWorkingCopies();
            ASSERT_EQ(host_.boxes.size(), 1u);
            EXPECT_EQ(testsupport::Exists(target) ? testsupport::ReadFile(target) : "<none>", edit);
            EXPECT_FALSE(testsupport::Exists(copy));
            continue;
        }
        CTask* opened = OpenedTask(planPath, id);
        ASSERT_NE(opened, nullptr);
        EXPECT_TRUE(Offers(opened)) << "the edit waited for its plan";
        EXPECT_EQ(HandedOut(opened), edit);
    }
}

// Another program (B) deletes the attachment whose working copy this one
// (A) handed out from its task, which stays where it is, and saves: after
// A was killed (the start finds the task without it as the file opens), or
// while A runs (A's save merges it in). No task offers the copy any more:
// an edit is named once with a way to keep it, and again at the next start
// until the user settles it; a copy never edited is named never.
TEST_F(WorkingCopyRegisterTest, AnEditWhoseAttachmentAnotherProgramDeletedIsNamed)
{
    struct Case {
        const char* what;
        bool killed; // else merged while A runs
        bool edited;
    };
    const Case cases[] = {
        {"killed, then deleted: edited", true, true},
        {"killed, then deleted: no edit", true, false},
        {"deleted, merged: edited", false, true},
        {"deleted, merged: no edit", false, false},
    };
    const int64_t start = clock_.NowUnixMs();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clock_.Set(start);
        StartAfresh();
        CTask* task = nullptr;
        CTask* file = AddSavedFile("stripped" + std::to_string(++n), task, L"alpha");
        Attach(task, "alpha.txt", "alpha as attached");
        Attach(task, "beta.txt", "beta as attached");
        const std::wstring path = Record(file).path;
        const GUID id = task->id;
        ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain(file, task));
        const std::string edit = std::string("alpha edited, then ") + c.what;
        std::string copy;
        ASSERT_NO_FATAL_FAILURE(HandOut(task, c.edited, edit, copy));
        if (c.killed)
            Restart();

        const pid_t other =
            testsupport::StartSaveWorker({"detach", NativePath(path), dir_.file("B" + std::to_string(n)), "alpha"});
        ASSERT_GT(other, 0);
        ASSERT_EQ(testsupport::WaitForExit(other), 0) << "B saved its change";
        if (c.killed) {
            // The start comes after B's save (stamped by the real clock).
            clock_.Set((static_cast<int64_t>(::time(nullptr)) + 60) * 1000);
            task = OpenedTask(path, id);
            ASSERT_NE(task, nullptr);
        } else {
            clock_.Advance(2000);
            ASSERT_TRUE(doc_->SaveDocument(file, L""));
        }
        ASSERT_EQ(task->attachments.size(), 1u) << "B's deletion is in";
        EXPECT_FALSE(Offers(task));

        host_.boxes.clear();
        host_.answers = {MsgAnswer::Cancel};
        doc_->TellUnreachableWorkingCopies();
        ASSERT_EQ(host_.boxes.size(), c.edited ? 1u : 0u) << "an edit is named, a copy never edited is not";
        if (!c.edited)
            continue;
        EXPECT_NE(host_.boxes[0].text.find(L"alpha.txt"), std::wstring::npos) << Utf8FromWide(host_.boxes[0].text);
        EXPECT_EQ(host_.boxes[0].buttons, MsgButtons::YesNoCancel);
        EXPECT_EQ(testsupport::ReadFile(copy), edit);
        host_.boxes.clear();
        doc_->TellUnreachableWorkingCopies();
        EXPECT_TRUE(host_.boxes.empty()) << "named once in a run";
        // The close names it no more: it is no edit of the plan's.
        host_.answers = {MsgAnswer::Cancel};
        EXPECT_TRUE(doc_->AskChangedWorkingCopies(nullptr));
        EXPECT_TRUE(host_.boxes.empty());
        // The next start names it again; はい keeps it as a file.
        EndProgram();
        Restart();
        const std::string target = dir_.file("stripped" + std::to_string(n) + "/kept.txt");
        host_.answers = {MsgAnswer::Yes};
        host_.keep_paths = {WidePath(target)};
        doc_->TellUnreachableWorkingCopies();
        ASSERT_EQ(host_.boxes.size(), 1u);
        EXPECT_EQ(testsupport::Exists(target) ? testsupport::ReadFile(target) : "<none>", edit);
        EXPECT_FALSE(testsupport::Exists(copy));
    }
}

// A merge whose version replaces the one this program's saved write-back
// stored, told before any save of the file: the very version the
// write-back replaced makes the copy's bytes an edit again; a newer one
// leaves the copy behind, with no edit. Not so a newer version that the
// server copy brings into a synchronised file the end of the session wrote
// on the disk alone: that save's merge of the server copy puts it over the
// write-back before any copy of the file that lasts held it, and the copy
// holds the edit, behind, until the next start offers it. A newer version
// that a merge of the file on disk alone brings (another program read the
// write-back there) leaves it behind, with no edit, as any stored one.
TEST_F(WorkingCopyRegisterTest, AMergeThatReplacesAWriteBackSettlesTheCopyAtOnce)
{
    struct Case {
        const char* what;
        bool replacedVersion; // the merge brings the version the write-back replaced
        bool sessionEnd;      // the write-back's save wrote the synchronised file alone
        bool fromServer;      // the merge takes in the server copy
        bool otherFirst;      // a merge of the disk copy changed another task before
    };
    const Case cases[] = {
        {"the version the write-back replaced", true, false, false, false},
        {"a newer version of another program", false, false, false, false},
        {"a newer version in the server copy, after the end wrote the file alone", false, true, true, false},
        {"a newer version on the disk, after the end wrote the file alone", false, true, false, false},
        {"the same, the disk copy merged for another task first", false, true, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartAfresh();
        CTask* task = nullptr;
        CTask* file = AddSavedFile("written" + std::to_string(++n), task, L"alpha");
        const AttachmentInfo attached = Attach(task, "alpha.txt", "alpha as attached");
        ASSERT_TRUE(doc_->SaveDocument(file, L""));
        doc_->current_file = file;
        const std::string copy = HandOutAndEdit(task, "alpha as stored");
        ASSERT_EQ(WriteBack(task), "alpha as stored");
        clock_.Advance(2000);
        ASSERT_NO_FATAL_FAILURE(SaveSynchronised(file, c.sessionEnd));
        ASSERT_TRUE(doc_->working_copies.Changed(file).empty());

        if (c.otherFirst)
            TaskReplacedByMerge(file, file, false);
        // The merge's version, as it takes it into the task.
        if (c.replacedVersion)
            task->attachments[0] = attached;
        else
            TheirNewerVersion(task);
        TaskReplacedByMerge(file, task, c.fromServer);

        const auto& copies = doc_->working_copies.Copies();
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_FALSE(copies[0]->written_back);
        const bool edit = c.replacedVersion || c.fromServer;
        EXPECT_EQ(doc_->working_copies.Changed(file).size(), edit ? 1u : 0u)
            << "the copy holds an edit against the version it replaced";
        EXPECT_EQ(doc_->working_copies.IsBehind(*copies[0]), !c.replacedVersion);
        EXPECT_EQ(testsupport::ReadFile(copy), "alpha as stored");
        if (!c.fromServer)
            continue;
        // The save goes on with its upload, and the program ends: the next
        // start offers the edit on the task.
        const std::wstring path = Record(file).path;
        const GUID id = task->id;
        ASSERT_TRUE(doc_->SaveDocument(file, L""));
        EndProgram();
        Restart();
        ASSERT_NE(OpenedTask(path, id), nullptr);
        EXPECT_EQ(doc_->working_copies.Changed(nullptr).size(), 1u) << "the next start offers the edit";
        EXPECT_EQ(testsupport::ReadFile(copy), "alpha as stored");
    }
}

// The end of a session writes a synchronised file on the disk alone and
// then takes in the server copy. A program killed between the two, or whose
// file closed before the server copy came (an unreachable server), has the
// write-back on the disk only: the next start's merge of a server copy
// that holds another program's newer version makes the copy an edit again;
// a save that takes the server copy in without such a version stores it
// (the end's clean-up then deletes the copy); another program's version
// that a merge of the disk copy brings read the write-back there (the copy
// is behind, no edit). The wait outlives the attachment opened again after
// the start, and its removal undone.
TEST_F(WorkingCopyRegisterTest, AWriteBackTheEndWroteOnTheDiskAloneWaitsForTheServerCopy)
{
    enum class Then { ServerNewer, SavedWithServer, DiskNewer };
    enum class Between { Nothing, OpenedAgain, TakenOffAndUndone, TakenOffAndKilled, ServerHoldsIt };
    struct Case {
        const char* what;
        bool killed; // else the file closed, and the program ended
        Then then;
        Between between = Between::Nothing; // after the start, before what follows
    };
    const Case cases[] = {
        {"killed, the server copy newer", true, Then::ServerNewer},
        {"killed, saved with the server copy", true, Then::SavedWithServer},
        {"killed, the disk copy newer", true, Then::DiskNewer},
        {"closed and ended, the server copy newer", false, Then::ServerNewer},
        {"closed and ended, saved with the server copy", false, Then::SavedWithServer},
        {"killed, opened again, the server copy newer", true, Then::ServerNewer, Between::OpenedAgain},
        {"killed, taken off and undone, the server copy newer", true, Then::ServerNewer, Between::TakenOffAndUndone},
        {"killed, taken off, killed again, the server copy newer", true, Then::ServerNewer,
         Between::TakenOffAndKilled},
        {"killed, the server copy holding it, then newer", true, Then::ServerNewer, Between::ServerHoldsIt},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartAfresh();
        CTask* task = nullptr;
        CTask* file = AddSavedFile("due" + std::to_string(++n), task, L"alpha");
        Attach(task, "alpha.txt", "alpha as attached");
        ASSERT_TRUE(doc_->SaveDocument(file, L""));
        doc_->current_file = file;
        const std::string copy = HandOutAndEdit(task, "alpha as stored");
        ASSERT_EQ(WriteBack(task), "alpha as stored");
        clock_.Advance(2000);
        ASSERT_NO_FATAL_FAILURE(SaveSynchronised(file, true));
        const std::wstring path = Record(file).path;
        const GUID id = task->id;
        if (!c.killed) {
            ASSERT_NO_FATAL_FAILURE(CloseDeclined(file));
            EndProgram();
        }
        ASSERT_EQ(testsupport::ReadFile(copy), "alpha as stored");
        Restart();
        task = OpenedTask(path, id);
        ASSERT_NE(task, nullptr);
        file = doc_->FindFileByPath(path);
        EXPECT_TRUE(doc_->working_copies.Changed(file).empty()) << "the file on disk holds the write-back";
        doc_->current_file = file;
        if (c.between == Between::OpenedAgain) {
            EXPECT_EQ(HandedOut(task), "alpha as stored");
        } else if (c.between == Between::TakenOffAndUndone) {
            ASSERT_NO_FATAL_FAILURE(TakeOffFirstAttachment(task));
            ASSERT_TRUE(doc_->Undo());
            ASSERT_EQ(task->attachments.size(), 1u);
            doc_->working_copies.Persist();
            EXPECT_TRUE(doc_->working_copies.Changed(file).empty());
        } else if (c.between == Between::TakenOffAndKilled) {
            ASSERT_NO_FATAL_FAILURE(TakeOffFirstAttachment(task));
            doc_->working_copies.Persist();
            Restart(); // the file on disk still holds the write-back
            task = OpenedTask(path, id);
            ASSERT_NE(task, nullptr);
            file = doc_->FindFileByPath(path);
            EXPECT_TRUE(doc_->working_copies.Changed(file).empty());
        } else if (c.between == Between::ServerHoldsIt) {
            // Another program read the write-back on the disk and uploaded
            // it: the server copy's version holds it, and the later newer
            // version of that program is no edit of this one's.
            TaskReplacedByMerge(file, task, true);
            EXPECT_TRUE(doc_->working_copies.Changed(file).empty());
        }
        if (c.then == Then::SavedWithServer) {
            Record(file).inet = true;
            host_.connected = true;
            ASSERT_TRUE(doc_->SaveDocument(file, L""));
            EXPECT_TRUE(doc_->working_copies.Changed(file).empty());
            EndProgram();
            EXPECT_FALSE(std::filesystem::exists(copy)) << "a stored write-back's copy goes at the end";
            continue;
        }
        TheirNewerVersion(task);
        TaskReplacedByMerge(file, task, c.then == Then::ServerNewer);
        const bool edit = c.then == Then::ServerNewer && c.between != Between::ServerHoldsIt;
        EXPECT_EQ(doc_->working_copies.Changed(file).size(), edit ? 1u : 0u);
        EndProgram();
        EXPECT_EQ(std::filesystem::exists(copy), edit) << "the copy of an edit stays for the next start";
    }
}

// An earlier version kept the working copies, and the edits nobody stored,
// in the one-time folder. The first start of this version, which keeps
// them in a lasting folder of their own, moves what that folder's index
// names there and offers the edit as before; it takes nothing the index
// does not name, and nothing through a link; a second start moves nothing
// more.
TEST_F(WorkingCopyRegisterTest, AnEditAnEarlierVersionLeftInTheOneTimeFolderIsOfferedAgain)
{
    const std::string bytes = "alpha as attached";
    const std::string edit = "alpha edited under an earlier version";
    CTask* task = nullptr;
    CTask* file = AddSavedFile("A", task, L"alpha");
    Attach(task, "alpha.txt", bytes);
    doc_->current_file = file;
    ASSERT_TRUE(doc_->SaveDocument(file, L""));
    const GUID id = task->id;
    const std::wstring path = Record(file).path;
    const std::string once = NativePath(folders::OneTimeFolder());
    const std::string copy = HandOutAndEdit(task, edit);
    ASSERT_EQ(copy.rfind(once + "wc-", 0), 0u) << copy;
    doc_->unattended = true;
    ASSERT_TRUE(doc_->CanCloseFrame());
    doc_->PreCloseFrame();
    EndProgram();
    ASSERT_EQ(testsupport::ReadFile(copy), edit);
    // A record whose folder is a link out of the folder, and a folder no
    // record names.
    const std::string outside = dir_.file("outside");
    std::filesystem::create_directories(outside);
    testsupport::WriteFile(outside + "/beta.txt", "not the register's");
    std::filesystem::create_directory_symlink(outside, once + "wc-abcdefghijklmnop");
    const std::string index = once + WorkingCopyRegister::kIndexName;
    testsupport::WriteFile(index, testsupport::ReadFile(index) + "\n[wc-abcdefghijklmnop]\nname=beta.txt\nsize=3\nsha1=" +
                                      std::string(40, '0') + "\n");
    std::filesystem::create_directories(once + "wc-abcdefghijklmnoq");
    testsupport::WriteFile(once + "wc-abcdefghijklmnoq/gamma.txt", "nobody's");

    const std::string lasting = dir_.file("state/Vorn5/WorkingCopies");
    folders::SetWorkingCopyFolder(WidePath(lasting));
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start == 1 ? "the first start of this version" : "the second start");
        Restart();
        CTask* opened = OpenedTask(path, id);
        ASSERT_NE(opened, nullptr);
        EXPECT_TRUE(Offers(opened));
        EXPECT_EQ(HandedOut(opened), edit);
        ASSERT_EQ(doc_->working_copies.Copies().size(), 1u);
        EXPECT_EQ(NativePath(doc_->working_copies.PathOf(*doc_->working_copies.Copies()[0])).rfind(lasting + "/wc-", 0),
                  0u);
        EXPECT_FALSE(testsupport::Exists(copy)) << "moved, not copied";
        EXPECT_TRUE(std::filesystem::is_symlink(once + "wc-abcdefghijklmnop"));
        EXPECT_EQ(testsupport::ReadFile(outside + "/beta.txt"), "not the register's");
        EXPECT_FALSE(testsupport::Exists(lasting + "/wc-abcdefghijklmnop"));
        EXPECT_EQ(testsupport::ReadFile(once + "wc-abcdefghijklmnoq/gamma.txt"), "nobody's");
        EXPECT_FALSE(testsupport::Exists(lasting + "/wc-abcdefghijklmnoq"));
    }
}

// A task cut from the plan into another file, that file saved, the copy
// handed out there and edited; the task then cut back into the plan and
// the plan closed with its changes declined, the other file still open
// with the cut not saved. Opening the plan again shows the task as its
// file on disk holds it: it offers the edit, and the other file closed
// declined and opened again (it holds the task too) offers it on no
// second task. Where the plan on disk holds the task without the
// attachment (taken off and saved, a file attached anew not saved), the
// plan's task takes no edit of an attachment it does not hold, and the
// other file opened again offers it on the task it holds.
TEST_F(WorkingCopyRegisterTest, AnEditOfATaskCutBackIntoAPlanThatIsDeclinedComesWithThePlansTask)
{
    for (const bool bare : {false, true}) {
        SCOPED_TRACE(bare ? "the plan on disk without the attachment" : "the plan on disk with it");
        StartAfresh();
        TwoFiles files;
        ASSERT_NO_FATAL_FAILURE(
            OpenPlanAndOther(bare ? "cutbackbare" : "cutback", L"beta", "beta.txt", "beta as attached", files));
        if (bare) {
            ASSERT_NO_FATAL_FAILURE(TakeOffFirstAttachment(files.task));
            ASSERT_TRUE(doc_->SaveDocument(files.plan, L""));
            Select(files.task);
            doc_->NoteTaskChange(files.task);
            Attach(files.task, "beta.txt", "beta attached anew");
            files.task->SetDirty();
            ASSERT_TRUE(doc_->CommitTaskChange());
        }
        ASSERT_NO_FATAL_FAILURE(Cut(files.task));
        CTask* into = files.other->FindChildByName(L"受付");
        ASSERT_NO_FATAL_FAILURE(PasteInto(into));
        ASSERT_TRUE(doc_->SaveDocument(files.other, L""));
        CTask* inOther = into->FindChildByName(L"beta");
        ASSERT_NE(inOther, nullptr);
        const GUID otherId = inOther->id;
        const std::string edit = "beta edited in the other file";
        HandOutAndEdit(inOther, edit);
        ASSERT_NO_FATAL_FAILURE(Cut(inOther));
        ASSERT_NO_FATAL_FAILURE(PasteInto(files.plan));
        ASSERT_NO_FATAL_FAILURE(CloseDeclined(files.plan, {MsgAnswer::Yes}));

        ASSERT_TRUE(doc_->OnOpenDocument(files.plan_path));
        CTask* back = doc_->FindFileByPath(files.plan_path)->FindChildByName(L"beta");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Offers(back), !bare);
        if (!bare) {
            EXPECT_EQ(HandedOut(back), edit);
        }
        EXPECT_FALSE(doc_->working_copies.HasUnreachable());

        ASSERT_NO_FATAL_FAILURE(CloseDeclined(doc_->FindFileByPath(files.other_path)));
        ASSERT_TRUE(doc_->OnOpenDocument(files.other_path));
        CTask* again = doc_->FindFileByPath(files.other_path)->FindChildById(otherId, -1);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(Offers(again), bare);
        if (bare) {
            EXPECT_EQ(HandedOut(again), edit);
        } else {
            EXPECT_TRUE(Offers(back));
        }
        EXPECT_FALSE(doc_->working_copies.HasUnreachable());
    }
}

// A copy of the task pasted into the other file (its attachment stored
// anew there) before the task's move into that file, saved and undone:
// the copy then handed out knows the attachment the other file on disk
// holds the task with, not the pasted copy's, and another program's move
// of their folder, merged in, takes the edit along with the task.
TEST_F(WorkingCopyRegisterTest, AnEditHandedOutAfterAnUndoneMoveKnowsOnlyItsOwnAttachment)
{
    StartAfresh();
    TwoFiles files;
    ASSERT_NO_FATAL_FAILURE(OpenPlanAndOther("undoneownattachment", L"alpha", "alpha.txt", "alpha as attached", files));
    doc_->LoadRecycler();
    CTask* task = files.task;
    CTask* desk = files.other->FindChildByName(L"受付");
    AddTask(files.other, L"箱", true);
    ASSERT_TRUE(doc_->SaveDocument(files.other, L""));
    Select(task);
    ASSERT_TRUE(doc_->Copy());
    ASSERT_NO_FATAL_FAILURE(PasteInto(desk));
    CTask* pasted = desk->FindChildByName(L"alpha");
    ASSERT_NE(pasted, nullptr);
    ASSERT_NE(pasted, task);
    doc_->NoteTaskChange(pasted);
    pasted->name = L"alpha copy";
    pasted->SetDirty();
    ASSERT_TRUE(doc_->CommitTaskChange());
    ASSERT_TRUE(doc_->SaveDocument(files.other, L""));
    ASSERT_FALSE(pasted->attachments.empty());
    const GUID pastedAttachment = pasted->attachments[0].id;
    ASSERT_NE(pastedAttachment, task->attachments[0].id);

    ASSERT_TRUE(doc_->MoveTask(desk, 0, task));
    doc_->CommitTaskChange();
    const GUID inOther = task->id;
    ASSERT_TRUE(doc_->SaveDocument(files.plan, L""));
    ASSERT_TRUE(doc_->SaveDocument(files.other, L""));
    ASSERT_TRUE(doc_->Undo());
    ASSERT_NE(task->id, inOther);
    const std::string edit = "alpha edited after the undone move";
    HandOutAndEdit(task, edit);
    ASSERT_EQ(doc_->working_copies.Copies().size(), 1u);
    const auto& ids = doc_->working_copies.Copies()[0]->attachment;
    EXPECT_EQ(std::find(ids.begin(), ids.end(), pastedAttachment), ids.end())
        << "the record of alpha knows the attachment id of the pasted copy";

    // Killed; the next start opens the other file, which holds alpha.
    Restart();
    doc_->LoadRecycler();
    ASSERT_TRUE(doc_->OnOpenDocument(files.other_path));
    CTask* other = doc_->FindFileByPath(files.other_path);
    CTask* t = other->FindChildById(inOther, -1);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(Offers(t));
    // Another program moves the folder into 箱; this one's save merges it.
    {
        const pid_t b = testsupport::StartSaveWorker({"move", NativePath(files.other_path), dir_.file("undoneownattachment-b"), "受付", "箱"});
        ASSERT_GT(b, 0);
        ASSERT_EQ(testsupport::WaitForExit(b), 0);
        clock_.Advance(2000);
    }
    ASSERT_TRUE(doc_->SaveDocument(other, L""));
    CTask* alphaMoved = FindNamedIn(other->FindChildByName(L"箱"), L"alpha");
    ASSERT_NE(alphaMoved, nullptr) << "the merge took B's move";
    ASSERT_NE(alphaMoved->id, inOther);
    EXPECT_FALSE(doc_->working_copies.HasUnreachable()) << "named, though another program only moved its folder";
    EXPECT_TRUE(Offers(alphaMoved));
    EXPECT_EQ(HandedOut(alphaMoved), edit);
}

// The program killed after the plan's save wrote the file and before
// the register's index noted it (the task cut and pasted into 個人, so its
// newest place, not yet held, is the one the plan on disk holds). Opening
// the plan binds the copy at that newest place; the start's reading of the
// closed plan must not name it lost first.
TEST_F(WorkingCopyRegisterTest, TheStartKeepsAnEditItsClosedPlanHoldsAtItsNewestPlace)
{
    TwoFiles files;
    ASSERT_NO_FATAL_FAILURE(OpenPlanAndOther("newestheld", L"nu", "nu.txt", "nu as attached", files));
    doc_->LoadRecycler();
    const std::string edit = "nu edited, moved, saved, killed before the index";
    HandOutAndEdit(files.task, edit);
    ASSERT_NO_FATAL_FAILURE(Cut(files.task));
    ASSERT_NO_FATAL_FAILURE(PasteInto(files.plan->FindChildByName(L"個人")));
    doc_->working_copies.Persist();
    const std::string index = NativePath(folders::WorkingCopyFolder()) + "/" + WorkingCopyRegister::kIndexName;
    const std::string before = testsupport::ReadFile(index);
    ASSERT_TRUE(doc_->SaveDocument(files.plan, L""));
    testsupport::WriteFile(index, before); // killed before the index was written
    Restart();
    doc_->LoadRecycler();
    host_.boxes.clear();
    host_.answers = {MsgAnswer::Cancel};
    doc_->TellUnreachableWorkingCopies();
    EXPECT_TRUE(host_.boxes.empty()) << "the start named an edit whose task the closed plan holds";
    ASSERT_TRUE(doc_->OnOpenDocument(files.plan_path));
    CTask* task = FindNamedIn(doc_->FindFileByPath(files.plan_path), L"nu");
    ASSERT_NE(task, nullptr);
    EXPECT_TRUE(Offers(task)) << "the plan's task offers no edit";
    EXPECT_EQ(HandedOut(task), edit);
}

// The bin emptied while the plan is open with the cut unsaved, then
// the plan ends as the user ends it: saved as another file (the plan on disk
// still holds the task), declined at the program's end, or saved by the
// session's end. The edit is never dropped: the plan opened again offers it,
// or it is named.
TEST_F(WorkingCopyRegisterTest, TheBinEmptiedBeforeThePlansEndKeepsTheEdit)
{
    enum class End { SavedAs, DeclinedAtEnd, SessionEnd, SavedAsThenOldOpened };
    const struct {
        const char* name;
        End end;
        bool written;
    } cases[] = {
        {"saved as", End::SavedAs, false},
        {"written back, saved as", End::SavedAs, true},
        {"saved as, the old plan opened in the same run", End::SavedAsThenOldOpened, false},
        {"written back, saved as, the old plan opened in the same run", End::SavedAsThenOldOpened, true},
        {"declined at the end", End::DeclinedAtEnd, false},
        {"written back, declined at the end", End::DeclinedAtEnd, true},
        {"session end", End::SessionEnd, false},
        {"written back, session end", End::SessionEnd, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartAfresh();
        TwoFiles files;
        const std::string edit = std::string("nu edited, ") + c.name;
        ASSERT_NO_FATAL_FAILURE(
            EmptyTheBinBeforeThePlansSave("binbeforeend" + std::to_string(n++), edit, c.written, true, files));
        bool named = false;
        switch (c.end) {
        case End::SavedAs:
        case End::SavedAsThenOldOpened: {
            const std::wstring twin = files.plan_path + L".twin.xhc5";
            ASSERT_TRUE(doc_->SaveDocument(files.plan, twin));
            HolderOf(edit, named);
            if (named)
                continue; // named: kept for the user
            if (c.end == End::SavedAsThenOldOpened) {
                ASSERT_TRUE(doc_->OnOpenDocument(files.plan_path));
                CTask* task = FindNamedIn(doc_->FindFileByPath(files.plan_path), L"nu");
                ASSERT_NE(task, nullptr);
                EXPECT_TRUE(Offers(task)) << "the old plan's task offers no edit (same run)";
                EXPECT_EQ(HandedOut(task), edit);
                EndProgram();
                continue;
            }
            ASSERT_NO_FATAL_FAILURE(CloseDeclined(doc_->FindFileByPath(twin)));
            EndProgram();
            Restart();
            doc_->LoadRecycler();
            break;
        }
        case End::DeclinedAtEnd:
            // いいえ to the plan at the program's end (no copy asked about).
            host_.answers = {};
            host_.answer = MsgAnswer::No;
            ASSERT_TRUE(doc_->CanCloseFrame());
            doc_->PreCloseFrame();
            EndProgram();
            host_.answer = MsgAnswer::Ok;
            Restart();
            doc_->LoadRecycler();
            break;
        case End::SessionEnd:
            doc_->unattended = true;
            host_.answer = MsgAnswer::Yes;
            ASSERT_TRUE(doc_->SaveDocument(files.plan, L""));
            doc_->working_copies.Persist();
            doc_->unattended = false;
            Restart();
            doc_->LoadRecycler();
            host_.boxes.clear();
            host_.answers = {MsgAnswer::Cancel};
            doc_->TellUnreachableWorkingCopies();
            EXPECT_EQ(host_.boxes.size(), 1u) << "the session end's save of the plan without it names no edit";
            continue;
        }
        host_.boxes.clear();
        host_.answers = {MsgAnswer::Cancel};
        doc_->TellUnreachableWorkingCopies();
        const bool told = !host_.boxes.empty();
        ASSERT_TRUE(doc_->OnOpenDocument(files.plan_path));
        CTask* task = FindNamedIn(doc_->FindFileByPath(files.plan_path), L"nu");
        ASSERT_NE(task, nullptr);
        EXPECT_FALSE(told) << "named although the plan on disk holds the task";
        EXPECT_TRUE(Offers(task)) << "the plan's task offers no edit";
        EXPECT_EQ(HandedOut(task), edit);
        EndProgram();
    }
}

// Another program (another user's window) holds the closed plan
// locked at the start: the start's reading of it must not stall the window.
TEST_F(WorkingCopyRegisterTest, TheStartDoesNotWaitForAClosedPlanAnotherProgramHolds)
{
    CTask* task = nullptr;
    CTask* file = AddSavedFile("heldbyanother", task, L"alpha");
    Attach(task, "alpha.txt", "alpha as attached");
    const std::wstring path = Record(file).path;
    ASSERT_TRUE(doc_->SaveDocument(file, L""));
    const std::string edit = "alpha edited, the plan then held by another";
    const std::string copy = HandOutAndEdit(task, edit);
    doc_->Init();
    ASSERT_TRUE(doc_->RemoveFileNode(file));
    EndProgram();
    const int fd = ::open(NativePath(path).c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    uint32_t waited = 0;
    VornApp::SetSleepForTests([&](uint32_t ms) { waited += ms; });
    Restart();
    host_.boxes.clear();
    doc_->TellUnreachableWorkingCopies();
    VornApp::SetSleepForTests(nullptr);
    ::close(fd);
    EXPECT_TRUE(host_.boxes.empty());
    EXPECT_LT(waited, 1000u) << "the window's idle pass waited " << waited << " ms for one closed plan";
    EXPECT_EQ(testsupport::ReadFile(copy), edit);
}

// An edit the start named, left: はい with the chooser cancelled, or
// キャンセル. It still waits for its plan: should the plan hold the task
// again by its open (a backup put back), it binds there; opened without the
// task, the plan asks nothing more in the run.
TEST_F(WorkingCopyRegisterTest, AnEditNamedAtTheStartStillWaitsForItsPlan)
{
    const struct {
        const char* name;
        MsgAnswer answer;
        bool put_back; // the plan put back as it was before its open
    } cases[] = {
        {"はい, the chooser cancelled, the plan put back", MsgAnswer::Yes, true},
        {"キャンセル, the plan opened without the task", MsgAnswer::Cancel, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring path;
        GUID id = GUID_NULL;
        std::string copy;
        const std::string edit = std::string("alpha edited, ") + c.name;
        ASSERT_NO_FATAL_FAILURE(KeptEditNamedAtTheStart("namedwaiting" + std::to_string(n++) + "/share", edit,
                                                        c.put_back, c.answer, path, id, copy));
        if (c.put_back) {
            std::filesystem::rename(NativePath(path) + ".as-it-was", NativePath(path));
            CTask* back = OpenedTask(path, id);
            ASSERT_NE(back, nullptr);
            EXPECT_TRUE(Offers(back)) << "the edit left at the start no longer waits for its plan";
            EXPECT_EQ(HandedOut(back), edit);
        } else {
            ASSERT_TRUE(doc_->OnOpenDocument(path));
            host_.boxes.clear();
            host_.answers = {MsgAnswer::Cancel};
            doc_->TellUnreachableWorkingCopies();
            EXPECT_EQ(host_.boxes.size(), 0u) << "asked again in the run";
            EXPECT_EQ(testsupport::ReadFile(copy), edit);
        }
        EndProgram();
    }
}

// The bin emptied while the plan is open with the cut unsaved, the program
// killed, another program saves the plan without the task: the start names
// the edit once, and はい keeps its bytes. The plan untouched: nothing is
// named, and the plan's open offers the edit.
TEST_F(WorkingCopyRegisterTest, AnEditTheEmptiedBinLeftToThePlanIsNamedOnceTheirSaveTookTheTask)
{
    int n = 0;
    for (bool written : {false, true})
        for (bool cut : {true, false})
            for (bool theirSave : {true, false}) {
                SCOPED_TRACE(std::string(written ? "written " : "") + (cut ? "cut " : "deleted ") +
                             (theirSave ? "their save" : "untouched"));
                StartAfresh();
                TwoFiles files;
                const std::string edit = "nu edited, bin emptied, killed " + std::to_string(n);
                const std::string folder = "binkilled" + std::to_string(n++);
                ASSERT_NO_FATAL_FAILURE(OpenPlanAndOther(folder, L"nu", "nu.txt", "nu as attached", files));
                const GUID id = files.task->id;
                CTask* task = files.task;
                doc_->LoadRecycler();
                HandOutAndEdit(task, edit);
                if (written) {
                    ASSERT_EQ(WriteBack(task), edit);
                }
                if (cut) {
                    ASSERT_NO_FATAL_FAILURE(Cut(task));
                } else {
                    Select(task);
                    ASSERT_TRUE(doc_->MoveSelectionToRecycler());
                    doc_->CommitTaskChange();
                }
                EXPECT_TRUE(doc_->working_copies.EditsBelow(doc_->GetRecycler()).empty());
                ASSERT_TRUE(doc_->EmptyRecycler());
                // killed
                if (theirSave) {
                    ASSERT_NO_FATAL_FAILURE(TakeTaskOutOnDisk(files.plan_path, id, false));
                }
                Restart();
                doc_->LoadRecycler();
                host_.boxes.clear();
                const std::string target = dir_.file(folder + "/kept.txt");
                host_.answers = {MsgAnswer::Yes};
                host_.keep_paths = {WidePath(target)};
                doc_->TellUnreachableWorkingCopies();
                if (theirSave) {
                    ASSERT_EQ(host_.boxes.size(), 1u);
                    EXPECT_EQ(testsupport::Exists(target) ? testsupport::ReadFile(target) : "<none>", edit);
                    ASSERT_TRUE(doc_->OnOpenDocument(files.plan_path));
                    host_.boxes.clear();
                    doc_->TellUnreachableWorkingCopies();
                    EXPECT_TRUE(host_.boxes.empty());
                } else {
                    EXPECT_TRUE(host_.boxes.empty());
                    CTask* back = OpenedTask(files.plan_path, id);
                    ASSERT_NE(back, nullptr);
                    EXPECT_TRUE(Offers(back));
                    EXPECT_EQ(HandedOut(back), edit);
                }
                EndProgram();
            }
}

// A task moved into the other file leaves the plan on disk holding it under
// its old id. Another program changes the task there and saves; this
// program's save of the plan keeps that change over the move, so the plan
// holds their version under the old id, and the moved task is no longer
// the one the plan on disk holds. A copy handed out on the moved task and
// edited, the other file then closed with はい to the copy and いいえ to its
// changes, is not offered on their version in the plan.
TEST_F(WorkingCopyRegisterTest, AMovedTasksEditIsNotOfferedOnAnotherProgramsVersionTheMergeBroughtBack)
{
    const std::string bytes = "xi as attached";
    TwoFiles files;
    ASSERT_NO_FATAL_FAILURE(OpenPlanAndOther("broughtback", L"xi", "xi.txt", bytes, files));
    ASSERT_TRUE(doc_->MoveTask(files.other->FindChildByName(L"受付"), 0, files.task));
    doc_->CommitTaskChange();
    CTask* moved = FindNamedIn(files.other, L"xi");
    ASSERT_NE(moved, nullptr);

    CTask* back = TheirChangeMergedIntoPlan(files, L"xi");
    ASSERT_NE(back, nullptr) << "the merge kept the other program's change";
    ASSERT_EQ(back->comment, L"changed by another program");
    EXPECT_TRUE(doc_->SavedIdsOf(moved).empty()) << "the plan on disk holds their version, not the moved task";

    const std::string edit = "xi edited after the move";
    HandOutAndEdit(moved, edit);
    ASSERT_NO_FATAL_FAILURE(CloseDeclined(files.other, {MsgAnswer::Yes}));
    EXPECT_FALSE(Offers(back)) << "the moved task's edit is offered over their version";
    EXPECT_EQ(HandedOut(back), bytes);
    EndProgram();
}

} // namespace
