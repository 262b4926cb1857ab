/*
 * Opens each dialog on demand over the frame that the stored callback answers at that moment, so
 * no frame pointer is kept between calls. The editing methods follow one path: the caller's value
 * goes into a local dialog, the dialog runs, and the value is overwritten only on acceptance, with
 * the bool result telling which happened. A missing frame gives a null owner and a null document,
 * which the methods either pass on or treat as nothing to do. The reminder is no local object
 * here; later calls find it through its class.
 */
#include "shell/frame/InstalledDialogs.h"

#include "dialogs/OptionsHost.h"
#include "dialogs/VornOption.h"
#include "dialogs/DlgEula.h"
#include "dialogs/DlgExcelFile.h"
#include "dialogs/DlgNotify.h"
#include "shell/frame/HelpCommands.h"
#include "shell/frame/MainFrame.h"

#include "dialogs/DlgMoveAll.h"
#include "dialogs/DlgPrivilegeEdit.h"
#include "dialogs/DlgReservation.h"
#include "dialogs/DlgTaskColor.h"
#include "panes/TaskColorEdit.h"
#include "dialogs/DlgReminderNotify.h"
#include "dialogs/DlgServerSetting.h"
#include "dialogs/DlgServerSettingEx.h"
#include "dialogs/DlgTaskFilterSet.h"

#include <utility>

InstalledDialogs::InstalledDialogs(std::function<MainFrame*()> frame) : frame_(std::move(frame)) {}

// An empty callback counts as no frame; calling it unchecked would throw std::bad_function_call.
MainFrame* InstalledDialogs::Frame() const { return frame_ ? frame_() : nullptr; }

QWidget* InstalledDialogs::Owner() const { return Frame(); }

CVornDoc* InstalledDialogs::Document() const
{
    // One call serves both the test and the use, so the pointer checked is the pointer followed.
    MainFrame* frame = Frame();
    return frame != nullptr ? frame->Document() : nullptr;
}

void InstalledDialogs::OpenMoveAll()
{
    CDlgMoveAll dialog(Document(), Owner());
    frame::RunDialog(dialog);
}

void InstalledDialogs::EditTaskColor()
{
    if (CVornDoc* doc = Document())
        EditSelectedTaskColor(*doc);
}

bool InstalledDialogs::EditTaskColor(TaskColorValues& values)
{
    CDlgTaskColor dialog(Owner());
    dialog.SetValues(values);
    if (frame::RunDialog(dialog) != QDialog::Accepted)
        return false;
    values = dialog.Values();
    return true;
}

bool InstalledDialogs::EditPrivileges(UserNameList& list)
{
    CDlgPrivilegeEdit dialog(Owner());
    dialog.SetList(list);
    if (frame::RunDialog(dialog) != QDialog::Accepted)
        return false;
    list = dialog.List();
    return true;
}

bool InstalledDialogs::EditReservationRule(ReservationRule& rule)
{
    CDlgReservation dialog(Owner());
    dialog.SetRule(rule);
    if (frame::RunDialog(dialog) != QDialog::Accepted)
        return false;
    rule = dialog.Rule();
    return true;
}

bool InstalledDialogs::EditTaskHolidays(CCalendar& calendar, std::vector<DayValue>& rules)
{
    return RunHolidayDialog(&calendar, rules);
}
// The options dialog ----------------------------------------------------------

void InstalledDialogs::OpenOptions(int page)
{
    // Declared before the dialog that receives it, so it is destroyed after it.
    QtOptionsHost host;
    CVornOption dialog(host, Owner());
    dialog.SetRequestedPage(page);
    frame::RunDialog(dialog);
}

// ---- the reminder window -----------------------------------------------------------------

void InstalledDialogs::ShowReminder(const ReminderItem& item, QWidget* owner)
{
    MainFrame* frame = Frame();
    // An owner given by the caller wins over the main frame, while the document comes from the
    // main frame either way and may be null.
    CDlgReminderNotify::Open(owner != nullptr ? owner : Owner(), frame != nullptr ? frame->Document() : nullptr,
                             item);
}

bool InstalledDialogs::IsReminderOpen() { return CDlgReminderNotify::OpenWindow() != nullptr; }

void InstalledDialogs::FocusReminder()
{
    if (CDlgReminderNotify* window = CDlgReminderNotify::OpenWindow()) {
        window->raise();
        window->activateWindow();
    }
}

// ---- the filter list -------------------------------------------------------------------

void InstalledDialogs::OpenFilterList(int index)
{
    CDlgTaskFilterSet dialog(Owner());
    dialog.SetPreselected(index);
    dialog.Run();
}

// ---- the file page's server dialogs -----------------------------------------------------

bool InstalledDialogs::EditServerSetting(std::wstring& descriptor, QWidget* owner)
{
    const std::optional<std::wstring> edited = EditServerDescriptor(owner != nullptr ? owner : Owner(), descriptor);
    // Tests whether a result exists, not its content: an empty string that comes back still
    // replaces the descriptor.
    if (!edited)
        return false;
    descriptor = *edited;
    return true;
}

bool InstalledDialogs::EditSyncSettings(CTask* task, bool& changed, QWidget* owner)
{
    // Cleared first, so that the early return below also reports no change.
    changed = false;
    CVornDoc* doc = Document();
    // The task only has to exist: the settings are edited through the document, and the task is
    // not passed on.
    if (doc == nullptr || task == nullptr)
        return false;
    changed = EditSyncServiceSettings(owner != nullptr ? owner : Owner(), *doc);
    return changed;
}

// ---- the notice, the spreadsheet export's file and the terms of use ------------------

void InstalledDialogs::ShowNotice(const std::wstring& name, const std::wstring& comment, const std::string& rtf)
{
    CDlgNotify dialog(Owner());
    dialog.title = name;
    dialog.plain_text = comment;
    dialog.rich_text = rtf;
    frame::RunDialog(dialog);
}

void InstalledDialogs::ShowTermsOfUse()
{
    CDlgEula dialog(Owner());
    dialog.agreement_mode = false;
    frame::RunDialog(dialog);
}

std::wstring InstalledDialogs::ChooseExcelPath(const std::wstring& name)
{
    MainFrame* frame = Frame();
    CDlgExcelFile dialog(frame != nullptr ? frame->Document() : nullptr, name, Owner());
    // A cancelled run answers an empty string, so a caller cannot tell it from an accepted but
    // empty path.
    return frame::RunDialog(dialog) == QDialog::Accepted ? dialog.Path() : std::wstring();
}
