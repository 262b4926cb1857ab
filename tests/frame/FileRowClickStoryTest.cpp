// Clicks on the rows of the files and of the recycle bin in the real main
// window: the status bar shows the file's figures as kept since the last
// change (a click makes none of them again, and after an edit only the
// folders it reached are summed again), and after each way the tasks
// change (an edit, undo, redo, a save that merges another program's change,
// a new day, new holidays, a delete) the figures shown are the ones made
// afresh. After the start, and after a change that drops every kept sum,
// the program sums the files' folders while it waits for input, a share a
// pass, so that the first click on a file's row sums none of them. The To-Do pane on its "すべて" tab keeps its rows when only the
// current file moves, takes the tasks again on the file tab, and follows
// every edit. The clock stands at Friday 2024-05-10 12:00 in Tokyo.
#include "shell/frame/FrameDialogs.h"
#include "shell/frame/MainFrame.h"
#include "shell/frame/StatusText.h"
#include "shell/frame/VornStatusBar.h"

#include "document/VornDoc.h"
#include "foundation/base/Clock.h"
#include "foundation/text/Unicode.h"
#include "model/Calendar.h"
#include "panes/BarList.h"
#include "panes/BarListCtrl.h"

// The instance worker is not needed here.
#define VORN_INSTANCE_WORKER ""
#include "tests/document/TaskFileWriting.h"
#include "tests/frame/PlanStorySupport.h"
#include "tests/support/TestSupport.h"

#include <QAbstractEventDispatcher>
#include <QDockWidget>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int64_t kFridayNoonInTokyo = 1715310000000;
// The command of the holiday dialog (ツール menu).
constexpr int kHolidayCommand = 32791;

DateValue Day(int month, int day) { return DateValue::FromDate(2024, month, day); }

// The holiday dialog answered with its OK and the rules given.
class HolidayAnswer : public FrameDialogs {
public:
    bool EditHolidays(std::vector<DayValue>& rules) override
    {
        rules = answer;
        return true;
    }
    std::vector<DayValue> answer;
};

class FileRowClickStoryTest : public frametest::PlanStoryTest {
public:
    // The steps of a table reach these through the fixture.
    using PlanStoryTest::Click;
    using PlanStoryTest::Doc;
    using PlanStoryTest::Find;
    using PlanStoryTest::Frame;
    using PlanStoryTest::List;
    using PlanStoryTest::PlanFile;
    using PlanStoryTest::Trigger;
    using PlanStoryTest::plan_;

    // A step of a table of cases, run on the fixture.
    using Step = std::function<void(FileRowClickStoryTest&)>;

    FileRowClickStoryTest() : zone_("Asia/Tokyo"), clock_(kFridayNoonInTokyo), scoped_clock_(clock_) {}

    static CTask* Planned(CTask* parent, const std::wstring& name, DateValue begin, DateValue end, double progress)
    {
        CTask* task = MakeTask(parent, name);
        task->begin = begin;
        task->end = end;
        task->p = true;
        task->deg = progress;
        return task;
    }
    // The plan: A (a1 and a2 planned around today), B (b1 due today).
    void StartOnPlan()
    {
        TaskPtr file = NewPlan();
        CTask* a = MakeTask(file.get(), L"A", true);
        Planned(a, L"a1", Day(5, 6), Day(5, 17), 30.0);
        Planned(a, L"a2", Day(5, 9), Day(5, 14), 10.0);
        CTask* b = MakeTask(file.get(), L"B", true);
        Planned(b, L"b1", Day(5, 10), Day(5, 10), 0.0);
        Planned(b, L"b2", Day(5, 1), Day(5, 31), 50.0);
        StartOn(file);
    }
    // Starts on a plan of `folders` folders of `tasks` tasks each (no
    // folders: `tasks` tasks directly in the file) and expects each task and
    // folder summed once by the time the idle passes after the start are
    // done, and none by a click on the file's row.
    void ExpectStartSumsOnce(int folders, int tasks)
    {
        TaskPtr plan = NewPlan();
        std::vector<CTask*> parents;
        for (int f = 0; f < folders; ++f)
            parents.push_back(MakeTask(plan.get(), L"F" + std::to_wstring(f), true));
        if (parents.empty())
            parents.push_back(plan.get());
        for (CTask* parent : parents)
            for (int i = 0; i < tasks; ++i)
                Planned(parent, L"t" + std::to_wstring(i), Day(5, 1 + i % 9), Day(5, 20 + i % 9),
                        static_cast<double>(i % 100));
        // Each folder's children are looked at once: the file's and every
        // folder's.
        const size_t looked = folders > 0 ? static_cast<size_t>(folders) * static_cast<size_t>(tasks + 1)
                                          : static_cast<size_t>(tasks);
        ASSERT_GT(looked, MainFrame::kStatusSumsStep);
        StartOn(plan);
        CTask* file = PlanFile();
        ASSERT_NE(file, nullptr);
        WaitForFileSums(*file);
        // The idle passes that would sum the plan again have their time.
        for (int pass = 0; pass < 20; ++pass)
            RunLoop(20);
        EXPECT_TRUE(Frame()->StatusTexts().Holds(*file)) << "the plan was not summed";
        EXPECT_EQ(Frame()->StatusTexts().SummedCount(), looked) << "the start summed tasks again";
        ExpectTheClickSumsNoTask(*file, "after the start");
    }
    // Clicks the file's row: the click sums none of the file's tasks, and
    // the status bar shows the file's figures.
    void ExpectTheClickSumsNoTask(CTask& file, const std::string& when)
    {
        const size_t summed = Frame()->StatusTexts().SummedCount();
        Click(&file);
        EXPECT_EQ(Frame()->StatusTexts().SummedCount(), summed) << when << ": the click summed tasks";
        EXPECT_EQ(StatusText(), frame::SelectedTaskStatusText(file)) << when;
    }
    std::wstring StatusText() const { return Frame()->StatusBar()->PaneText().toStdWString(); }
    // The recycle bin's row is clicked like any other.
    void ClickRecycler()
    {
        CTask* bin = Doc()->GetRecycler();
        ASSERT_NE(bin, nullptr);
        Click(bin);
    }
    // Idle passes as the running program makes them, the clock moving on by
    // `ms` in steps of a little over a second.
    void IdleFor(int64_t ms)
    {
        for (int64_t t = 0; t < ms; t += 1100) {
            clock_.Advance(1100);
            Frame()->OnIdleTasks();
            RunLoop(5);
        }
    }
    // Runs the event loop until the status bar's sums of the file are kept
    // (ten seconds at most).
    void WaitForFileSums(const CTask& file)
    {
        for (int waited = 0; waited < 10000 && !Frame()->StatusTexts().Holds(file); waited += 20)
            RunLoop(20);
    }
    CBarList* ToDo() const
    {
        QDockWidget* dock = Frame()->Pane(frame::FramePane::ToDo);
        return dock != nullptr ? dynamic_cast<CBarList*>(dock->widget()) : nullptr;
    }
    // The To-Do pane shown on the tab.
    CBarList* ShowToDo(int tab)
    {
        QDockWidget* dock = Frame()->Pane(frame::FramePane::ToDo);
        if (dock == nullptr || ToDo() == nullptr)
            return nullptr;
        dock->show();
        RunLoop(30);
        QTabBar* tabs = ToDo()->Tabs();
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(tab).center());
        RunLoop(30);
        return ToDo()->CurrentTab() == tab ? ToDo() : nullptr;
    }
    // The tasks of the To-Do rows (null for a header row).
    static std::vector<const CTask*> ToDoTasks(CBarList& todo)
    {
        std::vector<const CTask*> tasks;
        for (int row = 0; row < todo.List()->GetItemCount(); ++row)
            tasks.push_back(todo.List()->GetItemTask(row));
        return tasks;
    }
    // The To-Do rows are those a full collection gives.
    static void ExpectAsCollected(CBarList& todo, const std::string& step)
    {
        const std::vector<ToDoRow> rows = todo.Rows();
        const std::vector<const CTask*> shown = ToDoTasks(todo);
        todo.Rebuild();
        todo.SyncSelection();
        EXPECT_TRUE(rows == todo.Rows()) << step;
        EXPECT_EQ(shown, ToDoTasks(todo)) << step;
    }

    testsupport::ScopedTimeZone zone_;
    ManualClock clock_;
    ScopedClock scoped_clock_;
};

} // namespace

// A click on the file's row takes the file's figures as kept: a value
// changed behind the document's back (no change the document knows of) does
// not show, so the click summed none of the file's tasks again.
TEST_F(FileRowClickStoryTest, AClickOnTheFileRowShowsTheFiguresKeptSinceTheLastChange)
{
    StartOnPlan();
    CTask* file = PlanFile();
    ASSERT_NE(file, nullptr);
    CTask* a1 = Find(L"a1");
    ASSERT_NE(a1, nullptr);
    Click(a1);
    Click(file);
    const std::wstring shown = StatusText();
    ASSERT_EQ(shown, frame::SelectedTaskStatusText(*file));
    for (auto rowBetween : {Find(L"a2"), Find(L"A")}) {
        a1->deg = 95.0;
        Click(rowBetween);
        ClickRecycler();
        Click(file);
        EXPECT_EQ(StatusText(), shown);
        EXPECT_NE(StatusText(), frame::SelectedTaskStatusText(*file)) << "the test's own change shows nothing";
        a1->deg = 30.0;
    }
}

// After an edit in one folder a click on the file's row sums that folder
// again and takes the other folder's sums as kept: a value of B changed
// behind the document's back does not show, the edit of A does.
TEST_F(FileRowClickStoryTest, AClickOnTheFileRowAfterAnEditSumsOnlyTheFolderItReached)
{
    StartOnPlan();
    CTask* file = PlanFile();
    ASSERT_NE(file, nullptr);
    CTask* b2 = Find(L"b2");
    ASSERT_NE(b2, nullptr);
    Click(Find(L"a2"));
    Click(file);
    const std::wstring kept = StatusText();
    ASSERT_EQ(kept, frame::SelectedTaskStatusText(*file));

    b2->deg = 95.0;
    Click(Find(L"a1"));
    ASSERT_TRUE(Trigger(frame::kIdStop)) << "a1 stopped";
    RunLoop(30);
    Click(file);
    const std::wstring shown = StatusText();
    EXPECT_NE(shown, frame::SelectedTaskStatusText(*file)) << "B was summed again";
    b2->deg = 50.0;
    EXPECT_EQ(shown, frame::SelectedTaskStatusText(*file)) << "the edit of A does not show";
    EXPECT_NE(shown, kept) << "the edit changed no figure of the file";
}

TEST_F(FileRowClickStoryTest, TheFileRowShowsFreshFiguresAfterEveryWayTheTasksChange)
{
    StartOnPlan();
    CTask* file = PlanFile();
    ASSERT_NE(file, nullptr);
    HolidayAnswer holidays;
    FrameDialogs* installed = &GetFrameDialogs();

    struct Case {
        const char* what;
        Step step;
    };
    const Case cases[] = {
        {"a1 finished",
         [](FileRowClickStoryTest& t) {
             t.Click(t.Find(L"a1"));
             ASSERT_TRUE(t.Trigger(frame::kIdEnd));
         }},
        {"undone", [](FileRowClickStoryTest& t) { QTest::keyClick(t.List(), Qt::Key_Z, Qt::ControlModifier); }},
        {"redone", [](FileRowClickStoryTest& t) { QTest::keyClick(t.List(), Qt::Key_Y, Qt::ControlModifier); }},
        {"b1 deleted",
         [](FileRowClickStoryTest& t) {
             t.Click(t.Find(L"b1"));
             QTest::keyClick(t.List(), Qt::Key_Delete);
         }},
        {"a save that merges another program's task",
         [](FileRowClickStoryTest& t) {
             CVornDoc* doc = t.Doc();
             CTask* plan = t.PlanFile();
             ASSERT_TRUE(testsupport::WriteTaskFileWithRecord(WidePath(t.plan_), doc->file_infos[plan],
                                                              {L"他の作業", L"もう一つの作業"}));
             ASSERT_TRUE(t.Trigger(frame::kIdFileSave));
             ASSERT_NE(t.Find(L"他の作業"), nullptr) << "merged";
         }},
        {"the day turned",
         [](FileRowClickStoryTest& t) {
             t.clock_.Advance(24LL * 3600 * 1000);
             t.IdleFor(25000);
         }},
        {"today became a holiday",
         [](FileRowClickStoryTest& t) {
             ASSERT_TRUE(t.Trigger(kHolidayCommand));
         }},
    };
    holidays.answer = {{L"休業", 0.0, -1, Day(5, 11), Day(5, 16)}};
    SetFrameDialogs(&holidays);
    Click(Find(L"a2"));
    Click(file);
    ASSERT_EQ(StatusText(), frame::SelectedTaskStatusText(*file));
    for (const Case& c : cases) {
        const std::wstring before = StatusText();
        c.step(*this);
        if (HasFatalFailure())
            break;
        RunLoop(30);
        Click(Find(L"a2"));
        Click(file);
        EXPECT_EQ(StatusText(), frame::SelectedTaskStatusText(*file)) << c.what;
        EXPECT_NE(StatusText(), before) << c.what << ": the step changed no figure of the file";
    }
    SetFrameDialogs(installed);
}

// Right after the start, and after each change that drops every kept sum (a
// change the document cannot name, the hourly clear of the caches), the
// program sums the file's folders while it waits: the first click on the
// file's row then sums none of its tasks, and its figures are those made
// afresh.
TEST_F(FileRowClickStoryTest, TheFirstClickOnTheFileRowAfterAStartOrAFullResetSumsNoTask)
{
    StartOnPlan();
    CTask* file = PlanFile();
    ASSERT_NE(file, nullptr);
    struct Case {
        const char* what;
        Step step;
    };
    const Case cases[] = {
        {"the start", [](FileRowClickStoryTest&) {}},
        {"a1 finished",
         [](FileRowClickStoryTest& t) {
             t.Click(t.Find(L"a1"));
             ASSERT_TRUE(t.Trigger(frame::kIdEnd));
         }},
        {"the hourly clear",
         [](FileRowClickStoryTest& t) {
             t.clock_.Advance(3600LL * 1000);
             t.Frame()->OnIdleTasks();
         }},
    };
    for (const Case& c : cases) {
        c.step(*this);
        if (HasFatalFailure())
            return;
        Click(Find(L"a2"));
        WaitForFileSums(*file);
        ExpectTheClickSumsNoTask(*file, c.what);
    }
}

// A start on a plan sums each of its tasks and folders once: the sums the
// status bar made for the opened file's row are kept through the end of the
// start, so the idle passes that follow have none of them to sum again.
// Plans in folders and flat, each larger than an idle pass's share.
TEST_F(FileRowClickStoryTest, AStartOnAPlanInFoldersSumsEachOfItsTasksOnce) { ExpectStartSumsOnce(150, 100); }

TEST_F(FileRowClickStoryTest, AStartOnAFlatPlanSumsEachOfItsTasksOnce) { ExpectStartSumsOnce(0, 15000); }

// A plan too large for one idle pass is summed over the passes that follow
// the start: the first click on its row sums none of its tasks.
TEST_F(FileRowClickStoryTest, ALargePlanIsSummedOverTheIdlePassesThatFollowTheStart)
{
    // 30,000 tasks in folders of 100.
    TaskPtr plan = NewPlan();
    for (int f = 0; f < 300; ++f) {
        CTask* folder = MakeTask(plan.get(), L"F" + std::to_wstring(f), true);
        for (int i = 0; i < 100; ++i)
            Planned(folder, L"t" + std::to_wstring(f) + L"-" + std::to_wstring(i), Day(5, 1 + i % 9),
                    Day(5, 20 + i % 9), static_cast<double>(i));
    }
    StartOn(plan);
    CTask* file = PlanFile();
    ASSERT_NE(file, nullptr);
    Click(Find(L"t0-1"));
    WaitForFileSums(*file);
    EXPECT_GT(Frame()->StatusTexts().SummedCount(), 30000u) << "the plan's tasks were not all summed";
    ExpectTheClickSumsNoTask(*file, "after the start");
}

// A flat plan (every task directly in the file) larger than an idle pass's
// share is summed over the passes that follow a change that dropped its
// sums, none of them summing more than the share; after the start, whose
// sums for the file's row are kept, no pass sums it again. The first click
// on its row then sums none of its tasks.
TEST_F(FileRowClickStoryTest, AFlatPlanIsSummedWithinTheShareOfEachIdlePass)
{
    constexpr size_t kTasks = 25000;
    TaskPtr plan = NewPlan();
    for (size_t i = 0; i < kTasks; ++i)
        Planned(plan.get(), L"t" + std::to_wstring(i), Day(5, 1 + i % 9), Day(5, 20 + i % 9),
                static_cast<double>(i % 100));
    // The tasks summed so far, noted on the way into every wait for input
    // before the idle pass runs there (this is connected before the
    // program's idle driver), and around the passes the test runs itself:
    // two notes in a row hold one pass between them.
    std::vector<size_t> notes;
    auto note = [this, &notes]() {
        if (host_ != nullptr && Frame() != nullptr)
            notes.push_back(Frame()->StatusTexts().SummedCount());
    };
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    ASSERT_NE(dispatcher, nullptr);
    struct Watch {
        QMetaObject::Connection connection;
        ~Watch() { QObject::disconnect(connection); }
    } watch{QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, note)};
    StartOn(plan);
    CTask* file = PlanFile();
    ASSERT_NE(file, nullptr);
    struct Case {
        const char* what;
        Step step;
        bool dropped; // the step dropped the plan's sums
    };
    const Case cases[] = {
        {"the start", [](FileRowClickStoryTest& t) { t.Click(t.Find(L"t1")); }, false},
        {"a task finished",
         [](FileRowClickStoryTest& t) {
             t.Click(t.Find(L"t2"));
             ASSERT_TRUE(t.Trigger(frame::kIdEnd));
         },
         true},
        {"the hourly clear",
         [](FileRowClickStoryTest& t) {
             t.clock_.Advance(3600LL * 1000);
             t.Frame()->OnIdleTasks();
         },
         true},
    };
    size_t start = 0;
    for (const Case& c : cases) {
        note();
        c.step(*this);
        if (HasFatalFailure())
            break;
        note();
        WaitForFileSums(*file);
        RunLoop(50);
        ASSERT_TRUE(Frame()->StatusTexts().Holds(*file)) << c.what << ": the plan was not summed";
        size_t most = 0;
        int summing = 0;
        for (size_t i = start + 1; i < notes.size(); ++i) {
            most = std::max(most, notes[i] - notes[i - 1]);
            summing += notes[i] > notes[i - 1] ? 1 : 0;
        }
        EXPECT_LE(most, MainFrame::kStatusSumsStep) << c.what << ": a pass summed more than its share";
        if (c.dropped) {
            EXPECT_GE(summing, 3) << c.what << ": the plan was not summed over several passes";
        } else {
            EXPECT_EQ(summing, 0) << c.what << ": a pass summed the plan again";
        }
        ExpectTheClickSumsNoTask(*file, c.what);
        start = notes.size();
    }
}

// On the "すべて" tab the rows hang on no current file: a click on the
// recycle bin's row or back on the file's keeps them without taking the
// tasks again. The file tab takes the tasks of the file clicked; an edit
// shows on either tab.
TEST_F(FileRowClickStoryTest, TheToDoPaneTakesTheTasksAgainOnlyWhenItsRowsChange)
{
    StartOnPlan();
    CTask* file = PlanFile();
    ASSERT_NE(file, nullptr);
    CBarList* todo = ShowToDo(0);
    ASSERT_NE(todo, nullptr);
    Click(Find(L"a1"));
    const std::vector<const CTask*> all = ToDoTasks(*todo);
    ASSERT_NE(std::find(all.begin(), all.end(), Find(L"b1")), all.end());
    const int collects = todo->FullCollectCount();
    const int arranges = todo->ArrangeCount();
    ClickRecycler();
    Click(file);
    ClickRecycler();
    Click(Find(L"b2"));
    EXPECT_EQ(todo->FullCollectCount(), collects) << "the current file moved; the rows did not";
    // Folders closed and opened, each and all, change no row either.
    Click(Find(L"A"));
    const Qt::KeyboardModifiers every = Qt::ControlModifier | Qt::ShiftModifier;
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_Left, Qt::NoModifier}, {Qt::Key_Right, Qt::NoModifier}, {Qt::Key_Left, every}, {Qt::Key_Right, every}};
    for (const auto& [key, modifiers] : keys) {
        QTest::keyClick(List(), key, modifiers);
        RunLoop(30);
    }
    EXPECT_EQ(todo->FullCollectCount(), collects);
    EXPECT_EQ(todo->ArrangeCount(), arranges) << "the rows were arranged again though none changed";
    EXPECT_EQ(ToDoTasks(*todo), all);
    ExpectAsCollected(*todo, "after the clicks");

    // An edit on the tab: b1 finished leaves the list.
    Click(Find(L"b1"));
    ASSERT_TRUE(Trigger(frame::kIdEnd));
    RunLoop(1200);
    Frame()->OnIdleTasks();
    RunLoop(30);
    std::vector<const CTask*> after = ToDoTasks(*todo);
    EXPECT_EQ(std::find(after.begin(), after.end(), Find(L"b1")), after.end());
    ExpectAsCollected(*todo, "b1 finished");
    // Undone with the keys of the task list: it comes back.
    Click(Find(L"a1"));
    QTest::keyClick(List(), Qt::Key_Z, Qt::ControlModifier);
    RunLoop(30);
    after = ToDoTasks(*todo);
    EXPECT_NE(std::find(after.begin(), after.end(), Find(L"b1")), after.end());
    ExpectAsCollected(*todo, "undone");

    // The file tab follows the file clicked: the recycle bin holds none.
    ASSERT_EQ(ShowToDo(1), todo);
    Click(Find(L"a1"));
    EXPECT_FALSE(ToDoTasks(*todo).empty());
    ClickRecycler();
    const std::vector<const CTask*> binTasks = ToDoTasks(*todo);
    EXPECT_EQ(std::count_if(binTasks.begin(), binTasks.end(), [](const CTask* task) { return task != nullptr; }), 0);
    ExpectAsCollected(*todo, "the recycle bin on the file tab");
    Click(file);
    EXPECT_EQ(ToDoTasks(*todo), all);
    ExpectAsCollected(*todo, "the file on the file tab");
}
