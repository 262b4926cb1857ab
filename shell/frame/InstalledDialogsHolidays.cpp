// InstalledDialogs: the holiday dialog and the offer of new holiday presets.
#include "shell/frame/InstalledDialogs.h"

#include "dialogs/DlgDayValue.h"
#include "dialogs/DlgDayValueImport.h"
#include "shell/frame/HelpCommands.h"
#include "shell/frame/MainFrame.h"

bool InstalledDialogs::EditHolidays(std::vector<DayValue>& rules) { return RunHolidayDialog(nullptr, rules); }

// Serves both holiday commands, which differ only in the calendar: a null one skips the block
// below and leaves the dialog with the document it was built on.
bool InstalledDialogs::RunHolidayDialog(CCalendar* taskCalendar, std::vector<DayValue>& rules)
{
    MainFrame* frame = Frame();
    CDlgDayValue dialog(frame ? frame->Document() : nullptr, Owner());
    if (taskCalendar != nullptr) {
        dialog.SetCalendar(taskCalendar);
        dialog.SetTaskCalendarMode(true);
    }
    if (frame::RunDialog(dialog) != QDialog::Accepted)
        return false;
    // Replaces the caller's rules as a whole, and only after OK; a cancelled run has already
    // returned with them unchanged.
    rules = dialog.Result();
    return true;
}

bool InstalledDialogs::ChooseHolidayPresets(const HolidayPresetOffer& offer, std::vector<CalendarPtr>& chosen)
{
    const HolidayPresetTexts& texts = OfferTexts();
    CDlgDayValueImport dialog(Owner());
    dialog.SetCaption(texts.caption);
    dialog.SetMessage(texts.message);
    dialog.SetOkText(texts.ok_text);
    dialog.SetDateLimit(offer.reference);
    dialog.SetPresets(offer.presets);
    if (frame::RunDialog(dialog) != QDialog::Accepted)
        return false;
    // The offer's presets and reference date only feed the dialog; a refusal leaves the caller's
    // list as it was.
    chosen = dialog.Chosen();
    return true;
}
