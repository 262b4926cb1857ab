// The main window is laid out as it stays from its first paint on: what the
// start shows later (the selection's status text) moves no pane and no view,
// so the window is not painted over again a moment after it appeared.
#include "shell/frame/FrameShellHost.h"
#include "shell/frame/MainFrame.h"
#include "shell/frame/StatusText.h"
#include "shell/frame/VornStatusBar.h"

#define VORN_INSTANCE_WORKER ""
#include "tests/frame/ProgramRun.h"

#include <QApplication>
#include <QDockWidget>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using frametest::ProgramRunStoryTest;

class FirstPaintStoryTest : public ProgramRunStoryTest {
protected:
    // Where the status bar, the central widget and every docked pane lie.
    std::map<std::string, QRect> Places()
    {
        MainFrame& frame = run_->Frame();
        std::map<std::string, QRect> places;
        places["status bar"] = frame.StatusBar()->geometry();
        places["view"] = frame.centralWidget()->geometry();
        for (QDockWidget* dock : frame.findChildren<QDockWidget*>())
            if (dock->isVisible() && !dock->isFloating())
                places[dock->objectName().toStdString()] = dock->geometry();
        return places;
    }
};

TEST_F(FirstPaintStoryTest, AStatusTextShownAfterTheFirstPaintMovesNothing)
{
    Start();
    Settle();
    VornStatusBar* bar = run_->Frame().StatusBar();
    ASSERT_NE(bar, nullptr);
    // As the window first paints, before the start has set a text.
    bar->SetPaneText(QString());
    Settle();
    const std::map<std::string, QRect> first = Places();
    ASSERT_GE(first.size(), 3u);
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"the prompt", QString::fromWCharArray(frame::kIdlePrompt)},
        {"a task's status", QStringLiteral("予定: 2026/12/14 - 2026/12/18 (5.0日) 残日数: 5.0日")},
        {"empty again", QString()},
    };
    for (const auto& c : cases) {
        bar->SetPaneText(c.text);
        Settle();
        EXPECT_EQ(Places(), first) << c.name;
    }
}

} // namespace
