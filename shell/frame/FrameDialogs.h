// The dialogs the main frame opens, reached through this interface so that
// the dialogs' library installs them and tests answer them. Every method has
// a harmless default: nothing is shown and the answer is "cancelled".
#pragma once

#include "shell/HolidayPresetOffer.h"

#include "document/ReminderItem.h"
#include "model/Calendar.h"

#include <string>
#include <vector>

class CTask;
class MainFrame;
class QWidget;

class FrameDialogs {
public:
    virtual ~FrameDialogs() = default;

    // The modeless reminder window for one reminder that fell due, owned by
    // `owner`. While it is open IsReminderOpen answers true.
    virtual void ShowReminder(const ReminderItem& item, QWidget* owner)
    {
        (void)item;
        (void)owner;
    }
    virtual bool IsReminderOpen() { return false; }
    // The notice window (after an update) with a name, a comment and its
    // formatted-comment data, modally.
    virtual void ShowNotice(const std::wstring& name, const std::wstring& comment, const std::string& rtf)
    {
        (void)name;
        (void)comment;
        (void)rtf;
    }
    // The options dialog at the page with that dialog id (0: the page the
    // user chose last in this run).
    virtual void OpenOptions(int page) { (void)page; }
    // The filter list with the filter at `index` selected (-1: none).
    virtual void OpenFilterList(int index) { (void)index; }
    // The holiday dialog; true when it ended with OK, `rules` then holds the
    // edited day values.
    virtual bool EditHolidays(std::vector<DayValue>& rules)
    {
        (void)rules;
        return false;
    }
    virtual void OpenMoveAll() {}
    // The terms of use, for reading only.
    virtual void ShowTermsOfUse() {}
    // The update dialog with a check of its own (HelpCommands' dialog by
    // default).
    virtual void OpenUpdateCheck(MainFrame* frame);
    // The task colour dialog for the one selected task.
    virtual void EditTaskColor() {}
    // The spreadsheet export's save dialog offering `name`; the chosen path,
    // empty when cancelled.
    virtual std::wstring ChooseExcelPath(const std::wstring& name)
    {
        (void)name;
        return {};
    }
    // The file choosers of the CSV export ("csv", overwrite asked) and
    // import; empty when cancelled.
    virtual std::wstring ChooseCsvSavePath(const std::wstring& name)
    {
        (void)name;
        return {};
    }
    virtual std::wstring ChooseCsvOpenPath() { return {}; }
    // The open command's file chooser for a task file; empty when cancelled.
    virtual std::wstring ChooseTaskFilePath() { return {}; }
    // The holiday preset dialog offering the new presets (with the offer's
    // caption, message and OK text, every preset checked); true on OK with
    // the checked presets in `chosen`.
    virtual bool ChooseHolidayPresets(const HolidayPresetOffer& offer, std::vector<CalendarPtr>& chosen)
    {
        (void)offer;
        (void)chosen;
        return false;
    }

    // ---- the file page's server dialogs -------------------------------------
    // The FTP server settings dialog with the server descriptor; true on OK,
    // the descriptor then holding the dialog's.
    virtual bool EditServerSetting(std::wstring& descriptor, QWidget* owner)
    {
        (void)descriptor;
        (void)owner;
        return false;
    }
    // The sync settings dialog for the file of the task (it writes the file's
    // record itself); true on OK, `changed` telling whether it changed it.
    virtual bool EditSyncSettings(CTask* task, bool& changed, QWidget* owner)
    {
        (void)task;
        (void)owner;
        changed = false;
        return false;
    }
};

// The installed dialogs, or a do-nothing instance when none is installed.
FrameDialogs& GetFrameDialogs();
// Installs (null removes) the dialogs; they must outlive the installation.
void SetFrameDialogs(FrameDialogs* dialogs);
