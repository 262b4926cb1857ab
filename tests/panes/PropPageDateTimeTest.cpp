// The date and time page: check boxes as single steps, pickers and fields
// applied when left or on Enter in the document's note-on-set mode, the
// time of day a picker keeps, the refused length.
#include "panes/PropPageDateTime.h"

#include "panes/PaneMessages.h"
#include "tests/panes/PageTestSupport.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>

#include <gtest/gtest.h>

using panestest::Day;
using panestest::TaskPageTest;

namespace {

// Checks the page that holds plan dates, actual dates, stop, length and reminder together. A check
// box writes at once; a picker or text field writes when it is left or on Enter, and then only if
// the user changed it. The tests follow each value from the widget into the task and back through
// the reload, and count undo steps to show that one action is one step. After a commit or a
// refusal the document's auto_note must be off again.
class PropPageDateTimeTest : public TaskPageTest {
protected:
    QCheckBox* Check(int id) { return page_->findChild<QCheckBox*>(QStringLiteral("check%1").arg(id)); }
    // Text fields and date pickers share the "field" name prefix, so the requested type decides
    // the match. Asking for a picker's id here returns null.
    QLineEdit* Edit(int id) { return page_->findChild<QLineEdit*>(QStringLiteral("field%1").arg(id)); }
    QDateEdit* Picker(int id) { return page_->findChild<QDateEdit*>(QStringLiteral("field%1").arg(id)); }
    void Open(CTask* task)
    {
        Select(task);
        page_ = std::make_unique<CPropPageDateTime>(doc_.get());
        page_->OnAppMessage(UM_PAGE_SHOWN, 1, 0);
        ShowPage(*page_);
    }
    // The user picks a date in the picker and tabs away to the next check box.
    void PickAndLeave(QDateEdit* picker, const QDate& date, QWidget* next)
    {
        // The picker needs the focus first, because the date is applied when the focus leaves it.
        // The next widget has to be enabled, as a disabled one does not take the focus.
        picker->setFocus();
        picker->setDate(date);
        next->setFocus();
        QApplication::processEvents();
    }
    std::unique_ptr<CPropPageDateTime> page_;
};

} // namespace

TEST_F(PropPageDateTimeTest, LoadsEveryValueAndItsCheck)
{
    task_->begin = Day(2024, 5, 6);
    task_->len = DateSpan{1.5, DateValue::valid};
    task_->begin_act = Day(2024, 5, 7);
    // Hours are shown without padding and minutes with two digits, so 9 and 5 read "9:05".
    task_->reminder = ReminderTime{true, 9, 5};
    Open(task_);
    EXPECT_TRUE(Check(1008)->isChecked());
    EXPECT_EQ(Edit(1364)->text(), QStringLiteral("9:05"));
    EXPECT_TRUE(Check(1038)->isChecked());
    EXPECT_EQ(Picker(1356)->date(), QDate(2024, 5, 6));
    // A plan given by begin and length has no end of its own, so the end box is off and its picker
    // disabled.
    EXPECT_FALSE(Check(1039)->isChecked());
    EXPECT_FALSE(Picker(1357)->isEnabled());
    EXPECT_TRUE(Check(1007)->isChecked());
    EXPECT_EQ(Edit(1358)->text(), QStringLiteral("1.5"));
    EXPECT_TRUE(Check(1040)->isChecked());
    EXPECT_FALSE(Check(1041)->isChecked());
    EXPECT_FALSE(Check(1043)->isChecked());
}

TEST_F(PropPageDateTimeTest, PickedDateIsAppliedOnceWhenLeftAndKeepsTheTimeOfDay)
{
    task_->begin = Day(2024, 5, 6) + 0.375; // 09:00
    task_->end = Day(2024, 5, 9) + 0.75;    // 18:00
    Open(task_);
    // The picker supplies a day without a time. The page joins it to the stored fraction: 7 May
    // plus 0.375 is 09:00 on the 7th.
    PickAndLeave(Picker(1356), QDate(2024, 5, 7), Check(1039));
    EXPECT_EQ(task_->begin, Day(2024, 5, 7) + 0.375) << "the picker keeps 09:00";
    EXPECT_EQ(task_->end, Day(2024, 5, 9) + 0.75) << "the other end is untouched";
    EXPECT_EQ(UndoSteps(), 1u);
    EXPECT_FALSE(doc_->auto_note) << "the commit ends the note-on-set mode";

    // Enter without a change commits nothing.
    QTest::keyClick(Check(1039), Qt::Key_Return);
    EXPECT_EQ(UndoSteps(), 1u);
    // A single broadcast for the whole test confirms that the Enter added none.
    EXPECT_EQ(main_.Kinds(), std::vector<DocChangeKind>{DocChangeKind::Tasks});
}

// The page shows a reminder the task no longer holds (changed where the page
// did not hear it); a stop picked and left writes the stop alone: a field the
// user did not change never takes the task back to what it showed.
TEST_F(PropPageDateTimeTest, OnlyTheFieldTheUserChangedIsWritten)
{
    task_->reminder = ReminderTime{true, 9, 0};
    task_->stop = Day(2024, 5, 10);
    Open(task_);
    ASSERT_EQ(Edit(1364)->text(), QStringLiteral("9:00"));
    // Written straight to the task without a message, so the page goes on showing 9:00. If leaving
    // the picker wrote all fields, this 10:30 would be lost.
    task_->reminder = ReminderTime{true, 10, 30};
    PickAndLeave(Picker(1363), QDate(2024, 5, 12), Check(1008));
    EXPECT_EQ(task_->stop, Day(2024, 5, 12));
    EXPECT_EQ(task_->reminder.hour, 10);
    EXPECT_EQ(task_->reminder.minute, 30);
    EXPECT_EQ(UndoSteps(), 1u);
}

TEST_F(PropPageDateTimeTest, PlanEndBeforeTheBeginMakesAOneDayPlan)
{
    task_->begin = Day(2024, 5, 6);
    task_->end = Day(2024, 5, 9);
    Open(task_);
    PickAndLeave(Picker(1357), QDate(2024, 5, 2), Check(1043));
    EXPECT_EQ(task_->end, Day(2024, 5, 2));
    EXPECT_EQ(task_->begin, Day(2024, 5, 2));
    // The begin picker was not touched by the user, so its new date can only come from a reload
    // after the commit.
    EXPECT_EQ(Picker(1356)->date(), QDate(2024, 5, 2)) << "reloaded";
}

TEST_F(PropPageDateTimeTest, ActualDatesFollowTheStopRules)
{
    Open(task_);
    Click(Check(1040));
    EXPECT_EQ(task_->begin_act, DateValue::Today());
    Click(Check(1043));
    EXPECT_EQ(task_->stop, DateValue::Today());
    // A stop before the begin pulls the begin back to it.
    PickAndLeave(Picker(1363), QDate(2024, 5, 1), Check(1008));
    EXPECT_EQ(task_->stop, Day(2024, 5, 1));
    EXPECT_EQ(task_->begin_act, Day(2024, 5, 1));
    // The box is checked from the first click, so this one clears the actual begin.
    Click(Check(1040));
    EXPECT_TRUE(task_->begin_act.IsNull());
    // Two boxes switched on, one stop picked and one box switched off. The begin pulled back with
    // the stop adds no step of its own.
    EXPECT_EQ(UndoSteps(), 4u);
}

TEST_F(PropPageDateTimeTest, LengthAndReminderChecks)
{
    GetVornApp()->GetProfile().SetString(L"Calendar", L"TimeOfst", L"6");
    task_->begin = Day(2024, 5, 6);
    task_->end = Day(2024, 5, 8);
    Open(task_);
    Click(Check(1007));
    // 6, 7 and 8 May make 3 days, and the length takes the place of the end.
    EXPECT_EQ(task_->len.days, 3.0);
    EXPECT_FALSE(IsDateSet(task_->end));
    Click(Check(1008));
    EXPECT_EQ(Edit(1364)->text(), QStringLiteral("6:00"));
    // The first click below switches the reminder off and the second switches it on again. The
    // hour is read at that moment, not when the page opened, and 0 counts as a real hour:
    // midnight.
    GetVornApp()->GetProfile().SetString(L"Calendar", L"TimeOfst", L"0");
    Click(Check(1008));
    Click(Check(1008));
    EXPECT_EQ(Edit(1364)->text(), QStringLiteral("0:00"));
}

TEST_F(PropPageDateTimeTest, TooLongLengthBeepsAndShowsZero)
{
    task_->begin = Day(2024, 5, 6);
    task_->len = DateSpan{2.0, DateValue::valid};
    Open(task_);
    Edit(1358)->setFocus();
    Edit(1358)->selectAll();
    // 4000 days exceeds ten years. The field drops to 0, but the task keeps its 2 days and no step
    // is recorded.
    TypeText(Edit(1358), QStringLiteral("4000"));
    QTest::keyClick(Edit(1358), Qt::Key_Return);
    EXPECT_EQ(host_.beeps, 1);
    EXPECT_EQ(Edit(1358)->text(), QStringLiteral("0"));
    EXPECT_EQ(task_->len.days, 2.0);
    EXPECT_EQ(UndoSteps(), 0u);
    EXPECT_FALSE(doc_->auto_note);
}

TEST_F(PropPageDateTimeTest, FolderAndReadOnlyTaskTakeNothing)
{
    struct Case {
        const char* name;
        bool readOnly;
        CTask* task;
    };
    const Case cases[] = {{"folder", false, nullptr}, {"read-only", true, nullptr}};
    for (const Case& c : cases) {
        Record(file_).writable = !c.readOnly;
        CTask* task = c.readOnly ? task_ : folder_;
        // Gives the task a date, so an unchecked begin box shows that the page hides the value
        // rather than that there is none.
        task->begin = Day(2024, 5, 6);
        Open(task);
        for (int id : {1008, 1038, 1039, 1007, 1040, 1041, 1043}) {
            EXPECT_FALSE(Check(id)->isEnabled()) << c.name << id;
            EXPECT_FALSE(Check(id)->isChecked()) << c.name << id;
        }
        // Enabled by hand because a disabled box ignores clicks; the refusal has to come from the
        // page or the document.
        Check(1043)->setEnabled(true);
        Click(Check(1043));
        page_->ApplyChanges();
        EXPECT_EQ(UndoSteps(), 0u) << c.name;
        EXPECT_TRUE(task->stop.IsNull()) << c.name;
        EXPECT_FALSE(doc_->auto_note) << c.name;
    }
}
