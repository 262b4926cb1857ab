// The date pages of the property pane in the running program. A value the
// user changed there and did not yet apply (a day typed into a picker, a day
// moved in a picker's calendar pop-up that Escape closed, a reminder typed
// over) belongs to the task it was changed for: a click on another task's
// row or F3 finding another task stores it there once, also after Ctrl+S in
// between, and it never reaches the other task; 元に戻す and やり直し from the
// tool bar store it first as its own step, which they then take back and
// bring back, and with nothing typed they write nothing of the page's; a
// close (終了, Ctrl+W) asks about it. Digits typed into a calendar (a
// picker's pop-up, the plan and actual pages' month calendars) pick no date.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "document/VornDoc.h"
#include "panes/DatePageRules.h"
#include "panes/PropPage.h"
#include "panes/Property.h"
#include "panes/PropertyTabs.h"
#include "shell/frame/MainFrame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QToolBar>

namespace {

class DatePageStoryTest : public frametest::PlanStoryTest {
protected:
    // The dates every task of the story starts with.
    static DateValue Begin() { return DateValue::FromDate(2026, 12, 14); }
    static DateValue End() { return DateValue::FromDate(2026, 12, 18); }
    static DateValue Stop() { return DateValue::FromDate(2026, 12, 20); }

    // The plan with the tasks "Report A" and "Report B" (plan 2026/12/14 to
    // 12/18, stopped 12/20), started with the date pages among the property
    // pane's tabs, "Report A" clicked and the page of `page_bit` shown;
    // with `reminder`, each task has its reminder at 9:00.
    void StartOnPage(int page_bit, bool reminder = false)
    {
        TaskPtr plan = NewPlan();
        for (const wchar_t* name : {L"Report A", L"Report B"}) {
            CTask* task = MakeTask(plan.get(), name);
            task->begin = Begin();
            task->end = End();
            task->stop = Stop();
            if (reminder)
                task->reminder = {true, 9, 0};
        }
        plan->EnsureIdentity();
        ASSERT_NO_FATAL_FAILURE(StartOnWithDatePages(plan));
        a_ = Find(L"Report A");
        b_ = Find(L"Report B");
        ASSERT_NE(a_, nullptr);
        ASSERT_NE(b_, nullptr);
        Click(a_);
        page_ = ShowPropertyPage(page_bit);
        ASSERT_NE(page_, nullptr);
    }

    template <class Field>
    Field* FieldNamed(const char* object_name)
    {
        auto* field = page_->findChild<Field*>(QString::fromLatin1(object_name));
        EXPECT_NE(field, nullptr) << object_name;
        if (field != nullptr) {
            EXPECT_TRUE(field->isVisible() && field->isEnabled()) << object_name;
        }
        return field;
    }

    // The picker's calendar pop-up, opened with a click on its arrow; the
    // focus is in its days.
    QCalendarWidget* OpenPopup(QDateEdit* picker)
    {
        QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, QPoint(picker->width() - 6, picker->height() / 2));
        RunLoop(30);
        auto* calendar = picker->findChild<QCalendarWidget*>();
        EXPECT_NE(calendar, nullptr);
        if (calendar == nullptr)
            return nullptr;
        EXPECT_TRUE(calendar->isVisible()) << "the pop-up opened";
        EXPECT_TRUE(calendar->isAncestorOf(QApplication::focusWidget()));
        return calendar;
    }

    // The day of the picker typed as the user does it: a click into its
    // text, the day's digits.
    void TypeDay(QDateEdit* picker, const QString& day)
    {
        QTest::mouseClick(picker->findChild<QLineEdit*>(), Qt::LeftButton);
        RunLoop(20);
        ASSERT_TRUE(picker->hasFocus());
        picker->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(picker, day);
        RunLoop(20);
    }

    // The box's text typed over as the user does it: a click into it, all
    // of it selected, the keys.
    static void TypeOver(QLineEdit* box, const QString& text)
    {
        QTest::mouseClick(box, Qt::LeftButton);
        RunLoop(20);
        ASSERT_TRUE(box->hasFocus());
        box->selectAll();
        QTest::keyClicks(box, text);
        RunLoop(20);
    }

    static void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
        RunLoop(50);
    }

    // "Report" found once, from "Report A": "Report B" is selected; then
    // "Report A" clicked again, so that F3 goes on to "Report B".
    void FindReportOnce()
    {
        Frame()->GetFindComboBox()->setEditText(QStringLiteral("Report"));
        ASSERT_TRUE(Trigger(frame::kIdEditFind));
        ASSERT_EQ(Doc()->GetSelectedTask(), b_);
        Click(a_);
        ASSERT_EQ(Doc()->GetSelectedTask(), a_);
    }

    // A click on the command's button of the tool bar, as the mouse gives
    // it: the button takes no focus.
    void ClickToolButton(int id)
    {
        Frame()->RefreshCommands();
        QAction* action = Frame()->Action(id);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled()) << id;
        QWidget* button = Frame()->ToolBar()->widgetForAction(action);
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->isVisible()) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        RunLoop(50);
    }

    bool Marked() const { return Frame()->windowTitle().contains(QStringLiteral(" *")); }

    // The task of that name as the plan's file on disk holds it.
    void ReadDiskTask(const std::wstring& name, CTaskFile& file, const CTask*& task)
    {
        ASSERT_TRUE(testsupport::ReadTaskFile(WidePath(plan_), file));
        ASSERT_TRUE(file.root);
        task = FindBelow(file.root.get(), name);
        ASSERT_NE(task, nullptr) << Utf8FromWide(name);
    }

    static std::string Text(const DateValue& date) { return Utf8FromWide(FormatDateText(date)); }
    static std::string Text(const QDate& date) { return date.toString(Qt::ISODate).toStdString(); }

    QWidget* page_ = nullptr;
    CTask* a_ = nullptr;
    CTask* b_ = nullptr;
};

} // namespace

// The calendar of a date field with the focus in its days: one day on with
// the arrow key, then a date typed as digits ("2027/01/05") and Enter. The
// digits are no date the calendar takes; Enter picks the day moved to.
TEST_F(DatePageStoryTest, DigitsTypedIntoACalendarPickNoOtherDay)
{
    struct Case {
        const char* name;
        int page_bit;
        const char* object_name;
        DateValue CTask::*member;
        DateValue (*start)();
    };
    const Case cases[] = {
        {"date page's stop picker, its pop-up", property::kPageDateTime, "field1363", &CTask::stop, &Stop},
        {"plan page's begin calendar", property::kPagePlan, "calendar1040", &CTask::begin, &Begin},
        {"actual page's stop calendar", property::kPageActual, "calendar1042", &CTask::stop, &Stop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartOnPage(c.page_bit));
        QDateEdit* picker = nullptr;
        QCalendarWidget* calendar = nullptr;
        if (c.page_bit == property::kPageDateTime) {
            picker = FieldNamed<QDateEdit>(c.object_name);
            ASSERT_NE(picker, nullptr);
            calendar = OpenPopup(picker);
        } else {
            calendar = FieldNamed<QCalendarWidget>(c.object_name);
            ASSERT_NE(calendar, nullptr);
            calendar->setFocus(Qt::TabFocusReason); // a click would pick a day
            RunLoop(20);
        }
        ASSERT_NE(calendar, nullptr);
        ASSERT_EQ(Text(calendar->selectedDate()), Text(datepage::ToQDate(c.start())));

        ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_Right));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2027/01/05"));
        RunLoop(20);
        ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_Return));

        const DateValue moved = c.start() + 1.0;
        EXPECT_TRUE(a_->*c.member == moved) << Text(a_->*c.member);
        EXPECT_EQ(Text(calendar->selectedDate()), Text(datepage::ToQDate(moved)));
        if (picker != nullptr) {
            EXPECT_FALSE(calendar->isVisible()) << "Enter closed the pop-up";
            EXPECT_EQ(Text(picker->date()), Text(datepage::ToQDate(moved)));
        }
        EXPECT_TRUE(b_->*c.member == c.start()) << Text(b_->*c.member);
        EXPECT_TRUE(boxes_.empty()) << boxes_.front();
        Exit();
    }
}

// Two pickers of the date page changed one after the other, the plan begin's
// day typed, then the stop's, then Enter: the click into the second picker
// left the first, which applied it, and Enter applies the second. Both are
// in the task, each its own step: Ctrl+Z takes back the stop alone.
TEST_F(DatePageStoryTest, TwoPickersChangedOneAfterTheOtherAreBothStored)
{
    ASSERT_NO_FATAL_FAILURE(StartOnPage(property::kPageDateTime));
    QDateEdit* begin = FieldNamed<QDateEdit>("field1356");
    QDateEdit* stop = FieldNamed<QDateEdit>("field1363");
    ASSERT_NE(begin, nullptr);
    ASSERT_NE(stop, nullptr);
    ASSERT_NO_FATAL_FAILURE(TypeDay(begin, QStringLiteral("10")));
    ASSERT_NO_FATAL_FAILURE(TypeDay(stop, QStringLiteral("25")));
    ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_Return));

    const DateValue typedBegin = DateValue::FromDate(2026, 12, 10);
    const DateValue typedStop = DateValue::FromDate(2026, 12, 25);
    EXPECT_TRUE(a_->begin == typedBegin) << Text(a_->begin);
    EXPECT_TRUE(a_->stop == typedStop) << Text(a_->stop);
    EXPECT_EQ(Text(begin->date()), Text(datepage::ToQDate(typedBegin)));
    EXPECT_EQ(Text(stop->date()), Text(datepage::ToQDate(typedStop)));
    EXPECT_TRUE(b_->begin == Begin() && b_->stop == Stop());

    ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_Z, Qt::ControlModifier));
    EXPECT_TRUE(a_->stop == Stop()) << Text(a_->stop);
    EXPECT_TRUE(a_->begin == typedBegin) << Text(a_->begin);
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// "Report A"'s stop or plan begin changed on the date page and not yet
// applied (a day typed into its picker, or a day moved in the picker's
// pop-up that Escape closed), maybe Ctrl+S, then another task shown (a click
// on "Report B"'s row, or F3 finding it with the focus still in the picker):
// the change goes to "Report A" alone, as one step, and the page shows
// "Report B" as it is.
TEST_F(DatePageStoryTest, ADateNotYetAppliedStaysWithItsTaskWhenAnotherIsShown)
{
    struct Case {
        const char* name;
        const char* field;
        DateValue CTask::*member;
        DateValue (*start)();
        bool popup;
        bool save;
        bool find;
    };
    const Case cases[] = {
        {"stop typed, a click on B's row", "field1363", &CTask::stop, &Stop, false, false, false},
        {"stop typed, Ctrl+S, a click on B's row", "field1363", &CTask::stop, &Stop, false, true, false},
        {"stop typed, F3", "field1363", &CTask::stop, &Stop, false, false, true},
        {"stop typed, Ctrl+S, F3", "field1363", &CTask::stop, &Stop, false, true, true},
        {"stop's pop-up, a click on B's row", "field1363", &CTask::stop, &Stop, true, false, false},
        {"stop's pop-up, Ctrl+S, a click on B's row", "field1363", &CTask::stop, &Stop, true, true, false},
        {"stop's pop-up, F3", "field1363", &CTask::stop, &Stop, true, false, true},
        {"plan begin typed, F3", "field1356", &CTask::begin, &Begin, false, false, true},
        {"plan begin's pop-up, Ctrl+S, F3", "field1356", &CTask::begin, &Begin, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartOnPage(property::kPageDateTime));
        if (c.find) {
            ASSERT_NO_FATAL_FAILURE(FindReportOnce());
        }
        ASSERT_EQ(Doc()->GetSelectedTask(), a_);
        QDateEdit* picker = FieldNamed<QDateEdit>(c.field);
        ASSERT_NE(picker, nullptr);
        DateValue changed;
        if (c.popup) {
            ASSERT_NE(OpenPopup(picker), nullptr);
            ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_Right));
            ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_Right));
            ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_Escape));
            ASSERT_EQ(QApplication::focusWidget(), picker);
            changed = c.start() + 2.0;
        } else {
            // Within the plan (12/14 to 12/18) for the begin, after it for
            // the stop.
            const bool stop = c.member == &CTask::stop;
            ASSERT_NO_FATAL_FAILURE(TypeDay(picker, stop ? QStringLiteral("25") : QStringLiteral("16")));
            changed = stop ? DateValue::FromDate(2026, 12, 25) : DateValue::FromDate(2026, 12, 16);
        }
        ASSERT_EQ(Text(picker->date()), Text(datepage::ToQDate(changed)));
        ASSERT_TRUE(a_->*c.member == c.start()) << "not applied yet";
        if (c.save) {
            // The save keeps the change as the user has it, not yet applied.
            ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_S, Qt::ControlModifier));
            EXPECT_FALSE(Marked()) << Frame()->windowTitle().toStdString();
            EXPECT_EQ(Text(picker->date()), Text(datepage::ToQDate(changed)));
        }
        const size_t steps = Doc()->undo_list.size();

        if (c.find) {
            ASSERT_EQ(QApplication::focusWidget(), picker);
            ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_F3));
        } else {
            Click(b_);
        }
        ASSERT_EQ(Doc()->GetSelectedTask(), b_);
        EXPECT_TRUE(a_->*c.member == changed) << Text(a_->*c.member);
        EXPECT_TRUE(b_->begin == Begin()) << Text(b_->begin);
        EXPECT_TRUE(b_->stop == Stop()) << Text(b_->stop);
        EXPECT_EQ(Doc()->undo_list.size(), steps + 1) << "one step";
        EXPECT_EQ(Text(picker->date()), Text(datepage::ToQDate(c.start()))) << "the page shows B";
        EXPECT_TRUE(Marked()) << Frame()->windowTitle().toStdString();

        // Back on "Report A", then a save: the file holds the change.
        Click(a_);
        EXPECT_EQ(Text(picker->date()), Text(datepage::ToQDate(changed)));
        ASSERT_NO_FATAL_FAILURE(Save(a_));
        CTaskFile file;
        const CTask* disk = nullptr;
        ASSERT_NO_FATAL_FAILURE(ReadDiskTask(L"Report A", file, disk));
        EXPECT_TRUE(disk->*c.member == changed) << Text(disk->*c.member);
        ASSERT_NO_FATAL_FAILURE(ReadDiskTask(L"Report B", file, disk));
        EXPECT_TRUE(disk->begin == Begin()) << Text(disk->begin);
        EXPECT_TRUE(disk->stop == Stop()) << Text(disk->stop);
        EXPECT_TRUE(boxes_.empty()) << boxes_.front();
        Exit();
    }
}

// "Report A"'s reminder typed over as "10:30" on a date page and not yet
// applied, then F3 finding "Report B": the reminder goes to "Report A" alone.
TEST_F(DatePageStoryTest, AReminderNotYetAppliedStaysWithItsTaskWhenFindShowsAnother)
{
    struct Case {
        const char* name;
        int page_bit;
        const char* object_name;
    };
    const Case cases[] = {
        {"date page", property::kPageDateTime, "field1364"},
        {"plan page", property::kPagePlan, "edit1014"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartOnPage(c.page_bit, true));
        ASSERT_NO_FATAL_FAILURE(FindReportOnce());
        QLineEdit* box = FieldNamed<QLineEdit>(c.object_name);
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->text(), QStringLiteral("9:00"));
        ASSERT_NO_FATAL_FAILURE(TypeOver(box, QStringLiteral("10:30")));
        ASSERT_EQ(a_->reminder.hour, 9) << "not applied yet";

        ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_F3));
        ASSERT_EQ(Doc()->GetSelectedTask(), b_);
        EXPECT_TRUE(a_->reminder.on);
        EXPECT_EQ(a_->reminder.hour, 10);
        EXPECT_EQ(a_->reminder.minute, 30);
        EXPECT_EQ(b_->reminder.hour, 9);
        EXPECT_EQ(b_->reminder.minute, 0);
        EXPECT_EQ(box->text(), QStringLiteral("9:00")) << "the page shows B";
        EXPECT_TRUE(Marked()) << Frame()->windowTitle().toStdString();
        EXPECT_TRUE(boxes_.empty()) << boxes_.front();
        Exit();
    }
}

// A value of "Report A" half typed on the date page, then a command that
// changes no task and shows no other (F6, the chart's plan pen; 自動保存
// from the menu), then the rest of the value and Enter: the command leaves
// the field alone, so the keys go on where they acted and the whole value is
// stored, once.
TEST_F(DatePageStoryTest, ACommandThatChangesNoTaskLeavesAValueHalfTyped)
{
    struct Case {
        const char* name;
        const char* field;
        QString before; // typed before the command (over a selected reminder, or a day)
        QString after;  // typed after it
        int command;    // run from its menu action; 0: F6
    };
    const Case cases[] = {
        {"a reminder half typed, F6", "field1364", QStringLiteral("10:3"), QStringLiteral("0"), 0},
        {"a reminder selected whole, F6", "field1364", QString(), QStringLiteral("10:30"), 0},
        {"a day half typed into the stop picker, F6", "field1363", QStringLiteral("2"), QStringLiteral("5"), 0},
        {"a reminder half typed, 自動保存", "field1364", QStringLiteral("10:3"), QStringLiteral("0"),
         frame::kIdAutoSave},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartOnPage(property::kPageDateTime, true));
        const bool picker = std::string(c.field) == "field1363";
        QWidget* field = nullptr;
        if (picker) {
            QDateEdit* stop = FieldNamed<QDateEdit>(c.field);
            ASSERT_NE(stop, nullptr);
            ASSERT_NO_FATAL_FAILURE(TypeDay(stop, c.before));
            field = stop;
        } else {
            QLineEdit* box = FieldNamed<QLineEdit>(c.field);
            ASSERT_NE(box, nullptr);
            ASSERT_NO_FATAL_FAILURE(TypeOver(box, c.before));
            field = box;
        }
        ASSERT_TRUE(field->hasFocus());
        const size_t steps = Doc()->undo_list.size();
        if (c.command == 0) {
            ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_F6));
        } else {
            Frame()->RefreshCommands();
            QAction* action = Frame()->Action(c.command);
            ASSERT_NE(action, nullptr);
            action->trigger();
            RunLoop(50);
        }
        EXPECT_EQ(Doc()->undo_list.size(), steps) << "the command stores nothing";
        ASSERT_EQ(QApplication::focusWidget(), field);
        QTest::keyClicks(field, c.after);
        RunLoop(20);
        ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_Return));
        if (picker) {
            EXPECT_EQ(Text(a_->stop), Text(DateValue::FromDate(2026, 12, 25)));
        } else {
            EXPECT_TRUE(a_->reminder.on);
            EXPECT_EQ(a_->reminder.hour, 10);
            EXPECT_EQ(a_->reminder.minute, 30);
        }
        EXPECT_EQ(Doc()->undo_list.size(), steps + 1) << "one step";
        EXPECT_TRUE(boxes_.empty()) << boxes_.front();
        Exit();
    }
}

// A value of "Report A" changed on a date page and not yet applied (a day
// typed into the stop picker, a reminder typed over), an earlier step (the
// plan begin typed on the date page and applied with Enter) before it, then
// 元に戻す with the focus still in the field (from the tool bar, whose button
// takes no focus, or Ctrl+Z): the typed value is stored first as its own
// step, which the undo takes back; the plan begin stays. やり直し (the tool
// bar's, or Ctrl+Y) brings the typed value back, and a second 元に戻す and
// やり直し go over it again. Nothing else is written as a step.
TEST_F(DatePageStoryTest, UndoAndRedoTakeBackAndBringBackAValueNotYetApplied)
{
    struct Case {
        const char* name;
        int page_bit;
        const char* field;
        bool tool_bar; // else Ctrl+Z and Ctrl+Y in the field
    };
    const Case cases[] = {
        {"stop picker, tool bar", property::kPageDateTime, "field1363", true},
        {"stop picker, Ctrl+Z", property::kPageDateTime, "field1363", false},
        {"date page's reminder, tool bar", property::kPageDateTime, "field1364", true},
        {"plan page's reminder, tool bar", property::kPagePlan, "edit1014", true},
        {"plan page's reminder, Ctrl+Z", property::kPagePlan, "edit1014", false},
    };
    const DateValue typedBegin = DateValue::FromDate(2026, 12, 16);
    const DateValue typedStop = DateValue::FromDate(2026, 12, 25);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartOnPage(property::kPageDateTime, true));
        QDateEdit* begin = FieldNamed<QDateEdit>("field1356");
        ASSERT_NE(begin, nullptr);
        ASSERT_NO_FATAL_FAILURE(TypeDay(begin, QStringLiteral("16")));
        ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_Return));
        ASSERT_TRUE(a_->begin == typedBegin) << Text(a_->begin);
        const size_t steps = Doc()->undo_list.size();
        if (c.page_bit != property::kPageDateTime) {
            page_ = ShowPropertyPage(c.page_bit);
            ASSERT_NE(page_, nullptr);
        }

        // The value typed, and what the field and the task show either way.
        const bool stop = c.page_bit == property::kPageDateTime && std::string(c.field) == "field1363";
        QDateEdit* picker = nullptr;
        QLineEdit* box = nullptr;
        if (stop) {
            picker = FieldNamed<QDateEdit>(c.field);
            ASSERT_NE(picker, nullptr);
            ASSERT_NO_FATAL_FAILURE(TypeDay(picker, QStringLiteral("25")));
        } else {
            box = FieldNamed<QLineEdit>(c.field);
            ASSERT_NE(box, nullptr);
            ASSERT_NO_FATAL_FAILURE(TypeOver(box, QStringLiteral("10:30")));
        }
        QWidget* field = stop ? static_cast<QWidget*>(picker) : box;
        auto holdsTyped = [&]() {
            return stop ? a_->stop == typedStop : a_->reminder.hour == 10 && a_->reminder.minute == 30;
        };
        auto holdsStart = [&]() {
            return stop ? a_->stop == Stop() : a_->reminder.on && a_->reminder.hour == 9 && a_->reminder.minute == 0;
        };
        auto shows = [&]() { return stop ? Text(picker->date()) : box->text().toStdString(); };
        const std::string typedText = stop ? Text(datepage::ToQDate(typedStop)) : "10:30";
        const std::string startText = stop ? Text(datepage::ToQDate(Stop())) : "9:00";
        ASSERT_TRUE(holdsStart()) << "not applied yet";
        ASSERT_EQ(QApplication::focusWidget(), field);
        auto step = [&](bool redo) {
            if (c.tool_bar) {
                ASSERT_NO_FATAL_FAILURE(ClickToolButton(redo ? frame::kIdRedo : frame::kIdUndo));
            } else {
                ASSERT_NO_FATAL_FAILURE(Key(redo ? Qt::Key_Y : Qt::Key_Z, Qt::ControlModifier));
            }
        };

        ASSERT_NO_FATAL_FAILURE(step(false));
        EXPECT_TRUE(holdsStart()) << shows();
        EXPECT_TRUE(a_->begin == typedBegin) << "the earlier step stays: " << Text(a_->begin);
        EXPECT_EQ(Doc()->undo_list.size(), steps);
        EXPECT_EQ(Doc()->redo_list.size(), 1u) << "the typed value can be brought back";
        EXPECT_EQ(shows(), startText);
        EXPECT_EQ(QApplication::focusWidget(), field) << "the focus stays in the field";

        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_NO_FATAL_FAILURE(step(true));
            EXPECT_TRUE(holdsTyped()) << shows();
            EXPECT_TRUE(a_->begin == typedBegin) << Text(a_->begin);
            EXPECT_EQ(Doc()->undo_list.size(), steps + 1);
            EXPECT_TRUE(Doc()->redo_list.empty());
            EXPECT_EQ(shows(), typedText);

            ASSERT_NO_FATAL_FAILURE(step(false));
            EXPECT_TRUE(holdsStart()) << shows();
            EXPECT_TRUE(a_->begin == typedBegin) << Text(a_->begin);
            EXPECT_EQ(Doc()->undo_list.size(), steps);
            EXPECT_EQ(Doc()->redo_list.size(), 1u);
            EXPECT_EQ(shows(), startText);
        }
        EXPECT_TRUE(b_->stop == Stop() && b_->begin == Begin());
        EXPECT_EQ(b_->reminder.hour, 9);
        EXPECT_TRUE(boxes_.empty()) << boxes_.front();
        Exit();
    }
}

// A date applied on the page (a day typed into a picker, then Enter), the
// focus in a picker, nothing typed since: 元に戻す and やり直し from the tool
// bar (or from the menu) go over that step alone and write nothing of the
// page's: the redo is kept, the page follows each step. Also when the step
// was "Report B"'s and the focus is in "Report A"'s picker, so that the
// undo turns the page to "Report B".
TEST_F(DatePageStoryTest, UndoAndRedoWithNothingTypedWriteNothingOfThePage)
{
    struct Case {
        const char* name;
        const char* field;
        DateValue CTask::*member;
        DateValue (*start)();
        const char* day;
        DateValue typed;
        bool tool_bar;
        bool on_b; // the step is "Report B"'s, the focus then in "Report A"'s picker
    };
    const Case cases[] = {
        {"stop, tool bar", "field1363", &CTask::stop, &Stop, "25", DateValue::FromDate(2026, 12, 25), true, false},
        {"plan end, tool bar", "field1357", &CTask::end, &End, "17", DateValue::FromDate(2026, 12, 17), true, false},
        {"stop, menu", "field1363", &CTask::stop, &Stop, "25", DateValue::FromDate(2026, 12, 25), false, false},
        {"B's stop, tool bar", "field1363", &CTask::stop, &Stop, "25", DateValue::FromDate(2026, 12, 25), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartOnPage(property::kPageDateTime));
        QDateEdit* picker = FieldNamed<QDateEdit>(c.field);
        ASSERT_NE(picker, nullptr);
        CTask* stepped = c.on_b ? b_ : a_;
        CTask* other = c.on_b ? a_ : b_;
        if (c.on_b) {
            Click(b_);
        }
        const size_t steps = Doc()->undo_list.size();
        ASSERT_NO_FATAL_FAILURE(TypeDay(picker, QString::fromLatin1(c.day)));
        ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_Return));
        ASSERT_TRUE(stepped->*c.member == c.typed) << Text(stepped->*c.member);
        ASSERT_EQ(Doc()->undo_list.size(), steps + 1);
        if (c.on_b) {
            Click(a_);
            QTest::mouseClick(picker->findChild<QLineEdit*>(), Qt::LeftButton);
            RunLoop(20);
            ASSERT_EQ(Text(picker->date()), Text(datepage::ToQDate(c.start())));
        }
        ASSERT_EQ(QApplication::focusWidget(), picker);

        auto step = [&](int id) {
            if (c.tool_bar) {
                ASSERT_NO_FATAL_FAILURE(ClickToolButton(id));
            } else {
                ASSERT_TRUE(Trigger(id));
            }
        };
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_NO_FATAL_FAILURE(step(frame::kIdUndo));
            EXPECT_TRUE(stepped->*c.member == c.start()) << Text(stepped->*c.member);
            EXPECT_TRUE(other->*c.member == c.start()) << Text(other->*c.member);
            EXPECT_EQ(Doc()->undo_list.size(), steps);
            EXPECT_EQ(Doc()->redo_list.size(), 1u) << "the redo is kept";
            EXPECT_EQ(Text(picker->date()), Text(datepage::ToQDate(c.start())));

            ASSERT_NO_FATAL_FAILURE(step(frame::kIdRedo));
            EXPECT_TRUE(stepped->*c.member == c.typed) << Text(stepped->*c.member);
            EXPECT_TRUE(other->*c.member == c.start()) << Text(other->*c.member);
            EXPECT_EQ(Doc()->undo_list.size(), steps + 1);
            EXPECT_TRUE(Doc()->redo_list.empty());
            EXPECT_EQ(Text(picker->date()), Text(datepage::ToQDate(Doc()->GetSelectedTask()->*c.member)));
        }
        EXPECT_TRUE(other->begin == Begin() && other->end == End() && other->stop == Stop());
        EXPECT_TRUE(boxes_.empty()) << boxes_.front();
        Exit();
    }
}

// A day typed into "Report A"'s stop picker and not yet applied, then the
// plan closed (終了 from the menu, Ctrl+W in the picker): the close asks
// about the change; はい saves it, いいえ leaves the file as it was, and
// キャンセル keeps the plan open with the change in the task and the focus
// back in the picker.
TEST_F(DatePageStoryTest, AStopNotYetAppliedIsAskedAboutWhenThePlanCloses)
{
    struct Case {
        const char* name;
        bool exit;
        Qt::Key answer;
    };
    const Case cases[] = {
        {"終了, はい", true, Qt::Key_Y},          {"終了, いいえ", true, Qt::Key_N},
        {"終了, キャンセル", true, Qt::Key_Escape}, {"Ctrl+W, はい", false, Qt::Key_Y},
        {"Ctrl+W, いいえ", false, Qt::Key_N},      {"Ctrl+W, キャンセル", false, Qt::Key_Escape},
    };
    const DateValue typed = DateValue::FromDate(2026, 12, 25);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartOnPage(property::kPageDateTime));
        QDateEdit* picker = FieldNamed<QDateEdit>("field1363");
        ASSERT_NE(picker, nullptr);
        ASSERT_NO_FATAL_FAILURE(TypeDay(picker, QStringLiteral("25")));
        ASSERT_FALSE(Marked()) << "not applied yet";

        const std::vector<std::wstring> texts = Answering(
            [&] {
                if (c.exit) {
                    ASSERT_TRUE(Trigger(frame::kIdAppExit));
                } else {
                    QTest::keyClick(picker, Qt::Key_W, Qt::ControlModifier);
                }
            },
            {c.answer});
        EXPECT_EQ(texts.size(), 1u) << "the close asks about the change";
        const bool stays = c.answer == Qt::Key_Escape;
        if (c.exit) {
            EXPECT_EQ(Frame()->IsClosed(), !stays);
        } else {
            EXPECT_EQ(FileOf(plan_) != nullptr, stays);
        }
        if (stays) {
            EXPECT_TRUE(a_->stop == typed) << Text(a_->stop);
            EXPECT_TRUE(b_->stop == Stop()) << Text(b_->stop);
            EXPECT_TRUE(Marked()) << Frame()->windowTitle().toStdString();
            // The window active again, as the desktop makes it once the
            // question has gone: the focus is in the picker.
            Frame()->activateWindow();
            RunLoop(30);
            EXPECT_EQ(QApplication::focusWidget(), picker);
        }
        CTaskFile file;
        const CTask* disk = nullptr;
        ASSERT_NO_FATAL_FAILURE(ReadDiskTask(L"Report A", file, disk));
        EXPECT_TRUE(disk->stop == (c.answer == Qt::Key_Y ? typed : Stop())) << Text(disk->stop);
        ASSERT_NO_FATAL_FAILURE(ReadDiskTask(L"Report B", file, disk));
        EXPECT_TRUE(disk->stop == Stop()) << Text(disk->stop);
        Exit();
    }
}
