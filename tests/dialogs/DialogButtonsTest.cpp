/*
 * Checks the shared help button and the OK, Cancel and help row, then the help buttons of real
 * dialogs. A recording help folder collects the URL each click opens, so the tests compare page
 * and anchor without a browser. The last test goes on from the opened URL to the help text itself
 * and holds its quotations against the texts the dialog shows.
 */
#include "dialogs/DialogButtons.h"

#include "dialogs/DlgPrivilegeEdit.h"
#include "dialogs/DlgReservation.h"
#include "dialogs/DlgServerSetting.h"
#include "dialogs/DlgServerSettingEx.h"
#include "dialogs/DlgTaskFilter.h"
#include "dialogs/DlgTaskFilterSet.h"
#include "panes/HelpTopics.h"
#include "tests/dialogs/HelpTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QHBoxLayout>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

class DialogButtonsTest : public ::testing::Test {
protected:
    // Lists the pages the buttons under test open; a dialog with another help page needs its page
    // added here.
    testsupport::RecordingHelpFolder help_{
        {"index.htm", "howto_flt.htm", "howto_netsync.htm", "howto_privilage.htm", "howto_reservation.htm"}};
    testsupport::TempDir folder_;
};

TEST_F(DialogButtonsTest, TheButtonOpensItsTopicAndIsNeverTheDefault)
{
    std::unique_ptr<QPushButton> button(MakeHelpButton(L"::/howto_flt.htm#flt_dlg"));
    EXPECT_EQ(button->text(), QStringLiteral("ヘルプ"));
    // Qt makes push buttons inside a dialog auto-default unless told otherwise, and Enter could
    // then open the help instead of accepting.
    EXPECT_FALSE(button->autoDefault());
    button->click();
    ASSERT_EQ(help_.opened.size(), 1u);
    // The topic splits at "#" into a local file and a URL fragment. Only the end of the path is
    // compared, since the folder in front of it varies.
    EXPECT_TRUE(help_.opened[0].toLocalFile().endsWith(QStringLiteral("/howto_flt.htm")));
    EXPECT_EQ(help_.opened[0].fragment(), QStringLiteral("flt_dlg"));
}

TEST_F(DialogButtonsTest, TheRowEndsTheDialogThroughItsOwnAcceptAndReject)
{
    // A dialog whose accept refuses once, as a dialog with checks does.
    struct Checked : QDialog {
        // Being virtual, this runs only if the OK button goes through the dialog's own accept; a
        // button that set the result directly would skip the refusal.
        void accept() override
        {
            // The first click makes tries 1 and is refused, the second makes it 2 and closes the
            // dialog.
            if (++tries > 1)
                QDialog::accept();
        }
        int tries = 0;
    };
    struct Case {
        const char* name;
        bool ok;
        int clicks;
        int result;
    };
    for (const Case c : {Case{"ok refused then taken", true, 2, QDialog::Accepted},
                         Case{"ok refused", true, 1, -1}, Case{"cancel", false, 1, QDialog::Rejected}}) {
        SCOPED_TRACE(c.name);
        Checked dialog;
        // -1 is neither Accepted nor Rejected, so a refused OK can be told from a cancel.
        dialog.setResult(-1);
        const OkCancelHelp buttons = MakeOkCancelHelp(&dialog, L"::/howto_netsync.htm");
        EXPECT_TRUE(buttons.ok->isDefault());
        EXPECT_EQ(buttons.ok->text(), QStringLiteral("OK"));
        EXPECT_EQ(buttons.cancel->text(), QStringLiteral("キャンセル"));
        EXPECT_EQ(buttons.row->count(), 4);
        for (int i = 0; i < c.clicks; ++i)
            (c.ok ? buttons.ok : buttons.cancel)->click();
        EXPECT_EQ(dialog.result(), c.result);
        // The row is never installed in the dialog, so nothing else owns it. Deleting a layout
        // does not delete the buttons in it.
        delete buttons.row;
    }
    EXPECT_TRUE(help_.opened.empty());
}

TEST_F(DialogButtonsTest, EachDialogsHelpButtonOpensItsPage)
{
    const std::wstring filterFile = folder_.wfile("filter.xml");
    // The dialogs are made through functions so that each exists only during its own turn.
    struct Case {
        const char* name;
        std::function<QDialog*()> make;
        const char* page;
        const char* anchor;
    };
    const Case cases[] = {
        {"privilege", [] { return new CDlgPrivilegeEdit; }, "/howto_privilage.htm", ""},
        {"reservation", [] { return new CDlgReservation; }, "/howto_reservation.htm", ""},
        {"ftp server", [] { return new CDlgServerSetting; }, "/howto_netsync.htm", ""},
        {"sync service", [] { return new CDlgServerSettingEx(nullptr); }, "/howto_netsync.htm", ""},
        {"filter editor", [] { return new CDlgTaskFilter; }, "/howto_flt.htm", "flt_dlg"},
        {"filter list", [&] { return new CDlgTaskFilterSet(nullptr, filterFile); }, "/howto_flt.htm", "fltset_dlg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record grows with every click; clearing it lets the count below stand for this
        // dialog alone.
        help_.opened.clear();
        std::unique_ptr<QDialog> dialog(c.make());
        // The button is found by its object name, so each dialog must keep "help" as that name.
        auto* help = dialog->findChild<QPushButton*>(QStringLiteral("help"));
        ASSERT_NE(help, nullptr);
        EXPECT_FALSE(help->isDefault());
        help->click();
        ASSERT_EQ(help_.opened.size(), 1u);
        EXPECT_TRUE(help_.opened[0].toLocalFile().endsWith(QString::fromLatin1(c.page)));
        // An empty anchor demands that the URL has no fragment.
        EXPECT_EQ(help_.opened[0].fragment(), QString::fromLatin1(c.anchor));
    }
}

// A dialog whose help button opens a section of its own (the two filter
// dialogs share one page) finds itself described there: the section quotes
// the dialog's own buttons and texts, and nothing the dialog does not show
// (the menus of the way there aside).
TEST_F(DialogButtonsTest, EachDialogsOwnHelpSectionQuotesWhatTheDialogShows)
{
    const std::wstring filterFile = folder_.wfile("filter.xml");
    struct Case {
        const char* name;
        std::function<QDialog*()> make;
    };
    const Case cases[] = {
        {"filter editor", [] { return new CDlgTaskFilter; }},
        {"filter list", [&] { return new CDlgTaskFilterSet(nullptr, filterFile); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        help_.opened.clear();
        std::unique_ptr<QDialog> dialog(c.make());
        dialog->findChild<QPushButton*>(QStringLiteral("help"))->click();
        ASSERT_EQ(help_.opened.size(), 1u);
        // Refers into the record, which the next round clears, so it is good for this round only.
        const QUrl& opened = help_.opened[0];
        ASSERT_FALSE(opened.fragment().isEmpty());
        // Page and section are taken from the URL the button opened, so the text checked is the
        // one a user would land on.
        const QString section = testsupport::SourceHelpSection(opened.fileName(), opened.fragment());
        ASSERT_FALSE(section.isEmpty()) << "no section " << opened.fragment().toStdString();
        const QStringList shown = testsupport::ShownTexts(dialog.get());
        const QStringList quoted = testsupport::HelpQuotations(section);
        // Without any quotation the loop below would pass having compared nothing.
        EXPECT_FALSE(quoted.isEmpty()) << "the section names nothing of the dialog";
        // The check runs one way: a text the dialog shows may go unmentioned in the help.
        for (const QString& q : quoted)
            EXPECT_TRUE(testsupport::ShowsQuoted(shown, q)) << "not in the dialog: " << q.toStdString();
    }
}

} // namespace
