/*
 * Runs the three commands that clear check marks, actual dates and stop dates below a folder, and
 * checks what they change, what they record for undo and what they tell the user. SetUp gives the
 * same five tasks all four dates, so a test can see both the dates that go and those that must
 * stay. The commands commit their own undo step, whereas ClearActualDatesRecursive only collects
 * before images in the document's pending change. Edit restrictions, a read-only file and the
 * recycle bin each hold a command back.
 */
#include "document/BulkClearing.h"

#include "tests/document/DocumentTestSupport.h"

namespace {

const DateValue kDay = DateValue::FromDate(2024, 5, 2);

// A file with folder F: t1, t2, S (s1); the folder itself carries every date.
class BulkClearingTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        file_ = AddFile(L"A");
        folder_ = AddTask(file_, L"F", true);
        t1_ = AddTask(folder_, L"t1");
        t2_ = AddTask(folder_, L"t2");
        sub_ = AddTask(folder_, L"S", true);
        s1_ = AddTask(sub_, L"s1");
        for (CTask* task : {folder_, t1_, t2_, sub_, s1_}) {
            task->check = kDay;
            task->begin_act = kDay;
            task->end_act = kDay;
            task->stop = kDay;
        }
    }
    // The tasks a command on folder_ must reach, S and its child included; folder_ is left out
    // because its own dates must survive.
    std::vector<CTask*> Below() const { return {t1_, t2_, sub_, s1_}; }

    CTask* file_ = nullptr;
    CTask* folder_ = nullptr;
    CTask* t1_ = nullptr;
    CTask* t2_ = nullptr;
    CTask* sub_ = nullptr;
    CTask* s1_ = nullptr;
};

// One row per command, so one test body serves all three. The kept check catches a command that
// clears more than its own dates.
struct Command {
    const char* label;
    void (*run)(CTask*);
    bool (*cleared)(const CTask&); // the command's dates are null
    bool (*kept)(const CTask&);    // the other dates are still set
};

const Command kCommands[] = {
    {"check marks", VornApp::ClearCheckMarks, [](const CTask& t) { return t.check.IsNull(); },
     [](const CTask& t) { return IsDateSet(t.begin_act) && IsDateSet(t.end_act) && IsDateSet(t.stop); }},
    {"actual dates", VornApp::ClearActualDates,
     [](const CTask& t) { return t.begin_act.IsNull() && t.end_act.IsNull(); },
     [](const CTask& t) { return IsDateSet(t.check) && IsDateSet(t.stop); }},
    {"stop dates", VornApp::ClearStopDates, [](const CTask& t) { return t.stop.IsNull(); },
     [](const CTask& t) { return IsDateSet(t.check) && IsDateSet(t.begin_act) && IsDateSet(t.end_act); }},
};

TEST_F(BulkClearingTest, EachCommandClearsEveryTaskBelowTheFolderAsOneUndoStep)
{
    host_.main_window = true;
    for (const Command& command : kCommands) {
        SCOPED_TRACE(command.label);
        const size_t undoSteps = doc_->undo_list.size();
        const size_t notices = host_.notices.size();
        command.run(folder_);
        for (CTask* task : Below()) {
            EXPECT_TRUE(command.cleared(*task)) << task->name;
            EXPECT_TRUE(command.kept(*task)) << task->name;
        }
        // The folder itself is not touched.
        EXPECT_FALSE(command.cleared(*folder_));
        ASSERT_EQ(doc_->undo_list.size(), undoSteps + 1);
        // The step holds a before image for each of t1, t2, S and s1, so a single Undo can bring
        // back all four.
        EXPECT_EQ(doc_->undo_list.front().before_images.size(), 4u);
        ASSERT_EQ(host_.notices.size(), notices + 1);
        EXPECT_EQ(host_.notices.back().sender, nullptr);
        EXPECT_EQ(host_.notices.back().kind, DocChangeKind::Tasks);

        doc_->Undo();
        for (CTask* task : Below())
            EXPECT_FALSE(command.cleared(*task)) << task->name;
        doc_->Redo();
        for (CTask* task : Below())
            EXPECT_TRUE(command.cleared(*task)) << task->name;
        doc_->Undo(); // the next command starts from every date set
    }
}

TEST_F(BulkClearingTest, NothingChangesBelowAPlainTaskOrWhenNothingIsSet)
{
    for (const Command& command : kCommands) {
        SCOPED_TRACE(command.label);
        // t1_ has its dates set but is no folder, so the command leaves alone even the task it was
        // given. Null is accepted as well.
        command.run(t1_);
        EXPECT_FALSE(command.cleared(*t1_));
        command.run(nullptr);
    }
    EXPECT_TRUE(doc_->undo_list.empty());
    EXPECT_TRUE(doc_->pending_change.IsEmpty());

    VornApp::ClearCheckMarks(folder_);
    ASSERT_EQ(doc_->undo_list.size(), 1u);
    // The first run left no check mark below the folder, so the second has nothing to record and
    // must not add an empty step.
    VornApp::ClearCheckMarks(folder_);
    EXPECT_EQ(doc_->undo_list.size(), 1u);
}

TEST_F(BulkClearingTest, AnEndOnlyTaskLosesBothActualDatesAndIsNotedOnce)
{
    for (CTask* task : Below()) {
        task->begin_act.SetNull();
        task->end_act.SetNull();
    }
    t2_->end_act = kDay;
    // The recursive form leaves its before images in pending_change instead of committing them, so
    // they can be inspected here. Of the four tasks only t2_ still has an actual date, hence one
    // image.
    EXPECT_TRUE(VornApp::ClearActualDatesRecursive(folder_, doc_.get()));
    ASSERT_EQ(doc_->pending_change.before_images.size(), 1u);
    EXPECT_EQ(doc_->pending_change.before_images[0].GetTask(), t2_);
    EXPECT_TRUE(t2_->end_act.IsNull());
    EXPECT_TRUE(t2_->begin_act.IsNull());
    EXPECT_TRUE(t2_->dirty);
    // t2_ has no children and no actual date left, so nothing is cleared and the result is false;
    // without a document it is false too.
    EXPECT_FALSE(VornApp::ClearActualDatesRecursive(t2_, doc_.get()));
    EXPECT_FALSE(VornApp::ClearActualDatesRecursive(folder_, nullptr));
}

TEST_F(BulkClearingTest, TasksTheUserMayNotEditKeepTheirDates)
{
    // S is restricted to someone else; s1 lifts the restriction again.
    static UserNameList me = MakeUsers({L"me"});
    host_.users = &me;
    // The task "locked" sets no owners of its own and falls under the restriction of S, while
    // kOwnerNone ends it for s1_. S and "locked" are therefore the 2 tasks in the message.
    sub_->owners = MakeUsers({L"someone"}, kOwnerRestrictEdit);
    CTask* locked = AddTask(sub_, L"locked");
    locked->stop = kDay;
    s1_->owners.owner_mode = kOwnerNone;
    VornApp::ClearStopDates(folder_);
    EXPECT_TRUE(t1_->stop.IsNull());
    EXPECT_TRUE(IsDateSet(sub_->stop));
    EXPECT_TRUE(IsDateSet(locked->stop));
    EXPECT_TRUE(s1_->stop.IsNull());
    // The user is told how many kept their dates.
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].text, L"編集が制限されている 2 件のタスクは変更されませんでした。");
    EXPECT_EQ(host_.boxes[0].icon, MsgIcon::Information);
    // Nothing left to clear, nothing cleared: still said.
    host_.boxes.clear();
    VornApp::ClearStopDates(folder_);
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].text, L"編集が制限されている 2 件のタスクは変更されませんでした。");
    // A restricted task without the date is no task left unchanged.
    host_.boxes.clear();
    // Only S counts here, as "locked" never had a check mark. The first run clears the editable
    // tasks, the second finds none left, and both report S, hence two boxes.
    VornApp::ClearCheckMarks(folder_);
    VornApp::ClearCheckMarks(folder_);
    ASSERT_EQ(host_.boxes.size(), 2u);
    sub_->check.SetNull();
    host_.boxes.clear();
    VornApp::ClearCheckMarks(folder_);
    EXPECT_TRUE(host_.boxes.empty());
    host_.users = nullptr;
}

TEST_F(BulkClearingTest, ReadOnlyFilesAndTheRecycleBinAreLeftAlone)
{
    Record(file_).writable = false;
    VornApp::ClearCheckMarks(folder_);
    EXPECT_TRUE(IsDateSet(t1_->check));
    // Writable again, so that the recycle bin alone must stop the next command.
    Record(file_).writable = true;

    CTask* bin = AddRecycler();
    // Marked as a folder, since a plain task would be passed over anyway and prove nothing about
    // the bin.
    bin->folder = true;
    CTask* deleted = AddTask(bin, L"deleted");
    deleted->check = kDay;
    VornApp::ClearCheckMarks(bin);
    EXPECT_TRUE(IsDateSet(deleted->check));
    EXPECT_TRUE(doc_->undo_list.empty());
}

} // namespace
