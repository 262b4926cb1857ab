// The frame's own commands: state buttons, bulk operations behind their
// questions, settings toggles, focus commands, web pages and bars.
#include "shell/frame/MainFrame.h"

#include "shell/RecentFileList.h"
#include "shell/ShellHost.h"
#include "shell/frame/FrameDialogs.h"
#include "shell/frame/WebPages.h"

#include "foundation/app/AppFolders.h"
#include "foundation/settings/RegistryHelpers.h"

#include "tests/document/TaskFileWriting.h"
#include "tests/frame/FrameTestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QMimeData>
#include <QUrl>
#include <QDockWidget>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

using namespace frame;
using frametest::Names;
using frametest::Received;
using frametest::RecordingWindow;

namespace {

// Takes the shell's place so that a web command leaves its address here instead of starting a
// browser. The order of urls is the order in which the pages were opened.
class RecordingShellHost : public ShellHost {
public:
    bool OpenUrl(const std::wstring& url) override
    {
        urls.push_back(url);
        return true;
    }
    std::vector<std::wstring> urls;
};

// Replaces the frame's dialogs with counters, so a command that would open a window returns at
// once and leaves a trace to check.
class CountingDialogs : public FrameDialogs {
public:
    void OpenUpdateCheck(MainFrame*) override { ++update_checks; }
    void OpenOptions(int page) override { option_pages.push_back(page); }
    std::wstring ChooseTaskFileOpenPath() override
    {
        // The answer is read at the moment of the call, so a test can change open_path between two
        // commands: first empty for a cancelled chooser, then a real path.
        ++open_choosers;
        return open_path;
    }
    int update_checks = 0;
    std::vector<int> option_pages;
    int open_choosers = 0;
    std::wstring open_path; // the Open chooser's answer (empty: cancelled)
};

// Gives each test a created frame on a document with one file, one folder in it and one task in
// that folder. The raw task pointers stay valid only as long as doc_ holds the tree.
class MainFrameCommandsTest : public VornDocTest {
protected:
    // Redirecting the registry here, rather than in SetUp, puts it in force before the base class
    // sets anything up.
    MainFrameCommandsTest() : registry_("VORN_REGISTRY_DIR", registryDir_.path()) {}

    void SetUp() override
    {
        VornDocTest::SetUp();
        app_.SetStartupComplete(true);
        SetShellHost(&shell_);
        SetFrameDialogs(&dialogs_);
        frame_ = std::make_unique<MainFrame>(doc_.get());
        frame_->Create();
        file_ = AddFile(L"仕事", settings_.wfile("work.xhc5"));
        folder_ = AddTask(file_, L"案件", true);
        task_ = AddTask(folder_, L"報告");
    }
    void TearDown() override
    {
        // The frame goes first because it works on doc_ through a raw pointer. The two global
        // pointers are cleared next, since they point at members of this fixture, which is about
        // to disappear.
        frame_.reset();
        SetFrameDialogs(nullptr);
        SetShellHost(nullptr);
        VornDocTest::TearDown();
    }

    // Declared before registry_, so the directory exists when the override takes its path and is
    // removed only after the override has ended.
    testsupport::TempDir registryDir_;
    testsupport::EnvOverride registry_;
    RecordingShellHost shell_;
    CountingDialogs dialogs_;
    std::unique_ptr<MainFrame> frame_;
    CTask* file_ = nullptr;
    CTask* folder_ = nullptr;
    CTask* task_ = nullptr;
};

} // namespace

// The steps run on one task without a reset, so each row starts from the state the previous one
// left. Reordering or removing a row changes what the later ones must expect.
TEST_F(MainFrameCommandsTest, StateButtonsToggleTheDatesOfTheSelectedTasks)
{
    const DateValue today = DateValue::FromDate(2024, 5, 10);
    doc_->SelectTask(task_);
    struct Step {
        int command;
        bool begin, end, stop;
    };
    // The last five rows, traced: Begin sets the begin again, Stop adds the stop date and a second
    // Stop removes it, Complete adds an end, and a second Complete removes only that end and keeps
    // the begin.
    const Step steps[] = {
        {kIdEnd, true, true, false},    // End without a begin sets both to today
        {kIdBegin, false, false, false}, // Begin on a begun task clears both
        {kIdBegin, true, false, false},
        {kIdStop, true, false, true},
        {kIdStop, true, false, false},
        {kIdComplete, true, true, false},
        {kIdComplete, true, false, false},
    };
    for (const Step& s : steps) {
        frame_->Cmd(s.command);
        EXPECT_EQ(IsDateSet(task_->begin_act), s.begin) << s.command;
        EXPECT_EQ(IsDateSet(task_->end_act), s.end) << s.command;
        EXPECT_EQ(IsDateSet(task_->stop), s.stop) << s.command;
        // The value is compared only where a begin is expected; a cleared date has no day to
        // compare.
        if (s.begin) {
            EXPECT_DOUBLE_EQ(task_->begin_act.Value(), today.Value());
        }
    }
    // Seven commands make seven undo steps, so clearing a date counts as a step just as setting
    // one does.
    EXPECT_EQ(doc_->undo_list.size(), std::size(steps)) << "one undo step each";
    EXPECT_TRUE(Modified(file_));
}

TEST_F(MainFrameCommandsTest, BulkOperationsAskFirstAndNoChangesNothing)
{
    // Set directly on the task and not through a command, so the undo list stays empty and there
    // is a date for the clearing command to remove.
    task_->begin_act = DateValue::FromDate(2024, 5, 1);
    // The folder is selected, not the task, so the final Yes also shows that the operation reaches
    // the tasks below the selection.
    doc_->SelectTask(folder_);
    struct Case {
        int command;
        std::wstring title;
        std::wstring start;
    };
    // The start column holds only the opening of each question; whatever follows it may differ
    // without failing the test.
    const Case cases[] = {
        {33047, L"実績情報のクリア", L"選択フォルダ以下のすべてのタスクの実績情報をクリアします。"},
        {33125, L"ダウンロード", L"選択したタスクまたはフォルダに含まれるすべて添付ファイルをダウンロードします。"},
        {33127, L"アップロード", L"選択したタスクまたはフォルダに含まれるすべて添付ファイルをアップロードします。"},
        {32912, L"確認マークのクリア", L"選択フォルダ以下のすべてのタスクの確認マークをクリアします。"},
    };
    host_.answer = MsgAnswer::No;
    for (const Case& c : cases) {
        // Emptied for each case, so a size of one means that this very command asked exactly one
        // question.
        host_.boxes.clear();
        frame_->Cmd(c.command);
        ASSERT_EQ(host_.boxes.size(), 1u) << c.command;
        EXPECT_EQ(host_.boxes[0].caption, c.title);
        // Searching backwards from position 0 can match only at position 0, which makes this a
        // test for a prefix.
        EXPECT_EQ(host_.boxes[0].text.rfind(c.start, 0), 0u);
        EXPECT_EQ(host_.boxes[0].buttons, MsgButtons::YesNo);
        EXPECT_EQ(host_.boxes[0].icon, MsgIcon::Question);
    }
    EXPECT_TRUE(IsDateSet(task_->begin_act));
    EXPECT_TRUE(doc_->undo_list.empty());
    host_.answer = MsgAnswer::Yes;
    // The same command as the first case, now answered with Yes, so only the answer can account
    // for the cleared date.
    frame_->Cmd(33047);
    EXPECT_FALSE(IsDateSet(task_->begin_act));
}

TEST_F(MainFrameCommandsTest, TogglesFlipTheirSettingsAndShowTheirState)
{
    struct Case {
        int command;
        const wchar_t* section;
        const wchar_t* key;
    };
    const Case cases[] = {{kIdNetSync, L"System", L"InternetAccess"},
                          {kIdAutoSave, L"File", L"AutoSave"},
                          {kIdRestorePos, L"Frame", L"RestorePos"}};
    for (const Case& c : cases) {
        // The first command must switch the setting on and the second off again, so each case ends
        // with its setting stored as false.
        for (bool expected : {true, false}) {
            frame_->Cmd(c.command);
            // The default passed in is the opposite of the expected value, so a key that was never
            // written fails the check instead of passing by luck: when true is expected, a missing
            // key reads as false.
            EXPECT_EQ(app_.GetProfile().GetBool(c.section, c.key, !expected), expected) << c.command;
            // Where a command has no action, only the stored setting is checked.
            if (QAction* action = frame_->Action(c.command)) {
                EXPECT_EQ(action->isChecked(), expected) << c.command;
            }
        }
    }
    // Internet access on: the frame polls the state at once.
    frame_->Cmd(kIdNetSync);
    // The loop left internet access off, so the single command above turns it on.
    EXPECT_TRUE(frame_->IsOnline());
}

TEST_F(MainFrameCommandsTest, FocusCommandsShowTheirPaneAndPostTheFocusMessage)
{
    std::vector<Received> log;
    // All three windows write to one log, so a message posted to every pane appears in it three
    // times.
    RecordingWindow todo("todo", log), network("network", log), shortcut("shortcut", log);
    frame_->Router().SetPane(0, &todo);
    frame_->Router().SetPane(2, &network);
    frame_->Router().SetPane(4, &shortcut);
    // Qt reports a child widget as visible only while its parents are shown too, so the pane
    // checks below need the frame on screen.
    frame_->show();
    struct Case {
        int command;
        FramePane pane;
        uint32_t message;
    };
    const Case cases[] = {{32971, FramePane::ToDo, UM_FOCUS_TODO},
                          {33071, FramePane::Network, UM_FOCUS_NETWORK},
                          {33068, FramePane::Shortcut, UM_FOCUS_SHORTCUT}};
    for (const Case& c : cases) {
        // Hidden beforehand, so that a visible pane afterwards is the command's doing.
        frame_->Pane(c.pane)->hide();
        frame_->Cmd(c.command);
        EXPECT_TRUE(frame_->Pane(c.pane)->isVisible()) << c.command;
        // The focus message is posted, not sent: it waits in the router and reaches the log only
        // with this call.
        frame_->Router().DeliverPosted();
        // Each case counts its own message number, so the log needs no clearing between cases.
        EXPECT_EQ(Names(log, c.message).size(), 3u) << "broadcast to the panes with content";
    }
}

TEST_F(MainFrameCommandsTest, WebPagesOpenTheirAddressesFromTheSettings)
{
    // The test stores addresses of its own, which makes the expected texts independent of any
    // built-in ones.
    app_.GetProfile().SetString(L"Web", L"HomePage", L"https://planner.test/vorn/v5/");
    app_.GetProfile().SetString(L"Web", L"CrashLogForm", L"https://planner.test/vorn/crashlog/");
    host_.answer = MsgAnswer::No;
    frame_->Cmd(kIdHomePage);
    // After No the question has been shown but no address has reached the shell.
    EXPECT_TRUE(shell_.urls.empty());
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].text, L"標準ブラウザで Vorn.5 ホームページを表示します。\nhttps://planner.test/vorn/v5/");
    host_.answer = MsgAnswer::Yes;
    frame_->Cmd(kIdHomePage);
    ASSERT_EQ(shell_.urls.size(), 1u);
    EXPECT_EQ(shell_.urls[0], L"https://planner.test/vorn/v5/");

    // The crash-log form opens without a question, with the information.
    host_.boxes.clear();
    frame_->Cmd(kIdCrashLogForm);
    EXPECT_TRUE(host_.boxes.empty());
    ASSERT_EQ(shell_.urls.size(), 2u);
    // The stored address comes back with a query appended. Only its start is compared, because the
    // rest describes the running system.
    EXPECT_EQ(shell_.urls[1].rfind(L"https://planner.test/vorn/crashlog/?vi=", 0), 0u);

    // The answer is still Yes from above, so the question appears and the form opens as the third
    // address.
    frame_->Cmd(kIdContactForm);
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].caption, L"Vorn. Home - お問い合わせフォーム");
    EXPECT_NE(host_.boxes[0].text.find(SystemInfoLine()), std::wstring::npos);
    ASSERT_EQ(shell_.urls.size(), 3u);
    EXPECT_NE(shell_.urls[2].find(L"/vorn/mail/?vi="), std::wstring::npos);
}

TEST_F(MainFrameCommandsTest, TheUpdateCheckAsksForInternetAccessFirst)
{
    // No setting has been stored yet, so internet access counts as off and the command has to ask.
    host_.answer = MsgAnswer::No;
    frame_->Cmd(33093);
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].caption, L"ソフトウェアの更新 - Vorn.5 Professional");
    EXPECT_EQ(dialogs_.update_checks, 0);
    host_.answer = MsgAnswer::Yes;
    frame_->Cmd(33093);
    EXPECT_EQ(dialogs_.update_checks, 1);
    EXPECT_FALSE(app_.GetProfile().GetBool(L"System", L"InternetAccess", false)) << "Yes changes no setting";
    // With access on there is no question.
    app_.GetProfile().SetString(L"System", L"InternetAccess", L"true");
    host_.boxes.clear();
    frame_->Cmd(33093);
    EXPECT_TRUE(host_.boxes.empty());
    EXPECT_EQ(dialogs_.update_checks, 2);
    frame_->Cmd(32891);
    // Exactly one page number is recorded, so the command opened the options once, at page 0.
    EXPECT_EQ(dialogs_.option_pages, std::vector<int>{0});
}

TEST_F(MainFrameCommandsTest, NoCrashReportsIsToldInsteadOfOpeningTheFolder)
{
    frame_->Cmd(33149);
    // With nothing to show, the command answers with a message and leaves the desktop alone.
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].text, L"クラッシュレポートはありません。");
    EXPECT_EQ(host_.boxes[0].icon, MsgIcon::Information);
    EXPECT_TRUE(host_.desktop_opens.empty());
}

TEST_F(MainFrameCommandsTest, TheDebugCommandBuildsACrashArchiveThatTheFolderCommandThenOpens)
{
    testsupport::TempDir home;
    testsupport::EnvOverride config("XDG_CONFIG_HOME", home.path());
    // Installed (not portable), so the settings live under the home above.
    ASSERT_TRUE(WriteRegistryString(kInstallKey, folders::ExePath(), kInstallValue, platform::RegistryRoot::LocalMachine));
    // The folders are worked out anew here, so both the environment override and the installation
    // entry must already be in place.
    app_.SetupFolders();
    frame_->Cmd(33142);
    frame_->Cmd(33149);
    // The folder command showed a message in the test before this one; its silence here means it
    // found the archive.
    EXPECT_TRUE(host_.boxes.empty());
    ASSERT_EQ(host_.desktop_opens.size(), 1u);
    EXPECT_EQ(host_.desktop_opens[0], app_.GetCrashFolder());
    // The crash folder must start with the temporary home, which proves that nothing was written
    // to the user's real settings.
    EXPECT_EQ(app_.GetCrashFolder().rfind(home.Wide(), 0), 0u);
}

// Uses an application of its own instead of the fixture, because the icon setting has to be stored
// before Create runs and the fixture's frame is already created by then. The frame works without a
// document here.
TEST(MainFrameBars, LargeIconsAndUserToolBars)
{
    testsupport::TempDir registry;
    testsupport::EnvOverride registryDir("VORN_REGISTRY_DIR", registry.path());
    CVornApp app;
    app.GetProfile().SetString(L"Ambient", L"LargeIcon", L"true");
    MainFrame frame(nullptr);
    frame.Create();
    EXPECT_EQ(frame.ToolBar()->iconSize(), QSize(30, 30));
    QToolBar* user = frame.AddUserToolBar(0);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->objectName(), QStringLiteral("UserToolBar59432"));
    // Asking again for the same index hands back the existing bar and adds no second one.
    EXPECT_EQ(frame.AddUserToolBar(0), user);
    // Indexes 0 to 9 are accepted; 10 and -1, just outside that range, give null.
    EXPECT_NE(frame.AddUserToolBar(9), nullptr);
    EXPECT_EQ(frame.AddUserToolBar(10), nullptr);
    EXPECT_EQ(frame.AddUserToolBar(-1), nullptr);
}

TEST_F(MainFrameCommandsTest, ViewCommandsRunInTheActiveViewThroughTheFramesActions)
{
    doc_->current_file = file_;
    doc_->ResetTaskCache();
    doc_->SelectTask(task_);
    // Brings the actions in line with the new selection. A disabled action ignores trigger(), so a
    // stale state would make the steps below do nothing.
    frame_->RefreshCommands();
    // The tool bar's pen buttons are the views' actions.
    QAction* planPen = frame_->Action(32898);
    ASSERT_NE(planPen, nullptr);
    EXPECT_TRUE(frame_->ToolBar()->actions().contains(planPen));
    planPen->trigger();
    EXPECT_TRUE(planPen->isChecked());
    // The two pens exclude each other: choosing the plan pen leaves this one unchecked.
    EXPECT_FALSE(frame_->Action(32897)->isChecked());

    // Ctrl+1: urgent, one undo step; Undo through the frame's action.
    QAction* urgent = frame_->Action(32994);
    ASSERT_NE(urgent, nullptr);
    ASSERT_TRUE(urgent->isEnabled());
    urgent->trigger();
    EXPECT_EQ(task_->priority, 2);
    EXPECT_EQ(doc_->undo_list.size(), 1u);
    QAction* undo = frame_->Action(kIdUndo);
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_EQ(task_->priority, 0);
    // The only undo step has been used up, so the action switches itself off again.
    EXPECT_FALSE(undo->isEnabled());
    // Commands the list sends reach the view too.
    frame_->Cmd(33168); // the plan command: today
    EXPECT_TRUE(task_->begin == DateValue::FromDate(2024, 5, 10));
    // Ends on the other pen, so the test does not finish with the plan pen chosen.
    frame_->Action(32897)->trigger();
}

TEST_F(MainFrameCommandsTest, OpenAndSaveAsReachTheDocumentAndTellTheWindows)
{
    std::vector<Received> log;
    RecordingWindow todo("todo", log);
    frame_->Router().SetPane(0, &todo);
    const std::wstring path = settings_.wfile("opened.xhc5");
    testsupport::WriteTaskFile(path, {L"届いた"});

    frame_->Cmd(kIdFileOpen); // cancelled
    EXPECT_EQ(dialogs_.open_choosers, 1);
    // The chooser's path is still empty, so the command asks once and then opens nothing.
    EXPECT_EQ(doc_->FindFileByPath(path), nullptr);

    dialogs_.open_path = path;
    // Cleared so that the exact comparison below sees only what this opening sends.
    log.clear();
    frame_->Cmd(kIdFileOpen);
    EXPECT_NE(doc_->FindFileByPath(path), nullptr);
    EXPECT_TRUE(doc_->save_prompts_on);
    EXPECT_EQ(Names(log, frametest::kDocChangeLogged), std::vector<std::string>{"todo"});
    ASSERT_FALSE(host_.recent_files.empty());
    EXPECT_EQ(host_.recent_files.back(), path);

    // Save As asks the document's host for the path and tells the windows.
    CTask* opened = doc_->FindFileByPath(path);
    doc_->SelectTask(opened);
    const std::wstring copy = settings_.wfile("copy.xhc5");
    host_.chosen_path = copy;
    log.clear();
    frame_->Cmd(kIdFileSaveAs);
    EXPECT_EQ(host_.suggested_paths.size(), 1u);
    // access returns 0 when the path exists, so the copy was really written and not merely
    // announced.
    EXPECT_EQ(::access(NativePath(copy).c_str(), F_OK), 0);
    EXPECT_EQ(Names(log, UM_DOCUMENT_SAVED), std::vector<std::string>{"todo"});
    EXPECT_EQ(Names(log, frametest::kDocChangeLogged), std::vector<std::string>{"todo"});
    // The window is a local and dies before TearDown drops the frame, so the router lets go of it
    // here.
    frame_->Router().SetPane(0, nullptr);
}

TEST_F(MainFrameCommandsTest, TheFileMenuShowsTheRecentFilesAndTheirClearCommand)
{
    // Walks the whole command range in ascending order and skips ids without an entry, so the
    // texts come back in list order.
    auto entryTexts = [this]() {
        std::vector<std::wstring> texts;
        for (int id = RecentFileList::kFirstCommand; id <= RecentFileList::kLastCommand; ++id)
            if (QAction* a = frame_->findChild<QAction*>(QStringLiteral("cmd%1").arg(id)))
                texts.push_back(a->text().toStdWString());
        return texts;
    };
    QAction* clear = frame_->Action(kIdClearRecentFiles);
    EXPECT_FALSE(clear->isEnabled()) << "no list";

    RecentFileList list;
    frame_->SetRecentFiles(&list);
    // An empty list still shows one entry, a disabled placeholder that uses the first command id.
    EXPECT_EQ(entryTexts(), std::vector<std::wstring>{L"最近使ったファイル"});
    EXPECT_FALSE(frame_->findChild<QAction*>(QStringLiteral("cmd57616"))->isEnabled());
    EXPECT_FALSE(clear->isEnabled());

    const std::wstring path = settings_.wfile("recent.xhc5");
    testsupport::WriteTaskFile(path, {L"a"});
    const std::wstring gone = settings_.wfile("gone.xhc5");
    // This file is never written to disk. Being added first, it ends up second, since the newest
    // entry takes the top place.
    frame_->AddRecentFile(gone);
    frame_->AddRecentFile(path);
    QCoreApplication::processEvents(); // the replaced entries go
    EXPECT_EQ(entryTexts(), (std::vector<std::wstring>{L"&1 " + path, L"&2 " + gone}));
    frame_->RefreshCommands();
    EXPECT_TRUE(clear->isEnabled());

    // An entry that opens stays; one that no longer opens leaves the list.
    frame_->findChild<QAction*>(QStringLiteral("cmd57616"))->trigger();
    EXPECT_NE(doc_->FindFileByPath(path), nullptr);
    EXPECT_EQ(list.Entries().size(), 2u);
    QCoreApplication::processEvents();
    // The second entry is the missing file: opening it fails and removes it, and the remaining
    // file keeps number 1.
    frame_->findChild<QAction*>(QStringLiteral("cmd57617"))->trigger();
    EXPECT_EQ(list.Entries(), std::vector<std::wstring>{path});
    QCoreApplication::processEvents();
    EXPECT_EQ(entryTexts(), std::vector<std::wstring>{L"&1 " + path});

    frame_->Cmd(kIdClearRecentFiles);
    EXPECT_TRUE(list.Entries().empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(entryTexts(), std::vector<std::wstring>{L"最近使ったファイル"});
    EXPECT_FALSE(clear->isEnabled());
    // The list is a local and the frame outlives it, so the frame must drop its pointer first.
    frame_->SetRecentFiles(nullptr);
}

TEST_F(MainFrameCommandsTest, TaskFilesDroppedOnTheWindowOpen)
{
    // The space in this name checks that a path survives the way into a URL and back.
    const std::wstring first = settings_.wfile("dropped 1.xhc5");
    const std::wstring second = settings_.wfile("dropped2.xhc5");
    testsupport::WriteTaskFile(first, {L"a"});
    testsupport::WriteTaskFile(second, {L"b"});
    QMimeData data;
    // The web address in the middle must be left out while the two local files keep their order.
    data.setUrls({QUrl::fromLocalFile(QString::fromStdWString(first)), QUrl(QStringLiteral("https://example.org/x.xhc5")),
                  QUrl::fromLocalFile(QString::fromStdWString(second))});
    const std::vector<std::wstring> paths = MainFrame::DroppedFiles(&data);
    EXPECT_EQ(paths, (std::vector<std::wstring>{first, second}));
    QMimeData text;
    text.setText(QStringLiteral("plain"));
    // Data without URLs and a null pointer both give an empty list.
    EXPECT_TRUE(MainFrame::DroppedFiles(&text).empty());
    EXPECT_TRUE(MainFrame::DroppedFiles(nullptr).empty());

    EXPECT_TRUE(frame_->acceptDrops());
    frame_->OpenDroppedFiles(paths);
    EXPECT_NE(doc_->FindFileByPath(first), nullptr);
    EXPECT_NE(doc_->FindFileByPath(second), nullptr);
}
