#include "document/MoveAll.h"

#include "tests/document/DocumentTestSupport.h"

namespace {

DateValue Day(int month, int day, int hour = 0) { return DateValue::FromDateTime(2024, month, day, hour, 0, 0); }

// File A with the selected folder F: plan (begin and end), endOnly, none,
// done (actual begin and end), stopped, endAct (actual end only), S (a
// subfolder with its own plan) holding deep.
class MoveAllTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        file_ = AddFile(L"A");
        folder_ = AddTask(file_, L"F", true);
        folder_->begin = Day(5, 1);
        folder_->end = Day(5, 31);
        plan_ = AddTask(folder_, L"plan");
        plan_->begin = Day(5, 10, 9);
        plan_->end = Day(5, 12, 18);
        end_only_ = AddTask(folder_, L"endOnly");
        end_only_->end = Day(5, 20);
        none_ = AddTask(folder_, L"none");
        done_ = AddTask(folder_, L"done");
        done_->begin = Day(5, 2);
        done_->end = Day(5, 3);
        done_->begin_act = Day(5, 2);
        done_->end_act = Day(5, 3);
        stopped_ = AddTask(folder_, L"stopped");
        stopped_->begin = Day(5, 4);
        stopped_->stop = Day(5, 4);
        end_act_ = AddTask(folder_, L"endAct");
        end_act_->begin = Day(5, 6);
        end_act_->end_act = Day(5, 6);
        sub_ = AddTask(folder_, L"S", true);
        sub_->begin = Day(5, 7);
        deep_ = AddTask(sub_, L"deep");
        deep_->begin = Day(5, 8);
        doc_->selection = {folder_};
    }
    MoveAllResult Move(int days, bool subfolders, bool unfinished)
    {
        MoveAllOptions options;
        options.days = days;
        options.include_subfolders = subfolders;
        options.only_unfinished = unfinished;
        restricted_ = 0;
        return MoveSelectedFolder(*doc_, options, &restricted_);
    }

    // The tasks the last Move left in place for an owner restriction.
    size_t restricted_ = 0;

    CTask* file_ = nullptr;
    CTask* folder_ = nullptr;
    CTask* plan_ = nullptr;
    CTask* end_only_ = nullptr;
    CTask* none_ = nullptr;
    CTask* done_ = nullptr;
    CTask* stopped_ = nullptr;
    CTask* end_act_ = nullptr;
    CTask* sub_ = nullptr;
    CTask* deep_ = nullptr;
};

TEST_F(MoveAllTest, MovesTheChildrenByTheOptionsAsOneUndoStep)
{
    struct Case {
        const char* label;
        int days;
        bool subfolders;
        bool unfinished;
        bool doneMoves;
        bool deepMoves;
    };
    const Case cases[] = {
        {"defaults", 3, false, true, false, false},
        {"finished too", 3, false, false, true, false},
        {"subfolders", -2, true, true, false, true},
        {"everything, a typed 1000", 1000, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        const size_t undoBefore = doc_->undo_list.size();
        const int32_t revision = plan_->ms;
        ASSERT_EQ(Move(c.days, c.subfolders, c.unfinished), MoveAllResult::Moved);
        const double d = c.days;
        EXPECT_EQ(plan_->begin, Day(5, 10, 9) + d);
        EXPECT_EQ(plan_->end, Day(5, 12, 18) + d);
        EXPECT_TRUE(end_only_->begin.IsNull());
        EXPECT_EQ(end_only_->end, Day(5, 20) + d);
        EXPECT_TRUE(none_->begin.IsNull() && none_->end.IsNull());
        EXPECT_EQ(done_->begin, c.doneMoves ? Day(5, 2) + d : Day(5, 2));
        EXPECT_EQ(stopped_->begin, c.doneMoves ? Day(5, 4) + d : Day(5, 4));
        // An actual end without an actual begin is not finished.
        EXPECT_EQ(end_act_->begin, Day(5, 6) + d);
        // The subfolder node is a child like any other; its contents move
        // only with subfolders.
        EXPECT_EQ(sub_->begin, Day(5, 7) + d);
        EXPECT_EQ(deep_->begin, c.deepMoves ? Day(5, 8) + d : Day(5, 8));
        EXPECT_EQ(folder_->begin, Day(5, 1));
        EXPECT_EQ(folder_->end, Day(5, 31));
        // The commit stamped the moved task.
        EXPECT_NE(plan_->ms, revision);
        EXPECT_EQ(doc_->undo_list.size(), undoBefore + 1);
        ASSERT_FALSE(host_.notices.empty());
        EXPECT_EQ(host_.notices.back().sender, nullptr);
        EXPECT_EQ(host_.notices.back().kind, DocChangeKind::Tasks);

        doc_->Undo();
        EXPECT_EQ(plan_->begin, Day(5, 10, 9));
        EXPECT_EQ(end_only_->end, Day(5, 20));
        EXPECT_EQ(done_->begin, Day(5, 2));
        EXPECT_EQ(sub_->begin, Day(5, 7));
        EXPECT_EQ(deep_->begin, Day(5, 8));
        TearDown();
    }
}

// The status bar is told how far the move has come: every task the move
// looks at (the subfolders' with them) is one step, and the display ends
// with the move.
TEST_F(MoveAllTest, TheProgressCountsTheTasksLookedAt)
{
    struct Case {
        const char* label;
        bool subfolders;
        uint64_t tasks;
    };
    const Case cases[] = {{"the folder's own tasks", false, 7}, {"with the subfolders", true, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        host_.work_steps.clear();
        ASSERT_EQ(Move(1, c.subfolders, true), MoveAllResult::Moved);
        EXPECT_TRUE(IsOneWorkDisplay(host_.work_steps, L"予定日を移動しています...", c.tasks));
    }
}

TEST_F(MoveAllTest, OnlyTasksWithPlanDatesAreNoted)
{
    ASSERT_EQ(Move(1, false, true), MoveAllResult::Moved);
    const UndoRecord& record = doc_->undo_list.front();
    std::vector<std::wstring> noted;
    for (const auto& image : record.before_images)
        noted.push_back(image.GetTask()->name);
    EXPECT_EQ(noted, (std::vector<std::wstring>{L"plan", L"endOnly", L"endAct", L"S"}));
}

TEST_F(MoveAllTest, NothingChangesWithoutDaysOrAFolder)
{
    EXPECT_EQ(Move(0, true, false), MoveAllResult::Unchanged);
    doc_->selection = {plan_};
    EXPECT_EQ(Move(5, true, false), MoveAllResult::NotFolder);
    doc_->selection.clear();
    EXPECT_EQ(Move(5, true, false), MoveAllResult::NotFolder);
    // A folder whose children carry no plan date: the pending change is
    // dropped.
    doc_->selection = {sub_};
    deep_->begin = DateValue::Null();
    EXPECT_EQ(Move(5, true, false), MoveAllResult::Unchanged);
    EXPECT_TRUE(doc_->undo_list.empty());
    EXPECT_TRUE(host_.notices.empty());
    EXPECT_EQ(plan_->begin, Day(5, 10, 9));
}

TEST_F(MoveAllTest, ARestrictedFolderIsRefusedAndRestrictedChildrenKeepTheirDates)
{
    const UserNameList me = MakeUsers({L"me"});
    host_.users = &me;
    // A read-only file refuses the whole move.
    Record(file_).writable = false;
    EXPECT_EQ(Move(5, true, false), MoveAllResult::ReadOnly);
    EXPECT_EQ(plan_->begin, Day(5, 10, 9));
    Record(file_).writable = true;

    // Editing restricted to others: the folder is refused ...
    folder_->owners = MakeUsers({L"other"}, kOwnerRestrictEdit);
    EXPECT_EQ(Move(5, true, false), MoveAllResult::ReadOnly);
    EXPECT_TRUE(doc_->undo_list.empty());
    folder_->owners = UserNameList();

    // ... and a restricted child keeps its dates while a task below it
    // without restriction still moves.
    sub_->owners = MakeUsers({L"other"}, kOwnerRestrictEdit);
    CTask* free = AddTask(sub_, L"free");
    free->begin = Day(5, 9);
    free->owners = MakeUsers({}, kOwnerNone);
    ASSERT_EQ(Move(5, true, false), MoveAllResult::Moved);
    EXPECT_EQ(sub_->begin, Day(5, 7));
    EXPECT_EQ(deep_->begin, Day(5, 8));
    EXPECT_EQ(free->begin, Day(5, 14));
    EXPECT_EQ(plan_->begin, Day(5, 15, 9));
    // Both kept in place are counted, for the user to be told.
    EXPECT_EQ(restricted_, 2u);
    EXPECT_TRUE(host_.boxes.empty()) << "the dialog tells, not the move";
}

// Only the tasks a restriction kept from moving are counted: not those
// without a plan date, nor finished ones kept as finished.
TEST_F(MoveAllTest, OnlyTasksThatWouldHaveMovedCountAsLeftByARestriction)
{
    sub_->owners = MakeUsers({L"other"}, kOwnerRestrictEdit);
    CTask* undated = AddTask(sub_, L"undated");
    CTask* finished = AddTask(sub_, L"finished");
    finished->begin = Day(5, 9);
    finished->begin_act = Day(5, 9);
    finished->end_act = Day(5, 9);
    struct Case {
        const char* name;
        bool subfolders, unfinished;
        size_t restricted;
    } cases[] = {
        {"the folder's children only", false, true, 1},       // S
        {"with the subfolders", true, true, 2},               // S, deep
        {"finished ones too", true, false, 3},                // S, deep, finished
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc_->selection = {folder_};
        Move(1, c.subfolders, c.unfinished);
        EXPECT_EQ(restricted_, c.restricted);
    }
    EXPECT_FALSE(IsDateSet(undated->begin));
}

TEST_F(MoveAllTest, TheRecycleBinIsRefused)
{
    CTask* bin = AddRecycler();
    CTask* binFolder = AddTask(bin, L"old", true);
    CTask* old = AddTask(binFolder, L"t");
    old->begin = Day(5, 1);
    doc_->selection = {binFolder};
    EXPECT_EQ(Move(5, true, false), MoveAllResult::ReadOnly);
    EXPECT_EQ(old->begin, Day(5, 1));
}

TEST_F(MoveAllTest, DatesBeforeTheEpochKeepTheirTimeOfDay)
{
    plan_->begin = DateValue::FromDateTime(1899, 12, 29, 6, 0, 0);
    plan_->end = DateValue::FromDateTime(1899, 12, 29, 18, 0, 0);
    ASSERT_EQ(Move(2, false, true), MoveAllResult::Moved);
    EXPECT_EQ(plan_->begin, DateValue::FromDateTime(1899, 12, 31, 6, 0, 0));
    EXPECT_EQ(plan_->end, DateValue::FromDateTime(1899, 12, 31, 18, 0, 0));
}

} // namespace
