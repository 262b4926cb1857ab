/*
 * Tests the document's setters for a task's planned and actual dates, length, stop, check and
 * reminder. Most tests are tables: a case gives the dates before, one edit and the dates after,
 * and Run writes the first straight into the task, calls the setter and compares the outcome as a
 * short text such as "b10 e12 l- ba- ea- s-". The setters keep related dates consistent, so one
 * edit can move or clear others. The remaining tests cover which task is edited, who may edit it,
 * and how several edits become one undo step.
 */
#include "tests/document/DocumentTestSupport.h"

#include <functional>
#include <string>

namespace {

// Days of May 2024; 0 stands for null.
DateValue Day(int day) { return day ? DateValue::FromDate(2024, 5, day) : DateValue::Null(); }
// Zero or less leaves the span without a valid status, which the length setter takes as clearing
// the length.
DateSpan Len(double days)
{
    DateSpan span;
    if (days > 0) {
        span.days = days;
        span.status = DateValue::valid;
    }
    return span;
}

// The dates of a task: day of month or "-" when not set.
struct Dates {
    // Zero means not set, so a case names only the dates that matter and leaves the others null.
    int begin = 0;
    int end = 0;
    int len = 0;
    int beginAct = 0;
    int endAct = 0;
    int stop = 0;
};

// Only the day of the month is shown, which is enough because Day makes dates in a single month.
std::string Show(const DateValue& date)
{
    if (!IsDateSet(date))
        return "-";
    return std::to_string(date.GetDay());
}

// This text and the one built from Dates below must have the same layout, because Run compares
// them as strings. The length is cut to whole days.
std::string Show(const CTask& task)
{
    return "b" + Show(task.begin) + " e" + Show(task.end) + " l" +
           (task.len.IsValid() ? std::to_string(static_cast<int>(task.len.days)) : std::string("-")) + " ba" +
           Show(task.begin_act) + " ea" + Show(task.end_act) + " s" + Show(task.stop);
}

std::string Show(const Dates& d)
{
    auto day = [](int n) { return n ? std::to_string(n) : std::string("-"); };
    return "b" + day(d.begin) + " e" + day(d.end) + " l" + day(d.len) + " ba" + day(d.beginAct) + " ea" +
           day(d.endAct) + " s" + day(d.stop);
}

// Writes all six values directly, so no rule of the setters runs, and whatever the case leaves out
// becomes null. An empty Dates therefore wipes the task's dates.
void Apply(CTask& task, const Dates& d)
{
    task.begin = Day(d.begin);
    task.end = Day(d.end);
    task.len = Len(d.len);
    task.begin_act = Day(d.beginAct);
    task.end_act = Day(d.endAct);
    task.stop = Day(d.stop);
}

class VornDocEditsTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        file_ = AddFile(L"A", L"/tmp/a.xhc5");
        folder_ = AddTask(file_, L"folder", true);
        task_ = AddTask(folder_, L"task");
        other_ = AddTask(folder_, L"other");
        bin_ = AddRecycler();
    }

    struct Case {
        const char* what;
        Dates before;
        // Returns the setter's own result, which Run expects to be true even where the dates stay
        // as they were.
        std::function<bool(CVornDoc&, CTask*)> edit;
        Dates after;
    };

    // All cases share one task; that works because Apply replaces every date before each edit.
    void Run(const Case* cases, size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            const Case& c = cases[i];
            Apply(*task_, c.before);
            // Cleared after the dates are written, so a set flag afterwards can only come from the
            // edit.
            task_->dirty = false;
            EXPECT_TRUE(c.edit(*doc_, task_)) << c.what;
            EXPECT_EQ(Show(*task_), Show(c.after)) << c.what;
            // The flag is demanded only where the dates differ. That it stays clear when nothing
            // changes is checked separately for the pen.
            if (Show(c.before) != Show(c.after)) {
                EXPECT_TRUE(task_->dirty) << c.what;
            }
        }
    }

    CTask* file_ = nullptr;
    CTask* folder_ = nullptr;
    CTask* task_ = nullptr;
    CTask* other_ = nullptr;
    CTask* bin_ = nullptr;
};

// These helpers bind a day to a setter so that a case can carry the edit as a value. Day 0 becomes
// a null date, so Begin(0) means clearing the begin.
auto Plan(int day)
{
    return [day](CVornDoc& doc, CTask* task) { return doc.SetTaskPlan(Day(day), task); };
}
auto Begin(int day)
{
    return [day](CVornDoc& doc, CTask* task) { return doc.SetTaskBegin(Day(day), task); };
}
auto End(int day)
{
    return [day](CVornDoc& doc, CTask* task) { return doc.SetTaskEnd(Day(day), task); };
}
auto Length(int days)
{
    return [days](CVornDoc& doc, CTask* task) { return doc.SetTaskLen(Len(days), task); };
}
// With the toggle the day is used only if the date is not set yet; on a date already set the call
// clears it and ignores the day.
auto BeginAct(int day, bool toggle = false)
{
    return [day, toggle](CVornDoc& doc, CTask* task) { return doc.SetTaskBeginAct(Day(day), toggle, task); };
}
auto EndAct(int day, bool toggle = false)
{
    return [day, toggle](CVornDoc& doc, CTask* task) { return doc.SetTaskEndAct(Day(day), toggle, task); };
}
auto Stop(int day, bool toggle = false)
{
    return [day, toggle](CVornDoc& doc, CTask* task) { return doc.SetTaskStop(Day(day), toggle, task); };
}

// Without a length, a click on the begin or the end removes the plan, a click before the begin
// moves the begin, and any other click moves the end: for a plan from 10 to 12, day 11 gives 10 to
// 11 and day 15 gives 10 to 15. With a length, the pen only moves or clears the begin, and the
// length stays.
TEST_F(VornDocEditsTest, ThePenOnTheChart)
{
    const Case cases[] = {
        {"no plan: one day on the clicked day", {}, Plan(10), {.begin = 10, .end = 10}},
        {"the begin again clears the plan", {.begin = 10, .end = 10}, Plan(10), {}},
        {"the end again clears the plan", {.begin = 10, .end = 12}, Plan(12), {}},
        {"a later day extends the end", {.begin = 10, .end = 12}, Plan(15), {.begin = 10, .end = 15}},
        {"a day inside moves the end", {.begin = 10, .end = 12}, Plan(11), {.begin = 10, .end = 11}},
        {"an earlier day moves the begin", {.begin = 10, .end = 12}, Plan(8), {.begin = 8, .end = 12}},
        {"only an end and another day: nothing", {.end = 12}, Plan(9), {.end = 12}},
        {"with a length the begin moves", {.begin = 10, .len = 3}, Plan(12), {.begin = 12, .len = 3}},
        {"with a length the begin again clears it", {.begin = 10, .len = 3}, Plan(10), {.len = 3}},
        {"with a length the end is not touched", {.end = 20, .len = 3}, Plan(9), {.begin = 9, .end = 20, .len = 3}},
    };
    Run(cases, std::size(cases));
}

TEST_F(VornDocEditsTest, APenClickThatChangesNothingLeavesTheTaskUnmarked)
{
    Apply(*task_, {.end = 12});
    task_->dirty = false;
    // The result is true although no date changed, so a caller cannot use it to learn whether the
    // task was modified; the dirty flag tells that.
    EXPECT_TRUE(doc_->SetTaskPlan(Day(9), task_));
    EXPECT_FALSE(task_->dirty);
}

// A begin never stays behind the end. Moving it from 10 to 14 past an end on 12 does not shift the
// plan to 14 to 16 but shrinks it to the single day 14. Clearing the begin takes the end with it
// unless a length is there to go with the end.
TEST_F(VornDocEditsTest, TheBeginOfThePlan)
{
    const Case cases[] = {
        {"alone: a plan of one day", {}, Begin(10), {.begin = 10, .end = 10}},
        {"after the end moves the end along", {.begin = 10, .end = 12}, Begin(14), {.begin = 14, .end = 14}},
        {"inside the plan", {.begin = 10, .end = 12}, Begin(11), {.begin = 11, .end = 12}},
        {"cleared without a length clears the end", {.begin = 10, .end = 12}, Begin(0), {}},
        {"cleared with a length keeps the end", {.begin = 10, .end = 12, .len = 3}, Begin(0), {.end = 12, .len = 3}},
        {"with a length and no end", {.begin = 10, .len = 3}, Begin(12), {.begin = 12, .len = 3}},
        {"begin and end define the plan: the length goes",
         {.end = 12, .len = 3},
         Begin(10),
         {.begin = 10, .end = 12}},
        // Both rules hold: the length goes, then the end follows the begin.
        {"after the end with a length", {.end = 8, .len = 3}, Begin(10), {.begin = 10, .end = 10}},
    };
    Run(cases, std::size(cases));
}

// The mirror image of the begin: an end on 8 before a begin on 10 gives the single day 8. With a
// length and no begin the end is stored alone, because the length stands in for the missing date.
TEST_F(VornDocEditsTest, TheEndOfThePlan)
{
    const Case cases[] = {
        {"alone: the begin takes the same day", {}, End(10), {.begin = 10, .end = 10}},
        {"before the begin moves the begin along", {.begin = 10, .end = 12}, End(8), {.begin = 8, .end = 8}},
        {"cleared without a length clears the begin", {.begin = 10, .end = 12}, End(0), {}},
        {"with a begin and a length: the length goes", {.begin = 10, .len = 3}, End(14), {.begin = 10, .end = 14}},
        {"with a length and no begin", {.len = 3}, End(14), {.end = 14, .len = 3}},
        // Both rules hold: the length goes, then the begin follows the end.
        {"before the begin with a length", {.begin = 10, .len = 3}, End(8), {.begin = 8, .end = 8}},
    };
    Run(cases, std::size(cases));
}

// A plan is described by two of begin, end and length. A new length next to both dates therefore
// drops the end, and clearing the length drops a date that would be left alone. A length without
// dates is still accepted.
TEST_F(VornDocEditsTest, TheLengthOfThePlan)
{
    const Case cases[] = {
        {"with begin and end: the end goes", {.begin = 10, .end = 12}, Length(3), {.begin = 10, .len = 3}},
        {"cleared with only a begin clears the begin", {.begin = 10, .len = 3}, Length(0), {}},
        {"cleared with only an end clears the end", {.end = 12, .len = 3}, Length(0), {}},
        {"cleared with begin and end: nothing more", {.begin = 10, .end = 12}, Length(0), {.begin = 10, .end = 12}},
        {"alone", {}, Length(3), {.len = 3}},
    };
    Run(cases, std::size(cases));
}

// A start never lies after the finish: the date set last wins and drags the other along, and a
// finish without a start sets both to the same day. A stop on 10 pulls a start on 12 back to 10
// and pushes a finish on 8 forward to 10. Setting a start clears an existing stop, while setting a
// finish leaves it. The toggles differ in reach: on a started task it clears start and finish, on
// a finished one only the finish.
TEST_F(VornDocEditsTest, TheActualDates)
{
    const Case cases[] = {
        {"start", {}, BeginAct(10), {.beginAct = 10}},
        {"the toggle on a started task clears both",
         {.beginAct = 10, .endAct = 12},
         BeginAct(11, true),
         {}},
        {"the toggle on a task not started sets the date", {}, BeginAct(11, true), {.beginAct = 11}},
        {"starting a stopped task clears the stop", {.stop = 9}, BeginAct(8), {.beginAct = 8}},
        {"a start after the end moves the end", {.beginAct = 10, .endAct = 12}, BeginAct(14), {.beginAct = 14, .endAct = 14}},
        {"a start cleared clears the end", {.beginAct = 10, .endAct = 12}, BeginAct(0), {}},
        {"finish", {.beginAct = 10}, EndAct(12), {.beginAct = 10, .endAct = 12}},
        {"a finish before the start moves the start", {.beginAct = 10}, EndAct(8), {.beginAct = 8, .endAct = 8}},
        {"a finish without a start starts on the same day", {}, EndAct(12), {.beginAct = 12, .endAct = 12}},
        {"the toggle on a finished task clears the finish",
         {.beginAct = 10, .endAct = 12},
         EndAct(13, true),
         {.beginAct = 10}},
        {"a finish leaves the stop alone", {.stop = 9}, EndAct(12), {.beginAct = 12, .endAct = 12, .stop = 9}},
        {"a stop before the start moves the start", {.beginAct = 12}, Stop(10), {.beginAct = 10, .stop = 10}},
        {"a stop after the finish moves the finish",
         {.beginAct = 5, .endAct = 8},
         Stop(10),
         {.beginAct = 5, .endAct = 10, .stop = 10}},
        {"the toggle on a stopped task clears the stop", {.beginAct = 5, .stop = 10}, Stop(11, true), {.beginAct = 5}},
        {"a stop cleared: nothing more", {.beginAct = 5, .endAct = 8, .stop = 10}, Stop(0), {.beginAct = 5, .endAct = 8}},
    };
    Run(cases, std::size(cases));
}

TEST_F(VornDocEditsTest, TheStampStartsFinishesAndClears)
{
    doc_->SelectTask(task_);
    const std::string expected[] = {"b- e- l- ba10 ea- s-", "b- e- l- ba10 ea11 s-", "b- e- l- ba- ea- s-"};
    // Each call moves the selected task one state further: day 10 becomes the start and day 11 the
    // finish. The third call clears both, so its day 12 is not stored anywhere.
    int day = 10;
    for (const std::string& state : expected) {
        EXPECT_TRUE(doc_->StampTaskActual(Day(day++)));
        EXPECT_EQ(Show(*task_), state);
    }
}

TEST_F(VornDocEditsTest, ANullDateKeepsTheValueAndChangesOnlyTheStatus)
{
    task_->begin = Day(10);
    task_->end = Day(12);
    // Clearing a date keeps its number and changes only the status, so code that compares values
    // must check for null first. The end goes null as well, since the task has no length.
    const double value = task_->begin.Value();
    ASSERT_TRUE(doc_->SetTaskBegin(DateValue::Null(), task_));
    EXPECT_TRUE(task_->begin.IsNull());
    EXPECT_EQ(task_->begin.Value(), value);
    EXPECT_TRUE(task_->end.IsNull());
    EXPECT_EQ(task_->end.Value(), Day(12).Value());
}

TEST_F(VornDocEditsTest, CheckAndReminder)
{
    doc_->SelectTask(task_);
    ASSERT_TRUE(doc_->SetTaskCheck(nullptr, true));
    // A null task stands for the selected one. The comparison holds only while both readings of
    // the clock give the same time.
    EXPECT_TRUE(task_->check == DateValue::Now());
    ASSERT_TRUE(doc_->SetTaskCheck(task_, false));
    EXPECT_TRUE(task_->check.IsNull());

    ASSERT_TRUE(doc_->SetTaskReminder(ReminderTime{true, -2, 30}));
    EXPECT_TRUE(task_->reminder.on);
    // A negative hour is stored as given.
    EXPECT_EQ(task_->reminder.hour, -2);
    EXPECT_EQ(task_->reminder.minute, 30);
    // Switching the reminder off discards the time passed in: 9:15 is stored as 0:00.
    ASSERT_TRUE(doc_->SetTaskReminder(ReminderTime{false, 9, 15}));
    EXPECT_FALSE(task_->reminder.on);
    EXPECT_EQ(task_->reminder.hour, 0);
    EXPECT_EQ(task_->reminder.minute, 0);
}

TEST_F(VornDocEditsTest, SettersWorkOnTheFirstSelectedTaskAndNeedOne)
{
    EXPECT_FALSE(doc_->SetTaskBegin(Day(10)));
    EXPECT_FALSE(doc_->SetTaskPlan(Day(10)));
    EXPECT_FALSE(doc_->SetTaskCheck(nullptr, true));
    // The order of selection decides, not the order in the folder, where task_ comes before
    // other_. The setter changes only the first selected task, even with two selected.
    doc_->SelectTask(other_);
    doc_->SelectTask(task_);
    ASSERT_TRUE(doc_->SetTaskBegin(Day(10)));
    EXPECT_EQ(Show(*other_), "b10 e10 l- ba- ea- s-");
    EXPECT_EQ(Show(*task_), "b- e- l- ba- ea- s-");
}

TEST_F(VornDocEditsTest, ReadOnlyTasksAreNeverChanged)
{
    CTask* gone = AddTask(bin_, L"gone");
    const UserNameList me = MakeUsers({L"me"});
    // The host keeps a pointer, so the list must outlive every call that checks rights.
    host_.users = &me;
    struct Rights {
        const char* what;
        // Sets up one reason for refusal and returns the task to try it on, since the bin case
        // needs a different task.
        std::function<CTask*()> arrange;
    };
    const Rights rights[] = {
        {"a read-only file",
         [&] {
             Record(file_).writable = false;
             return task_;
         }},
        {"restricted to others",
         [&] {
             task_->owners = MakeUsers({L"other"}, kOwnerRestrictEdit);
             return task_;
         }},
        {"below a folder restricted to others",
         [&] {
             folder_->owners = MakeUsers({L"other"}, kOwnerRestrictEdit);
             return task_;
         }},
        {"in the bin", [&] { return gone; }},
    };
    const std::function<bool(CTask*)> setters[] = {
        [&](CTask* t) { return doc_->SetTaskCheck(t, true); },
        [&](CTask* t) { return doc_->StampTaskActual(Day(10), t); },
        [&](CTask* t) { return doc_->SetTaskPlan(Day(10), t); },
        [&](CTask* t) { return doc_->SetTaskBegin(Day(10), t); },
        [&](CTask* t) { return doc_->SetTaskEnd(Day(10), t); },
        [&](CTask* t) { return doc_->SetTaskLen(Len(3), t); },
        [&](CTask* t) { return doc_->SetTaskBeginAct(Day(10), false, t); },
        [&](CTask* t) { return doc_->SetTaskEndAct(Day(10), false, t); },
        [&](CTask* t) { return doc_->SetTaskStop(Day(10), false, t); },
        [&](CTask* t) { return doc_->SetTaskReminder(ReminderTime{true, 1, 0}, t); },
    };
    for (const Rights& r : rights) {
        // Undoes what the previous case arranged, so that each refusal rests on a single reason.
        // This has to come before arrange.
        Record(file_).writable = true;
        task_->owners = UserNameList();
        folder_->owners = UserNameList();
        CTask* target = r.arrange();
        for (size_t i = 0; i < std::size(setters); ++i) {
            // With noting on, a setter that took its note before checking the rights would leave a
            // pending change behind, which the last check of the loop would catch.
            doc_->auto_note = true;
            target->dirty = false;
            EXPECT_FALSE(setters[i](target)) << r.what << " setter " << i;
            EXPECT_EQ(Show(*target), "b- e- l- ba- ea- s-") << r.what << " setter " << i;
            EXPECT_TRUE(target->check.IsNull()) << r.what << " setter " << i;
            EXPECT_FALSE(target->reminder.on) << r.what << " setter " << i;
            EXPECT_FALSE(target->dirty) << r.what << " setter " << i;
            EXPECT_TRUE(doc_->pending_change.IsEmpty()) << r.what << " setter " << i;
        }
    }
    // The owner named in the list may edit.
    task_->owners = MakeUsers({L"me"}, kOwnerRestrictEdit);
    // The loop's last round left the file writable and the folder unrestricted, so only the task's
    // own list decides here.
    EXPECT_TRUE(doc_->SetTaskBegin(Day(10), task_));
}

TEST_F(VornDocEditsTest, AutoNoteNotesOnceAndOneCommitIsUndoneInOneStep)
{
    doc_->SelectTask(task_);
    // Without auto_note the caller notes.
    ASSERT_TRUE(doc_->SetTaskBegin(Day(10)));
    EXPECT_TRUE(doc_->pending_change.IsEmpty());
    // Wipes the dates without a setter, so that the state noted later, and restored by the undo,
    // is a task without dates.
    Apply(*task_, {});

    doc_->auto_note = true;
    ASSERT_TRUE(doc_->SetTaskPlan(Day(3)));
    EXPECT_TRUE(doc_->pending_change.IsEmpty()); // the pen never notes
    Apply(*task_, {});
    // The first of the three setters takes the before image and the others find the task already
    // noted, hence one image. The dates go from 10 to 10, to 10 to 12, and then gain the actual
    // start on 11.
    ASSERT_TRUE(doc_->SetTaskBegin(Day(10)));
    ASSERT_TRUE(doc_->SetTaskEnd(Day(12)));
    ASSERT_TRUE(doc_->SetTaskBeginAct(Day(11), false));
    EXPECT_EQ(doc_->pending_change.before_images.size(), 1u);
    ASSERT_TRUE(doc_->CommitTaskChange());
    EXPECT_FALSE(doc_->auto_note);
    EXPECT_EQ(doc_->undo_list.size(), 1u);
    EXPECT_EQ(Show(*task_), "b10 e12 l- ba11 ea- s-");
    // One undo takes back all three edits, because the image holds the task as it was before the
    // first of them.
    doc_->Undo();
    EXPECT_EQ(Show(*task_), "b- e- l- ba- ea- s-");
    doc_->Redo();
    EXPECT_EQ(Show(*task_), "b10 e12 l- ba11 ea- s-");
}

} // namespace
