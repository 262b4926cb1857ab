// The panes' own geometry through the real program (the start-up, the main
// frame and the hosts main() installs): a pane floated off the main window
// opens inside the screen's available area at a size that suits it, and the
// property pane's date pages show their month calendars whole, all seven
// weekdays, at the pane's size.
#include "shell/ShellApp.h"
#include "shell/frame/FrameCommands.h"
#include "shell/frame/FrameShellHost.h"
#include "shell/frame/MainFrame.h"

#include "document/VornDoc.h"
#include "model/Task.h"
#include "panes/ScrollWnd.h"
#include "view/VornListCtrl.h"
#include "view/VornView.h"
#include "shell/frame/FrameViewHost.h"

// The instance worker is not needed here.
#define VORN_INSTANCE_WORKER ""
#include "tests/document/TaskFileWriting.h"
#include "tests/frame/PlanStorySupport.h"
#include "tests/shell/ShellTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QAction>
#include <QCalendarWidget>
#include <QDockWidget>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace {

class PaneGeometryStoryTest : public frametest::PlanStoryTest {
protected:
    // The property pane shows the plan (予定) and the actual (実績) date
    // pages besides its default ones.
    void Start()
    {
        Install();
        env_.WriteCurrentSettings({{L"Property", {L"Tab", L"DB"}}});
        const std::string plan = env_.tmp / "docs/plan.xhc5";
        ::mkdir((env_.tmp / "docs").c_str(), 0700);
        testsupport::WriteTaskFile(shelltest::W(plan), {L"一", L"二", L"三"});
        Launch(plan);
        ASSERT_NE(PlanFile(), nullptr);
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

// The 予定 and 実績 tabs of the property pane at its size: every month
// calendar lies left of the page's scroll bar and is no narrower than it
// needs to show the seven weekday columns.
TEST_F(PaneGeometryStoryTest, DatePagesShowTheirMonthCalendarsWhole)
{
    // The font of a Japanese desktop, whose widest glyph is far wider than
    // a day number.
    const QFont desktop = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 10));
    struct RestoreFont {
        QFont font;
        ~RestoreFont() { QApplication::setFont(font); }
    } restore{desktop};
    Start();
    Click(PlanFile()->children[1].get());
    QDockWidget* pane = Frame()->Pane(frame::FramePane::Property);
    ASSERT_TRUE(pane->isVisible());
    struct Case {
        const char* tab;
        const char* page;
        int calendars;
    };
    const Case cases[] = {
        {"予定", "page151", 2},
        {"実績", "page152", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        QTabBar* tabs = nullptr;
        for (QTabBar* bar : pane->findChildren<QTabBar*>(QStringLiteral("tabs1000")))
            if (bar->isVisible())
                tabs = bar;
        ASSERT_NE(tabs, nullptr);
        // The last of the tabs of that caption (the captions end in a
        // wide space): the plain date page is captioned 予定 too.
        int index = -1;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i).trimmed() == QString::fromUtf8(c.tab))
                index = i;
        ASSERT_GE(index, 0);
        tabs->setCurrentIndex(index);
        RunLoop(50);
        QWidget* page = pane->findChild<QWidget*>(QString::fromUtf8(c.page));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->isVisible());
        auto* host = dynamic_cast<CScrollWnd*>(page->parentWidget());
        ASSERT_NE(host, nullptr);
        auto* bar = host->findChild<QScrollBar*>();
        ASSERT_NE(bar, nullptr);
        const int visibleRight = bar->geometry().left() - 1;
        const QList<QCalendarWidget*> calendars = page->findChildren<QCalendarWidget*>();
        ASSERT_EQ(calendars.size(), c.calendars);
        for (QCalendarWidget* calendar : calendars) {
            SCOPED_TRACE(calendar->objectName().toStdString());
            const QRect inHost(calendar->mapTo(host, QPoint(0, 0)), calendar->size());
            EXPECT_GE(inHost.left(), 0);
            EXPECT_LE(inHost.right(), visibleRight) << "the calendar runs under the scroll bar";
            EXPECT_LE(host->mapTo(pane, QPoint(host->width(), 0)).x(), pane->width());
            EXPECT_GE(calendar->width(), calendar->minimumSizeHint().width()) << "the weekday columns are squeezed";
        }
    }
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}
