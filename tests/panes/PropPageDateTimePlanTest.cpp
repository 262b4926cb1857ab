// The plan dates page: check boxes and calendars as single steps, the typed
// length and reminder applied on Enter or when the field is left, the
// refusal of a length outside ten years with the beep.
#include "panes/PropPageDateTimePlan.h"

#include "panes/PaneMessages.h"
#include "tests/panes/PageTestSupport.h"

#include "foundation/settings/Profile.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLineEdit>

#include <gtest/gtest.h>

using panestest::Day;
using panestest::TaskPageTest;

namespace {

// Exercises the plan page, where begin, end and length describe one range and setting one may
// replace another. Check boxes and calendars act at once, while typed text waits for Enter or for
// the focus to leave the field. The tests compare the task, the widgets and the number of undo
// steps after each action. Refused input has to leave the task and the undo list as they were.
class PropPageDateTimePlanTest : public TaskPageTest {
protected:
    QCheckBox* Check(int id) { return page_->findChild<QCheckBox*>(QStringLiteral("check%1").arg(id)); }
    QLineEdit* Edit(int id) { return page_->findChild<QLineEdit*>(QStringLiteral("edit%1").arg(id)); }
    QCalendarWidget* Calendar(int id) { return page_->findChild<QCalendarWidget*>(QStringLiteral("calendar%1").arg(id)); }
    // The shown message alone loads the widgets, so the task has to be filled before this call.
    // Calling it again builds the new page before the old one is destroyed.
    void Open(CTask* task)
    {
        Select(task);
        page_ = std::make_unique<CPropPageDateTimePlan>(doc_.get());
        page_->OnAppMessage(UM_PAGE_SHOWN, 1, 0);
        ShowPage(*page_);
    }
    // Types the text over the field's text and presses Enter in it.
    void TypeAndEnter(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        // Selecting everything makes the first typed character replace the old text instead of
        // adding to it.
        edit->selectAll();
        TypeText(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    std::unique_ptr<CPropPageDateTimePlan> page_;
};

} // namespace

TEST_F(PropPageDateTimePlanTest, EndCheckOnABeginAndLengthTakesTheRangeEndAndDropsTheLength)
{
    task_->begin = Day(2024, 5, 6);
    task_->len = DateSpan{3.0, DateValue::valid};
    Open(task_);
    EXPECT_TRUE(Check(1038)->isChecked());
    EXPECT_FALSE(Check(1039)->isChecked());
    EXPECT_TRUE(Check(1007)->isChecked());
    EXPECT_EQ(Edit(1009)->text(), QStringLiteral("3"));
    Click(Check(1039));
    // The range counts its first day: 6 May with a length of 3 covers the 6th, 7th and 8th, so the
    // end is 8 May.
    EXPECT_EQ(task_->end, Day(2024, 5, 8));
    EXPECT_FALSE(task_->len.IsValid()) << "begin and end: the length goes";
    EXPECT_FALSE(Check(1007)->isChecked());
    EXPECT_FALSE(Edit(1009)->isEnabled());
    EXPECT_EQ(UndoSteps(), 1u);
}

TEST_F(PropPageDateTimePlanTest, BeginCheckOnAnEmptyPlanIsTodayForBothEnds)
{
    Open(task_);
    Click(Check(1038));
    EXPECT_EQ(task_->begin, DateValue::Today());
    EXPECT_EQ(task_->end, DateValue::Today()) << "the document ends the plan the same day";
    EXPECT_TRUE(Check(1039)->isChecked());
}

TEST_F(PropPageDateTimePlanTest, LengthCheckCountsTheWorkingDaysAndDropsTheEnd)
{
    task_->begin = Day(2024, 5, 6);
    task_->end = Day(2024, 5, 10);
    Open(task_);
    Click(Check(1007));
    EXPECT_TRUE(task_->len.IsValid());
    // Monday 6 May to Friday 10 May, both included, gives 5.
    EXPECT_EQ(task_->len.days, 5.0);
    EXPECT_FALSE(IsDateSet(task_->end));
    EXPECT_EQ(Edit(1009)->text(), QStringLiteral("5"));
}

TEST_F(PropPageDateTimePlanTest, CalendarEndBeforeTheBeginMakesAOneDayPlan)
{
    task_->begin = Day(2024, 5, 6);
    task_->end = Day(2024, 5, 10);
    Open(task_);
    // The 2nd lies before the begin on the 6th, so the begin moves to it as well, and both changes
    // share one undo step.
    emit Calendar(1041)->clicked(QDate(2024, 5, 2));
    EXPECT_EQ(task_->end, Day(2024, 5, 2));
    EXPECT_EQ(task_->begin, Day(2024, 5, 2)) << "a plan never ends before it begins";
    EXPECT_EQ(UndoSteps(), 1u);
}

TEST_F(PropPageDateTimePlanTest, TypedLengthsAreAppliedOnEnterOrRefusedWithTheBeep)
{
    task_->begin = Day(2024, 5, 6);
    task_->len = DateSpan{2.0, DateValue::valid};
    Open(task_);
    struct Case {
        QString typed;
        double stored;
        QString shown;
        int beeps;
    };
    // The order of the rows matters. The limit of 3650 is itself accepted, and the two refused
    // rows expect the 3650 stored by the row before them, while the field falls back to 0.
    // Full-width digits are read like ASCII ones.
    const Case cases[] = {
        {QStringLiteral("１２"), 12.0, QStringLiteral("12"), 0},
        {QStringLiteral("1.5"), 1.5, QStringLiteral("1.5"), 0},
        {QStringLiteral("3650"), 3650.0, QStringLiteral("3650"), 0},
        {QStringLiteral("3650.5"), 3650.0, QStringLiteral("0"), 1},
        {QStringLiteral("-1"), 3650.0, QStringLiteral("0"), 1},
    };
    for (const Case& c : cases) {
        // Steps and beeps add up over the rows, so each row is measured against the counts before
        // it.
        const size_t steps = UndoSteps();
        const int beeps = host_.beeps;
        TypeAndEnter(Edit(1009), c.typed);
        EXPECT_EQ(task_->len.days, c.stored) << c.typed.toStdString();
        EXPECT_EQ(Edit(1009)->text(), c.shown) << c.typed.toStdString();
        EXPECT_EQ(host_.beeps - beeps, c.beeps) << c.typed.toStdString();
        EXPECT_EQ(UndoSteps() - steps, c.beeps == 0 ? 1u : 0u) << c.typed.toStdString();
    }
    const size_t steps = UndoSteps();
    QTest::keyClick(Edit(1009), Qt::Key_Escape);
    EXPECT_EQ(UndoSteps(), steps) << "Escape does nothing";
}

TEST_F(PropPageDateTimePlanTest, LeavingAChangedReminderAppliesItAndAnUnreadableOneSwitchesItOff)
{
    host_.timer_resets.clear();
    // Supplies the hour a reminder gets when it is switched on, here 5:00, so it has to be set
    // before the click.
    GetVornApp()->GetProfile().SetString(L"Calendar", L"TimeOfst", L"5");
    Open(task_);
    EXPECT_FALSE(Edit(1014)->isEnabled());
    Click(Check(1008));
    EXPECT_TRUE(task_->reminder.on);
    EXPECT_EQ(task_->reminder.hour, 5);
    EXPECT_EQ(Edit(1014)->text(), QStringLiteral("5:00"));
    EXPECT_TRUE(Edit(1014)->isEnabled());

    Edit(1014)->setFocus();
    Edit(1014)->selectAll();
    // Full-width digits around an ASCII colon, read as 7:30.
    TypeText(Edit(1014), QStringLiteral("７:３０"));
    EXPECT_EQ(task_->reminder.hour, 5) << "not before the field is left";
    // Moves the focus without toggling the box. Leaving the field is what applies the text, and
    // processEvents lets any queued work finish before the checks.
    Check(1038)->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(task_->reminder.hour, 7);
    EXPECT_EQ(task_->reminder.minute, 30);
    // One step for switching the reminder on and one for the typed time.
    EXPECT_EQ(UndoSteps(), 2u);

    TypeAndEnter(Edit(1014), QStringLiteral("x"));
    EXPECT_FALSE(task_->reminder.on) << "an unreadable time switches the reminder off";
    EXPECT_FALSE(Check(1008)->isChecked());
}

TEST_F(PropPageDateTimePlanTest, ReadOnlyTaskShowsNothingAndTakesNothing)
{
    task_->begin = Day(2024, 5, 6);
    task_->len = DateSpan{2.0, DateValue::valid};
    // Set before the page opens, so the boxes stay off although the task holds a begin and a
    // length.
    Record(file_).writable = false;
    Open(task_);
    for (int id : {1007, 1038, 1039, 1008}) {
        EXPECT_FALSE(Check(id)->isEnabled()) << id;
        EXPECT_FALSE(Check(id)->isChecked()) << id;
    }
    EXPECT_FALSE(Edit(1014)->isEnabled());
    // Applying the fields directly must change nothing, just as the click and the calendar signal
    // below must not.
    page_->ApplyEdits();
    Check(1038)->setEnabled(true);
    Click(Check(1038));
    emit Calendar(1040)->clicked(QDate(2024, 5, 1));
    EXPECT_EQ(UndoSteps(), 0u);
    EXPECT_EQ(task_->begin, Day(2024, 5, 6));
}

TEST_F(PropPageDateTimePlanTest, EstimateFillsTheLengthWithoutChangingTheTask)
{
    task_->len = DateSpan{2.0, DateValue::valid};
    Open(task_);
    // The three estimates are 1, 4 and 13: 1 + 4*4 + 13 = 30, and 30 / 6 = 5. The result appears
    // in the length field while the task keeps its 2 days, because no Enter or focus change has
    // applied it.
    Edit(1010)->setText(QStringLiteral("1"));
    Edit(1011)->setText(QStringLiteral("4"));
    Edit(1012)->setText(QStringLiteral("13"));
    EXPECT_EQ(Edit(1009)->text(), QStringLiteral("5")) << "(1 + 16 + 13) / 6";
    EXPECT_EQ(task_->len.days, 2.0);
    EXPECT_EQ(Edit(1013)->text(), QStringLiteral("(a+4*m+b)/6"));
}
