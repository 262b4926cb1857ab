/*
 * Checks the document's queries on whether a command may run, using one fixed tree of tasks. SetUp
 * builds the tree anew for each test, and Check then puts a table of selections to one query,
 * finding the tasks by name. The tables set apart queries that look at the rights of the file node
 * and queries that look at the task itself, which is why the same name can be accepted by one and
 * refused by another. Selections are replaced from row to row, but a field set on a task stays set
 * until the test resets it or ends.
 */
#include "tests/document/DocumentTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// File A (writable, saved): f1 { a, b, sub { c } }, d, locked { l1, l2 }
// (restricted to another user); file R (read-only): rf { r1, r2 }; file N
// (never saved): n1; then the bin with gone1 and gone2.
class VornDocAvailabilityTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        // The host gets a pointer to a fixture member, so the list stays valid for the whole test.
        // It names only "me", which is why a task restricted to "other" is out of this user's
        // reach.
        host_.users = &me_;
        CTask* fileA = AddFile(L"A", L"/tmp/a.xhc5");
        CTask* f1 = AddTask(fileA, L"f1", true);
        AddTask(f1, L"a");
        AddTask(f1, L"b");
        CTask* sub = AddTask(f1, L"sub", true);
        AddTask(sub, L"c");
        AddTask(fileA, L"d");
        CTask* locked = AddTask(fileA, L"locked", true);
        // The restriction sits on the folder alone. l1 and l2 have no owner list of their own, so
        // the rows that refuse l1 show that it reaches down to the children.
        locked->owners = MakeUsers({L"other"}, kOwnerRestrictEdit);
        AddTask(locked, L"l1");
        AddTask(locked, L"l2");
        CTask* fileR = AddFile(L"R", L"/tmp/r.xhc5");
        // Read-only is set on the record of the file, so rf, r1 and r2 need no mark of their own.
        Record(fileR).writable = false;
        CTask* rf = AddTask(fileR, L"rf", true);
        AddTask(rf, L"r1");
        AddTask(rf, L"r2");
        CTask* fileN = AddFile(L"N");
        AddTask(fileN, L"n1");
        CTask* bin = AddRecycler();
        AddTask(bin, L"gone1");
        AddTask(bin, L"gone2");
    }

    // Replaces the selection with the named tasks in the order given, and an empty list leaves
    // nothing selected. The order matters to queries that take the first of several. A name must
    // occur once in the tree, as nothing else identifies the task.
    void Select(const std::vector<std::wstring>& names)
    {
        doc_->ClearSelection();
        for (const std::wstring& name : names)
            doc_->SelectTask(FindNamed(name));
    }

    struct Case {
        std::vector<std::wstring> selected;
        bool expected;
    };

    // Runs the test over the selections.
    void Check(const char* what, const std::function<bool(CVornDoc&)>& test, std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) {
            Select(c.selected);
            std::string names;
            // Narrowed character by character for the failure message only, so a name outside
            // ASCII may be garbled there without touching the result.
            for (const std::wstring& name : c.selected)
                names += " " + std::string(name.begin(), name.end());
            // EXPECT lets the rows after a failing one still run.
            EXPECT_EQ(test(*doc_), c.expected) << what << " with" << (names.empty() ? " nothing" : names);
        }
    }

    UserNameList me_ = MakeUsers({L"me"});
};

// ---- tests on the file node's rights ------------------------------------------------------

TEST_F(VornDocAvailabilityTest, ReverseAndSort)
{
    Check("CanReverse", [](CVornDoc& d) { return d.CanReverse(); },
          {{{L"a", L"b"}, true},
           {{L"a"}, false},
           {{L"r1", L"r2"}, false},
           {{L"gone1", L"gone2"}, false},
           {{L"l1", L"l2"}, true}}); // an owner restriction inside the file does not count
    // rf and the bin have two children each, so the refusals of rf, r1 and gone1 do not come from
    // having too little to sort.
    Check("CanSortFolder", [](CVornDoc& d) { return d.CanSortFolder(); },
          {{{L"f1"}, true},
           {{L"a"}, true}, // not a folder: its parent is sorted
           {{L"c"}, false}, // sub has one child
           {{L"sub"}, false},
           {{L"rf"}, false},
           {{L"r1"}, false},
           {{L"gone1"}, false},
           {{L"a", L"b"}, false},
           {{L"locked"}, true},
           {{}, false}});
    Check("CanSortTask", [](CVornDoc& d) { return d.CanSortTask(); }, {{{L"a"}, true}, {{L"rf"}, false}});
    // The selection left by the check above is rf, which the query refuses. A true answer for f1
    // therefore shows that the argument is used and not the selection.
    EXPECT_TRUE(doc_->CanSortFolder(FindNamed(L"f1")));
    EXPECT_FALSE(doc_->CanSortFolder(FindNamed(L"a"))); // a given task is not replaced by its parent
}

TEST_F(VornDocAvailabilityTest, SortByDateNeedsADateAmongTheChildren)
{
    const auto test = [](CVornDoc& d) { return d.CanSortByDate(); };
    // No child of f1 carries a date at this point, so this is the starting state that each round
    // of the loop returns to.
    Check("CanSortByDate", test, {{{L"f1"}, false}, {{L"a"}, false}});
    struct Field {
        const char* what;
        // A pointer to member lets the same loop set each date field in turn on the same task.
        DateValue TASK_BASE::*field;
    };
    const Field fields[] = {{"begin", &TASK_BASE::begin},
                            {"end", &TASK_BASE::end},
                            {"begin_act", &TASK_BASE::begin_act},
                            {"end_act", &TASK_BASE::end_act},
                            {"stop", &TASK_BASE::stop}};
    for (const Field& f : fields) {
        CTask* b = FindNamed(L"b");
        b->*f.field = DateValue::FromDate(2024, 5, 1);
        // The date is on b, yet a is accepted too: a is no folder, so its parent f1 is examined
        // and b is found among the children.
        Check(f.what, test, {{{L"f1"}, true}, {{L"a"}, true}, {{L"rf"}, false}});
        // Cleared again so that the next round's answer can come from its own field only.
        b->*f.field = DateValue::Null();
    }
    // The check box time does not count.
    FindNamed(L"b")->check = DateValue::FromDate(2024, 5, 1);
    Check("check", test, {{{L"f1"}, false}});
}

TEST_F(VornDocAvailabilityTest, RenameTakesTheFileNodesRights)
{
    // l1 is accepted here although CanEditTask refuses it, since the owner restriction lies below
    // the file node whose rights are asked.
    Check("CanRenameTask", [](CVornDoc& d) { return d.CanRenameTask(); },
          {{{L"a"}, true},
           {{L"l1"}, true},
           {{L"A"}, false},
           {{L"r1"}, false},
           {{L"gone1"}, false},
           {{L"a", L"b"}, false},
           {{}, false}});
}

// ---- tests on the task's rights -----------------------------------------------------------

TEST_F(VornDocAvailabilityTest, DragEditCheckAndProperties)
{
    // Having nothing selected counts as draggable, and so do the node of the read-only file and a
    // task in the bin. For r1 and l1 the rights of the task decide.
    Check("CanDragTask", [](CVornDoc& d) { return d.CanDragTask(); },
          {{{}, true},
           {{L"A"}, true},
           {{L"R"}, true},
           {{L"gone1"}, true},
           {{L"a"}, true},
           {{L"r1"}, false},
           {{L"l1"}, false},
           {{L"a", L"b"}, false}});
    Check("CanEditTask", [](CVornDoc& d) { return d.CanEditTask(); },
          {{{}, false}, {{L"a"}, true}, {{L"r1"}, false}, {{L"l1"}, false}, {{L"gone1"}, false}, {{L"a", L"b"}, false}});
    Check("CanCheckTask", [](CVornDoc& d) { return d.CanCheckTask(); },
          {{{}, false}, {{L"a"}, true}, {{L"r1"}, false}, {{L"l1"}, false}, {{L"a", L"b"}, false}});
    Check("CanEditProperties", [](CVornDoc& d) { return d.CanEditProperties(); },
          {{{}, false}, {{L"a"}, true}, {{L"sub"}, true}, {{L"A"}, false}, {{L"r1"}, false}, {{L"l1"}, false}});
}

TEST_F(VornDocAvailabilityTest, ReminderPriorityAndActualDates)
{
    Check("CanSetReminder", [](CVornDoc& d) { return d.CanSetReminder(); },
          {{{}, false},
           {{L"a"}, true},
           {{L"a", L"b"}, true}, // the first of several
           {{L"sub"}, false},
           {{L"r1"}, false},
           {{L"l1"}, false},
           {{L"gone1"}, false}});
    // Two selected tasks are refused here, whereas the reminder query above goes by the first of
    // them.
    Check("CanSetPriority", [](CVornDoc& d) { return d.CanSetPriority(); },
          {{{}, false}, {{L"a"}, true}, {{L"a", L"b"}, false}, {{L"sub"}, false}, {{L"r1"}, false}, {{L"gone1"}, false}});

    // f1 orders its children: b waits for the unfinished a.
    FindNamed(L"f1")->relationship = 1;
    // a has nothing before it to wait for and is accepted. An empty selection is accepted too,
    // unlike in the neighbouring queries.
    Check("CanSetActualDates", [](CVornDoc& d) { return d.CanSetActualDates(); },
          {{{}, true}, {{L"a"}, true}, {{L"b"}, false}, {{L"a", L"b"}, false}, {{L"sub"}, false}, {{L"r1"}, false}});
    // r1 is still selected and would be refused, so this answer comes from the argument.
    EXPECT_TRUE(doc_->CanSetActualDates(FindNamed(L"a")));
    EXPECT_FALSE(doc_->CanSetActualDates(FindNamed(L"b")));
}

TEST_F(VornDocAvailabilityTest, AttachingNeedsASavedFile)
{
    // n1 is refused although it is an ordinary writable task like a: its file was added without a
    // path.
    Check("CanAttachFile", [](CVornDoc& d) { return d.CanAttachFile(); },
          {{{}, false},
           {{L"a"}, true},
           {{L"n1"}, false},
           {{L"A"}, false},
           {{L"r1"}, false},
           {{L"l1"}, false},
           {{L"gone1"}, false},
           {{L"a", L"b"}, false}});
}

// ---- the current file, the bin and moves -------------------------------------------------

TEST_F(VornDocAvailabilityTest, CurrentFileAndTheBin)
{
    // The bin's own node counts as inside the bin.
    Check("IsSelectionOutsideRecycler", [](CVornDoc& d) { return d.IsSelectionOutsideRecycler(); },
          {{{}, false}, {{L"a"}, true}, {{L"r1"}, true}, {{L"gone1"}, false}, {{L"ごみ箱"}, false}});
    Check("CanPrint", [](CVornDoc& d) { return d.CanPrint(); },
          {{{}, false}, {{L"a"}, true}, {{L"r1"}, true}, {{L"gone1"}, false}});
    // Only the file is asked, so l1 passes despite its owner restriction.
    Check("IsCurrentFileEditable", [](CVornDoc& d) { return d.IsCurrentFileEditable(); },
          {{{}, false}, {{L"a"}, true}, {{L"l1"}, true}, {{L"r1"}, false}, {{L"gone1"}, false}});
}

TEST_F(VornDocAvailabilityTest, MovesAndLevels)
{
    // Up, level up and level down do not ask the read-only rule; the move
    // itself refuses (see the move tests). Down does ask it.
    Check("CanMoveUp", [](CVornDoc& d) { return d.CanMoveUp(); },
          {{{L"a"}, false},
           {{L"b"}, true},
           {{L"r2"}, true},
           {{L"A"}, false},
           {{L"R"}, true},
           {{L"a", L"b"}, false},
           {{}, false}});
    // r1 and l1 both have a sibling after them, so it is their rights that refuse them, while sub
    // and the bin are last in their place.
    Check("CanMoveDown", [](CVornDoc& d) { return d.CanMoveDown(); },
          {{{L"a"}, true},
           {{L"sub"}, false},
           {{L"r1"}, false},
           {{L"l1"}, false},
           {{L"A"}, true},
           {{L"ごみ箱"}, false},
           {{L"a", L"b"}, false}});
    Check("CanLevelUp", [](CVornDoc& d) { return d.CanLevelUp(); },
          {{{L"a"}, true}, {{L"c"}, true}, {{L"r1"}, true}, {{L"f1"}, false}, {{L"A"}, false}, {{}, false}});
    // A task needs a folder somewhere after it among its siblings, not necessarily next to it:
    // between f1 and locked stands d. sub and locked are last and have none.
    Check("CanLevelDown", [](CVornDoc& d) { return d.CanLevelDown(); },
          {{{L"a"}, true},
           {{L"b"}, true},
           {{L"sub"}, false},
           {{L"f1"}, true}, // locked is a folder after it
           {{L"locked"}, false},
           {{L"A"}, false},
           {{L"a", L"b"}, false}});
}

TEST_F(VornDocAvailabilityTest, CountShownTasksAsksTheViewForTheRowsBelowTheSelection)
{
    // With nothing selected the count is zero and the view is not asked at all.
    EXPECT_EQ(doc_->CountShownTasks(), 0u);
    EXPECT_TRUE(host_.shown_requests.empty());
    host_.shown_tasks = {FindNamed(L"a"), FindNamed(L"b"), FindNamed(L"sub")};
    Select({L"f1"});
    EXPECT_EQ(doc_->CountShownTasks(), 3u);
    ASSERT_EQ(host_.shown_requests.size(), 1u);
    EXPECT_EQ(host_.shown_requests[0].tab, -1);
    EXPECT_EQ(host_.shown_requests[0].parent, FindNamed(L"f1"));
    // The count is fetched anew on each call, so emptying the view's answer brings it to zero with
    // the selection unchanged.
    host_.shown_tasks.clear();
    EXPECT_EQ(doc_->CountShownTasks(), 0u);
}

} // namespace
