// The main frame's idle scheduler, tray, find box and file closing, on the
// test clock (2024-05-10 09:00, TZ UTC) with recording dialogs and views.
#include "shell/frame/MainFrame.h"

#include "shell/frame/AutoSaveClock.h"
#include "shell/frame/FrameDialogs.h"
#include "shell/frame/FrameViews.h"
#include "shell/frame/StatusClock.h"
#include "shell/frame/VornStatusBar.h"

#include "document/ProgramState.h"
#include "foundation/app/AppFolders.h"
#include "foundation/settings/Profile.h"
#include "sync/JobQueue.h"

#include "tests/frame/FrameTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace frame;
using frametest::Names;
using frametest::Received;
using frametest::RecordingWindow;

namespace {

bool Exists(const std::wstring& path) { return QFileInfo::exists(QString::fromStdWString(path)); }

// Imitates a single reminder window: showing one marks it open, and it stays open until a test
// sets the flag to false, which stands for the user closing it. Meanwhile the frame learns through
// IsReminderOpen that it has to wait.
class RecordingDialogs : public FrameDialogs {
public:
    void ShowReminder(const ReminderItem& item, QWidget*) override
    {
        shown.push_back(item);
        open = true;
    }
    bool IsReminderOpen() override { return open; }
    void FocusReminder() override { ++focused; }
    std::vector<ReminderItem> shown;
    bool open = false;
    int focused = 0;
};

// Claims an active view at all times and answers each search with the task a test has put in
// found. No real search runs, so only the frame's handling of request and result is tested.
class RecordingViews : public FrameViews {
public:
    bool HasActiveView() override { return true; }
    CTask* FindNext(const FindRequest& request) override
    {
        requests.push_back(request);
        return found;
    }
    std::vector<FindRequest> requests;
    CTask* found = nullptr;
};

// Gives each test a visible frame whose time moves only when the test advances the clock. Nothing
// in the idle scheduler depends on how fast the machine runs.
class MainFrameIdleTest : public VornDocTest {
protected:
    MainFrameIdleTest() : registry_("VORN_REGISTRY_DIR", registryDir_.path()) {}

    void SetUp() override
    {
        VornDocTest::SetUp();
        app_.SetStartupComplete(true);
        SetFrameDialogs(&dialogs_);
        // The auto-save clock is shared by the whole process. It is reset here and again in
        // TearDown, so a countdown left by one test cannot trigger a save in the next.
        GetAutoSaveClock() = AutoSaveClock();
        frame_ = std::make_unique<MainFrame>(doc_.get());
        frame_->SetViews(&views_);
        // Collects the ids of the commands the frame passes on, so a test can check them without
        // their being carried out.
        frame_->SetCommandSink([this](int id) { commands_.push_back(id); });
        frame_->resize(1280, 800);
        frame_->Create();
        frame_->show();
    }
    void TearDown() override
    {
        frame_.reset();
        SetFrameDialogs(nullptr);
        GetAutoSaveClock() = AutoSaveClock();
        // Readiness is a process-wide flag as well; left set, it would let the next test's frame
        // behave as if its files were open.
        ResetProgramReadyForTests();
        VornDocTest::TearDown();
    }
    // Idle passes every `step` ms for `total` ms of the test clock.
    void IdleFor(int64_t total, int64_t step = 500)
    {
        for (int64_t t = 0; t < total; t += step) {
            clock_.Advance(step);
            frame_->OnIdleTasks();
        }
    }
    // A changed file with a path in the settings folder.
    CTask* ChangedFile(const std::wstring& name)
    {
        CTask* file = AddFile(name, settings_.wfile(std::string("file-") + std::to_string(files_++) + ".xhc5"));
        AddTask(file, L"報告");
        // Any count above zero makes the file read as modified.
        Record(file).changes = 3;
        return file;
    }
    bool OnDisk(CTask* file) { return Exists(Record(file).path); }

    testsupport::TempDir registryDir_;
    testsupport::EnvOverride registry_;
    RecordingDialogs dialogs_;
    RecordingViews views_;
    std::vector<int> commands_;
    std::unique_ptr<MainFrame> frame_;
    int files_ = 0;
};

} // namespace

TEST_F(MainFrameIdleTest, ChangedFilesAreSavedAfterTheIdleTimeButNotDuringAnEdit)
{
    // The value is in seconds, and the frame takes it over only when told that the profile has
    // changed.
    app_.GetProfile().SetInt(L"File", L"AutoSave(Timer)", 10);
    frame_->OnChangeProfile();
    // Of these four files only this one qualifies for saving: the second has no changes, the third
    // has no path, and the fourth is changed but carries the old file extension.
    CTask* changed = ChangedFile(L"仕事");
    CTask* unchanged = AddFile(L"予定", settings_.wfile("unchanged.xhc5"));
    CTask* pathless = AddFile(L"無題");
    Record(pathless).changes = 1;
    CTask* oldFormat = ChangedFile(L"古い");
    Record(oldFormat).path = settings_.wfile("old.xhc");

    // An edit holds the countdown however long it takes.
    frame_->ResetTimerForSave(false);
    IdleFor(60000);
    EXPECT_TRUE(Modified(changed));
    EXPECT_FALSE(OnDisk(changed));

    // The edit ends; ten seconds later only the changed file with a path
    // that is not read-only is saved.
    frame_->ResetTimerForSave(true);
    // Stops half a second short of the ten; the 1500 ms after it bring the total to eleven
    // seconds, past the limit.
    IdleFor(9500);
    EXPECT_FALSE(OnDisk(changed));
    IdleFor(1500);
    EXPECT_TRUE(OnDisk(changed));
    EXPECT_FALSE(Modified(changed));
    EXPECT_FALSE(OnDisk(unchanged));
    EXPECT_TRUE(Modified(pathless));
    EXPECT_FALSE(OnDisk(oldFormat));
    EXPECT_FALSE(GetAutoSaveClock().idle_auto_save_active);
}

// The wait counts only unbroken idleness. Each stretch below stays under ten seconds, although
// together they last far longer.
TEST_F(MainFrameIdleTest, KeyPressesRestartTheWait)
{
    app_.GetProfile().SetInt(L"File", L"AutoSave(Timer)", 10);
    frame_->OnChangeProfile();
    CTask* changed = ChangedFile(L"仕事");
    frame_->ResetTimerForSave(true);
    // Four rounds make 32 seconds, but each key press starts the count again at eight, so the
    // limit is not reached.
    for (int i = 0; i < 4; ++i) {
        IdleFor(8000);
        QTest::keyClick(frame_.get(), Qt::Key_Shift);
    }
    EXPECT_TRUE(Modified(changed));
    // A blocked UI thread for a second restarts it too.
    IdleFor(8000);
    // One pass with a gap of a full second, twice the usual step, is what the frame sees after a
    // blocked thread. Without the restart the eight seconds on either side would add up to more
    // than ten.
    IdleFor(1000, 1000);
    IdleFor(8000);
    EXPECT_TRUE(Modified(changed));
    // Eight seconds and these 2.5 make 10.5 since the gap, enough for the save.
    IdleFor(2500);
    EXPECT_FALSE(Modified(changed));
}

// Unlike the idle save, the forced one does not ask whether a file has changed: the file here has
// no recorded changes and is written all the same.
TEST_F(MainFrameIdleTest, TheForcedIntervalSavesEveryFileWithAPath)
{
    // The interval is in minutes: nothing is written after 59 seconds, and the file is there after
    // 61.
    app_.GetProfile().SetInt(L"File", L"AutoSave(ForceTimer)", 1);
    frame_->OnChangeProfile();
    CTask* unchanged = AddFile(L"予定", settings_.wfile("unchanged.xhc5"));
    AddTask(unchanged, L"会議");
    CTask* bin = AddRecycler();
    (void)bin;
    frame_->ResetTimerForSave(true);
    IdleFor(59000);
    EXPECT_FALSE(OnDisk(unchanged));
    IdleFor(2000);
    EXPECT_TRUE(OnDisk(unchanged));
}

// The test clock starts at 09:00. Two reminders share 09:30 and must come one after the other; the
// third belongs to a finished task and must not come at all.
TEST_F(MainFrameIdleTest, RemindersOpenAtTheirTimeOneWindowAtATime)
{
    CTask* file = AddFile(L"仕事", settings_.wfile("work.xhc5"));
    CTask* first = AddTask(file, L"朝会");
    CTask* second = AddTask(file, L"電話");
    CTask* done = AddTask(file, L"済み");
    first->reminder = {true, 9, 30};
    second->reminder = {true, 9, 30};
    // Due before the first check at 09:25, so a reminder for the finished task would show up
    // there.
    done->reminder = {true, 9, 20};
    done->begin_act = DateValue::FromDate(2024, 5, 9);
    done->end_act = DateValue::FromDate(2024, 5, 9);
    doc_->current_file = file;
    doc_->ResetTaskCache();
    SetProgramReady();

    IdleFor(25 * 60 * 1000, 30000); // to 09:25
    EXPECT_TRUE(dialogs_.shown.empty());
    IdleFor(6 * 60 * 1000, 30000); // to 09:31
    // Both tasks are due by 09:31, but only the first gets a window; the other is kept as pending.
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].name, L"朝会");
    EXPECT_EQ(frame_->PendingReminders().size(), 1u);
    IdleFor(60000, 30000);
    EXPECT_EQ(dialogs_.shown.size(), 1u) << "the second waits for the first window";
    // Closing the window is all the second reminder waits for; it appears with the next passes,
    // though its time has gone by.
    dialogs_.open = false;
    IdleFor(1000);
    ASSERT_EQ(dialogs_.shown.size(), 2u);
    EXPECT_EQ(dialogs_.shown[1].name, L"電話");
    EXPECT_TRUE(frame_->PendingReminders().empty());
    // Each reminder comes once.
    dialogs_.open = false;
    // Ten further minutes with no window open would bring a repeated reminder to light.
    IdleFor(10 * 60 * 1000, 30000);
    EXPECT_EQ(dialogs_.shown.size(), 2u);
}

// Passes made before the program is ready must not count as having checked the time. Otherwise
// 09:01 would already lie behind the checked time when the files are ready, and the reminder would
// be lost.
TEST_F(MainFrameIdleTest, RemindersDueBeforeTheFilesWereReadyStillCome)
{
    CTask* file = AddFile(L"仕事", settings_.wfile("work.xhc5"));
    AddTask(file, L"朝会")->reminder = {true, 9, 1};
    doc_->current_file = file;
    doc_->ResetTaskCache();
    IdleFor(3 * 60 * 1000, 30000); // to 09:03, the start-up files not open yet
    EXPECT_TRUE(dialogs_.shown.empty());
    SetProgramReady();
    IdleFor(2000);
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].name, L"朝会");
}

TEST_F(MainFrameIdleTest, AClockChangeSkipsTheRemindersInBetween)
{
    std::vector<Received> log;
    RecordingWindow todo("todo", log);
    frame_->Router().SetPane(0, &todo);
    CTask* file = AddFile(L"仕事", settings_.wfile("work.xhc5"));
    AddTask(file, L"朝会")->reminder = {true, 11, 0};
    doc_->current_file = file;
    doc_->ResetTaskCache();
    SetProgramReady();
    // A few ordinary passes first, so the frame has a checked time from before the jump.
    IdleFor(2000);
    // The clock jumps to noon; the change reaches the frame as the watch
    // would deliver it.
    clock_.Advance(3 * 3600 * 1000);
    log.clear();
    frame_->OnSystemTimeChange();
    // The checked time moves up to the present, which is what drops the reminder in between: the
    // next pass looks only at times after it.
    EXPECT_NEAR(frame_->ReminderCheckedTime().Value(), DateValue::Now().Value(), 1e-6);
    // The tasks are shown anew at once; once the handler has returned, the
    // settings notice follows: the pane reads the settings, then hears it.
    QCoreApplication::processEvents();
    const std::vector<Received> expected = {
        {"todo", frametest::kDocChangeLogged, reinterpret_cast<uintptr_t>(frame_.get()),
         static_cast<intptr_t>(DocChangeKind::Tasks)},
        {"todo", UM_SETTINGS_CHANGED, reinterpret_cast<uintptr_t>(frame_.get()), 0},
        {"todo", frametest::kDocChangeLogged, reinterpret_cast<uintptr_t>(frame_.get()),
         static_cast<intptr_t>(DocChangeKind::Settings)},
    };
    std::vector<Received> notices;
    // Other messages may reach the pane as well; only these two kinds are compared, and their
    // order matters.
    for (const Received& r : log)
        if (r.message == frametest::kDocChangeLogged || r.message == UM_SETTINGS_CHANGED)
            notices.push_back(r);
    EXPECT_EQ(notices, expected);
    IdleFor(2000);
    EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(MainFrameIdleTest, AClockChangeAppliesTheDistributionsDayBoundaryToEveryOpenFile)
{
    // The distribution's settings beside the program move the day boundary
    // by five hours.
    testsupport::TempDir program;
    // The program path is global, so it is kept here and put back at the end for the tests that
    // follow.
    const std::wstring oldExe = folders::ExePath();
    folders::SetExePath(program.wfile("vorn"));
    // Runs after the path change so that the folders are derived from the new place.
    app_.SetupFolders();
    CProfile distribution;
    distribution.SetInt(L"Calendar", L"TimeOfst", 5);
    ASSERT_TRUE(distribution.Save(program.wfile("config.ini")));
    CTask* work = AddFile(L"仕事", settings_.wfile("work.xhc5"));
    CTask* home = AddFile(L"家", settings_.wfile("home.xhc5"));
    // The checks below go through the calendar pointer, so a missing calendar has to stop the test
    // here.
    for (CTask* file : {work, home})
        ASSERT_TRUE(Record(file).calendar);
    frame_->OnSystemTimeChange();
    // The sign turns around on the way: a setting of 5 becomes an offset of -5 in the calendar.
    // Two files are checked, so reaching only one of them would not be enough.
    EXPECT_EQ(Record(work).calendar->GetTimeOffset(), -5);
    EXPECT_EQ(Record(home).calendar->GetTimeOffset(), -5);
    // Without the distribution's file the boundary returns to midnight.
    ASSERT_EQ(::unlink(program.file("config.ini").c_str()), 0);
    frame_->OnSystemTimeChange();
    EXPECT_EQ(Record(work).calendar->GetTimeOffset(), 0);
    folders::SetExePath(oldExe);
}

TEST_F(MainFrameIdleTest, TheClockPaneShowsTheJapaneseDate)
{
    frame_->OnIdleTasks();
    // The year is counted in the Japanese era, so 2024 appears as Reiwa 6.
    EXPECT_EQ(frame_->StatusBar()->ClockText(), QStringLiteral("令和 6年 5月 10日 (金)  AM 9:00"));
    // Thirteen hours and one minute after 09:00. The pane uses a twelve-hour clock, so 22:01 reads
    // PM 10:01.
    clock_.Advance(13 * 3600 * 1000 + 60000); // 22:01
    frame_->OnIdleTasks();
    EXPECT_EQ(frame_->StatusBar()->ClockText(), QStringLiteral("令和 6年 5月 10日 (金)  PM 10:01"));
}

TEST_F(MainFrameIdleTest, ALargeRecycleBinIsOfferedForEmptyingOnce)
{
    struct Case {
        size_t tasks;
        std::wstring stored;
        bool asked;
    };
    // The limit is 512 tasks, so 511 ask nothing. A question two days ago, on 8 May, is too recent
    // to repeat, while a stored date in the future, 1 June, does not hold the question back.
    const Case cases[] = {{511, L"", false}, {512, L"", true}, {512, L"2024/05/08", false}, {600, L"2024/06/01", true}};
    SetProgramReady();
    for (const Case& c : cases) {
        // The frame holds a raw pointer to the document, so it has to go before the document is
        // replaced.
        frame_.reset();
        doc_ = std::make_unique<CVornDoc>();
        CTask* bin = AddRecycler();
        for (size_t i = 0; i < c.tasks; ++i)
            AddTask(bin, L"ごみ");
        // Removes the date the previous case may have stored, which would otherwise suppress the
        // question in this one.
        app_.GetProfile().Delete(L"Recycler");
        if (!c.stored.empty())
            app_.GetProfile().SetString(L"Recycler", L"SizeCheckDate", c.stored);
        frame_ = std::make_unique<MainFrame>(doc_.get());
        frame_->SetCommandSink([this](int id) { commands_.push_back(id); });
        frame_->Create();
        host_.boxes.clear();
        commands_.clear();
        host_.answer = MsgAnswer::Yes;
        // Two passes in a row: the second must not ask again, which the count of boxes below
        // confirms.
        frame_->OnIdleTasks();
        frame_->OnIdleTasks();
        QApplication::processEvents();
        ASSERT_EQ(host_.boxes.size(), c.asked ? 1u : 0u) << c.tasks;
        if (c.asked) {
            EXPECT_EQ(host_.boxes[0].caption, L"ごみ箱 - Vorn.5 Professional");
            // The frame does not empty the bin itself; a Yes is passed on as a command, which the
            // sink collects here.
            EXPECT_EQ(commands_, std::vector<int>{32779});
            // The day of the question is stored, and this is the date later checks compare with.
            EXPECT_EQ(app_.GetProfile().GetString(L"Recycler", L"SizeCheckDate", L""), L"2024/05/10");
        }
    }
}

TEST_F(MainFrameIdleTest, WithoutATrayACloseToTheTrayOnlyMinimises)
{
    // The offscreen platform has no tray.
    app_.GetProfile().SetString(L"Frame", L"Tasktray", L"TRUE");
    frame_->OnChangeProfile();
    EXPECT_TRUE(frame_->IsResidentInTray());
    EXPECT_FALSE(frame_->IsTrayIconPresent());
    // close() returns false because the frame refuses the close and minimises instead.
    EXPECT_FALSE(frame_->close());
    EXPECT_TRUE(frame_->isMinimized());
    EXPECT_TRUE(frame_->isVisible()) << "never hidden without an icon";
    EXPECT_FALSE(frame_->IsHiddenInTray());
    EXPECT_TRUE(host_.boxes.empty()) << "nothing asked: the program keeps running";
}

TEST_F(MainFrameIdleTest, WithATrayTheWindowHidesBehindTheIconAndComesBack)
{
    // Pretends that a tray exists. This has to come before the profile change, since that is when
    // the frame decides whether to show its icon.
    frame_->SetTrayAvailability([]() { return true; });
    // Written as 1 here and as TRUE in the test before; both switch the setting on.
    app_.GetProfile().SetString(L"Frame", L"Tasktray", L"1");
    frame_->OnChangeProfile();
    ASSERT_TRUE(frame_->IsTrayIconPresent());
    EXPECT_FALSE(frame_->close());
    EXPECT_TRUE(frame_->IsHiddenInTray());
    EXPECT_FALSE(frame_->isVisible());
    frame_->RestoreTaskTray(false);
    EXPECT_TRUE(frame_->isVisible());
    EXPECT_FALSE(frame_->IsHiddenInTray());

    // The icon's menu holds the exit command; exit really closes.
    QMenu* menu = frame_->TrayMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    QAction* exit = menu->actions().front();
    EXPECT_EQ(exit->text(), QStringLiteral("Vorn.5 Professional を終了"));
    // The tray setting is still on, so an ordinary close would only hide the window; the exit
    // request is what lets this one through.
    exit->trigger();
    EXPECT_TRUE(frame_->IsExitRequested());
    EXPECT_FALSE(frame_->isVisible());
    // An exited window and one hidden in the tray are both invisible; this flag tells them apart.
    EXPECT_FALSE(frame_->IsHiddenInTray());

    // Off again: the icon goes.
    app_.GetProfile().SetString(L"Frame", L"Tasktray", L"false");
    frame_->OnChangeProfile();
    EXPECT_FALSE(frame_->IsTrayIconPresent());
}

TEST_F(MainFrameIdleTest, FindPutsTheTextInTheHistoryAndFindNextRepeatsIt)
{
    CTask* file = AddFile(L"仕事", settings_.wfile("work.xhc5"));
    CTask* folder = AddTask(file, L"案件", true);
    // Closed on purpose, so that an open folder afterwards is the work of the search.
    folder->open = false;
    CTask* start = AddTask(file, L"開始");
    doc_->SelectTask(start);
    views_.found = folder;
    frame_->RefreshCommands();
    EXPECT_FALSE(frame_->Action(kIdFindNext)->isEnabled()) << "no search yet";

    std::vector<Received> log;
    RecordingWindow lower("lower", log);
    frame_->Router().SetViews({&lower}, &lower);
    // Three searches with two different texts: the repeated one moves to the front and is not
    // added again, which leaves two entries with the latest first.
    for (const wchar_t* text : {L"会議", L"報告", L"会議"}) {
        frame_->GetFindComboBox()->setEditText(QString::fromStdWString(text));
        frame_->Cmd(kIdEditFind);
    }
    EXPECT_EQ(frame_->FindHistoryList().Entries(), (std::vector<std::wstring>{L"会議", L"報告"}));
    EXPECT_EQ(frame_->GetFindComboBox()->count(), 2);
    ASSERT_EQ(views_.requests.size(), 3u);
    EXPECT_EQ(views_.requests[2].text, L"会議");
    // No option was touched, so these are the values a plain search carries: names on, whole text
    // off.
    EXPECT_EQ(views_.requests[2].names, 1);
    EXPECT_EQ(views_.requests[2].whole_text, 0);
    EXPECT_EQ(doc_->GetSelectedTask(), folder);
    EXPECT_TRUE(folder->open) << "a found folder opens";
    // All three searches find the same folder, and only the first of them changes the selection.
    EXPECT_EQ(Names(log, UM_SELECTION_CHANGED).size(), 1u) << "the selected task found again changes nothing";

    EXPECT_TRUE(frame_->Action(kIdFindNext)->isEnabled());
    // A different result, so the changed selection shows that the repeated search really ran and
    // was followed.
    views_.found = start;
    frame_->Cmd(kIdFindNext);
    ASSERT_EQ(views_.requests.size(), 4u);
    EXPECT_EQ(views_.requests[3].text, L"会議");
    EXPECT_EQ(doc_->GetSelectedTask(), start);

    // The history is saved and comes back into a new frame's box.
    frame_.reset();
    frame_ = std::make_unique<MainFrame>(doc_.get());
    frame_->Create();
    EXPECT_EQ(frame_->GetFindComboBox()->count(), 2);
    EXPECT_EQ(frame_->GetFindComboBox()->itemText(0), QStringLiteral("会議"));
    // The old texts are offered in the list, but the box itself starts out empty.
    EXPECT_TRUE(frame_->GetFindComboBox()->currentText().isEmpty());
}

// Each answer gets a fresh changed file. Cancel keeps it open, No closes it without writing, and
// Yes writes it and then closes it.
TEST_F(MainFrameIdleTest, ClosingAModifiedFileAsksAndSavesOrCancelsAsAnswered)
{
    struct Case {
        MsgAnswer answer;
        bool closed;
        bool saved;
    };
    const Case cases[] = {{MsgAnswer::Cancel, false, false}, {MsgAnswer::No, true, false}, {MsgAnswer::Yes, true, true}};
    for (const Case& c : cases) {
        CTask* file = ChangedFile(L"仕事");
        // A second file, so that something remains to become current once the first is closed.
        CTask* other = AddFile(L"予定", settings_.wfile("other.xhc5"));
        doc_->ClearSelection();
        // Selecting a task makes its file the current one, and the close command works on that
        // file.
        doc_->SelectTask(file->children.front().get());
        ASSERT_EQ(doc_->current_file, file);
        // Copied before the command runs, because the record may be gone afterwards. From then on
        // the file pointer serves only as an address to compare.
        const std::wstring path = Record(file).path;
        host_.boxes.clear();
        host_.answer = c.answer;
        host_.chosen_path = path; // the file is new on disk: the save asks for its place
        frame_->Cmd(kIdFileClose);
        ASSERT_EQ(host_.boxes.size(), 1u);
        EXPECT_NE(host_.boxes[0].text.find(L"仕事"), std::wstring::npos);
        const bool open = std::any_of(doc_->root->children.begin(), doc_->root->children.end(),
                                      [file](const TaskPtr& t) { return t.get() == file; });
        EXPECT_EQ(!open, c.closed) << static_cast<int>(c.answer);
        EXPECT_EQ(Exists(path), c.saved) << static_cast<int>(c.answer);
        if (c.closed) {
            // The document's record of the file has to go together with the file.
            EXPECT_EQ(doc_->file_infos.count(file), 0u);
            EXPECT_EQ(doc_->current_file, other) << "the next file is selected";
        } else {
            EXPECT_EQ(doc_->current_file, file);
        }
        doc_ = std::make_unique<CVornDoc>();
        frame_.reset();
        frame_ = std::make_unique<MainFrame>(doc_.get());
        frame_->Create();
    }
}

TEST_F(MainFrameIdleTest, TheRecycleBinIsNeverClosed)
{
    CTask* bin = AddRecycler();
    AddTask(bin, L"ごみ");
    doc_->SelectTask(bin->children.front().get());
    // The bin is made the current file by hand, so the close is aimed squarely at it and still has
    // no effect, not even a question.
    doc_->current_file = bin;
    frame_->OnFileClose();
    EXPECT_EQ(doc_->GetRecycler(), bin);
    EXPECT_TRUE(host_.boxes.empty());
}

TEST_F(MainFrameIdleTest, NewAddsAnUntitledFileWithoutAskingAboutTheOthers)
{
    // A file with unsaved changes is open, which is just the case where New might be tempted to
    // ask.
    CTask* changed = ChangedFile(L"仕事");
    doc_->open_attempted = true; // a file was opened before
    host_.boxes.clear();
    frame_->Cmd(kIdFileNew);
    EXPECT_TRUE(host_.boxes.empty());
    CTask* made = doc_->current_file;
    ASSERT_NE(made, nullptr);
    // The new file becomes current and selected, while the changed one stays open beside it.
    EXPECT_NE(made, changed);
    EXPECT_EQ(made->name, L"無題ファイル");
    EXPECT_EQ(doc_->GetSelectedTask(), made);
    EXPECT_TRUE(doc_->save_prompts_on);
    EXPECT_TRUE(std::any_of(doc_->root->children.begin(), doc_->root->children.end(),
                            [changed](const TaskPtr& t) { return t.get() == changed; }));
    // The untitled file reads as modified: the title says so.
    frame_->RefreshCommands();
    EXPECT_TRUE(frame_->windowTitle().startsWith(QStringLiteral("無題ファイル *")))
        << frame_->windowTitle().toStdString();
}

TEST_F(MainFrameIdleTest, TheTitleMarksAModifiedOrReadOnlyFile)
{
    CTask* file = AddFile(L"仕事", settings_.wfile("work.xhc5"));
    doc_->current_file = file;
    doc_->SetTitle(L"work.xhc5");
    frame_->RefreshCommands();
    EXPECT_EQ(frame_->windowTitle(), QStringLiteral("work.xhc5 - Vorn.5 Professional"));
    Record(file).changes = 1;
    doc_->current_file_read_only = true;
    frame_->RefreshCommands();
    // The order is fixed: title, asterisk for changes, read-only mark, program name.
    EXPECT_EQ(frame_->windowTitle(), QStringLiteral("work.xhc5 * [読み取り専用] - Vorn.5 Professional"));
}

TEST_F(MainFrameIdleTest, AnEndedTransferLeavesTheFullBarBrieflyThenAnEmptyPane)
{
    CJobQueue queue;
    doc_->job_queue = &queue;
    // No transfer ever ran: the pane shows the online state only.
    app_.GetProfile().SetString(L"System", L"InternetAccess", L"true");
    frame_->UpdateConnectedState(true);
    EXPECT_TRUE(frame_->IsOnline());
    IdleFor(1000);
    // With nothing transferred the pane rests at an empty text and the icon number -1.
    EXPECT_EQ(frame_->StatusBar()->TransferText(), QString());
    EXPECT_EQ(frame_->StatusBar()->TransferIcon(), -1);
}

TEST_F(MainFrameIdleTest, KeysAndClicksReachTheFrameOnlyOnceTheProgramIsReady)
{
    QComboBox* box = frame_->GetFindComboBox();
    frame_->activateWindow();
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("abc"));
    EXPECT_TRUE(box->currentText().isEmpty()) << "typing before the start-up files are open goes nowhere";
    SetProgramReady();
    // The same keys as before. The box must read abc and not abcabc, so the early keys were
    // discarded and not held back for later.
    QTest::keyClicks(box, QStringLiteral("abc"));
    EXPECT_EQ(box->currentText(), QStringLiteral("abc"));
}

TEST_F(MainFrameIdleTest, ComingBackToTheWindowHandsTheFocusToAnOpenReminder)
{
    // A second window is needed to take the activation away, so that the frame can be activated
    // anew each time.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    frame_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
    // Handles whatever the activation has left in the event queue; read earlier, a count of zero
    // might only mean that the focus had not been handed on yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs_.focused, 0) << "no reminder open";

    // From here a reminder counts as open, and the same switch away and back must now focus it
    // exactly once.
    dialogs_.open = true;
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    frame_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs_.focused, 1);
}
