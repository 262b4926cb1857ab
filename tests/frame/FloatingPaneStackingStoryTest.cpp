// A floating pane under a window manager: the program itself (build/shell/
// vorn) started on an X server of the test's own with openbox, after a run
// that left the Shortcut pane floating over the main window. The window
// manager maps the main window after the pane and puts it on top then; the
// pane must end above it all the same, stay above it when the user clicks
// the main window, and come to the front with the keyboard on Alt+S.
#include "shell/frame/FrameCommands.h"
#include "shell/frame/MainFrame.h"

// The instance worker is not needed here.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/ProgramRun.h"
#include "tests/shell/ShellTestSupport.h"

#include <QDockWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's names.
#include "tests/frame/WindowManagerSupport.h"

namespace {

using WallClock = std::chrono::steady_clock;

// Where the window stands in the stacking order from the bottom; -1 when
// the window manager does not list it.
int StackIndex(const std::vector<Window>& stacking, Window window)
{
    const auto found = std::find(stacking.begin(), stacking.end(), window);
    return found == stacking.end() ? -1 : static_cast<int>(found - stacking.begin());
}

// The X server's state changes as the window manager and the program answer
// each other; there is no event of "done". The stacking order counts once
// it has stood still for a second (ten seconds at most: the wait bounds
// nothing, it lets the window manager finish).
std::vector<Window> SettledStacking(wmtest::Desktop& desktop)
{
    std::vector<Window> last = desktop.Stacking();
    Window lastActive = desktop.Active();
    auto still = WallClock::now();
    const auto end = WallClock::now() + std::chrono::seconds(10);
    while (WallClock::now() < end && WallClock::now() - still < std::chrono::seconds(1)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::vector<Window> now = desktop.Stacking();
        const Window active = desktop.Active();
        if (now != last || active != lastActive) {
            last = std::move(now);
            lastActive = active;
            still = WallClock::now();
        }
    }
    return last;
}

} // namespace

TEST(FloatingPaneStackingStory, ARestoredFloatingPaneStaysAboveTheMainWindowUnderAWindowManager)
{
#ifndef VORN_PROGRAM
    GTEST_SKIP() << "the program is built only with the GUI";
#else
    if (!wmtest::OnPath("Xvfb"))
        GTEST_SKIP() << "no Xvfb (scripts/deps installs the Debian package xvfb)";
    ASSERT_TRUE(wmtest::OnPath("openbox")) << "no openbox (scripts/deps installs it)";
    ASSERT_TRUE(wmtest::OnPath("xdotool")) << "no xdotool (scripts/deps installs it)";
    shelltest::ShellEnv env;
    env.Install();
    env.WriteCurrentSettings();
    // The first run leaves the Shortcut pane floating where it covers part
    // of the main window.
    {
        frametest::ProgramRun first;
        ASSERT_TRUE(first.Start(env.ExePath()));
        MainFrame& frame = first.Frame();
        frame.setGeometry(60, 60, 1200, 800);
        QDockWidget* pane = frame.Pane(frame::FramePane::Shortcut);
        pane->setFloating(true);
        pane->setGeometry(500, 300, 300, 260);
        pane->show();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        ASSERT_TRUE(pane->isFloating());
        ASSERT_TRUE(frame.close());
    }
    env.Install(VORN_PROGRAM);

    wmtest::Desktop desktop;
    ASSERT_TRUE(desktop.StartServer()) << desktop.Why();
    ASSERT_TRUE(desktop.StartWindowManager(env.tmp / "openbox.log")) << desktop.Why();
    const std::string log = env.tmp / "vorn.log";
    // The window manager's order differs from start to start: a few starts.
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        const pid_t pid = wmtest::Spawn(VORN_PROGRAM, {}, {{"DISPLAY", desktop.Name()}, {"QT_QPA_PLATFORM", "xcb"}},
                                        log);
        ASSERT_GT(pid, 0);
        Window main = 0;
        Window pane = 0;
        // The program's windows are on the screen and the main window has
        // the keyboard (openbox gives it to a new window).
        const auto end = WallClock::now() + std::chrono::seconds(60);
        while (WallClock::now() < end) {
            main = desktop.FindByTitle(" - Vorn.5 Professional", false);
            pane = desktop.FindByTitle("Shortcut", true);
            if (main != 0 && pane != 0 && desktop.Active() == main)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_NE(main, 0u) << "no main window; " << testsupport::ReadFile(log);
        ASSERT_NE(pane, 0u) << "no floating pane";
        ASSERT_EQ(desktop.Active(), main);

        std::vector<Window> stacking = SettledStacking(desktop);
        EXPECT_GT(StackIndex(stacking, pane), StackIndex(stacking, main)) << "the pane is behind the main window";

        // A click on the main window, beside the pane.
        int mx = 0, my = 0, mw = 0, mh = 0, px = 0, py = 0, pw = 0, ph = 0;
        ASSERT_TRUE(desktop.Place(main, mx, my, mw, mh));
        ASSERT_TRUE(desktop.Place(pane, px, py, pw, ph));
        const int clickX = px - mx > mx + mw - (px + pw) ? mx + (px - mx) / 2 : px + pw + (mx + mw - px - pw) / 2;
        const int clickY = my + mh / 2;
        ASSERT_TRUE(clickX < px || clickX >= px + pw) << "no room beside the pane";
        ASSERT_TRUE(desktop.Xdotool({"mousemove", std::to_string(clickX), std::to_string(clickY), "click", "1"}));
        stacking = SettledStacking(desktop);
        EXPECT_GT(StackIndex(stacking, pane), StackIndex(stacking, main)) << "a click on the main window hid the pane";

        // Alt+S: the Shortcut pane comes to the front with the keyboard.
        ASSERT_TRUE(desktop.Xdotool({"key", "alt+s"}));
        stacking = SettledStacking(desktop);
        EXPECT_GT(StackIndex(stacking, pane), StackIndex(stacking, main)) << "Alt+S left the pane behind";
        EXPECT_EQ(desktop.Active(), pane) << "Alt+S did not give the pane the keyboard";

        EXPECT_EQ(wmtest::EndProcess(pid), 0) << testsupport::ReadFile(log);
    }
#endif
}
