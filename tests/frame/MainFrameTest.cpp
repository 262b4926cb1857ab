/*
 * Drives a real main window over a test document and checks what it is built with, how its
 * commands get their state, how its layout is saved, whom messages reach and when it may close.
 * The fixture makes a new frame for each test and keeps its stored state in a temporary folder.
 * The tests act through Cmd(), key presses, close() or the program's messages, then read the
 * docks, the actions and the message boxes noted by the host. After a direct change to the
 * document, RefreshCommands() must run before an action's state is read; Cmd() brings the check
 * marks up to date itself.
 */
#include "shell/frame/MainFrame.h"

#include "document/DocChange.h"
#include "shell/frame/VornStatusBar.h"

#include "document/AttachmentWatch.h"

#include "tests/frame/FrameTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QMenuBar>
#include <QSplitter>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

using namespace frame;
using frametest::Names;
using frametest::Received;
using frametest::RecordingWindow;

namespace {

class MainFrameTest : public VornDocTest {
protected:
    MainFrameTest() : registry_("VORN_REGISTRY_DIR", registryDir_.path()) {}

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
        // The frame works on a raw pointer to the document, so it is destroyed before the base
        // class tears down.
        frame_.reset();
        VornDocTest::TearDown();
    }

    // Declared before registry_, whose constructor takes this folder's path.
    testsupport::TempDir registryDir_;
    testsupport::EnvOverride registry_;
    std::unique_ptr<MainFrame> frame_;
};

} // namespace

TEST_F(MainFrameTest, OpensWithMenusToolBarFindBoxStatusBarAndFiveDocks)
{
    EXPECT_TRUE(frame_->IsReady());
    const QList<QAction*> menus = frame_->menuBar()->actions();
    ASSERT_EQ(menus.size(), static_cast<qsizetype>(MainMenu().size()));
    for (size_t i = 0; i < MainMenu().size(); ++i) {
        EXPECT_EQ(menus[static_cast<qsizetype>(i)]->text(), QString::fromStdWString(MainMenu()[i].title));
        // Separators are left out on both sides, so a menu of two commands with a separator
        // between them counts as 2.
        size_t expected = 0;
        for (int id : MainMenu()[i].items)
            expected += id != kIdSeparator ? 1 : 0;
        size_t commands = 0;
        for (QAction* a : menus[static_cast<qsizetype>(i)]->menu()->actions())
            commands += a->isSeparator() ? 0 : 1;
        EXPECT_EQ(commands, expected) << i;
    }
    // Every command of the table is one action, shared by menu and tool bar.
    for (const CommandInfo& c : Commands())
        EXPECT_NE(frame_->Action(c.id), nullptr) << c.id;
    // Here separators count too, unlike in the menus: each entry of the table must give one action
    // on the bar.
    EXPECT_EQ(frame_->ToolBar()->actions().size(), static_cast<qsizetype>(ToolBarButtons().size()));
    // This compares pointers: the bar holds the very action that Action() returns, so enabling it
    // once serves every place that shows it.
    EXPECT_TRUE(frame_->ToolBar()->actions().contains(frame_->Action(kIdFileSave)));
    ASSERT_NE(frame_->GetFindComboBox(), nullptr);
    EXPECT_TRUE(frame_->GetFindComboBox()->isEditable());
    EXPECT_EQ(frame_->GetFindComboBox()->width(), 220);
    EXPECT_EQ(frame_->ToolBar()->windowTitle(), QStringLiteral("ツール バー"));

    ASSERT_NE(frame_->StatusBar(), nullptr);
    EXPECT_NE(frame_->StatusBar()->findChild<QWidget*>(QStringLiteral("StatusText")), nullptr);
    EXPECT_NE(frame_->StatusBar()->findChild<QWidget*>(QStringLiteral("StatusTransfer")), nullptr);
    EXPECT_NE(frame_->StatusBar()->findChild<QWidget*>(QStringLiteral("StatusClock")), nullptr);

    for (const PaneInfo& pane : Panes()) {
        QDockWidget* dock = frame_->Pane(pane.pane);
        ASSERT_NE(dock, nullptr);
        // Qt's saveState() and restoreState() recognise docks by object name, so the captions have
        // to stay distinct.
        EXPECT_EQ(dock->objectName(), QString::fromStdWString(pane.caption));
        EXPECT_TRUE(dock->isVisible()) << dock->objectName().toStdString();
        EXPECT_NE(dock->widget(), nullptr);
    }
    ASSERT_NE(frame_->Splitter(), nullptr);
    EXPECT_EQ(frame_->Splitter()->count(), 2);
    // value(0) would also give 0 for an empty list; the count checked above rules that out.
    EXPECT_EQ(frame_->Splitter()->sizes().value(0), 0) << "the upper view starts closed";
}

TEST_F(MainFrameTest, CommandStateComesFromTheUpdateHandlerAlsoForShortcuts)
{
    // No current file: Save is disabled, and so is its shortcut.
    frame_->RefreshCommands();
    QAction* save = frame_->Action(kIdFileSave);
    EXPECT_FALSE(save->isEnabled());
    int saves = 0;
    QObject::connect(save, &QAction::triggered, [&saves]() { ++saves; });
    frame_->activateWindow();
    // A disabled QAction does not fire on its shortcut, so the counter stays at 0 even though the
    // key press reaches the window.
    QTest::keyClick(frame_.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves, 0);

    // Save needs both a current file and one that is not read-only; the two conditions are
    // switched one at a time.
    CTask* file = AddFile(L"仕事", settings_.wfile("work.xhc5"));
    doc_->current_file = file;
    frame_->RefreshCommands();
    EXPECT_TRUE(save->isEnabled());
    doc_->current_file_read_only = true;
    frame_->RefreshCommands();
    EXPECT_FALSE(save->isEnabled());

    // Pane toggles follow the docks.
    EXPECT_TRUE(frame_->Action(kIdPaneNetwork)->isChecked());
    // The command toggles: the dock starts visible, so one call hides it, and the check mark
    // follows without a RefreshCommands() call.
    frame_->Cmd(kIdPaneNetwork);
    EXPECT_FALSE(frame_->Pane(FramePane::Network)->isVisible());
    EXPECT_FALSE(frame_->Action(kIdPaneNetwork)->isChecked());
}

TEST_F(MainFrameTest, SavedLayoutRestores)
{
    ASSERT_TRUE(frame_->SaveLayoutState());
    // These panes are hidden after the save, so the restore has to undo it from the stored state.
    frame_->Pane(FramePane::Shortcut)->hide();
    frame_->Pane(FramePane::Property2)->hide();
    EXPECT_FALSE(frame_->Pane(FramePane::Shortcut)->isVisible());
    ASSERT_TRUE(frame_->RestoreLayoutState());
    EXPECT_TRUE(frame_->Pane(FramePane::Shortcut)->isVisible());
    EXPECT_TRUE(frame_->Pane(FramePane::Property2)->isVisible());

    // The state saved with hidden panes brings them back hidden.
    frame_->Pane(FramePane::ToDo)->hide();
    ASSERT_TRUE(frame_->SaveLayoutState());
    // The pane is shown again so that the restore has something to change; without this step it
    // would be hidden whether or not the restore worked.
    frame_->Pane(FramePane::ToDo)->show();
    ASSERT_TRUE(frame_->RestoreLayoutState());
    EXPECT_FALSE(frame_->Pane(FramePane::ToDo)->isVisible());
    EXPECT_FALSE(frame_->Action(kIdPaneToDo)->isChecked());
}

TEST_F(MainFrameTest, MessagesReachPanesAndViewsInOrder)
{
    std::vector<Received> log;
    std::vector<std::unique_ptr<RecordingWindow>> windows;
    // The position in this array is the router's slot number, and the delivery order expected
    // below is the same.
    const char* names[] = {"todo", "property", "network", "property2", "shortcut"};
    for (size_t i = 0; i < 5; ++i) {
        // The recorders take the places of the real pane contents and write to one shared log,
        // which is what makes the order across windows visible. The vector keeps them alive while
        // the router points to them.
        windows.push_back(std::make_unique<RecordingWindow>(names[i], log));
        frame_->Router().SetPane(i, windows.back().get());
    }
    RecordingWindow upper("upper", log), lower("lower", log);
    // The second argument is the active view. A document change goes to both views, a selection
    // change to the active one only, so "upper" is missing from the second list.
    frame_->Router().SetViews({&upper, &lower}, &lower);

    // Through the program's sender.
    AnnounceTasksChanged();
    const std::vector<std::string> all = {"todo", "property", "network", "property2", "shortcut", "upper", "lower"};
    EXPECT_EQ(Names(log, frametest::kDocChangeLogged), all);
    VornApp::NotifySelectionChanged(nullptr);
    const std::vector<std::string> active = {"todo", "property", "network", "property2", "shortcut", "lower"};
    EXPECT_EQ(Names(log, UM_SELECTION_CHANGED), active);

    // The tick is posted and delivered by the event loop.
    log.clear();
    // A busy machine may delay the 100 ms timer: wait for the first ticks.
    EXPECT_TRUE(QTest::qWaitFor([&]() { return !Names(log, UM_TIMER_TICK).empty(); }, 5000));
    // One tick reaches all seven windows before the wait looks at the log again, so the count is a
    // multiple of 7: two ticks give 14 entries. A remainder would mean that a window was left out.
    EXPECT_EQ(Names(log, UM_TIMER_TICK).size() % all.size(), 0u);
}

TEST_F(MainFrameTest, CloseAsksTheDocumentAndARefusedSaveCancelsIt)
{
    CTask* file = AddFile(L"仕事");
    AddTask(file, L"報告");
    // The file has no path yet, so answering Yes leads to Save As, which the empty chosen_path
    // cancels. That is why Yes keeps the window open just as Cancel does.
    Record(file).changes = 1; // modified, never saved
    host_.chosen_path.clear();  // Save As is cancelled

    struct Case {
        MsgAnswer answer;
        bool closes;
    };
    // No comes last because it really closes the window; the cases before it need the window still
    // open.
    const Case cases[] = {{MsgAnswer::Cancel, false}, {MsgAnswer::Yes, false}, {MsgAnswer::No, true}};
    for (const Case& c : cases) {
        host_.boxes.clear();
        host_.answer = c.answer;
        EXPECT_EQ(frame_->close(), c.closes) << static_cast<int>(c.answer);
        EXPECT_EQ(frame_->isVisible(), !c.closes);
        // Exactly one box: a cancelled Save As must not bring up a second question or an error.
        ASSERT_EQ(host_.boxes.size(), 1u);
        EXPECT_NE(host_.boxes[0].text.find(L"仕事"), std::wstring::npos);
        EXPECT_EQ(host_.boxes[0].buttons, MsgButtons::YesNoCancel);
    }
}

TEST_F(MainFrameTest, CloseBeforeStartUpCompletedIsIgnored)
{
    // SetUp has already completed start-up, so the flag is taken back here. The document holds no
    // changes, which leaves the flag as the only thing to stop the close.
    app_.SetStartupComplete(false);
    EXPECT_FALSE(frame_->close());
    EXPECT_TRUE(frame_->isVisible());
    EXPECT_TRUE(host_.boxes.empty());
}

TEST_F(MainFrameTest, LayoutCommandsSwitchTheCurrentLayout)
{
    struct Case {
        int command;
        int layout;
    };
    // Layout 0 comes last so that it is reached by a switch from layout 2 and not merely found in
    // place.
    const Case cases[] = {{kIdLayout1 + 1, 1}, {kIdLayout1 + 2, 2}, {kIdLayout1, 0}};
    for (const Case& c : cases) {
        frame_->Cmd(c.command);
        EXPECT_EQ(frame_->CurrentLayout(), c.layout);
        // The default of -1 matches no layout, so an entry that was never written fails the check.
        EXPECT_EQ(app_.GetProfile().GetInt(L"Frame", L"Layout", -1), c.layout);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(frame_->Action(kIdLayout1 + i)->isChecked(), i == c.layout) << c.command;
    }
}

TEST_F(MainFrameTest, ComingBackToTheWindowAsksForALookAtTheAttachments)
{
    // A process that never ends: it reports kStillActive at each query, so its entry stays one to
    // be watched.
    struct Running : WatchedProcess {
        bool GetExitCode(uint32_t& code) override
        {
            code = kStillActive;
            return true;
        }
        uintptr_t Handle() const override { return 1; }
    };
    AttachmentWatchEntry entry;
    entry.process = std::make_shared<Running>();
    doc_->attachment_watch_list.push_back(entry);

    QWidget other;
    other.show();
    other.activateWindow();
    // The frame must first lose the activation, or activating it later would be no change and send
    // no event.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // 12345 is only a marker: any other value afterwards shows that a look was requested.
    doc_->watch_tick = 12345;
    frame_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
    EXPECT_NE(doc_->watch_tick, 12345u) << "a look requested";
    doc_->watch_tick = 12345;
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(doc_->watch_tick, 12345u) << "leaving asks for nothing";
    // The fake process would count as running for ever, so its entry is removed before the
    // document is torn down.
    doc_->attachment_watch_list.clear();
}
