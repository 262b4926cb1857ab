// The options dialog of the running program (ツール › オプション) answers
// Enter as its OK: a check box switched on the file page is stored when
// Enter is pressed in a check box, the page tree or a number's edit; an
// edit of several lines takes Enter as a new line and the dialog stays;
// キャンセル with the keys takes Enter as itself. Tab walks the tree, the
// page and then the buttons in their row's order.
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
#include <string>
#include <vector>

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

// Tab walks the page tree, the controls of the page shown, then the buttons
// from the left, OK before キャンセル and ヘルプ; every stop shows on the
// screen. So Tab, Tab and Enter from the page's last control is OK.
TEST_F(OptionsEnterKeyStoryTest, TabWalksTheTreeThePageThenOkCancelHelp)
{
    StartOnTaskRow(L"見積書");
    std::vector<QWidget*> stops;
    std::vector<std::string> unseen;
    QStringList last;
    int result = -2;
    frame::SetDialogRunner([&](QDialog& dialog) {
        auto* options = dynamic_cast<CVornOption*>(&dialog);
        if (options == nullptr)
            return int(QDialog::Rejected);
        options->show();
        options->activateWindow();
        WaitUntilEnabled(*options);
        QTreeWidgetItem* filePage = PageItem(*options, QStringLiteral("ファイル"));
        if (filePage == nullptr)
            return int(QDialog::Rejected);
        options->Tree()->setCurrentItem(filePage);
        options->Tree()->setFocus();
        RunLoop(20);
        for (int i = 0; i < 100; ++i) {
            QWidget* from = QApplication::focusWidget();
            QTest::keyClick(from != nullptr ? from : options, Qt::Key_Tab);
            RunLoop(5);
            QWidget* now = QApplication::focusWidget();
            if (now == nullptr || now == options->Tree())
                break;
            stops.push_back(now);
            // A stop the user can see: shown, with a size, inside the dialog.
            if (!now->isVisible() || now->width() < 4 || now->height() < 4 ||
                !options->rect().contains(QRect(now->mapTo(options, QPoint()), now->size())))
                unseen.push_back(now->metaObject()->className() + std::string(" ") + now->objectName().toStdString());
        }
        // The last four stops, by their texts.
        for (size_t i = stops.size() >= 4 ? stops.size() - 4 : 0; i < stops.size(); ++i) {
            auto* button = qobject_cast<QPushButton*>(stops[i]);
            last << (button != nullptr ? button->text() : QString::fromLatin1(stops[i]->metaObject()->className()));
        }
        // Back to the last control of the page, then Tab, Tab, Enter.
        if (stops.size() >= 5) {
            stops[stops.size() - 5]->setFocus();
            RunLoop(5);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            RunLoop(50);
        }
        result = options->isVisible() ? -1 : options->result();
        options->hide();
        return result;
    });
    ASSERT_TRUE(Trigger(kOptionsCommand));
    frame::SetDialogRunner(nullptr);
    ASSERT_GE(stops.size(), 5u);
    EXPECT_TRUE(unseen.empty()) << "a stop that shows nothing: " << unseen.front();
    EXPECT_EQ(last.join(u'|').toStdString(), "設定ﾌｧｲﾙ 保存・読込|OK|キャンセル|ヘルプ");
    EXPECT_EQ(result, int(QDialog::Accepted)) << "Tab, Tab and Enter from the page's last control";
}
