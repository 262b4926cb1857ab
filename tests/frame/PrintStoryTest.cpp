// Printing through the real program (the start-up, the main frame and the
// hosts main() installs): the chart on paper follows the chart on screen in
// drawing the progress line only while [Chart] "ProgressLine" is on.
#include "shell/ShellApp.h"
#include "shell/frame/FrameCommands.h"
#include "shell/frame/FrameShellHost.h"
#include "shell/frame/FrameViewHost.h"
#include "shell/frame/MainFrame.h"

#include "document/DocChange.h"
#include "document/VornDoc.h"
#include "foundation/app/VornApp.h"
#include "foundation/settings/Profile.h"
#include "foundation/settings/SettingKeys.h"
#include "model/Task.h"
#include "view/ChartCellRender.h"
#include "view/ColorScheme.h"
#include "view/VornListCtrl.h"
#include "view/VornView.h"

// The instance worker is not needed here.
#define VORN_INSTANCE_WORKER ""
#include "tests/document/TaskFileWriting.h"
#include "tests/frame/PlanStorySupport.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/view/PrintTestSupport.h"

#include <QAction>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace {

bool Near(QRgb a, uint32_t rgb, int tolerance)
{
    const QColor want = ToQColor(rgb);
    return std::abs(qRed(a) - want.red()) <= tolerance && std::abs(qGreen(a) - want.green()) <= tolerance &&
           std::abs(qBlue(a) - want.blue()) <= tolerance;
}

class PrintStoryTest : public frametest::PlanStoryTest {
protected:
    // One task, planned from ten days ago to ten days ahead, has made a
    // tenth of its progress: it is behind, and its progress line runs from
    // its progress point to today.
    void Start()
    {
        Install();
        // Colours of the progress line that nothing else on the page has.
        env_.WriteCurrentSettings({{L"ColorSet00", {L"ProgLeft", L"255,0,255,255"}},
                                   {L"ColorSet00", {L"ProgRight", L"0,200,0,255"}}});
        const std::string plan = env_.tmp / "docs/plan.xhc5";
        ::mkdir((env_.tmp / "docs").c_str(), 0700);
        TaskPtr file = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
        file->type = L"file";
        file->name = L"plan";
        file->folder = true;
        file->open = true;
        file->EnsureIdentity();
        TaskPtr task = CTask::Create(file.get(), nullptr);
        task->name = L"作業";
        task->begin = DateValue::Today() - 10.0;
        task->end = DateValue::Today() + 10.0;
        task->p = true;
        task->deg_min = 0.0;
        task->deg_max = 100.0;
        task->deg = 10.0;
        task->EnsureIdentity();
        OpenFileInfo record;
        record.RenewIds(true);
        ASSERT_TRUE(testsupport::WriteTaskTree(shelltest::W(plan), file, record));
        Launch(plan);
    }

    testsupport::TempDir out_;
};

} // namespace

TEST_F(PrintStoryTest, TheProgressLineIsPrintedOnlyWhileTheScreenShowsIt)
{
    if (std::system("pdftoppm -v >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "poppler-utils not installed";
    Start();
    ASSERT_NE(PlanFile(), nullptr);
    CProfile& store = GetVornApp()->GetProfile();
    // The whole plan on one page.
    store.SetString(L"Print.Current", L"AutoRange", L"true");
    CChartCellRender colours;
    colours.UpdateColors(GetColorScheme());
    const uint32_t behind = colours.TableColor(0, kColorProgLeft);
    const uint32_t ahead = colours.TableColor(0, kColorProgRight);
    struct Case {
        const char* what;
        bool line;
    };
    const Case cases[] = {
        {"ProgressLine on", true},
        {"ProgressLine off", false},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // As the options dialog's chart page sets it.
        store.Set(keys::ChartProgressLine, c.line);
        AnnounceSettingsChanged(nullptr);
        RunLoop(50);
        Click(PlanFile());
        FakePrintHost print;
        print.pdf_path = out_.file("plan" + std::to_string(++run) + ".pdf");
        ScopedPrintHost scoped(print);
        Frame()->RefreshCommands();
        QAction* action = Frame()->Action(frame::kIdFilePrint);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        RunLoop(50);
        ASSERT_EQ(print.dialog_ranges.size(), 1u);
        const QImage image = PdfPageImage(print.pdf_path, 1, 200, out_.path());
        ASSERT_FALSE(image.isNull());
        int lineDots = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb dot = image.pixel(x, y);
                lineDots += Near(dot, behind, 16) || Near(dot, ahead, 16) ? 1 : 0;
            }
        if (c.line)
            EXPECT_GT(lineDots, 20) << "the test cannot see the line";
        else
            EXPECT_EQ(lineDots, 0) << "the progress line is printed";
    }
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}
