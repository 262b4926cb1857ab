/*
 * Sends the holiday command to a real frame and follows the rules from the current file's calendar
 * into the dialog and back. A dialog runner takes the place of the modal loop: it works the
 * controls and returns the dialog's result, which decides whether the calendar is changed. The
 * fixture sets the current file first, since its calendar is the one the command edits.
 */
#include "shell/frame/InstalledDialogs.h"

#include "dialogs/DlgDayValue.h"
#include "shell/frame/HelpCommands.h"
#include "shell/frame/MainFrame.h"
#include "tests/frame/FrameTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

class InstalledDialogsHolidaysTest : public VornDocTest {
protected:
    InstalledDialogsHolidaysTest() : registry_("VORN_REGISTRY_DIR", registryDir_.path()) {}

    void SetUp() override
    {
        VornDocTest::SetUp();
        app_.SetStartupComplete(true);
        file_ = AddFile(L"file");
        doc_->current_file = file_;
        frame_ = std::make_unique<MainFrame>(doc_.get());
        frame_->Create();
        dialogs_ = std::make_unique<InstalledDialogs>([this] { return frame_.get(); });
        SetFrameDialogs(dialogs_.get());
    }
    void TearDown() override
    {
        // The runner is shared by the process and may hold references to locals of the finished
        // test, so it is removed first.
        frame::SetDialogRunner(nullptr);
        // Taken out before dialogs_ is destroyed, so that no pointer to a dead object stays
        // installed.
        SetFrameDialogs(nullptr);
        dialogs_.reset();
        frame_.reset();
        VornDocTest::TearDown();
    }

    testsupport::TempDir registryDir_;
    testsupport::EnvOverride registry_;
    CTask* file_ = nullptr;
    std::unique_ptr<MainFrame> frame_;
    std::unique_ptr<InstalledDialogs> dialogs_;
};

} // namespace

TEST_F(InstalledDialogsHolidaysTest, TheHolidayCommandStoresTheDialogsRulesInTheCurrentFilesCalendar)
{
    std::vector<DayValue> rules(1);
    rules[0].week = 0;
    rules[0].name = L"日曜";
    doc_->GetFileInfo(file_).calendar->SetRules(&rules);
    std::vector<std::wstring> shown;
    frame::SetDialogRunner([&shown](QDialog& dialog) {
        shown.push_back(dialog.objectName().toStdWString());
        auto* holidays = dynamic_cast<CDlgDayValue*>(&dialog);
        if (!holidays)
            return int(QDialog::Rejected);
        holidays->Initialise();
        shown.push_back(std::to_wstring(holidays->Work().Size()));
        holidays->Weekday()->setCurrentIndex(6);
        // setCurrentIndex does not emit activated, which Qt sends for a user's choice, so the test
        // emits it itself.
        emit holidays->Weekday()->activated(6);
        holidays->Button(CDlgDayValue::kAdd)->click();
        holidays->Button(CDlgDayValue::kSave)->click();
        return holidays->result();
    });
    frame_->Cmd(32791);
    // One dialog was shown, and it started with the calendar's one rule.
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"DlgDayValue", L"1"}));
    const std::vector<DayValue>& stored = doc_->GetFileInfo(file_).calendar->GetRules();
    ASSERT_EQ(stored.size(), 2u);
    // No name was typed: the dialog made it from the chosen weekday.
    EXPECT_EQ(stored[1].name, L"土曜");
    EXPECT_EQ(stored[1].week, 6);
    // 2024-05-11 is a Saturday, so the new rule makes its day value 0.
    EXPECT_EQ(doc_->GetFileInfo(file_).calendar->GetDayInfo(DateValue::FromDate(2024, 5, 11)).value, 0.0);

    // Cancelled, nothing changes.
    frame::SetDialogRunner([](QDialog&) { return int(QDialog::Rejected); });
    frame_->Cmd(32791);
    EXPECT_EQ(doc_->GetFileInfo(file_).calendar->GetRules().size(), 2u);
}
