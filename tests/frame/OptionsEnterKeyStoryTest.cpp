// The options dialog of the running program (ツール › オプション) answers
// Enter as its OK: a check box switched on the file page is stored when
// Enter is pressed in a check box, the page tree or a number's edit; an
// edit of several lines takes Enter as a new line and the dialog stays;
// キャンセル with the keys takes Enter as itself.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "dialogs/OptionPageFile.h"
#include "dialogs/OptionPageSystem.h"
#include "dialogs/VornOption.h"
#include "foundation/app/VornApp.h"
#include "foundation/settings/Profile.h"
#include "shell/frame/HelpCommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The command of ツール › オプション.
constexpr int kOptionsCommand = 32891;

class OptionsEnterKeyStoryTest : public frametest::DialogStoryTest {
protected:
    static QTreeWidgetItem* PageItem(CVornOption& dialog, const QString& label)
    {
        const auto found = dialog.Tree()->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    std::wstring Stored() const { return GetVornApp()->GetProfile().GetString(L"File", L"AutoSync", L"<none>"); }
};

} // namespace

TEST_F(OptionsEnterKeyStoryTest, EnterIsOkUnlessAnEditOfLinesOrAnotherButtonTakesIt)
{
    StartOnTaskRow(L"見積書");

    // Where the keys are when Enter is pressed (after the file page's
    // 自動同期 was switched with the space bar).
    struct Case {
        const char* what;
        std::function<QWidget*(CVornOption&)> focus;
        // Enter closed the dialog with OK; otherwise it stays open (and Esc
        // closes it) or closes with Cancel.
        bool ok;
        bool staysOpen;
    };
    const Case cases[] = {
        {"the check box",
         [](CVornOption& d) { return static_cast<COptionPageFile*>(d.Page(3))->AutoSync(); }, true, false},
        {"the page tree", [](CVornOption& d) { return d.Tree(); }, true, false},
        {"a number's edit",
         [](CVornOption& d) {
             auto* file = static_cast<COptionPageFile*>(d.Page(3));
             file->SaveAfterChange()->click();
             return static_cast<QWidget*>(file->IdleSeconds()->lineEdit());
         },
         true, false},
        {"the user names (an edit of several lines)",
         [this](CVornOption& d) {
             d.Tree()->setCurrentItem(PageItem(d, QStringLiteral("システム")));
             RunLoop(20);
             return static_cast<QWidget*>(static_cast<COptionPageSystem*>(d.Page(0))->Users());
         },
         false, true},
        {"キャンセル", [](CVornOption& d) { return static_cast<QWidget*>(Button(d, QStringLiteral("キャンセル"))); },
         false, false},
    };
    for (const Case& c : cases) {
        const std::wstring before = Stored();
        bool openAfterEnter = false;
        int result = -2;
        int runs = 0;
        frame::SetDialogRunner([&](QDialog& dialog) {
            auto* options = dynamic_cast<CVornOption*>(&dialog);
            if (options == nullptr)
                return int(QDialog::Rejected);
            ++runs;
            options->show();
            options->activateWindow();
            WaitUntilEnabled(*options);
            QTreeWidgetItem* filePage = PageItem(*options, QStringLiteral("ファイル"));
            if (filePage == nullptr)
                return int(QDialog::Rejected);
            options->Tree()->setCurrentItem(filePage);
            RunLoop(20);
            QCheckBox* sync = static_cast<COptionPageFile*>(options->Page(3))->AutoSync();
            sync->setFocus();
            QTest::keyClick(sync, Qt::Key_Space);
            QWidget* target = c.focus(*options);
            if (target == nullptr)
                return int(QDialog::Rejected);
            target->setFocus();
            RunLoop(20);
            QTest::keyClick(target, Qt::Key_Return);
            RunLoop(50);
            openAfterEnter = options->isVisible();
            if (openAfterEnter) {
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : options, Qt::Key_Escape);
                RunLoop(50);
            }
            result = options->isVisible() ? -1 : options->result();
            options->hide();
            return result;
        });
        ASSERT_TRUE(Trigger(kOptionsCommand)) << c.what;
        frame::SetDialogRunner(nullptr);
        ASSERT_EQ(runs, 1) << c.what;
        EXPECT_EQ(openAfterEnter, c.staysOpen) << c.what;
        EXPECT_EQ(result, c.ok ? int(QDialog::Accepted) : int(QDialog::Rejected)) << c.what;
        EXPECT_EQ(Stored() != before, c.ok) << c.what << ": the switched box was "
                                            << (c.ok ? "not stored" : "stored");
    }
}
