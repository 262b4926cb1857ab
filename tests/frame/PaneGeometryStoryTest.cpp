// The panes' own geometry through the real program (the start-up, the main
// frame and the hosts main() installs): a pane floated off the main window
// opens inside the screen's available area at a size that suits it.
#include "shell/ShellApp.h"
#include "shell/frame/FrameCommands.h"
#include "shell/frame/FrameShellHost.h"
#include "shell/frame/MainFrame.h"

#include "document/VornDoc.h"
#include "model/Task.h"
#include "view/VornListCtrl.h"
#include "view/VornView.h"
#include "shell/frame/FrameViewHost.h"

// The instance worker is not needed here.
#define VORN_INSTANCE_WORKER ""
#include "tests/document/TaskFileWriting.h"
#include "tests/frame/ProgramRun.h"
#include "tests/shell/ShellTestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QDockWidget>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace {

class PaneGeometryStoryTest : public frametest::RunningProgramTest {
protected:
    void Start()
    {
        Install();
        const std::string plan = env_.tmp / "docs/plan.xhc5";
        ::mkdir((env_.tmp / "docs").c_str(), 0700);
        testsupport::WriteTaskFile(shelltest::W(plan), {L"一", L"二", L"三"});
        Launch(plan);
        ASSERT_NE(File(), nullptr);
    }
    CTask* File() const
    {
        for (const TaskPtr& node : Doc()->root->children)
            if (node->type != L"recycler" && !node->children.empty())
                return node.get();
        return nullptr;
    }
    void Click(CTask* task)
    {
        CVornListCtrl* list = Frame()->Views()->ActiveView()->List();
        const QRect row = list->ItemRect(list->FindItem(task));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(CVornListCtrl::LabelLeft(task) + 12, row.center().y()));
        RunLoop(50);
    }
    void Show(frame::FramePane pane, int toggle)
    {
        if (Frame()->Pane(pane)->isVisible())
            return;
        Frame()->RefreshCommands();
        Frame()->Action(toggle)->trigger();
        RunLoop(50);
    }
};

} // namespace

// The float button of a docked pane: the floating pane lies inside the
// screen's available area, keeps at least its minimum size and takes at most
// half the area's height, however tall the dock column was.
TEST_F(PaneGeometryStoryTest, AFloatedPaneOpensInsideTheScreenAtASensibleSize)
{
    Start();
    struct Case {
        const char* what;
        frame::FramePane pane;
        int toggle;
    };
    const Case cases[] = {
        {"Network", frame::FramePane::Network, frame::kIdPaneNetwork},
        {"ToDo", frame::FramePane::ToDo, frame::kIdPaneToDo},
        {"Property", frame::FramePane::Property, frame::kIdPaneProperty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show(c.pane, c.toggle);
        QDockWidget* dock = Frame()->Pane(c.pane);
        ASSERT_TRUE(dock->isVisible());
        ASSERT_FALSE(dock->isFloating());
        auto* floatButton = dock->findChild<QAbstractButton*>(QStringLiteral("qt_dockwidget_floatbutton"));
        ASSERT_NE(floatButton, nullptr);
        QTest::mouseClick(floatButton, Qt::LeftButton);
        RunLoop(50);
        ASSERT_TRUE(dock->isFloating());
        const QRect area = dock->screen()->availableGeometry();
        const QRect frame = dock->frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << "pane " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                          << frame.height() << " in " << area.width() << "x" << area.height();
        EXPECT_LE(frame.height(), area.height() / 2);
        EXPECT_GE(dock->width(), dock->minimumSizeHint().width());
        EXPECT_GE(dock->height(), dock->minimumSizeHint().height());
        // Docked again where it was.
        dock->setFloating(false);
        RunLoop(30);
    }
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}
