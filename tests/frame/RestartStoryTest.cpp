// The program started twice on one settings folder, with the real start-up,
// the main frame and the hosts the program installs: what the user set up in
// the first run (the panes, their places, the window, the open files, the
// views' column widths, split and scale) is there again in the second, after
// a normal close and after the end of the session (SIGTERM, as at logout),
// also when the first run was given its plan relative to its working folder.
#include "shell/RecentFileList.h"
#include "shell/SessionEndSignal.h"
#include "shell/ShellApp.h"
#include "shell/frame/FrameCommands.h"
#include "shell/frame/FrameShellHost.h"
#include "shell/frame/FrameViewHost.h"
#include "shell/frame/MainFrame.h"
#include "view/ChartMetrics.h"
#include "view/ViewCommands.h"
#include "view/VornHeaderCtrl.h"
#include "view/VornListCtrl.h"
#include "view/VornView.h"

#include "document/VornDoc.h"
#include "model/Task.h"

// The instance worker is not needed here.
#define VORN_INSTANCE_WORKER ""
#include "tests/document/TaskFileWriting.h"
#include "tests/frame/ProgramRun.h"
#include "tests/shell/ShellTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QSplitter>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <unistd.h>
#include <memory>

using frame::FramePane;

namespace {

// One run of the program: the application object, the frame's hosts and the
// start-up, as main() makes them.
class ProgramRun : public frametest::ProgramRun {
public:
    QDockWidget* Pane(FramePane pane) const { return host.Frame()->Pane(pane); }
    // The paths of the open files in their order.
    std::vector<std::wstring> OpenFiles() const
    {
        std::vector<std::wstring> paths;
        CVornDoc* doc = host.Document();
        for (const TaskPtr& child : doc->root->children)
            if (child->type != L"recycler")
                paths.push_back(doc->GetFileInfo(child.get()).path);
        return paths;
    }
    // The end of the session as main() wires it: SIGTERM reaches the end
    // steps from the main loop, which then quits.
    void EndBySigterm()
    {
        ShellApp& shell = app;
        SessionEnd end([&shell]() {
            shell.OnQueryEndSession();
            shell.OnEndSession();
        });
        SessionEndSignal terminate([&end]() { end.Request(); });
        ASSERT_TRUE(terminate.IsInstalled());
        end.EnterMainLoop();
        // The timers go with this step: a guard left waiting would end the
        // event loops (a dialog's too) of whatever test runs ten seconds on.
        QObject step;
        QTimer::singleShot(0, &step, []() { ::raise(SIGTERM); });
        QTimer::singleShot(10000, &step, []() { QCoreApplication::exit(1); });
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_TRUE(app.IsExitDone());
    }
};

void Settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

CVornView* View(const ProgramRun& run, int number) { return run.Frame().Views()->View(number); }

// The user drags the right edge of a column's caption by dx pixels.
void DragColumnEdge(CVornView* view, int column, int dx)
{
    QHeaderView* header = view->Header();
    QWidget* port = header->viewport();
    const QPoint from(header->sectionViewportPosition(column) + header->sectionSize(column) - 1, port->height() / 2);
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(port, from + QPoint(dx / 2, 0));
    QTest::mouseMove(port, from + QPoint(dx, 0));
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, from + QPoint(dx, 0));
}

bool IsSplitOpen(const ProgramRun& run)
{
    const QList<int> sizes = run.Frame().Splitter()->sizes();
    return sizes.size() == 2 && sizes[0] > 0 && sizes[1] > 0;
}

class RestartStoryTest : public ::testing::Test {
protected:
    RestartStoryTest() { env.Install(); }
    shelltest::ShellEnv env;
};

} // namespace

// The panes floated, moved and hidden and the window's size come back after
// a normal close, also when the first run was the first after an update
// (which wrote the default layout file).
TEST_F(RestartStoryTest, PanesAndWindowComeBackAfterANormalClose)
{
    for (const bool firstAfterUpdate : {false, true}) {
        SCOPED_TRACE(firstAfterUpdate ? "first run after an update" : "ordinary run");
        if (firstAfterUpdate)
            env.WriteCurrentSettings({{L"System", {L"BuildNumber", L"26000"}}});
        else
            env.WriteCurrentSettings();
        QPoint todoAt, networkAt;
        {
            ProgramRun first;
            ASSERT_TRUE(first.Start(env.ExePath()));
            EXPECT_EQ(first.app.IsUpdated(), firstAfterUpdate);
            for (FramePane p : {FramePane::ToDo, FramePane::Property, FramePane::Network}) {
                first.Pane(p)->show();
                first.Pane(p)->setFloating(true);
            }
            // Places inside the screen (a restored window is kept on it).
            first.Pane(FramePane::ToDo)->setGeometry(140, 120, 240, 200);
            first.Pane(FramePane::Network)->setGeometry(420, 300, 200, 150);
            first.Pane(FramePane::Property2)->show();
            first.Pane(FramePane::Property2)->close();
            first.Frame().resize(1000, 700);
            Settle();
            todoAt = first.Pane(FramePane::ToDo)->pos();
            networkAt = first.Pane(FramePane::Network)->pos();
            ASSERT_TRUE(first.Frame().close());
        }
        ProgramRun second;
        ASSERT_TRUE(second.Start(env.ExePath()));
        Settle();
        EXPECT_FALSE(second.app.IsUpdated());
        for (FramePane p : {FramePane::ToDo, FramePane::Property, FramePane::Network})
            EXPECT_TRUE(second.Pane(p)->isFloating()) << static_cast<int>(p);
        EXPECT_EQ(second.Pane(FramePane::ToDo)->pos(), todoAt);
        EXPECT_EQ(second.Pane(FramePane::Network)->pos(), networkAt);
        EXPECT_FALSE(second.Pane(FramePane::Shortcut)->isFloating());
        EXPECT_TRUE(second.Pane(FramePane::Property2)->isHidden());
        EXPECT_FALSE(second.Pane(FramePane::Property)->isHidden());
        EXPECT_EQ(second.Frame().size(), QSize(1000, 700));
        ASSERT_TRUE(second.Frame().close());
    }
}

// SIGTERM with two files open: both reopen at the next start, in their
// order, and the layout of the ended run stays.
TEST_F(RestartStoryTest, OpenFilesAndPanesComeBackAfterSigterm)
{
    env.WriteCurrentSettings();
    const std::wstring a = env.tmp.Wide() + L"docs/計画A.xhc5";
    const std::wstring b = env.tmp.Wide() + L"docs/計画B.xhc5";
    testsupport::WriteTaskFile(a, {L"one"});
    testsupport::WriteTaskFile(b, {L"two"});
    {
        ProgramRun first;
        ASSERT_TRUE(first.Start(env.ExePath()));
        ASSERT_TRUE(first.host.Document()->OnOpenDocument(a));
        ASSERT_TRUE(first.host.Document()->OnOpenDocument(b));
        ASSERT_EQ(first.OpenFiles(), (std::vector<std::wstring>{a, b}));
        first.Pane(FramePane::Network)->close();
        first.Frame().resize(1100, 720);
        Settle();
        first.EndBySigterm();
    }
    EXPECT_FALSE(testsupport::Exists(env.Settings("instance.ini")));
    ProgramRun second;
    ASSERT_TRUE(second.Start(env.ExePath()));
    Settle();
    EXPECT_EQ(second.OpenFiles(), (std::vector<std::wstring>{a, b}));
    EXPECT_TRUE(second.Pane(FramePane::Network)->isHidden());
    EXPECT_FALSE(second.Pane(FramePane::ToDo)->isHidden());
    EXPECT_EQ(second.Frame().size(), QSize(1100, 720));
    ASSERT_TRUE(second.Frame().close());
}

// What the user arranged in the views comes back at the next start, after a
// normal close and after SIGTERM: the name column's width sized in the lower
// view or in the upper view of the split (both views show it again), the
// split itself and the chart's scale.
TEST(ViewArrangementRestart, ColumnWidthSplitAndScaleComeBack)
{
    struct Case {
        const char* name;
        int view;  // the view whose name column the user widens
        bool split; // the split is opened first
        bool sigterm;
    };
    const Case cases[] = {
        {"lower view, closed", 1, false, false},
        {"lower view, SIGTERM", 1, false, true},
        {"upper view of the split, closed", 0, true, false},
        {"upper view of the split, SIGTERM", 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shelltest::ShellEnv env;
        env.Install();
        env.WriteCurrentSettings();
        int widened = 0;
        int mediumDayWidth = 0;
        {
            ProgramRun first;
            ASSERT_TRUE(first.Start(env.ExePath()));
            Settle();
            ASSERT_FALSE(IsSplitOpen(first));
            if (c.split) {
                first.Frame().Action(frame::kIdSplitView)->trigger();
                Settle();
                ASSERT_TRUE(IsSplitOpen(first));
            }
            CVornView* view = View(first, c.view);
            const int before = view->List()->ColumnWidth(0);
            DragColumnEdge(view, 0, 90);
            Settle();
            widened = view->List()->ColumnWidth(0);
            ASSERT_EQ(widened, before + 90) << "the drag sized the name column";
            first.Frame().Action(viewcmd::kScaleMedium)->trigger();
            mediumDayWidth = GetChartMetrics().medium_day_width;
            ASSERT_EQ(GetChartMetrics().day_width, mediumDayWidth);
            if (c.sigterm)
                first.EndBySigterm();
            else
                ASSERT_TRUE(first.Frame().close());
        }
        CProfile written;
        ASSERT_TRUE(written.Load(shelltest::W(env.Settings("config.ini"))));
        EXPECT_EQ(written.GetInt(L"View", L"NodeCX", 0), widened);
        ProgramRun second;
        ASSERT_TRUE(second.Start(env.ExePath()));
        Settle();
        EXPECT_EQ(IsSplitOpen(second), c.split);
        EXPECT_EQ(View(second, 1)->List()->ColumnWidth(0), widened);
        EXPECT_EQ(View(second, 0)->List()->ColumnWidth(0), widened);
        EXPECT_EQ(GetChartMetrics().day_width, mediumDayWidth);
        if (c.split) {
            // Both views paint the chart of their first row alike: a view
            // laid out before the window showed draws its chart too.
            QImage shots[2];
            QRect chart;
            for (int v : {0, 1}) {
                CVornListCtrl* list = View(second, v)->List();
                ASSERT_GT(list->ItemCount(), 0);
                const QRect row = list->ItemRect(0);
                chart = QRect(View(second, v)->Header()->ChartLeft(), row.top(), 10 * GetChartMetrics().effective_day_width,
                              row.height());
                shots[v] = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            }
            EXPECT_EQ(shots[1].copy(chart), shots[0].copy(chart));
        }
        ASSERT_TRUE(second.Frame().close());
    }
}

// The first start of the program with a plan named relative to the working
// folder ("./plan.xhc5"): the program keeps the plan by its absolute path,
// in the recent files, on the file page and in the files to reopen, so that
// a start from another folder opens it again.
TEST_F(RestartStoryTest, ARelativePlanOfTheFirstStartReopensFromAnotherFolder)
{
    env.WriteCurrentSettings();
    const std::wstring plan = env.tmp.Wide() + L"docs/plan.xhc5";
    testsupport::WriteTaskFile(plan, {L"one"});
    char started[PATH_MAX];
    ASSERT_NE(::getcwd(started, sizeof started), nullptr);
    struct BackToTheStartFolder {
        const char* folder;
        ~BackToTheStartFolder() { EXPECT_EQ(::chdir(folder), 0); }
    } back{started};
    for (const char* argument : {"./plan.xhc5", "../docs/./plan.xhc5"}) {
        SCOPED_TRACE(argument);
        ASSERT_EQ(::chdir((env.tmp / "docs").c_str()), 0);
        {
            ProgramRun first;
            ASSERT_TRUE(first.app.InitInstance({shelltest::W(env.ExePath()), shelltest::W(argument)}));
            Settle();
            EXPECT_EQ(first.OpenFiles(), std::vector<std::wstring>{plan});
            CVornDoc* doc = first.host.Document();
            ASSERT_NE(doc->current_file, nullptr);
            EXPECT_EQ(doc->GetFileInfo(doc->current_file).path, plan);
            EXPECT_EQ(first.app.GetRecentFiles()->Entries().front(), plan);
            ASSERT_TRUE(first.Frame().close());
        }
        RecentFileList stored;
        ASSERT_TRUE(stored.LoadFile(shelltest::W(env.Settings("mru.ini"))));
        ASSERT_FALSE(stored.Entries().empty());
        EXPECT_EQ(stored.Entries().front(), plan);
        ASSERT_EQ(::chdir((env.tmp / "home").c_str()), 0);
        ProgramRun second;
        ASSERT_TRUE(second.Start(env.ExePath()));
        Settle();
        EXPECT_EQ(second.OpenFiles(), std::vector<std::wstring>{plan});
        ASSERT_TRUE(second.Frame().close());
    }
}
