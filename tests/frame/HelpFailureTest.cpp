// Help on a machine where no browser takes the page: F1 on the main frame
// and the help menu's command tell the user instead of doing nothing.
#include "shell/frame/MainFrame.h"

#include "panes/HelpTopics.h"
#include "shell/frame/FrameCommands.h"

#include "tests/frame/FrameTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The desktop's opener without a browser: every page is refused.
class NoBrowser : public HelpHost {
public:
    bool OpenHelpPage(const QUrl& page) override
    {
        tried.push_back(page);
        return works;
    }
    std::vector<QUrl> tried;
    bool works = false;
};

class HelpFailureTest : public VornDocTest {
protected:
    HelpFailureTest() : registry_("VORN_REGISTRY_DIR", registryDir_.path()) {}
    void SetUp() override
    {
        VornDocTest::SetUp();
        app_.SetStartupComplete(true);
        testsupport::WriteFile(pages_.file("index.htm"), "<html></html>");
        SetHelpFolder(pages_.Wide());
        SetHelpHost(&browser_);
        frame_ = std::make_unique<MainFrame>(doc_.get());
        frame_->resize(1280, 800);
        frame_->Create();
        frame_->show();
        host_.main_window = true;
    }
    void TearDown() override
    {
        frame_.reset();
        SetHelpHost(nullptr);
        SetHelpFolder(L"");
        VornDocTest::TearDown();
    }
    size_t FailureBoxes() const
    {
        size_t n = 0;
        for (const auto& box : host_.boxes)
            n += box.text == kHelpFailedText ? 1 : 0;
        return n;
    }

    testsupport::TempDir registryDir_;
    testsupport::EnvOverride registry_;
    testsupport::TempDir pages_;
    NoBrowser browser_;
    std::unique_ptr<MainFrame> frame_;
};

} // namespace

TEST_F(HelpFailureTest, F1AndTheHelpCommandShowTheFailureWhenNoBrowserOpensThePage)
{
    // F1 as the user presses it: in the active main window.
    frame_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : frame_.get();
    QTest::keyClick(target, Qt::Key_F1);
    EXPECT_EQ(browser_.tried.size(), 1u) << "F1 reached the help";
    EXPECT_EQ(FailureBoxes(), 1u);

    frame_->RefreshCommands();
    QAction* help = frame_->Action(frame::kIdHelpIndex);
    ASSERT_NE(help, nullptr);
    help->trigger();
    EXPECT_EQ(browser_.tried.size(), 2u);
    EXPECT_EQ(FailureBoxes(), 2u);

    // With a browser the page opens and nothing is said.
    browser_.works = true;
    help->trigger();
    EXPECT_EQ(browser_.tried.size(), 3u);
    EXPECT_EQ(FailureBoxes(), 2u);
}
