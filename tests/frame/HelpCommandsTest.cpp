/*
 * Sends the help menu's commands to a real frame and checks which dialogs and message boxes they
 * lead to. The fixture's dialog runner takes the place of the modal loop: it notes each dialog's
 * object name and returns Rejected unless a test sets runner_. Questions go to the document
 * fixture's host_, which gives the answer set beforehand and keeps the boxes.
 */
#include "shell/frame/HelpCommands.h"

#include "shell/frame/MainFrame.h"

#include "dialogs/DlgUpdate.h"
#include "tests/frame/FrameTestSupport.h"
#include "tests/support/UrlHandlerSupport.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace frame;

namespace {

class HelpCommandsTest : public VornDocTest {
protected:
    HelpCommandsTest() : registry_("VORN_REGISTRY_DIR", registryDir_.path()) {}

    void SetUp() override
    {
        VornDocTest::SetUp();
        app_.SetStartupComplete(true);
        frame_ = std::make_unique<MainFrame>(doc_.get());
        frame_->Create();
        frame_->show();
        SetDialogRunner([this](QDialog& dialog) {
            shown_.push_back(dialog.objectName().toStdString());
            return runner_ ? runner_(dialog) : int(QDialog::Rejected);
        });
    }
    void TearDown() override
    {
        // The installed runner captures this fixture, so it is taken out before the members it
        // uses are destroyed.
        SetDialogRunner(nullptr);
        frame_.reset();
        VornDocTest::TearDown();
    }

    testsupport::TempDir registryDir_;
    testsupport::EnvOverride registry_;
    std::unique_ptr<MainFrame> frame_;
    std::vector<std::string> shown_;
    DialogRunner runner_;
};

} // namespace

TEST_F(HelpCommandsTest, AboutCommandRunsTheAboutBox)
{
    frame_->Cmd(kIdAppAbout);
    EXPECT_EQ(shown_, std::vector<std::string>{"AboutDlg"});
}

TEST_F(HelpCommandsTest, UpdateCommandAsksFirstWithoutInternetAccess)
{
    // Refusing the question must stop the command before the update dialog is made.
    host_.answer = MsgAnswer::No;
    frame_->Cmd(kIdAppUpdate);
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].caption, L"ソフトウェアの更新 - Vorn.5 Professional");
    EXPECT_EQ(host_.boxes[0].buttons, MsgButtons::YesNo);
    EXPECT_TRUE(shown_.empty());

    host_.answer = MsgAnswer::Yes;
    frame_->Cmd(kIdAppUpdate);
    EXPECT_EQ(shown_, std::vector<std::string>{"DlgUpdate"});
    // The answer is not stored.
    EXPECT_FALSE(app_.GetProfile().GetBool(L"System", L"InternetAccess", false));

    // With access stored in the profile the question is skipped: the box count stays at 2 while a
    // second dialog is shown.
    app_.GetProfile().SetString(L"System", L"InternetAccess", L"true");
    frame_->Cmd(kIdAppUpdate);
    EXPECT_EQ(host_.boxes.size(), 2u);
    EXPECT_EQ(shown_.size(), 2u);
}

TEST_F(HelpCommandsTest, DownloadingTheOfferOpensTheAddressAndEndsTheProgram)
{
    testsupport::RecordingUrlHandler handler;
    runner_ = [](QDialog& dialog) {
        auto* update = dynamic_cast<CDlgUpdate*>(&dialog);
        if (update == nullptr)
            return int(QDialog::Rejected);
        EXPECT_EQ(update->State().Mode(), UpdateCheckState::Newer);
        // No modal loop shows the dialog here, so it is shown by hand before its button is
        // clicked.
        dialog.show();
        QTest::mouseClick(update->Button1(), Qt::LeftButton);
        return dialog.result();
    };
    ShowUpdateOffer(frame_.get(), L"5.11.0.0", L"https://dl.example/vorn.deb");
    EXPECT_EQ(shown_, std::vector<std::string>{"DlgUpdate"});
    ASSERT_EQ(handler.opened.size(), 1);
    EXPECT_EQ(handler.opened[0], QUrl(QStringLiteral("https://dl.example/vorn.deb")));
    // Lets queued events run before the frame is asked about the exit.
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame_->IsExitRequested());
}
