// The program's dialogs behind the frame: reminders that fall due on the
// test clock (2024-05-10 09:00, TZ UTC) open the real reminder window one at
// a time, and its buttons reach the frame.
#include "shell/frame/InstalledDialogs.h"

#include "shell/frame/AutoSaveClock.h"
#include "shell/frame/FrameViewHost.h"
#include "shell/frame/MainFrame.h"

#include "dialogs/DlgReminderNotify.h"
#include "dialogs/DlgTaskFilter.h"
#include "dialogs/DlgTaskFilterSet.h"
#include "model/ModelHost.h"
#include "model/TaskFilterSet.h"
#include "view/VornView.h"
#include "document/ProgramState.h"

#include "tests/frame/FrameTestSupport.h"

#include <QLineEdit>
#include <QPointer>
#include <QTabBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The document's answers, with a settings folder of the test's own (so that
// its "filter.xml" is shared with no other test).
class OwnSettingsFolderHost : public ModelHost {
public:
    // `inner` is kept by reference and must outlive this object. Each query is passed on to it
    // except GetUserSettingFolder, which answers `folder`.
    OwnSettingsFolderHost(ModelHost& inner, std::wstring folder) : inner_(inner), folder_(std::move(folder)) {}
    CCalendar* GetDefaultCalendar() override { return inner_.GetDefaultCalendar(); }
    CCalendar* GetFileCalendar(const CTask* fileNode) override { return inner_.GetFileCalendar(fileNode); }
    bool HasDocument() override { return inner_.HasDocument(); }
    const CTaskParameter* GetTaskParameter(CTask* task) override { return inner_.GetTaskParameter(task); }
    std::wstring GetDocumentPath() override { return inner_.GetDocumentPath(); }
    std::wstring GetProfileString(const std::wstring& section, const std::wstring& key,
                                  const std::wstring& def) override
    {
        return inner_.GetProfileString(section, key, def);
    }
    const UserNameList* GetCurrentUserNames() override { return inner_.GetCurrentUserNames(); }
    std::wstring GetUserSettingFolder() override { return folder_; }
    std::wstring GetExeFolder() override { return inner_.GetExeFolder(); }
    GUID GetInstallationId() override { return inner_.GetInstallationId(); }

private:
    ModelHost& inner_;
    std::wstring folder_;
};

// Runs a real MainFrame with the real InstalledDialogs on a clock the test moves by hand. Time
// passes for the reminders through IdleFor.
class InstalledDialogsFrameTest : public VornDocTest {
protected:
    // The frame getter reads frame_ when it is called, not here: frame_ is declared after dialogs_
    // and stays null until SetUp creates it.
    InstalledDialogsFrameTest()
        : registry_("VORN_REGISTRY_DIR", registryDir_.path()), dialogs_([this]() { return frame_.get(); })
    {
    }
    void SetUp() override
    {
        VornDocTest::SetUp();
        // Wraps the document that the base SetUp has made, so this must come after it. The slash
        // is added because the folder is handed out as a prefix for file names.
        host_override_ = std::make_unique<OwnSettingsFolderHost>(*doc_, WidePath(configDir_.path()) + L"/");
        host_scope_ = std::make_unique<ScopedModelHost>(*host_override_);
        app_.SetStartupComplete(true);
        SetFrameDialogs(&dialogs_);
        // The clock is shared by the whole process; a fresh one keeps the times of an earlier test
        // out of this one, and TearDown does the same for the next.
        GetAutoSaveClock() = AutoSaveClock();
        frame_ = std::make_unique<MainFrame>(doc_.get());
        frame_->resize(1280, 800);
        frame_->Create();
        frame_->show();
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT can leave the window open. It is a child of the
        // frame, so it is deleted while the frame still exists.
        if (CDlgReminderNotify* open = CDlgReminderNotify::OpenWindow())
            delete open;
        // The frame goes first, while the dialogs and the settings host it may call are still
        // installed; the document that both refer to goes last, in the base TearDown.
        frame_.reset();
        host_scope_.reset();
        SetFrameDialogs(nullptr);
        GetAutoSaveClock() = AutoSaveClock();
        ResetProgramReadyForTests();
        VornDocTest::TearDown();
    }
    // Each round moves the clock by `step` ms and then makes one idle pass, so 60000 by 30000
    // gives two passes. A total that is no multiple of `step` is rounded up; `step` must be above
    // zero or the loop does not end.
    void IdleFor(int64_t total, int64_t step)
    {
        for (int64_t t = 0; t < total; t += step) {
            clock_.Advance(step);
            frame_->OnIdleTasks();
        }
    }
    // The window deletes itself once the event loop runs.
    static bool Gone(const QPointer<CDlgReminderNotify>& window)
    {
        // Each wait runs the event loop, which carries out the deferred deletion and clears the
        // QPointer. The limit of 50 rounds makes a window that stays alive fail the test instead
        // of hanging it.
        for (int i = 0; i < 50 && !window.isNull(); ++i)
            QTest::qWait(1);
        return window.isNull();
    }

    testsupport::TempDir registryDir_;
    testsupport::EnvOverride registry_;
    testsupport::TempDir configDir_;
    std::unique_ptr<OwnSettingsFolderHost> host_override_;
    std::unique_ptr<ScopedModelHost> host_scope_;
    InstalledDialogs dialogs_;
    std::unique_ptr<MainFrame> frame_;
};

} // namespace

TEST_F(InstalledDialogsFrameTest, DueRemindersShowOneWindowAtATimeAndSelectTheirTask)
{
    CTask* file = AddFile(L"仕事", settings_.wfile("work.xhc5"));
    CTask* first = AddTask(file, L"朝会");
    CTask* second = AddTask(file, L"電話");
    // Both reminders fall due at the same minute, 09:30, so the frame has to choose one and hold
    // the other back.
    first->reminder = {true, 9, 30};
    second->reminder = {true, 9, 30};
    doc_->current_file = file;
    doc_->ResetTaskCache();
    SetProgramReady();

    // 50 passes bring the clock from 09:00 to 09:25, before the due time; the 12 passes of the
    // next call bring it to 09:31.
    IdleFor(25 * 60 * 1000, 30000);
    EXPECT_FALSE(dialogs_.IsReminderOpen());
    IdleFor(6 * 60 * 1000, 30000);
    ASSERT_TRUE(dialogs_.IsReminderOpen());
    QPointer<CDlgReminderNotify> window = CDlgReminderNotify::OpenWindow();
    EXPECT_EQ(window->Item().name, L"朝会");
    EXPECT_EQ(window->parentWidget(), frame_.get());
    // One beep for the one window, although two reminders are due.
    EXPECT_EQ(host_.beeps, 1);

    // Closing it ("later"): the next one comes on a later idle pass.
    IdleFor(60000, 30000);
    // Two more passes with the second reminder waiting neither replace the open window nor stack
    // another on it.
    EXPECT_EQ(CDlgReminderNotify::OpenWindow(), window.data());
    QTest::mouseClick(window->CloseButton(), Qt::LeftButton);
    // The dialogs count the reminder as closed at the click, while the widget itself lives on
    // until the event loop deletes it; hence the two separate checks.
    EXPECT_FALSE(dialogs_.IsReminderOpen());
    EXPECT_TRUE(Gone(window));
    IdleFor(1000, 500);
    ASSERT_TRUE(dialogs_.IsReminderOpen());
    window = CDlgReminderNotify::OpenWindow();
    EXPECT_EQ(window->Item().name, L"電話");

    // "タスクを選択" selects the task through the frame.
    doc_->ClearSelection();
    // The selection was emptied just before, so the task found in it afterwards can only come from
    // this button.
    QTest::mouseClick(window->SelectButton(), Qt::LeftButton);
    EXPECT_FALSE(dialogs_.IsReminderOpen());
    EXPECT_TRUE(Gone(window));
    ASSERT_EQ(doc_->selection.size(), 1u);
    EXPECT_EQ(doc_->selection.front(), second);
}

TEST_F(InstalledDialogsFrameTest, TheViewsFilterTabsFollowTheFilterListsSave)
{
    auto tabTexts = [](const CVornView& view) {
        std::vector<std::wstring> texts;
        for (int i = 0; i < view.Tabs()->count(); ++i)
            texts.push_back(view.Tabs()->tabText(i).toStdWString());
        return texts;
    };
    // rfind with position 0 tests for a prefix. The ASSERT ends the test before any dialog saves
    // if the filter file would lie outside the temporary folder.
    ASSERT_EQ(GetFilterFilePath().rfind(WidePath(configDir_.path()), 0), 0u) << Utf8FromWide(GetFilterFilePath());
    const CVornView& view = *frame_->Views()->View(1);
    CDlgTaskFilterSet dialog(frame_.get());
    for (const char* name : {"週次", "遅延"}) {
        // Stands in for the modal editor: it types the name and accepts. `name` is captured by
        // value because the dialog keeps the runner beyond this statement.
        dialog.SetEditorRunner([name](CDlgTaskFilter& editor) {
            editor.NameEdit()->setText(QString::fromUtf8(name));
            editor.accept();
            return editor.result() == QDialog::Accepted;
        });
        ASSERT_TRUE(dialog.OnAdd());
    }
    // Row 1 is 遅延, the second one added. Moving it up gives 遅延, 週次, so the tab check below covers
    // the order as well as the names.
    dialog.SelectRow(1);
    dialog.OnUp();
    dialog.accept();
    QApplication::processEvents();
    EXPECT_EQ(frame_->FilterSet().GetCount(), 2);
    // The two saved filters stand between the two fixed tabs and the ＋ tab at the end.
    EXPECT_EQ(tabTexts(view), (std::vector<std::wstring>{L"すべて", L"完了を隠す", L"遅延", L"週次", L"＋"}));

    // A deletion shows too.
    CDlgTaskFilterSet again(frame_.get());
    // A new dialog starts from the saved order, so row 0 is 遅延 and 週次 is the one that remains.
    again.SelectRow(0);
    again.OnDelete();
    again.accept();
    QApplication::processEvents();
    EXPECT_EQ(tabTexts(view), (std::vector<std::wstring>{L"すべて", L"完了を隠す", L"週次", L"＋"}));
}
