// A change of the settings that the program itself makes (the day turns,
// the clock is set, the Internet connection comes or goes, the user turns
// the synchronisation on or off) reaches the panes and views of the real
// main window as the settings notice: each window reads the settings, then
// shows the tasks anew, and the status bar shows the selected task as it
// stands now.
#include "shell/ShellApp.h"
#include "shell/frame/FrameCommands.h"
#include "shell/frame/FrameShellHost.h"
#include "shell/frame/FrameTrace.h"
#include "shell/frame/FrameViewHost.h"
#include "shell/frame/MainFrame.h"
#include "shell/frame/StatusText.h"
#include "shell/frame/VornStatusBar.h"

#include "document/DocChange.h"
#include "document/VornDoc.h"
#include "foundation/app/AppMessages.h"
#include "foundation/base/Clock.h"
#include "foundation/settings/Profile.h"
#include "foundation/text/Unicode.h"
#include "model/Task.h"
#include "view/VornListCtrl.h"
#include "view/VornView.h"

// The instance worker is not needed here.
#define VORN_INSTANCE_WORKER ""
#include "tests/document/TaskFileWriting.h"
#include "tests/frame/ProgramRun.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// 2024-05-10 05:59:30 in Tokyo, half a minute before the calendar's day
// turns (at six by default).
constexpr int64_t kBeforeTheDayTurns = 1715288370000;

// A plan of one file whose task starts on Monday 2024-05-13.
std::wstring WritePlan(const std::wstring& path)
{
    TaskPtr root = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    root->type = L"file";
    root->name = L"notice";
    root->folder = true;
    root->open = true;
    TaskPtr task = CTask::Create(root.get(), nullptr);
    task->name = L"打合せ";
    task->begin = DateValue::FromDate(2024, 5, 13);
    task->end = DateValue::FromDate(2024, 5, 14);
    task->p = true;
    task->EnsureIdentity();
    OpenFileInfo record;
    record.RenewIds(true);
    EXPECT_TRUE(testsupport::WriteTaskTree(path, root, record));
    return path;
}

// The kinds of the notices announced, in order.
class NoticeKinds : public DocChangeListener {
public:
    void OnDocChange(const DocChange& change) override { kinds.push_back(change.kind); }
    std::vector<DocChangeKind> kinds;
};

class SettingsNoticeStoryTest : public frametest::ProgramRunStoryTest {
public:
    SettingsNoticeStoryTest() : zone_("Asia/Tokyo"), clock_(kBeforeTheDayTurns), scoped_clock_(clock_) {}

    CVornDoc* Doc() const { return run_->host.Document(); }
    CVornView* View() const { return run_->Frame().Views()->ActiveView(); }
    std::wstring StatusText() const { return run_->Frame().StatusBar()->PaneText().toStdWString(); }
    // Idle passes as the running program makes them, the clock moving on
    // by `ms` in steps of a little over a second.
    void IdleFor(int64_t ms)
    {
        for (int64_t t = 0; t < ms; t += 1100) {
            clock_.Advance(1100);
            run_->Frame().OnIdleTasks();
            Settle();
        }
    }

    testsupport::ScopedTimeZone zone_;
    ManualClock clock_;
    ScopedClock scoped_clock_;
    bool online_ = true;
};

} // namespace

TEST_F(SettingsNoticeStoryTest, ChangesTheProgramMakesReachEveryWindowAsTheSettingsNotice)
{
    Start();
    Settle();
    const std::wstring path = WritePlan(shelltest::W(env.tmp / "docs/notice.xhc5"));
    frametest::DropFile(run_->Frame(), path);
    Settle();
    CTask* file = Doc()->FindFileByPath(path);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->children.size(), 1u);
    CTask* task = file->children.front().get();
    // The connection as the system reports it, and Internet access on.
    CProfile* profile = frame::AppProfile();
    ASSERT_NE(profile, nullptr);
    profile->Set(keys::SystemInternetAccess, true);
    profile->Set(keys::SystemCheckConnectedState, true);
    run_->Frame().SetConnectionQuery([this]() { return online_; });
    IdleFor(3000);
    // The user selects the task.
    Doc()->ClearSelection();
    Doc()->SelectTask(task);
    View()->UpdateList();
    View()->List()->SelectFromDocument(true);
    VornApp::NotifySelectionChanged(View()->List());
    Settle();
    ASSERT_NE(StatusText().find(L"開始予定日まで"), std::wstring::npos) << Utf8FromWide(StatusText());

    struct Case {
        const char* what;
        std::function<void(SettingsNoticeStoryTest&)> change;
        bool dayTurns; // the days left to the task's start change
    };
    const Case cases[] = {
        // Midnight passes while the window stands open.
        {"the day turns", [](SettingsNoticeStoryTest& t) { t.IdleFor(60000); }, true},
        // The clock change watch reports a new system time.
        {"the clock is set",
         [](SettingsNoticeStoryTest& t) {
             t.clock_.Advance(3600 * 1000);
             t.run_->Frame().OnSystemTimeChange();
             t.Settle();
         },
         false},
        // The connection goes away; an idle pass notices it.
        {"the connection goes",
         [](SettingsNoticeStoryTest& t) {
             t.online_ = false;
             t.IdleFor(1100);
         },
         false},
        // The user turns the synchronisation off from the file menu.
        {"the user turns the synchronisation off",
         [](SettingsNoticeStoryTest& t) {
             QAction* sync = t.run_->Frame().Action(frame::kIdNetSync);
             ASSERT_NE(sync, nullptr);
             sync->trigger();
             t.Settle();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NoticeKinds heard;
        ScopedDocChangeSubscription subscription(&heard);
        const size_t passedBefore = run_->Frame().Router().TaskNoticeCount();
        const std::wstring statusBefore = StatusText();
        c.change(*this);
        // The settings notice, passed on to the panes and the views.
        EXPECT_EQ(std::count(heard.kinds.begin(), heard.kinds.end(), DocChangeKind::Settings), 1);
        EXPECT_EQ(run_->Frame().Router().TaskNoticeCount() - passedBefore, heard.kinds.size());
        // The status bar shows the task as it stands now.
        EXPECT_EQ(StatusText(), frame::SelectedTaskStatusText(*task));
        EXPECT_EQ(StatusText() != statusBefore, c.dayTurns) << Utf8FromWide(StatusText());
    }
}
