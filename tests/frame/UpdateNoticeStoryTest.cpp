// The first start after an update, offscreen through the real main frame and
// the program's own document host: the notes on this version ("ReadMe.xhc5",
// the file that ships beside the program) open, the notice window is asked
// for with the title and text of the notice task, its help link opens the
// page it names, and the status bar lets go of the "loading" text whether
// the file was there or not.
#include "shell/frame/MainFrame.h"

#include "shell/frame/FrameDialogs.h"
#include "shell/frame/HelpCommands.h"
#include "shell/frame/InstalledDialogs.h"
#include "shell/frame/QtHosts.h"
#include "shell/frame/VornStatusBar.h"

#include "document/DocumentHost.h"
#include "document/VornDoc.h"
#include "foundation/app/AppFolders.h"
#include "foundation/app/VornApp.h"
#include "foundation/io/FileApi.h"
#include "model/Task.h"
#include "panes/RichEditCtrl2.h"

#include "tests/support/TestSupport.h"
#include "tests/support/UrlHandlerSupport.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The program's dialogs, the notice window recorded instead of shown (it is
// modal and keeps itself open for three seconds).
class NoticeDialogs : public InstalledDialogs {
public:
    explicit NoticeDialogs(MainFrame** frame) : InstalledDialogs([frame] { return *frame; }) {}
    void ShowNotice(const std::wstring& name, const std::wstring& comment, const std::string& rtf) override
    {
        notices.push_back({name, comment, rtf});
        if (show_window)
            InstalledDialogs::ShowNotice(name, comment, rtf);
    }
    // The notice window itself runs (through the dialog runner) as well.
    bool show_window = false;
    struct Notice {
        std::wstring name, comment;
        std::string rtf;
    };
    std::vector<Notice> notices;
};

std::filesystem::path ShippedReadMe()
{
    const char* source = std::getenv("VORN_TEST_SOURCE_DIR");
    return std::filesystem::path(source ? source : ".") / "resources" / "distribution" / "ReadMe.xhc5";
}

class UpdateNoticeStoryTest : public ::testing::Test {
protected:
    UpdateNoticeStoryTest() : registry_("VORN_REGISTRY_DIR", registryDir_.path()), dialogs_(&frame_ptr_) {}

    void SetUp() override
    {
        folders::SetSettingsFolder(settings_.Wide());
        folders::SetExePath(program_.Wide() + L"vorn");
    }
    void TearDown() override
    {
        frame::SetDialogRunner(nullptr);
        SetFrameDialogs(nullptr);
        frame_ptr_ = nullptr;
        frame_.reset();
        doc_.reset();
        folders::Reset();
    }

    // The start as the program runs it: an updated build, the main window
    // shown, a new document and the start-up files, then idle passes.
    void StartUpdated()
    {
        app_.OnApplicationUpdated(20000);
        ASSERT_TRUE(app_.IsUpdated());
        app_.SetStartupComplete(true);
        doc_ = std::make_unique<CVornDoc>();
        SetFrameDialogs(&dialogs_);
        frame_ = std::make_unique<MainFrame>(doc_.get());
        frame_ptr_ = frame_.get();
        docHost_.SetFrame(frame_.get());
        frame_->resize(1280, 800);
        frame_->Create();
        ASSERT_TRUE(doc_->OnNewDocument());
        frame_->show();
        doc_->OpenStartup();
        for (int i = 0; i < 5; ++i) {
            frame_->OnIdleTasks();
            QApplication::processEvents();
        }
    }

    QString StatusText() const { return frame_->StatusBar()->PaneText(); }

    testsupport::TempDir settings_;
    testsupport::TempDir program_;
    testsupport::TempDir registryDir_;
    testsupport::EnvOverride registry_;
    CVornApp app_;
    QtDocumentHost docHost_;
    ScopedDocumentHost scopedHost_{docHost_};
    MainFrame* frame_ptr_ = nullptr;
    NoticeDialogs dialogs_;
    std::unique_ptr<CVornDoc> doc_;
    std::unique_ptr<MainFrame> frame_;
};

} // namespace

TEST_F(UpdateNoticeStoryTest, TheShippedNotesOpenAndTheNoticeWindowShowsTheirNoticeTask)
{
    ASSERT_TRUE(std::filesystem::exists(ShippedReadMe())) << ShippedReadMe();
    std::filesystem::copy_file(ShippedReadMe(), std::filesystem::path(program_.path()) / "ReadMe.xhc5");
    StartUpdated();

    const std::wstring path = program_.Wide() + L"ReadMe.xhc5";
    CTask* notes = doc_->FindFileByPath(path);
    ASSERT_NE(notes, nullptr) << "the notes did not open";
    EXPECT_EQ(notes->name, L"ReadMe");
    EXPECT_GE(notes->children.size(), 2u);
    // With the notes second (after the new file), they are opened out.
    EXPECT_TRUE(notes->open);

    ASSERT_EQ(dialogs_.notices.size(), 1u);
    const NoticeDialogs::Notice& notice = dialogs_.notices[0];
    EXPECT_NE(notice.name.find(L"Vorn.5 Professional"), std::wstring::npos);
    EXPECT_NE(notice.comment.find(L"変更点"), std::wstring::npos);
    EXPECT_EQ(notice.name, notes->children.front()->name);
    EXPECT_FALSE(StatusText().startsWith(QStringLiteral("自動読込中")));
}

TEST_F(UpdateNoticeStoryTest, TheNoticesHelpLinkOpensThePageItNames)
{
    ASSERT_TRUE(std::filesystem::exists(ShippedReadMe())) << ShippedReadMe();
    const std::filesystem::path program(program_.path());
    std::filesystem::copy_file(ShippedReadMe(), program / "ReadMe.xhc5");
    std::filesystem::create_directory(program / "help");
    std::filesystem::copy_file(ShippedReadMe().parent_path().parent_path() / "help" / "holiday.htm",
                               program / "help" / "holiday.htm");
    testsupport::RecordingUrlHandler desktop;
    dialogs_.show_window = true;
    QString linkText;
    frame::SetDialogRunner([&](QDialog& dialog) {
        dialog.show();
        QApplication::processEvents();
        auto* body = dialog.findChild<CRichEditCtrl2*>(QStringLiteral("1015"));
        if (body == nullptr)
            return int(QDialog::Rejected);
        const QString text = body->toPlainText();
        for (const auto& [start, end] : body->GetLinkRanges()) {
            if (!text.mid(start, end - start).startsWith(QStringLiteral("help://")))
                continue;
            linkText = text.mid(start, end - start);
            // A click in the middle of the link, as the user clicks it.
            QTextCursor middle(body->document());
            middle.setPosition((start + end) / 2);
            const QPoint point = body->cursorRect(middle).center();
            QTest::mouseClick(body->viewport(), Qt::LeftButton, Qt::NoModifier, point);
        }
        return int(QDialog::Accepted);
    });
    StartUpdated();
    frame::SetDialogRunner(nullptr);

    ASSERT_EQ(dialogs_.notices.size(), 1u);
    EXPECT_EQ(linkText, QStringLiteral("help://holiday.htm")) << "the link ends where the address does";
    ASSERT_EQ(desktop.opened.size(), 1) << "the help page opens";
    EXPECT_TRUE(desktop.opened[0].isLocalFile());
    EXPECT_TRUE(desktop.opened[0].toLocalFile().endsWith(QStringLiteral("/help/holiday.htm")))
        << desktop.opened[0].toString().toStdString();
}

TEST_F(UpdateNoticeStoryTest, WithoutTheNotesNoNoticeAndTheStatusBarIsNotLeftLoading)
{
    StartUpdated();
    EXPECT_EQ(doc_->FindFileByPath(program_.Wide() + L"ReadMe.xhc5"), nullptr);
    EXPECT_TRUE(dialogs_.notices.empty());
    EXPECT_FALSE(StatusText().contains(QStringLiteral("ReadMe.xhc5"))) << StatusText().toStdString();
    EXPECT_FALSE(StatusText().startsWith(QStringLiteral("自動読込中"))) << StatusText().toStdString();
}
