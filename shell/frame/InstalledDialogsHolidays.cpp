// InstalledDialogs: the holiday dialog.
#include "shell/frame/InstalledDialogs.h"

#include "dialogs/DlgDayValue.h"
#include "shell/frame/HelpCommands.h"
#include "shell/frame/MainFrame.h"

bool InstalledDialogs::EditHolidays(std::vector<DayValue>& rules)
{
    MainFrame* frame = Frame();
    CDlgDayValue dialog(frame ? frame->Document() : nullptr, Owner());
    if (frame::RunDialog(dialog) != QDialog::Accepted)
        return false;
    rules = dialog.Result();
    return true;
}
