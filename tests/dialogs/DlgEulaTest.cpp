// The terms of use: the program's own terms text, the agreement that only an
// OK with "同意する" records, the re-display with OK alone, and a missing
// terms file.
#include "dialogs/DlgEula.h"

#include "tests/support/TestSupport.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

class DlgEulaTest : public ::testing::Test {
protected:
    DlgEulaTest() : scoped_(ui_)
    {
        // The terms are read from the source tree named by this variable. When it is unset the
        // path starts at the working folder, so the tests then have to run from the top of the
        // tree.
        const char* source = std::getenv("VORN_TEST_SOURCE_DIR");
        terms_ = WidePath(std::string(source != nullptr ? source : ".") + "/resources/EULA.rtf");
    }
    // Sets the path before show(), because the text is loaded as part of opening. Handling pending
    // events lets work queued by the opening finish before a test looks at the dialog.
    void Open(CDlgEula& dialog)
    {
        dialog.SetTextPath(terms_);
        dialog.show();
        QCoreApplication::processEvents();
    }

    // The fake has to stay above scoped_. Members are built in this order and destroyed in
    // reverse, so the scope starts on a finished fake and ends before the fake is gone.
    testsupport::FakeUiServices ui_;
    ScopedUiServices scoped_;
    std::wstring terms_;
};

} // namespace

TEST_F(DlgEulaTest, OkWaitsForAgreementAndOnlyAnAgreedOkCounts)
{
    CDlgEula dialog;
    Open(dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Vorn.5 Professional - 使用許諾条件"));
    EXPECT_TRUE(dialog.Text()->toPlainText().startsWith(QStringLiteral("Vorn.5 Professional 使用許諾条件")));
    EXPECT_TRUE(dialog.Text()->isReadOnly());
    // The fake counts beeps instead of sounding them, and opening the dialog gives exactly one.
    EXPECT_EQ(ui_.beeps, 1);
    EXPECT_TRUE(dialog.Disagree()->isChecked());
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    QTest::mouseClick(dialog.Agree(), Qt::LeftButton);
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    QTest::mouseClick(dialog.Disagree(), Qt::LeftButton);
    EXPECT_FALSE(dialog.OkButton()->isEnabled()) << "changing the mind disables OK again";
    QTest::mouseClick(dialog.Agree(), Qt::LeftButton);
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.agreed);
}

TEST_F(DlgEulaTest, LeavingWithoutOkNeverAgrees)
{
    struct Case {
        const char* name;
        std::function<void(CDlgEula&)> leave;
    } cases[] = {
        {"キャンセル", [](CDlgEula& d) { QTest::mouseClick(d.CancelButton(), Qt::LeftButton); }},
        {"Escape", [](CDlgEula& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"the close box", [](CDlgEula& d) { d.close(); }},
    };
    for (const Case& c : cases) {
        CDlgEula dialog;
        Open(dialog);
        // Agreement is chosen before each way out, so agreed stays false because OK was not
        // pressed and not because the choice was missing.
        QTest::mouseClick(dialog.Agree(), Qt::LeftButton);
        c.leave(dialog);
        EXPECT_FALSE(dialog.isVisible()) << c.name;
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << c.name;
        EXPECT_FALSE(dialog.agreed) << c.name;
    }
}

TEST_F(DlgEulaTest, ReDisplayShowsOnlyOkInTheCancelButtonsPlace)
{
    CDlgEula dialog;
    // Both measurements are taken before the dialog opens, since opening without agreement mode
    // moves OK and stretches the text.
    const QRect cancelPlace = dialog.CancelButton()->geometry();
    const int textBottom = dialog.Text()->geometry().bottom();
    dialog.agreement_mode = false;
    Open(dialog);
    EXPECT_FALSE(dialog.Disagree()->isVisible());
    EXPECT_FALSE(dialog.Agree()->isVisible());
    EXPECT_FALSE(dialog.CancelButton()->isVisible());
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    EXPECT_EQ(dialog.OkButton()->geometry(), cancelPlace);
    // A hidden widget keeps its geometry, so the lower edge of the Disagree button still tells how
    // far down the text now reaches.
    EXPECT_EQ(dialog.Text()->geometry().bottom(), dialog.Disagree()->geometry().bottom());
    EXPECT_GT(dialog.Text()->geometry().bottom(), textBottom);
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.agreed) << "reading is no agreement";
}

TEST_F(DlgEulaTest, AMissingTermsFileIsReportedAndEndsAsCancelled)
{
    testsupport::TempDir dir;
    CDlgEula dialog;
    // Names a file in a new, empty folder, so opening it is bound to fail. Open() reads terms_,
    // which is why the path is replaced before the call.
    terms_ = dir.wfile("EULA.rtf");
    Open(dialog);
    // Open() has handled events once already. Another round lets a close that was queued meanwhile
    // take effect before the checks.
    QCoreApplication::processEvents();
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].caption, L"Vorn.5 Professional");
    EXPECT_EQ(ui_.boxes[0].text, L"ファイルが開けません.\n(" + terms_ + L")");
    EXPECT_EQ(ui_.boxes[0].icon, MsgIcon::Error);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.agreed);
}
