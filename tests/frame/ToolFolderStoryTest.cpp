// The tool menu's folder commands through the real program (the start-up,
// the main frame and the hosts main() installs): ツール > クラッシュログ and
// 設定フォルダ hand their folder to the desktop's file manager; on a
// desktop without one the user is told so, with the folder's path, as F1
// tells of a missing browser, instead of nothing happening.
#include "shell/ShellApp.h"
#include "shell/frame/FrameCommands.h"
#include "shell/frame/FrameShellHost.h"
#include "shell/frame/MainFrame.h"

#include "foundation/app/VornApp.h"
#include "foundation/text/Unicode.h"

// The instance worker is not needed here.
#define VORN_INSTANCE_WORKER ""
#include "tests/document/TaskFileWriting.h"
#include "tests/frame/ProgramRun.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UrlHandlerSupport.h"

#include <QAction>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>

namespace {

constexpr int kIdUserFolder = 33138;  // 設定フォルダ
constexpr int kIdCrashFolder = 33149; // クラッシュログ

class ToolFolderStoryTest : public frametest::RunningProgramTest {
protected:
    void Start()
    {
        Install();
        const std::string plan = env_.tmp / "docs/plan.xhc5";
        ::mkdir((env_.tmp / "docs").c_str(), 0700);
        testsupport::WriteTaskFile(shelltest::W(plan), {L"一", L"二"});
        Launch(plan);
        CVornApp* app = GetVornApp();
        ASSERT_NE(app, nullptr);
        // One crash archive waits in the crash folder.
        const std::string crash = Utf8FromWide(app->GetCrashFolder());
        ::mkdir(crash.c_str(), 0700);
        testsupport::WriteFile(crash + "/report.zip", "PK");
    }
    bool Run(int id)
    {
        Frame()->RefreshCommands();
        QAction* action = Frame()->Action(id);
        if (action == nullptr || !action->isEnabled())
            return false;
        action->trigger();
        RunLoop(100);
        return true;
    }
};

} // namespace

TEST_F(ToolFolderStoryTest, AFolderNoFileManagerOpensIsReportedWithItsPath)
{
    Start();
    CVornApp* app = GetVornApp();
    struct Case {
        const char* what;
        int command;
        std::wstring folder;
    };
    const Case cases[] = {
        {"クラッシュログ", kIdCrashFolder, app->GetCrashFolder()},
        {"設定フォルダ", kIdUserFolder, app->GetUserSettingFolder()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string folder = Utf8FromWide(c.folder);
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        // No file manager: the desktop takes nothing, and the user hears of it.
        boxes_.clear();
        ASSERT_TRUE(Run(c.command));
        ASSERT_EQ(boxes_.size(), 1u) << "nothing told the user";
        EXPECT_NE(boxes_[0].find("フォルダを開けませんでした"), std::string::npos) << boxes_[0];
        EXPECT_NE(boxes_[0].find(folder), std::string::npos) << boxes_[0];

        // A desktop with a file manager is handed the folder, and nothing is shown.
        boxes_.clear();
        testsupport::RecordingUrlHandler desktop({QStringLiteral("file")});
        ASSERT_TRUE(Run(c.command));
        EXPECT_TRUE(boxes_.empty()) << boxes_.front();
        ASSERT_EQ(desktop.opened.size(), 1);
        std::string opened = desktop.opened.front().toLocalFile().toStdString();
        while (opened.size() > 1 && opened.back() == '/')
            opened.pop_back();
        EXPECT_EQ(opened, folder);
    }
}
