// The program's own dialogs behind the frame's dialog interface and the
// property pages' dialog interface: each method opens the dialog of the
// dialogs' library over the main frame (modal runs go through
// frame::RunDialog, so tests answer them). The shell host installs one
// instance for the program's lifetime; tests install recording doubles of
// FrameDialogs instead.
#pragma once

#include "panes/PageDialogs.h"
#include "shell/frame/FrameDialogs.h"

#include <functional>

class CVornDoc;

class InstalledDialogs : public FrameDialogs, public PageDialogs {
public:
    // `frame` answers the main frame (null before it exists and after it is
    // gone); the dialogs open over it.
    explicit InstalledDialogs(std::function<MainFrame*()> frame);

    // ---- move-all, task colour, privileges, recurring-task rules ----
    // The move-all dialog on the frame's document.
    void OpenMoveAll() override;
    // The colour command: EditSelectedTaskColor on the frame's document.
    void EditTaskColor() override;
    bool EditTaskColor(TaskColorValues& values) override;
    bool EditPrivileges(UserNameList& list) override;
    bool EditReservationRule(ReservationRule& rule) override;
    // The misc page's holidays: the holiday dialog in its task mode on the
    // given copy of the task's calendar.
    bool EditTaskHolidays(CCalendar& calendar, std::vector<DayValue>& rules) override;
    // The options dialog ------------------------------------------------------
    void OpenOptions(int page) override;
    // The reminder window (self-owned, one at a time).
    void ShowReminder(const ReminderItem& item, QWidget* owner) override;
    bool IsReminderOpen() override;
    void FocusReminder() override;
    // The filter list (CDlgTaskFilterSet::Run with the preselection).
    void OpenFilterList(int index) override;
    // ---- holidays ----------------------------------------------------------------------
    // The holiday dialog over the current file record's calendar, run
    // through the frame's dialog runner.
    bool EditHolidays(std::vector<DayValue>& rules) override;
    // The offer of new holiday presets after a change of build.
    bool ChooseHolidayPresets(const HolidayPresetOffer& offer, std::vector<CalendarPtr>& chosen) override;
    // ---- the file page's server dialogs ------------------------------------------------
    bool EditServerSetting(std::wstring& descriptor, QWidget* owner) override;
    bool EditSyncSettings(CTask* task, bool& changed, QWidget* owner) override;
    // The notice window, the spreadsheet export's file dialog and the terms
    // of use.
    void ShowNotice(const std::wstring& name, const std::wstring& comment, const std::string& rtf) override;
    void ShowTermsOfUse() override;
    std::wstring ChooseExcelPath(const std::wstring& name) override;
    // ---- file choosers (InstalledDialogsFiles.cpp) ---------------------------------------
    // The CSV export's ("csv" added, overwrite asked) and import's choosers
    // and the Open command's chooser of task files.
    std::wstring ChooseCsvSavePath(const std::wstring& name) override;
    std::wstring ChooseCsvOpenPath() override;
    std::wstring ChooseTaskFileOpenPath() override;

private:
    MainFrame* Frame() const;
    // Parent of the dialogs: the main frame, or null before it exists.
    QWidget* Owner() const;
    CVornDoc* Document() const;
    // The holiday dialog over a task's calendar in task mode, or (null) over
    // the current file record's calendar.
    bool RunHolidayDialog(CCalendar* taskCalendar, std::vector<DayValue>& rules);

    std::function<MainFrame*()> frame_;
};
