/*
 * Checks the flat lists a document derives from its task tree: view rows with their per-row flag,
 * task and file lists, the tree of the selection, and due reminders. A fixture builds one small
 * tree with known names; each test queries doc_ and compares joined names, counts or, for the
 * flags, marks worked out a second time from the rows alone. Query results may rest on caches, so
 * tests that change the tree after a query call ResetTaskCache before expecting the change to
 * show. The reminder fixture adds one planned task to the same tree. The row high-water mark and
 * the program-ready state do not belong to one document, so the fixture resets them.
 */
#include "tests/document/DocumentTestSupport.h"

#include "model/TaskFilter.h"
#include "model/TaskFilterConditionText.h"

#include <random>

namespace {

std::wstring Names(const std::vector<CTask*>& tasks)
{
    std::wstring out;
    for (const CTask* task : tasks) {
        if (!out.empty())
            out += L",";
        out += task->name;
    }
    return out;
}

std::wstring RowNames(const TaskRowList& rows)
{
    std::wstring out;
    for (const TaskRow& row : rows.rows) {
        if (!out.empty())
            out += L",";
        out += row.task->name;
    }
    return out;
}

// The comma depends on what is already in the text, not on the row index, because any number of
// leading rows may be skipped as unflagged.
std::wstring FlaggedNames(const TaskRowList& rows)
{
    std::wstring out;
    for (const TaskRow& row : rows.rows) {
        if (!row.flag)
            continue;
        if (!out.empty())
            out += L",";
        out += row.task->name;
    }
    return out;
}

// The marks as the rows define them: for every folder row, the rows after it
// whose task lies below the folder, and among them the last direct child.
std::vector<bool> ReferenceMarks(const TaskRowList& rows)
{
    std::vector<bool> marks(rows.rows.size(), false);
    // Written as i + 1 < size so that an empty list does not underflow; the last row can be left
    // out because no child can follow it.
    for (size_t i = 0; i + 1 < rows.rows.size(); ++i) {
        const CTask* folder = rows.rows[i].task;
        if (!folder->folder)
            continue;
        // Zero can stand for "no child found": j starts at i + 1, so a child's index is at least
        // 1.
        size_t last = 0;
        // Rows come depth first, so a folder's descendants are contiguous and the first outsider
        // ends the scan. With all rows shown, F is row 2: f1 (3) and G (4) are its children, g1
        // and g2 only descend from it, and C (7) stops the loop, so row 4 is marked.
        for (size_t j = i + 1; j < rows.rows.size() && rows.rows[j].task->IsDescendantOf(folder); ++j)
            if (rows.rows[j].task->parent == folder)
                last = j;
        if (last)
            marks[last] = true;
    }
    return marks;
}

// The text matches anywhere in a name: "1" passes a1, f1 or g1 but not g2 or fin. F, G and C pass
// nothing themselves yet stay as rows because they hold a match; E holds none and stays only while
// removeEmpty is false.
TaskFilterPtr NameFilter(const wchar_t* text, bool removeEmpty)
{
    TaskFilterPtr filter = CTaskFilter::Create();
    auto condition = std::make_shared<CTaskFilterConditionText>();
    condition->target = kTextTargetName;
    condition->text = text;
    filter->AddCondition(nullptr, condition.get(), false);
    filter->remove_empty = removeEmpty;
    return filter;
}

class VornDocRowsTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        // Row building raises this mark for the whole process, so it is reset before each test as
        // well as after; the reservation test counts on the starting value.
        CVornDoc::ResetRowHighWaterMarkForTests();
        // A:  a1, F (f1, G (g1, g2)), C closed (c1), E empty, fin finished
        // B:  b1
        // bin: r1
        file_a_ = AddFile(L"A");
        a1_ = AddTask(file_a_, L"a1");
        CTask* f = AddTask(file_a_, L"F", true);
        AddTask(f, L"f1");
        CTask* g = AddTask(f, L"G", true);
        AddTask(g, L"g1");
        AddTask(g, L"g2");
        closed_ = AddTask(file_a_, L"C", true);
        closed_->open = false;
        AddTask(closed_, L"c1");
        AddTask(file_a_, L"E", true);
        CTask* fin = AddTask(file_a_, L"fin");
        fin->end_act = DateValue::FromDate(2024, 5, 1);
        file_b_ = AddFile(L"B");
        AddTask(file_b_, L"b1");
        bin_ = AddRecycler();
        // ReferenceMarks skips nodes without the folder flag, so r1 gets its expected mark only if
        // the bin has it.
        bin_->folder = true;
        AddTask(bin_, L"r1");
    }
    void TearDown() override
    {
        VornDocTest::TearDown();
        CVornDoc::ResetRowHighWaterMarkForTests();
        // The row tests never set the ready state; this is for VornDocRemindersTest, which
        // inherits this TearDown.
        ResetProgramReadyForTests();
    }

    CTask* file_a_ = nullptr;
    CTask* file_b_ = nullptr;
    CTask* a1_ = nullptr;
    CTask* closed_ = nullptr;
    CTask* bin_ = nullptr;
};

// The mark moves to whichever child is the last one shown. Under A that is fin with all rows, E
// once finished tasks are hidden, and C once the filter also removes empty folders. Collapsing C
// drops c1 together with its mark but keeps the row of C itself.
TEST_F(VornDocRowsTest, RowsAndLastChildMarksFollowTheOptions)
{
    // The case table and rows.filter hold plain pointers, so these owners must live until the last
    // case has run.
    const TaskFilterPtr ones = NameFilter(L"1", false);
    const TaskFilterPtr onesWithoutEmpty = NameFilter(L"1", true);
    struct Case {
        const char* label;
        bool hideFinished;
        bool collapseClosed;
        const CTaskFilter* filter;
        const wchar_t* rows;
        const wchar_t* flagged;
    } cases[] = {
        {"all rows", false, false, nullptr, L"A,a1,F,f1,G,g1,g2,C,c1,E,fin,B,b1,ごみ箱,r1", L"G,g2,c1,fin,b1,r1"},
        {"finished hidden", true, false, nullptr, L"A,a1,F,f1,G,g1,g2,C,c1,E,B,b1,ごみ箱,r1", L"G,g2,c1,E,b1,r1"},
        {"closed collapsed", false, true, nullptr, L"A,a1,F,f1,G,g1,g2,C,E,fin,B,b1,ごみ箱,r1", L"G,g2,fin,b1,r1"},
        {"filter", false, false, ones.get(), L"A,a1,F,f1,G,g1,C,c1,E,B,b1,ごみ箱,r1", L"G,g1,c1,E,b1,r1"},
        {"filter without empty folders", false, false, onesWithoutEmpty.get(), L"A,a1,F,f1,G,g1,C,c1,B,b1,ごみ箱,r1",
         L"G,g1,C,c1,b1,r1"},
        {"everything", true, true, onesWithoutEmpty.get(), L"A,a1,F,f1,G,g1,C,B,b1,ごみ箱,r1", L"G,g1,C,b1,r1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TaskRowList rows;
        rows.hide_finished = c.hideFinished;
        rows.collapse_closed = c.collapseClosed;
        rows.filter = c.filter;
        doc_->GetViewRows(rows);
        EXPECT_EQ(RowNames(rows), c.rows);
        EXPECT_EQ(FlaggedNames(rows), c.flagged);
        // Comparing the computed marks with the hand-written ones here also proves ReferenceMarks
        // on known answers before the random test relies on it alone.
        EXPECT_EQ(ReferenceMarks(rows), [&] {
            std::vector<bool> flags;
            for (const TaskRow& row : rows.rows)
                flags.push_back(row.flag);
            return flags;
        }());
    }
}

TEST_F(VornDocRowsTest, RowsAreRebuiltFromScratchAndTakeEachNodesCalendar)
{
    auto own = std::make_shared<CCalendar>();
    file_b_->calendar = own;
    // A filter that records the calendar it is given with each task.
    struct Recorder : TaskRowFilter {
        bool PassesRow(const TaskMatchContext& context) const override
        {
            seen.emplace_back(context.task->name, context.calendar);
            return true;
        }
        bool RemovesEmptyFolders() const override { return false; }
        // Mutable because PassesRow is const but has to record its calls.
        mutable std::vector<std::pair<std::wstring, const CCalendar*>> seen;
    } recorder;
    TaskRowList rows;
    rows.filter = &recorder;
    rows.top_level = false; // every top-level node starts a block of its own anyway
    doc_->GetViewRows(rows);
    const size_t count = rows.rows.size();
    // The same list is passed again without clearing; an unchanged size shows that the rows are
    // replaced, not appended.
    doc_->GetViewRows(rows);
    EXPECT_EQ(rows.rows.size(), count);
    EXPECT_EQ(rows.rows.front().task, file_a_);
    for (const auto& [name, calendar] : recorder.seen) {
        if (name == L"a1") {
            EXPECT_EQ(calendar, doc_->GetCalendar(file_a_, true));
        }
        if (name == L"b1") {
            EXPECT_EQ(calendar, own.get());
        }
    }
}

TEST_F(VornDocRowsTest, RowsAreReservedInStepsAboveTheLargestCountSeen)
{
    // Reservation goes to the next multiple of 512 above the mark, so 511 is the highest start
    // that still gives 512. The fixture's few rows leave it there.
    EXPECT_EQ(CVornDoc::GetRowHighWaterMark(), 511u);
    {
        // Each measurement uses a new list, since a vector that is reused keeps the capacity it
        // already had.
        TaskRowList rows;
        doc_->GetViewRows(rows);
        EXPECT_EQ(rows.rows.capacity(), 512u);
        EXPECT_EQ(CVornDoc::GetRowHighWaterMark(), 511u);
    }
    // 499 more tasks bring the open files to 512 nodes: the next step.
    for (int i = 0; i < 499; ++i)
        AddTask(file_b_, L"x");
    doc_->ResetTaskCache();
    // A, B and their tasks are 13 nodes, and 13 + 499 = 512. The capacities expected below depend
    // on this exact count, so the test stops if it is off.
    ASSERT_EQ(doc_->GetTaskCache().size(), 512u);
    {
        TaskRowList rows;
        doc_->GetViewRows(rows);
        EXPECT_EQ(rows.rows.capacity(), 1024u);
        // The bin's two rows raise the mark past the task count.
        EXPECT_EQ(CVornDoc::GetRowHighWaterMark(), 514u);
    }
    // Rows of the recycle bin are not in the task list; they raise the mark
    // after the rows are built.
    for (int i = 0; i < 600; ++i)
        AddTask(bin_, L"y");
    doc_->ResetTaskCache();
    {
        TaskRowList rows;
        doc_->GetViewRows(rows);
        EXPECT_EQ(CVornDoc::GetRowHighWaterMark(), rows.rows.size());
        EXPECT_EQ(rows.rows.size(), 512u + 2 + 600);
    }
    {
        TaskRowList rows;
        doc_->GetViewRows(rows);
        // The mark now stands at 1114 rows (512 + 2 + 600), and the next multiple of 512 above
        // that is 1536.
        EXPECT_EQ(rows.rows.capacity(), 1536u);
    }
    // The mark never shrinks.
    bin_->RemoveAllChildren();
    doc_->ResetTaskCache();
    TaskRowList rows;
    doc_->GetViewRows(rows);
    // The 601 tasks of the bin are gone, yet the reservation still follows the earlier peak.
    EXPECT_EQ(rows.rows.capacity(), 1536u);
}

TEST_F(VornDocRowsTest, LastChildMarksMatchTheRowsOnRandomTrees)
{
    // The fixed seed makes every run build the same trees, so a failing round and option number
    // can be reproduced.
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // From here on a1_ and closed_ no longer point into the tree and must not be used; B and
        // the bin stay as they were built.
        file_a_->RemoveAllChildren();
        // Starting with the file itself keeps the modulo below from dividing by zero and lets
        // tasks land at any depth as folders are added.
        std::vector<CTask*> folders{file_a_};
        for (int i = 0; i < 120; ++i) {
            CTask* parent = folders[rng() % folders.size()];
            const bool folder = rng() % 4 == 0;
            CTask* task = AddTask(parent, rng() % 2 ? L"k1" : L"k2", folder);
            if (folder) {
                task->open = rng() % 3 != 0;
                folders.push_back(task);
            }
            if (rng() % 6 == 0)
                task->stop = DateValue::FromDate(2024, 4, 1);
        }
        doc_->ResetTaskCache();
        const TaskFilterPtr filter = NameFilter(L"1", round % 2 == 0);
        // Each bit switches one option: 1 hides finished tasks, 2 collapses closed folders, 4
        // applies the filter. Options 5, for example, hides finished tasks and filters.
        for (int options = 0; options < 8; ++options) {
            TaskRowList rows;
            rows.hide_finished = options & 1;
            rows.collapse_closed = options & 2;
            rows.filter = options & 4 ? filter.get() : nullptr;
            doc_->GetViewRows(rows);
            std::vector<bool> flags;
            for (const TaskRow& row : rows.rows)
                flags.push_back(row.flag);
            EXPECT_EQ(flags, ReferenceMarks(rows)) << "options " << options;
        }
    }
}

TEST_F(VornDocRowsTest, TaskAndFileListsLeaveTheRecycleBinOut)
{
    // The list starts with an entry that must not survive, which shows that the call clears its
    // output first.
    std::vector<CTask*> list{bin_};
    EXPECT_TRUE(doc_->GetTaskList(list));
    EXPECT_EQ(Names(list), L"A,a1,F,f1,G,g1,g2,C,c1,E,fin,B,b1");
    // The document's own cache is passed as the output here, so filling the list must also work
    // when both are the same vector.
    EXPECT_TRUE(doc_->GetTaskList(doc_->task_cache));
    EXPECT_EQ(doc_->task_cache, list);
    EXPECT_TRUE(doc_->GetFileList(list));
    EXPECT_EQ(Names(list), L"A,B");
}

TEST_F(VornDocRowsTest, WithOnlyTheRecycleBinTheListsAreEmptyAndTheRowsAreTheBins)
{
    // Both file pointers are out of the tree after this and are not used again in the test.
    doc_->root->RemoveChild(file_a_, doc_->root.get());
    doc_->root->RemoveChild(file_b_, doc_->root.get());
    doc_->ResetTaskCache();
    std::vector<CTask*> list{bin_};
    EXPECT_TRUE(doc_->GetTaskList(list));
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(doc_->GetFileList(list));
    EXPECT_TRUE(list.empty());
    TaskRowList rows;
    doc_->GetViewRows(rows);
    EXPECT_EQ(RowNames(rows), L"ごみ箱,r1");
    EXPECT_EQ(FlaggedNames(rows), L"r1");
}

TEST_F(VornDocRowsTest, SelectedTreesShowOnlyWhatIsOpen)
{
    std::vector<CTask*> list{bin_};
    // Having nothing selected returns false, whereas the task and file lists return true even when
    // they come out empty. The old content is cleared all the same.
    EXPECT_FALSE(doc_->GetSelectedTaskTree(list));
    EXPECT_TRUE(list.empty());

    // A closed selected folder contributes only itself; an open one its
    // visible subtree, a closed folder inside it without its contents.
    CTask* g = file_a_->FindChildByName(L"F")->FindChildByName(L"G");
    g->open = false;
    doc_->SelectTask(file_a_->FindChildByName(L"F"));
    doc_->SelectTask(closed_);
    doc_->SelectTask(a1_);
    EXPECT_TRUE(doc_->GetSelectedTaskTree(list));
    // The order is that of selection, not of the tree, where a1 stands before F.
    EXPECT_EQ(Names(list), L"F,f1,G,C,a1");
}

// ---- reminders ----------------------------------------------------------------------

class VornDocRemindersTest : public VornDocRowsTest {
protected:
    void SetUp() override
    {
        VornDocRowsTest::SetUp();
        // Without this GetDueReminders refuses and returns an empty list, so every reminder test
        // would see nothing due.
        SetProgramReady();
        doc_->ResetTaskCache();
        planned_ = AddTask(file_b_, L"planned");
        planned_->begin = DateValue::FromDate(2024, 5, 12);
        planned_->end = DateValue::FromDate(2024, 5, 13);
        planned_->reminder = ReminderTime{true, 10, 30};
    }
    // 2024-05-12 10:30 plus the seconds.
    static DateValue At(double seconds)
    {
        // Date arithmetic counts in days, hence the division: At(60) is 10:31:00 on the same day.
        return DateValue::FromDateTime(2024, 5, 12, 10, 30, 0) + seconds / 86400.0;
    }
    std::vector<ReminderItem> Due(const DateValue& from, const DateValue& to)
    {
        std::vector<ReminderItem> list;
        doc_->GetDueReminders(list, from, to);
        return list;
    }

    CTask* planned_ = nullptr;
};

TEST_F(VornDocRemindersTest, TheWindowIncludesItsStartWithinHalfASecondAndExcludesItsEnd)
{
    const DateValue null = DateValue::Null();
    struct Case {
        const char* label;
        DateValue from;
        DateValue to;
        bool due;
    } cases[] = {
        {"inside", At(-60), At(60), true},
        {"at from", At(0), At(60), true},
        {"0.4 s before from", At(0.4), At(60), true},
        {"0.4 s after from", At(-0.4), At(60), true},
        {"0.6 s before from", At(0.6), At(60), false},
        {"at to", At(-60), At(0), false},
        {"0.1 s before to", At(-60), At(0.1), true},
        {"null from", null, At(60), false},
        {"null to", At(-60), null, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<ReminderItem> list = Due(c.from, c.to);
        ASSERT_EQ(list.size(), c.due ? 1u : 0u);
        if (!c.due)
            continue;
        EXPECT_EQ(list[0].ref.task_id, planned_->id);
        EXPECT_EQ(list[0].ref.file_id, file_b_->id);
        EXPECT_EQ(list[0].name, L"planned");
        EXPECT_EQ(list[0].moment, At(0));
        // The item carries only the moment; its begin and end stay null although the task has both
        // planned dates.
        EXPECT_TRUE(list[0].begin.IsNull());
        EXPECT_TRUE(list[0].end.IsNull());
    }
}

TEST_F(VornDocRemindersTest, NothingIsDueBeforeTheProgramIsReady)
{
    ResetProgramReadyForTests();
    // Two entries are put in beforehand so that the refusal is seen to empty the list as well.
    std::vector<ReminderItem> list(2);
    EXPECT_FALSE(doc_->GetDueReminders(list, At(-60), At(60)));
    EXPECT_TRUE(list.empty());
}

// An actual end alone does not silence a reminder; it takes both actual dates, a stop date, or the
// reminder being switched off.
TEST_F(VornDocRemindersTest, ActualAndStopDatesDecideWhetherAReminderIsActive)
{
    const DateValue day = DateValue::FromDate(2024, 5, 2);
    struct Case {
        const char* label;
        bool beginAct, endAct, stop, on;
        bool due;
    } cases[] = {
        {"plain", false, false, false, true, true},
        {"started", true, false, false, true, true},
        {"ended only", false, true, false, true, true},
        {"started and ended", true, true, false, true, false},
        {"stopped", false, false, true, true, false},
        {"switched off", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        planned_->begin_act = c.beginAct ? day : DateValue::Null();
        planned_->end_act = c.endAct ? day : DateValue::Null();
        planned_->stop = c.stop ? day : DateValue::Null();
        planned_->reminder.on = c.on;
        // A stopped task is not collected when the reminder list is built, so no case may inherit
        // the list of the one before it.
        doc_->ResetTaskCache();
        EXPECT_EQ(Due(At(-60), At(60)).size(), c.due ? 1u : 0u);
    }
}

TEST_F(VornDocRemindersTest, ATaskWithoutPlanRemindsOnTheCurrentCalendarsToday)
{
    CTask* loose = AddTask(file_a_, L"loose");
    loose->reminder = ReminderTime{true, 9, 15};
    doc_->ResetTaskCache();
    // Today is 2024-05-10 by the fixture's clock.
    const DateValue moment = DateValue::FromDateTime(2024, 5, 10, 9, 15, 0);
    // The window runs an hour either way, from 8:15 to 10:15 on the 10th, which leaves out the
    // fixture's planned task on the 12th.
    const std::vector<ReminderItem> list = Due(moment - 1.0 / 24, moment + 1.0 / 24);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, L"loose");
    EXPECT_EQ(list[0].moment, moment);
}

TEST_F(VornDocRemindersTest, TheReminderListIsKeptUntilTheCachesReset)
{
    EXPECT_EQ(Due(At(-60), At(60)).size(), 1u);
    ASSERT_EQ(doc_->reminder_cache.size(), 1u);
    // A task that gained a reminder since is found after the next reset.
    CTask* later = AddTask(file_a_, L"later");
    // The new task gets the same plan and reminder time as the listed one, so only the kept list
    // can be the reason it is not reported yet.
    later->begin = planned_->begin;
    later->end = planned_->end;
    later->reminder = planned_->reminder;
    EXPECT_EQ(Due(At(-60), At(60)).size(), 1u);
    // Tasks in the list are tested every time: finishing one ends it at once.
    planned_->stop = DateValue::FromDate(2024, 5, 9);
    EXPECT_TRUE(Due(At(-60), At(60)).empty());
    doc_->ResetTaskCache();
    const std::vector<ReminderItem> list = Due(At(-60), At(60));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, L"later");
    // The rebuild does not merely find the new task; it also leaves out the stopped one.
    EXPECT_EQ(doc_->reminder_cache, std::vector<CTask*>{later});
}

} // namespace
