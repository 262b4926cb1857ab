/*
 * Checks how selecting tasks in a document drives its current file, title, read-only flag and
 * selection version, and how the document answers questions about its task tree. Each test starts
 * from the same small tree, acts on it through `doc_`, and reads the results from the document,
 * the per-file records and the fake host. The selection persists between calls to `SelectTask`, so
 * tests clear it before picking a task under another parent. Owner rules are checked with tables
 * of cases, where the user's names come from the host.
 */
#include "tests/document/DocumentTestSupport.h"

namespace {

class VornDocSelectionTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        file_a_ = AddFile(L"A", L"/data/plans/a.xhc5");
        file_b_ = AddFile(L"B");
        a1_ = AddTask(file_a_, L"a1");
        a2_ = AddTask(file_a_, L"a2");
        folder_ = AddTask(file_a_, L"folder", true);
        inner_ = AddTask(folder_, L"inner");
        b1_ = AddTask(file_b_, L"b1");
    }

    CTask* file_a_ = nullptr;
    CTask* file_b_ = nullptr;
    CTask* a1_ = nullptr;
    CTask* a2_ = nullptr;
    CTask* folder_ = nullptr;
    CTask* inner_ = nullptr;
    CTask* b1_ = nullptr;
};

TEST_F(VornDocSelectionTest, SelectingMakesTheFileCurrentAndFollowsItsRecord)
{
    // Equal counts, here 3 and 3, read as unmodified even though changes were made.
    Record(file_a_).changes = 3;
    Record(file_a_).saved_changes = 3;
    clock_.Advance(1234);
    // False means that no closed folder had to be opened to show the task; a later test gets true
    // for that case.
    EXPECT_FALSE(doc_->SelectTask(a1_));
    EXPECT_EQ(doc_->current_file, file_a_);
    EXPECT_EQ(doc_->GetPathName(), L"/data/plans/a.xhc5");
    EXPECT_EQ(doc_->GetTitle(), L"a.xhc5");
    EXPECT_FALSE(doc_->IsModified());
    EXPECT_EQ(Record(file_a_).activated_tick, 1234u);
    ASSERT_EQ(host_.recent_files.size(), 1u);
    EXPECT_EQ(host_.recent_files[0], L"/data/plans/a.xhc5");

    // A file without a path shows its node's name; its changes show.
    Record(file_b_).changes = 1;
    // Without the clear, b1 would still switch the file but would not enter the selection, because
    // a1 has a different parent.
    doc_->ClearSelection();
    doc_->SelectTask(b1_);
    EXPECT_EQ(doc_->GetPathName(), L"");
    EXPECT_EQ(doc_->GetTitle(), L"B");
    EXPECT_TRUE(doc_->IsModified());
}

// A file never saved is called by its node's name as it stands: renamed
// while current, the title follows, and keeps the new name once nothing is
// selected. A saved file keeps its file name whatever its node is called.
TEST_F(VornDocSelectionTest, AFileNeverSavedIsTitledByItsNodesNameAsItStands)
{
    doc_->SelectTask(file_b_);
    ASSERT_EQ(doc_->GetTitle(), L"B");
    file_b_->name = L"会議メモ";
    // The name is changed after the selection, so a title copied at selection time would still
    // read B.
    EXPECT_EQ(doc_->GetTitle(), L"会議メモ");
    doc_->ClearSelection();
    // Clearing sets `current_file` to null, so from here on the title can't be read through it.
    EXPECT_EQ(doc_->GetTitle(), L"会議メモ");

    doc_->SelectTask(file_a_);
    file_a_->name = L"renamed";
    EXPECT_EQ(doc_->GetTitle(), L"a.xhc5");
}

TEST_F(VornDocSelectionTest, ATaskOfAnotherFileSwitchesTheFileButIsNotAdded)
{
    Record(file_b_).changes = 5;
    doc_->SelectTask(a1_);
    // Taken after a1 is selected, so that only the effect of b1 is measured.
    const uint32_t version = doc_->selection_version;
    EXPECT_FALSE(doc_->SelectTask(b1_));
    EXPECT_EQ(doc_->current_file, file_b_);
    EXPECT_EQ(doc_->GetTitle(), L"B");
    EXPECT_TRUE(doc_->IsModified());
    ASSERT_EQ(doc_->selection.size(), 1u);
    EXPECT_EQ(doc_->selection[0], a1_);
    // The version counts changes to the selection list, not to the current file. Code that watches
    // only the version would miss this switch to B.
    EXPECT_EQ(doc_->selection_version, version);
}

TEST_F(VornDocSelectionTest, SiblingsAreAddedOnceInOrder)
{
    // a2 is picked before a1 to show that the selection keeps the order of picking, not tree
    // order, and that `GetSelectedTask` gives the first one picked.
    doc_->SelectTask(a2_);
    doc_->SelectTask(a1_);
    doc_->SelectTask(a1_);
    doc_->SelectTask(inner_); // another parent
    ASSERT_EQ(doc_->selection.size(), 2u);
    EXPECT_EQ(doc_->GetSelectedTask(), a2_);
    EXPECT_EQ(doc_->selection[1], a1_);
    EXPECT_TRUE(doc_->IsSelected(a1_));
    EXPECT_FALSE(doc_->IsSelected(inner_));
    // Null counts as selected here although the selection holds two real tasks, so a caller can't
    // take true to mean it has a task.
    EXPECT_TRUE(doc_->IsSelected(nullptr));
}

// Who takes a leaving task's place: the following siblings that stay,
// nearest first, then the preceding ones, nearest first, then the parent.
TEST_F(VornDocSelectionTest, StandInsAreTheSiblingsThatStayThenTheParent)
{
    struct Case {
        const char* name;
        CTask* task;
        std::vector<CTask*> leaving;
        std::vector<CTask*> stand_ins;
    };
    // Take a2 leaving: folder follows it, a1 precedes it and file A is the parent, giving folder,
    // a1, A. If a2 and folder both leave, nothing follows folder and a2 is passed over, which
    // gives a1, A. A null task gives an empty list.
    const Case cases[] = {
        {"the_first", a1_, {a1_}, {a2_, folder_, file_a_}},
        {"a_middle_one", a2_, {a2_}, {folder_, a1_, file_a_}},
        {"the_last_with_its_neighbour", folder_, {a2_, folder_}, {a1_, file_a_}},
        {"an_only_child", inner_, {inner_}, {folder_}},
        {"no_task", nullptr, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(doc_->GetSelectionStandIns(c.task, c.leaving), c.stand_ins);
    }
}

TEST_F(VornDocSelectionTest, SelectingInsideAClosedFolderOpensItAndResetsTheCaches)
{
    folder_->open = false;
    const uint32_t generation = doc_->cache_generation;
    // True reports that the closed parent was opened. The cache generation need only grow; by how
    // much is left open.
    EXPECT_TRUE(doc_->SelectTask(inner_));
    EXPECT_TRUE(folder_->open);
    EXPECT_GT(doc_->cache_generation, generation);
}

TEST_F(VornDocSelectionTest, VersionCountsEveryChangeOfTheSelection)
{
    uint32_t v = doc_->selection_version;
    doc_->ClearSelection(); // empty: no change
    EXPECT_EQ(doc_->selection_version, v);
    doc_->SelectTask(a1_);
    EXPECT_EQ(doc_->selection_version, ++v);
    // a2 is not selected, so the removal is refused and the version stays put.
    EXPECT_FALSE(doc_->RemoveSelectedTask(a2_));
    EXPECT_EQ(doc_->selection_version, v);
    EXPECT_TRUE(doc_->RemoveSelectedTask(a1_));
    EXPECT_EQ(doc_->selection_version, ++v);
    doc_->SelectTask(a2_);
    doc_->ClearSelection();
    // Selecting and clearing count one each, and `v` is not advanced in between, hence the 2.
    EXPECT_EQ(doc_->selection_version, v + 2);
    EXPECT_EQ(doc_->current_file, nullptr);
}

TEST_F(VornDocSelectionTest, TheOldFormatIsReadOnlyAndToldOncePerRun)
{
    struct Case {
        const wchar_t* path;
        bool old;
    };
    // Only the ending of the last path component counts, in any letter case. A longer ending such
    // as .xhc5 must not match, nor must .xhc in a folder's name.
    const Case cases[] = {
        {L"/p/plan.xhc", true},
        {L"/p/PLAN.XHC", true},
        {L"/p/plan.Xhc", true},
        {L"/p/plan.xhc5", false},
        {L"/p/plan", false},
        {L"/p.xhc/plan", false},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh record, so the memory that the user was already told can't live
        // in the record: three old paths must yield one box.
        OpenFileInfo record;
        record.path = c.path;
        EXPECT_EQ(doc_->UpdateReadOnlyFileFlag(record), c.old) << c.path;
        // The call sets the document's flag in both directions; the fourth case must bring it back
        // to false after three old files.
        EXPECT_EQ(doc_->current_file_read_only, c.old) << c.path;
    }
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_NE(host_.boxes[0].text.find(L"Vorn Ver3 形式のファイル"), std::wstring::npos);
    EXPECT_EQ(host_.boxes[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(host_.splash_hides, 1);
}

// The bin and a file that can't be written come first and make a task read-only whatever its
// owners say. After that, the nearest node upwards with an owner mode of its own decides. In the
// case labels, mode 1 is `kOwnerNone` and mode 3 is `kOwnerRestrictEdit`.
TEST_F(VornDocSelectionTest, ReadOnlyRules)
{
    CTask* bin = AddRecycler();
    CTask* binned = AddTask(bin, L"gone");
    CTask* locked = AddFile(L"locked");
    Record(locked).writable = false;
    CTask* lockedTask = AddTask(locked, L"t");
    lockedTask->owners.owner_mode = kOwnerNone;

    UserNameList me = MakeUsers({L"alice", L"staff"});
    // The host keeps only a pointer to this local list, so the list must outlive every query that
    // reads it.
    host_.users = &me;

    // mode 3 excluding the user, with a mode-1 folder below it
    CTask* restricted = AddTask(file_b_, L"restricted", true);
    restricted->owners = MakeUsers({L"bob"}, kOwnerRestrictEdit);
    CTask* below = AddTask(restricted, L"below");
    CTask* freed = AddTask(restricted, L"freed", true);
    freed->owners.owner_mode = kOwnerNone;
    CTask* belowFreed = AddTask(freed, L"t");
    CTask* mine = AddTask(file_b_, L"mine", true);
    // One shared name is enough: staff matches although carol does not.
    mine->owners = MakeUsers({L"carol", L"staff"}, kOwnerRestrictEdit);
    CTask* mineTask = AddTask(mine, L"t");
    CTask* openMode3 = AddTask(file_b_, L"open", true);
    openMode3->owners.owner_mode = kOwnerRestrictEdit; // no names: no restriction
    CTask* openTask = AddTask(openMode3, L"t");
    CTask* caseDiffers = AddTask(file_b_, L"case", true);
    caseDiffers->owners = MakeUsers({L"Alice"}, kOwnerRestrictEdit);

    // Restricted: read-only for an owner list alone (what the user is told
    // when an edit is refused for it).
    CTask* lockedRestricted = AddTask(locked, L"r");
    // The owner list excludes the user, yet the task doesn't count as restricted, because the
    // unwritable file already explains the refusal.
    lockedRestricted->owners = MakeUsers({L"bob"}, kOwnerRestrictEdit);
    struct Case {
        const char* what;
        CTask* task;
        bool readOnly;
        bool restricted;
    };
    const Case cases[] = {
        {"no task", nullptr, true, false},
        {"recycle bin", bin, true, false},
        {"task in the bin", binned, true, false},
        {"file not writable, even with mode 1", lockedTask, true, false},
        {"file not writable, with mode 3", lockedRestricted, true, false},
        {"plain task", a1_, false, false},
        {"mode 3 without the user", restricted, true, true},
        {"below mode 3 without the user", below, true, true},
        {"mode 1 below mode 3", freed, false, false},
        {"below mode 1 below mode 3", belowFreed, false, false},
        {"mode 3 with a shared group", mineTask, false, false},
        {"mode 3 without names", openTask, false, false},
        {"names compare exactly", caseDiffers, true, true},
        {"root", doc_->root.get(), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(doc_->IsTaskReadOnly(c.task), c.readOnly) << c.what;
        EXPECT_EQ(doc_->IsTaskRestricted(c.task), c.restricted) << c.what;
    }

    EXPECT_TRUE(doc_->IsFileReadOnly(lockedTask));
    // Only the file is judged here: the task is read-only through its owners, but file B can be
    // written. The root is the reverse, read-only as a file but not as a task.
    EXPECT_FALSE(doc_->IsFileReadOnly(below));
    EXPECT_TRUE(doc_->IsFileReadOnly(doc_->root.get()));

    // Without the user's names every named mode-3 node is read-only.
    host_.users = nullptr;
    // This task was editable through staff; with no user names nothing can match. The list without
    // names still restricts nobody.
    EXPECT_TRUE(doc_->IsTaskReadOnly(mineTask));
    EXPECT_FALSE(doc_->IsTaskReadOnly(openTask));
}

TEST_F(VornDocSelectionTest, CurrentFileReadOnlyFollowsTheSelectedFile)
{
    Record(file_b_).writable = false;
    doc_->SelectTask(b1_);
    EXPECT_TRUE(doc_->current_file_read_only);
    doc_->ClearSelection();
    doc_->SelectTask(a1_);
    EXPECT_FALSE(doc_->current_file_read_only);
}

// Mode 2, `kOwnerRestrictReservation`, demands a shared name, so an empty list refuses everyone,
// whereas an empty mode 3 list restricts no one. As with editing, the nearest node with a mode
// decides, so `freed` is allowed below `res`.
TEST_F(VornDocSelectionTest, RecurringGenerationRules)
{
    UserNameList me = MakeUsers({L"alice"});
    CTask* res = AddTask(file_b_, L"res", true);
    res->owners.owner_mode = kOwnerRestrictReservation; // empty list shares no name
    CTask* resChild = AddTask(res, L"child", true);
    CTask* resFreed = AddTask(res, L"freed", true);
    resFreed->owners.owner_mode = kOwnerNone;
    CTask* resMine = AddTask(file_b_, L"resMine", true);
    resMine->owners = MakeUsers({L"alice"}, kOwnerRestrictReservation);
    CTask* editOnly = AddTask(file_b_, L"edit", true);
    editOnly->owners = MakeUsers({L"alice"}, kOwnerRestrictEdit);

    host_.users = &me;
    struct Case {
        const char* what;
        CTask* folder;
        bool allowed;
    };
    const Case cases[] = {
        {"plain folder", folder_, true},
        {"mode 2 with an empty list", res, false},
        {"below mode 2 with an empty list", resChild, false},
        {"mode 1 below mode 2", resFreed, true},
        {"mode 2 naming the user", resMine, true},
        {"mode 3 naming the user", editOnly, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(doc_->CanGenerateRecurring(c.folder), c.allowed) << c.what;

    doc_->SelectTask(a1_);
    doc_->SelectTask(a2_);
    EXPECT_FALSE(doc_->CanGenerateRecurring(folder_)) << "two tasks selected";
    // Cleared so that the refusal below can come only from the missing user names, not from the
    // two selected tasks.
    doc_->ClearSelection();
    host_.users = nullptr;
    EXPECT_FALSE(doc_->CanGenerateRecurring(folder_)) << "no user names";
}

// A list counts as set when it has names, even with the inherit mode, or when it has a mode, even
// without names. The addresses are compared, so the result must be the node's own list and not a
// copy.
TEST_F(VornDocSelectionTest, OwnerListIsTheFirstSetOnTheWayUp)
{
    folder_->owners = MakeUsers({L"bob"}, kOwnerInherit);
    file_a_->owners.owner_mode = kOwnerRestrictEdit;
    EXPECT_EQ(doc_->GetOwnerList(inner_), &folder_->owners);
    EXPECT_EQ(doc_->GetOwnerList(a1_), &file_a_->owners);
    EXPECT_EQ(doc_->GetOwnerList(b1_), nullptr);
}

TEST_F(VornDocSelectionTest, FileNodesAndTheRecycleBin)
{
    // The query must cope with a document that has no bin.
    EXPECT_FALSE(doc_->IsInRecycler(a1_)); // no bin yet
    CTask* bin = AddRecycler();
    CTask* binned = AddTask(bin, L"gone");
    EXPECT_TRUE(doc_->IsInRecycler(bin));
    EXPECT_TRUE(doc_->IsInRecycler(binned));
    EXPECT_FALSE(doc_->IsInRecycler(a1_));
    EXPECT_TRUE(doc_->IsFileNode(file_a_));
    EXPECT_TRUE(doc_->IsFileNode(bin));
    EXPECT_FALSE(doc_->IsFileNode(a1_));
    EXPECT_FALSE(doc_->IsFileNode(nullptr));
    EXPECT_FALSE(doc_->IsFileNode(doc_->root.get()));
}

TEST_F(VornDocSelectionTest, HasTaskKnowsTheTasksOfOpenFilesOutsideTheBin)
{
    CTask* bin = AddRecycler();
    CTask* binned = AddTask(bin, L"gone");
    TaskPtr loose = CTask::Create();
    EXPECT_TRUE(doc_->HasTask(inner_));
    EXPECT_TRUE(doc_->HasTask(file_a_));
    EXPECT_FALSE(doc_->HasTask(binned));
    EXPECT_FALSE(doc_->HasTask(loose.get()));
    EXPECT_FALSE(doc_->HasTask(nullptr));
    // This pointer leads to no object, so membership has to be decided by comparing addresses,
    // without reading through the argument.
    EXPECT_FALSE(doc_->HasTask(reinterpret_cast<CTask*>(-1)));
    // Tree order: each file node followed by its subtree.
    const std::vector<CTask*> expected{file_a_, a1_, a2_, folder_, inner_, file_b_, b1_};
    // The root, the bin and the binned task are all left out of the list.
    EXPECT_EQ(doc_->GetTaskCache(), expected);
}

TEST_F(VornDocSelectionTest, TasksAreFoundByTheirIds)
{
    EXPECT_EQ(doc_->FindTaskByGuid(file_a_->id, inner_->id), inner_);
    EXPECT_EQ(doc_->FindTaskByGuid(file_a_->id, file_a_->id), file_a_);
    // Both ids must fit: inner exists, but not under file B. An unknown file id likewise finds
    // nothing, even with a known task id.
    EXPECT_EQ(doc_->FindTaskByGuid(file_b_->id, inner_->id), nullptr);
    EXPECT_EQ(doc_->FindTaskByGuid(NewRandomGuid(), inner_->id), nullptr);
    TaskRef ref;
    ref.task_id = b1_->id;
    ref.file_id = file_b_->id;
    EXPECT_EQ(doc_->FindTask(ref), b1_);
}

TEST_F(VornDocSelectionTest, NextFileWrapsAndSkipsTheBin)
{
    doc_->SelectTask(b1_);
    // B is the last file, so the search wraps round to A.
    EXPECT_EQ(doc_->GetNextFile(), file_a_);
    doc_->ClearSelection();
    doc_->SelectTask(inner_);
    EXPECT_EQ(doc_->GetNextFile(), file_b_);
    doc_->ClearSelection();
    EXPECT_EQ(doc_->GetNextFile(), file_b_); // from the first task of the list

    CTask* bin = AddRecycler();
    CTask* binned = AddTask(bin, L"gone");
    doc_->SelectTask(binned);
    // From inside the bin there is no next file, although A and B are both open.
    EXPECT_EQ(doc_->GetNextFile(), nullptr);
}

TEST_F(VornDocSelectionTest, NextFileWithOneFileIsThatFile)
{
    // Replacing the document destroys the one the fixture's tree was built in, so `file_a_` and
    // the other members must not be used after this.
    doc_ = std::make_unique<CVornDoc>();
    CTask* only = AddFile(L"only");
    CTask* task = AddTask(only, L"t");
    for (CTask* start : {only, task}) {
        doc_->ClearSelection();
        doc_->SelectTask(start);
        // With a single file the wrap ends at the starting file instead of giving null, whether
        // the file node or a task in it is selected.
        EXPECT_EQ(doc_->GetNextFile(), only) << Utf8FromWide(start->name);
    }
}

} // namespace
