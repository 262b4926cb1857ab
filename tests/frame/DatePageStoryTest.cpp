// The date pages of the property pane in the running program. A value the
// user changed there and did not yet apply (a day typed into a picker, a day
// moved in a picker's calendar pop-up that Escape closed) belongs to the task
// it was changed for: a click on another task's row stores it there once,
// also after Ctrl+S in between, and it never reaches the other task; a close
// (終了, Ctrl+W) asks about it. Digits typed into a calendar (a picker's
// pop-up, the plan and actual pages' month calendars) pick no date.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "document/VornDoc.h"
#include "panes/DatePageRules.h"
#include "panes/PropPage.h"
#include "panes/Property.h"
#include "panes/PropertyTabs.h"
#include "shell/frame/MainFrame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace {

class DatePageStoryTest : public frametest::PlanStoryTest {
protected:
    // The dates every task of the story starts with.
    static DateValue Begin() { return DateValue::FromDate(2026, 12, 14); }
    static DateValue End() { return DateValue::FromDate(2026, 12, 18); }
    static DateValue Stop() { return DateValue::FromDate(2026, 12, 20); }

    // The plan with the tasks "Report A" and "Report B" (plan 2026/12/14 to
    // 12/18, stopped 12/20), started with the date pages among the property
    // pane's tabs, "Report A" clicked and the page of `page_bit` shown.
    void StartOnPage(int page_bit)
    {
        TaskPtr plan = NewPlan();
        for (const wchar_t* name : {L"Report A", L"Report B"}) {
            CTask* task = MakeTask(plan.get(), name);
            task->begin = Begin();
            task->end = End();
            task->stop = Stop();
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

    static void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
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

// "Report A"'s stop changed on the date page and not yet applied (a day
// typed into its picker, or a day moved in the picker's pop-up that Escape
// closed), maybe Ctrl+S, then a click on "Report B"'s row: the change goes
// to "Report A" alone, and the page shows "Report B" as it is.
TEST_F(DatePageStoryTest, AStopNotYetAppliedStaysWithItsTaskWhenAnotherIsClicked)
{
    struct Case {
        const char* name;
        bool popup;
        bool save;
    };
    const Case cases[] = {
        {"typed", false, false},
        {"typed, Ctrl+S", false, true},
        {"pop-up", true, false},
        {"pop-up, Ctrl+S", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartOnPage(property::kPageDateTime));
        ASSERT_EQ(Doc()->GetSelectedTask(), a_);
        QDateEdit* picker = FieldNamed<QDateEdit>("field1363");
        ASSERT_NE(picker, nullptr);
        DateValue changed;
        if (c.popup) {
            ASSERT_NE(OpenPopup(picker), nullptr);
            ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_Right));
            ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_Right));
            ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_Escape));
            ASSERT_EQ(QApplication::focusWidget(), picker);
            changed = DateValue::FromDate(2026, 12, 22);
        } else {
            ASSERT_NO_FATAL_FAILURE(TypeDay(picker, QStringLiteral("25")));
            changed = DateValue::FromDate(2026, 12, 25);
        }
        ASSERT_EQ(Text(picker->date()), Text(datepage::ToQDate(changed)));
        ASSERT_TRUE(a_->stop == Stop()) << "not applied yet";
        if (c.save) {
            // The save keeps the change as the user has it, not yet applied.
            ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_S, Qt::ControlModifier));
            EXPECT_FALSE(Marked()) << Frame()->windowTitle().toStdString();
            EXPECT_EQ(Text(picker->date()), Text(datepage::ToQDate(changed)));
        }

        Click(b_);
        ASSERT_EQ(Doc()->GetSelectedTask(), b_);
        EXPECT_TRUE(a_->stop == changed) << Text(a_->stop);
        EXPECT_TRUE(b_->stop == Stop()) << Text(b_->stop);
        EXPECT_EQ(Text(picker->date()), Text(datepage::ToQDate(Stop()))) << "the page shows B";
        EXPECT_TRUE(Marked()) << Frame()->windowTitle().toStdString();

        // Back on "Report A", then a save: the file holds the change.
        Click(a_);
        EXPECT_EQ(Text(picker->date()), Text(datepage::ToQDate(changed)));
        ASSERT_NO_FATAL_FAILURE(Save(a_));
        CTaskFile file;
        const CTask* disk = nullptr;
        ASSERT_NO_FATAL_FAILURE(ReadDiskTask(L"Report A", file, disk));
        EXPECT_TRUE(disk->stop == changed) << Text(disk->stop);
        ASSERT_NO_FATAL_FAILURE(ReadDiskTask(L"Report B", file, disk));
        EXPECT_TRUE(disk->stop == Stop()) << Text(disk->stop);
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
