/*
 * Tests how a document reads and writes the cells of its task list by column number: column 0 is
 * the task's name, and columns 1 to 21 hold user values 0 to 20, the first of them being the
 * status. The tests share a fixture with one file and one task; they change the task directly or
 * through the document and mostly read the cell back through Text. State words come from the
 * calendars, so a test that changes dates resets the task cache before it reads. Writes are
 * checked together with the dirty flag and the pending undo notes.
 */
#include "tests/document/DocumentTestSupport.h"

namespace {

class VornDocColumnsTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        file_ = AddFile(L"A");
        task_ = AddTask(file_, L"task");
        doc_->ResetTaskCache(); // the calendars learn today (2024-05-10)
    }
    std::wstring Text(int column, CTask* task)
    {
        // The text starts non-empty, so a call that leaves it alone shows up as "stale". The
        // result must be true exactly when the text is not empty.
        std::wstring out = L"stale";
        const bool result = doc_->GetColumnText(out, column, task);
        EXPECT_EQ(result, !out.empty()) << "column " << column;
        return out;
    }

    CTask* file_ = nullptr;
    CTask* task_ = nullptr;
};

TEST_F(VornDocColumnsTest, ColumnsShowTheNameAndTheUserValues)
{
    task_->SetUserValue(0, L"status");
    task_->SetUserValue(2, L"third");
    // Column n shows user value n - 1, so index 20 is read back from column 21, the last one.
    // Column 2 stays empty because value 1 was not set.
    task_->SetUserValue(20, L"last");
    struct Case {
        int column;
        const wchar_t* text;
    } cases[] = {
        {0, L"task"}, {1, L"status"}, {2, L""}, {3, L"third"}, {21, L"last"}, {22, L""}, {-1, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.column, task_), c.text) << "column " << c.column;

    // Without a task the output is left as it was, whereas a column out of range empties it.
    std::wstring out = L"untouched";
    EXPECT_FALSE(doc_->GetColumnText(out, 0, nullptr));
    EXPECT_EQ(out, L"untouched");
}

TEST_F(VornDocColumnsTest, AnEmptyStatusShowsTheStateWordExceptForWaitingTasks)
{
    // Today is 2024-05-10 here, so 1 May lies behind and 1 June ahead. A plan that ended on 1 May
    // without an actual start is therefore late.
    const DateValue past = DateValue::FromDate(2024, 5, 1);
    const DateValue future = DateValue::FromDate(2024, 6, 1);
    const DateValue none = DateValue::Null();
    struct Case {
        const char* label;
        DateValue begin, end, beginAct, endAct, stop;
        const wchar_t* word;
    } cases[] = {
        {"no plan", none, none, none, none, none, L""},
        {"late", past, past, none, none, none, L"遅延"},
        {"started", past, future, past, none, none, L"進行"},
        {"done", past, past, past, past, none, L"完了"},
        {"stopped", past, past, none, none, past, L"中止"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        task_->begin = c.begin;
        task_->end = c.end;
        task_->begin_act = c.beginAct;
        task_->end_act = c.endAct;
        task_->stop = c.stop;
        // The dates were written straight into the task, so the cache must be rebuilt before the
        // state is read.
        doc_->ResetTaskCache();
        EXPECT_EQ(Text(1, task_), c.word);
    }

    // Behind an unfinished predecessor the task waits (state 8, or 7 when
    // late): the column stays empty.
    CTask* chain = AddTask(file_, L"chain", true);
    // This makes the folder's tasks wait on the one before them: "second" waits because "first"
    // has no actual finish.
    chain->relationship = 1;
    AddTask(chain, L"first");
    CTask* second = AddTask(chain, L"second");
    doc_->ResetTaskCache();
    ASSERT_EQ(doc_->GetCalendar(second, false)->GetTaskStateWithWait(second), kTaskStateWaiting);
    EXPECT_EQ(Text(1, second), L"");
    second->begin = past;
    second->end = past;
    doc_->ResetTaskCache();
    ASSERT_EQ(doc_->GetCalendar(second, false)->GetTaskStateWithWait(second), kTaskStateWaitingLate);
    EXPECT_EQ(Text(1, second), L"");
}

TEST_F(VornDocColumnsTest, SettingATextWritesTheNameOrAUserValue)
{
    // Refused writes, whether for a missing task or a column outside 0 to 21, must neither mark
    // the task nor create a property.
    EXPECT_FALSE(doc_->SetColumnText(0, nullptr, L"x"));
    EXPECT_FALSE(doc_->SetColumnText(22, task_, L"x"));
    EXPECT_FALSE(doc_->SetColumnText(-1, task_, L"x"));
    EXPECT_FALSE(task_->dirty);
    EXPECT_TRUE(task_->properties.empty());

    EXPECT_TRUE(doc_->SetColumnText(0, task_, L"renamed"));
    EXPECT_EQ(task_->name, L"renamed");
    EXPECT_TRUE(task_->dirty);
    // The status column can be written here although the list never edits it.
    EXPECT_TRUE(doc_->IsColumnReadOnly(task_, 1));
    EXPECT_TRUE(doc_->SetColumnText(1, task_, L"on hold"));
    EXPECT_TRUE(doc_->SetColumnText(21, task_, L"twenty"));
    EXPECT_EQ(task_->GetUserValue(0), L"on hold");
    EXPECT_EQ(task_->GetUserValue(20), L"twenty");
    // Without auto_note the caller notes.
    EXPECT_TRUE(doc_->pending_change.before_images.empty());
}

TEST_F(VornDocColumnsTest, AutoNoteNotesTheTaskOnceAndTheCommitUndoes)
{
    // The first write takes the before image and the second finds the task already noted, so one
    // undo restores both cells.
    doc_->auto_note = true;
    doc_->SetColumnText(0, task_, L"renamed");
    doc_->SetColumnText(3, task_, L"value");
    ASSERT_EQ(doc_->pending_change.before_images.size(), 1u);
    ASSERT_TRUE(doc_->CommitTaskChange());
    EXPECT_FALSE(doc_->auto_note);
    doc_->Undo();
    EXPECT_EQ(task_->name, L"task");
    EXPECT_EQ(task_->GetUserValue(2), L"");
}

TEST_F(VornDocColumnsTest, ATextTheCellAlreadyHoldsChangesNothing)
{
    task_->SetUserValue(0, L"on hold");
    task_->SetUserValue(2, L"third");
    task_->dirty = false; // as after the commit that wrote them
    struct Case {
        const char* label;
        int column;
        const wchar_t* text;
    } cases[] = {
        {"the name", 0, L"task"},
        {"the status", 1, L"on hold"},
        {"a user column", 3, L"third"},
        {"an empty user column", 4, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Noting is on for each case, so an empty pending change proves that the equal text was
        // recognised before anything was noted.
        doc_->auto_note = true;
        EXPECT_FALSE(doc_->SetColumnText(c.column, task_, c.text));
        EXPECT_TRUE(doc_->pending_change.before_images.empty());
        EXPECT_FALSE(task_->dirty);
        EXPECT_FALSE(doc_->CommitTaskChange()) << "a step that changes nothing";
        EXPECT_TRUE(doc_->undo_list.empty());
        EXPECT_FALSE(doc_->IsModified());
        EXPECT_EQ(Text(c.column, task_), c.text);
    }
}

TEST_F(VornDocColumnsTest, VisiblePositionsMapToTheSetBits)
{
    // With no column visible the answer is 0, which is also the name's column, so a caller cannot
    // tell the two apart by the result.
    EXPECT_EQ(doc_->GetVisibleColumn(0), 0);
    EXPECT_EQ(doc_->GetVisibleColumn(1), 0);
    doc_->SetColumnVisible(0, true);
    doc_->SetColumnVisible(1, true);
    doc_->SetColumnVisible(5, true);
    doc_->SetColumnVisible(22, true);
    doc_->SetColumnVisible(-1, true);
    // The bits for 22 and -1 are ignored, which leaves columns 0, 1 and 5. Position 2 is thus
    // column 5, and position 3 has no column and gives 0.
    EXPECT_EQ(doc_->visible_columns.count(), 3u);
    struct Case {
        int position;
        int column;
    } cases[] = {{0, 0}, {1, 1}, {2, 5}, {3, 0}, {-1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(doc_->GetVisibleColumn(c.position), c.column) << "position " << c.position;

    // Hiding column 1 moves the later ones up: the visible columns are now 0 and 5, and after the
    // next change 0, 5 and 21.
    doc_->SetColumnVisible(1, false);
    EXPECT_EQ(doc_->GetVisibleColumn(1), 5);
    doc_->SetColumnVisible(21, true);
    EXPECT_EQ(doc_->GetVisibleColumn(2), 21);
}

TEST_F(VornDocColumnsTest, ReadOnlyColumnsAreTheStatusColumnAndEveryColumnOfAReadOnlyTask)
{
    EXPECT_FALSE(doc_->IsColumnReadOnly(task_, 0));
    EXPECT_FALSE(doc_->IsColumnReadOnly(task_, 2));
    EXPECT_TRUE(doc_->IsColumnReadOnly(task_, 1));
    EXPECT_TRUE(doc_->IsColumnReadOnly(nullptr, 0));
    // The right to write belongs to the file's record, so it blocks even the name column of a task
    // inside it.
    Record(file_).writable = false;
    EXPECT_TRUE(doc_->IsColumnReadOnly(task_, 0));
}

} // namespace
