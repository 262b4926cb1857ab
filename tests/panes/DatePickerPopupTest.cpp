// The date page's pickers make their calendar popup only when first used,
// and a date picked in that popup is applied to the task.
#include "panes/PropPageDateTime.h"

#include "panes/PaneMessages.h"
#include "tests/panes/PageTestSupport.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>

#include <gtest/gtest.h>

using panestest::Day;
using panestest::TaskPageTest;

namespace {

class DatePickerPopupTest : public TaskPageTest {
protected:
    QDateEdit* Picker(int id) { return page_->findChild<QDateEdit*>(QStringLiteral("field%1").arg(id)); }
    // The task is selected before the page is built and shown, so the pickers come up with its
    // dates. A second call replaces the page of the case before.
    void Open(CTask* task)
    {
        Select(task);
        page_ = std::make_unique<CPropPageDateTime>(doc_.get());
        page_->OnAppMessage(UM_PAGE_SHOWN, 1, 0);
        ShowPage(*page_);
    }
    // The picker's drop-down arrow, at its right end.
    static QPoint Arrow(QDateEdit* picker) { return QPoint(picker->width() - 6, picker->height() / 2); }
    std::unique_ptr<CPropPageDateTime> page_;
};

} // namespace

TEST_F(DatePickerPopupTest, NoCalendarIsMadeWithThePage)
{
    task_->begin = Day(2024, 5, 6);
    Open(task_);
    // findChild searches the whole tree below the page, so this covers the calendar of every
    // picker at once.
    EXPECT_EQ(page_->findChild<QCalendarWidget*>(), nullptr);
}

TEST_F(DatePickerPopupTest, DatePickedInThePopupIsAppliedOnce)
{
    struct Case {
        const char* name;
        int field;
    };
    const Case cases[] = {{"plan begin", 1356}, {"actual begin", 1361}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All dates are set again in each round, because the round before moved one of them by a
        // day.
        task_->begin = Day(2024, 5, 6) + 0.375; // 09:00
        task_->end = Day(2024, 5, 9) + 0.75;
        task_->begin_act = Day(2024, 5, 6) + 0.375;
        Open(task_);
        // Counted after the page is open, so that only steps made by the pick are measured.
        const size_t before = UndoSteps();
        QDateEdit* picker = Picker(c.field);
        ASSERT_NE(picker, nullptr);
        QTest::mouseClick(picker, Qt::LeftButton, {}, Arrow(picker));
        // Looked up after the click, since the calendar does not exist before the first use.
        auto* calendar = picker->findChild<QCalendarWidget*>();
        ASSERT_NE(calendar, nullptr);
        ASSERT_TRUE(calendar->isVisible()) << "the popup opened";
        EXPECT_EQ(calendar->selectedDate(), QDate(2024, 5, 6));
        // One day on, taken with Enter.
        auto* days = calendar->findChild<QAbstractItemView*>();
        ASSERT_NE(days, nullptr);
        QTest::keyClick(days, Qt::Key_Right);
        QTest::keyClick(days, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_FALSE(calendar->isVisible());
        EXPECT_EQ(picker->date(), QDate(2024, 5, 7));
        // The field decides which date of the task has to follow the picker: 1356 the planned
        // begin, 1361 the actual one.
        const DateValue& value = c.field == 1356 ? task_->begin : task_->begin_act;
        EXPECT_EQ(value, Day(2024, 5, 7) + 0.375) << "applied, keeping 09:00";
        // The arrow key already moves the calendar's selection, yet that key and Enter together
        // must leave a single undo step.
        EXPECT_EQ(UndoSteps(), before + 1);
    }
}
