// The frame's panes: each a CDialogPane, the property panes holding their
// selectors, the To-Do and shortcut panes in place, the program's messages
// reaching the panes' contents before the views, the To-Do re-selection and
// progress target around "終了", and tasks dropped on the shortcut list.
#include "shell/frame/MainFrame.h"

#include "document/DocChange.h"
#include "shell/frame/FramePaneHost.h"
#include "shell/frame/FrameViewHost.h"

#include "panes/BarList.h"
#include "panes/BarListCtrl.h"
#include "panes/BarShortcut.h"
#include "panes/BarShortcutCtrl.h"
#include "panes/DialogPane.h"
#include "panes/PropPage.h"
#include "panes/PropPageFile.h"
#include "panes/PropertyTabs.h"
#include "panes/Property.h"
#include "panes/PropertySelector.h"

#include "model/TodoThreshold.h"
#include "tests/frame/FrameTestSupport.h"

#include <QAction>
#include <QDockWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace frame;

namespace {

// A view that notes what the property panes show when a message reaches it.
class WatchingView : public AppWindow {
public:
    explicit WatchingView(std::function<void(uint32_t)> watch) : watch_(std::move(watch)) {}
    intptr_t OnAppMessage(uint32_t message, uintptr_t, intptr_t) override
    {
        // The callback runs inside the delivery itself, so it sees the panes as they are at the
        // moment the view's turn comes, not after the message has gone round.
        watch_(message);
        return 0;
    }

private:
    std::function<void(uint32_t)> watch_;
};

class MainFramePanesTest : public VornDocTest {
protected:
    // The variable is redirected in the constructor, before SetUp makes the frame, so what the
    // frame stores goes to a temporary folder.
    MainFramePanesTest() : registry_("VORN_REGISTRY_DIR", registryDir_.path()) {}

    void SetUp() override
    {
        VornDocTest::SetUp();
        app_.SetStartupComplete(true);
        frame_ = std::make_unique<MainFrame>(doc_.get());
        frame_->resize(1280, 800);
        frame_->Create();
        frame_->show();
    }
    void TearDown() override
    {
        // The frame was given a raw pointer to the document, so it has to go before the base class
        // takes its own state down.
        frame_.reset();
        VornDocTest::TearDown();
    }
    // Gives null when the pane's widget is not a CPropertySelector; the pane itself must exist, so
    // this is only usable after Create().
    CPropertySelector* Selector(FramePane pane)
    {
        return dynamic_cast<CPropertySelector*>(frame_->Pane(pane)->widget());
    }

    // The order matters: registry_ is built from registryDir_.path(), so the folder must be
    // declared, and thus constructed, first.
    testsupport::TempDir registryDir_;
    testsupport::EnvOverride registry_;
    std::unique_ptr<MainFrame> frame_;
};

} // namespace

TEST_F(MainFramePanesTest, EveryPaneIsADialogPaneAndThePropertyPanesHoldSelectors)
{
    for (const PaneInfo& info : Panes()) {
        auto* pane = dynamic_cast<CDialogPane*>(frame_->Pane(info.pane));
        ASSERT_NE(pane, nullptr) << info.id;
        EXPECT_NE(pane->Content(), nullptr) << info.id;
    }
    // Both panes hold the same pair of properties and differ in control id. The index order (0
    // task, 1 file) is what Current() returns, and the next test relies on it.
    const std::pair<FramePane, int> properties[] = {{FramePane::Property, 59504}, {FramePane::Property2, 59505}};
    for (const auto& [pane, id] : properties) {
        CPropertySelector* selector = Selector(pane);
        ASSERT_NE(selector, nullptr);
        EXPECT_EQ(selector->ControlId(), id);
        ASSERT_EQ(selector->PropertyCount(), 2);
        EXPECT_EQ(selector->PropertyAt(0)->Kind(), property::Kind::Task);
        EXPECT_EQ(selector->PropertyAt(1)->Kind(), property::Kind::File);
        EXPECT_EQ(selector->Current(), 0);
    }
    EXPECT_EQ(frame_->Pane(FramePane::ToDo)->widget()->minimumWidth(),
              frame_->Pane(FramePane::Property)->widget()->minimumWidth());
    EXPECT_EQ(frame_->Pane(FramePane::Shortcut)->widget()->minimumSize(), QSize(220, 60));
    EXPECT_NE(dynamic_cast<CBarList*>(frame_->Pane(FramePane::ToDo)->widget()), nullptr);
    // The static_cast rests on the loop above, which has checked each pane with a dynamic_cast.
    EXPECT_EQ(static_cast<CDialogPane*>(frame_->Pane(FramePane::ToDo))->ShownDialog(),
              frame_->Pane(FramePane::ToDo)->widget());
    EXPECT_NE(dynamic_cast<CBarShortcut*>(frame_->Pane(FramePane::Shortcut)->widget()), nullptr);
}

TEST_F(MainFramePanesTest, SelectionReachesThePropertyPanesBeforeTheViews)
{
    CTask* file = AddFile(L"計画");
    CTask* task = AddTask(file, L"作業");
    std::vector<std::pair<int, int>> seen; // what both property panes show when the view hears of it
    // Both selectors are read when the view is told of the selection. Had the view been told
    // first, it would have noted the state before each change: {0, 0} for the file, then {1, 1}
    // for the task.
    WatchingView view([&](uint32_t message) {
        if (message == UM_SELECTION_CHANGED)
            seen.emplace_back(Selector(FramePane::Property)->Current(), Selector(FramePane::Property2)->Current());
    });
    frame_->Router().SetViews({&view}, &view);

    doc_->selection = {file};
    VornApp::NotifySelectionChanged(nullptr);
    doc_->selection = {task};
    VornApp::NotifySelectionChanged(nullptr);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 1}, {0, 0}}));

    // A task change reaches the pages of the shown property: the hidden
    // pages of the task property mark themselves stale.
    CProperty* taskProperty = Selector(FramePane::Property)->PropertyAt(0);
    // The last selection was a task, so the task property is the shown one here and its page 0 is
    // in front.
    AnnounceTasksChanged();
    EXPECT_FALSE(taskProperty->PageAt(0)->IsStale());
    EXPECT_TRUE(taskProperty->PageAt(1)->IsStale());
}

TEST_F(MainFramePanesTest, EndingATaskFromTheToDoListMovesToTheRowBelowAndFillsItsProgress)
{
    // The threshold is not part of the fixture, so the old value is read first and put back in the
    // last line.
    const int threshold = GetTodoThreshold();
    SetTodoThreshold(8);
    CTask* file = AddFile(L"計画");
    // Makes a task under way: 2 of 10 done, begun on its planned day. The expected 5 below is half
    // of deg_max, so the "today" in use must lie within the planned span, not after it.
    auto started = [&](const wchar_t* name, double value) {
        CTask* task = AddTask(file, name);
        task->p = true;
        task->deg_max = 10;
        task->deg = value;
        task->begin = DateValue::FromDate(2024, 5, 6);
        task->end = DateValue::FromDate(2024, 5, 15);
        task->begin_act = task->begin;
        return task;
    };
    CTask* first = started(L"一", 2);
    CTask* second = started(L"二", 2);
    // The fields were written straight into the tasks, past the document, so its cache is dropped
    // before the pane is told to refill.
    doc_->ResetTaskCache();
    auto* todo = dynamic_cast<CBarList*>(frame_->Pane(FramePane::ToDo)->widget());
    ASSERT_NE(todo, nullptr);
    doc_->SelectTask(first);
    AnnounceTasksChanged();
    // The row below is checked before the command runs, because it is where the selection has to
    // land afterwards.
    ASSERT_EQ(todo->TaskBelow(), second);
    // Where the keyboard focus is decides what the command does with the selection, and a widget
    // gets the focus only in an active window, hence the wait before setFocus().
    frame_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
    todo->List()->setFocus();

    frame_->Cmd(kIdComplete);
    EXPECT_TRUE(IsDateSet(first->end_act));
    EXPECT_DOUBLE_EQ(first->deg, 5.0) << "raised to what the plan expects by today";
    EXPECT_EQ(doc_->GetSelectedTask(), second);
    // The list's own highlight is checked besides the document's selection, since the two are
    // separate states that must agree. Rows count from 0.
    EXPECT_TRUE(todo->List()->IsItemSelected(1));

    // From the view the selection stays on the ended task.
    frame_->setFocus();
    // The selection is rebuilt and announced so that this half starts with the second task alone
    // selected, whatever the first half left behind.
    doc_->ClearSelection();
    doc_->SelectTask(second);
    VornApp::NotifySelectionChanged(nullptr);
    frame_->Cmd(kIdComplete);
    EXPECT_EQ(doc_->GetSelectedTask(), second);
    SetTodoThreshold(threshold);
}

TEST_F(MainFramePanesTest, TasksDroppedOnTheShortcutListShowItsBookmarkTab)
{
    auto* shortcut = dynamic_cast<CBarShortcut*>(frame_->Pane(FramePane::Shortcut)->widget());
    ASSERT_NE(shortcut, nullptr);
    ASSERT_TRUE(shortcut->isVisible());
    const QWidget* list = shortcut->List();
    // The hit test takes global screen coordinates, so points in the list are mapped first. No
    // drag is simulated: the hit test and the refresh are called directly.
    EXPECT_TRUE(frame_->Views()->IsOverShortcutPane(list->mapToGlobal(list->rect().center())));
    // Twenty pixels above and left of the list's corner must already miss.
    EXPECT_FALSE(frame_->Views()->IsOverShortcutPane(list->mapToGlobal(QPoint(-20, -20))));
    frame_->Views()->RefreshShortcutPane();
    EXPECT_EQ(shortcut->CurrentTab(), 1);
}

TEST_F(MainFramePanesTest, TheToDoMenusFrameCommandsTakeTheFramesState)
{
    CTask* file = AddFile(L"計画");
    CTask* task = AddTask(file, L"一");
    task->p = true;
    task->deg_max = 10;
    task->deg = 2;
    task->begin = DateValue::FromDate(2024, 5, 6);
    task->end = DateValue::FromDate(2024, 5, 15);
    task->begin_act = task->begin;
    doc_->ResetTaskCache();
    FramePaneHost host(*frame_);
    QAction item(QStringLiteral("終了"));
    // The item is not the frame's own action; the command id in its data is the only link between
    // the two.
    item.setData(kIdComplete);

    doc_->ClearSelection();
    // With nothing selected the item is disabled and keeps its plain text, which shows that the
    // number added below comes from the selected task.
    host.UpdateFrameCommand(item);
    EXPECT_FALSE(item.isEnabled()) << "nothing to end";
    EXPECT_EQ(item.text(), QStringLiteral("終了"));

    doc_->SelectTask(task);
    // Neither RefreshCommands() nor the event loop runs between the selection and this call, so
    // the host has to work out the state at once. The 5 in the text is the planned progress of a
    // task with 2 of 10 done.
    host.UpdateFrameCommand(item);
    EXPECT_TRUE(item.isEnabled());
    EXPECT_EQ(item.text(), QStringLiteral("予定 (5) まで終了")) << "without waiting for the next idle pass";
}

TEST_F(MainFramePanesTest, TheFilePagesSettingsButtonIsReachedAfterSwitchingTabs)
{
    CTask* file = AddFile(L"計画");
    AddTask(file, L"作業");
    doc_->current_file = file;
    doc_->selection = {file};
    VornApp::NotifySelectionChanged(nullptr);
    CPropertySelector* selector = Selector(FramePane::Property);
    ASSERT_EQ(selector->Current(), property::kFileProperty);
    CProperty* fileProperty = selector->PropertyAt(property::kFileProperty);
    // Converts the page's bit into a tab index; a negative result would mean that the property has
    // no tab for it, and SelectTab must not be reached with that.
    const int tab = fileProperty->TabOfBit(property::kPageFile);
    ASSERT_GE(tab, 0);
    // Each tab is brought to the front once, with events processed in between so that showing and
    // hiding really take place before the file page is chosen again.
    for (int i = 0; i < fileProperty->PageCount(); ++i) {
        fileProperty->SelectTab(i);
        QCoreApplication::processEvents();
    }
    fileProperty->SelectTab(tab);
    QCoreApplication::processEvents();
    auto* page = dynamic_cast<CPropPageFile*>(fileProperty->PageAt(tab));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->SettingsButton(), nullptr);
    // isVisibleTo() asks whether anything between the button and the property hides it, so the
    // answer does not depend on whether the pane around them is on screen.
    EXPECT_TRUE(page->SettingsButton()->isVisibleTo(fileProperty));
}
