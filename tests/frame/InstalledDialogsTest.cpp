/*
 * Checks that InstalledDialogs opens the right dialog for a command or a direct call and carries
 * its answer back to the document or to the caller's value. The fixture installs one runner for
 * all dialogs: it notes the object name in shown_ and lets answer_ press the buttons, so no modal
 * loop runs. Tests set answer_ before they trigger a dialog, then compare shown_, the data and the
 * undo list. The options test at the end works without the fixture and without a frame.
 */
#include "shell/frame/InstalledDialogs.h"

#include "shell/frame/FrameCommands.h"
#include "shell/frame/HelpCommands.h"
#include "shell/frame/MainFrame.h"

#include "dialogs/DlgMoveAll.h"
#include "dialogs/DlgPrivilegeEdit.h"
#include "dialogs/DlgReservation.h"
#include "dialogs/DlgTaskColor.h"
#include "dialogs/OptionPagePrint.h"
#include "dialogs/VornOption.h"
#include "tests/frame/FrameTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace frame;

namespace {

class InstalledDialogsTest : public VornDocTest {
protected:
    InstalledDialogsTest() : registry_("VORN_REGISTRY_DIR", registryDir_.path()) {}

    void SetUp() override
    {
        VornDocTest::SetUp();
        app_.SetStartupComplete(true);
        file_ = AddFile(L"A");
        folder_ = AddTask(file_, L"F", true);
        task_ = AddTask(folder_, L"t");
        task_->begin = DateValue::FromDate(2024, 5, 10);
        frame_ = std::make_unique<MainFrame>(doc_.get());
        frame_->Create();
        SetFrameDialogs(&dialogs_);
        // The same object serves the frame's commands and the dialogs opened from pages.
        SetPageDialogs(&dialogs_);
        SetDialogRunner([this](QDialog& dialog) {
            shown_.push_back(dialog.objectName().toStdString());
            // An empty std::function tests as false, so a test that sets no answer cancels each
            // dialog.
            if (!answer_)
                return int(QDialog::Rejected);
            answer_(dialog);
            // The result is set by the button that answer_ clicks; an answer that clicks none
            // leaves it at 0, which is Rejected.
            return dialog.result();
        });
    }
    void TearDown() override
    {
        // The runner captures this fixture, so it must not stay installed after the test.
        SetDialogRunner(nullptr);
        SetFrameDialogs(nullptr);
        SetPageDialogs(nullptr);
        frame_.reset();
        VornDocTest::TearDown();
    }

    testsupport::TempDir registryDir_;
    testsupport::EnvOverride registry_;
    std::unique_ptr<MainFrame> frame_;
    // The getter looks frame_ up at each call, since the frame is created later, in SetUp.
    InstalledDialogs dialogs_{[this]() { return frame_.get(); }};
    std::vector<std::string> shown_;
    std::function<void(QDialog&)> answer_; // empty: Cancel
    CTask* file_ = nullptr;
    CTask* folder_ = nullptr;
    CTask* task_ = nullptr;
};

} // namespace

TEST_F(InstalledDialogsTest, MoveAllCommandMovesTheSelectedFolder)
{
    doc_->selection = {folder_};
    answer_ = [](QDialog& dialog) {
        // A cast to a reference throws std::bad_cast when another dialog was opened, which fails
        // the test.
        auto& move = dynamic_cast<CDlgMoveAll&>(dialog);
        move.DaysEdit()->setValue(7);
        move.RunButton()->click();
    };
    frame_->Cmd(32910);
    EXPECT_EQ(shown_, std::vector<std::string>{"DlgMoveAll"});
    // Only the folder is selected, yet the task inside it moves: 10 May plus 7 days is 17 May.
    EXPECT_EQ(task_->begin, DateValue::FromDate(2024, 5, 17));
    EXPECT_EQ(doc_->undo_list.size(), 1u);
}

TEST_F(InstalledDialogsTest, ColourCommandStoresTheDialogsColoursAndChecksTheCommand)
{
    doc_->selection = {task_};
    // The state of the actions is brought up to date by this call, so it is repeated after the
    // change before the check mark is read.
    frame_->RefreshCommands();
    EXPECT_TRUE(frame_->Action(kIdTaskColor)->isEnabled());
    EXPECT_FALSE(frame_->Action(kIdTaskColor)->isChecked());
    answer_ = [](QDialog& dialog) {
        auto& colors = dynamic_cast<CDlgTaskColor&>(dialog);
        colors.TextCheck()->click();
        colors.IconButton(4)->click();
        colors.OkButton()->click();
    };
    frame_->Cmd(kIdTaskColor);
    EXPECT_EQ(shown_, std::vector<std::string>{"DlgTaskColor"});
    EXPECT_EQ(task_->color, 0xFF000000u); // the remembered black
    EXPECT_EQ(task_->icon_index, 4);
    // The text colour and the icon go into one undo step.
    EXPECT_EQ(doc_->undo_list.size(), 1u);
    frame_->RefreshCommands();
    EXPECT_TRUE(frame_->Action(kIdTaskColor)->isChecked());
}

TEST_F(InstalledDialogsTest, CancelledDialogsChangeNothing)
{
    doc_->selection = {task_};
    frame_->Cmd(kIdTaskColor);
    UserNameList names = MakeUsers({L"a"});
    EXPECT_FALSE(dialogs_.EditPrivileges(names));
    ReservationRule rule;
    EXPECT_FALSE(dialogs_.EditReservationRule(rule));
    // All three dialogs did open, so the false answers come from the cancel and not from a call
    // that gave up early.
    EXPECT_EQ(shown_, (std::vector<std::string>{"DlgTaskColor", "DlgPrivilegeEdit", "DlgReservation"}));
    EXPECT_EQ(names.names.size(), 1u);
    // A cancelled rule gets no id.
    EXPECT_TRUE(IsNullGuid(rule.id));
    EXPECT_TRUE(doc_->undo_list.empty());
}

TEST_F(InstalledDialogsTest, PrivilegeAndRuleDialogsAnswerTheEditedValues)
{
    answer_ = [](QDialog& dialog) {
        // One answer serves both dialogs; the pointer casts give null for the wrong type and so
        // pick the branch.
        if (auto* names = dynamic_cast<CDlgPrivilegeEdit*>(&dialog)) {
            names->Edit()->setPlainText(QStringLiteral("b\na"));
            names->OkButton()->click();
        } else if (auto* rule = dynamic_cast<CDlgReservation*>(&dialog)) {
            rule->KindButton(2)->click();
            rule->OkButton()->click();
        }
    };
    UserNameList names = MakeUsers({L"a"}, kOwnerRestrictEdit);
    ASSERT_TRUE(dialogs_.EditPrivileges(names));
    // One name per line, kept in the order typed and not sorted: "b\na" gives b, a.
    EXPECT_EQ(std::vector<std::wstring>(names.names.begin(), names.names.end()),
              (std::vector<std::wstring>{L"b", L"a"}));
    // The edit replaces the names but keeps the owner mode that was passed in.
    EXPECT_EQ(names.owner_mode, kOwnerRestrictEdit);
    ReservationRule rule;
    rule.name = L"新しい定期タスク";
    ASSERT_TRUE(dialogs_.EditReservationRule(rule));
    EXPECT_EQ(rule.Describe(), L"毎月 末日");
    // The name set by the caller survives the change of kind.
    EXPECT_EQ(rule.name, L"新しい定期タスク");
}

TEST(InstalledDialogs, OptionsOpenModallyAtTheRequestedPage)
{
    struct Case {
        int requested;
        // A requested page is shown as it is; 0 names no page and ends at 5109, even though the
        // case before it showed 5120.
        int shown;
    } cases[] = {{COptionPagePrint::kDialogId, COptionPagePrint::kDialogId}, {5120, 5120}, {0, 5109}};
    // The last page is static state of the class, so it is cleared to keep earlier tests from
    // deciding where 0 leads.
    CVornOption::SetLastOptionPage(0);
    for (const Case& c : cases) {
        int shown = -1;
        frame::SetDialogRunner([&shown](QDialog& dialog) {
            auto* options = dynamic_cast<CVornOption*>(&dialog);
            if (options == nullptr)
                return int(QDialog::Rejected);
            options->Initialise();
            // IdlePass returns true while it has more to do; the page is read after it has
            // settled.
            while (options->IdlePass()) {
            }
            shown = options->CurrentPageId();
            options->reject();
            return int(QDialog::Rejected);
        });
        // A getter that returns null is enough here: the options open without a frame.
        InstalledDialogs dialogs([] { return nullptr; });
        dialogs.OpenOptions(c.requested);
        // The runner refers to `shown` of this round, so it is removed before that variable goes
        // out of scope.
        frame::SetDialogRunner(nullptr);
        EXPECT_EQ(shown, c.shown) << c.requested;
    }
}
