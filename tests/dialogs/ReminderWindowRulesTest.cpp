/*
 * Checks the rules behind the reminder window without opening it: the two text lines, which state
 * buttons are enabled, and what an edit does to the document. The line tests need only a
 * ReminderItem. The others build tasks in a test document, describe them by ReminderItem and pass
 * both to the reminder functions. A recording target takes the change notices and the sent
 * messages in one list, so that their order can be checked.
 */
#include "dialogs/ReminderWindowRules.h"

#include "document/DocChange.h"
#include "foundation/app/AppMessages.h"
#include "tests/document/DocumentTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The main window's messages and the change notices, recorded in one log
// (a notice as kNotice with its sender).
class RecordingTarget : public AppMessageTarget, public DocChangeListener {
public:
    // Marks an entry in sent as a change notice, not an application message. Such an entry carries
    // the sender's address in wParam and the kind of change in lParam.
    static constexpr uint32_t kNotice = 0;
    struct Message {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
    };
    RecordingTarget() { SubscribeDocChanges(this); }
    ~RecordingTarget() override { UnsubscribeDocChanges(this); }
    void OnDocChange(const DocChange& change) override
    {
        sent.push_back({kNotice, reinterpret_cast<uintptr_t>(change.sender), static_cast<intptr_t>(change.kind)});
    }
    intptr_t SendAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        sent.push_back({message, wParam, lParam});
        return 0;
    }
    void PostAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        posted.push_back({message, wParam, lParam});
    }
    std::vector<Message> sent;
    std::vector<Message> posted;
};

class ReminderWindowRulesTest : public VornDocTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because the lines below already use its settings_ and add to
        // its document.
        VornDocTest::SetUp();
        SetMainWindowTarget(&target_);
        file_ = AddFile(L"仕事", settings_.wfile("work.xhc5"));
        task_ = AddTask(file_, L"朝会");
    }
    void TearDown() override
    {
        // The target is taken away before the base class tears down and before target_ is
        // destroyed, so no message can reach a dead object.
        SetMainWindowTarget(nullptr);
        VornDocTest::TearDown();
    }
    // The item names the task by reference, not by pointer, so the rules have to look it up in the
    // document again. Its moment lies on 10 May 2024, the same day the edit test expects in the
    // changed field. The begin and end dates keep their defaults.
    ReminderItem ItemOf(CTask* task)
    {
        ReminderItem item;
        item.ref = doc_->GetTaskRef(task);
        item.name = task->name;
        item.moment = DateValue::FromDateTime(2024, 5, 10, 9, 30, 0);
        return item;
    }

    RecordingTarget target_;
    CTask* file_ = nullptr;
    CTask* task_ = nullptr;
};

} // namespace

TEST(ReminderWindowRules, Lines)
{
    // The date line shows a range only when both dates are set. With the end alone, or a begin of
    // 0.0, it falls back to the day of the moment, 5月10日. The hour is not padded but the minute
    // is, giving 9:05. Without a task id the name line is "NULL" although the item has a name, and
    // the date line is empty.
    struct Case {
        const char* name;
        bool hasTask;
        DateValue begin, end;
        const wchar_t* nameLine;
        const wchar_t* dateLine;
    } cases[] = {
        {"no task", false, DateValue::Null(), DateValue::Null(), L"NULL", L""},
        {"no dates", true, DateValue::Null(), DateValue::Null(), L"朝会", L"5月10日 9:05\n"},
        {"both dates", true, DateValue::FromDate(2024, 5, 1), DateValue::FromDate(2024, 6, 30), L"朝会",
         L"5月1日～6月30日 9:05\n"},
        {"end only", true, DateValue::Null(), DateValue::FromDate(2024, 6, 30), L"朝会", L"5月10日 9:05\n"},
        {"zero begin", true, DateValue(0.0), DateValue::FromDate(2024, 6, 30), L"朝会", L"5月10日 9:05\n"},
    };
    for (const Case& c : cases) {
        ReminderItem item;
        // These functions see only the item, so a random id that belongs to no task is enough to
        // count as having one.
        if (c.hasTask)
            item.ref.task_id = NewRandomGuid();
        item.name = L"朝会";
        item.moment = DateValue::FromDateTime(2024, 5, 10, 9, 5, 0);
        item.begin = c.begin;
        item.end = c.end;
        EXPECT_EQ(reminder::NameLine(item), c.nameLine) << c.name;
        EXPECT_EQ(reminder::DateLine(item), c.dateLine) << c.name;
    }
    ReminderItem unreadable;
    unreadable.ref.task_id = NewRandomGuid();
    unreadable.moment = DateValue::Invalid();
    // An invalid moment still gives a line, with -1 for each part, and does not fail.
    EXPECT_EQ(reminder::DateLine(unreadable), L"-1月-1日 -1:-1\n");
}

TEST_F(ReminderWindowRulesTest, ButtonStatesFollowTheTask)
{
    CTask* bin = AddRecycler();
    CTask* started = AddTask(file_, L"started");
    started->begin_act = DateValue::FromDate(2024, 5, 9);
    CTask* ended = AddTask(file_, L"ended");
    ended->end_act = DateValue::FromDate(2024, 5, 9);
    CTask* stopped = AddTask(file_, L"stopped");
    stopped->stop = DateValue::FromDate(2024, 5, 9);
    CTask* folder = AddTask(file_, L"folder", true);
    CTask* binned = AddTask(bin, L"binned");
    CTask* readOnlyFile = AddFile(L"ro", settings_.wfile("ro.xhc5"));
    // The mark sits on the file's record, not on the task, yet the task inside loses all three
    // buttons.
    Record(readOnlyFile).writable = false;
    CTask* readOnly = AddTask(readOnlyFile, L"locked");
    // Comes after the last added task and before the first lookup by reference. The edit test
    // below does the same for each task it adds.
    doc_->ResetTaskCache();
    // The three flags are the expected enabled states. A started task loses only Begin, while an
    // ended or stopped one loses all three, as do a folder, a binned task and one in a read-only
    // file. An item without a task id keeps all of them on.
    struct Case {
        const char* name;
        ReminderItem item;
        bool begin, end, stop;
    } cases[] = {
        {"no task id", ReminderItem(), true, true, true},
        {"open task", ItemOf(task_), true, true, true},
        {"started", ItemOf(started), false, true, true},
        {"ended", ItemOf(ended), false, false, false},
        {"stopped", ItemOf(stopped), false, false, false},
        {"folder", ItemOf(folder), false, false, false},
        {"in the recycle bin", ItemOf(binned), false, false, false},
        {"read-only", ItemOf(readOnly), false, false, false},
    };
    for (const Case& c : cases) {
        const reminder::StateButtons b = reminder::ButtonStates(*doc_, c.item);
        EXPECT_EQ(b.begin, c.begin) << c.name;
        EXPECT_EQ(b.end, c.end) << c.name;
        EXPECT_EQ(b.stop, c.stop) << c.name;
    }
}

TEST_F(ReminderWindowRulesTest, EditSetsTodayAsOneStepAndLeavesNoSelection)
{
    struct Case {
        reminder::StateEdit edit;
        // A pointer to member lets one loop check the field that belongs to each edit.
        DateValue CTask::*field;
    } cases[] = {
        {reminder::StateEdit::Begin, &CTask::begin_act},
        {reminder::StateEdit::End, &CTask::end_act},
        {reminder::StateEdit::Stop, &CTask::stop},
    };
    for (const Case& c : cases) {
        CTask* task = AddTask(file_, L"t");
        doc_->ResetTaskCache();
        // Another task is selected first; otherwise the empty selection checked below would prove
        // nothing.
        doc_->SelectTask(task_);
        // Cleared after the selection and the setup, so the count of two covers the edit alone.
        target_.sent.clear();
        // Only the address matters: it must come back as the sender in the notice.
        const int sender = 0;
        ASSERT_TRUE(reminder::ApplyStateEdit(*doc_, ItemOf(task), c.edit, &sender));
        EXPECT_EQ(task->*c.field, DateValue::FromDate(2024, 5, 10)) << static_cast<int>(c.edit);
        EXPECT_TRUE(doc_->selection.empty());
        // Expects the task notice first and the selection message second. The ASSERT stops the
        // test before the entries are indexed.
        ASSERT_EQ(target_.sent.size(), 2u);
        EXPECT_EQ(target_.sent[0].message, RecordingTarget::kNotice);
        EXPECT_EQ(target_.sent[0].lParam, static_cast<intptr_t>(DocChangeKind::Tasks));
        EXPECT_EQ(target_.sent[0].wParam, reinterpret_cast<uintptr_t>(&sender));
        EXPECT_EQ(target_.sent[1].message, UM_SELECTION_CHANGED);
        // One undo step takes it back.
        doc_->Undo();
        CTask* back = doc_->FindTask(ItemOf(task).ref);
        // The undone step holds only the date. The task itself must still be in the document, with
        // the field unset again.
        ASSERT_NE(back, nullptr);
        EXPECT_FALSE(IsDateSet(back->*c.field));
    }
}

TEST_F(ReminderWindowRulesTest, RightsAreCheckedAgainWhenTheEditIsApplied)
{
    // Made once, while the edit is still allowed, and used again after each change, so a refusal
    // can come only from the document's present state.
    const ReminderItem item = ItemOf(task_);
    ASSERT_TRUE(reminder::ButtonStates(*doc_, item).end);
    // The task ended while the window was open.
    task_->stop = DateValue::FromDate(2024, 5, 9);
    EXPECT_FALSE(reminder::ApplyStateEdit(*doc_, item, reminder::StateEdit::End, nullptr));
    EXPECT_FALSE(IsDateSet(task_->end_act));
    // Its file became read-only.
    task_->stop = DateValue::Null();
    // The stop date is cleared just above, which leaves the read-only file as the sole reason to
    // refuse.
    Record(file_).writable = false;
    EXPECT_FALSE(reminder::ApplyStateEdit(*doc_, item, reminder::StateEdit::Begin, nullptr));
    EXPECT_FALSE(IsDateSet(task_->begin_act));
    // It is gone.
    ReminderItem gone = item;
    gone.ref.task_id = NewRandomGuid();
    // Writable again, so that only the unknown id can cause the refusal.
    Record(file_).writable = true;
    EXPECT_FALSE(reminder::ApplyStateEdit(*doc_, gone, reminder::StateEdit::Stop, nullptr));
    // None of the three refused edits may send a notice or a message.
    EXPECT_TRUE(target_.sent.empty());
}
