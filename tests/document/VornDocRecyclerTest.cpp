#include "DocumentTestSupport.h"
#include "TaskFileWriting.h"

#include "document/AttachmentFiles.h"
#include "model/AttachmentInfo.h"
#include "tests/document/AttachmentTestSupport.h"
#include "tests/document/RefusingFileCalls.h"

#include <algorithm>
#include <functional>

namespace {

using testsupport::TaskNames;

constexpr GUID kRecyclerFileId{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};

// The edits the emptying cases play on an open file: rename a task, move a
// task to the bin, save the file, undo, redo, empty the bin.
enum Step { RenameTask, DeleteT, Save, Undo, Redo, Empty };

class VornDocRecyclerTest : public VornDocTest {
protected:
    // What the steps act on: the file, the task a rename gives the new name,
    // the task a deletion moves to the bin.
    struct Targets {
        CTask* plan;
        CTask* renamed;
        const wchar_t* newName;
        CTask* deleted;
    };

    // A new document whose bin holds a task deleted in an earlier run, with
    // the file at the path open. The bin is never empty, so every deletion's
    // step names a task the emptying destroys.
    void OpenBesideAFullBin(const std::wstring& path, CTask*& plan)
    {
        doc_ = std::make_unique<CVornDoc>();
        doc_->Init();
        AddTask(doc_->GetRecycler(), L"deleted long ago");
        ASSERT_TRUE(doc_->SaveRecycler());
        ASSERT_TRUE(doc_->OnOpenDocument(path));
        plan = doc_->FindFileByPath(path);
        ASSERT_NE(plan, nullptr);
    }

    // Writes the file A, T, B at the path, opens it beside a full bin and
    // plays the steps on it (the rename makes A into A2, the deletion
    // takes T).
    void PlayOnAFreshPlan(const std::wstring& path, const std::vector<Step>& steps, CTask*& plan)
    {
        ASSERT_FALSE(IsNullGuid(testsupport::WriteTaskFile(path, {L"A", L"T", L"B"}).id));
        ASSERT_NO_FATAL_FAILURE(OpenBesideAFullBin(path, plan));
        CTask* a = plan->FindChildByName(L"A");
        CTask* t = plan->FindChildByName(L"T");
        ASSERT_TRUE(a && t);
        for (Step step : steps)
            ASSERT_NO_FATAL_FAILURE(Play(step, {plan, a, L"A2", t}));
    }

    // The program dies (no end, no question) and starts again: the new run
    // reads what the disk holds.
    void CrashAndStart()
    {
        doc_->save_prompts_on = false;
        doc_ = std::make_unique<CVornDoc>();
        doc_->Init();
    }

    // The bin emptied on disk, for the next case.
    void EmptyTheBinOnDisk()
    {
        doc_->GetRecycler()->RemoveAllChildren();
        ASSERT_TRUE(doc_->SaveRecycler());
    }

    // Plays one step; an emptying stores how many steps it dropped in
    // `dropped` when one is given.
    void Play(Step step, const Targets& on, size_t* dropped = nullptr)
    {
        switch (step) {
        case RenameTask: Rename(on.renamed, on.newName); break;
        case DeleteT:
            doc_->ClearSelection();
            doc_->SelectTask(on.deleted);
            ASSERT_TRUE(doc_->MoveSelectionToRecycler());
            ASSERT_TRUE(doc_->CommitTaskChange());
            break;
        case Save: ASSERT_TRUE(doc_->SaveDocument(on.plan, L"")); break;
        case Undo: doc_->Undo(); break;
        case Redo: doc_->Redo(); break;
        case Empty: ASSERT_TRUE(doc_->EmptyRecycler(dropped)); break;
        }
    }
};

// Deleted tasks outlive the run: closing saves the bin without a question,
// the next run loads it with their attachment records and where their
// stored files lie.
TEST_F(VornDocRecyclerTest, BinIsKeptAcrossRuns)
{
    doc_->Init();
    CTask* bin = doc_->GetRecycler();
    ASSERT_NE(bin, nullptr);
    EXPECT_EQ(bin->name, L"ごみ箱");
    EXPECT_EQ(Record(bin).id, kRecyclerFileId);
    CTask* deleted = AddTask(bin, L"deleted");
    AttachmentInfo attachment;
    attachment.id = NewRandomGuid();
    attachment.name = L"note.txt";
    deleted->AddAttachment(attachment);
    Record(bin).attachment_stores[attachment.id] = L"/home/u/plan.xhc5";
    ++Record(bin).changes;
    const GUID binId = bin->id;

    host_.boxes.clear();
    EXPECT_TRUE(doc_->SaveModified());
    EXPECT_TRUE(host_.boxes.empty());
    EXPECT_FALSE(Modified(bin));
    EXPECT_TRUE(testsupport::Exists(NativePath(CVornDoc::RecyclerPath())));

    doc_ = std::make_unique<CVornDoc>();
    doc_->Init();
    bin = doc_->GetRecycler();
    ASSERT_NE(bin, nullptr);
    EXPECT_EQ(bin->id, binId);
    EXPECT_EQ(bin->name, L"ごみ箱");
    EXPECT_EQ(bin->type, L"recycler");
    EXPECT_EQ(bin->icon_index, 7);
    EXPECT_TRUE(bin->folder);
    EXPECT_FALSE(bin->open);
    EXPECT_EQ(TaskNames(bin), (std::vector<std::wstring>{L"deleted"}));
    ASSERT_EQ(bin->children.at(0)->attachments.size(), 1u);
    EXPECT_TRUE(bin->children.at(0)->attachments[0].id == attachment.id);
    EXPECT_EQ(Record(bin).attachment_stores, (std::map<GUID, std::wstring>{{attachment.id, L"/home/u/plan.xhc5"}}));
    EXPECT_EQ(Record(bin).id, kRecyclerFileId);
    EXPECT_FALSE(Modified(bin));
    // A second Init keeps the one bin.
    doc_->Init();
    size_t bins = 0;
    for (const TaskPtr& child : doc_->root->children)
        bins += child->type == L"recycler";
    EXPECT_EQ(bins, 1u);
}

TEST_F(VornDocRecyclerTest, MissingOrDamagedBinFileGivesAnEmptyBin)
{
    for (const char* bytes : {"", "this is no task file at all, only some text"}) {
        if (*bytes)
            testsupport::WriteFile(NativePath(CVornDoc::RecyclerPath()), bytes);
        doc_ = std::make_unique<CVornDoc>();
        doc_->Init();
        CTask* bin = doc_->GetRecycler();
        ASSERT_NE(bin, nullptr);
        EXPECT_TRUE(bin->children.empty());
        EXPECT_EQ(bin->name, L"ごみ箱");
    }
}

// With [Recycler] "Top" false the bin goes behind every new file, and that
// move is no change of tasks: undoing the next commit leaves the order.
TEST_F(VornDocRecyclerTest, PlacingTheBinLeavesNoChangeBehind)
{
    app_.GetProfile().SetString(L"Recycler", L"Top", L"false");
    doc_->LoadRecycler();
    CTask* a = AddFile(L"A");
    CTask* task = AddTask(a, L"t");
    doc_->NoteTaskChange(task);
    task->name = L"t2";
    CTask* b = AddFile(L"B");
    ASSERT_TRUE(doc_->CommitTaskChange());
    const std::vector<CTask*> order{a, b, doc_->GetRecycler()};
    auto current = [&] {
        std::vector<CTask*> nodes;
        for (const TaskPtr& child : doc_->root->children)
            nodes.push_back(child.get());
        return nodes;
    };
    EXPECT_EQ(current(), order);
    doc_->Undo();
    EXPECT_EQ(task->name, L"t");
    EXPECT_EQ(current(), order);
    doc_->Redo();
    EXPECT_EQ(current(), order);
}

TEST_F(VornDocRecyclerTest, OpenedFilesGoBeforeTheBinWhenItIsNotOnTop)
{
    testsupport::TempDir dir;
    app_.GetProfile().SetString(L"Recycler", L"Top", L"false");
    for (const char* name : {"a.xhc5", "b.xhc5", "c.xhc5"}) {
        testsupport::WriteTaskFile(dir.wfile(name), {L"x"});
        ASSERT_TRUE(doc_->OnOpenDocument(dir.wfile(name)));
        EXPECT_EQ(doc_->root->children.back()->type, L"recycler") << name;
    }
    EXPECT_EQ(doc_->root->children.size(), 4u);
}

class RecyclerAttachmentTest : public AttachmentTest {};

// A deleted task dragged back out of the bin, in the same run or after a
// restart (its deletion saved, so only the bin knows the attachment): the
// attachment opens, and still does after a save and an optimisation.
TEST_F(RecyclerAttachmentTest, ARestoredTaskKeepsItsAttachmentThroughSaveAndOptimisation)
{
    const std::wstring path = WidePath(dir_.file("plan.xhc5"));
    struct Case {
        const char* what;
        bool restart;
    };
    for (const Case& test : {Case{"same run", false}, Case{"after a restart", true}}) {
        SCOPED_TRACE(test.what);
        SetUp();
        doc_->LoadRecycler();
        AddTask(file_, L"keep");
        Attach(task_, "a.txt", "A");
        ASSERT_TRUE(doc_->SaveDocument(file_, L""));
        doc_->SelectTask(task_);
        ASSERT_TRUE(doc_->MoveSelectionToRecycler());
        ASSERT_TRUE(doc_->CommitTaskChange());
        ASSERT_TRUE(doc_->SaveDocument(file_, L""));
        ASSERT_TRUE(doc_->SaveRecycler());

        CTask* plan = file_;
        CTask* deleted = task_;
        if (test.restart) {
            doc_ = std::make_unique<CVornDoc>();
            doc_->job_queue = &queue_;
            doc_->Init();
            ASSERT_TRUE(doc_->OnOpenDocument(path));
            plan = doc_->FindFileByPath(path);
            ASSERT_NE(plan, nullptr);
            ASSERT_EQ(doc_->GetRecycler()->children.size(), 1u);
            deleted = doc_->GetRecycler()->children[0].get();
        }
        ASSERT_EQ(deleted->name, L"task");
        ASSERT_TRUE(doc_->MoveTask(plan, 0, deleted));
        ASSERT_TRUE(doc_->CommitTaskChange());
        ASSERT_EQ(deleted->attachments.size(), 1u);
        auto opens = [&] {
            std::wstring copy;
            return VornApp::MakeAttachmentWorkingCopy(deleted, 0, copy) && testsupport::ReadFile(NativePath(copy)) == "A";
        };
        EXPECT_TRUE(opens());

        ASSERT_TRUE(doc_->SaveDocument(plan, L""));
        doc_->ClearSelection();
        doc_->SelectTask(plan->children[0].get());
        ASSERT_TRUE(doc_->OptimizeFile());
        EXPECT_TRUE(opens());
        EXPECT_TRUE(host_.boxes.empty());

        doc_.reset();
        std::filesystem::remove_all(dir_.file("plan(attachment)"));
        std::filesystem::remove_all(dir_.file("temp/once"));
        std::filesystem::remove(dir_.file("plan.xhc5"));
        std::filesystem::remove(NativePath(CVornDoc::RecyclerPath()));
    }
}

} // namespace

// Emptying the bin destroys its tasks and drops only the undo and redo steps
// that hold one of them (as the task or the parent of an image), and says how
// many went; the edits of every open file that do not stay undoable, also the
// rename of the folder that held a destroyed task, which renames it back and
// leaves the task gone.
TEST_F(VornDocRecyclerTest, EmptyingKeepsTheStepsThatNameNoDestroyedTask)
{
    doc_->Init();
    CTask* bin = doc_->GetRecycler();
    ASSERT_NE(bin, nullptr);
    CTask* plan = AddFile(L"plan");
    CTask* other = AddFile(L"other");
    CTask* folder = AddTask(plan, L"folder", true);
    CTask* gone = AddTask(folder, L"gone");
    AddTask(gone, L"gone child");
    CTask* kept = AddTask(plan, L"kept");
    CTask* elsewhere = AddTask(other, L"elsewhere");
    CTask* old = AddTask(bin, L"deleted long ago");
    ASSERT_TRUE(doc_->SaveRecycler());

    Rename(folder, L"folder renamed");   // its image holds "gone" as a child
    Rename(kept, L"kept renamed");        // names nothing in the bin
    doc_->SelectTask(gone);
    ASSERT_TRUE(doc_->MoveSelectionToRecycler());
    ASSERT_TRUE(doc_->CommitTaskChange()); // names "gone", "folder" and the bin
    Rename(elsewhere, L"elsewhere renamed"); // another file's edit
    Rename(kept, L"kept twice");
    doc_->Undo(); // "kept twice" waits in the redo history
    ASSERT_EQ(doc_->undo_list.size(), 4u);
    ASSERT_EQ(doc_->redo_list.size(), 1u);
    ASSERT_EQ(bin->children.size(), 2u);
    doc_->SelectTask(kept);
    host_.boxes.clear();
    // Held here only to look at them once the bin has let them go.
    const TaskPtr goneHeld = gone;
    const TaskPtr oldHeld = old;
    ASSERT_TRUE(Modified(bin));

    size_t dropped = 0;
    ASSERT_TRUE(doc_->EmptyRecycler(&dropped));
    EXPECT_EQ(dropped, 1u) << "only the deletion's step holds a destroyed task";
    EXPECT_FALSE(Modified(bin)) << "the emptied bin is on disk";
    EXPECT_TRUE(bin->children.empty());
    EXPECT_EQ(goneHeld->parent, nullptr);
    EXPECT_EQ(oldHeld->parent, nullptr);
    // The selected task's file stays current, its row selected.
    EXPECT_EQ(doc_->selection, std::vector<CTask*>{plan});
    EXPECT_EQ(doc_->current_file, plan);
    EXPECT_TRUE(host_.boxes.empty());
    ASSERT_EQ(doc_->undo_list.size(), 3u);
    ASSERT_EQ(doc_->redo_list.size(), 1u);

    // What is left goes back and forth without bringing a destroyed task back.
    doc_->Redo();
    EXPECT_EQ(kept->name, L"kept twice");
    doc_->Undo();
    doc_->Undo();
    EXPECT_EQ(elsewhere->name, L"elsewhere");
    doc_->Undo();
    EXPECT_EQ(kept->name, L"kept");
    doc_->Undo();
    EXPECT_EQ(folder->name, L"folder");
    EXPECT_TRUE(doc_->undo_list.empty());
    EXPECT_EQ(TaskNames(folder), std::vector<std::wstring>{});
    EXPECT_TRUE(bin->children.empty());
    EXPECT_EQ(goneHeld->parent, nullptr);
    doc_->Redo();
    EXPECT_EQ(folder->name, L"folder renamed");
    EXPECT_EQ(TaskNames(folder), std::vector<std::wstring>{});
    EXPECT_EQ(goneHeld->parent, nullptr);

    // The empty bin was written; a second emptying has nothing to do.
    doc_ = std::make_unique<CVornDoc>();
    doc_->Init();
    EXPECT_TRUE(doc_->GetRecycler()->children.empty());
    EXPECT_FALSE(doc_->EmptyRecycler());
}

// Emptying the bin drops the deletion's step, and the deletion stays: a file
// whose saved state lies beyond a dropped step (undo or redo side) can no
// longer come back to it and reads as modified until it is saved; a saved
// state the kept steps still reach stays reachable. Closing asks exactly when
// the file reads as modified, and the file written holds what memory holds.
TEST_F(VornDocRecyclerTest, EmptyingLeavesAFileModifiedWhoseSavedStateItCutOff)
{
    struct Case {
        const char* name;
        std::vector<Step> steps;          // the rename makes A into A2, the deletion takes T
        bool modified;                    // after the steps
        std::vector<std::wstring> onDisk; // after the close question (if any) is answered はい
    };
    const Case cases[] = {
        {"rename, delete, empty, undo", {RenameTask, DeleteT, Empty, Undo}, true, {L"A", L"B"}},
        {"rename, delete, empty", {RenameTask, DeleteT, Empty}, true, {L"A2", L"B"}},
        {"delete, save, empty", {DeleteT, Save, Empty}, false, {L"A", L"B"}},
        {"delete, save, rename, empty, undo", {DeleteT, Save, RenameTask, Empty, Undo}, false, {L"A", L"B"}},
        // T was out of the bin when it was emptied: the deletion's step
        // held only the bin's older task in the bin's list, and stays.
        {"delete, rename, save, undo twice, empty, redo",
         {DeleteT, RenameTask, Save, Undo, Undo, Empty, Redo}, true, {L"A", L"B"}},
        {"delete, rename, save, undo twice, empty, redo twice",
         {DeleteT, RenameTask, Save, Undo, Undo, Empty, Redo, Redo}, false, {L"A2", L"B"}},
        {"rename, save, delete, undo, empty", {RenameTask, Save, DeleteT, Undo, Empty}, false, {L"A2", L"T", L"B"}},
    };
    testsupport::TempDir dir;
    const std::wstring path = dir.wfile("plan.xhc5");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTask* plan = nullptr;
        ASSERT_NO_FATAL_FAILURE(PlayOnAFreshPlan(path, c.steps, plan));
        EXPECT_EQ(Modified(plan), c.modified);

        const std::string before = testsupport::ReadFile(Utf8FromWide(path));
        host_.boxes.clear();
        host_.answer = MsgAnswer::Yes;
        EXPECT_TRUE(doc_->SaveModified(plan));
        EXPECT_EQ(host_.boxes.size(), c.modified ? 1u : 0u);
        if (!c.modified) {
            EXPECT_EQ(testsupport::ReadFile(Utf8FromWide(path)), before);
        }
        EXPECT_FALSE(Modified(plan));
        CTaskFile written;
        ASSERT_TRUE(testsupport::ReadTaskFile(path, written));
        EXPECT_EQ(TaskNames(written.GetRoot().get()), c.onDisk);
        EXPECT_EQ(TaskNames(plan), c.onDisk);
    }
}

// A task deleted into the bin stands somewhere on disk whenever the file
// it left is saved without it: a crash after that save (no end, no
// question) finds it in the bin at the next start, not in neither.
TEST_F(VornDocRecyclerTest, ADeletedTaskOutlivesACrashAfterItsFileIsSaved)
{
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::wstring> inPlan; // on disk after the steps
        std::vector<std::wstring> inBin;  // at the next start
    };
    const Case cases[] = {
        {"delete, save", {DeleteT, Save}, {L"A", L"B"}, {L"T", L"deleted long ago"}},
        {"rename, delete, save", {RenameTask, DeleteT, Save}, {L"A2", L"B"}, {L"T", L"deleted long ago"}},
        {"delete, undo, save", {DeleteT, Undo, Save}, {L"A", L"T", L"B"}, {L"deleted long ago"}},
        // The undo gave T its ids in the plan back, which the bin's copy on
        // disk does not hold: that copy stays there until the end (a task
        // twice on disk rather than nowhere).
        {"delete, save, undo, save", {DeleteT, Save, Undo, Save}, {L"A", L"T", L"B"}, {L"T", L"deleted long ago"}},
    };
    testsupport::TempDir dir;
    const std::wstring path = dir.wfile("plan.xhc5");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTask* plan = nullptr;
        ASSERT_NO_FATAL_FAILURE(PlayOnAFreshPlan(path, c.steps, plan));
        CTaskFile written;
        ASSERT_TRUE(testsupport::ReadTaskFile(path, written));
        EXPECT_EQ(TaskNames(written.GetRoot().get()), c.inPlan);

        CrashAndStart();
        std::vector<std::wstring> bin = TaskNames(doc_->GetRecycler());
        std::sort(bin.begin(), bin.end());
        EXPECT_EQ(bin, c.inBin);
        ASSERT_NO_FATAL_FAILURE(EmptyTheBinOnDisk());
    }
}

// The bin goes to disk beside a file's save only when that drops nothing
// the bin on disk holds: a task the user took back out of the bin stays
// there on disk until the end while the file it went into is not saved
// with it (its save failed, or another file was saved), and a crash then
// finds it in the bin at the next start. A Save As writes no bin (the
// file saved from still holds the deleted task); the copy's next save
// writes it whole, the owners of its tasks too. An edit under way at a
// save is the file's, whose undo leaves the file modified.
TEST_F(VornDocRecyclerTest, ABinSavedBesideAFileDropsNothingTheDiskHolds)
{
    struct Case {
        const char* name;
        bool into_other; // taken back into another open file, not the plan
        bool failing;    // the plan's save fails
    };
    const Case cases[] = {
        {"taken back into the plan, whose save fails", false, true},
        {"taken back into another file, the plan saved", true, false},
    };
    testsupport::TempDir dir;
    const std::wstring path = dir.wfile("plan.xhc5");
    const std::wstring otherPath = dir.wfile("other.xhc5");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(IsNullGuid(testsupport::WriteTaskFile(otherPath, {L"X"}).id));
        CTask* plan = nullptr;
        ASSERT_NO_FATAL_FAILURE(PlayOnAFreshPlan(path, {DeleteT}, plan));
        ASSERT_TRUE(doc_->OnOpenDocument(otherPath));
        CTask* other = doc_->FindFileByPath(otherPath);
        ASSERT_NE(other, nullptr);
        CTask* old = doc_->GetRecycler()->FindChildByName(L"deleted long ago");
        ASSERT_NE(old, nullptr);
        ASSERT_TRUE(doc_->MoveTask(c.into_other ? other : plan, 0, old));
        ASSERT_TRUE(doc_->CommitTaskChange());
        RefusingCalls refusing;
        refusing.folder = dir.path();
        refusing.open_error = c.failing ? EACCES : 0;
        vt::SetFileCallsForTests(&refusing);
        const bool saved = doc_->SaveDocument(plan, L"");
        vt::SetFileCallsForTests(nullptr);
        EXPECT_EQ(saved, !c.failing);

        CrashAndStart();
        EXPECT_NE(doc_->GetRecycler()->FindChildByName(L"deleted long ago"), nullptr);
        ASSERT_NO_FATAL_FAILURE(EmptyTheBinOnDisk());
    }

    // Save As, then the copy's save.
    CTask* plan = nullptr;
    ASSERT_NO_FATAL_FAILURE(PlayOnAFreshPlan(path, {DeleteT}, plan));
    CTask* t = doc_->GetRecycler()->FindChildByName(L"T");
    ASSERT_NE(t, nullptr);
    t->owners = MakeUsers({L"someone"}, kOwnerRestrictEdit);
    const std::wstring copyPath = dir.wfile("copy.xhc5");
    doc_->save_as_active = true;
    ASSERT_TRUE(doc_->SaveDocument(plan, copyPath));
    doc_->save_as_active = false;
    CTaskFile bin;
    ASSERT_TRUE(testsupport::ReadTaskFile(CVornDoc::RecyclerPath(), bin));
    EXPECT_EQ(bin.GetRoot()->FindChildByName(L"T"), nullptr) << "no bin written by the Save As";
    // An edit under way at the copy's save.
    CTask* copy = doc_->FindFileByPath(copyPath);
    ASSERT_NE(copy, nullptr);
    CTask* a = copy->FindChildByName(L"A");
    ASSERT_NE(a, nullptr);
    doc_->NoteTaskChange(a);
    a->name = L"A2";
    ASSERT_TRUE(doc_->SaveDocument(copy, L""));
    ASSERT_TRUE(testsupport::ReadTaskFile(CVornDoc::RecyclerPath(), bin));
    const CTask* kept = bin.GetRoot()->FindChildByName(L"T");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->owners.owner_mode, kOwnerRestrictEdit);
    EXPECT_EQ(kept->owners.names.size(), 1u);
    EXPECT_FALSE(Modified(copy));
    doc_->Undo();
    EXPECT_EQ(a->name, L"A");
    EXPECT_TRUE(Modified(copy)) << "the copy on disk holds A2, the list A";
}

// The folder F held T, which the bin's emptying destroys: F's rename is no
// step that holds T and stays undoable, before and after the deletion's step
// went, and so does a deletion whose step holds only a task destroyed
// earlier in the bin's own list. Undo and redo never bring T back, and the
// file reads as saved exactly when memory holds what the disk does.
TEST_F(VornDocRecyclerTest, EmptyingKeepsTheRenameOfAFolderThatHeldADestroyedTask)
{
    struct Case {
        const char* name;
        std::vector<Step> steps;          // the rename makes F into F2, the deletion takes T
        size_t dropped;                   // the steps the emptying took
        std::vector<std::wstring> names;  // in memory after the steps
        bool modified;                    // after the steps
        std::vector<std::wstring> onDisk; // after the close question (if any) is answered はい
    };
    const std::vector<std::wstring> renamedWithoutT{L"F2", L"U", L"B"};
    const std::vector<std::wstring> oldWithoutT{L"F", L"U", L"B"};
    const Case cases[] = {
        {"rename, delete, empty, undo", {RenameTask, DeleteT, Empty, Undo}, 1, oldWithoutT, true, oldWithoutT},
        {"rename, delete, empty, undo, redo", {RenameTask, DeleteT, Empty, Undo, Redo}, 1, renamedWithoutT, true,
         renamedWithoutT},
        {"rename, save, delete, empty, undo", {RenameTask, Save, DeleteT, Empty, Undo}, 1, oldWithoutT, true,
         oldWithoutT},
        {"delete, save, rename, empty, undo", {DeleteT, Save, RenameTask, Empty, Undo}, 1, oldWithoutT, false,
         oldWithoutT},
        {"rename, delete, save, empty, undo", {RenameTask, DeleteT, Save, Empty, Undo}, 1, oldWithoutT, true,
         oldWithoutT},
        {"rename, delete, save, undo twice, empty, redo twice",
         {RenameTask, DeleteT, Save, Undo, Undo, Empty, Redo, Redo}, 0, renamedWithoutT, false, renamedWithoutT},
    };
    testsupport::TempDir dir;
    const std::wstring path = dir.wfile("plan.xhc5");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            TaskPtr root = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
            root->type = L"file";
            root->name = L"plan";
            root->folder = true;
            root->EnsureIdentity();
            CTask* f = AddTask(root.get(), L"F", true);
            AddTask(f, L"T");
            AddTask(f, L"U");
            AddTask(root.get(), L"B");
            OpenFileInfo record;
            record.RenewIds(true);
            ASSERT_TRUE(testsupport::WriteTaskTree(path, root, record));
        }
        CTask* plan = nullptr;
        ASSERT_NO_FATAL_FAILURE(OpenBesideAFullBin(path, plan));
        CTask* f = plan->FindChildByName(L"F");
        ASSERT_NE(f, nullptr);
        CTask* t = f->FindChildByName(L"T");
        ASSERT_NE(t, nullptr);
        const TaskPtr tHeld = t;

        for (Step step : c.steps) {
            size_t dropped = 99;
            ASSERT_NO_FATAL_FAILURE(Play(step, {plan, f, L"F2", t}, &dropped));
            if (step == Empty) {
                EXPECT_EQ(dropped, c.dropped);
            }
        }
        EXPECT_EQ(TaskNames(plan), c.names);
        EXPECT_EQ(Modified(plan), c.modified);
        // T is in the bin only when a redo put it back there; it is in no file.
        EXPECT_TRUE(tHeld->parent == nullptr || tHeld->parent == doc_->GetRecycler());

        host_.boxes.clear();
        host_.answer = MsgAnswer::Yes;
        EXPECT_TRUE(doc_->SaveModified(plan));
        EXPECT_EQ(host_.boxes.size(), c.modified ? 1u : 0u);
        CTaskFile written;
        ASSERT_TRUE(testsupport::ReadTaskFile(path, written));
        EXPECT_EQ(TaskNames(written.GetRoot().get()), c.onDisk);
    }
}
