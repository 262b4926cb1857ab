// The actual dates page: its check boxes and calendars drive the document's
// setters, one undo step each, and only where the task may take the date.
#include "panes/PropPageDateTimeAct.h"

#include "panes/PaneMessages.h"
#include "tests/panes/PageTestSupport.h"

#include <QCalendarWidget>
#include <QCheckBox>

#include <gtest/gtest.h>

using panestest::Day;
using panestest::TaskPageTest;

namespace {

// Drives the actual dates page through its real check boxes and calendars and compares the task's
// fields with what the widgets show afterwards. Each test fills the task directly, which records
// no undo step, and then creates the page over the same document, so UndoSteps() counts the user
// actions alone. Changes run from widget to document setter to task and come back as a reload of
// the widgets. Begin, end and stop are linked: changing one may move or clear another within the
// same step.
class PropPageDateTimeActTest : public TaskPageTest {
protected:
    // Widgets are found by object name and type. findChild returns null when nothing matches and
    // the tests dereference the result directly, so renaming a widget in the page crashes them.
    QCheckBox* Check(int id) { return page_->findChild<QCheckBox*>(QStringLiteral("check%1").arg(id)); }
    QCalendarWidget* Calendar(int id) { return page_->findChild<QCalendarWidget*>(QStringLiteral("calendar%1").arg(id)); }
    // The selection is set first so that the page finds its task when it is told it is shown. The
    // messages carry sender 0 or the shown flag, not the page's own id.
    void Open(CTask* task)
    {
        Select(task);
        page_ = std::make_unique<CPropPageDateTimeAct>(doc_.get());
        page_->OnAppMessage(UM_PAGE_SHOWN, 1, 0);
        ShowPage(*page_);
        page_->OnAppMessage(UM_SELECTION_CHANGED, 0, 0);
    }
    // Destroyed before the members of the base fixture, so the page goes before the document it
    // points to.
    std::unique_ptr<CPropPageDateTimeAct> page_;
};

} // namespace

TEST_F(PropPageDateTimeActTest, BeginCheckStartsTodayAndClearsTheStop)
{
    task_->stop = Day(2024, 5, 1);
    Open(task_);
    EXPECT_TRUE(Check(1043)->isChecked());
    Click(Check(1038));
    EXPECT_EQ(task_->begin_act, DateValue::Today());
    EXPECT_TRUE(task_->stop.IsNull()) << "a new actual begin clears the stop";
    EXPECT_TRUE(Check(1038)->isChecked());
    EXPECT_FALSE(Check(1043)->isChecked());
    EXPECT_TRUE(Calendar(1040)->isEnabled());
    EXPECT_FALSE(Calendar(1042)->isEnabled());
    EXPECT_EQ(UndoSteps(), 1u);
    // Begin and stop both changed, yet one broadcast goes out, carrying the page's own sender id.
    EXPECT_EQ(main_.Kinds(), std::vector<DocChangeKind>{DocChangeKind::Tasks});
    EXPECT_EQ(main_.sent.back().wParam, page_->SenderId());
}

TEST_F(PropPageDateTimeActTest, StopBeforeTheBeginPullsTheBeginBackAndClearingTheBeginClearsTheEnd)
{
    // The begin has to lie after Today() for the stop set below to fall before it. The end on 25
    // May is later than both and stays.
    task_->begin_act = Day(2024, 5, 20); // after today
    task_->end_act = Day(2024, 5, 25);
    Open(task_);
    Click(Check(1043));
    EXPECT_EQ(task_->stop, DateValue::Today());
    EXPECT_EQ(task_->begin_act, DateValue::Today()) << "the begin moves back to the stop";
    EXPECT_EQ(task_->end_act, Day(2024, 5, 25));

    Click(Check(1038));
    EXPECT_TRUE(task_->begin_act.IsNull());
    EXPECT_TRUE(task_->end_act.IsNull()) << "no end without a begin";
    EXPECT_FALSE(Check(1038)->isChecked());
    EXPECT_FALSE(Check(1039)->isChecked());
    EXPECT_EQ(UndoSteps(), 2u) << "one step per click";
    // Undo takes back the second click alone: begin and end return together, and the begin is
    // today, as the first click left it, not 20 May.
    doc_->Undo();
    EXPECT_EQ(task_->begin_act, DateValue::Today());
    EXPECT_EQ(task_->end_act, Day(2024, 5, 25));
}

TEST_F(PropPageDateTimeActTest, CalendarSelectionSetsTheDateAndAnEarlierEndPullsTheBegin)
{
    task_->begin_act = Day(2024, 5, 8);
    Open(task_);
    // Emitting the signal by hand does not move the calendar's own selection, so the
    // selectedDate() check below shows that the page reloaded it from the task.
    emit Calendar(1041)->clicked(QDate(2024, 5, 3));
    EXPECT_EQ(task_->end_act, Day(2024, 5, 3));
    EXPECT_EQ(task_->begin_act, Day(2024, 5, 3)) << "an end before the begin pulls the begin back";
    EXPECT_TRUE(Check(1039)->isChecked());
    EXPECT_EQ(Calendar(1041)->selectedDate(), QDate(2024, 5, 3));
    EXPECT_EQ(UndoSteps(), 1u);
}

TEST_F(PropPageDateTimeActTest, WaitingTaskKeepsOnlyTheStopDate)
{
    // The folder runs its children in order: the second waits on the first.
    CTask* chain = AddTask(file_, L"順番", true);
    chain->relationship = 1;
    AddTask(chain, L"前");
    CTask* waiting = AddTask(chain, L"後");
    waiting->begin_act = Day(2024, 5, 1);
    // Stops the test here if the task is not waiting, since the checks below would then prove
    // nothing.
    ASSERT_EQ(waiting->GetWaitState(), 2);
    Open(waiting);
    EXPECT_FALSE(Check(1038)->isEnabled());
    EXPECT_FALSE(Check(1039)->isEnabled());
    EXPECT_FALSE(Check(1038)->isChecked()) << "shown off although the task has an actual begin";
    EXPECT_TRUE(Check(1043)->isEnabled());
    // The calendar of a date the task may not take changes nothing either.
    emit Calendar(1040)->clicked(QDate(2024, 5, 2));
    EXPECT_EQ(waiting->begin_act, Day(2024, 5, 1));
    EXPECT_EQ(UndoSteps(), 0u);
    Click(Check(1043));
    EXPECT_EQ(waiting->stop, DateValue::Today());
    EXPECT_EQ(UndoSteps(), 1u);
}

TEST_F(PropPageDateTimeActTest, FolderReadOnlyAndSeveralTasksChangeNothing)
{
    CTask* other = AddTask(file_, L"別");
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    // Each case starts from the state the previous one left, with the same page still open on it.
    const Case cases[] = {
        {"folder", [&]() { Select(folder_); }},
        {"read-only file", [&]() { Record(file_).writable = false; Select(task_); }},
        {"two tasks", [&]() { doc_->selection = {task_, other}; }},
    };
    Open(task_);
    for (const Case& c : cases) {
        // Lifts the read-only state of the second case, otherwise the two-task case would be
        // refused for the wrong reason.
        Record(file_).writable = true;
        c.arrange();
        page_->OnAppMessage(UM_SELECTION_CHANGED, 0, 0);
        for (int id : {1038, 1039, 1043}) {
            EXPECT_FALSE(Check(id)->isEnabled()) << c.name << " " << id;
            EXPECT_FALSE(Check(id)->isChecked()) << c.name << " " << id;
        }
        // Whatever left a control reachable, the change is refused.
        Check(1043)->setEnabled(true);
        // A disabled check box ignores clicks, so it had to be enabled by hand for the click to
        // reach the page's own refusal.
        Click(Check(1043));
        emit Calendar(1040)->clicked(QDate(2024, 5, 2));
        EXPECT_EQ(UndoSteps(), 0u) << c.name;
        EXPECT_TRUE(task_->stop.IsNull()) << c.name;
        EXPECT_TRUE(task_->begin_act.IsNull()) << c.name;
        EXPECT_TRUE(folder_->stop.IsNull()) << c.name;
    }
}

TEST_F(PropPageDateTimeActTest, HiddenPageOnlyMarksItselfStale)
{
    Select(task_);
    CPropPageDateTimeAct page(doc_.get());
    // Set after the page was built and before it was told it is shown, so the check box can show
    // the stop only once a reload has happened.
    task_->stop = Day(2024, 5, 2);
    page.OnDocChange(DocChange{});
    auto* stop = page.findChild<QCheckBox*>(QStringLiteral("check1043"));
    EXPECT_FALSE(stop->isChecked());
    EXPECT_TRUE(page.IsStale());
    page.OnAppMessage(UM_PAGE_SHOWN, 1, 0);
    EXPECT_TRUE(stop->isChecked());
}
