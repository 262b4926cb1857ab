/*
 * Checks the error report window: how it builds its text from a message, what it puts on the
 * clipboard and how it closes. SetMessage wraps the message in a full report with system and
 * command line details, whereas SetReport supplies the report text directly. Fake UI services
 * catch the copied text, so the real clipboard is not touched.
 */
#include "dialogs/DlgMsgBox.h"

#include "foundation/app/ErrorBox.h"
#include "foundation/app/SystemInfo.h"

#include "tests/support/TestSupport.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

TEST(DlgMsgBox, ShowsTheReportUnderTheProductNameAndCopiesIt)
{
    testsupport::FakeUiServices ui;
    ScopedUiServices scopedUi(ui);
    CDlgMsgBox dialog;
    dialog.SetMessage(L"ファイルを保存できません。\nPermission denied(d)");
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Vorn.5 Professional"));
    const std::wstring report =
        BuildErrorReport(L"ファイルを保存できません。\nPermission denied(d)", GetSystemInfoText(), GetCommandLineText());
    EXPECT_EQ(dialog.Report(), report);
    // The report separates lines with CR LF, but a Qt text edit returns plain LF, so the expected
    // text is converted before comparing.
    QString shown = QString::fromStdWString(report);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(dialog.ReportEdit()->toPlainText(), shown);
    EXPECT_TRUE(dialog.ReportEdit()->isReadOnly());
    // A child counts as invisible until its dialog is shown, so this check has meaning only after
    // show().
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("button1"))->isVisible());

    QTest::mouseClick(dialog.CopyButton(), Qt::LeftButton);
    ASSERT_EQ(ui.clipboard.size(), 1u);
    // The copy is the report as code page 932 holds it, cut at 1024 bytes.
    EXPECT_EQ(ui.clipboard[0].rfind(L"------------------------------------------------------------\r\nエラーレポート\r\n", 0), 0u);
    // The message was passed with a bare LF. The copy must hold CR LF in its place.
    EXPECT_NE(ui.clipboard[0].find(L"ファイルを保存できません。\r\nPermission denied(d)"), std::wstring::npos);
    EXPECT_TRUE(dialog.isVisible()) << "copying leaves the dialog open";
}

TEST(DlgMsgBox, EnterEscapeAndTheCloseButtonEachCloseIt)
{
    const struct {
        // Enter and Escape are sent to the read-only text edit, so they close the window only if
        // the edit does not swallow them.
        const char* how;
        int result;
    } cases[] = {{"enter", QDialog::Accepted}, {"escape", QDialog::Rejected}, {"close", QDialog::Rejected}};
    for (const auto& c : cases) {
        CDlgMsgBox dialog;
        dialog.SetTitle(L"書き出し");
        dialog.SetReport(L"report");
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("書き出し"));
        // Made a std::string so that == compares the characters and not the addresses of two
        // literals.
        const std::string how = c.how;
        if (how == "enter")
            QTest::keyClick(dialog.ReportEdit(), Qt::Key_Return);
        else if (how == "escape")
            QTest::keyClick(dialog.ReportEdit(), Qt::Key_Escape);
        else
            QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible()) << how;
        EXPECT_EQ(dialog.result(), c.result) << how;
    }
}
