// The reminder window over a document on the test clock: a reminder that
// fell due is shown, asks for attention, opens its task or changes it, and
// the window goes away with every button.
#include "dialogs/DlgReminderNotify.h"

#include "document/ProgramState.h"
#include "foundation/app/AppMessages.h"
#include "tests/document/DocumentTestSupport.h"
#include "view/ImageButtons.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The main window: records UM_OPEN_REMINDER with the item it carried.
class OpenRecorder : public AppMessageTarget {
public:
    intptr_t SendAppMessage(uint32_t message, uintptr_t wParam, intptr_t) override
    {
        messages.push_back(message);
        // For this message wParam carries the address of a ReminderItem. The item is copied, so
        // the record does not depend on how long the sender keeps it.
        if (message == UM_OPEN_REMINDER)
            opened.push_back(*reinterpret_cast<const ReminderItem*>(wParam));
        return 0;
    }
    // Posted messages are ignored. Only those sent directly count in these tests.
    void PostAppMessage(uint32_t, uintptr_t, intptr_t) override {}
    std::vector<uint32_t> messages;
    std::vector<ReminderItem> opened;
};

class DlgReminderNotifyTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        SetMainWindowTarget(&main_);
        file_ = AddFile(L"仕事", settings_.wfile("work.xhc5"));
        task_ = AddTask(file_, L"朝会");
        // Reminder on, at 9:30.
        task_->reminder = {true, 9, 30};
        // Comes after the reminder is written directly into the task. The test that adds a second
        // reminder repeats this call before asking what is due.
        doc_->ResetTaskCache();
        SetProgramReady();
    }
    // The order matters: a leftover window is deleted while the document and the main window
    // target still exist. The target is then cleared because it points at main_, which dies with
    // the fixture. The ready mark is global and would otherwise leak into the next test.
    void TearDown() override
    {
        // A window a failed test left open goes first.
        if (CDlgReminderNotify* open = CDlgReminderNotify::OpenWindow())
            delete open;
        SetMainWindowTarget(nullptr);
        ResetProgramReadyForTests();
        VornDocTest::TearDown();
    }
    // The reminders that fell due in the last `minutes` of the test clock.
    std::vector<ReminderItem> DueAfter(int minutes)
    {
        // The start is taken before the clock moves, so the query covers just the time that passes
        // here. Successive calls cover adjoining spans, and a reminder reported once is not
        // reported again by the next call.
        const DateValue from = DateValue::Now();
        // Minutes become milliseconds in 64 bits: 31 minutes are 31 * 60 * 1000 = 1,860,000.
        clock_.Advance(int64_t{minutes} * 60 * 1000);
        std::vector<ReminderItem> due;
        doc_->GetDueReminders(due, from, DateValue::Now());
        return due;
    }
    // The window deletes itself once the event loop runs.
    static bool Gone(const QPointer<CDlgReminderNotify>& window)
    {
        // Each wait runs the event loop, where the pending deletion takes place and sets the
        // QPointer to null. The limit of 50 rounds makes a window that never goes a failed check
        // and not a hang.
        for (int i = 0; i < 50 && !window.isNull(); ++i)
            QTest::qWait(1);
        return window.isNull();
    }

    OpenRecorder main_;
    CTask* file_ = nullptr;
    CTask* task_ = nullptr;
};

} // namespace

TEST_F(DlgReminderNotifyTest, DueReminderOpensItsTaskAndTheWindowGoes)
{
    // The two calls add up: nothing is due after 29 minutes, and two minutes more pass 9:30.
    EXPECT_TRUE(DueAfter(29).empty());
    const std::vector<ReminderItem> due = DueAfter(2);
    ASSERT_EQ(due.size(), 1u);
    // Held in a QPointer because the window deletes itself, and a plain pointer would be left
    // dangling.
    QPointer<CDlgReminderNotify> window = CDlgReminderNotify::Open(nullptr, doc_.get(), due[0]);
    EXPECT_EQ(CDlgReminderNotify::OpenWindow(), window.data());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("通知 - Vorn.5 Professional"));
    // Opening beeps once. The flashing comes from the timer, which is called by hand below so that
    // the test need not wait for it.
    EXPECT_EQ(host_.beeps, 1);
    EXPECT_EQ(reminder::NameLine(window->Item()), L"朝会");
    // Attention once per tick while open.
    window->OnTimer();
    window->OnTimer();
    EXPECT_EQ(host_.flashes, (std::vector<bool>{true, true}));

    QTest::mouseClick(window->SelectButton(), Qt::LeftButton);
    // Checked without running the event loop, so the click must send the message directly and not
    // post it.
    ASSERT_EQ(main_.opened.size(), 1u);
    EXPECT_EQ(main_.opened[0].ref, doc_->GetTaskRef(task_));
    EXPECT_EQ(main_.opened[0].name, L"朝会");
    // The attention ends at once and the window is gone.
    EXPECT_EQ(host_.flashes, (std::vector<bool>{true, true, false}));
    // The window stops being the open one as soon as it closes, before the object itself is
    // deleted, so this holds ahead of the wait in Gone().
    EXPECT_EQ(CDlgReminderNotify::OpenWindow(), nullptr);
    EXPECT_TRUE(Gone(window));
    // Nothing changed on the task.
    EXPECT_FALSE(IsDateSet(task_->begin_act));
}

TEST_F(DlgReminderNotifyTest, CloseAndEscapeLeaveTheTaskAndTheNextReminderCanCome)
{
    CTask* second = AddTask(file_, L"電話");
    second->reminder = {true, 9, 45};
    doc_->ResetTaskCache();
    // 31 minutes pass the reminder at 9:30 but not the one at 9:45, so a single item is due.
    const std::vector<ReminderItem> first = DueAfter(31);
    ASSERT_EQ(first.size(), 1u);
    QPointer<CDlgReminderNotify> window = CDlgReminderNotify::Open(nullptr, doc_.get(), first[0]);
    QTest::mouseClick(window->CloseButton(), Qt::LeftButton);
    EXPECT_EQ(CDlgReminderNotify::OpenWindow(), nullptr);
    EXPECT_TRUE(Gone(window));
    EXPECT_TRUE(main_.opened.empty());

    // 15 minutes more make 46 in all, which passes 9:45. The first reminder lies before this span
    // and does not return.
    const std::vector<ReminderItem> next = DueAfter(15);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].name, L"電話");
    window = CDlgReminderNotify::Open(nullptr, doc_.get(), next[0]);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(CDlgReminderNotify::OpenWindow(), nullptr);
    EXPECT_TRUE(Gone(window));
    EXPECT_FALSE(IsDateSet(task_->begin_act));
    EXPECT_FALSE(IsDateSet(second->begin_act));
}

TEST_F(DlgReminderNotifyTest, StateButtonsChangeTheTaskAndClose)
{
    struct Case {
        const char* name;
        // Pointers to members pair each button with the date it must set, so one loop can test all
        // three.
        CButtonPNG* (CDlgReminderNotify::*button)() const;
        DateValue CTask::*field;
    } cases[] = {
        {"begin", &CDlgReminderNotify::BeginButton, &CTask::begin_act},
        {"end", &CDlgReminderNotify::EndButton, &CTask::end_act},
        {"stop", &CDlgReminderNotify::StopButton, &CTask::stop},
    };
    const std::vector<ReminderItem> due = DueAfter(31);
    ASSERT_EQ(due.size(), 1u);
    for (const Case& c : cases) {
        // Dates left from the round before would disable buttons, so all three are cleared before
        // the window opens.
        task_->begin_act = task_->end_act = task_->stop = DateValue::Null();
        // A selection is made first so that the later check on an empty selection proves that the
        // button cleared it.
        doc_->SelectTask(task_);
        QPointer<CDlgReminderNotify> window = CDlgReminderNotify::Open(nullptr, doc_.get(), due[0]);
        CButtonPNG* button = (window.data()->*c.button)();
        ASSERT_TRUE(button->isEnabled()) << c.name;
        EXPECT_FALSE(button->Image().isNull()) << c.name;
        QTest::mouseClick(button, Qt::LeftButton);
        // The stored value is the plain day without a time, although the test clock has passed
        // 9:30.
        EXPECT_EQ(task_->*c.field, DateValue::FromDate(2024, 5, 10)) << c.name;
        EXPECT_TRUE(doc_->selection.empty()) << c.name;
        EXPECT_EQ(CDlgReminderNotify::OpenWindow(), nullptr) << c.name;
        EXPECT_TRUE(Gone(window)) << c.name;
    }
}

TEST_F(DlgReminderNotifyTest, ItemWithoutATaskSendsNothing)
{
    // The item has a name but refers to no task. Its buttons stay enabled, yet pressing one only
    // closes the window, and even the select button sends no message.
    ReminderItem item;
    item.name = L"x";
    QPointer<CDlgReminderNotify> window = CDlgReminderNotify::Open(nullptr, doc_.get(), item);
    EXPECT_TRUE(window->BeginButton()->isEnabled());
    EXPECT_TRUE(window->EndButton()->isEnabled());
    EXPECT_TRUE(window->StopButton()->isEnabled());
    QTest::mouseClick(window->StopButton(), Qt::LeftButton);
    EXPECT_TRUE(Gone(window));
    EXPECT_TRUE(main_.messages.empty());
    window = CDlgReminderNotify::Open(nullptr, doc_.get(), item);
    QTest::mouseClick(window->SelectButton(), Qt::LeftButton);
    EXPECT_TRUE(Gone(window));
    EXPECT_TRUE(main_.messages.empty());
}

TEST_F(DlgReminderNotifyTest, EndedTaskDisablesTheStateButtons)
{
    const std::vector<ReminderItem> due = DueAfter(31);
    ASSERT_EQ(due.size(), 1u);
    // A begun task can no longer be begun but can still be ended. With the stop date set further
    // down, ending and stopping are off as well.
    task_->begin_act = DateValue::FromDate(2024, 5, 9);
    QPointer<CDlgReminderNotify> window = CDlgReminderNotify::Open(nullptr, doc_.get(), due[0]);
    EXPECT_FALSE(window->BeginButton()->isEnabled());
    EXPECT_TRUE(window->EndButton()->isEnabled());
    window->close();
    EXPECT_TRUE(Gone(window));
    task_->stop = DateValue::FromDate(2024, 5, 9);
    // The same item is used again. The buttons differ because they follow the task as it stands
    // when the window opens, not as it was when the reminder fell due.
    window = CDlgReminderNotify::Open(nullptr, doc_.get(), due[0]);
    EXPECT_FALSE(window->EndButton()->isEnabled());
    EXPECT_FALSE(window->StopButton()->isEnabled());
    window->close();
    EXPECT_TRUE(Gone(window));
}
