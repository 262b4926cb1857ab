#include "shell/frame/InstalledDialogs.h"

#include "dialogs/OptionPagePrint.h"
#include "dialogs/VornOption.h"
#include "shell/frame/HelpCommands.h"

#include <QDialog>

#include <gtest/gtest.h>

namespace {

TEST(InstalledDialogs, OptionsOpenModallyAtTheRequestedPage)
{
    struct Case {
        int requested;
        int shown;
    } cases[] = {{COptionPagePrint::kDialogId, COptionPagePrint::kDialogId}, {5120, 5120}, {0, 5109}};
    CVornOption::SetLastOptionPage(0);
    for (const Case& c : cases) {
        int shown = -1;
        frame::SetDialogRunner([&shown](QDialog& dialog) {
            auto* options = dynamic_cast<CVornOption*>(&dialog);
            if (options == nullptr)
                return int(QDialog::Rejected);
            options->Initialise();
            while (options->IdlePass()) {
            }
            shown = options->CurrentPageId();
            options->reject();
            return int(QDialog::Rejected);
        });
        InstalledDialogs dialogs([] { return nullptr; });
        dialogs.OpenOptions(c.requested);
        frame::SetDialogRunner(nullptr);
        EXPECT_EQ(shown, c.shown) << c.requested;
    }
}

} // namespace
