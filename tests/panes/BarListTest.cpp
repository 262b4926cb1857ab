// The To-Do pane offscreen: rows and headers after a task change, clicks
// and keys that select tasks in the document (stepping over headers), check
// marks toggled through the document as one undo step, the deferred leave of
// a ticked task, the back history, the copy command, the commands of the
// context menu with their states, the file tab messages and the re-selection
// the frame asks for. The clock stands at Friday 2024-05-10 09:00 in UTC.
#include "panes/BarList.h"

#include "panes/BarListCtrl.h"
#include "panes/ClipboardText.h"

#include "view/ViewCommands.h"

#include "model/TodoThreshold.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/panes/PanesTestSupport.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using panestest::FakePaneHost;
using panestest::RoutingMainWindow;

namespace {

// The year is that of the fixed clock, so Day(5, 10) is today in these tests.
DateValue Day(int month, int day) { return DateValue::FromDate(2024, month, day); }

// The fixture gives one file with three tasks, one for each of the groups late, today and
// tomorrow. The pane is not made in SetUp(): a test first changes the profile or adds tasks and
// then calls Open(), which builds the pane from that state.
class BarListTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        // The threshold is shared beyond the pane and would outlast the test, so the old value is
        // kept here and put back in TearDown().
        saved_threshold_ = GetTodoThreshold();
        SetTodoThreshold(8);
        file_ = AddFile(L"計画");
        // The dates decide the group against the clock's 10 May: an end on 3 May is late, a begin
        // on 10 May is today, and a begin on 11 May is tomorrow.
        late_ = Planned(L"遅れ", Day(5, 1), Day(5, 3));
        today_ = Planned(L"本日", Day(5, 10), Day(5, 12));
        tomorrow_ = Planned(L"明日", Day(5, 11), Day(5, 12));
    }
    void TearDown() override
    {
        // The pane was built on the document, so it goes before the base class takes the document
        // down.
        pane_.reset();
        SetTodoThreshold(saved_threshold_);
        VornDocTest::TearDown();
    }
    // Without a parent the task goes under file_, which must therefore exist already. The dates
    // are written straight to the task and not through a document command.
    CTask* Planned(const std::wstring& name, DateValue begin, DateValue end, CTask* parent = nullptr)
    {
        CTask* task = AddTask(parent ? parent : file_, name);
        task->begin = begin;
        task->end = end;
        return task;
    }
    // Makes the pane with the settings as they stand and lists the tasks.
    void Open()
    {
        pane_ = std::make_unique<CBarList>(doc_.get());
        auto host = std::make_unique<FakePaneHost>();
        // The raw pointer is taken before the host is moved into the pane. The pane owns the fake
        // from then on, so host_fake_ is valid only as long as pane_ is.
        host_fake_ = host.get();
        pane_->SetHost(std::move(host));
        main_.SetPane(pane_.get());
        pane_->resize(320, 400);
        pane_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pane_.get()));
        pane_->activateWindow();
        // Focus and key tests depend on an active window, and activation arrives through the event
        // loop, so it has to be waited for.
        ASSERT_TRUE(QTest::qWaitForWindowActive(pane_.get()));
        // Tests write task fields directly. The cache is reset before the announcement so that the
        // pane builds its rows from the tasks as they are now.
        doc_->ResetTaskCache();
        AnnounceTasksChanged();
    }
    CBarListCtrl* List() { return pane_->List(); }
    // Gives -1 for a task that is not listed, which the tests use to see that a task has left. A
    // header row has a null task, so a null argument would find the first header.
    int RowOf(const CTask* task)
    {
        for (int row = 0; row < List()->GetItemCount(); ++row)
            if (List()->GetItemTask(row) == task)
                return row;
        return -1;
    }
    // A negative x clicks the middle of the row; otherwise x counts from the row's left edge. The
    // row has to be listed and scrolled into view, because the event goes to the viewport at the
    // row's present place.
    void Click(int row, int x = -1, Qt::MouseButton button = Qt::LeftButton)
    {
        const QRect rect = List()->GetItemRect(row);
        const QPoint point(x < 0 ? rect.center().x() : rect.left() + x, rect.center().y());
        QTest::mouseClick(List()->viewport(), button, Qt::NoModifier, point);
    }
    void ClickCheckBox(int row) { Click(row, List()->CheckBoxOffset() + 6); }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        List()->setFocus();
        QTest::keyClick(List(), static_cast<Qt::Key>(key), modifiers);
    }
    // Call it before Open(), since it writes to the profile and not to an existing pane. With
    // showChecked false a ticked task is to leave the list; with true it stays.
    void UseChecks(bool showChecked)
    {
        app_.GetProfile().SetBool(L"ToDo", L"EnableCheck", true);
        app_.GetProfile().SetBool(L"ToDo", L"Checked", showChecked);
        app_.GetProfile().SetInt(L"ToDo", L"LT", kCheckForever);
    }

    int saved_threshold_ = 0;
    CTask* file_ = nullptr;
    CTask* late_ = nullptr;
    CTask* today_ = nullptr;
    CTask* tomorrow_ = nullptr;
    RoutingMainWindow main_;
    std::unique_ptr<CBarList> pane_;
    FakePaneHost* host_fake_ = nullptr;
};

} // namespace

TEST_F(BarListTest, RowsAreGroupedUnderHeadersWithTheirCounts)
{
    Open();
    ASSERT_EQ(List()->GetItemCount(), 6);
    // A header row has a text and no task; a task row has a task and an empty item text.
    const std::pair<const wchar_t*, CTask*> rows[] = {{L"遅延", nullptr}, {L"", late_},     {L"今日", nullptr},
                                                      {L"", today_},      {L"明日", nullptr}, {L"", tomorrow_}};
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(List()->GetItemText(row), rows[row].first) << row;
        EXPECT_EQ(List()->GetItemTask(row), rows[row].second) << row;
    }
    EXPECT_EQ(pane_->RowByte(0), 1) << "a header counts its tasks";
    // RowByte() means two things: on a header the number of tasks below it, on a task row the
    // group.
    EXPECT_EQ(pane_->RowByte(5), 4) << "a task row carries its group";
    // The map gives -1 for a header and otherwise the task's place counted without headers, so row
    // 5 maps to 2.
    EXPECT_EQ(pane_->RowMap(), (std::vector<int>{-1, 0, -1, 1, -1, 2}));
}

TEST_F(BarListTest, ClicksAndArrowKeysSelectTasksSteppingOverHeaders)
{
    Open();
    Click(RowOf(late_));
    ASSERT_EQ(doc_->GetSelectedTask(), late_);
    EXPECT_TRUE(List()->IsItemSelected(1));
    EXPECT_EQ(pane_->TaskBelow(), nullptr) << "the row below is a header";

    // late_ is on row 1 and a header on row 2, so one press has to move two rows.
    Key(Qt::Key_Down);
    EXPECT_EQ(doc_->GetSelectedTask(), today_);
    EXPECT_TRUE(List()->IsItemSelected(3));
    EXPECT_FALSE(List()->IsItemSelected(1));
    Key(Qt::Key_Down);
    EXPECT_EQ(doc_->GetSelectedTask(), tomorrow_);
    Key(Qt::Key_Down);
    EXPECT_EQ(doc_->GetSelectedTask(), tomorrow_) << "Down on the last task row";
    Key(Qt::Key_Home);
    EXPECT_EQ(doc_->GetSelectedTask(), late_);
    // Above row 1 there is only the header on row 0, so the selection has nowhere to go and stays.
    Key(Qt::Key_Up);
    EXPECT_EQ(doc_->GetSelectedTask(), late_) << "Up on the first task row";
    Key(Qt::Key_End);
    EXPECT_EQ(doc_->GetSelectedTask(), tomorrow_);

    // A header row leaves the document's selection alone.
    const size_t before = main_.Count(UM_SELECTION_CHANGED);
    Click(0);
    EXPECT_EQ(doc_->GetSelectedTask(), tomorrow_);
    // The click on a header is still announced once, although the selected task is the same. The
    // pane's own address in wParam names the sender.
    EXPECT_EQ(main_.Count(UM_SELECTION_CHANGED), before + 1);
    EXPECT_EQ(main_.sent.back().wParam, reinterpret_cast<uintptr_t>(pane_.get()));
}

TEST_F(BarListTest, CheckBoxTogglesThroughTheDocumentAndTheTaskLeavesAboutOneSecondLater)
{
    UseChecks(false);
    Open();
    // The row is selected first, so that the undo count taken next covers the tick alone.
    Click(RowOf(today_));
    const size_t undo = doc_->undo_list.size();
    ClickCheckBox(RowOf(today_));
    ASSERT_TRUE(IsDateSet(today_->check));
    EXPECT_EQ(doc_->undo_list.size(), undo + 1) << "one undo step";
    EXPECT_NE(RowOf(today_), -1) << "a ticked task stays for a while";

    // The clock moves only when told to and the timer message is sent by hand. The task is still
    // listed at 500 ms and gone at 1000 ms.
    clock_.Advance(500);
    pane_->OnAppMessage(UM_TIMER_TICK, 0, 0);
    EXPECT_NE(RowOf(today_), -1);
    clock_.Advance(500);
    pane_->OnAppMessage(UM_TIMER_TICK, 0, 0);
    EXPECT_EQ(RowOf(today_), -1);
    // Zero means that no rebuild is waiting; the tick that removed the row also cleared the time.
    EXPECT_EQ(pane_->PendingRebuildTime(), 0u);

    doc_->Undo();
    EXPECT_FALSE(today_->check.IsValid());
}

TEST_F(BarListTest, UntickingKeepsTheTaskAndReadOnlyTasksCannotBeTicked)
{
    UseChecks(false);
    today_->check = DateValue::Now();
    // Replaces the false that UseChecks() has just written. The task is ticked before the pane
    // opens and must be listed for its box to be clicked.
    app_.GetProfile().SetBool(L"ToDo", L"Checked", true);
    Open();
    Click(RowOf(today_));
    ClickCheckBox(RowOf(today_));
    EXPECT_FALSE(today_->check.IsValid());
    EXPECT_EQ(pane_->PendingRebuildTime(), 0u) << "checked tasks are listed: no deferred rebuild";
    EXPECT_NE(RowOf(today_), -1);

    // The whole file becomes read-only, not the task. The click must then leave both the check
    // date and the undo list as they were.
    Record(file_).writable = false;
    const size_t undo = doc_->undo_list.size();
    ClickCheckBox(RowOf(today_));
    EXPECT_FALSE(today_->check.IsValid());
    EXPECT_EQ(doc_->undo_list.size(), undo);
}

TEST_F(BarListTest, ClearingAllChecksSkipsTasksTheUserMayNotEdit)
{
    UseChecks(true);
    const UserNameList me = MakeUsers({L"me"});
    // The host keeps a pointer to this local list, so it is set back to null at the end of the
    // test.
    host_.users = &me;
    CTask* guarded = AddTask(file_, L"他人のフォルダ", true);
    // The restriction sits on the folder, whose owner is bob, while the user is me. The task
    // inside gets no owner list of its own, so the test also covers the restriction coming from a
    // parent.
    guarded->owners = MakeUsers({L"bob"}, kOwnerRestrictEdit);
    CTask* foreign = AddTask(guarded, L"他人の作業");
    for (CTask* task : {late_, today_, foreign})
        task->check = DateValue::Now();
    Open();
    ASSERT_NE(RowOf(foreign), -1);
    const size_t undo = doc_->undo_list.size();
    host_fake_->menu_answer = CBarList::kCmdClearChecks;
    // The answer was set beforehand, so the right click opens the menu and runs the command in one
    // go.
    Click(RowOf(late_), -1, Qt::RightButton);
    EXPECT_EQ(host_fake_->menus, 1);
    EXPECT_TRUE(host_fake_->items.at(CBarList::kCmdClearChecks).enabled);
    EXPECT_FALSE(late_->check.IsValid());
    EXPECT_FALSE(today_->check.IsValid());
    EXPECT_TRUE(foreign->check.IsValid()) << "its owner list keeps the mark";
    // Two marks were removed, yet the undo list grows by one: the command is a single step.
    EXPECT_EQ(doc_->undo_list.size(), undo + 1);
    // And says so.
    ASSERT_EQ(host_.boxes.size(), 1u);
    // The count in the message is that of the tasks left alone, here just foreign.
    EXPECT_EQ(host_.boxes[0].text, L"編集が制限されている 1 件のタスクは変更されませんでした。");

    // Its check box says why its mark stays.
    host_.boxes.clear();
    Click(RowOf(foreign));
    ClickCheckBox(RowOf(foreign));
    EXPECT_TRUE(foreign->check.IsValid());
    // The refused click adds no undo step, so the count is still the one left by the clearing.
    EXPECT_EQ(doc_->undo_list.size(), undo + 1);
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].text, L"このタスクは編集が制限されているため、変更できません。");
    host_.users = nullptr;
}

TEST_F(BarListTest, MenuStatesFollowTheSettingsAndCommandsAreSaved)
{
    Open();
    host_fake_->menu_answer = CBarList::kCmdShowB;
    pane_->ShowContextMenu(QPoint(10, 60));
    ASSERT_EQ(host_fake_->menus, 1);
    // A reference to the fake's own record, which a later menu fills anew. The states were noted
    // when the menu was shown, before the picked command ran, so B is still ticked here although
    // the command has switched it off.
    const auto& items = host_fake_->items;
    EXPECT_FALSE(items.at(CBarList::kCmdClearChecks).enabled) << "check marks are not in use";
    EXPECT_FALSE(items.at(CBarList::kCmdShowChecked).enabled);
    EXPECT_TRUE(items.at(CBarList::kCmdShowB).checked);
    EXPECT_TRUE(items.at(32922).checked) << "look-ahead すべて";
    EXPECT_FALSE(items.at(32914).checked);
    EXPECT_TRUE(items.at(CBarList::kCmdGroupView).checked);
    EXPECT_TRUE(items.at(CBarList::kCmdBegin).enabled);

    // The frame's commands in the menu take the frame's state.
    host_fake_->frame_states[CBarList::kCmdBegin] = {false, QStringLiteral("開始")};
    host_fake_->frame_states[CBarList::kCmdComplete] = {true, QStringLiteral("予定 (5) まで終了")};
    // With 0 nothing is picked, so this menu only reports its states and changes no setting.
    host_fake_->menu_answer = 0;
    host_fake_->texts.clear();
    pane_->ShowContextMenu(QPoint(10, 60));
    ASSERT_EQ(host_fake_->menus, 2);
    EXPECT_FALSE(host_fake_->items.at(CBarList::kCmdBegin).enabled);
    EXPECT_TRUE(host_fake_->items.at(CBarList::kCmdComplete).enabled);
    EXPECT_EQ(host_fake_->texts.at(1), QStringLiteral("予定 (5) まで終了"));
    host_fake_->frame_states.clear();

    // Showing B was switched off: saved, and the rebuild drops the tasks.
    EXPECT_FALSE(pane_->Settings().show_b);
    // The profile stores the switch as the text "false", not as a number.
    EXPECT_EQ(app_.GetProfile().GetString(L"ToDo", L"B", L""), L"false");
    // The headers go too: a group without tasks has no row.
    EXPECT_EQ(List()->GetItemCount(), 0);

    // A command the pane does not handle goes to the main window.
    host_fake_->menu_answer = CBarList::kCmdComplete;
    pane_->ShowContextMenu(QPoint(10, 60));
    EXPECT_EQ(host_fake_->sent, (std::vector<int>{CBarList::kCmdComplete}));
    // Outside the pane no menu opens.
    pane_->ShowContextMenu(QPoint(-5, 10));
    // The count stays at the three menus opened before, so the point outside added none.
    EXPECT_EQ(host_fake_->menus, 3);

    // The look-ahead is shared and saved, and announced as a settings change.
    EXPECT_TRUE(pane_->OnToDoCommand(32914));
    // Command 32914 stands for a look-ahead of 0. The fixture's 8 was shown above as a tick on
    // 32922, eight ids further on.
    EXPECT_EQ(GetTodoThreshold(), 0);
    EXPECT_EQ(app_.GetProfile().GetInt(L"ToDo", L"Threshold", -1), 0);
    EXPECT_EQ(main_.Count(UM_SETTINGS_CHANGED), 1u);

    EXPECT_TRUE(pane_->OnToDoCommand(CBarList::kCmdOptions));
    ASSERT_FALSE(main_.posted.empty());
    EXPECT_EQ(main_.posted.back().message, UM_OPEN_OPTIONS);
    EXPECT_EQ(main_.posted.back().wParam, 5101u);
}

TEST_F(BarListTest, BackspaceReturnsThroughTheSelectionHistory)
{
    Open();
    Click(RowOf(late_));
    Click(RowOf(today_));
    Click(RowOf(tomorrow_));
    // The entries are places among the tasks, not rows: the clicked rows were 1, 3 and 5.
    EXPECT_EQ(pane_->BackHistory(), (std::vector<int>{0, 1, 2}));
    Key(Qt::Key_Backspace);
    EXPECT_EQ(doc_->GetSelectedTask(), today_);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(doc_->GetSelectedTask(), late_);
    // Only the entry of late_ itself is left by now, so there is nothing earlier to return to.
    Key(Qt::Key_Backspace);
    EXPECT_EQ(doc_->GetSelectedTask(), late_) << "the history is used up";
}

TEST_F(BarListTest, HistoryKeepsTheNewestSixtyFour)
{
    // With the fixture's three tasks this makes 73, numbered 0 to 72. Clicking each of them once
    // overfills the history by nine.
    for (int i = 0; i < 70; ++i)
        Planned(L"t" + std::to_wstring(i), Day(5, 20), Day(5, 21));
    Open();
    for (int row = 0; row < List()->GetItemCount(); ++row)
        if (List()->GetItemTask(row) != nullptr) {
            // A click goes to a point in the viewport, so a row further down must be scrolled into
            // view first.
            List()->EnsureVisible(row);
            Click(row);
        }
    const std::vector<int> history = pane_->BackHistory();
    ASSERT_EQ(history.size(), 64u);
    EXPECT_EQ(history.back(), 72);
    // The newest 64 entries run from 9 to 72; the entries 0 to 8 were dropped from the front.
    EXPECT_EQ(history.front(), 72 - 63);
}

TEST_F(BarListTest, CtrlCCopiesTheListAsText)
{
    Open();
    Key(Qt::Key_C, Qt::ControlModifier);
    std::wstring text;
    ASSERT_TRUE(GetClipboardText(text));
    // Each group is a line with its name, its count in brackets and a rule, followed by one line
    // for each task.
    EXPECT_EQ(text, L"遅延(1)──────────\n遅れ\n今日(1)──────────\n本日\n明日(1)──────────\n明日\n");
    // Letters are the view's commands; Enter opens the task.
    Key(Qt::Key_S);
    EXPECT_EQ(host_fake_->sent, (std::vector<int>{33010}));
    // Key() sends a press and a release, which together make one open command. That command is
    // posted, while the letter's command above was sent.
    Key(Qt::Key_Return);
    EXPECT_EQ(host_fake_->posted, (std::vector<int>{CBarListCtrl::kCmdOpenTask}));
}

TEST_F(BarListTest, EnterOpensOnTheReleaseOfItsOwnPress)
{
    Open();
    List()->setFocus();
    struct Case {
        const char* what;
        std::vector<QEvent::Type> keys;
        size_t posted;
    };
    // The release of an Enter that answered a box comes here once the box
    // has gone, without its press.
    const Case cases[] = {
        {"a press and its release", {QEvent::KeyPress, QEvent::KeyRelease}, 1},
        {"a release alone", {QEvent::KeyRelease}, 0},
        {"a press, its release and a second release", {QEvent::KeyPress, QEvent::KeyRelease, QEvent::KeyRelease}, 1},
        {"a press alone", {QEvent::KeyPress}, 0},
    };
    for (const Case& c : cases) {
        // The release that closes a round can itself complete a pending press and post a command
        // after the check, so the record is emptied before each case.
        host_fake_->posted.clear();
        for (const QEvent::Type type : c.keys) {
            // Events are sent one by one because QTest::keyClick would send the press and the
            // release together.
            QKeyEvent key(type, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(List(), &key);
        }
        EXPECT_EQ(host_fake_->posted.size(), c.posted) << c.what;
        // The next case starts with no press pending.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(List(), &release);
    }
}

TEST_F(BarListTest, FileTabFollowsTheCurrentFileAndTabMessages)
{
    CTask* other = AddFile(L"別案件");
    CTask* elsewhere = Planned(L"別件", Day(5, 10), Day(5, 11), other);
    Open();
    // Selecting in the document is not enough for the pane: the announcement on the next line
    // makes it take up the file of the selected task and name its tab after it.
    doc_->SelectTask(elsewhere);
    VornApp::NotifySelectionChanged(nullptr);
    EXPECT_EQ(pane_->Tabs()->tabText(1), QStringLiteral("別案件"));

    // A change of tab inside the pane is applied and told with the origin flag.
    pane_->Tabs()->setCurrentIndex(1);
    // One header and the one task of the other file; the tasks of the first file are not listed on
    // this tab.
    EXPECT_EQ(List()->GetItemCount(), 2);
    EXPECT_EQ(List()->GetItemTask(1), elsewhere);
    bool told = false;
    // The low part of lParam carries the tab and 0x10000 marks the pane as the origin. The whole
    // record is searched, since other messages may have followed.
    for (const auto& r : main_.sent)
        told = told || (r.message == UM_SELECT_FILE_TAB && r.lParam == (0x10000 | 1));
    EXPECT_TRUE(told);
    EXPECT_EQ(app_.GetProfile().GetInt(L"ToDo", L"Tab", -1), 1);

    // Its echo is ignored; the view's tab 1 counts as "すべて".
    pane_->OnAppMessage(UM_SELECT_FILE_TAB, 0, 0x10000 | 0);
    // The message asked for tab 0, so staying on 1 shows that a message with the origin flag is
    // not acted on.
    EXPECT_EQ(pane_->CurrentTab(), 1);
    pane_->OnAppMessage(UM_SELECT_FILE_TAB, 0, 1);
    EXPECT_EQ(pane_->CurrentTab(), 0);
    // Three headers and four tasks: the other file's task begins on 10 May and joins the group of
    // today.
    EXPECT_EQ(List()->GetItemCount(), 7);
}

TEST_F(BarListTest, ReselectsTheRowBelowOnceTheSelectedTaskEnded)
{
    Open();
    Click(RowOf(today_));
    List()->setFocus();
    ASSERT_EQ(pane_->TaskBelow(), nullptr) << "a header follows";
    Click(RowOf(late_));
    // The task to select next is given by hand, because the row below late_ is a header and
    // TaskBelow() would give none.
    pane_->SetTaskToReselect(today_);
    EXPECT_FALSE(pane_->SelectFocusedTask()) << "the selected task has not ended";
    late_->end_act = Day(5, 10);
    late_->begin_act = Day(5, 10);
    // No new SetTaskToReselect() was needed after the refusal above, so a refused call keeps the
    // stored task.
    EXPECT_TRUE(pane_->SelectFocusedTask());
    EXPECT_EQ(doc_->GetSelectedTask(), today_);
    tomorrow_->end_act = Day(5, 10);
    pane_->SetTaskToReselect(tomorrow_);
    pane_->setFocus();
    // A stop date counts as an end as well. The selected task is today_ by now, so its fields
    // decide.
    today_->stop = Day(5, 10);
    EXPECT_TRUE(pane_->SelectFocusedTask());
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(pane_->SelectFocusedTask()) << "the focus is elsewhere";
}

TEST_F(BarListTest, DebugDisplayShowsARunningPaintCountOnTaskRows)
{
    Open();
    const int row = RowOf(late_);
    ASSERT_GE(row, 0);
    const QRect rect(0, 0, 300, List()->RowHeight());
    // Each call paints the same row into a fresh white image of the same size, so two results can
    // be compared pixel by pixel.
    auto paint = [&]() {
        QImage image(rect.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(List()->font());
        List()->PaintRow(painter, rect, row);
        return image;
    };
    // The debug display is a switch outside the pane. The plain picture is only a valid reference
    // while it is off.
    ASSERT_FALSE(viewcmd::IsDebugDisplayOn());
    const QImage plain = paint();
    EXPECT_EQ(paint(), plain) << "without the debug display a row paints the same each time";

    viewcmd::SetDebugDisplayOn(true);
    const QImage first = paint();
    const QImage second = paint();
    // Switched off ahead of the comparisons, and the last paint of the test relies on it being
    // off.
    viewcmd::SetDebugDisplayOn(false);
    EXPECT_NE(first, plain) << "the count is drawn";
    EXPECT_NE(second, first) << "the count runs on";
    // Only the top left carries it: the right part of the row is unchanged.
    EXPECT_EQ(first.copy(rect.width() / 2, 0, rect.width() / 2, rect.height()),
              plain.copy(rect.width() / 2, 0, rect.width() / 2, rect.height()));
    // The count leaves nothing behind in the row once the display is off again.
    EXPECT_EQ(paint(), plain);
}

TEST_F(BarListTest, AnotherTabStartsAtTheTop)
{
    for (int i = 0; i < 40; ++i)
        Planned(L"作業" + std::to_wstring(i), Day(5, 10), Day(5, 12));
    Open();
    QScrollBar* bar = List()->verticalScrollBar();
    bar->setValue(bar->maximum());
    // Guards the test: if the 43 tasks fitted into the pane, the final check for 0 would pass
    // without any scrolling back.
    ASSERT_GT(bar->value(), 0);
    pane_->Tabs()->setCurrentIndex(1);
    ASSERT_EQ(pane_->CurrentTab(), 1);
    EXPECT_EQ(bar->value(), 0);
}
