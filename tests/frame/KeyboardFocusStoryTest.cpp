// Moving through the running program's window with Tab: the focus goes
// round the panes in a fixed order, each pane's controls together, every
// control it reaches shows that it has it, and Tab edits nothing on the way
// (the task page's comment and name pass the focus on instead of taking a
// tab character).
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "document/VornDoc.h"
#include "shell/frame/MainFrame.h"
#include "shell/frame/TabOrder.h"
#include "view/FocusRing.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using frame::TabArea;

class KeyboardFocusStoryTest : public frametest::PlanStoryTest {
protected:
    // The area of the window the control sits in, as the user sees it.
    TabArea AreaOf(QWidget* widget) const
    {
        const std::pair<frame::FramePane, TabArea> panes[] = {
            {frame::FramePane::ToDo, TabArea::ToDo},         {frame::FramePane::Shortcut, TabArea::Shortcut},
            {frame::FramePane::Property, TabArea::Property}, {frame::FramePane::Property2, TabArea::Property2},
            {frame::FramePane::Network, TabArea::Network}};
        for (const auto& [pane, area] : panes)
            if (Frame()->Pane(pane)->isAncestorOf(widget))
                return area;
        if (Frame()->Views()->View(0)->isAncestorOf(widget))
            return TabArea::UpperView;
        if (Frame()->Views()->View(1)->isAncestorOf(widget))
            return TabArea::LowerView;
        return TabArea::FindBox;
    }
    static std::string Name(QWidget* widget)
    {
        return std::string(widget->metaObject()->className()) + "(" + widget->objectName().toStdString() + ")";
    }
    // The focus in the main window, where a Tab goes.
    QWidget* Focus() const { return Frame()->focusWidget(); }
};

} // namespace

TEST_F(KeyboardFocusStoryTest, TabGoesRoundThePanesShowingTheFocusAndEditsNothing)
{
    TaskPtr plan = NewPlan();
    CTask* folder = MakeTask(plan.get(), L"会議", true);
    MakeTask(folder, L"議事録")->comment = L"前回の議事録";
    MakeTask(folder, L"資料");
    StartOn(plan);
    CTask* task = Find(L"議事録");
    Click(task);
    // The hover help took the activation offscreen: the window gets it back.
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    QWidget* start = Focus();
    ASSERT_EQ(start, List());
    ASSERT_EQ(PaneName().toStdWString(), L"議事録");
    const QString title = Frame()->windowTitle();
    ASSERT_FALSE(title.contains(QStringLiteral(" *")));

    // Round the window once: each stop's look with the focus, and its look
    // once the focus has gone on.
    struct Stop {
        QWidget* widget;
        TabArea area;
        QImage focused;
        QImage left;
        bool ring;
    };
    std::vector<Stop> stops;
    bool round = false;
    for (int press = 0; press < 120 && !round; ++press) {
        QTest::keyClick(Focus(), Qt::Key_Tab);
        RunLoop(5);
        QWidget* now = Focus();
        ASSERT_NE(now, nullptr);
        if (!stops.empty())
            stops.back().left = stops.back().widget->grab().toImage();
        if (now == start) {
            round = true;
            break;
        }
        const FocusRing* ring = FocusRing::Of(now);
        stops.push_back({now, AreaOf(now), now->grab().toImage(), {}, ring != nullptr && ring->IsShown()});
    }
    ASSERT_TRUE(round) << "Tab never came back to the task list";
    ASSERT_GT(stops.size(), 5u);

    for (const Stop& stop : stops) {
        SCOPED_TRACE(Name(stop.widget));
        if (qobject_cast<QAbstractScrollArea*>(stop.widget) != nullptr) {
            EXPECT_TRUE(stop.ring) << "a list or an edit shows its focus ring";
        }
        EXPECT_NE(stop.focused, stop.left) << "the control looks the same with and without the focus";
    }

    // Each area once, its controls together, in the window's order from
    // the task list's view on.
    std::vector<TabArea> visited;
    for (const Stop& stop : stops)
        if (visited.empty() || visited.back() != stop.area)
            visited.push_back(stop.area);
    std::vector<TabArea> expected;
    const TabArea order[] = {TabArea::FindBox,   TabArea::ToDo,    TabArea::Shortcut,  TabArea::Property,
                             TabArea::Property2, TabArea::Network, TabArea::UpperView, TabArea::LowerView};
    const TabArea startArea = AreaOf(start);
    const size_t from = static_cast<size_t>(std::find(std::begin(order), std::end(order), startArea) - order);
    for (size_t i = 1; i <= std::size(order); ++i) {
        const TabArea area = order[(from + i) % std::size(order)];
        if (std::any_of(stops.begin(), stops.end(), [&](const Stop& s) { return s.area == area; }))
            expected.push_back(area);
    }
    EXPECT_EQ(visited, expected);
    for (TabArea area : {TabArea::ToDo, TabArea::Shortcut, TabArea::Property, TabArea::FindBox})
        EXPECT_NE(std::find(visited.begin(), visited.end(), area), visited.end()) << "a pane Tab never reached";

    // Nothing was edited on the way.
    EXPECT_EQ(task->comment, L"前回の議事録");
    EXPECT_EQ(task->name, L"議事録");
    EXPECT_EQ(Frame()->windowTitle(), title) << "the file reads as changed";
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

TEST_F(KeyboardFocusStoryTest, TheStartLeavesTheKeysWithTheTaskList)
{
    TaskPtr plan = NewPlan();
    CTask* folder = MakeTask(plan.get(), L"会議", true);
    for (int i = 0; i < 80; ++i)
        MakeTask(folder, L"議題 " + std::to_wstring(i));
    StartOn(plan, false);
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));

    // The first keys a user presses after the start move through the rows.
    ASSERT_EQ(Focus(), List()) << Name(Focus());
    QTest::keyClick(Focus(), Qt::Key_Down);
    RunLoop(30);
    std::vector<CTask*> selected;
    Doc()->GetSelectedTaskTree(selected);
    ASSERT_FALSE(selected.empty()) << "Down selected no row";
    const CTask* first = selected.front();
    QTest::keyClick(Focus(), Qt::Key_PageDown);
    RunLoop(30);
    selected.clear();
    Doc()->GetSelectedTaskTree(selected);
    ASSERT_FALSE(selected.empty());
    EXPECT_NE(selected.front(), first) << "Page Down kept the row";
}
