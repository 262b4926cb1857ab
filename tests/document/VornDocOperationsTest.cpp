/*
 * Checks the operations that change a document's tree: creating, moving, deleting, copying and
 * pasting tasks, together with the limits, rights, ids, undo steps and attachments involved. The
 * tests run an operation on a small fixed tree and compare the tree, written as text, with an
 * expected string or with its text from before. A change first gathers before images in
 * pending_change, and CommitTaskChange turns these into one undo step, so tests about undo commit
 * before they call Undo and Redo. The attachment tests put a recording fake behind the document's
 * attachment_copy, while the last group works with real files on disk. Many tests run a table of
 * cases and either rebuild the tree for a round or put back the flags that a case may have
 * changed.
 */
#include "document/AttachmentCopy.h"
#include "document/AttachmentFiles.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Unicode.h"
#include "tests/document/AttachmentTestSupport.h"
#include "tests/document/DocumentTestSupport.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// The names of the node's children, joined by ",".
std::wstring ChildNames(const CTask* node)
{
    std::wstring out;
    for (const TaskPtr& child : node->children) {
        if (!out.empty())
            out += L",";
        out += child->name;
    }
    return out;
}

// The ids of a task and of everything below it, parent before children and siblings in list order.
// For f1 that gives f1, a, b, sub, c. As long as the shape of the subtree stays the same, index i
// means the same task in two calls, which the tests rely on when they compare ids from before and
// after a move.
std::vector<GUID> SubtreeIds(const CTask* task)
{
    std::vector<GUID> ids{task->id};
    for (const TaskPtr& child : task->children) {
        std::vector<GUID> more = SubtreeIds(child.get());
        ids.insert(ids.end(), more.begin(), more.end());
    }
    return ids;
}

// The tree the tests share. Loops call SetUp again to get a fresh one; it sets the task pointers
// below anew, so a pointer copied into a local or into a case table before that call belongs to
// the earlier tree.
class VornDocOperationsTest : public VornDocTest {
protected:
    // File A: f1 { a, b, sub { c } }, d; file B: g { h }; then the bin.
    void SetUp() override
    {
        // The base goes first: the lines after it add their nodes to the document it provides.
        VornDocTest::SetUp();
        file_a_ = AddFile(L"A", L"/tmp/a.xhc5");
        f1_ = AddTask(file_a_, L"f1", true);
        a_ = AddTask(f1_, L"a");
        b_ = AddTask(f1_, L"b");
        sub_ = AddTask(f1_, L"sub", true);
        c_ = AddTask(sub_, L"c");
        d_ = AddTask(file_a_, L"d");
        file_b_ = AddFile(L"B", L"/tmp/b.xhc5");
        g_ = AddTask(file_b_, L"g", true);
        h_ = AddTask(g_, L"h");
        // The bin comes last under the root. The expected tree strings end with it, and the test
        // without a bin removes it with pop_back.
        bin_ = AddRecycler();
        doc_->file_infos[bin_].id = kRecyclerFileId;
        // These are the ids of the file records, apart from the ids of the file nodes themselves.
        // Copy notes the record's id as the source of the pad, whereas GetTaskRef reports the
        // node's id.
        Record(file_a_).id = NewRandomGuid();
        Record(file_b_).id = NewRandomGuid();
        // The files have held every task so far: a deletion is recorded.
        for (CTask* file : {file_a_, file_b_})
            for (const GUID& id : SubtreeIds(file))
                Record(file).known_ids.insert(id);
    }

    // The whole tree as text: names with their children in brackets.
    std::wstring Tree(const CTask* node = nullptr)
    {
        // Null stands for the root, so Tree() gives the whole document. Freshly set up it reads
        // ~root[A[f1[a,b,sub[c]],d],B[g[h]],ごみ箱].
        if (!node)
            node = doc_->root.get();
        std::wstring out = node->name;
        // A node without children gets no brackets, so an empty folder reads the same as an
        // ordinary task. A difference in the folder flag or in ids does not show in this text and
        // needs a check of its own.
        if (!node->children.empty()) {
            out += L"[";
            for (size_t i = 0; i < node->children.size(); ++i) {
                if (i)
                    out += L",";
                out += Tree(node->children[i].get());
            }
            out += L"]";
        }
        return out;
    }

    // These pointers own nothing: the nodes belong to the children lists of their parents. A test
    // that removes a node from the tree must not use its pointer afterwards.
    CTask* file_a_ = nullptr;
    CTask* f1_ = nullptr;
    CTask* a_ = nullptr;
    CTask* b_ = nullptr;
    CTask* sub_ = nullptr;
    CTask* c_ = nullptr;
    CTask* d_ = nullptr;
    CTask* file_b_ = nullptr;
    CTask* g_ = nullptr;
    CTask* h_ = nullptr;
    CTask* bin_ = nullptr;
};

// ---- references and insert places --------------------------------------------------------

TEST_F(VornDocOperationsTest, TaskRefNamesTheTaskAndItsFileNode)
{
    // c lies two folders deep (f1, then sub), so the file id comes from climbing past both folders
    // up to the file node.
    TaskRef ref = doc_->GetTaskRef(c_);
    EXPECT_TRUE(ref.task_id == c_->id);
    EXPECT_TRUE(ref.file_id == file_a_->id);
    EXPECT_EQ(doc_->FindTask(ref), c_);

    // A file node is its own file: both halves of the reference carry the same id, and the lookup
    // still finds the node.
    ref = doc_->GetTaskRef(file_b_);
    EXPECT_TRUE(ref.task_id == file_b_->id);
    EXPECT_TRUE(ref.file_id == file_b_->id);
    EXPECT_EQ(doc_->FindTask(ref), file_b_);

    // The root lies in no file and stands for itself in both halves.
    ref = doc_->GetTaskRef(doc_->root.get());
    EXPECT_TRUE(ref.task_id == doc_->root->id);
    EXPECT_TRUE(ref.file_id == doc_->root->id);
}

TEST_F(VornDocOperationsTest, NewTaskLandsBehindATaskFirstInAFolderLastUnderTheRoot)
{
    struct Case {
        const char* what;
        // A function and not a pointer, because SetUp replaces the tasks in each round. The lambda
        // reads the member when it is called, and so yields the task of the current tree.
        std::function<CTask*()> given;
        std::wstring parent;
        std::wstring children;
    };
    const Case cases[] = {
        {"behind an ordinary task", [&] { return a_; }, L"f1", L"a,新しいタスク,b,sub"},
        {"first in a folder", [&] { return sub_; }, L"sub", L"新しいタスク,c"},
        {"first in a file node", [&] { return file_b_; }, L"B", L"新しいタスク,g"},
        {"last under the root without a task", [] { return nullptr; }, L"~root", L"A,B,ごみ箱,新しいタスク"},
    };
    for (const Case& c : cases) {
        // googletest has already run SetUp before this body and runs TearDown after it. The rounds
        // add pairs of their own in between, so both have to bear being repeated.
        SetUp();
        TaskPtr created = doc_->NewTask(c.given());
        ASSERT_TRUE(created) << c.what;
        ASSERT_TRUE(created->parent) << c.what;
        EXPECT_EQ(created->parent->name, c.parent) << c.what;
        EXPECT_EQ(ChildNames(created->parent), c.children) << c.what;
        // It has its identity at once.
        EXPECT_FALSE(IsNullGuid(created->id)) << c.what;
        EXPECT_TRUE(IsDateSet(created->mt)) << c.what;
        TearDown();
    }
}

// A new task below a file takes its own identity without a walk through the
// tasks of the open files: an import of many rows makes one for each. A
// task elsewhere still without an identity (only a test makes one) shows
// that nothing else was looked at.
TEST_F(VornDocOperationsTest, ANewTaskBelowAFileLooksAtNoOtherTask)
{
    // The probe stands below g in file B. The third round adds its task to file B itself, so the
    // check also covers other tasks of the receiving file, not just those of a foreign one.
    TaskPtr probe = CTask::Create(g_);
    ASSERT_TRUE(IsNullGuid(probe->id));
    for (CTask* given : {a_, sub_, file_b_}) {
        TaskPtr created = doc_->NewTask(given);
        ASSERT_TRUE(created);
        EXPECT_FALSE(IsNullGuid(created->id));
        EXPECT_TRUE(IsDateSet(created->ct));
        EXPECT_TRUE(IsDateSet(created->mt));
        EXPECT_TRUE(IsNullGuid(probe->id)) << Utf8FromWide(given->name);
        EXPECT_FALSE(IsDateSet(probe->ct)) << Utf8FromWide(given->name);
    }
}

// ---- numbered names ------------------------------------------------------------------------

TEST(VornDocNewTaskNames, ContinueTheNumberingOfRecentSiblings)
{
    struct Case {
        const char* what;
        std::vector<std::wstring> newestFirst; // the folder's children, most recently changed first
        std::wstring expected;
    };
    // Numbering goes on when at least two of the five newest children share the stem and a number
    // is found. Job 7, X, Job 1, Y, Z holds two, so all Job names count, and the older Job 12
    // leads to Job 13. Alpha 3 stands alone among its five newest, so the older Alpha 4 does not
    // help and the default name is used. The digits of the highest number set the least width: 009
    // leads to 010, and A05 beside A1 to A06.
    const Case cases[] = {
        {"an empty folder gets the default name", {}, L"新しいタスク"},
        {"beside the default name comes 1", {L"新しいタスク"}, L"新しいタスク1"},
        {"two numbered siblings continue", {L"Item 02", L"Item 01"}, L"Item 03"},
        {"the digit count is kept as a minimum", {L"Rep 009", L"Rep 008"}, L"Rep 010"},
        {"9 is followed by 10", {L"Step9", L"Step8"}, L"Step10"},
        {"text after the number stays", {L"Draft 2 (v)", L"Draft 1 (v)"}, L"Draft 3 (v)"},
        {"the highest number of all like-named children counts",
         {L"Job 7", L"X", L"Job 1", L"Y", L"Z", L"Job 12"},
         L"Job 13"},
        {"only one of the five newest shares the stem",
         {L"Alpha 3", L"Beta", L"Gamma", L"Delta", L"Eps", L"Alpha 4"},
         L"新しいタスク"},
        {"the width of the child with the highest number", {L"A1", L"A05"}, L"A06"},
        {"the text around the number comes from the newest child",
         {L"Note 3 old", L"Note 8 old", L"Note 1 old"},
         L"Note 9 old"},
        {"a newest child without a number still takes one", {L"Memo", L"Memo1"}, L"Memo2"},
        {"taken default names are skipped", {L"Other", L"新しいタスク", L"新しいタスク1"}, L"新しいタスク2"},
        {"no numbered match: the default name", {L"Plan", L"Plan"}, L"新しいタスク"},
    };
    for (const Case& c : cases) {
        // The time zone and the host are declared ahead of the document. Locals are destroyed in
        // reverse order, so the document goes first and has both of them for its whole life.
        testsupport::ScopedTimeZone tz("UTC0");
        FakeDocumentHost host;
        ScopedDocumentHost scopedHost(host);
        CVornDoc doc;
        TaskPtr file = doc.NewFileNode(L"file", L"F", true);
        // This test does without the fixture, so it marks the file node as a folder and fills in
        // the calendar of its record by hand. The record is found by the address of the node.
        file->folder = true;
        doc.file_infos[file.get()].calendar = std::make_shared<CCalendar>();
        TaskPtr folder = CTask::Create(file.get());
        folder->folder = true;
        const DateValue base = DateValue::FromDate(2024, 1, 1);
        // The children stand oldest first, against the order of their
        // change times.
        for (size_t i = c.newestFirst.size(); i-- > 0;) {
            TaskPtr child = CTask::Create(folder.get());
            child->name = c.newestFirst[i];
            // Index 0 gets the base time itself and higher indexes earlier times. For Item 02,
            // Item 01 the loop first creates Item 01 with the base less 1, then Item 02 with the
            // base. List order and age thus disagree, and a choice of the newest children by list
            // position would show up as a wrong name.
            child->mt = base - static_cast<double>(i);
        }
        TaskPtr created = doc.NewTask(folder.get());
        ASSERT_TRUE(created) << c.what;
        EXPECT_EQ(created->name, c.expected) << c.what;
    }
}

TEST_F(VornDocOperationsTest, AGivenNameIsNumberedOnlyWhenTaken)
{
    const std::wstring plan = L"Plan";
    // The name is passed by pointer; the calls without it get a generated one. The first Plan is
    // free and is taken as it stands, the second finds it taken and gets the first free number, 1.
    TaskPtr first = doc_->NewTask(sub_, &plan);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, L"Plan");
    TaskPtr second = doc_->NewTask(sub_, &plan);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->name, L"Plan1");
}

TEST_F(VornDocOperationsTest, TakenNamesAreSkippedUpToTheFolderLimit)
{
    AddTask(sub_, L"新しいタスク");
    for (int i = 1; i <= 1997; ++i)
        AddTask(sub_, L"新しいタスク" + std::to_wstring(i));
    // c from the setup, the plain default name and the numbers 1 to 1997 make 1 + 1 + 1997 = 1999
    // children. One place is left, and 1998 is the lowest number still free.
    ASSERT_EQ(sub_->children.size(), 1999u);
    TaskPtr created = doc_->NewTask(sub_);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->name, L"新しいタスク1998");
    // The task just created was child number 2000, so the folder is full and the result is null.
    EXPECT_FALSE(doc_->NewTask(sub_));
}

// ---- limits and rights of new tasks -------------------------------------------------------

TEST_F(VornDocOperationsTest, AFolderTakesNewTasksUpTo2000Children)
{
    struct Case {
        size_t children;
        bool allowed;
    };
    // With 1999 children there is room for one more, which brings the folder to 2000. The case of
    // 2001 shows that a folder already past the limit is refused too, so a test for exactly 2000
    // would not do.
    const Case cases[] = {{1998, true}, {1999, true}, {2000, false}, {2001, false}};
    for (const Case& c : cases) {
        // This removes c as well, so c_ is not to be used in the rest of this test.
        sub_->RemoveAllChildren();
        for (size_t i = 0; i < c.children; ++i)
            CTask::Create(sub_)->name = L"t";
        // SelectTask adds to the selection, so it has to be emptied first. With two tasks selected
        // the command would be refused for that reason and the limit would not be tested.
        doc_->ClearSelection();
        doc_->SelectTask(sub_);
        // Without an argument the question is put to the selection, with one to the given task.
        // Both have to agree with what NewTask then does, or a command would be offered and then
        // fail.
        EXPECT_EQ(doc_->CanNewTask(), c.allowed) << c.children;
        EXPECT_EQ(doc_->CanNewTask(sub_), c.allowed) << c.children;
        EXPECT_EQ(doc_->CanNewFolder(), c.allowed) << c.children;
        TaskPtr created = doc_->NewTask(sub_);
        EXPECT_EQ(static_cast<bool>(created), c.allowed) << c.children;
        EXPECT_EQ(sub_->children.size(), c.children + (c.allowed ? 1 : 0)) << c.children;
    }
}

TEST_F(VornDocOperationsTest, NewFoldersNestAtMost16LevelsBelowTheFile)
{
    // A chain of folders below file A: level n is chain[n].
    std::vector<CTask*> chain{file_a_};
    // The file node sits at index 0, so an index equals the level of its folder. The chain goes to
    // level 17, one deeper than a new folder may go, to try a selection beyond the limit.
    for (int level = 1; level <= 17; ++level)
        chain.push_back(AddTask(chain.back(), L"L" + std::to_wstring(level), true));
    struct Case {
        int selectedLevel;
        bool folderAllowed;
    };
    // A folder created inside the selected one lies one level deeper. From level 15 it would land
    // at 16, which is still allowed; from level 16 it would land at 17, which is not.
    const Case cases[] = {{0, true}, {14, true}, {15, true}, {16, false}, {17, false}};
    for (const Case& c : cases) {
        CTask* folder = chain[static_cast<size_t>(c.selectedLevel)];
        ASSERT_EQ(folder->GetLevel(), c.selectedLevel);
        doc_->ClearSelection();
        doc_->SelectTask(folder);
        // The depth limit concerns folders: an ordinary task may still be created at level 17 and
        // below.
        EXPECT_TRUE(doc_->CanNewTask()) << c.selectedLevel;
        EXPECT_EQ(doc_->CanNewFolder(), c.folderAllowed) << c.selectedLevel;
        EXPECT_EQ(doc_->CanNewFolder(folder), c.folderAllowed) << c.selectedLevel;
    }
    // An ordinary task at level 16 receives its siblings in its level-15
    // parent: a folder there is allowed.
    CTask* leaf = AddTask(chain[15], L"leaf");
    doc_->ClearSelection();
    doc_->SelectTask(leaf);
    EXPECT_TRUE(doc_->CanNewFolder());
}

TEST_F(VornDocOperationsTest, NewTaskAvailability)
{
    CTask* binTask = AddTask(bin_, L"gone");
    // The host keeps a pointer to this list of the current user's names, so the list has to live
    // as long as the checks that read it.
    const UserNameList me = MakeUsers({L"me"});
    struct Case {
        const char* what;
        std::function<void()> arrange;
        // The pointers are copied when the table is built. The loop therefore must not call SetUp,
        // which would leave them pointing into an earlier tree; it puts back the changed flags
        // instead.
        std::vector<CTask*> selected;
        bool allowed;
    };
    const Case cases[] = {
        {"a task of a writable file", [] {}, {a_}, true},
        {"nothing selected", [] {}, {}, false},
        {"two selected", [] {}, {a_, b_}, false},
        {"a read-only file", [&] { Record(file_a_).writable = false; }, {a_}, false},
        {"the bin", [] {}, {binTask}, false},
        {"a file node restricted to others",
         [&] { file_a_->owners = MakeUsers({L"other"}, kOwnerRestrictEdit); },
         {a_},
         false},
        // Only the file node's rule counts: a restriction inside the file
        // does not disable new tasks.
        {"a folder restricted to others", [&] { f1_->owners = MakeUsers({L"other"}, kOwnerRestrictEdit); }, {a_}, true},
        {"a file node whose list names me",
         [&] { file_a_->owners = MakeUsers({L"me"}, kOwnerRestrictEdit); },
         {a_},
         true},
    };
    for (const Case& c : cases) {
        // Everything that an arrange function may change is reset here. A new case that touches
        // another field needs its reset here as well, or it leaks into the cases after it.
        Record(file_a_).writable = true;
        file_a_->owners = UserNameList();
        f1_->owners = UserNameList();
        host_.users = &me;
        c.arrange();
        doc_->ClearSelection();
        for (CTask* task : c.selected)
            doc_->SelectTask(task);
        EXPECT_EQ(doc_->CanNewTask(), c.allowed) << c.what;
        EXPECT_EQ(doc_->CanNewFolder(), c.allowed) << c.what;
    }
}

TEST_F(VornDocOperationsTest, NewTaskRefusesReadOnlyFilesAndTheBinItself)
{
    CTask* binTask = AddTask(bin_, L"gone");
    // Just file A is locked. The last line of the test adds to g in file B and shows that the
    // refusal depends on the file that would receive the task.
    Record(file_a_).writable = false;
    const std::wstring before = Tree();
    EXPECT_FALSE(doc_->NewTask(a_));
    EXPECT_FALSE(doc_->NewTask(f1_));
    EXPECT_FALSE(doc_->NewTask(binTask));
    EXPECT_FALSE(doc_->NewTask(bin_));
    EXPECT_EQ(Tree(), before);
    EXPECT_TRUE(doc_->NewTask(g_));
}

TEST_F(VornDocOperationsTest, NewTaskRefusesAFolderRestrictedToOthers)
{
    const UserNameList me = MakeUsers({L"me"});
    host_.users = &me;
    // With kOwnerRestrictEdit the names on the list are those who may edit, and me is not among
    // them. c carries no list of its own; a task beside it is refused because it would land in
    // sub.
    sub_->owners = MakeUsers({L"other"}, kOwnerRestrictEdit);
    const std::wstring before = Tree();
    EXPECT_FALSE(doc_->NewTask(sub_)); // into it
    EXPECT_FALSE(doc_->NewTask(c_));   // beside a task in it
    EXPECT_EQ(Tree(), before);
    EXPECT_TRUE(doc_->NewTask(a_)); // beside it, in a free folder
    // A name on the list lifts the restriction.
    sub_->owners = MakeUsers({L"other", L"me"}, kOwnerRestrictEdit);
    EXPECT_TRUE(doc_->NewTask(sub_));
}

TEST_F(VornDocOperationsTest, NewTaskIsUndoneInOneStep)
{
    const std::wstring before = Tree();
    // The receiving folder is noted while its children list still lacks the new task. Noted after
    // NewTask, its before image would already contain the task and Undo would have nothing to take
    // back.
    doc_->NoteTaskChange(doc_->GetInsertParent(a_));
    ASSERT_TRUE(doc_->NewTask(a_));
    ASSERT_TRUE(doc_->CommitTaskChange());
    EXPECT_EQ(ChildNames(f1_), L"a,新しいタスク,b,sub");
    // The counter of the file goes up once for the committed step.
    EXPECT_EQ(Record(file_a_).changes, 1);
    doc_->Undo();
    EXPECT_EQ(Tree(), before);
    doc_->Redo();
    EXPECT_EQ(ChildNames(f1_), L"a,新しいタスク,b,sub");
}

// ---- moves ---------------------------------------------------------------------------------

TEST_F(VornDocOperationsTest, MovesBesideAndIntoFolders)
{
    struct Case {
        const char* what;
        std::wstring target;
        // Where the task goes in relation to the target: -1 in front of it, 1 behind it, 0 into it
        // as its first child.
        int offset;
        std::wstring task;
        std::wstring tree; // the tree after the move
        // True where the task changes its parent, even within one file as in the level-up case. A
        // new place among the same siblings keeps the ids, and so do file nodes changing places
        // under the root.
        bool newIds;
    };
    const Case cases[] = {
        {"behind a sibling", L"b", 1, L"a", L"~root[A[f1[b,a,sub[c]],d],B[g[h]],ごみ箱]", false},
        {"before a sibling", L"a", -1, L"sub", L"~root[A[f1[sub[c],a,b],d],B[g[h]],ごみ箱]", false},
        {"behind the last child appends", L"sub", 1, L"a", L"~root[A[f1[b,sub[c],a],d],B[g[h]],ごみ箱]", false},
        {"before the first child puts it first", L"a", -1, L"b", L"~root[A[f1[b,a,sub[c]],d],B[g[h]],ごみ箱]", false},
        {"into a folder as its first child", L"sub", 0, L"a", L"~root[A[f1[b,sub[a,c]],d],B[g[h]],ごみ箱]", true},
        {"level up: before the former folder", L"f1", -1, L"a", L"~root[A[a,f1[b,sub[c]],d],B[g[h]],ごみ箱]", true},
        {"a folder beside a task of another file", L"h", 1, L"sub", L"~root[A[f1[a,b],d],B[g[h,sub[c]]],ごみ箱]", true},
        {"into a file node", L"B", 0, L"d", L"~root[A[f1[a,b,sub[c]]],B[d,g[h]],ごみ箱]", true},
        {"file nodes among themselves", L"A", -1, L"B", L"~root[B[g[h]],A[f1[a,b,sub[c]],d],ごみ箱]", false},
    };
    for (const Case& c : cases) {
        SetUp();
        CTask* target = FindNamed(c.target);
        CTask* task = FindNamed(c.task);
        // Taken before the move, since the deletions are recorded in the file that the task leaves
        // and the task may stand in another one afterwards.
        CTask* oldFile = doc_->GetFileNode(task);
        const std::vector<GUID> oldIds = SubtreeIds(task);
        ASSERT_TRUE(doc_->MoveTask(target, c.offset, task)) << c.what;
        EXPECT_EQ(Tree(), c.tree) << c.what;
        // The move carries the subtree along unchanged in shape, so index i is the same task as in
        // oldIds. Comparing with the flag checks both directions: the ids must differ where newIds
        // is true and must be equal where it is false.
        const std::vector<GUID> newIds = SubtreeIds(task);
        for (size_t i = 0; i < oldIds.size(); ++i) {
            EXPECT_EQ(newIds[i] != oldIds[i], c.newIds) << c.what << " " << i;
            // The old ids are recorded as deleted in the former file.
            EXPECT_EQ(Record(oldFile).deletions.count(oldIds[i]) == 1, c.newIds) << c.what << " " << i;
        }
        // The children of the receiving folder are numbered in their order.
        for (size_t i = 0; i < task->parent->children.size(); ++i)
            EXPECT_EQ(task->parent->children[i]->order_key, static_cast<int32_t>(i)) << c.what;
        TearDown();
    }
}

TEST_F(VornDocOperationsTest, StaleOrderKeysDoNotReorderTheReceivingFolder)
{
    // Keys a sort or merge left behind, against the list order.
    sub_->order_key = 0;
    a_->order_key = 50;
    b_->order_key = 7;
    CTask* e = AddTask(sub_, L"e");
    c_->order_key = 900;
    e->order_key = 3;
    // Going by the keys, f1 would read sub, b, a and the folder sub would read e, c. The moves
    // have to go by the list order instead: d lands in front of c, e, and c lands behind b between
    // a, b and sub.
    ASSERT_TRUE(doc_->MoveTask(sub_, 0, d_));
    EXPECT_EQ(ChildNames(sub_), L"d,c,e");
    ASSERT_TRUE(doc_->MoveTask(b_, 1, c_));
    EXPECT_EQ(ChildNames(f1_), L"a,b,c,sub");
}

TEST_F(VornDocOperationsTest, RefusedMovesChangeNothing)
{
    CTask* binTask = AddTask(bin_, L"gone");
    const UserNameList me = MakeUsers({L"me"});
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::wstring target;
        int offset;
        std::wstring task;
    };
    // The targets in the cases with f1 and c lie inside the moved folder: c is in sub and sub is
    // in f1. Such a move would hang the folder below itself and cut it off from the root, so the
    // check has to climb through all parents of the target and not just look at the nearest one.
    const Case cases[] = {
        {"no target", [] {}, L"", 1, L"a"},
        {"no task", [] {}, L"a", 1, L""},
        {"the task itself", [] {}, L"a", 1, L"a"},
        {"a folder into its own descendant", [] {}, L"sub", 0, L"f1"},
        {"a folder beside its own descendant", [] {}, L"c", -1, L"f1"},
        {"a folder into itself as target's parent", [] {}, L"c", 1, L"sub"},
        {"into a task that is no folder", [] {}, L"d", 0, L"a"},
        {"a file node into a folder", [] {}, L"g", 0, L"A"},
        {"a file node beside an ordinary task", [] {}, L"h", 1, L"A"},
        {"an ordinary task among the file nodes", [] {}, L"B", -1, L"a"},
        {"the root has no siblings", [] {}, L"~root", 1, L"a"},
        {"a task of a read-only file", [&] { Record(file_a_).writable = false; }, L"b", 1, L"a"},
        {"into a read-only file", [&] { Record(file_b_).writable = false; }, L"g", 0, L"a"},
        {"beside a task of a read-only file", [&] { Record(file_b_).writable = false; }, L"h", 1, L"a"},
        {"a task restricted to others",
         [&] { a_->owners = MakeUsers({L"other"}, kOwnerRestrictEdit); },
         L"b",
         1,
         L"a"},
        {"a task below a folder restricted to others",
         [&] { sub_->owners = MakeUsers({L"other"}, kOwnerRestrictEdit); },
         L"d",
         1,
         L"c"},
        {"into a folder restricted to others",
         [&] { sub_->owners = MakeUsers({L"other"}, kOwnerRestrictEdit); },
         L"sub",
         0,
         L"d"},
        {"beside a task of a folder restricted to others",
         [&] { sub_->owners = MakeUsers({L"other"}, kOwnerRestrictEdit); },
         L"c",
         1,
         L"d"},
        {"a free task out of a folder restricted to others",
         [&] {
             // c has an empty list without a restriction, so nothing about c itself forbids the
             // move. The refusal can come from the folder it would leave and from nothing else.
             sub_->owners = MakeUsers({L"other"}, kOwnerRestrictEdit);
             c_->owners = MakeUsers({}, kOwnerNone);
         },
         L"d",
         1,
         L"c"},
        {"a folder holding a task restricted to others into another folder",
         [&] { c_->owners = MakeUsers({L"other"}, kOwnerRestrictEdit); },
         L"g",
         0,
         L"sub"},
        {"a folder holding a task restricted to others level up",
         [&] { c_->owners = MakeUsers({L"other"}, kOwnerRestrictEdit); },
         L"f1",
         -1,
         L"sub"},
        {"out of the bin into a read-only file", [&] { Record(file_a_).writable = false; }, L"f1", 0, L"gone"},
    };
    for (const Case& c : cases) {
        // The rounds share one tree. This works because a refused move leaves it as it was; just
        // the flags and lists that an arrange function sets are put back.
        Record(file_a_).writable = true;
        Record(file_b_).writable = true;
        a_->owners = UserNameList();
        sub_->owners = UserNameList();
        c_->owners = UserNameList();
        host_.users = &me;
        c.arrange();
        const std::wstring before = Tree();
        // An empty name in the table stands for a null pointer, which MoveTask has to answer with
        // false like the other refusals.
        CTask* target = c.target.empty() ? nullptr : FindNamed(c.target);
        CTask* task = c.task.empty() ? nullptr : FindNamed(c.task);
        const std::vector<GUID> ids = task ? SubtreeIds(task) : std::vector<GUID>();
        EXPECT_FALSE(doc_->MoveTask(target, c.offset, task)) << c.what;
        EXPECT_EQ(Tree(), before) << c.what;
        // The refusal has to come before the first note. An image left in pending_change would
        // become part of the next commit and put tasks into an undo step that has nothing to do
        // with them.
        EXPECT_TRUE(doc_->pending_change.IsEmpty()) << c.what;
        if (task) {
            EXPECT_TRUE(SubtreeIds(task) == ids) << c.what;
        }
        // Recording the old ids as deleted is part of a move that gives new ones. An entry here
        // would mean that a refused move had got as far as changing ids.
        EXPECT_TRUE(Record(file_a_).deletions.empty()) << c.what;
    }
    (void)binTask;
}

TEST_F(VornDocOperationsTest, ATaskMayLeaveTheBin)
{
    CTask* gone = AddTask(bin_, L"gone");
    ASSERT_TRUE(doc_->MoveTask(sub_, 0, gone));
    EXPECT_EQ(ChildNames(sub_), L"gone,c");
    EXPECT_FALSE(doc_->IsInRecycler(gone));
}

TEST_F(VornDocOperationsTest, AMoveNotesItsTasksOnceAndIsUndoneInOneStep)
{
    const std::wstring before = Tree();
    const GUID oldId = a_->id;
    ASSERT_TRUE(doc_->MoveTask(b_, 1, a_)); // old and new parent are one folder
    // Two images: a and f1, which is both the folder left and the folder joined and is noted once.
    // The next move leaves f1 and joins g, which with a makes three.
    EXPECT_EQ(doc_->pending_change.before_images.size(), 2u);
    ASSERT_TRUE(doc_->CommitTaskChange());
    ASSERT_TRUE(doc_->MoveTask(g_, 0, a_));
    EXPECT_EQ(doc_->pending_change.before_images.size(), 3u);
    ASSERT_TRUE(doc_->CommitTaskChange());
    EXPECT_EQ(Tree(), L"~root[A[f1[b,sub[c]],d],B[g[a,h]],ごみ箱]");
    // File A takes part in both steps, first with the new order in f1 and then as the file that a
    // leaves. File B takes part in the second one only.
    EXPECT_EQ(Record(file_a_).changes, 2);
    EXPECT_EQ(Record(file_b_).changes, 1);

    doc_->Undo();
    EXPECT_EQ(Tree(), L"~root[A[f1[b,a,sub[c]],d],B[g[h]],ごみ箱]");
    EXPECT_EQ(a_->parent, f1_);
    // The first move kept the id, the second gave a new one. Undoing the second brings back the id
    // along with the place, so references to the old id work again.
    EXPECT_TRUE(a_->id == oldId);
    doc_->Undo();
    EXPECT_EQ(Tree(), before);
    doc_->Redo();
    doc_->Redo();
    EXPECT_EQ(Tree(), L"~root[A[f1[b,sub[c]],d],B[g[a,h]],ごみ箱]");
    EXPECT_EQ(a_->parent, g_);
}

// A move out of its folder gives the folder f1 and every task below it (a, b,
// sub and, a level deeper, c) new ids. Ctrl+Z gives each of them back the id
// it had, Ctrl+Y the one the move gave, Ctrl+Z again the old one; a rename
// of c after the move, in the move's step or in a step of its own, goes
// back and comes again with it.
TEST_F(VornDocOperationsTest, UndoAndRedoOfAMoveGiveEveryTaskBelowItsIds)
{
    // When c is renamed: not at all, between the move and its commit, or after that commit and
    // followed by a commit of its own. The second way puts both changes into one undo step, the
    // third makes two steps.
    enum class Edit { None, SameStep, OwnStep };
    struct Case {
        const char* name;
        std::function<bool()> move;
        Edit edit;
    };
    const Case cases[] = {
        {"into a folder of its file",
         [&] {
             // d is set up as an ordinary task, and a move with offset 0 is refused for a target
             // that is no folder.
             d_->folder = true;
             return doc_->MoveTask(d_, 0, f1_);
         },
         Edit::None},
        {"into a folder of another file", [&] { return doc_->MoveTask(g_, 0, f1_); }, Edit::None},
        {"into the bin", [&] { return doc_->MoveToRecycler(f1_); }, Edit::None},
        {"into another file, c renamed in the same step", [&] { return doc_->MoveTask(g_, 0, f1_); },
         Edit::SameStep},
        {"into another file, c renamed in a step of its own", [&] { return doc_->MoveTask(g_, 0, f1_); },
         Edit::OwnStep},
        {"into the bin, c renamed in a step of its own", [&] { return doc_->MoveToRecycler(f1_); }, Edit::OwnStep},
    };
    auto rename = [&] {
        // The note comes before the new name: the before image has to hold the old name c for Undo
        // to bring it back.
        doc_->NoteTaskChange(c_);
        c_->name = L"c2";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const std::vector<GUID> read = SubtreeIds(f1_);
        const std::wstring before = Tree();
        ASSERT_TRUE(c.move());
        if (c.edit == Edit::SameStep)
            rename();
        ASSERT_TRUE(doc_->CommitTaskChange());
        if (c.edit == Edit::OwnStep) {
            rename();
            ASSERT_TRUE(doc_->CommitTaskChange());
        }
        // The number of commits made above, and so the number of Undo or Redo calls needed to
        // cross the whole change.
        const size_t steps = c.edit == Edit::OwnStep ? 2 : 1;
        const std::vector<GUID> moved = SubtreeIds(f1_);
        const std::wstring after = Tree();
        ASSERT_EQ(moved.size(), read.size());
        // Checked for f1 and for each task below it. A move that renewed just the id of the moved
        // folder would pass for index 0 and fail from index 1 on.
        for (size_t i = 0; i < read.size(); ++i)
            EXPECT_TRUE(moved[i] != read[i]) << "the move, task " << i;
        const bool renamed = c.edit != Edit::None;
        EXPECT_EQ(c_->name, renamed ? L"c2" : L"c");
        // The step holds a whole image only of f1, of the folders it left and
        // joined, and of c when the step renamed it; of the other tasks below
        // f1 just their ids.
        const UndoRecord& step = doc_->undo_list[steps - 1];
        // The newest step stands first in undo_list, so steps - 1 is the step of the move: index 0
        // when it is alone, index 1 when a later rename stands before it. Its three images are f1,
        // file node A as the folder left, and the folder joined; a rename of c in the same step
        // adds the fourth.
        EXPECT_EQ(step.before_images.size(), c.edit == Edit::SameStep ? 4u : 3u);
        EXPECT_EQ(step.after_images.size(), step.before_images.size());

        // Round 0 undoes and redoes, round 1 undoes once more and stops. The second Undo shows
        // that Redo left the step complete, with the original ids still in it.
        for (int round = 0; round < 2; ++round) {
            for (size_t i = 0; i < steps; ++i)
                ASSERT_TRUE(doc_->Undo());
            EXPECT_TRUE(SubtreeIds(f1_) == read) << "Ctrl+Z, round " << round;
            EXPECT_EQ(Tree(), before) << "Ctrl+Z, round " << round;
            if (round == 1)
                break;
            for (size_t i = 0; i < steps; ++i)
                ASSERT_TRUE(doc_->Redo());
            EXPECT_TRUE(SubtreeIds(f1_) == moved) << "Ctrl+Y";
            EXPECT_EQ(Tree(), after) << "Ctrl+Y";
        }
        EXPECT_EQ(c_->name, L"c");
        TearDown();
    }
}

// A move onto the task's own place (into its folder where it stands first,
// behind the sibling before it, before the one behind it) changes nothing:
// no task is noted or given a new version, no step is recorded, the file
// stays as saved.
TEST_F(VornDocOperationsTest, AMoveOntoTheTasksOwnPlaceRecordsNothing)
{
    struct Case {
        const char* what;
        std::wstring target;
        int offset;
        std::wstring task;
    };
    const Case cases[] = {
        {"into its folder, where it stands first", L"f1", 0, L"a"},
        {"behind the sibling before it", L"a", 1, L"b"},
        {"before the sibling behind it", L"b", -1, L"a"},
        {"behind the last task of the file", L"f1", 1, L"d"},
        {"a file node behind the one before it", L"A", 1, L"B"},
    };
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(c.what);
        const std::wstring before = Tree();
        CTask* task = FindNamed(c.task);
        // A file node is the file itself, while for an ordinary task the file has to be looked up.
        CTask* file = doc_->IsFileNode(task) ? task : doc_->GetFileNode(task);
        std::vector<std::pair<DateValue, int32_t>> versions;
        // mt and ms together tell the version of a task. The moved task, its parent and the target
        // are the ones a careless move would stamp; the loop at the end goes through them in the
        // same order, so that index i matches.
        for (CTask* t : {task, task->parent, FindNamed(c.target)})
            versions.emplace_back(t->mt, t->ms);
        const std::vector<GUID> ids = SubtreeIds(task);
        const int32_t changes = Record(file).changes;
        // The clock moves on before the call. Without that, a new stamp could equal the old one
        // and a wrongly renewed version would go unnoticed.
        clock_.Advance(10000);

        // True although nothing happens: the task stands where it was asked to stand, which is a
        // success and not one of the refusals. Whether anything changed is told by
        // CommitTaskChange, which returns false when nothing was noted.
        EXPECT_TRUE(doc_->MoveTask(FindNamed(c.target), c.offset, task));
        EXPECT_TRUE(doc_->pending_change.before_images.empty());
        EXPECT_FALSE(doc_->CommitTaskChange());
        EXPECT_TRUE(doc_->undo_list.empty());
        EXPECT_EQ(Tree(), before);
        EXPECT_EQ(SubtreeIds(task), ids);
        EXPECT_TRUE(Record(file).deletions.empty());
        EXPECT_EQ(Record(file).changes, changes);
        size_t i = 0;
        for (CTask* t : {task, task->parent, FindNamed(c.target)}) {
            EXPECT_TRUE(t->mt == versions[i].first && t->ms == versions[i].second) << Utf8FromWide(t->name);
            EXPECT_FALSE(t->dirty) << Utf8FromWide(t->name);
            ++i;
        }
        TearDown();
    }
}

TEST_F(VornDocOperationsTest, MovingAFileNodeWritesWhereTheBinStands)
{
    CVornApp* app = GetVornApp();
    ASSERT_TRUE(app);
    // The flag is cleared first, so that finding it set below proves that the move wrote the
    // setting.
    app->GetProfile().SetModified(false);
    // The bin behind every file: "Top" is false.
    ASSERT_TRUE(doc_->MoveTask(file_a_, -1, file_b_));
    EXPECT_EQ(app->GetProfile().GetString(L"Recycler", L"Top", L""), L"false");
    EXPECT_TRUE(app->GetProfile().IsModified());
    // The order of the files under the root is no part of a file's content, so moving a file node
    // leaves it without a need to be saved.
    EXPECT_FALSE(file_b_->dirty);
    // The bin moved in front of a file: "Top" is true.
    ASSERT_TRUE(doc_->MoveTask(file_a_, -1, bin_));
    EXPECT_EQ(app->GetProfile().GetString(L"Recycler", L"Top", L""), L"true");
    // B still stands in front of the bin, and the setting is true all the same: one file behind
    // the bin is enough here.
    EXPECT_EQ(ChildNames(doc_->root.get()), L"B,ごみ箱,A");
}

// ---- the recycle bin -----------------------------------------------------------------------

TEST_F(VornDocOperationsTest, DeletingMovesToTheFrontOfTheBinWithNewIds)
{
    // A task already in the bin is needed to tell the front from the end: sub has to come before
    // it.
    CTask* old = AddTask(bin_, L"old");
    const std::vector<GUID> ids = SubtreeIds(sub_);
    ASSERT_TRUE(doc_->MoveToRecycler(sub_));
    EXPECT_EQ(ChildNames(bin_), L"sub,old");
    EXPECT_EQ(ChildNames(f1_), L"a,b");
    const std::vector<GUID> now = SubtreeIds(sub_);
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_TRUE(now[i] != ids[i]) << i;
        EXPECT_EQ(Record(file_a_).deletions.count(ids[i]), 1u) << i;
    }
    EXPECT_TRUE(doc_->IsInRecycler(c_));
    (void)old;
}

TEST_F(VornDocOperationsTest, DeletionRefusals)
{
    const UserNameList me = MakeUsers({L"me"});
    CTask* gone = AddTask(bin_, L"gone");
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::wstring task;
    };
    // c lies two levels below f1. To refuse the folder, the check has to go through the whole
    // subtree; a look at the direct children a, b and sub would find nothing against it.
    const Case cases[] = {
        {"a file node", [] {}, L"A"},
        {"the bin", [] {}, L"ごみ箱"},
        {"a task already in the bin", [] {}, L"gone"},
        {"a task of a read-only file", [&] { Record(file_a_).writable = false; }, L"a"},
        {"a task restricted to others", [&] { a_->owners = MakeUsers({L"other"}, kOwnerRestrictEdit); }, L"a"},
        {"a folder holding a task restricted to others",
         [&] { c_->owners = MakeUsers({L"other"}, kOwnerRestrictEdit); },
         L"f1"},
        {"a free task of a folder restricted to others",
         [&] {
             sub_->owners = MakeUsers({L"other"}, kOwnerRestrictEdit);
             // c itself is free, so the refusal can come only from the folder that it would be
             // taken out of.
             c_->owners = MakeUsers({}, kOwnerNone);
         },
         L"c"},
    };
    for (const Case& c : cases) {
        Record(file_a_).writable = true;
        a_->owners = UserNameList();
        sub_->owners = UserNameList();
        c_->owners = UserNameList();
        host_.users = &me;
        c.arrange();
        const std::wstring before = Tree();
        EXPECT_FALSE(doc_->MoveToRecycler(FindNamed(c.task))) << c.what;
        EXPECT_EQ(Tree(), before) << c.what;
        // An id recorded as deleted would make the file treat a task that is still there as gone,
        // so a refusal must leave this list empty.
        EXPECT_TRUE(Record(file_a_).deletions.empty()) << c.what;
        EXPECT_TRUE(doc_->pending_change.IsEmpty()) << c.what;
    }
    (void)gone;
}

TEST_F(VornDocOperationsTest, WithoutABinNothingIsDeleted)
{
    // The link to the parent is cleared while the node surely still exists; pop_back removes it
    // from the list that owns it. The bin is the last child because SetUp adds it last.
    bin_->parent = nullptr;
    doc_->root->children.pop_back();
    EXPECT_FALSE(doc_->MoveToRecycler(a_));
    EXPECT_EQ(a_->parent, f1_);
}

TEST_F(VornDocOperationsTest, DeletingTheSelectionIsOneCommitUndoneInOneStep)
{
    const std::wstring before = Tree();
    doc_->SelectTask(a_);
    doc_->SelectTask(b_);
    ASSERT_TRUE(doc_->CanDeleteSelection());
    ASSERT_TRUE(doc_->MoveSelectionToRecycler());
    ASSERT_TRUE(doc_->CommitTaskChange());
    // The tasks go to the front of the bin one after the other: a first, then b in front of it.
    // The bin thus shows them in reverse.
    EXPECT_EQ(ChildNames(bin_), L"b,a");
    EXPECT_EQ(ChildNames(f1_), L"sub");
    // The selection is deleted as one change: both tasks share a single commit, and a single Undo
    // brings them back.
    EXPECT_EQ(doc_->undo_list.size(), 1u);
    doc_->Undo();
    EXPECT_EQ(Tree(), before);
    EXPECT_FALSE(doc_->IsInRecycler(a_));
}

TEST_F(VornDocOperationsTest, ASelectionDeletesOnlyWhatMayBeDeleted)
{
    const UserNameList me = MakeUsers({L"me"});
    host_.users = &me;
    // The first selected task decides the command; a later one restricted to
    // others stays where it is.
    b_->owners = MakeUsers({L"other"}, kOwnerRestrictEdit);
    doc_->SelectTask(a_);
    doc_->SelectTask(b_);
    ASSERT_TRUE(doc_->CanDeleteSelection());
    ASSERT_TRUE(doc_->MoveSelectionToRecycler());
    // The call succeeds although b stays behind. A true result therefore does not mean that the
    // whole selection has gone.
    EXPECT_EQ(ChildNames(bin_), L"a");
    EXPECT_EQ(ChildNames(f1_), L"b,sub");

    // So does a folder that holds a task restricted to others.
    b_->owners = UserNameList();
    // b is free again and c is restricted. b follows a into the bin, while sub stays whole
    // together with c: a folder is not split to delete the part that could go.
    c_->owners = MakeUsers({L"other"}, kOwnerRestrictEdit);
    doc_->ClearSelection();
    doc_->SelectTask(b_);
    doc_->SelectTask(sub_);
    ASSERT_TRUE(doc_->CanDeleteSelection());
    ASSERT_TRUE(doc_->MoveSelectionToRecycler());
    EXPECT_EQ(ChildNames(bin_), L"b,a");
    EXPECT_EQ(Tree(f1_), L"f1[sub[c]]");
}

TEST_F(VornDocOperationsTest, DeleteAvailability)
{
    const UserNameList me = MakeUsers({L"me"});
    struct Case {
        const char* what;
        std::function<void()> arrange;
        // Names and not pointers, since each round rebuilds the tree. They are looked up after
        // arrange has run, because one case creates its task gone there.
        std::vector<std::wstring> selected;
        bool allowed;
    };
    const Case cases[] = {
        {"tasks of a file", [] {}, {L"a", L"b"}, true},
        {"nothing selected", [] {}, {}, false},
        {"a file node (the current file)", [] {}, {L"A"}, false},
        {"the bin", [] {}, {L"ごみ箱"}, false},
        {"a task in the bin", [&] { AddTask(bin_, L"gone"); }, {L"gone"}, false},
        {"a read-only file", [&] { Record(file_a_).writable = false; }, {L"a"}, false},
        {"a first task restricted to others",
         [&] { a_->owners = MakeUsers({L"other"}, kOwnerRestrictEdit); },
         {L"a", L"b"},
         false},
    };
    for (const Case& c : cases) {
        SetUp();
        host_.users = &me;
        c.arrange();
        for (const std::wstring& name : c.selected)
            doc_->SelectTask(FindNamed(name));
        const std::wstring before = Tree();
        EXPECT_EQ(doc_->CanDeleteSelection(), c.allowed) << c.what;
        // The operation has to give the same answer as the availability check, so that a caller
        // that skips the check still cannot delete what the command would not offer.
        EXPECT_EQ(doc_->MoveSelectionToRecycler(), c.allowed) << c.what;
        if (!c.allowed) {
            EXPECT_EQ(Tree(), before) << c.what;
        }
        TearDown();
    }
}

// ---- copy and paste ------------------------------------------------------------------------

TEST_F(VornDocOperationsTest, CopyTakesTheSelectionWithItsIdsAndPutsTheNamesOnTheClipboard)
{
    // With nothing selected the copy is refused. The clipboard check further down expects a single
    // entry, so this attempt must not have written one.
    EXPECT_FALSE(doc_->Copy());
    doc_->SelectTask(a_);
    doc_->SelectTask(sub_);
    ASSERT_TRUE(doc_->Copy());
    ASSERT_TRUE(doc_->scratch_pad.tasks);
    // The pad holds its tasks below a node without a name, which is why the text begins with a
    // bracket. sub brings its child c along although c was not selected.
    EXPECT_EQ(Tree(doc_->scratch_pad.tasks.get()), L"[a,sub[c]]");
    // The copies keep the ids of the originals. New ones are given by the paste and not by the
    // copy, so that one pad can be pasted several times.
    EXPECT_TRUE(doc_->scratch_pad.tasks->children[1]->id == sub_->id);
    EXPECT_TRUE(doc_->scratch_pad.tasks->children[1]->children[0]->id == c_->id);
    // This is the id of the file record. By it a later paste can tell whether it goes into the
    // file that the tasks came from.
    EXPECT_TRUE(doc_->scratch_pad.source_file_id == Record(file_a_).id);
    ASSERT_EQ(host_.clipboard.size(), 1u);
    // Just the selected tasks are named, one to a line; c came along inside sub and is not listed.
    EXPECT_EQ(host_.clipboard[0], L"a\nsub");
    // The copies are independent of the originals.
    c_->name = L"changed";
    EXPECT_EQ(doc_->scratch_pad.tasks->children[1]->children[0]->name, L"c");
}

// The selection holds the tasks in the order they were picked: a range
// picked with Shift from its first row holds the rows from the last one up.
// The pad, the clipboard and so the paste keep the list's order.
TEST_F(VornDocOperationsTest, CopyAndPasteKeepTheListsOrderWhateverTheSelectionsOrder)
{
    struct Case {
        const char* what;
        std::vector<std::wstring> picked;
    };
    const Case cases[] = {
        {"picked from the first row down", {L"a", L"b", L"sub"}},
        {"picked from the last row up", {L"sub", L"b", L"a"}},
        {"picked out of order", {L"b", L"sub", L"a"}},
    };
    for (const Case& c : cases) {
        SetUp();
        // The host collects the texts it is given. Emptying the list makes entry 0 the one of this
        // round.
        host_.clipboard.clear();
        for (const std::wstring& name : c.picked)
            doc_->SelectTask(FindNamed(name));
        ASSERT_EQ(doc_->selection.size(), 3u) << c.what;
        ASSERT_TRUE(doc_->Copy()) << c.what;
        EXPECT_EQ(Tree(doc_->scratch_pad.tasks.get()), L"[a,b,sub[c]]") << c.what;
        ASSERT_EQ(host_.clipboard.size(), 1u) << c.what;
        EXPECT_EQ(host_.clipboard[0], L"a\nb\nsub") << c.what;
        doc_->ClearSelection();
        doc_->SelectTask(h_);
        ASSERT_TRUE(doc_->Paste()) << c.what;
        EXPECT_EQ(Tree(g_), L"g[h,a,b,sub[c]]") << c.what;
        TearDown();
    }
}

TEST_F(VornDocOperationsTest, CopyAvailability)
{
    // A type that is not empty marks a special task, which cannot be copied.
    d_->type = L"recurring";
    struct Case {
        const char* what;
        std::vector<CTask*> selected;
        bool allowed;
    };
    const Case cases[] = {
        {"a task", {a_}, true},
        {"a folder and a task", {sub_, a_}, true},
        {"nothing", {}, false},
        {"a file node", {file_a_}, false},
        {"a task of a special type", {d_}, false},
    };
    for (const Case& c : cases) {
        doc_->ClearSelection();
        for (CTask* task : c.selected)
            doc_->SelectTask(task);
        EXPECT_EQ(doc_->CanCopy(), c.allowed) << c.what;
    }
}

TEST_F(VornDocOperationsTest, PasteKeepsThePadsOrderAndGivesEveryPasteNewIds)
{
    doc_->SelectTask(a_);
    doc_->SelectTask(sub_);
    ASSERT_TRUE(doc_->Copy());
    // The ids of f1, a, b, sub and c, taken while the pad already holds copies of a, sub and c
    // under the same ids. No pasted task may reuse one of them.
    const std::vector<GUID> originals = SubtreeIds(f1_);
    doc_->ClearSelection();
    doc_->SelectTask(h_);

    ASSERT_TRUE(doc_->Paste());
    EXPECT_EQ(Tree(g_), L"g[h,a,sub[c]]");
    ASSERT_TRUE(doc_->Paste());
    EXPECT_EQ(Tree(g_), L"g[h,a,sub[c],a,sub[c]]");

    // Every pasted node has an id of its own: none of the originals', none
    // of the other paste's.
    std::vector<GUID> ids;
    // Index 0 is h, which was there before; the pasted tasks start at 1.
    for (size_t i = 1; i < g_->children.size(); ++i)
        for (const GUID& id : SubtreeIds(g_->children[i].get()))
            ids.push_back(id);
    // Each of the two pastes brings a, sub and c, which makes 2 * 3 = 6 ids.
    ASSERT_EQ(ids.size(), 6u);
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(std::count(ids.begin(), ids.end(), ids[i]), 1) << i;
        EXPECT_EQ(std::count(originals.begin(), originals.end(), ids[i]), 0) << i;
    }
    // The pad keeps its tasks and their ids.
    EXPECT_TRUE(doc_->scratch_pad.tasks->children[0]->id == a_->id);
}

TEST_F(VornDocOperationsTest, PasteIntoAFolderPutsTheTasksFirstAndOpensIt)
{
    doc_->SelectTask(a_);
    doc_->SelectTask(b_);
    ASSERT_TRUE(doc_->Copy());
    doc_->ClearSelection();
    // Closed beforehand, so that the open folder at the end is the work of the paste. Otherwise
    // the new tasks would lie hidden in it.
    sub_->open = false;
    doc_->SelectTask(sub_);
    ASSERT_TRUE(doc_->Paste());
    // The two tasks come before c and keep their own order. Putting them one by one at the front
    // would give b, a, c instead.
    EXPECT_EQ(Tree(sub_), L"sub[a,b,c]");
    EXPECT_TRUE(sub_->open);
}

TEST_F(VornDocOperationsTest, PasteRefusals)
{
    CTask* gone = AddTask(bin_, L"gone");
    doc_->SelectTask(a_);
    ASSERT_TRUE(doc_->Copy());
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::vector<CTask*> selected;
        // allowed is the answer of CanPaste, pasted that of Paste itself. They differ for a folder
        // restricted to others: the command is offered because the file node permits it, then the
        // paste finds the receiving folder closed to the user.
        bool allowed;
        bool pasted;
    };
    const Case cases[] = {
        {"one task of a writable file", [] {}, {h_}, true, true},
        {"nothing selected", [] {}, {}, false, false},
        {"two selected", [] {}, {a_, b_}, false, false},
        {"a task in the bin", [] {}, {gone}, false, false},
        {"the bin", [] {}, {bin_}, false, false},
        {"a read-only file", [&] { Record(file_b_).writable = false; }, {h_}, false, false},
        {"a file node restricted to others",
         [&] { file_b_->owners = MakeUsers({L"other"}, kOwnerRestrictEdit); },
         {h_},
         false,
         false},
        // Only the file node's rule counts for the command; the paste itself
        // leaves a folder restricted to others as it is.
        {"a folder restricted to others",
         [&] { g_->owners = MakeUsers({L"other"}, kOwnerRestrictEdit); },
         {h_},
         true,
         false},
        {"into a folder restricted to others",
         [&] { g_->owners = MakeUsers({L"other"}, kOwnerRestrictEdit); },
         {g_},
         true,
         false},
        {"beside a task restricted to others",
         [&] { h_->owners = MakeUsers({L"other"}, kOwnerRestrictEdit); },
         {h_},
         true,
         true},
        {"an empty pad", [&] { doc_->scratch_pad.tasks = CTask::Create(); }, {h_}, false, false},
        {"no pad", [&] { doc_->scratch_pad.tasks.reset(); }, {h_}, false, false},
    };
    const UserNameList me = MakeUsers({L"me"});
    host_.users = &me;
    for (const Case& c : cases) {
        Record(file_b_).writable = true;
        file_b_->owners = UserNameList();
        g_->owners = UserNameList();
        h_->owners = UserNameList();
        doc_->ClearSelection();
        // The pad is filled anew in each round, because the last cases empty it or take it away.
        // arrange runs after the copy for the same reason: run earlier, its change to the pad
        // would be overwritten.
        doc_->SelectTask(a_);
        doc_->Copy();
        doc_->ClearSelection();
        c.arrange();
        for (CTask* task : c.selected)
            doc_->SelectTask(task);
        EXPECT_EQ(doc_->CanPaste(), c.allowed) << c.what;
        // A successful paste earlier in the table stays in the tree, so the text to compare with
        // is taken in each round.
        const std::wstring before = Tree();
        EXPECT_EQ(doc_->Paste(), c.pasted) << c.what;
        if (!c.pasted) {
            EXPECT_EQ(Tree(), before) << c.what;
        }
    }
}

TEST_F(VornDocOperationsTest, APasteThatDoesNotFitIsRefusedWhole)
{
    doc_->SelectTask(a_);
    doc_->SelectTask(b_);
    ASSERT_TRUE(doc_->Copy());
    struct Case {
        size_t children;
        bool pasted;
    };
    // The pad holds two tasks. 1998 + 2 = 2000 just fits; 1999 + 2 = 2001 does not, and then not
    // even the first of the two is pasted, although there would be room for it.
    const Case cases[] = {{1997, true}, {1998, true}, {1999, false}};
    for (const Case& c : cases) {
        g_->RemoveAllChildren();
        for (size_t i = 0; i < c.children; ++i)
            CTask::Create(g_)->name = L"t";
        doc_->ClearSelection();
        doc_->SelectTask(g_);
        EXPECT_EQ(doc_->Paste(), c.pasted) << c.children;
        EXPECT_EQ(g_->children.size(), c.children + (c.pasted ? 2 : 0)) << c.children;
    }
}

TEST_F(VornDocOperationsTest, APasteIsOneCommitUndoneInOneStep)
{
    doc_->SelectTask(sub_);
    ASSERT_TRUE(doc_->Copy());
    doc_->ClearSelection();
    doc_->SelectTask(h_);
    const std::wstring before = Tree();
    // The folder that receives the tasks is noted by the caller before the paste, as it is for
    // NewTask, so that its before image has the old children.
    doc_->NoteTaskChange(doc_->GetInsertParent(h_));
    ASSERT_TRUE(doc_->Paste());
    ASSERT_TRUE(doc_->CommitTaskChange());
    EXPECT_EQ(Tree(g_), L"g[h,sub[c]]");
    EXPECT_EQ(doc_->undo_list.size(), 1u);
    // The change counts for the file that received the tasks. Copying out of file A changes
    // nothing in it.
    EXPECT_EQ(Record(file_b_).changes, 1);
    EXPECT_EQ(Record(file_a_).changes, 0);
    doc_->Undo();
    EXPECT_EQ(Tree(), before);
    doc_->Redo();
    EXPECT_EQ(Tree(g_), L"g[h,sub[c]]");
}

// ---- attachments that reach another file ---------------------------------------------------

// Stored files in a temporary folder, named by their file's title (the
// bin's own store "recycler") and the attachment id; none for a file never
// saved. A store gives the record a new id and remembers the call; scripted
// failures.
class FakeAttachmentCopy : public AttachmentCopy {
public:
    // Takes a reference to the pointer and not its value. The fake is built together with the
    // fixture, before SetUp has a document to offer, and follows the pointer when a later SetUp
    // puts in another document.
    explicit FakeAttachmentCopy(CVornDoc*& doc) : doc_(doc) {}

    std::wstring StoredPath(CTask* task, const AttachmentInfo& attachment) override
    {
        // The path depends on where the task stands now: the same attachment gets another path
        // once its task is in the bin. A test that needs the path from before a deletion has to
        // ask for it before.
        if (doc_->IsInRecycler(task))
            return folder.Wide() + L"recycler-" + GuidToWString(attachment.id);
        return StoredPathInFile(doc_->GetFileInfo(task).path, attachment);
    }
    std::wstring StoredPathInFile(const std::wstring& taskFilePath, const AttachmentInfo& attachment) override
    {
        if (taskFilePath.empty())
            return {};
        return folder.Wide() + GetPathTitle(taskFilePath) + L"-" + GuidToWString(attachment.id);
    }
    int Store(CTask* task, const std::wstring& sourcePath, AttachmentInfo& stored) override
    {
        // The call is recorded before the scripted failures are looked up, so failed attempts are
        // counted too.
        stores.push_back({task, sourcePath});
        auto failure = failures.find(sourcePath);
        if (failure != failures.end())
            return failure->second;
        // The record is cleared and then filled, so nothing of the original remains. The name
        // stored lets a test tell a record that came out of this call from one that was just
        // carried over.
        stored = AttachmentInfo();
        stored.id = NewRandomGuid();
        stored.name = L"stored";
        return 0;
    }
    void ShowError(int code, const std::wstring& path) override { errors.push_back({code, path}); }

    // A stored file for the task's attachment.
    void MakeFile(CTask* task, const AttachmentInfo& attachment)
    {
        // The file is written to the place that StoredPath gives at the time of the call, so the
        // task has to stand in the right file already.
        testsupport::WriteFile(NativePath(StoredPath(task, attachment)), "data");
    }

    struct StoreCall {
        CTask* task;
        std::wstring source;
    };
    struct ErrorCall {
        int code;
        std::wstring path;
    };
    testsupport::TempDir folder;
    std::vector<StoreCall> stores;
    std::vector<ErrorCall> errors;
    // Return codes by source path. A path listed here makes Store fail with its code and leave the
    // record untouched; other paths succeed with 0.
    std::map<std::wstring, int> failures;

private:
    CVornDoc*& doc_;
};

class VornDocAttachmentCopyTest : public VornDocOperationsTest {
protected:
    void SetUp() override
    {
        // The base builds the document and the tree. The pointer that the fake reads is set after
        // that, and before Attach, which asks the fake for paths.
        VornDocOperationsTest::SetUp();
        doc_raw_ = doc_.get();
        doc_->attachment_copy = &store_;
        // a carries two attachments, one with a stored file and one whose file is missing. Where
        // attachments have to be stored again, the first can come along and the second cannot.
        stored_ = Attach(a_, L"stored.txt", true);
        missing_ = Attach(a_, L"missing.txt", false);
    }

    AttachmentInfo Attach(CTask* task, const std::wstring& name, bool withFile)
    {
        AttachmentInfo attachment;
        attachment.id = NewRandomGuid();
        attachment.name = name;
        task->AddAttachment(attachment);
        if (withFile)
            store_.MakeFile(task, attachment);
        // Returned as a copy, so that the tests can still compare with the original record after
        // the task's own list has changed.
        return attachment;
    }

    CVornDoc* doc_raw_ = nullptr;
    // Bound to doc_raw_ itself, so one fake serves for each document that SetUp creates. Its lists
    // of calls last through the rounds of a loop, and tests that count calls have to empty them.
    FakeAttachmentCopy store_{doc_raw_};
    AttachmentInfo stored_;
    AttachmentInfo missing_;
};

TEST_F(VornDocAttachmentCopyTest, APasteIntoAnotherFileStoresTheFilesAgain)
{
    doc_->SelectTask(a_);
    ASSERT_TRUE(doc_->Copy());
    doc_->ClearSelection();
    doc_->SelectTask(h_);
    ASSERT_TRUE(doc_->Paste());
    // h is at index 0, and the paste puts the copy behind it.
    CTask* pasted = g_->children[1].get();
    ASSERT_EQ(pasted->name, L"a");
    // The stored file came along under a new record; the attachment whose
    // file is gone was dropped, and a warning names it.
    ASSERT_EQ(pasted->attachments.size(), 1u);
    EXPECT_EQ(pasted->attachments[0].name, L"stored");
    EXPECT_TRUE(pasted->attachments[0].id != stored_.id);
    ASSERT_EQ(store_.stores.size(), 1u);
    EXPECT_EQ(store_.stores[0].task, pasted);
    EXPECT_EQ(store_.stores[0].source, store_.StoredPath(a_, stored_));
    EXPECT_TRUE(store_.errors.empty());
    // The list of sources serves a running operation and has to be empty again when the paste is
    // done.
    EXPECT_TRUE(doc_->attachment_sources.empty());
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].icon, MsgIcon::Warning);
    EXPECT_NE(host_.boxes[0].text.find(L"missing.txt"), std::wstring::npos);
    EXPECT_EQ(host_.boxes[0].text.find(L"stored.txt"), std::wstring::npos);
    // The original keeps its records.
    EXPECT_EQ(a_->attachments.size(), 2u);
}

TEST_F(VornDocAttachmentCopyTest, APasteWithinItsFileKeepsTheRecords)
{
    doc_->SelectTask(a_);
    ASSERT_TRUE(doc_->Copy());
    doc_->ClearSelection();
    doc_->SelectTask(d_);
    ASSERT_TRUE(doc_->Paste());
    // d is the last task of file A, so the copy pasted behind it is the last child.
    CTask* pasted = file_a_->children.back().get();
    ASSERT_EQ(pasted->name, L"a");
    ASSERT_EQ(pasted->attachments.size(), 2u);
    // Same id as the original: within one file both tasks refer to the same stored file. The
    // record of the missing file is kept as well, since nothing had to be fetched.
    EXPECT_TRUE(pasted->attachments[0].id == stored_.id);
    EXPECT_TRUE(store_.stores.empty());
}

TEST_F(VornDocAttachmentCopyTest, AFailedStoreIsReportedAndDropped)
{
    // The key has to be exactly the path that the paste hands to Store. Code 7 has no meaning
    // beyond being other than 0 and being found again in the report.
    store_.failures[store_.StoredPath(a_, stored_)] = 7;
    doc_->SelectTask(a_);
    ASSERT_TRUE(doc_->Copy());
    doc_->ClearSelection();
    doc_->SelectTask(h_);
    ASSERT_TRUE(doc_->Paste());
    CTask* pasted = g_->children[1].get();
    // Empty because both are gone: one could not be stored, the other had no file to begin with.
    // The task itself is pasted all the same.
    EXPECT_TRUE(pasted->attachments.empty());
    ASSERT_EQ(store_.errors.size(), 1u);
    EXPECT_EQ(store_.errors[0].code, 7);
    EXPECT_EQ(store_.errors[0].path, store_.StoredPath(a_, stored_));
}

TEST_F(VornDocAttachmentCopyTest, AFileNeverSavedTakesNoAttachments)
{
    // An empty path marks a file that was never saved. Without a path there is no place for its
    // stored files, and the fake answers with an empty path too.
    Record(file_b_).path.clear();
    doc_->SelectTask(a_);
    ASSERT_TRUE(doc_->Copy());
    doc_->ClearSelection();
    doc_->SelectTask(h_);
    ASSERT_TRUE(doc_->Paste());
    EXPECT_EQ(Tree(g_), L"g[h,a]");
    EXPECT_TRUE(g_->children[1]->attachments.empty());
    EXPECT_TRUE(store_.stores.empty());
    // Both are named: neither came along.
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_NE(host_.boxes[0].text.find(L"stored.txt"), std::wstring::npos);
    EXPECT_NE(host_.boxes[0].text.find(L"missing.txt"), std::wstring::npos);
}

// The copy keeps where the stored files lay: once the source file closed,
// or after a cut put the copied task into the bin, a paste into another
// file still stores them anew; the one whose file is gone is named.
TEST_F(VornDocAttachmentCopyTest, APasteAfterACutOrOnceTheSourceClosedStillTakesTheFilesAlong)
{
    struct Case {
        const char* what;
        std::function<void()> between;
    };
    const Case cases[] = {
        {"source closed",
         [&] {
             // The record goes before the node, since it is found by the address of the node.
             // After RemoveChild neither a nor its file is in the document, and the paste has to
             // manage with what the pad kept.
             doc_->file_infos.erase(file_a_);
             CTask::RemoveChild(file_a_, doc_->root.get());
         }},
        {"cut",
         [&] {
             // Works on the selection left by Copy, so the selection must not be cleared until
             // this has run.
             ASSERT_TRUE(doc_->MoveSelectionToRecycler());
             ASSERT_TRUE(doc_->CommitTaskChange());
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        SetUp();
        // Asked for now, because later it would be too late: after the cut the fake would give the
        // bin's path for a, and after closing the file there is no a to ask about.
        const std::wstring source = store_.StoredPath(a_, stored_);
        store_.stores.clear();
        host_.boxes.clear();
        doc_->SelectTask(a_);
        ASSERT_TRUE(doc_->Copy());
        test.between();
        doc_->ClearSelection();
        doc_->SelectTask(h_);
        ASSERT_TRUE(doc_->Paste());
        CTask* pasted = g_->children[1].get();
        ASSERT_EQ(pasted->name, L"a");
        ASSERT_EQ(pasted->attachments.size(), 1u);
        EXPECT_EQ(pasted->attachments[0].name, L"stored");
        ASSERT_EQ(store_.stores.size(), 1u);
        EXPECT_EQ(store_.stores[0].source, source);
        ASSERT_EQ(host_.boxes.size(), 1u);
        EXPECT_NE(host_.boxes[0].text.find(L"missing.txt"), std::wstring::npos);
    }
}

TEST_F(VornDocAttachmentCopyTest, AMoveAcrossFilesStoresEachFileOnce)
{
    // sub and c share one attachment (a copy within the file): one store,
    // one record for both.
    const AttachmentInfo shared = Attach(sub_, L"shared.txt", true);
    // The same record as the one on sub, so two tasks refer to one stored file. Storing it twice
    // would leave two copies and break the tie between the two records.
    c_->AddAttachment(shared);
    ASSERT_TRUE(doc_->MoveTask(g_, 0, sub_));
    ASSERT_EQ(sub_->attachments.size(), 1u);
    ASSERT_EQ(c_->attachments.size(), 1u);
    EXPECT_TRUE(sub_->attachments[0].id == c_->attachments[0].id);
    EXPECT_TRUE(sub_->attachments[0].id != shared.id);
    EXPECT_EQ(store_.stores.size(), 1u);
    EXPECT_TRUE(doc_->attachment_sources.empty());
}

TEST_F(VornDocAttachmentCopyTest, SeveralSelectedTasksMovedAcrossFilesKeepTheirAttachments)
{
    Attach(b_, L"b.txt", true);
    doc_->SelectTask(a_);
    doc_->SelectTask(b_);
    ASSERT_TRUE(doc_->MoveTask(g_, 0, a_));
    ASSERT_TRUE(doc_->MoveTask(g_, 0, b_));
    // One attachment remains of the two on a, since the missing file could not come along. With
    // the one of b that makes two stores, and the first move must not use up what the second one
    // needs.
    EXPECT_EQ(a_->attachments.size(), 1u);
    EXPECT_EQ(b_->attachments.size(), 1u);
    EXPECT_EQ(store_.stores.size(), 2u);
}

TEST_F(VornDocAttachmentCopyTest, MovesWithinAFileAndIntoTheBinStoreNothing)
{
    ASSERT_TRUE(doc_->MoveTask(sub_, 0, a_));
    ASSERT_TRUE(doc_->MoveToRecycler(a_));
    // Neither move drops the attachment whose file is missing: no file has to be read when a task
    // stays in its file or goes to the bin.
    EXPECT_EQ(a_->attachments.size(), 2u);
    EXPECT_TRUE(store_.stores.empty());
    EXPECT_TRUE(doc_->attachment_sources.empty());
    // The bin notes where each of them stays stored.
    const std::map<GUID, std::wstring> stores{{stored_.id, L"/tmp/a.xhc5"}, {missing_.id, L"/tmp/a.xhc5"}};
    // Both are noted, also the one without a stored file, under the path of the task file they
    // came from and not under a path in the bin's own store.
    EXPECT_EQ(Record(bin_).attachment_stores, stores);
}

// A deleted task dragged out of the bin takes its attachments along from
// the store of the file it came from: back into that file its records stay
// as they are (the store holds them); into another file they are stored
// anew. The one whose stored file is gone is named.
TEST_F(VornDocAttachmentCopyTest, ATaskLeavingTheBinTakesItsStoredFilesAlong)
{
    struct Case {
        const char* what;
        std::function<CTask*()> target; // the folder the task goes into
        // The number of files that have to be stored again: none when the receiving store already
        // holds the file, one when it does not.
        size_t stores;
    };
    const Case cases[] = {
        {"back into its file", [&] { return f1_; }, 0},
        {"into another file", [&] { return g_; }, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        SetUp();
        // Taken while a still stands in file A. The deletion leaves the file in that store, so
        // this is the path the move out of the bin has to read from.
        const std::wstring source = store_.StoredPath(a_, stored_);
        doc_->SelectTask(a_);
        ASSERT_TRUE(doc_->MoveSelectionToRecycler());
        ASSERT_TRUE(doc_->CommitTaskChange());
        doc_->ClearSelection();
        store_.stores.clear();
        host_.boxes.clear();

        ASSERT_TRUE(doc_->MoveTask(test.target(), 0, a_));
        ASSERT_TRUE(doc_->CommitTaskChange());
        ASSERT_EQ(a_->attachments.size(), 1u);
        ASSERT_EQ(store_.stores.size(), test.stores);
        if (test.stores == 0) {
            // The whole record is compared: on the way back into its file the attachment keeps its
            // id and its name.
            EXPECT_TRUE(a_->attachments[0] == stored_);
        } else {
            EXPECT_EQ(store_.stores[0].source, source);
            EXPECT_EQ(a_->attachments[0].name, L"stored");
        }
        // One message in both cases. The missing attachment is dropped even on the way back into
        // its own file, because the store there does not hold it either.
        ASSERT_EQ(host_.boxes.size(), 1u);
        EXPECT_NE(host_.boxes[0].text.find(L"missing.txt"), std::wstring::npos);
        // An undo puts the task back into the bin with both records.
        doc_->Undo();
        EXPECT_TRUE(doc_->IsInRecycler(a_));
        // Undo restores the record of the missing file too, since the before image of the task
        // holds its attachments as they were in the bin.
        EXPECT_EQ(a_->attachments.size(), 2u);
    }
}

// A bin that does not know where a task's attachments are stored (written
// before it noted that): back in the file whose store holds them, the
// records stay; elsewhere they cannot come along and are named.
TEST_F(VornDocAttachmentCopyTest, ABinTaskOfUnknownStoreKeepsWhatTheReceivingStoreHolds)
{
    // Put straight into the bin and not moved there, so the bin has no note of where its
    // attachments are stored.
    CTask* old = AddTask(bin_, L"old");
    const AttachmentInfo held = Attach(old, L"held.txt", false);
    store_.MakeFile(a_, held); // file A's store holds it
    // The bin knows no source and the store of file B does not hold the file, so the attachment is
    // dropped and named.
    ASSERT_TRUE(doc_->MoveTask(g_, 0, old));
    ASSERT_TRUE(doc_->CommitTaskChange());
    EXPECT_TRUE(old->attachments.empty());
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_NE(host_.boxes[0].text.find(L"held.txt"), std::wstring::npos);

    CTask* again = AddTask(bin_, L"again");
    // The same record once more, this time on a task that goes into file A, where the file was put
    // above. The record can stay because the store is asked for the file itself.
    again->AddAttachment(held);
    ASSERT_TRUE(doc_->MoveTask(f1_, 0, again));
    ASSERT_TRUE(doc_->CommitTaskChange());
    ASSERT_EQ(again->attachments.size(), 1u);
    EXPECT_TRUE(again->attachments[0] == held);
    EXPECT_TRUE(store_.stores.empty());
    // Still the one message from the first move; the second one had nothing to report.
    EXPECT_EQ(host_.boxes.size(), 1u);
}

// ---- the same with the program's attachment store ---------------------------------------------

class PasteAttachmentStoreTest : public AttachmentTest {
protected:
    // Whether the task's attachment at the index opens with those bytes.
    bool Opens(CTask* task, int index, const std::string& bytes)
    {
        std::wstring copy;
        // The path is filled in by the call and is read only if the call succeeded. Comparing the
        // content also catches a record that leads to the wrong file.
        return VornApp::MakeAttachmentWorkingCopy(task, index, copy) && testsupport::ReadFile(NativePath(copy)) == bytes;
    }
};

// Two attachments cut from plan and pasted into other (another folder), or
// copied and pasted once plan closed: both open in the pasted task, also
// after both files were saved and optimised.
TEST_F(PasteAttachmentStoreTest, AttachmentsFollowACutOrACopyOfAClosedFileIntoAnotherFile)
{
    const std::wstring planPath = WidePath(dir_.file("plan.xhc5"));
    const std::wstring otherPath = WidePath(dir_.file("elsewhere/other.xhc5"));
    ::mkdir(dir_.file("elsewhere").c_str(), 0700);
    struct Case {
        const char* what;
        bool cut; // else plan closes between copy and paste
    };
    for (const Case& test : {Case{"cut", true}, Case{"copy, close, paste", false}}) {
        SCOPED_TRACE(test.what);
        SetUp();
        doc_->LoadRecycler();
        // A task that stays in plan after the cut. It is selected further down to make plan the
        // file that OptimizeFile works on.
        CTask* keep = AddTask(file_, L"keep");
        Attach(task_, "a.txt", "A");
        Attach(task_, "b.txt", "B");
        ASSERT_TRUE(doc_->SaveDocument(file_, L""));
        CTask* other = AddFile(L"other", otherPath);
        CTask* target = AddTask(other, L"target");
        // Both files are saved before anything is copied, so each has its place on disk before the
        // attachments have to travel.
        ASSERT_TRUE(doc_->SaveDocument(other, L""));

        doc_->SelectTask(task_);
        ASSERT_TRUE(doc_->Copy());
        if (test.cut) {
            ASSERT_TRUE(doc_->MoveSelectionToRecycler());
            ASSERT_TRUE(doc_->CommitTaskChange());
        } else {
            // Takes plan out of the document together with its tasks. file_, task_ and keep must
            // not be used from here on in this case, which is why the code below looks at test.cut
            // first.
            ASSERT_TRUE(doc_->RemoveFileNode(file_));
        }
        doc_->ClearSelection();
        doc_->SelectTask(target);
        // target stands directly below the file node, so the file node is the folder that receives
        // the paste and has to be noted.
        doc_->NoteTaskChange(other);
        ASSERT_TRUE(doc_->Paste());
        ASSERT_TRUE(doc_->CommitTaskChange());
        CTask* pasted = other->children[1].get();
        ASSERT_EQ(pasted->name, L"task");
        ASSERT_EQ(pasted->attachments.size(), 2u);
        EXPECT_TRUE(Opens(pasted, 0, "A"));
        EXPECT_TRUE(Opens(pasted, 1, "B"));
        // One entry for each of the two attachments: the files were stored again beside the other
        // file, and nothing else was left there.
        EXPECT_EQ(CountEntries(dir_.file("elsewhere/other(attachment)")), 2u);

        // The file that was closed is represented by null and skipped.
        for (CTask* file : {test.cut ? file_ : nullptr, other}) {
            if (!file)
                continue;
            ASSERT_TRUE(doc_->SaveDocument(file, L""));
            doc_->ClearSelection();
            // OptimizeFile takes no argument and goes by the selection, so a task of the file in
            // turn is selected first.
            doc_->SelectTask(file == other ? target : keep);
            ASSERT_TRUE(doc_->OptimizeFile());
        }
        // Checked a second time, because optimising goes through the stored files: the pasted ones
        // must count as in use under their new records.
        EXPECT_TRUE(Opens(pasted, 0, "A"));
        EXPECT_TRUE(Opens(pasted, 1, "B"));
        const std::string saved = testsupport::ReadFile(dir_.file("elsewhere/other.xhc5"));
        ASSERT_GT(saved.size(), 2u);
        // The saved file is UTF-16LE with a byte order mark of two bytes in front, which is
        // skipped. The size check above keeps the subtraction from wrapping around.
        const std::wstring savedText = WideFromUtf16LE(saved.data() + 2, saved.size() - 2);
        EXPECT_NE(savedText.find(L"name=\"a.txt\""), std::wstring::npos);
        EXPECT_NE(savedText.find(L"name=\"b.txt\""), std::wstring::npos);
        if (test.cut) {
            // The cut task in the bin still finds its own.
            EXPECT_EQ(CountEntries(AttachmentFolder()), 2u);
        }
        EXPECT_TRUE(host_.boxes.empty());

        // The rounds share one folder on disk. The document is given up first, then its files are
        // removed, so that the next SetUp starts without attachments, saved files or a bin from
        // this round.
        doc_.reset();
        std::filesystem::remove_all(dir_.file("plan(attachment)"));
        std::filesystem::remove_all(dir_.file("elsewhere"));
        std::filesystem::remove_all(dir_.file("temp/once"));
        ::mkdir(dir_.file("elsewhere").c_str(), 0700);
        std::filesystem::remove(dir_.file("plan.xhc5"));
        std::filesystem::remove(NativePath(CVornDoc::RecyclerPath()));
    }
}

} // namespace
