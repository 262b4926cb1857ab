/*
 * Checks how edits become steps of the undo history. A task is noted first, then edited in place,
 * then committed; the commit stamps the noted tasks, counts the change for their files and stores
 * one record with images from before and after, which Undo and Redo put back. The order matters,
 * because a task noted after its edit would have the new values in its before image. Other tests
 * follow the modified state of files through saves, the limit of the history, the selection that
 * comes back with a step, and steps that may no longer be applied.
 */
#include "tests/document/DocumentTestSupport.h"

#include <sstream>

namespace {

// Two saved files with one task each, so that a change in one can be shown to leave the other
// alone. The members are plain pointers into the current document: a test that replaces doc_ must
// call SetUp again before it uses them.
class VornDocChangesTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        file_a_ = AddFile(L"A", L"/tmp/a.xhc5");
        file_b_ = AddFile(L"B", L"/tmp/b.xhc5");
        task_a_ = AddTask(file_a_, L"a1");
        task_b_ = AddTask(file_b_, L"b1");
    }

    CTask* file_a_ = nullptr;
    CTask* file_b_ = nullptr;
    CTask* task_a_ = nullptr;
    CTask* task_b_ = nullptr;
};

TEST_F(VornDocChangesTest, CommitStampsTheNotedTasksAndCountsTheirFile)
{
    task_a_->ms = 7;
    // Moving the clock on separates the commit's time stamp from any time the task got when it was
    // built.
    clock_.Advance(60000);
    // Noting comes before the edit because the before image, checked below as "a1", is taken from
    // the task as it stands now.
    doc_->NoteTaskChange(task_a_);
    EXPECT_TRUE(task_a_->dirty);
    task_a_->name = L"renamed";
    ASSERT_TRUE(doc_->CommitTaskChange());

    EXPECT_FALSE(task_a_->dirty);
    EXPECT_EQ(task_a_->ms, 8);
    EXPECT_TRUE(task_a_->mt == DateValue::Now());
    EXPECT_EQ(Record(file_a_).changes, 1);
    EXPECT_EQ(Record(file_b_).changes, 0);
    ASSERT_EQ(doc_->undo_list.size(), 1u);
    EXPECT_TRUE(doc_->redo_list.empty());
    EXPECT_TRUE(doc_->pending_change.IsEmpty());
    EXPECT_TRUE(doc_->IsModified());
    const UndoRecord& record = doc_->undo_list.front();
    EXPECT_EQ(record.before_count, 0);
    EXPECT_EQ(record.after_count, 1);
    ASSERT_EQ(record.before_images.size(), 1u);
    EXPECT_EQ(record.before_images[0].data.name, L"a1");
    ASSERT_EQ(record.after_images.size(), 1u);
    EXPECT_EQ(record.after_images[0].data.name, L"renamed");
}

TEST_F(VornDocChangesTest, NoteHoldsAndCommitRestartsTheSaveCountdown)
{
    doc_->auto_note = true;
    // Drops the requests made while the fixture was built, so that index 0 below is this test's
    // first call.
    host_.timer_resets.clear();
    // A null task is accepted: nothing becomes pending, but the countdown is still held, which is
    // the first of the entries checked below.
    doc_->NoteTaskChange(nullptr);
    EXPECT_TRUE(doc_->pending_change.IsEmpty());
    doc_->NoteTaskChange(task_a_);
    doc_->CommitTaskChange();
    EXPECT_FALSE(doc_->auto_note);
    // note (null), note, commit, and the commit's own discard
    ASSERT_GE(host_.timer_resets.size(), 3u);
    EXPECT_FALSE(host_.timer_resets[0]);
    EXPECT_FALSE(host_.timer_resets[1]);
    EXPECT_TRUE(host_.timer_resets[2]);
}

TEST_F(VornDocChangesTest, CommitWithoutNotesDoesNothing)
{
    doc_->NoteTaskChange(task_a_);
    task_a_->name = L"kept";
    doc_->DiscardTaskChange();
    EXPECT_FALSE(task_a_->dirty);
    EXPECT_EQ(task_a_->name, L"kept"); // the values stay, only the bookkeeping goes
    // Set again after the discard, so that clearing it must be the work of the commit, even though
    // that commit finds nothing noted and returns false.
    doc_->auto_note = true;
    EXPECT_FALSE(doc_->CommitTaskChange());
    EXPECT_FALSE(doc_->auto_note);
    EXPECT_TRUE(doc_->undo_list.empty());
    EXPECT_EQ(Record(file_a_).changes, 0);
    EXPECT_FALSE(doc_->IsModified());
}

// Operations: c change, s save, u undo, r redo, k a change no step of the
// history holds (the day check's tasks, counted with CountFileChange). The
// file is the current file.
TEST_F(VornDocChangesTest, ModifiedStateFollowsSavesUndoAndRedo)
{
    struct Case {
        const char* ops;
        bool modified;
    };
    // What counts is whether the file ends in the state that was saved. In "ccsuur" the save holds
    // two changes, both are undone and one is redone, so the file is one change short and
    // modified; the second redo in "ccsuurr" reaches the saved state again.
    const Case cases[] = {
        {"c", true},
        {"cu", false},
        {"scu", false},
        {"scsu", true},
        {"cur", true},
        {"csur", false},
        {"csuc", true},    // a new change after undoing to below the save
        {"csucu", true},   // undoing that change gives the undone state, not the saved one
        {"cscuu", true},
        {"ccsuur", true},
        {"ccsuurr", false},
        {"cku", true},     // the undo keeps the day check's change: not the saved state
        {"csukr", true},   // nor does the redo reach it
        {"cksu", true},
        {"cks", false},
    };
    for (const Case& c : cases) {
        // Every case needs a document without history. The framework calls SetUp once per test, so
        // it is called by hand here to build the files again and point file_a_ and task_a_ at
        // them.
        doc_ = std::make_unique<CVornDoc>();
        SetUp();
        doc_->ClearSelection();
        doc_->SelectTask(task_a_);
        int n = 0;
        for (const char* op = c.ops; *op; ++op) {
            switch (*op) {
            case 'c':
                // The running number gives each change a new name, so no change repeats the value
                // before it.
                Rename(task_a_, L"name" + std::to_wstring(++n));
                break;
            case 's':
                // A save has two parts here: the file's record is marked, and the document's own
                // flag is cleared separately.
                MarkSaved(file_a_);
                doc_->SetModifiedFlag(false);
                break;
            case 'u':
                doc_->Undo();
                break;
            case 'r':
                doc_->Redo();
                break;
            case 'k':
                doc_->CountFileChange(file_a_);
                break;
            }
        }
        EXPECT_EQ(Modified(file_a_), c.modified) << c.ops;
        // The document's flag is compared only where the last operation was an undo or redo.
        // back() needs a non-empty string, so a case must hold at least one operation.
        if (std::string(c.ops).back() == 'u' || std::string(c.ops).back() == 'r') {
            EXPECT_EQ(doc_->IsModified(), c.modified) << c.ops;
        }
    }
}

// If a number came back after an undo, a new state could pass for a saved one that had carried the
// same number.
TEST_F(VornDocChangesTest, ChangeNumbersAreNeverGivenTwice)
{
    std::vector<int32_t> seen;
    for (int i = 0; i < 5; ++i) {
        Rename(task_a_, L"x" + std::to_wstring(i));
        seen.push_back(Record(file_a_).changes);
        doc_->Undo();
        // Counts a change right after the undo, the moment at which the number of the undone
        // change might be given out again. Five rounds with two numbers each must give a strictly
        // rising row.
        doc_->CountFileChange(file_a_);
        seen.push_back(Record(file_a_).changes);
    }
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GT(seen[i], seen[i - 1]) << i;
}

TEST_F(VornDocChangesTest, AChangeOfTwoFilesKeepsTheCountersOfEach)
{
    // Both files start as saved, so that the single undo below has to bring each of them back to
    // unmodified.
    MarkSaved(file_a_);
    MarkSaved(file_b_);
    doc_->NoteTaskChange(task_a_);
    doc_->NoteTaskChange(task_b_);
    task_a_->name = L"a2";
    task_b_->name = L"b2";
    ASSERT_TRUE(doc_->CommitTaskChange());
    // One commit makes one step, with an entry for each file it touched.
    ASSERT_EQ(doc_->undo_list.front().file_counts.size(), 2u);
    EXPECT_TRUE(Modified(file_a_));
    EXPECT_TRUE(Modified(file_b_));

    doc_->Undo();
    EXPECT_FALSE(Modified(file_a_));
    EXPECT_FALSE(Modified(file_b_));
    EXPECT_EQ(task_a_->name, L"a1");
    EXPECT_EQ(task_b_->name, L"b1");

    doc_->Redo();
    EXPECT_TRUE(Modified(file_a_));
    EXPECT_TRUE(Modified(file_b_));
    EXPECT_EQ(task_a_->name, L"a2");
    EXPECT_EQ(task_b_->name, L"b2");
}

TEST_F(VornDocChangesTest, TasksOutsideAnOpenFileCountNoFile)
{
    TaskPtr loose = CTask::Create();
    doc_->NoteTaskChange(loose.get());
    ASSERT_TRUE(doc_->CommitTaskChange());
    EXPECT_TRUE(doc_->undo_list.front().file_counts.empty());
    EXPECT_EQ(Record(file_a_).changes, 0);
    // The lookup may itself create the entry; the point is that no change was counted under a null
    // file node.
    EXPECT_EQ(doc_->file_infos[nullptr].changes, 0);
}

TEST_F(VornDocChangesTest, HistoryKeepsTheNewest1024Changes)
{
    // One change more than the history holds. The oldest record, from "a1" to "step1", drops out,
    // so 1024 undos lead from "step1025" back to "step1" and no further.
    for (int i = 1; i <= 1025; ++i)
        Rename(task_a_, L"step" + std::to_wstring(i));
    EXPECT_EQ(doc_->undo_list.size(), CVornDoc::kUndoLimit);
    for (size_t i = 0; i < CVornDoc::kUndoLimit; ++i)
        doc_->Undo();
    EXPECT_TRUE(doc_->undo_list.empty());
    EXPECT_EQ(doc_->redo_list.size(), CVornDoc::kUndoLimit);
    EXPECT_EQ(task_a_->name, L"step1"); // the first change can no longer be undone
    // An undo with an empty history leaves the task as it is.
    doc_->Undo();
    EXPECT_EQ(task_a_->name, L"step1");
    // Redo moves records back without dropping any.
    for (size_t i = 0; i < CVornDoc::kUndoLimit; ++i)
        doc_->Redo();
    EXPECT_EQ(task_a_->name, L"step1025");
    EXPECT_EQ(doc_->undo_list.size(), CVornDoc::kUndoLimit);
}

TEST_F(VornDocChangesTest, ATaskNotedTwiceIsUndoneToItsStateBeforeTheFirstNote)
{
    doc_->NoteTaskChange(task_a_);
    task_a_->name = L"middle";
    // The second note must not replace the first image, or the undo would stop at "middle". The
    // after image holds the state at the commit, so the redo gives "last".
    doc_->NoteTaskChange(task_a_);
    task_a_->name = L"last";
    ASSERT_TRUE(doc_->CommitTaskChange());
    doc_->Undo();
    EXPECT_EQ(task_a_->name, L"a1");
    doc_->Redo();
    EXPECT_EQ(task_a_->name, L"last");
}

TEST_F(VornDocChangesTest, UndoPutsBackRemovedTasksAndTheirLinks)
{
    CTask* second = AddTask(file_a_, L"a2");
    // Holds the task through its removal, since leaving the parent's list could otherwise release
    // it before the commit has stored it.
    TaskPtr keep(second);
    // Parent and child are both noted because the removal changes both: the child list of one and
    // the parent link of the other.
    doc_->NoteTaskChange(file_a_);
    doc_->NoteTaskChange(second);
    CTask::RemoveChild(second, file_a_);
    ASSERT_TRUE(doc_->CommitTaskChange());
    keep.reset(); // only the history holds the removed task now
    EXPECT_EQ(file_a_->children.size(), 1u);

    doc_->Undo();
    ASSERT_EQ(file_a_->children.size(), 2u);
    // The task returns to its old position, not merely to the list.
    EXPECT_EQ(file_a_->children[1]->name, L"a2");
    EXPECT_EQ(file_a_->children[1]->parent, file_a_);

    doc_->Redo();
    EXPECT_EQ(file_a_->children.size(), 1u);
}

TEST_F(VornDocChangesTest, UndoRestoresTheSelectionWithoutTasksInTheRecycleBin)
{
    CTask* bin = AddRecycler();
    CTask* a2 = AddTask(file_a_, L"a2");
    doc_->ClearSelection();
    doc_->SelectTask(task_a_);
    doc_->SelectTask(a2);

    // The step remembers two selections: a1 and a2, selected as the change begins, and b1,
    // selected when it is committed. Undo goes to the first and Redo to the second.
    doc_->NoteTaskChange(task_a_);
    task_a_->name = L"x";
    doc_->ClearSelection();
    doc_->SelectTask(task_b_);
    ASSERT_TRUE(doc_->CommitTaskChange());

    // a2 goes into the bin outside the history.
    CTask::InsertChild(a2, bin, bin);
    // The move into the bin was not noted, so the undo does not reverse it. a2 drops out of the
    // restored selection and a1 alone remains.
    doc_->Undo();
    ASSERT_EQ(doc_->selection.size(), 1u);
    EXPECT_EQ(doc_->selection[0], task_a_);
    EXPECT_EQ(doc_->current_file, file_a_);

    doc_->Redo();
    ASSERT_EQ(doc_->selection.size(), 1u);
    EXPECT_EQ(doc_->selection[0], task_b_);
}

TEST_F(VornDocChangesTest, ANewCommitAfterUndoEmptiesTheRedoHistory)
{
    Rename(task_a_, L"one");
    doc_->Undo();
    EXPECT_EQ(doc_->redo_list.size(), 1u);
    Rename(task_a_, L"two");
    EXPECT_TRUE(doc_->redo_list.empty());
    // With the redo history emptied this call has nothing to apply, so "two" stays.
    doc_->Redo();
    EXPECT_EQ(task_a_->name, L"two");
}

TEST_F(VornDocChangesTest, TheRevisionCounterWrapsAtCommitAndAdvancesAtUndo)
{
    // 254 is the last value before the counter wraps, so the commit gives 0. The undo restores the
    // name but not the counter, which goes on from 0 to 1 instead of returning to 254.
    task_a_->ms = 254;
    Rename(task_a_, L"wrapped");
    EXPECT_EQ(task_a_->ms, 0);
    doc_->Undo();
    EXPECT_EQ(task_a_->ms, 1);
    EXPECT_EQ(task_a_->name, L"a1");
    EXPECT_FALSE(task_a_->dirty);
}

TEST_F(VornDocChangesTest, OnlyACommitOfAWaitingTaskAsksTheFrameToRebuild)
{
    // With a main window present, the empty list after the plain rename means that no notice was
    // asked for.
    host_.main_window = true;
    Rename(task_a_, L"plain");
    EXPECT_TRUE(host_.notices.empty());

    CTask* chain = AddTask(file_b_, L"chain", true);
    // Makes the children follow one another, so "second" waits for "first" and a change to "first"
    // can affect another task's state.
    chain->relationship = 1;
    CTask* first = AddTask(chain, L"first");
    AddTask(chain, L"second");
    // Read after the tree is built, so that only the commit can account for the rise checked
    // below.
    const uint32_t generation = doc_->cache_generation;
    Rename(first, L"first!");
    ASSERT_EQ(host_.notices.size(), 1u);
    EXPECT_EQ(host_.notices[0].sender, nullptr);
    EXPECT_EQ(host_.notices[0].kind, DocChangeKind::Tasks);
    EXPECT_GT(doc_->cache_generation, generation);
}

TEST_F(VornDocChangesTest, ClearUndoEmptiesBothHistoriesAndThePendingChange)
{
    Rename(task_a_, L"one");
    Rename(task_a_, L"two");
    doc_->Undo();
    // Noted but not committed, so that ClearUndo meets something in all three places: one record
    // to undo, one to redo and a pending change.
    doc_->NoteTaskChange(task_b_);
    doc_->ClearUndo();
    EXPECT_TRUE(doc_->undo_list.empty());
    EXPECT_TRUE(doc_->redo_list.empty());
    EXPECT_TRUE(doc_->pending_change.IsEmpty());
    EXPECT_FALSE(task_b_->dirty);
}

TEST_F(VornDocChangesTest, ModifiedTasksAreQueuedOnceAndNeverWhenReadOnly)
{
    CTask* bin = AddRecycler();
    CTask* binned = AddTask(bin, L"gone");
    doc_->AddModifiedTask(task_a_);
    doc_->AddModifiedTask(task_a_);
    doc_->AddModifiedTask(binned);
    doc_->AddModifiedTask(task_b_);
    // Two of the four calls leave no entry, the repeated one and the one for the task in the bin.
    // The others keep the order in which they were added.
    ASSERT_EQ(doc_->modified_tasks.size(), 2u);
    EXPECT_EQ(doc_->modified_tasks[0], task_a_);
    EXPECT_EQ(doc_->modified_tasks[1], task_b_);
    doc_->ClearModifiedTasks();
    EXPECT_TRUE(doc_->modified_tasks.empty());
}

} // namespace

namespace {

// A deletion redone: where the selection goes when the step's own selection
// went to the recycle bin.
class VornDocRedoSelectionTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        doc_->Init();
        plan_ = AddFile(L"plan");
        other_ = AddFile(L"other");
        for (const wchar_t* name : {L"a1", L"a2", L"a3"})
            tasks_.push_back(AddTask(plan_, name));
        b1_ = AddTask(other_, L"b1");
    }

    CTask* plan_ = nullptr;
    CTask* other_ = nullptr;
    std::vector<CTask*> tasks_;
    CTask* b1_ = nullptr;
};

TEST_F(VornDocRedoSelectionTest, TheRedoOfADeletionEndsOnATaskOfAnOpenFile)
{
    // Deleted leaves the selection as the undo restored it; the other values first clear it.
    enum class Before { Deleted, A1, B1, Nothing };
    struct Case {
        const char* name;
        int deleted;   // index of the deleted task
        Before before; // what is selected when the redo comes
        int expected;  // index of the task selected after; -1: the plan's node; -2: b1
    };
    // Deleting a2 (index 1) moves the selection on to a3 (index 2). a3 has no sibling after it, so
    // deleting it falls back to a2. A selection the user made elsewhere in the meantime is left
    // alone.
    const Case cases[] = {
        {"the_following_sibling", 1, Before::Deleted, 2},
        {"the_preceding_sibling_of_the_last", 2, Before::Deleted, 1},
        {"a_task_selected_meanwhile_stays", 1, Before::A1, 0},
        {"a_task_of_another_file_stays", 1, Before::B1, -2},
        {"nothing_selected_the_changed_file", 1, Before::Nothing, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTask* deleted = tasks_[static_cast<size_t>(c.deleted)];
        doc_->ClearSelection();
        doc_->SelectTask(deleted);
        ASSERT_TRUE(doc_->MoveSelectionToRecycler());
        ASSERT_TRUE(doc_->CommitTaskChange());
        // Emptied so that the selection found after the undo must come from the step and not from
        // what was there before.
        doc_->ClearSelection();
        doc_->Undo();
        // A fatal check, since all cases share one tree and a task left in the bin would spoil
        // those that follow.
        ASSERT_FALSE(doc_->IsInRecycler(deleted));
        ASSERT_EQ(doc_->selection, std::vector<CTask*>{deleted});
        if (c.before != Before::Deleted)
            doc_->ClearSelection();
        if (c.before == Before::A1)
            doc_->SelectTask(tasks_[0]);
        if (c.before == Before::B1)
            doc_->SelectTask(b1_);

        doc_->Redo();
        ASSERT_TRUE(doc_->IsInRecycler(deleted));
        CTask* expected = c.expected == -1 ? plan_ : c.expected == -2 ? b1_ : tasks_[static_cast<size_t>(c.expected)];
        EXPECT_EQ(doc_->selection, std::vector<CTask*>{expected});
        EXPECT_EQ(doc_->current_file, doc_->GetFileNode(expected));

        // The task comes back for the next case.
        doc_->Undo();
        ASSERT_FALSE(doc_->IsInRecycler(deleted));
        // The undo above has left its step in the redo history. Both lists are emptied so that the
        // next case meets only its own step.
        doc_->undo_list.clear();
        doc_->redo_list.clear();
    }
}

// A step over a task that has since been kept from the user (the user's
// name changed, and the task's owner list leaves the new one out) is not
// undone or redone: it goes, the user is told once, and the task stays as
// it is. The user's step over a free task before it is undone and redone as
// usual.
TEST_F(VornDocChangesTest, NoUndoOrRedoChangesATaskRestrictedToOthers)
{
    // The host is given pointers to these locals, so it must let go of them before the test
    // returns.
    UserNameList before = MakeUsers({L"A"});
    UserNameList after = MakeUsers({L"C"});
    for (const bool redo : {false, true}) {
        SCOPED_TRACE(redo ? "the step waits in the redo history" : "the step waits in the undo history");
        doc_ = std::make_unique<CVornDoc>();
        SetUp();
        host_.users = &before;
        task_a_->owners = MakeUsers({L"A"}, kOwnerRestrictEdit);
        // A fatal failure inside a helper only leaves that helper; the wrapper makes it end the
        // test as well. b is renamed first so that its step lies beneath the one that will be
        // refused.
        ASSERT_NO_FATAL_FAILURE(Rename(task_b_, L"b renamed"));
        ASSERT_NO_FATAL_FAILURE(Rename(task_a_, L"a renamed"));
        if (redo) {
            doc_->Undo();
            ASSERT_EQ(task_a_->name, L"a1");
        }
        // The name to be kept differs by round: "a renamed" while the step waits to be undone,
        // "a1" once it has been undone and waits to be redone.
        const std::wstring kept = task_a_->name;
        // The user changes only now, because both renames have to be made while the owner list
        // still admits the user.
        host_.users = &after;
        ASSERT_TRUE(doc_->IsTaskRestricted(task_a_));

        host_.boxes.clear();
        if (redo)
            doc_->Redo();
        else
            doc_->Undo();
        EXPECT_EQ(task_a_->name, kept);
        ASSERT_EQ(host_.boxes.size(), 1u);
        EXPECT_NE(host_.boxes[0].text.find(L"元に戻す・やり直しができなくなりました"), std::wstring::npos)
            << Utf8FromWide(host_.boxes[0].text);
        host_.boxes.clear();
        // The step before it.
        doc_->Undo();
        EXPECT_EQ(task_b_->name, L"b1");
        doc_->Redo();
        EXPECT_EQ(task_b_->name, L"b renamed");
        // Each round starts and ends with b renamed: the redo finds nothing, the first undo
        // restores "b1", the second finds nothing, and the last redo renames b again. The refused
        // step is gone, so it can raise no second message.
        for (int i = 0; i < 2; ++i) {
            doc_->Redo();
            doc_->Undo();
            doc_->Undo();
            doc_->Redo();
        }
        EXPECT_EQ(task_a_->name, kept);
        EXPECT_EQ(task_b_->name, L"b renamed");
        EXPECT_TRUE(host_.boxes.empty()) << "told once";
    }
    // Both lists go out of scope here, and the host outlives them.
    host_.users = nullptr;
}

} // namespace
