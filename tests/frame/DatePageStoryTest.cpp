// The date pages of the property pane in the running program: digits typed
// into a calendar (a picker's pop-up, the plan and actual pages' month
// calendars) pick no date; Enter picks the day the user moved to.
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
        Install();
        env_.WriteCurrentSettings({{L"Property", {L"Tab", L"DB"}}});
        plan_ = env_.tmp / "docs/plan.xhc5";
        ASSERT_TRUE(WritePlan(plan_, plan));
        Launch(plan_);
        ASSERT_NE(PlanFile(), nullptr);
        List()->setFocus();
        RunLoop(30);
        a_ = Find(L"Report A");
        b_ = Find(L"Report B");
        ASSERT_NE(a_, nullptr);
        ASSERT_NE(b_, nullptr);
        Click(a_);
        QDockWidget* dock = Frame()->Pane(frame::FramePane::Property);
        ASSERT_NE(dock, nullptr);
        CProperty* property = nullptr;
        for (QWidget* w : dock->findChildren<QWidget*>())
            if (auto* found = dynamic_cast<CProperty*>(w); found != nullptr && found->isVisible())
                property = found;
        ASSERT_NE(property, nullptr);
        const int tab = property->TabOfBit(page_bit);
        ASSERT_GE(tab, 0);
        property->SelectTab(tab);
        RunLoop(30);
        page_ = property->PageAt(tab);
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

    static void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
        RunLoop(50);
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
