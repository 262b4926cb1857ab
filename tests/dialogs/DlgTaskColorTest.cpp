/*
 * Drives the task colour dialog through its buttons and checks both results of OK: the values
 * handed back and the colours remembered in the profile for the next dialog. A test passes a
 * TaskColorValues to SetValues, clicks, then accepts or rejects and reads Values and the settings.
 * In those values a colour of 0 means none, and a chosen colour carries 0xFF in its top byte,
 * while buttons and settings hold the bare colour.
 */
#include "dialogs/DlgTaskColor.h"

#include "foundation/app/VornApp.h"
#include "panes/ColorBtn.h"
#include "panes/ColorBtnDlg.h"
#include "panes/ColorTable.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture for each test, so each one has its own app_. It is built before
// the dialog in the test body and outlives it.
class DlgTaskColorTest : public ::testing::Test {
protected:
    CProfile& Settings() { return app_.GetProfile(); }
    // Opens the button's palette and picks its entry; the colour picked.
    static uint32_t Pick(CColorBtn* button, int entry)
    {
        button->click();
        CColorBtnDlg* palette = button->Palette();
        EXPECT_TRUE(palette->IsOpen());
        // The expected colour comes from the shared table, not from the button, so comparing it
        // with the button's colour afterwards is a real check.
        const uint32_t color = GetColorTable().palette[static_cast<size_t>(entry)];
        palette->ColorButton(entry)->click();
        EXPECT_FALSE(palette->IsOpen());
        return color;
    }

    CVornApp app_;
};

} // namespace

TEST_F(DlgTaskColorTest, AnItemWithoutColoursShowsTheRememberedColoursDisabled)
{
    CDlgTaskColor dialog;
    TaskColorValues in;
    in.color = 0;
    in.bgcolor = 0;
    // An icon of -1 is shown as button 0 pressed.
    in.icon = -1;
    dialog.SetValues(in);
    EXPECT_FALSE(dialog.TextCheck()->isChecked());
    EXPECT_FALSE(dialog.BackgroundCheck()->isChecked());
    EXPECT_FALSE(dialog.TextButton()->isEnabled());
    EXPECT_FALSE(dialog.BackgroundButton()->isEnabled());
    EXPECT_FALSE(dialog.WhileOpenCheck()->isEnabled());
    // Black and light yellow before any use.
    EXPECT_EQ(dialog.TextButton()->Color(), 0x000000u);
    // The low byte is red: 0xA0FFFF has red FF, green FF and blue A0, which gives light yellow.
    EXPECT_EQ(dialog.BackgroundButton()->Color(), 0xA0FFFFu);
    EXPECT_TRUE(dialog.IconButton(0)->isChecked());
}

TEST_F(DlgTaskColorTest, ChoosingOnlyABackgroundStoresItAndRemembersOnlyIt)
{
    CDlgTaskColor dialog;
    TaskColorValues in;
    in.color = 0;
    in.bgcolor = 0;
    dialog.SetValues(in);
    dialog.BackgroundCheck()->click();
    EXPECT_TRUE(dialog.BackgroundButton()->isEnabled());
    EXPECT_TRUE(dialog.WhileOpenCheck()->isEnabled());
    const uint32_t picked = Pick(dialog.BackgroundButton(), 13);
    ASSERT_NE(picked, 0xA0FFFFu) << "the pick must differ from the remembered colour";
    EXPECT_EQ(dialog.BackgroundButton()->Color(), picked);
    dialog.IconButton(2)->click();
    dialog.OkButton()->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Values().color, 0u);
    // The top byte tells a chosen black, 0xFF000000, from no colour, 0.
    EXPECT_EQ(dialog.Values().bgcolor, 0xFF000000u | picked);
    EXPECT_EQ(dialog.Values().icon, 2);
    EXPECT_EQ(Settings().GetTaskColor(L"BgColor", 0), picked);
    // The text colour was never switched on, so OK must not create its entry; the fallback text
    // shows that the key is missing.
    EXPECT_EQ(Settings().GetString(L"Task", L"Color", L"absent"), L"absent");
    // The next dialog shows the remembered colour.
    CDlgTaskColor next;
    next.SetValues(in);
    EXPECT_EQ(next.BackgroundButton()->Color(), picked);
}

TEST_F(DlgTaskColorTest, TurningBothChecksOffClearsTheFlag)
{
    CDlgTaskColor dialog;
    dialog.SetValues(TaskColorValues{0xFF0000FFu, 0xFF00FF00u, true, false, 1});
    EXPECT_TRUE(dialog.WhileOpenCheck()->isChecked());
    dialog.TextCheck()->click();
    // One colour still on is enough to keep the flag available. It is disabled, and stored as
    // false, once both are off.
    EXPECT_TRUE(dialog.WhileOpenCheck()->isEnabled());
    dialog.BackgroundCheck()->click();
    EXPECT_FALSE(dialog.WhileOpenCheck()->isEnabled());
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.Values().color, 0u);
    EXPECT_EQ(dialog.Values().bgcolor, 0u);
    EXPECT_FALSE(dialog.Values().color_while_open);
}

TEST_F(DlgTaskColorTest, AFolderKeepsTheFlagDisabledAndThePressedIconStaysPressed)
{
    CDlgTaskColor dialog;
    // The fourth value marks a folder, which keeps the flag disabled even though a text colour is
    // set.
    dialog.SetValues(TaskColorValues{0xFF0000FFu, 0, false, true, 3});
    EXPECT_TRUE(dialog.TextCheck()->isChecked());
    EXPECT_FALSE(dialog.WhileOpenCheck()->isEnabled());
    // The icon buttons act as a group: clicking the pressed one doesn't release it, and clicking
    // another moves the choice.
    dialog.IconButton(3)->click();
    EXPECT_TRUE(dialog.IconButton(3)->isChecked());
    dialog.IconButton(0)->click();
    EXPECT_TRUE(dialog.IconButton(0)->isChecked());
    EXPECT_FALSE(dialog.IconButton(3)->isChecked());
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.Values().icon, 0);
}

TEST_F(DlgTaskColorTest, CancelLeavesValuesAndSettings)
{
    CDlgTaskColor dialog;
    const TaskColorValues in{0xFF0000FFu, 0, false, false, 1};
    dialog.SetValues(in);
    // Picking changes only the button. The values and the remembered colour wait for OK, so reject
    // has nothing to undo.
    Pick(dialog.TextButton(), 3);
    dialog.reject();
    EXPECT_EQ(dialog.Values().color, in.color);
    EXPECT_EQ(Settings().GetString(L"Task", L"Color", L"absent"), L"absent");
}
